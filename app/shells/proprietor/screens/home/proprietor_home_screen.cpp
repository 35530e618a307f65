/*
 * Turns one ProprietorDashboard into the home page: a term banner, cards for attendance, fees and
 * head counts, then the attention tiles and the last announcement when there are any. The
 * constructor hands the dashboard provider and dashboardPage to the base class's follow, and
 * dashboardPage calls the card builders from top to bottom. The builders keep no state and make
 * new widgets from the data they are given; none updates an existing page. ShrinkingLabel is the
 * part that goes on working afterwards, refitting its font whenever its width changes.
 */
#include "shells/proprietor/screens/home/proprietor_home_screen.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ui/elided_label.h"
#include "core/ui/icon_label.h"
#include "core/ui/linear_progress.h"
#include "core/ui/theme.h"
#include "shells/proprietor/data/proprietor_figures.h"
#include "shells/proprietor/data/proprietor_providers.h"
#include "shells/proprietor/widgets/proprietor_kit.h"
#include "shells/proprietor/widgets/proprietor_report_view.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using namespace zorvi::proprietor;

namespace {

// Starts from the font the theme gave the label and changes the weight alone, so the size still
// follows the text style.
QLabel* boldLabel(const QString& text, TextStyle style, const QColor& color) {
    QLabel* label = Theme::label(text, style, color);
    QFont font = label->font();
    font.setWeight(QFont::Bold);
    label->setFont(font);
    return label;
}

// One line of text that shrinks its font to fit its width, never wrapped or cut.
class ShrinkingLabel : public QLabel {
public:
    // m_font keeps the full-size font that each fit starts from. It must be sized in pixels:
    // QFont::pixelSize() is -1 for a font sized in points, and the fit would then land on its
    // minimum of 8.
    ShrinkingLabel(const QString& text, const QFont& font) : QLabel(text), m_font(font) {
        setFont(font);
        // Ignoring the horizontal hint lets the layout make the label narrower than its text. With
        // the usual policy the text's width would be the minimum and there would be no need to
        // shrink.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    // Scales the pixel size by available width over text width. A 24 pixel font whose text is 160
    // wide, in a label 120 wide, becomes 24 * 120 / 160 = 18. At a width of 40 the result would be
    // 6, so the lower limit of 8 applies. Measuring with m_font and not with the current font lets
    // the text grow back when the label widens.
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        QFont fitted = m_font;
        const int full = QFontMetrics(m_font).horizontalAdvance(text());
        // Text that fits, and empty text with its advance of 0, keeps the full font.
        if (full > width() && full > 0) {
            fitted.setPixelSize(std::max(8, m_font.pixelSize() * width() / full));
        }
        // Setting a font can bring on another layout pass, but the same width gives the same font,
        // so this settles.
        setFont(fitted);
    }

private:
    QFont m_font;
};

// A value in its colour, large and bold on one line, shrunk to fit its column; the label small and grey.
QWidget* homeStat(const QString& value, const QString& label, const QColor& color) {
    auto* stat = new QWidget;
    auto* column = new QVBoxLayout(stat);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QFont font = Theme::font(TextStyle::TitleLarge);
    font.setWeight(QFont::Bold);
    auto* valueLabel = new ShrinkingLabel(value, font);
    Theme::setTextStyle(valueLabel, TextStyle::TitleLarge, color);
    // Set again after setTextStyle, so the bold font stands whatever font the style applied.
    valueLabel->setFont(font);
    // The caption is part of the object name, as in "statValue_Late", so captions have to differ
    // across the page for a lookup by name to be unambiguous.
    valueLabel->setObjectName(u"statValue_"_s + label);
    column->addWidget(valueLabel);
    auto* caption = new ElidedLabel(label);
    Theme::setTextStyle(caption, TextStyle::BodySmall, PaletteColors::kInkMuted);
    column->addWidget(caption);
    return stat;
}

// The row joins the card before it is returned, so widgets added to it later get the card as their
// parent. Callers add each figure with stretch 1, which shares the width evenly.
QHBoxLayout* statColumns(QVBoxLayout* card) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    card->addLayout(row);
    return row;
}

// The card's title row: icon, title and, at the right, the headline.
QLabel* cardTitle(InfoCard* card, const QString& icon, const QString& title, const QColor& iconColor,
                  const QString& headline, const QColor& headlineColor) {
    // The title takes the spare width and so keeps the headline at the right edge. The headline
    // label is returned because each caller gives it an object name of its own.
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new IconLabel(icon, iconColor, 20));
    row->addWidget(Theme::label(title, TextStyle::TitleMedium), 1);
    QLabel* headlineLabel = boldLabel(headline, TextStyle::HeadlineSmall, headlineColor);
    headlineLabel->setWordWrap(false);
    row->addWidget(headlineLabel);
    card->contentLayout()->addLayout(row);
    return headlineLabel;
}

