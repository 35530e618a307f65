#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "core/ui/color_scheme.h"

class QApplication;
class QLabel;
class QWidget;

namespace zorvi {

// The Material 3 type scale, the styles the screens name ("title large", "body small" …).
enum class TextStyle {
    HeadlineSmall,  // 24 px
    TitleLarge,     // 22 px
    TitleMedium,    // 16 px, medium weight
    TitleSmall,     // 14 px, medium weight
    BodyLarge,      // 16 px
    BodyMedium,     // 14 px, the default text
    BodySmall,      // 12 px
    LabelLarge,     // 14 px, medium weight (buttons)
    LabelMedium,    // 12 px, medium weight
    LabelSmall,     // 11 px, medium weight
};

// The application's one light theme: the scheme derived once from the seed colour #1A73E8 on the page
// background #F8F9FA, Roboto, the Material icon font, the Fusion style with a matching QPalette and one
// application style sheet. There is no dark theme.
class Theme {
public:
    static constexpr QColor kSeedColor{0x1A, 0x73, 0xE8};
    static constexpr QColor kPageBackground{0xF8, 0xF9, 0xFA};

    // Corner radii of the shapes (Material 3 shape scale).
    static constexpr int kCornerSmall = 8;
    static constexpr int kCornerMedium = 12;
    static constexpr int kCornerLarge = 16;
    static constexpr int kCornerExtraLarge = 28;

    // Loads the fonts, sets the Fusion style, the palette, the application font and the style sheet.
    // Call once, after the QApplication exists and before the first window is shown.
    static void apply(QApplication& app);

    // The colour roles, computed once.
    static const ColorScheme& colors();

    // The family used for text: "Roboto" when it could be loaded, else the platform's default.
    static QString fontFamily();
    static QFont font(TextStyle style);
    static QFont headlineSmall() { return font(TextStyle::HeadlineSmall); }
    static QFont titleLarge() { return font(TextStyle::TitleLarge); }
    static QFont titleMedium() { return font(TextStyle::TitleMedium); }
    static QFont titleSmall() { return font(TextStyle::TitleSmall); }
    static QFont bodyLarge() { return font(TextStyle::BodyLarge); }
    static QFont body() { return font(TextStyle::BodyMedium); }
    static QFont bodySmall() { return font(TextStyle::BodySmall); }
    static QFont labelLarge() { return font(TextStyle::LabelLarge); }
    static QFont labelMedium() { return font(TextStyle::LabelMedium); }
    static QFont labelSmall() { return font(TextStyle::LabelSmall); }

    // Gives a widget a text style and, when valid, a text colour (through its palette).
    static void setTextStyle(QWidget* widget, TextStyle style, const QColor& color = {});
    // A word-wrapping label with a text style and colour (onSurface when none is given).
    static QLabel* label(const QString& text, TextStyle style, const QColor& color = {}, QWidget* parent = nullptr);

    // The application style sheet (exposed for tests and for widgets shown before apply()).
    static QString styleSheet();

    // color with an opacity (0..1): Material's state layers and disabled contents.
    static QColor withAlpha(const QColor& color, qreal alpha);
    // base with overlay laid on top at an opacity: the hover and pressed tints of filled shapes.
    static QColor blend(const QColor& base, const QColor& overlay, qreal amount);
};

}  // namespace zorvi
