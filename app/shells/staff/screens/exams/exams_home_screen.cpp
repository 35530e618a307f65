/*
 * Shows the entry page of the exams area: an introduction and two clickable cards in a scroll
 * area. A click builds the matching page from the shared container and passes it to pushPage(),
 * which gives it to the root navigator's router. Pages are made on demand, so each click starts
 * with a fresh one.
 */
#include "shells/staff/screens/exams/exams_home_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/auth/router/router.h"
#include "core/ui/card.h"
#include "core/ui/icon_label.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/theme.h"
#include "shells/staff/screens/exams/exams_results_screen.h"
#include "shells/staff/screens/exams/question_upload_screen.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// One menu card: the icon on a tinted square, the bold title over the muted description, and a chevron.
Card* examsCard(const QString& objectName, const QString& icon, const QString& title, const QString& description) {
    // Made without a parent; the list layout it is added to gives it one.
    auto* card = new Card(Card::Style::Outlined);
    card->setObjectName(objectName);
    // A card grows no taller than its size hint, worked out at its preferred width; in a narrow window the
    // description wraps to more lines than that, so the card takes its height for its width (the list's stretch
    // takes the rest).
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    card->setClickable(true);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    auto* tile = new IconLabel(icon, Theme::colors().primary, 24);
    tile->setBackground(Theme::colors().primaryContainer, 44, 10);
    // Aligned to the top so that the icon stays level with the title when the description wraps to
    // several lines.
    row->addWidget(tile, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel* heading = Theme::label(title, TextStyle::TitleMedium);
    // font() gives read access only, so a copy is made bold and set back; the size and family of
    // the title style are kept.
    QFont bold = heading->font();
    bold.setWeight(QFont::Bold);
    heading->setFont(bold);
    texts->addWidget(heading);
    QLabel* text = Theme::label(description, TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    text->setWordWrap(true);
    texts->addWidget(text);
    // The stretch gives the texts all the spare width, which pushes the chevron to the card's
    // right edge.
    row->addLayout(texts, 1);
    row->addWidget(new IconLabel(u"chevron_right"_s, Theme::colors().onSurfaceVariant, 24), 0, Qt::AlignVCenter);
    card->contentLayout()->addLayout(row);
    return card;
}

// Takes charge of a page that has no parent yet. With a navigator it goes to the router; without
// one it is deleted here, as nothing else would free it. Callers must not use the pointer
// afterwards.
void pushPage(QWidget* page) {
    if (Navigator* navigator = rootNavigatorKey.currentNavigator()) {
        navigator->router()->pushPage(page);
    } else {
        delete page;
    }
}

}  // namespace

ExamsHomeScreen::ExamsHomeScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ExamsHomeScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(staffPagePadding());
    list->setSpacing(12);
    QLabel* intro = Theme::label(u"Manage CBT / essay exams and review student results."_s, TextStyle::BodyMedium,
                                 Theme::colors().onSurfaceVariant);
    intro->setWordWrap(true);
    list->addWidget(intro);

    m_results = examsCard(u"examsResultsCard"_s, u"assignment"_s, u"Results"_s,
                          u"Grade an essay, compute final exam scores, reset a retake."_s);
    // The screen is the connection's context object, so the lambda, which uses m_container through
    // it, is not called once the screen is gone.
    connect(m_results, &Card::clicked, this, [this] { pushPage(new ExamsResultsScreen(m_container)); });
    list->addWidget(m_results);

    m_upload = examsCard(
        u"examsUploadCard"_s, u"upload_file"_s, u"Question Upload"_s,
        u"Create exams, upload CBT questions and essay papers, publish or close, control essay visibility."_s);
    connect(m_upload, &Card::clicked, this, [this] { pushPage(new QuestionUploadScreen(m_container)); });
    list->addWidget(m_upload);
    // Absorbs the spare height, so the cards stay together at the top in a tall window instead of
    // spreading out.
    list->addStretch(1);
    outer->addWidget(pageScrollArea(content));
}

}  // namespace zorvi
