/*
 * Gives the application its look and its focus and wheel behaviour, with the colours taken from
 * one scheme. Theme::apply() loads the font, installs KitStyle over Fusion and then sets the
 * palette, the default font and the style sheet. makePalette() and styleSheet() both draw on the
 * scheme that colors() builds on first use, so both ways of colouring widgets match. Font lookups
 * go through fontFamily(), which loads Roboto on demand and shares the result through
 * loadedFamily(). The font helpers therefore work before apply() too, provided the QApplication
 * exists, as Qt's font database needs it.
 */
#include "core/ui/theme.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QPalette>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>

#include "core/ui/text_label.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

// Buttons are reached with Tab and pressed with the mouse without taking the focus: a click leaves the focus
// where it was (a field being typed in keeps it) and leaves no focus ring behind. A scroll area is no Tab stop
// of its own (it would take the focus and show nothing): its keys reach it from what it holds, and the root
// view gives them to the page's scroll area when the focus rests on the page. The wheel scrolls the page over a
// slider, spin box or drop-down it passes; it changes a slider or spin box only once that has the focus, and
// never a drop-down's choice.
class KitStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Adjusts a widget after the base style has prepared it. Installing the same filter again only
    // moves it in Qt's list, so a widget polished twice still has it once.
    void polish(QWidget* widget) override {
        QProxyStyle::polish(widget);
        if (valueTakesWheel(widget)) {
            widget->installEventFilter(this);
            // With WheelFocus the wheel event itself would give the widget the focus, and
            // eventFilter() would then find it focused and let the value change.
            if (widget->focusPolicy() == Qt::WheelFocus) {
                widget->setFocusPolicy(Qt::StrongFocus);
            }
        }
        // Only StrongFocus is replaced below, so a button or scroll area that was given another
        // policy, such as NoFocus or ClickFocus, keeps it. A spin box moved to StrongFocus just
        // above passes this check but matches neither cast, so it stays reachable by Tab and
        // click.
        if (widget->focusPolicy() != Qt::StrongFocus) {
            return;
        }
        if (qobject_cast<QAbstractButton*>(widget)) {
            widget->setFocusPolicy(Qt::TabFocus);
        } else if (qobject_cast<QScrollArea*>(widget)) {
            // The cast matches QScrollArea and its subclasses, not every scrolling widget: a
            // QPlainTextEdit or a list view has another base class and keeps its focus.
            widget->setFocusPolicy(Qt::NoFocus);
        }
    }
    // Takes the filter off the same kinds of widget that polish() put it on, using the same test.
    // The focus policies set by polish() stay as they are.
    void unpolish(QWidget* widget) override {
        if (valueTakesWheel(widget)) {
            widget->removeEventFilter(this);
        }
        QProxyStyle::unpolish(widget);
    }
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    // QComboBox asks for this hint before it lets the wheel change its choice; 0 turns that off.
    // Every other hint goes to the wrapped style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ComboBox_AllowWheelScrolling) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

protected:
    // Sees the events of the widgets chosen by valueTakesWheel(), because polish() installs it
    // only on those. That is also why the cast to QWidget holds.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A drop-down never takes the wheel (its choices change only through its list); a slider or spin box
        // takes it only once the person works in it. Otherwise the wheel goes on to the scroll area around it.
        if (event->type() == QEvent::Wheel &&
            (qobject_cast<QComboBox*>(watched) || !static_cast<QWidget*>(watched)->hasFocus())) {
            // Both steps are needed: returning true keeps the event from the widget itself, and
            // the ignored state makes Qt offer the wheel to the parent. An accepted event would
            // end here and the page would not scroll.
            event->ignore();
            return true;
        }
        return QProxyStyle::eventFilter(watched, event);
    }

private:
    // A scroll bar is a QAbstractSlider too but has to be left out: a scroll area hands its wheel
    // events to its bars, which normally have no focus, so the filter would swallow the scrolling.
    static bool valueTakesWheel(const QWidget* widget) {
        return (qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget)) ||
               qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget);
    }
};

