#pragma once

#include <QColor>
#include <QLatin1StringView>
#include <QString>
#include <QWidget>

#include "core/providers/provider_container.h"

namespace zorvi {

class StatusPill;

// The outbox of the current workspace at a glance: hidden (taking no space) while nothing waits or
// failed; red with the failed count (and the pending count after a middle dot) when the server refused
// something; otherwise orange with the pending count. A count not known yet counts as 0; while a count
// is read again its last known value stays.
class SyncBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kFailedTooltip{"Some items were refused by the server and need attention."};
    static constexpr QLatin1StringView kPendingTooltip{"Saved on this device. Sending when a connection is available."};
    static constexpr QLatin1StringView kFailedIcon{"error_outline"};
    static constexpr QLatin1StringView kPendingIcon{"cloud_upload"};

    explicit SyncBadge(ProviderContainer& container, QWidget* parent = nullptr);

    int pendingCount() const { return m_pending; }
    int failedCount() const { return m_failed; }
    // Whether there is anything to show (the badge is hidden otherwise).
    bool hasCounts() const { return m_failed > 0 || m_pending > 0; }
    // What the pill shows, its icon's name and its colour (empty and invalid without counts).
    QString text() const;
    QString iconName() const;
    QColor color() const;

    // The text for the counts: "2", "2 · 5" or "5"; empty when both are 0.
    static QString textFor(int failed, int pending);

protected:
    bool event(QEvent* event) override;

private:
    void showCounts(int failed, int pending);
    void applyVisibility();

    StatusPill* m_pill = nullptr;
    Subscription m_pendingSubscription;
    Subscription m_failedSubscription;
    int m_pending = 0;
    int m_failed = 0;
};

}  // namespace zorvi
