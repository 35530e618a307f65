#pragma once

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "core/ui/refreshable.h"
#include "shells/parent/data/parent_models.h"
#include "shells/parent/screens/parent_destinations.h"

class QVBoxLayout;

namespace zorvi {

class Card;

// The "home" destination: the selected child with the state of their fees, the latest announcement and quick
// links. Each section loads and fails on its own; every way out goes through the shell's select action.
class ParentHomeScreen : public QWidget, public Refreshable {
    Q_OBJECT
public:
    ParentHomeScreen(ProviderContainer& container, SelectParentDestination select, QWidget* parent = nullptr);
    ~ParentHomeScreen() override;

    // Reloads the fee balance and the announcements; completes when the announcements have arrived or failed.
    QCoro::Task<> refresh() override;

    // The child part: the banner without a linked child, else the child's card and fee card.
    QWidget* childSection() const { return m_childSection; }
    QWidget* announcementSection() const { return m_announcementSection; }
    // The fee card once the balance has loaded (none before, or while it failed).
    Card* feeCard() const { return m_feeCard; }
    QList<Card*> quickLinks() const { return m_quickLinks; }

private:
    void showChild(const std::optional<Child>& child);
    void showFeeBalance(const AsyncValue<parent::FeeBalance>& value);
    void showAnnouncements(const AsyncValue<QList<Announcement>>& value);
    QCoro::Task<> reload();

    ProviderContainer& m_container;
    SelectParentDestination m_select;
    std::optional<qint64> m_childId;
    bool m_feeSettled = false;
    bool m_announcementsSettled = false;

    QWidget* m_childSection = nullptr;
    QVBoxLayout* m_childColumn = nullptr;
    QWidget* m_feeSlot = nullptr;
    Card* m_feeCard = nullptr;
    QWidget* m_announcementSection = nullptr;
    QList<Card*> m_quickLinks;

    Subscription m_childSubscription;
    Subscription m_feeSubscription;
    Subscription m_announcementSubscription;
};

}  // namespace zorvi
