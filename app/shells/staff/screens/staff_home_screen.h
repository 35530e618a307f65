#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include "core/providers/provider_container.h"
#include "shells/staff/screens/staff_destinations.h"

class QGridLayout;
class QLabel;

namespace zorvi {

class Card;
class IconLabel;
struct AuthSession;
struct TermSession;

// The staff workspace's home: a greeting, the current term and session, whether offline changes still wait
// to be sent, and a grid of quick-action cards for every other destination the user may reach. Its refresh
// (the shell's app-bar action and F5) reloads the shared reference data and pushes the outbox.
class StaffHomeScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    StaffHomeScreen(ProviderContainer& container, SelectDestination select, QWidget* parent = nullptr);
    ~StaffHomeScreen() override;

    // "Good morning" (0–11), "Good afternoon" (12–16) or "Good evening" (17–23).
    static QString headlineFor(int hour);
    // The name, else the phone, else "Welcome back.".
    static QString greetingLineFor(const AsyncValue<AuthSession>& session);
    // The banner's line: the term and the session, "—" while loading, or the failure's advice.
    static QString termLineFor(const AsyncValue<TermSession>& termSession);
    // The tint of a destination's card; the staff blue for one without its own.
    static QColor accentFor(const QString& id);

    // Reloads the term and session, classes, subjects and settings, then flushes the outbox and waits for it.
    QCoro::Task<> refresh() override;

    QString headline() const;
    QString greetingLine() const;
    QString termLine() const;
    QString syncText() const;
    bool syncCardIsAmber() const { return m_pending > 0; }
    // The quick-action cards, in the grid's order, and the destination id of each.
    QList<Card*> actionCards() const { return m_cards; }
    QStringList actionIds() const { return m_cardIds; }

private:
    QWidget* buildGreeting();
    QWidget* buildTermBanner();
    QWidget* buildSyncCard();
    void showGreeting();
    void showTerm(const AsyncValue<TermSession>& termSession);
    void showPending(int count);
    void showActions(const QList<StaffDestination>& destinations);

    ProviderContainer& m_container;
    SelectDestination m_select;
    QLabel* m_headline = nullptr;
    QLabel* m_greetingLine = nullptr;
    QLabel* m_termLine = nullptr;
    Card* m_syncCard = nullptr;
    IconLabel* m_syncIcon = nullptr;
    QLabel* m_syncText = nullptr;
    QWidget* m_grid = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    QList<Card*> m_cards;
    QStringList m_cardIds;
    QList<StaffDestination> m_shownActions;
    int m_pending = -1;
    Subscription m_sessionSubscription;
    Subscription m_termSubscription;
    Subscription m_pendingSubscription;
    Subscription m_destinationsSubscription;
};

}  // namespace zorvi
