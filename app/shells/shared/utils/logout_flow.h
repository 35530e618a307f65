#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace zorvi {

class ProviderContainer;

// The text of the log-out question for the number of outbox entries still waiting to be sent.
QString logoutDialogText(int pendingCount);

// The confirmed sign-out of every workspace drawer: asks "Log out?" (mentioning entries of the outbox
// that still wait to be sent) and, only on "Log out", closes the drawer that context belongs to and signs
// out; the cleared session sends the router to "/login". Completes when the question is answered and, if
// confirmed, the sign-out is over. context is the widget that asked (a drawer entry or the page).
QCoro::Task<> confirmAndLogout(QWidget* context, ProviderContainer* container);

// The text of the student's log-out question for the number of answers still waiting to be sent.
QString studentLogoutDialogText(int pendingCount);

}  // namespace zorvi