// A missing percentage stands for a day not yet marked: the headline is a grey dash and the line
// below says so. Otherwise 180 marked out of 200 reads "180 of 200 marked". The four figures are
// shown in both cases.
InfoCard* attendanceCard(const AttendanceSnapshot& snapshot) {
    auto* card = new InfoCard(16);
    card->setObjectName(u"AttendanceCard"_s);
    const std::optional<double> percent = attendancePercent(snapshot);
    QLabel* headline = cardTitle(card, u"checklist"_s, u"Attendance today"_s, ProprietorColors::kGood,
                                 percent ? wholePercentText(*percent) : u"—"_s,
                                 percent ? ProprietorColors::kGood : PaletteColors::kInkDisabled);
    headline->setObjectName(u"attendanceHeadline"_s);
    // The explicit QString finishes the joined text before the conditional picks an arm, so both
    // arms have the same type even where + yields a string builder.
    const QString lineText = percent ? QString(QString::number(snapshot.marked) + u" of "_s +
                                               QString::number(snapshot.totalStudents) + u" marked"_s)
                                     : u"Attendance has not been marked yet today."_s;
    QLabel* line = Theme::label(lineText, TextStyle::BodySmall, PaletteColors::kInkMuted);
    line->setObjectName(u"attendanceLine"_s);
    card->contentLayout()->addWidget(line);
    QHBoxLayout* row = statColumns(card->contentLayout());
    row->addWidget(homeStat(QString::number(snapshot.present), u"Present"_s, ProprietorColors::kGood), 1);
    row->addWidget(homeStat(QString::number(snapshot.late), u"Late"_s, ProprietorColors::kWarning), 1);
    row->addWidget(homeStat(QString::number(snapshot.absent), u"Absent"_s, ProprietorColors::kBad), 1);
    row->addWidget(homeStat(QString::number(snapshot.totalStudents), u"On roll"_s, PaletteColors::kInk), 1);
    return card;
}

// The headline and the bar both come from collectedPercent, through different helpers:
// wholePercentText for the text and percentShare for the bar. Neither is worked out from the
// amounts in the row below.
InfoCard* feesCard(const FeeSnapshot& fees) {
    auto* card = new InfoCard(16);
    card->setObjectName(u"FeesCard"_s);
    QLabel* headline = cardTitle(card, u"account_balance_wallet"_s, u"Fees this term"_s, ProprietorColors::kNeutral,
                                 wholePercentText(fees.collectedPercent), ProprietorColors::kNeutral);
    headline->setObjectName(u"feesHeadline"_s);
    auto* bar = new LinearProgress;
    bar->setObjectName(u"feesBar"_s);
    bar->setColor(ProprietorColors::kNeutral);
    bar->setValue(percentShare(fees.collectedPercent));
    card->contentLayout()->addWidget(bar);
    QHBoxLayout* row = statColumns(card->contentLayout());
    // The declared return type matters when + yields a string builder: it makes a real QString
    // before the operands go out of scope.
    const auto amount = [](double value) -> QString { return u"₦"_s + shortAmount(value); };
    row->addWidget(homeStat(amount(fees.collected), u"Collected"_s, ProprietorColors::kNeutral), 1);
    row->addWidget(homeStat(amount(fees.outstanding), u"Outstanding"_s, ProprietorColors::kBad), 1);
    row->addWidget(homeStat(amount(fees.expected), u"Expected"_s, PaletteColors::kInk), 1);
    return card;
}

// The number is written out in full, unlike the fee amounts, which go through shortAmount. The
// object name is made from the label, for example "bigStat_Staff on roll".
InfoCard* bigStat(const QString& icon, const QColor& color, qint64 value, const QString& label) {
    auto* card = new InfoCard(16);
    card->contentLayout()->addWidget(new IconLabel(icon, color, 28));
    QLabel* number = boldLabel(QString::number(value), TextStyle::HeadlineSmall, PaletteColors::kInk);
    number->setObjectName(u"bigStat_"_s + label);
    card->contentLayout()->addWidget(number);
    card->contentLayout()->addWidget(Theme::label(label, TextStyle::BodySmall, PaletteColors::kInkMuted));
    return card;
}

