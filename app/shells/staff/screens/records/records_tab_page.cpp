/*
 * Wraps a tab's section cards in a pager that shows a spinner, a failure pane or the cards,
 * following a controller it takes ownership of. Each changed signal first picks the pane through
 * renderFrame() and then lets the subclass fill its widgets in render(). Cards are added through
 * addSection(), and the first load waits for the first show event.
 */
#include "shells/staff/screens/records/records_tab_page.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "core/ui/async_pager.h"
#include "core/ui/collapsible_card.h"
#include "core/ui/page_scroll_area.h"
#include "shells/staff/data/records/records_tab_controller.h"
#include "shells/staff/screens/records/record_fields.h"
#include "shells/staff/screens/records/record_sections.h"
#include "shells/staff/widgets/pull_refresh_error.h"

namespace zorvi {

using namespace Qt::StringLiterals;

RecordsTabPage::RecordsTabPage(RecordsTabController* controller, QString failureTitle, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_failureTitle(std::move(failureTitle)) {
    controller->setParent(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_pager = new AsyncPager;
    m_pager->setObjectName(u"recordsTabPager"_s);
    m_pager->setFailurePage(new PullRefreshError(QString(), [controller] { return controller->load(); }));
    auto* content = new QWidget;
    m_sections = new QVBoxLayout(content);
    m_sections->setContentsMargins(16, 16, 16, 16);
    m_sections->setSpacing(12);
    m_sections->addStretch(1);
    m_pager->setContent(pageScrollArea(content));
    column->addWidget(m_pager);
    connect(controller, &RecordsTabController::changed, this, [this] {
        renderFrame();
        render();
    });
    connect(controller, &RecordsTabController::toast, this,
            [this](const QString& text, bool error) { showRecordToast(this, text, error); });
    // Only the frame is drawn here: render() is pure virtual and the subclass is not constructed
    // yet.
    renderFrame();
}

void RecordsTabPage::addSection(const QString& icon, const QString& title, const QString& subtitle, QWidget* body,
                                bool open) {
    CollapsibleCard* card = recordSectionCard(icon, title, subtitle, body, open);
    m_cards.append(card);
    // The trailing stretch stays last: with it alone count() is 1, so the first card goes in at 0
    // and the next at 1.
    m_sections->insertWidget(m_sections->count() - 1, card);
}

void RecordsTabPage::renderFrame() {
    // Loading is asked first, so it wins over an error that is still set.
    if (m_controller->isLoading()) {
        m_pager->showLoading();
    } else if (const std::optional<TextFailure>& error = m_controller->loadError()) {
        m_pager->showFailure(m_failureTitle + u'\n' + shownFailureText(*error));
    } else {
        m_pager->showContent();
    }
}

void RecordsTabPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_started) {
        // Show events come again on each return to the tab; the flag lets only the first one start
        // a load.
        m_started = true;
        m_controller->load();
    }
}

QCoro::Task<> RecordsTabPage::refresh() {
    // Over the error pane a refresh is its "Try again": a full load.
    return m_controller->load(!m_controller->loadError().has_value());
}

}  // namespace zorvi
