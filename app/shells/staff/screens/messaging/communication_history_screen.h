/*
 * Declares the history view, which follows the student chosen in its own pickers. Its state enum
 * tells from outside which page is up, without looking into the pager.
 */
#pragma once

#include <QList>
#include <QWidget>

#include "core/providers/provider_container.h"
#include "shells/staff/data/messaging/communication_entry.h"

class QLabel;
class QVBoxLayout;

namespace zorvi {

class AsyncPager;
class CommunicationPickers;

// A chosen student's notes as the server holds them, in the server's order.
class CommunicationHistoryScreen : public QWidget {
    Q_OBJECT
public:
    // NoStudent, Failed and Empty put their text in the message label; Loading and Listed leave
    // the label as it was.
    enum class State { NoStudent, Loading, Failed, Empty, Listed };

    explicit CommunicationHistoryScreen(ProviderContainer& container, QWidget* parent = nullptr);

    State state() const { return m_state; }
    CommunicationPickers* pickers() const { return m_pickers; }
    QLabel* messageLabel() const { return m_message; }
    // One widget per note shown.
    QList<QWidget*> notes() const { return m_notes; }

private:
    void followStudent();
    void show(const AsyncValue<QList<CommunicationEntry>>& notes);
    void showMessage(State state, const QString& text);

    ProviderContainer& m_container;
    State m_state = State::NoStudent;
    CommunicationPickers* m_pickers = nullptr;
    AsyncPager* m_pager = nullptr;
    QLabel* m_message = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QList<QWidget*> m_notes;
    // Kept apart from the notes so that notes() counts notes alone: n notes have n - 1 dividers.
    QList<QWidget*> m_dividers;
    // Replaced whenever the chosen student changes.
    Subscription m_notesSubscription;
};

}  // namespace zorvi
