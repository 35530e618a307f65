/*
 * Formats server texts for display and builds the small widgets that parent screens are put
 * together from. The text functions hand back what they can't parse, so an odd value is still
 * shown. The widget functions mostly return objects without a parent, which the caller has to
 * place in a layout. For pages of sections, sectionsColumn() makes the scrolling page, newSlot() a
 * place in it, and fillSlot() swaps that place's content by way of clearLayout().
 */
#include "shells/parent/widgets/parent_ui.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/format/text_format.h"
#include "core/ui/button.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/parent/data/parent_providers.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// No locale is set: English month names and "AM"/"PM" whatever the system's.
const QLocale& usEnglish() {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// The skeleton's fill: a very faint grey box.
class SkeletonBox : public QWidget {
public:
    // Takes whatever width the layout offers, while its height stays fixed.
    explicit SkeletonBox(int height) {
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(PaletteColors::kShade);
        painter.drawRoundedRect(QRectF(rect()), Theme::kCornerMedium, Theme::kCornerMedium);
    }
};

}  // namespace

QString formatNaira(double amount) {
    return naira(amount);
}

QString prettyDate(const QString& text, bool withTime) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    const std::optional<QDateTime> parsed = parseIsoDateTime(trimmed);
    if (!parsed) {
        // The untrimmed original goes back, not the trimmed copy used for parsing.
        return text;
    }
    // Converted before the date is taken, since the day can change too: "2024-03-05T23:30:00Z"
    // shows as 6 Mar 2024, 12:30 AM where local time is an hour ahead of UTC.
    const QDateTime local = parsed->toLocalTime();
    QString shown = usEnglish().toString(local.date(), u"d MMM yyyy"_s);
    // A bare date ("2024-03-05") never shows a time.
    if (withTime && trimmed.size() >= 11) {
        shown += u", "_s + usEnglish().toString(local.time(), u"h:mm AP"_s);
    }
    return shown;
}

QString prettyTime(const QString& text) {
    // Anchored at the start only, so seconds or other text after the minutes are ignored:
    // "07:05:00" gives 7 * 3600 + 5 * 60 = 25500 seconds and "7:05 AM".
    static const QRegularExpression kClock(u"^([0-9]{1,2}):([0-9]{2})"_s);
    const QRegularExpressionMatch match = kClock.match(text.trimmed());
    if (!match.hasMatch()) {
        return text;
    }
    // Set on a fixed day, as a clock: an hour past 23 or minutes past 59 run on into the next hours.
    const int seconds = match.captured(1).toInt() * 3600 + match.captured(2).toInt() * 60;
    // addSecs() wraps at midnight: "25:10" is 90600 seconds and shows as "1:10 AM".
    const QTime time = QTime(0, 0).addSecs(seconds);
    return usEnglish().toString(time, u"h:mm AP"_s);
}

// The action is taken by value so that it, and what its lambda captured, lives in the coroutine's
// frame until the awaited work ends. With a reference, a temporary passed by the caller could be
// gone after the first suspension.
QCoro::Task<> safeRefresh(std::function<QCoro::Task<>()> action) {
    try {
        co_await action();
    } catch (...) {
        // The loader keeps the failure; the screen shows it.
    }
}

ParentCard::ParentCard(QWidget* content, int padding, std::function<void()> onTap, QWidget* parent)
    : Card(Style::Outlined, parent) {
    setPadding(padding);
    contentLayout()->addWidget(content);
    // Without a tap action the card isn't made clickable.
    if (onTap) {
        setClickable(true);
        connect(this, &Card::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    }
}

Banner* infoBanner(const QString& iconName, const QString& text, const QColor& foreground, const QColor& background) {
    auto* banner = new Banner(iconName, text, foreground, background);
    banner->setCompact(true);
    return banner;
}

Banner* miniError(const QString& error, std::function<void()> retry) {
    Banner* box =
        infoBanner(u"warning_amber"_s, parentErrorText(error), PaletteColors::kNoticeText, PaletteColors::kNoticeFill);
    box->setObjectName(u"MiniError"_s);
    box->setAction(u"Retry"_s);
    // The box is the connection's context object, so the callback goes away with it. An empty
    // retry is allowed: the button is still there, but pressing it does nothing.
    QObject::connect(box, &Banner::actionTriggered, box, [retry = std::move(retry)] {
        if (retry) {
            retry();
        }
    });
    return box;
}

QWidget* skeletonBox(int height) {
    return new SkeletonBox(height);
}

EmptyState* statePane(const QString& iconName, const QString& message) {
    return new EmptyState(iconName, message);
}

// The text takes the full colour, while fill and border are the same colour at alpha 30 and 120 of
// 255, about 12% and 47% opaque, so they blend with what lies behind.
StatusPill* tintedChip(const QString& text, const QColor& color) {
    QColor fill = color;
    fill.setAlpha(30);
    QColor border = color;
    border.setAlpha(120);
    auto* chip = new StatusPill(text, color, fill);
    chip->setBorderColor(border);
    return chip;
}

QLabel* sectionLabel(const QString& title) {
    // The text itself is upper-cased, not just its font, so the label's text() returns capitals.
    QLabel* label = Theme::label(title.toUpper(), TextStyle::LabelMedium, PaletteColors::kInkMuted);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    label->setFont(font);
    return label;
}

EmptyState* scrollableMessage(const QString& iconName, const QString& title, const QString& hint,
                              std::function<void()> retry) {
    auto* message = new EmptyState(iconName, title, hint);
    // Unlike miniError(), no button is offered when there is no retry action.
    if (retry) {
        message->setAction(u"Try again"_s, u"refresh"_s);
        QObject::connect(message, &EmptyState::actionTriggered, message, [retry = std::move(retry)] { retry(); });
    }
    return message;
}

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // deleteLater() leaves the widget alive until control returns to the event loop;
            // hiding it first keeps it from being drawn over its replacement meanwhile.
            old->hide();
            old->deleteLater();
        }
        // A layout item doesn't own its widget, so deleting the item at once leaves the widget to
        // its deferred deletion.
        delete item;
    }
}

// The slot must already have a layout, as one from newSlot() does. The layout makes the slot the
// parent of the new content.
void fillSlot(QWidget* slot, QWidget* content) {
    clearLayout(slot->layout());
    slot->layout()->addWidget(content);
}

// The screen must not have a layout yet, as this installs one. The returned column belongs to the
// page inside the scroll area, so sections added to it scroll together.
QVBoxLayout* sectionsColumn(QWidget* screen) {
    auto* outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    outer->addWidget(pageScrollArea(page));
    return column;
}

QWidget* newSlot() {
    auto* slot = new QWidget;
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    return slot;
}

}  // namespace zorvi
