/*
 * Asks the user to confirm signing out, with a warning when unsent work is waiting, and then signs
 * out. confirmAndLogout() reads the pending count, words the question with it, and after a yes
 * closes the open navigation drawer before calling the controller.
 */
#include "shells/shared/utils/logout_flow.h"

#include <QPointer>

#include "core/auth/auth_providers.h"
#include "core/sync/sync_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/navigation_drawer.h"
#include "core/ui/page_scaffold.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

// Starts with the widget itself, so a T passed in is its own match; null gives null.
template <typename T>
T* ancestorOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* found = qobject_cast<T*>(w)) {
            return found;
        }
    }
    return nullptr;
}

// The open drawer the question came from: the one holding context, or the one of its page.
NavigationDrawer* openDrawerOf(QWidget* context) {
    NavigationDrawer* drawer = ancestorOf<NavigationDrawer>(context);
    if (!drawer) {
        if (PageScaffold* scaffold = ancestorOf<PageScaffold>(context)) {
            drawer = scaffold->drawer();
        }
    }
    // A closed drawer counts as none, so the caller does not reject a drawer that is not showing.
    return drawer && drawer->isOpen() ? drawer : nullptr;
}

}  // namespace

QString logoutDialogText(int pendingCount) {
    // Zero and below get the plain text; a count of 3 gives "3 item(s) have not been sent yet."
    if (pendingCount <= 0) {
        return u"You will need your phone number and password to sign in again. School announcements will still "
               u"reach this phone, but personal alerts about your children stop until you sign in."_s;
    }
    return QString::number(pendingCount) +
           u" item(s) have not been sent yet. They stay safely on this phone and are sent the next time you sign "
           u"in with an internet connection."_s;
}

QString studentLogoutDialogText(int pendingCount) {
    if (pendingCount <= 0) {
        return u"You will need your admission number and date of birth to sign in again."_s;
    }
    return QString::number(pendingCount) +
           u" answer(s) have not been sent yet. They stay on this phone and are sent when you sign in again with an "
           u"internet connection."_s;
}

namespace {

// A count still loading (or that failed) counts as nothing waiting.
int pendingCountOf(ProviderContainer* container) {
    // Read once, before the question appears; the number does not change while the dialog is open.
    const AsyncValue<int> pending = container->read(pendingCountProvider);
    return pending.hasValue() && !pending.hasError() ? pending.value() : 0;
}

}  // namespace

QCoro::Task<> confirmAndLogout(QWidget* context, ProviderContainer* container) {
    if (!context || !container) {
        co_return;
    }
    QPointer<QWidget> page(context);
    // Holding the shared pointer keeps the controller alive through the dialog, so the container
    // is not needed after the wait.
    std::shared_ptr<AuthController> controller = container->read(authControllerProvider);
    const int count = pendingCountOf(container);

    const bool confirmed = co_await AlertDialog::confirm(context, u"Log out?"_s, logoutDialogText(count), u"Log out"_s);
    if (!confirmed) {
        co_return;
    }
    // The page may be destroyed while the question is open. Only closing the drawer depends on it;
    // the confirmed sign-out goes ahead either way.
    if (page) {
        if (NavigationDrawer* drawer = openDrawerOf(page)) {
            drawer->reject();
        }
    }
    co_await controller->logout();
}

}  // namespace zorvi
