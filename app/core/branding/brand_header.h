#pragma once

#include <QWidget>

class QLabel;

namespace zorvi {

class BrandLogo;

// The band at the top of the sign-in and password pages: the school's colours (a diagonal gradient with
// rounded bottom corners) holding the logo, the school's name, its motto and the "School Portal" badge.
class BrandHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr QColor kGradientStart{0x88, 0x0E, 0x4F};  // top left
    static constexpr QColor kGradientEnd{0x5C, 0x09, 0x35};    // bottom right
    static constexpr int kBottomRadius = 28;

    explicit BrandHeader(QWidget* parent = nullptr);

    BrandLogo* logo() const { return m_logo; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BrandLogo* m_logo = nullptr;
};

}  // namespace zorvi
