#pragma once

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include "core/providers/provider_container.h"
#include "shells/staff/data/teaching/motivational_settings.h"
#include "shells/staff/screens/staff_destinations.h"

class QVBoxLayout;

namespace zorvi {

class AsyncPager;
class MotivationalSlotCard;
class PullRefreshError;
class WriteWarning;

// The "motivational" destination: one card per audience group's daily message, in the server's order. A reload
// keeps the cards on show until the new list arrives and hands each card its own group's slot again. A save that
// may have been made is told over the list, whatever it shows, until that group's next save.
class MotivationalScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    explicit MotivationalScreen(ProviderContainer& container, QWidget* parent = nullptr);

    AsyncPager* pager() const { return m_pager; }
    PullRefreshError* errorPane() const { return m_error; }
    WriteWarning* writeWarning() const { return m_warning; }
    QList<MotivationalSlotCard*> cards() const { return m_cards; }
    MotivationalSlotCard* card(const QString& group) const;

    // Loads the slots again and waits for them; a failure shows on the page.
    QCoro::Task<> refresh() override;

private:
    void show(const AsyncValue<MotivationalSettings>& value);
    void showSettings(const MotivationalSettings& settings);

    ProviderContainer& m_container;
    WriteWarning* m_warning = nullptr;
    QString m_warnedGroup;  // whose save the warning tells
    AsyncPager* m_pager = nullptr;
    PullRefreshError* m_error = nullptr;
    QVBoxLayout* m_list = nullptr;
    QList<MotivationalSlotCard*> m_cards;
    Subscription m_slots;
};

}  // namespace zorvi
