/*
 * Builds the small texts and widgets that several parent screens share: term and session wording,
 * bold labels, a scrolling column of cards and the banner that names a child. The functions keep
 * no state, so each call makes its result afresh from its arguments. Object names set on the
 * banner's parts let them be looked up later.
 */
#include "shells/parent/screens/parent_screen_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include "core/api/term_session.h"
#include "core/ui/card.h"
#include "core/ui/letter_avatar.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "shells/parent/data/parent_models.h"

namespace zorvi {

using namespace Qt::StringLiterals;

// A term with an empty session gives one entry and two empty fields give an empty list, so the
// parts can be joined without a stray separator.
QStringList feePeriodParts(const parent::FeeBalance& balance) {
    QStringList parts;
    for (const QString& part : {balance.term, balance.session}) {
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    return parts;
}

QString termSessionText(const TermSession& term) {
    return term.session.isEmpty() ? term.term : term.term + u" · "_s + term.session;
}

QLabel* boldLabel(const QString& text, TextStyle style, const QColor& color) {
    QLabel* label = Theme::label(text, style, color);
    // The font is copied, changed and set back, so only the weight departs from the style's own
    // font.
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QWidget* cardColumn(const QList<QWidget*>& cards) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    for (QWidget* card : cards) {
        column->addWidget(card);
    }
    // The stretch takes the height left over, so a few cards stay together at the top instead of
    // spreading down the page.
    column->addStretch(1);
    return pageScrollArea(page);
}

Card* childBanner(const Child& child, bool keepEmptyDetails) {
    auto* card = new Card(Card::Style::Filled);
    card->setObjectName(u"childCard"_s);
    card->setBackground(Theme::colors().primaryContainer);
    card->setPadding(14);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    auto* avatar = new LetterAvatar(QString(), 48);
    avatar->setObjectName(u"childAvatar"_s);
    avatar->setShape(LetterAvatar::Shape::RoundedSquare);
    avatar->setColors(PaletteColors::kParentBlue, PaletteColors::kWhite);
    avatar->setLetters(child.initials());
    row->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* name = boldLabel(child.name, TextStyle::TitleMedium, PaletteColors::kInk);
    name->setObjectName(u"childName"_s);
    texts->addWidget(name);
    QStringList details;
    if (!child.className.isEmpty()) {
        details.append(child.className);
    }
    if (child.admissionNumber) {
        details.append(*child.admissionNumber);
    }
    // With class and number both missing the joined text is empty, and keepEmptyDetails decides
    // whether that blank line still takes its place under the name.
    if (!details.isEmpty() || keepEmptyDetails) {
        QLabel* line = Theme::label(details.join(u" · "_s), TextStyle::BodySmall, PaletteColors::kInkMuted);
        line->setObjectName(u"childDetails"_s);
        texts->addWidget(line);
    }
    row->addLayout(texts, 1);
    card->contentLayout()->addLayout(row);
    return card;
}

}  // namespace zorvi