const QString kRoboto = u"Roboto"_s;
// Searched in this order, and the first directory that has the file wins. Each entry ends in a
// slash because the file name is appended directly.
const auto kRobotoDirs = {
    u"/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/"_s,
    u"/usr/share/fonts/truetype/roboto/unhinted/"_s,
    u"/usr/share/fonts/truetype/roboto/hinted/"_s,
};
// The styles the theme draws: regular and medium text, the bold and italic lines of the brand header.
struct RobotoStyle {
    // Has to equal the name that QFontDatabase::styles() reports, since loadRoboto() compares the
    // two to see what is installed.
    QString style;
    // The name looked up in each of kRobotoDirs.
    QString file;
};
const RobotoStyle kRobotoStyles[] = {
    {u"Regular"_s, u"Roboto-Regular.ttf"_s},
    {u"Medium"_s, u"Roboto-Medium.ttf"_s},
    {u"Bold"_s, u"Roboto-Bold.ttf"_s},
    {u"Italic"_s, u"Roboto-Italic.ttf"_s},
};

// The family found by loadRoboto(), shared with fontFamily(). Empty means Roboto has not been
// found so far, in which case the next call to loadRoboto() searches again.
QString& loadedFamily() {
    static QString family;
    return family;
}

// Registers only what the system's font configuration lacks: every registration makes Qt rebuild its font
// database, and the font package already provides every style.
void loadRoboto() {
    if (!loadedFamily().isEmpty())
        return;
    // families(), not hasFamily(): the latter runs fontconfig's substitution rules, which cost more than the
    // whole font list.
    const QStringList installed =
        QFontDatabase::families().contains(kRoboto) ? QFontDatabase::styles(kRoboto) : QStringList();
    // With Regular, Bold and Italic installed, only Roboto-Medium.ttf is looked up and registered.
    // With no Roboto at all, installed is empty and all four styles are tried.
    for (const RobotoStyle& style : kRobotoStyles) {
        if (installed.contains(style.style))
            continue;
        for (const QString& dir : kRobotoDirs) {
            if (QFile::exists(dir + style.file)) {
                QFontDatabase::addApplicationFont(dir + style.file);
                // One file per style is enough; going on would register the same style again from
                // another directory.
                break;
            }
        }
    }
    // Asked again after the registrations, so one check covers a Roboto from the system and one
    // just added. If neither is there, the family stays empty.
    if (QFontDatabase::families().contains(kRoboto))
        loadedFamily() = kRoboto;
}

// Writes a colour in a form that style sheets accept. An opaque one becomes hex, such as #1a73e8;
// the same colour at an opacity of 0.08 becomes rgba(26, 115, 232, 8%). The opacity is rounded to
// a whole percent.
QString css(const QColor& c) {
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    // The last percent sign is followed by a bracket and not a digit, so arg() leaves it in the
    // text.
    return u"rgba(%1, %2, %3, %4%)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(qRound(c.alphaF() * 100));
}

// Maps the scheme's colours to Qt's palette roles, for what is painted from the palette and not
// from the style sheet.
QPalette makePalette(const ColorScheme& c) {
    QPalette p;
    // Active and Inactive get the same colour, so a window looks the same when another one comes
    // to the front. Only Disabled differs.
    auto set = [&p](QPalette::ColorRole role, const QColor& active, const QColor& disabled) {
        p.setColor(QPalette::Active, role, active);
        p.setColor(QPalette::Inactive, role, active);
        p.setColor(QPalette::Disabled, role, disabled);
    };
    // The same 38 % opacity that styleSheet() uses for disabledContent, so disabled text matches
    // in both.
    const QColor disabledText = Theme::withAlpha(c.onSurface, 0.38);
    set(QPalette::Window, c.background, c.background);
    set(QPalette::WindowText, c.onSurface, disabledText);
    set(QPalette::Base, c.surfaceContainerLowest, c.surfaceContainerLow);
    set(QPalette::AlternateBase, c.surfaceContainerLow, c.surfaceContainerLow);
    set(QPalette::Text, c.onSurface, disabledText);
    set(QPalette::PlaceholderText, c.onSurfaceVariant, disabledText);
    set(QPalette::Button, c.surfaceContainerLow, c.surfaceContainer);
    set(QPalette::ButtonText, c.onSurface, disabledText);
    set(QPalette::BrightText, c.onError, c.onError);
    set(QPalette::Highlight, c.primary, c.surfaceVariant);
    set(QPalette::HighlightedText, c.onPrimary, c.onSurfaceVariant);
    set(QPalette::Link, c.primary, disabledText);
    set(QPalette::LinkVisited, c.tertiary, disabledText);
    set(QPalette::ToolTipBase, c.inverseSurface, c.inverseSurface);
    set(QPalette::ToolTipText, c.onInverseSurface, c.onInverseSurface);
    set(QPalette::Light, c.surfaceContainerLowest, c.surfaceContainerLowest);
    set(QPalette::Midlight, c.surfaceContainerHigh, c.surfaceContainerHigh);
    set(QPalette::Mid, c.outlineVariant, c.outlineVariant);
    set(QPalette::Dark, c.outline, c.outline);
    set(QPalette::Shadow, Theme::withAlpha(c.shadow, 0.3), Theme::withAlpha(c.shadow, 0.3));
    return p;
}

