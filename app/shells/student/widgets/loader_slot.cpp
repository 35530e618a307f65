/*
 * Keeps one AsyncPager on screen and swaps its pages as the loader's state changes. Each show
 * method compares the wanted kind with m_kind: a new kind builds a new page and switches the pager
 * to it, while a repeated kind leaves the page or updates it in place. Content is the exception,
 * since each call hands over a new widget. The pane accessors depend on m_kind matching the
 * pager's current page, so both have to change together.
 */
#include "shells/student/widgets/loader_slot.h"

#include <QVBoxLayout>

#include "core/ui/async_pager.h"
#include "core/ui/circular_progress.h"
#include "core/ui/theme.h"
#include "shells/student/data/friendly_error.h"
#include "shells/student/widgets/refreshable_loading.h"
#include "shells/student/widgets/refreshable_message.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// How long the first load may take before the pane admits the connection may be weak.
constexpr std::chrono::seconds kSlowAfter{10};

}  // namespace

LoaderSlot::LoaderSlot(Clock& clock, Panes panes, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_panes(std::move(panes)) {
    setObjectName(u"loaderSlot"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pager = new AsyncPager;
    m_pager->setLoadingPage(new QWidget);  // nothing until the screen shows something
    layout->addWidget(m_pager);
}

QWidget* LoaderSlot::shown() const {
    return m_pager->currentWidget();
}

// The spinner and the loading pane both fill the pager's single loading page, so m_kind is what
// tells them apart; going from one to the other replaces that page.
void LoaderSlot::showSpinner() {
    if (m_kind == Kind::Spinner) {
        return;
    }
    auto* box = new QWidget;
    box->setObjectName(u"studentSpinner"_s);
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(new CircularProgress(36, 3), 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_kind = Kind::Spinner;
    m_pager->setLoadingPage(box);
    m_pager->showLoading();
}

void LoaderSlot::showLoading() {
    // Rebuilding here would restart the slow-connection wait. With calls at 0 s and 6 s, the first
    // pane stays and still shows its message at 10 s.
    if (m_kind == Kind::Loading) {
        return;
    }
    m_kind = Kind::Loading;
    m_pager->setLoadingPage(
        new RefreshableLoading(m_clock, m_panes.reload, kSlowAfter, m_panes.secondaryLabel, m_panes.secondary));
    m_pager->showLoading();
}

void LoaderSlot::showFailure(const QString& message, bool busy) {
    if (m_kind != Kind::Failure) {
        m_kind = Kind::Failure;
        auto* pane = new RefreshableMessage(u"cloud_off"_s, Theme::colors().error, QString(), m_panes.reload,
                                            u"Try again"_s, busy, m_panes.secondaryLabel, m_panes.secondary);
        // The pane is built with an empty message because this callback is what writes the text
        // and busy state into it, so a repeated failure reuses the same pane.
        m_pager->setFailurePage(pane, [pane](const QString& text, bool retrying) {
            pane->setMessage(text);
            pane->setBusy(retrying);
        });
    }
    m_pager->showFailure(friendlyError(message), busy);
}

void LoaderSlot::showEmpty(bool busy) {
    if (m_kind == Kind::Empty) {
        // The empty message is fixed for the slot's lifetime, so only the busy state can differ on
        // a repeat.
        messagePane()->setBusy(busy);
        return;
    }
    m_kind = Kind::Empty;
    m_pager->setEmptyPage(
        new RefreshableMessage(m_panes.emptyIcon, {}, m_panes.emptyMessage, m_panes.reload, u"Refresh"_s, busy));
    m_pager->showEmpty();
}

void LoaderSlot::showContent(QWidget* content) {
    m_kind = Kind::Content;
    m_pager->setContent(content);
    m_pager->showContent();
}

QWidget* LoaderSlot::content() const {
    return m_kind == Kind::Content ? shown() : nullptr;
}

RefreshableLoading* LoaderSlot::loadingPane() const {
    return m_kind == Kind::Loading ? qobject_cast<RefreshableLoading*>(shown()) : nullptr;
}

RefreshableMessage* LoaderSlot::messagePane() const {
    return m_kind == Kind::Failure || m_kind == Kind::Empty ? qobject_cast<RefreshableMessage*>(shown()) : nullptr;
}

}  // namespace zorvi
