/*
 * Draws the school's announcements as a column of cards, or a message when there are none. The
 * constructor hands content() to follow(), which has it build new widgets for a loaded list.
 * content() makes one card per announcement through announcementCard(), which stacks a heading,
 * the body text and a footer with the date. The audience chip paints itself, so that it can give
 * way to the date in a narrow footer.
 */
#include "shells/parent/screens/school/parent_announcements_screen.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "core/ui/icon_label.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/parent/data/parent_providers.h"
#include "shells/parent/screens/parent_screen_text.h"
#include "shells/parent/widgets/parent_ui.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The audience in a pale blue chip on one line; when the row is narrow it shrinks and cuts the text with an
// ellipsis (the whole text is its tooltip).
class AudienceChip : public QWidget {
public:
    explicit AudienceChip(const QString& audience) : m_text(audience) {
        setObjectName(u"announcementAudience"_s);
        setToolTip(audience);
        m_font = Theme::font(TextStyle::LabelSmall);
        m_font.setBold(true);
        // With the Maximum policy the size hint is the greatest width, and the layout may shrink
        // the chip down to minimumSizeHint(). The height is fixed at the hint's.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

    QString text() const { return m_text; }

    QSize sizeHint() const override {
        // The advance leaves out the style's letter spacing, which the drawn text has.
        const QFontMetricsF metrics(m_font);
        // Only absolute spacing is an amount that can be added per character; percentage spacing
        // counts as 0 here.
        const qreal spacing = m_font.letterSpacingType() == QFont::AbsoluteSpacing ? m_font.letterSpacing() : 0;
        const qreal text = metrics.horizontalAdvance(m_text) + spacing * qreal(m_text.size());
        // Fractions are rounded up so that the text is not cut at its preferred width. An advance
        // of 40.2 with 10 characters spaced by 0.5 makes 45.2, so 46, plus 16 of padding and 1
        // spare: 63 wide.
        return {int(std::ceil(text)) + 2 * kPadding + 1, int(std::ceil(metrics.height())) + 6};
    }
    // The narrowest chip is 28 wide: the padding on both sides and 12 for what is left of the
    // text.
    QSize minimumSizeHint() const override { return {2 * kPadding + 12, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // No pen while the background is drawn, or it would get an outline. The pen must be set
        // again before drawText(), which draws nothing without one.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::colors().primaryContainer);
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setPen(PaletteColors::kParentBlue);
        painter.setFont(m_font);
        const QRect inside = rect().adjusted(kPadding, 0, -kPadding, 0);
        // The text is cut afresh at each paint to the width inside the padding, so a resize needs
        // no stored short form and m_text stays whole.
        painter.drawText(inside, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetrics(m_font).elidedText(m_text, Qt::ElideRight, inside.width()));
    }

private:
    static constexpr int kPadding = 8;
    QString m_text;
    QFont m_font;
};

QWidget* announcementCard(const Announcement& announcement) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new IconLabel(u"campaign"_s, PaletteColors::kParentBlue, 20), 0, Qt::AlignTop);
    QLabel* title = boldLabel(announcement.title, TextStyle::TitleSmall, PaletteColors::kInk);
    title->setObjectName(u"announcementTitle"_s);
    title->setWordWrap(true);
    // The stretch gives the title the width left by the icon, and a long title wraps there while
    // the icon stays at the first line.
    heading->addWidget(title, 1);
    column->addLayout(heading);
    // Rich text only for the line spacing; the server's text is escaped, never read as markup.
    QLabel* text = Theme::label(u"<div style=\"line-height:140%\">"_s +
                                    announcement.body.toHtmlEscaped().replace(u'\n', u"<br>"_s) + u"</div>"_s,
                                TextStyle::BodyMedium, PaletteColors::kInkSecondary);
    text->setObjectName(u"announcementBody"_s);
    // Set explicitly so that the label does not guess the format from the text. The body is
    // escaped before its newlines become line-break tags; in the other order those tags would be
    // escaped too and appear as text.
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    if (announcement.audience) {
        footer->addWidget(new AudienceChip(*announcement.audience), 0);
    }
    // The stretch keeps the date at the right edge even when there is no audience and the chip is
    // left out.
    footer->addStretch(1);
    QLabel* date =
        Theme::label(prettyDate(announcement.createdAt, true), TextStyle::BodySmall, PaletteColors::kInkMuted);
    date->setObjectName(u"announcementDate"_s);
    footer->addWidget(date);
    column->addLayout(footer);
    auto* card = new ParentCard(body);
    card->setObjectName(u"announcementCard"_s);
    return card;
}

}  // namespace

ParentAnnouncementsScreen::ParentAnnouncementsScreen(ProviderContainer& container, QWidget* parent)
    : SchoolListScreen(container, parent) {
    setObjectName(u"ParentAnnouncementsScreen"_s);
    // content() is static and needs nothing from the screen, so it can be passed as a plain
    // function.
    follow(allAnnouncementsProvider, &ParentAnnouncementsScreen::content);
}

QWidget* ParentAnnouncementsScreen::content(const QList<Announcement>& announcements) {
    if (announcements.isEmpty()) {
        return scrollableMessage(u"campaign"_s, u"No announcements yet."_s);
    }
    QList<QWidget*> cards;
    for (const Announcement& announcement : announcements) {
        cards.append(announcementCard(announcement));
    }
    return cardColumn(cards);
}

}  // namespace zorvi