// The style sheet, with {role} tokens for the scheme's colours.
const QString kStyleSheet =
    uR"QSS(
QToolTip {
    background: {inverseSurface}; color: {onInverseSurface}; border: none; padding: 4px 8px; border-radius: 4px;
}
QScrollArea, QScrollArea > QWidget > QWidget#qt_scrollarea_viewport { border: none; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:vertical, QScrollBar::handle:horizontal {
    background: {outlineVariant}; border-radius: 3px; min-height: 32px; min-width: 32px;
}
QScrollBar::handle:hover { background: {outline}; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QPushButton[variant] {
    border-radius: 20px; min-height: 40px; padding: 0 22px; border: 2px solid transparent; font-weight: 500;
    outline: none;
}
QPushButton[variant="filled"] { background: {primary}; color: {onPrimary}; }
QPushButton[variant="filled"]:hover { background: {primaryHover}; }
QPushButton[variant="filled"]:pressed { background: {primaryPressed}; }
QPushButton[variant="danger"] { background: {error}; color: {onError}; }
QPushButton[variant="danger"]:hover { background: {errorHover}; }
QPushButton[variant="success"] { background: {success}; color: {onSuccess}; }
QPushButton[variant="tonal"] { background: {secondaryContainer}; color: {onSecondaryContainer}; }
QPushButton[variant="tonal"]:hover { background: {tonalHover}; }
QPushButton[variant="outlined"] { background: transparent; border: 1px solid {outline}; color: {primary}; padding: 0 23px; }
QPushButton[variant="outlined"]:hover { background: {primaryTint}; }
QPushButton[variant="text"] { background: transparent; color: {primary}; padding: 0 10px; }
QPushButton[variant="text"]:hover { background: {primaryTint}; }
QPushButton[variant="outlinedDanger"] { background: transparent; border: 1px solid {error}; color: {error}; padding: 0 23px; }
QPushButton[variant="outlinedDanger"]:hover { background: {errorTint}; }
QPushButton[variant]:disabled { background: {disabledContainer}; color: {disabledContent}; border: 2px solid transparent; }
QPushButton[variant="text"]:disabled, QPushButton[variant="outlined"]:disabled, QPushButton[variant="outlinedDanger"]:disabled { background: transparent; }
QPushButton[variant="outlined"]:disabled, QPushButton[variant="outlinedDanger"]:disabled { border: 1px solid {disabledContainer}; padding: 0 23px; }

QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDateEdit, QTimeEdit {
    border: 1px solid {outline}; border-radius: 4px; padding: 6px 10px; background: {surfaceContainerLowest};
    selection-background-color: {primaryContainer}; selection-color: {onPrimaryContainer};
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QDateEdit:focus, QTimeEdit:focus {
    border: 2px solid {primary};
}
QLineEdit { lineedit-password-character: 8226; }
QLineEdit[fieldEditor="true"], QPlainTextEdit[fieldEditor="true"], QComboBox[fieldEditor="true"] {
    border: none; background: transparent; padding: 0;
}
QComboBox[fieldEditor="true"]::drop-down { width: 0; border: none; }
QComboBox[fieldEditor="true"]::down-arrow { image: none; width: 0; }
QComboBox QAbstractItemView {
    background: {surfaceContainer}; border: none; padding: 4px 0; outline: none;
    selection-background-color: {secondaryContainer}; selection-color: {onSecondaryContainer};
}
QComboBox QAbstractItemView::item { min-height: 40px; padding: 0 14px; color: {onSurface}; border: none; }
QComboBox QAbstractItemView::item:hover { background: {surfaceTint}; }
QComboBox QAbstractItemView::item:selected { background: {secondaryContainer}; color: {onSecondaryContainer}; }

QTabBar::tab {
    background: transparent; color: {onSurfaceVariant}; padding: 10px 20px; min-height: 28px;
    border: none; border-bottom: 3px solid transparent; font-weight: 500;
}
QTabBar::tab:hover { background: {surfaceTint}; }
QTabBar::tab:selected { color: {primary}; border-bottom: 3px solid {primary}; }
QTabWidget::pane { border: none; border-top: 1px solid {outlineVariant}; }

QCalendarWidget QWidget#qt_calendar_navigationbar { background: {surfaceContainerHigh}; }
QCalendarWidget QToolButton { color: {onSurface}; background: transparent; border: none; padding: 6px 10px; font-weight: 500; }
QCalendarWidget QToolButton:hover { background: {surfaceTint}; border-radius: 16px; }
QCalendarWidget QAbstractItemView:enabled {
    background: {surfaceContainerHigh}; color: {onSurface}; outline: none;
    selection-background-color: {primary}; selection-color: {onPrimary};
}
QCalendarWidget QAbstractItemView:disabled { color: {disabledContent}; }

QMenu { background: {surfaceContainer}; border: none; padding: 6px 0; }
QMenu::item { padding: 8px 24px; color: {onSurface}; }
QMenu::item:selected { background: {surfaceTint}; }
QListView, QListWidget { outline: none; }
)QSS"_s;

}  // namespace

