#pragma once

#include <QColor>
#include <QFrame>

class QLabel;

namespace zorvi {

class Button;
class IconLabel;

// A full-width rounded box with an icon and a wrapping text, optionally with an action button on the right.
// Info uses the secondary-container colours and an information icon, Error the error-container colours
// and an error icon, Success green and a tick, Warning amber and a warning triangle. Custom colours and
// icons are possible for the screens that name their own.
class Banner : public QFrame {
    Q_OBJECT
public:
    enum class Kind { Info, Error, Success, Warning };

    Banner(Kind kind, const QString& text, QWidget* parent = nullptr);
    Banner(const QString& iconName, const QString& text, const QColor& foreground, const QColor& background,
           QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    void setKind(Kind kind);
    Kind kind() const { return m_kind; }
    void setIconName(const QString& name);
    void setColors(const QColor& foreground, const QColor& background);
    QColor foreground() const { return m_foreground; }
    QColor background() const { return m_background; }
    // Smaller text (12 px) for the compact banners of some screens.
    void setCompact(bool compact);

    // Adds (or renames) a text button on the right; it emits actionTriggered().
    Button* setAction(const QString& label);

Q_SIGNALS:
    void actionTriggered();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColors();

    Kind m_kind = Kind::Info;
    QColor m_foreground;
    QColor m_background;
    IconLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
    Button* m_action = nullptr;
};

}  // namespace zorvi
