/*
 * Builds a test window whose desktop services are doubles and whose staff session is already in
 * force when the constructor returns. The constructor overrides the providers with those doubles,
 * stores the token, sets the session and waits until the container reports it; a test then shows a
 * widget and reads back the snack bar, dialogs and sheets. The doubles stay reachable as members,
 * so a test can script or inspect the same objects the screen uses. Dialog and sheet lookups poll,
 * because both may open only after the event loop has run.
 */
#pragma once

// A staff screen's test window: the desktop's services as doubles and a staff session with a role and permissions,
// over the fake backend (the school records, accounts and settings screens are tested in it).

#include <QtTest>

#include "core/auth/token_store.h"
#include "core/desktop/desktop_providers.h"
#include "core/platform/platform_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/modal_overlay.h"
#include "shells/staff/data/records/school_records_api.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/fake_platform.h"

namespace zorvi::test {

using namespace Qt::StringLiterals;

inline const QString kSchoolDataToken = u"h.eyJ1c2VyX2lkIjoxfQ.s"_s;

// A window with the doubles of the desktop's services and a staff session with the given role and permissions.
struct SchoolDataRig {
    // Declared before the fixture, whose constructor takes its address; members are destroyed in
    // reverse order, so the fixture goes first and that address stays valid until then.
    SessionHold hold;
    std::shared_ptr<TestFolders> folders = std::make_shared<TestFolders>();
    std::shared_ptr<FakeFileOpener> opener = std::make_shared<FakeFileOpener>();
    std::shared_ptr<FakeFileDialog> dialog = std::make_shared<FakeFileDialog>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeUrlLauncher> launcher = std::make_shared<FakeUrlLauncher>();
    AuthScreenFixture f;

    explicit SchoolDataRig(QStringList permissions = {}, bool fullAccess = true, QString roleCode = u"admin"_s)
        : f({sessionFromTest(&hold), foldersProvider.overrideWithValue(std::shared_ptr<Folders>(folders)),
             fileOpenerProvider.overrideWithValue(std::shared_ptr<FileOpener>(opener)),
             fileDialogProvider.overrideWithValue(std::shared_ptr<FileDialog>(dialog)),
             clipboardProvider.overrideWithValue(std::shared_ptr<Clipboard>(clipboard)),
             urlLauncherProvider.overrideWithValue(std::shared_ptr<UrlLauncher>(launcher))}) {
        f.storage->setEntry(TokenStore::kToken, kSchoolDataToken);
        setSession(std::move(permissions), fullAccess, std::move(roleCode));
        f.window.resize(900, 1000);
    }
    // The body runs before any member is destroyed, so the hold is opened and the held replies are
    // let go while the container and the backend still exist.
    ~SchoolDataRig() {
        hold.open();
        f.backend.releaseHeld();
    }

    // May be called again in a test to change the role or permissions. The wait at the end means
    // that the caller goes on with the session already resolved.
    void setSession(QStringList permissions, bool fullAccess, QString roleCode) {
        AuthSession session = makeSession(u"staff"_s, std::move(permissions), fullAccess, 1, kSchoolDataToken);
        session.roleCode = std::move(roleCode);
        setTestSession(*f.container, session);
        QCoro::waitFor(f.container->readFuture(authSessionProvider));
    }

    std::shared_ptr<const SchoolRecordsApi> api() {
        return std::make_shared<const SchoolRecordsApi>(
            f.container->read(apiClientProvider), f.container->read(clockProvider), f.container->read(foldersProvider));
    }
    QString snack() const { return f.snacks->isShowing() ? f.snacks->currentText() : QString(); }
    bool snackIsError() const { return f.snacks->isErrorShown(); }

    // Puts a widget in the window and shows it.
    template <typename W>
    W* show(W* widget) {
        f.showPage(widget);
        return widget;
    }

    // Returns null when no dialog opens within qWaitFor's default five seconds, so check the
    // result before using it.
    AlertDialog* dialogShown() {
        AlertDialog* open = nullptr;
        static_cast<void>(QTest::qWaitFor([&] {
            open = f.openDialog();
            return open != nullptr;
        }));
        return open;
    }
    // Looks through the window's open dialogs for one of type T and skips others, so a different
    // dialog lying open does not end the wait. Null after the time limit.
    template <typename T>
    T* sheetShown() {
        T* sheet = nullptr;
        static_cast<void>(QTest::qWaitFor([&] {
            for (QDialog* d : ModalOverlay::openDialogs(&f.window)) {
                if ((sheet = qobject_cast<T*>(d))) {
                    return true;
                }
            }
            return false;
        }));
        return sheet;
    }
};

}  // namespace zorvi::test
