#include "shells/student/widgets/loader_slot.h"

#include <QVBoxLayout>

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
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void LoaderSlot::setPane(Kind kind, QWidget* pane) {
    if (m_pane) {
        m_pane->hide();
        m_pane->deleteLater();  // its own button may be what asked for the change
    }
    m_kind = kind;
    m_pane = pane;
    m_layout->addWidget(pane);
}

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
    setPane(Kind::Spinner, box);
}

void LoaderSlot::showLoading() {
    if (m_kind == Kind::Loading) {
        return;
    }
    setPane(Kind::Loading,
            new RefreshableLoading(m_clock, m_panes.reload, kSlowAfter, m_panes.secondaryLabel, m_panes.secondary));
}

void LoaderSlot::showFailure(const QString& message, bool busy) {
    const QString text = friendlyError(message);
    if (m_kind == Kind::Failure) {
        messagePane()->setMessage(text);
        messagePane()->setBusy(busy);
        return;
    }
    setPane(Kind::Failure, new RefreshableMessage(u"cloud_off"_s, Theme::colors().error, text, m_panes.reload,
                                                  u"Try again"_s, busy, m_panes.secondaryLabel, m_panes.secondary));
}

void LoaderSlot::showEmpty(bool busy) {
    if (m_kind == Kind::Empty) {
        messagePane()->setBusy(busy);
        return;
    }
    setPane(Kind::Empty,
            new RefreshableMessage(m_panes.emptyIcon, {}, m_panes.emptyMessage, m_panes.reload, u"Refresh"_s, busy));
}

void LoaderSlot::showContent(QWidget* content) {
    setPane(Kind::Content, content);
}

RefreshableLoading* LoaderSlot::loadingPane() const {
    return m_kind == Kind::Loading ? qobject_cast<RefreshableLoading*>(m_pane.data()) : nullptr;
}

RefreshableMessage* LoaderSlot::messagePane() const {
    return m_kind == Kind::Failure || m_kind == Kind::Empty ? qobject_cast<RefreshableMessage*>(m_pane.data())
                                                            : nullptr;
}

}  // namespace zorvi
