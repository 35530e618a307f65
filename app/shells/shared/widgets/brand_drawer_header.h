#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

namespace zorvi {

class BrandLogo;
class ElidedLabel;

// The coloured block at the top of the workspace drawers: the logo and the school's name, then the
// drawer's role line and, when given, a second line (the session's phone number).
class BrandDrawerHeader : public QWidget {
    Q_OBJECT
public:
    BrandDrawerHeader(const QColor& color, const QString& roleLine, const QString& secondLine,
                      QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    QString roleLine() const;
    QString secondLine() const;
    // The second line shows only when it is not empty.
    void setSecondLine(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QLabel* m_role = nullptr;
    QLabel* m_second = nullptr;
};

}  // namespace zorvi