QWidget* statRow(qint64 enrolmentTotal, qint64 staffTotal) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(bigStat(u"groups"_s, ProprietorColors::kPurple, enrolmentTotal, u"Students on roll"_s), 1);
    layout->addWidget(bigStat(u"badge"_s, PaletteColors::kAccentOrange, staffTotal, u"Staff on roll"_s), 1);
    return row;
}

struct AttentionLook {
    QString icon;
    QColor color;
};

// The kind must match exactly, including case. An unknown kind falls through to the grey info
// look, so its tile still appears with its own label and detail.
AttentionLook attentionLook(const QString& kind) {
    if (kind == u"attendance_unmarked"_s) {
        return {u"edit_off"_s, ProprietorColors::kWarning};
    }
    if (kind == u"chronic_absence"_s) {
        return {u"person_off"_s, ProprietorColors::kBad};
    }
    if (kind == u"results_missing"_s) {
        return {u"grade"_s, ProprietorColors::kNeutral};
    }
    return {u"info_outline"_s, PaletteColors::kInkMuted};
}

// One colour from attentionLook is used at three strengths: about 0.08 for the background, about
// 0.31 for the border, and in full for the icon and label. The divisions use 255.0 because integer
// division would make both fractions 0.
QWidget* attentionTile(const AttentionItem& item) {
    const AttentionLook look = attentionLook(item.kind);
    auto* tile = new Card(Card::Style::Outlined);
    tile->setObjectName(u"AttentionTile"_s);
    tile->setPadding(12);
    tile->setBackground(Theme::withAlpha(look.color, 20 / 255.0));
    tile->setBorderColor(Theme::withAlpha(look.color, 80 / 255.0));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* icon = new IconLabel(look.icon, look.color, 22);
    icon->setObjectName(u"attentionIcon"_s);
    // Aligned to the top so that the icon stays beside the label when a detail makes the text
    // column taller.
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* label = Theme::label(item.label, TextStyle::TitleSmall, look.color);
    label->setObjectName(u"attentionLabel"_s);
    texts->addWidget(label);
    // Without a detail no label is made, so the tile has no blank second line.
    if (!item.detail.isEmpty()) {
        QLabel* detail = Theme::label(item.detail, TextStyle::BodySmall, PaletteColors::kInkMuted);
        detail->setObjectName(u"attentionDetail"_s);
        texts->addWidget(detail);
    }
    row->addLayout(texts, 1);
    tile->contentLayout()->addLayout(row);
    return tile;
}

InfoCard* lastAnnouncementCard(const LastAnnouncement& announcement) {
    auto* card = new InfoCard(14);
    card->setObjectName(u"LastAnnouncementCard"_s);
    card->contentLayout()->addWidget(Theme::label(announcement.title, TextStyle::TitleSmall));
    // The date is already text and is shown as it came, with no parsing or reformatting.
    card->contentLayout()->addWidget(Theme::label(announcement.date, TextStyle::BodySmall, PaletteColors::kInkMuted));
    return card;
}

// The first four parts are always present. The attention and announcement headings are added
// inside their conditions, so a section without content leaves no heading behind.
QWidget* dashboardPage(const ProprietorDashboard& dashboard) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(new TermBanner(dashboard.term, dashboard.session, true));
    column->addWidget(attendanceCard(dashboard.attendance));
    column->addWidget(feesCard(dashboard.fees));
    column->addWidget(statRow(dashboard.enrolmentTotal, dashboard.staffTotal));
    if (!dashboard.attention.isEmpty()) {
        column->addWidget(sectionLabel(u"Needs attention"_s));
        for (const AttentionItem& item : dashboard.attention) {
            column->addWidget(attentionTile(item));
        }
    }
    if (dashboard.lastAnnouncement) {
        column->addWidget(sectionLabel(u"Last announcement"_s));
        column->addWidget(lastAnnouncementCard(*dashboard.lastAnnouncement));
    }
    column->addSpacing(24);
    // The stretch takes up spare height on a tall window; without it the cards would be spread or
    // pulled apart to fill the page.
    column->addStretch(1);
    return scrollingPage(page);
}

}  // namespace

// dashboardPage is a free function that captures nothing, so handing it to the base class adds no
// lifetime concerns.
ProprietorHomeScreen::ProprietorHomeScreen(ProviderContainer& container, QWidget* parent)
    : ProprietorReportScreen(container, u"ProprietorHomeScreen"_s, parent) {
    follow(proprietorDashboardProvider, &dashboardPage);
}

}  // namespace zorvi
