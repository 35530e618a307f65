#pragma once

// A window with a snack-bar host and the sync badge over one staff page on the attendance rig's world: the
// classes "JSS 1A" and "JSS 2B" are served; the test scripts the rest of the backend, then opens the page.

#include <QVBoxLayout>
#include <QWidget>

#include "core/sync/widgets/sync_badge.h"
#include "core/ui/snack_bar_host.h"
#include "tests/shells/staff/attendance_rig.h"
#include "tests/support/widget_helpers.h"

namespace zorvi::test {

template <typename Page>
struct RigWindow {
    AttendanceRig rig;
    QWidget window;
    SnackBarHost* snacks = nullptr;
    SyncBadge* badge = nullptr;
    Page* page = nullptr;

    RigWindow(std::optional<qint64> staffId, QStringList permissions) : rig(staffId, std::move(permissions)) {
        applyThemeOnce();
        rig.serveClasses(Json::array({"JSS 1A", "JSS 2B"}));
    }
    ~RigWindow() {
        delete page;
        delete badge;
    }

    void open(QSize size) {
        window.resize(size);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        badge = new SyncBadge(*rig.container);
        layout->addWidget(badge, 0, Qt::AlignRight);
        page = new Page(*rig.container);
        layout->addWidget(page, 1);
        snacks = SnackBarHost::install(&window, *rig.clock);
        window.show();
    }

    // Switches the page to that tab and returns the tab's page.
    template <typename T>
    T* tab(typename Page::Tab which) {
        page->setTab(which);
        return qobject_cast<T*>(page->page());
    }
};

}  // namespace zorvi::test
