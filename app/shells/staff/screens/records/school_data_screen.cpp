/*
 * Hosts the three records tabs, which share one SchoolRecordsApi, and passes changes in the
 * signed-in person's right to set role titles to the staff tab. The staff tab gets the first value
 * through its constructor and later ones through canSetRoleTitleChanged, fed by the session
 * listener. A refresh goes to the current tab alone.
 */
#include "shells/staff/screens/records/school_data_screen.h"

#include <QVBoxLayout>

#include "core/api/api_client.h"
#include "core/auth/auth_providers.h"
#include "core/platform/platform_providers.h"
#include "core/ui/tab_view.h"
#include "shells/staff/data/records/record_rules.h"
#include "shells/staff/data/records/school_records_api.h"
#include "shells/staff/screens/records/parents_tab.h"
#include "shells/staff/screens/records/staff_tab.h"
#include "shells/staff/screens/records/students_tab.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

bool roleTitlesAllowed(const AsyncValue<AuthSession>& session) {
    const std::optional<AuthSession> value = session.valueOrPrevious();
    // Without a session the answer is no; a missing role code is judged as an empty one.
    return value && maySetRoleTitles(value->roleCode.value_or(QString()));
}

}  // namespace

SchoolDataScreen::SchoolDataScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_api(std::make_shared<const SchoolRecordsApi>(container.read(apiClientProvider), container.read(clockProvider),
                                                     container.read(foldersProvider))) {
    setObjectName(u"SchoolDataScreen"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_tabs = new TabView;
    m_tabs->setObjectName(u"schoolDataTabs"_s);
    // The pages stay alive while hidden.
    m_canSetRoleTitle = roleTitlesAllowed(container.read(authSessionProvider));
    m_tabs->addPage(new StudentsTab(container, m_api), u"Students"_s);
    auto* staff = new StaffTab(container, m_api, m_canSetRoleTitle);
    m_tabs->addPage(staff, u"Staff"_s);
    m_tabs->addPage(new ParentsTab(container, m_api), u"Parents"_s);
    connect(this, &SchoolDataScreen::canSetRoleTitleChanged, staff, &StaffTab::setCanSetRoleTitle);
    column->addWidget(m_tabs);

    m_session = container.listen(authSessionProvider, [this](const AsyncValue<AuthSession>& session) {
        const bool allowed = roleTitlesAllowed(session);
        // Session updates that leave the right as it was stop here, so the role fields are redone
        // only on a real change.
        if (allowed != m_canSetRoleTitle) {
            m_canSetRoleTitle = allowed;
            Q_EMIT canSetRoleTitleChanged(allowed);
        }
    });
}

QWidget* SchoolDataScreen::page(Tab tab) const {
    // The enum value is the page index, so the addPage() order must match Tab: students 0, staff
    // 1, parents 2.
    return m_tabs->widget(int(tab));
}

QCoro::Task<> SchoolDataScreen::refresh() {
    // The cast gives null when no page is current or the page is not Refreshable, and the refresh
    // then ends at once.
    if (auto* shown = dynamic_cast<Refreshable*>(m_tabs->currentWidget())) {
        QCoro::Task<> refreshing = shown->refresh();
        co_await refreshing;
    }
}

}  // namespace zorvi
