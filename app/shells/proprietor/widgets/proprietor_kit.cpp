/*
 * Builds the small widgets the proprietor screens share, fixing their colours, weights and object
 * names in one place. The functions take no parent, so the caller must put each result in a layout
 * or otherwise take it over. Some pieces build on others: emptyBox() is an InfoCard, and
 * loadingPane() puts its spinner on a scrollingPage().
 */
#include "shells/proprietor/widgets/proprietor_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/ui/banner.h"
#include "core/ui/circular_progress.h"
#include "core/ui/error_pane.h"
#include "core/ui/icon_label.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"

namespace zorvi::proprietor {

using namespace Qt::StringLiterals;

InfoCard::InfoCard(int padding, int radius, QWidget* parent) : Card(Style::Outlined, parent) {
    setObjectName(u"InfoCard"_s);
    setPadding(padding);
    setCornerRadius(radius);
    setBackground(PaletteColors::kWhite);
    setBorderColor(PaletteColors::kHairline);
}

InfoCard* emptyBox(const QString& message) {
    auto* box = new InfoCard(16);
    box->setObjectName(u"EmptyBox"_s);
    box->contentLayout()->addWidget(Theme::label(message, TextStyle::BodySmall, PaletteColors::kInkMuted));
    return box;
}

QLabel* weightedLabel(const QString& text, TextStyle style, const QColor& color, QFont::Weight weight,
                      const QString& name) {
    QLabel* label = Theme::label(text, style, color);
    // This is a copy, so the new weight takes effect only through setFont(); starting from the
    // label's own font keeps the size the style gave it.
    QFont font = label->font();
    font.setWeight(weight);
    label->setFont(font);
    label->setObjectName(name);
    return label;
}

// The capitals are in the text itself, so "Enrolment by class" is stored as "ENROLMENT BY CLASS".
QLabel* sectionLabel(const QString& text) {
    QLabel* label = Theme::label(text.toUpper(), TextStyle::LabelMedium, PaletteColors::kInkMuted);
    label->setObjectName(u"SectionLabel"_s);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    label->setFont(font);
    return label;
}

TermBanner::TermBanner(const QString& term, const QString& session, bool showIcon, QWidget* parent) : QFrame(parent) {
    setObjectName(u"TermBanner"_s);
    // The #TermBanner selector must match the object name, and it keeps the background off the
    // widgets inside. HexArgb is needed to carry the alpha: 0.08 of 255 is about 20, hex 14,
    // written before the colour's six digits.
    setStyleSheet(u"#TermBanner { background: %1; border-radius: 10px; }"_s.arg(
        Theme::withAlpha(ProprietorColors::kPurple, 0.08).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(8);
    if (showIcon) {
        auto* icon = new IconLabel(u"calendar_today"_s, ProprietorColors::kPurple, 18);
        icon->setObjectName(u"termBannerIcon"_s);
        row->addWidget(icon);
    }
    m_text = Theme::label(textFor(term, session), TextStyle::TitleSmall, ProprietorColors::kPurple);
    QFont font = m_text->font();
    font.setWeight(QFont::DemiBold);
    m_text->setFont(font);
    row->addWidget(m_text, 1);
}

QString TermBanner::text() const {
    return m_text->text();
}

// "Term 1" and "A" give "Term 1 · A"; an empty session drops the separator too.
QString TermBanner::textFor(const QString& term, const QString& session) {
    return session.isEmpty() ? term : term + u" · "_s + session;
}

QScrollArea* scrollingPage(QWidget* content) {
    QScrollArea* area = pageScrollArea(content);
    // Always scrollable, so the refresh gesture is offered even when everything fits.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return area;
}

// Equal stretches above and below centre the spinner. The widget returned is the area, named
// LoadingPaneArea; LoadingPane is the page inside it.
QWidget* loadingPane() {
    auto* page = new QWidget;
    page->setObjectName(u"LoadingPane"_s);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(new CircularProgress, 0, Qt::AlignCenter);
    layout->addStretch(1);
    QScrollArea* area = scrollingPage(page);
    area->setObjectName(u"LoadingPaneArea"_s);
    return area;
}

ErrorPane* errorPane(const QString& message) {
    auto* pane = new ErrorPane(message);
    pane->setIconName(u"error_outline"_s);
    // The icon is found by type, as the first IconLabel in the pane; with none, the colour step is
    // skipped.
    if (auto* icon = pane->findChild<IconLabel*>()) {
        icon->setColor(ProprietorColors::kBad);
    }
    return pane;
}

Banner* inlineError(const QString& message, std::function<void()> retry) {
    auto* box = new Banner(u"error_outline"_s, message, PaletteColors::kNoticeText, PaletteColors::kNoticeFill);
    box->setObjectName(u"InlineError"_s);
    box->setCompact(true);
    box->setAction(u"Retry"_s);
    // The box is the connection's context, so the callback goes with it; whatever retry captures
    // must live as long as the box. With an empty retry the click does nothing.
    QObject::connect(box, &Banner::actionTriggered, box, [retry = std::move(retry)] {
        if (retry) {
            retry();
        }
    });
    return box;
}

}  // namespace zorvi::proprietor
