/*
 * Shows the outbox counts as a small pill fed by two provider subscriptions. Each subscription
 * passes its new number, along with the other one as last stored, to showCounts(), which keeps
 * both, picks the look and settles visibility. Visibility is settled again when the badge gets a
 * parent, because counts can come in before that.
 */
#include "core/sync/widgets/sync_badge.h"

#include <QEvent>
#include <QHBoxLayout>

#include "core/sync/sync_providers.h"
#include "core/ui/status_pill.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

// The last known count: a count being read again keeps its value, one never read (or unreadable) is 0.
int knownCount(const AsyncValue<int>& value, int last) {
    // A value wins even if a reload is running. With a last count of 5, loading without a value
    // gives 5, and an error with no reload running gives 0.
    if (value.hasValue()) {
        return value.value();
    }
    return value.isLoading() ? last : 0;
}

}  // namespace

SyncBadge::SyncBadge(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    setObjectName(u"SyncBadge"_s);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pill = new StatusPill(QString(), Theme::colors().warning);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pill);
    // The pill must exist by now, since showCounts() and the callbacks below use it.
    showCounts(0, 0);

    // Each callback changes one count and repeats the other: with 2 failed stored, a pending count
    // of 5 becomes showCounts(2, 5).
    m_pendingSubscription = container.listen(
        pendingCountProvider,
        [this](const AsyncValue<int>& next) { showCounts(m_failed, knownCount(next, m_pending)); }, true);
    m_failedSubscription = container.listen(
        failedCountProvider, [this](const AsyncValue<int>& next) { showCounts(knownCount(next, m_failed), m_pending); },
        true);
}

QString SyncBadge::textFor(int failed, int pending) {
    if (failed > 0) {
        return pending > 0 ? QString::number(failed) + u" \u00B7 "_s + QString::number(pending)
                           : QString::number(failed);
    }
    return pending > 0 ? QString::number(pending) : QString();
}

QString SyncBadge::text() const {
    // When both counts fall to 0, showCounts() returns without touching the pill, which keeps its
    // old text, icon and colour. The three getters therefore test hasCounts() first.
    return hasCounts() ? m_pill->text() : QString();
}

QString SyncBadge::iconName() const {
    return hasCounts() ? m_pill->iconName() : QString();
}

QColor SyncBadge::color() const {
    return hasCounts() ? m_pill->foreground() : QColor();
}

void SyncBadge::showCounts(int failed, int pending) {
    m_failed = failed;
    m_pending = pending;
    if (!hasCounts()) {
        setToolTip(QString());
        applyVisibility();
        return;
    }
    const bool refused = failed > 0;
    const QColor color = refused ? Theme::colors().error : Theme::colors().warning;
    m_pill->setColors(color);
    m_pill->setIconName(refused ? QString(kFailedIcon) : QString(kPendingIcon));
    m_pill->setText(textFor(failed, pending));
    setToolTip(refused ? QString(kFailedTooltip) : QString(kPendingTooltip));
    applyVisibility();
    // The size policy is fixed, so the surrounding layout has to be told that a text such as "12"
    // needs more room than "5".
    updateGeometry();
}

void SyncBadge::applyVisibility() {
    // Counts may arrive before the badge is put into its bar: it never shows as a window of its own.
    if (!parentWidget()) {
        // Without a parent, hiding is applied at once but showing is put off until event() sees
        // the parent change.
        if (!hasCounts()) {
            setVisible(false);
        }
        return;
    }
    setVisible(hasCounts());
}

bool SyncBadge::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange) {
        applyVisibility();
    }
    return handled;
}

}  // namespace zorvi