void Theme::apply(QApplication& app) {
    loadRoboto();
    // If Fusion cannot be created, the current style stays and KitStyle's focus and wheel rules
    // are not installed. Otherwise KitStyle owns the Fusion style it wraps, and the application
    // owns KitStyle.
    if (QStyle* fusion = QStyleFactory::create(u"Fusion"_s))
        QApplication::setStyle(new KitStyle(fusion));
    QApplication::setPalette(makePalette(colors()));
    QApplication::setFont(font(TextStyle::BodyMedium));
    app.setStyleSheet(styleSheet());
}

// The static is built on the first call, and the reference stays valid until the program ends, so
// callers may keep it. Later calls cost no new derivation.
const ColorScheme& Theme::colors() {
    static const ColorScheme scheme = ColorScheme::fromSeed(kSeedColor, kPageBackground);
    return scheme;
}

// Loads on demand so that fonts made before apply() get Roboto as well. An empty result tells
// font() to name no family.
QString Theme::fontFamily() {
    loadRoboto();
    return loadedFamily();
}

// Looks up size, weight and letter spacing for a style and builds a new QFont from them.
QFont Theme::font(TextStyle style) {
    struct Spec {
        int pixelSize;
        QFont::Weight weight;
        qreal letterSpacing;
    };
    // The BodyMedium values, so the spec is also filled for a value outside the enum. The switch
    // has no default case, which lets a compiler warn when a new style is not handled.
    Spec spec{14, QFont::Normal, 0.25};
    switch (style) {
        case TextStyle::HeadlineSmall:
            spec = {24, QFont::Normal, 0};
            break;
        case TextStyle::TitleLarge:
            spec = {22, QFont::Normal, 0};
            break;
        case TextStyle::TitleMedium:
            spec = {16, QFont::Medium, 0.15};
            break;
        case TextStyle::TitleSmall:
            spec = {14, QFont::Medium, 0.1};
            break;
        case TextStyle::BodyLarge:
            spec = {16, QFont::Normal, 0.5};
            break;
        case TextStyle::BodyMedium:
            spec = {14, QFont::Normal, 0.25};
            break;
        case TextStyle::BodySmall:
            spec = {12, QFont::Normal, 0.4};
            break;
        case TextStyle::LabelLarge:
            spec = {14, QFont::Medium, 0.1};
            break;
        case TextStyle::LabelMedium:
            spec = {12, QFont::Medium, 0.5};
            break;
        case TextStyle::LabelSmall:
            spec = {11, QFont::Medium, 0.5};
            break;
    }
    QFont f;
    const QString family = fontFamily();
    // Without Roboto the font keeps the family of a default QFont.
    if (!family.isEmpty())
        f.setFamilies({family});
    // Pixels and not points, so the size does not depend on the screen's reported DPI.
    f.setPixelSize(spec.pixelSize);
    f.setWeight(spec.weight);
    // AbsoluteSpacing adds pixels between letters, 0.5 for BodyLarge; as a percentage the same
    // number would squeeze the text together.
    f.setLetterSpacing(QFont::AbsoluteSpacing, spec.letterSpacing);
    return f;
}

