#include "shells/staff/screens/records/school_data_screen.h"

#include <QVBoxLayout>

#include "core/api/api_client.h"
#include "core/auth/auth_providers.h"
#include "core/platform/platform_providers.h"
#include "core/ui/tab_view.h"
#include "shells/shared/widgets/placeholder_page.h"
#include "shells/staff/data/records/record_rules.h"
#include "shells/staff/data/records/school_records_api.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

bool roleTitlesAllowed(const AsyncValue<AuthSession>& session) {
    const std::optional<AuthSession> value = session.valueOrPrevious();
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
    // Each tab's body is the shared stand-in until its screen is built; the pages stay alive while hidden.
    m_tabs->addPage(destinationStandIn(u"SchoolDataStudentsTab"_s, u"school"_s, u"Students"_s), u"Students"_s);
    m_tabs->addPage(destinationStandIn(u"SchoolDataStaffTab"_s, u"badge"_s, u"Staff"_s), u"Staff"_s);
    m_tabs->addPage(destinationStandIn(u"SchoolDataParentsTab"_s, u"family_restroom"_s, u"Parents"_s), u"Parents"_s);
    column->addWidget(m_tabs);

    m_canSetRoleTitle = roleTitlesAllowed(container.read(authSessionProvider));
    m_session = container.listen(authSessionProvider, [this](const AsyncValue<AuthSession>& session) {
        const bool allowed = roleTitlesAllowed(session);
        if (allowed != m_canSetRoleTitle) {
            m_canSetRoleTitle = allowed;
            Q_EMIT canSetRoleTitleChanged(allowed);
        }
    });
}

QWidget* SchoolDataScreen::page(Tab tab) const {
    return m_tabs->widget(int(tab));
}

}  // namespace zorvi