void Theme::setTextStyle(QWidget* widget, TextStyle style, const QColor& color) {
    widget->setFont(font(style));
    if (color.isValid()) {
        // Starts from the widget's own palette so that its other roles survive. Labels read
        // WindowText and text editors read Text, so both are set. setColor() without a group
        // covers Disabled too, which means the text keeps this colour when the widget is disabled.
        QPalette p = widget->palette();
        p.setColor(QPalette::WindowText, color);
        p.setColor(QPalette::Text, color);
        widget->setPalette(p);
    }
}

// With a parent, the parent deletes the label; without one, that is up to the caller until the
// label is put in a layout or given a parent.
QLabel* Theme::label(const QString& text, TextStyle style, const QColor& color, QWidget* parent) {
    auto* l = new TextLabel(text, parent);
    l->setWordWrap(true);
    // Markup in the text is shown as typed instead of being interpreted, so names or messages with
    // angle brackets appear whole.
    l->setTextFormat(Qt::PlainText);
    setTextStyle(l, style, color.isValid() ? color : colors().onSurface);
    return l;
}

// Fills the tokens of kStyleSheet with colours. Every token needs an entry in this list, or it
// stays in the sheet as literal text and spoils its rule.
QString Theme::styleSheet() {
    const ColorScheme& c = colors();
    // Filled shapes get their hover and pressed colours from blend(), which keeps them opaque.
    // Shapes with a transparent background use withAlpha(), so that what lies behind them shows
    // through the tint.
    const QList<std::pair<QString, QColor>> roles = {
        {u"primaryHover"_s, blend(c.primary, c.onPrimary, 0.08)},
        {u"primaryPressed"_s, blend(c.primary, c.onPrimary, 0.12)},
        {u"primaryTint"_s, withAlpha(c.primary, 0.08)},
        {u"errorTint"_s, withAlpha(c.error, 0.08)},
        {u"errorHover"_s, blend(c.error, c.onError, 0.08)},
        {u"tonalHover"_s, blend(c.secondaryContainer, c.onSecondaryContainer, 0.08)},
        {u"surfaceTint"_s, withAlpha(c.onSurface, 0.08)},
        {u"disabledContainer"_s, withAlpha(c.onSurface, 0.12)},
        {u"disabledContent"_s, withAlpha(c.onSurface, 0.38)},
        {u"onPrimaryContainer"_s, c.onPrimaryContainer},
        {u"primaryContainer"_s, c.primaryContainer},
        {u"primary"_s, c.primary},
        {u"onPrimary"_s, c.onPrimary},
        {u"onSecondaryContainer"_s, c.onSecondaryContainer},
        {u"secondaryContainer"_s, c.secondaryContainer},
        {u"onError"_s, c.onError},
        {u"error"_s, c.error},
        {u"onSuccess"_s, c.onSuccess},
        {u"success"_s, c.success},
        {u"onInverseSurface"_s, c.onInverseSurface},
        {u"inverseSurface"_s, c.inverseSurface},
        {u"surfaceContainerLowest"_s, c.surfaceContainerLowest},
        {u"surfaceContainerHigh"_s, c.surfaceContainerHigh},
        {u"surfaceContainer"_s, c.surfaceContainer},
        {u"onSurfaceVariant"_s, c.onSurfaceVariant},
        {u"onSurface"_s, c.onSurface},
        {u"outlineVariant"_s, c.outlineVariant},
        {u"outline"_s, c.outline},
    };
    QString qss = kStyleSheet;
    // The search includes both braces, so {primary} does not match inside {primaryTint} and the
    // order of the list does not matter. The braces of the rules themselves are followed by a
    // space or line break and stay untouched.
    for (const auto& [name, color] : roles)
        qss.replace(u'{' + name + u'}', css(color));
    return qss;
}

// Replaces the opacity instead of multiplying it: a colour at 0.5 given 0.38 ends at 0.38, not
// 0.19. Values outside 0..1 are clamped.
QColor Theme::withAlpha(const QColor& color, qreal alpha) {
    QColor c = color;
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

QColor Theme::blend(const QColor& base, const QColor& overlay, qreal amount) {
    const qreal a = std::clamp(amount, 0.0, 1.0);
    auto mix = [a](float x, float y) { return float(x * (1 - a) + y * a); };
    return QColor::fromRgbF(mix(base.redF(), overlay.redF()), mix(base.greenF(), overlay.greenF()),
                            mix(base.blueF(), overlay.blueF()), base.alphaF());
}

}  // namespace zorvi
