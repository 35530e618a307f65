/*
 * Picks what the settings destination shows from two permissions and keeps it current while they
 * change. Both subscriptions lead to showFor(), which reads the two permissions afresh, reduces
 * them to one state and swaps the gate's tabs only when that state differs from m_shown. One
 * request object is shared by whichever view is built.
 */
#include "shells/staff/screens/settings/school_settings_screen.h"

#include <QVBoxLayout>

#include "core/auth/auth_providers.h"
#include "core/platform/platform_providers.h"
#include "core/ui/page_scroll_area.h"
#include "shells/staff/data/settings/school_settings_api.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/screens/settings/school_document_list.h"
#include "shells/staff/screens/settings/settings_pieces.h"
#include "shells/staff/screens/settings/system_settings_tab.h"
#include "shells/staff/widgets/gated_tabs.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The two libraries for staff who manage documents but not the settings.
QWidget* documentsOnlyView(ProviderContainer& container, const std::shared_ptr<const SchoolSettingsApi>& api) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(8);
    column->addWidget(
        settingsSubHeading(u"Parent / Student documents"_s, u"Available to parents, students and guests."_s));
    // Each list loads by itself when constructed, so one failing leaves the other usable.
    column->addWidget(new SchoolDocumentList(container, api, QString(kParentStudentDocuments)));
    column->addSpacing(8);
    column->addWidget(settingsSubHeading(u"Staff documents"_s, u"Available to active staff."_s));
    column->addWidget(new SchoolDocumentList(container, api, QString(kStaffDocuments)));
    column->addStretch(1);
    QWidget* view = pageScrollArea(body);
    view->setObjectName(u"DocumentsOnlyView"_s);
    return view;
}

}  // namespace

SchoolSettingsScreen::SchoolSettingsScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_api(std::make_shared<SchoolSettingsApi>(container.read(apiClientProvider), container.read(clockProvider))) {
    setObjectName(u"SchoolSettingsScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_gate =
        new GatedTabs(u"You do not have permission to view School Settings."_s, u"settingsDenied"_s, u"settingsTabs"_s);
    outer->addWidget(m_gate);
    // The handlers ignore the value they are given, because the view depends on both permissions
    // together.
    m_settingsGate = container.listen(
        canManageSchoolSettingsProvider, [this](bool) { showFor(); }, false);
    m_documentsGate = container.listen(
        canManageDocumentsProvider, [this](bool) { showFor(); }, false);
    // m_shown starts at -1, which matches no state, so this first call always sets the gate, even
    // without permissions.
    showFor();
}

SchoolSettingsScreen::~SchoolSettingsScreen() = default;

// The gate has to be asked first: when permissions are withdrawn, showFor() closes it without
// replacing the tabs set earlier.
TabView* SchoolSettingsScreen::tabs() const {
    return m_gate->isAllowed() ? m_gate->tabs() : nullptr;
}

QWidget* SchoolSettingsScreen::view() const {
    return m_gate->page();
}

void SchoolSettingsScreen::showFor() {
    const bool settings = m_container.read(canManageSchoolSettingsProvider);
    const bool documents = m_container.read(canManageDocumentsProvider);
    // The settings permission outranks the other one: holding both gives 2, just like settings
    // alone. Gaining or losing documents beside it therefore takes the branch below and does not
    // rebuild the form.
    const int shown = settings ? 2 : (documents ? 1 : 0);
    if (shown == m_shown) {
        // The documents permission only adds or removes a section of the open form, which keeps what was typed.
        if (auto* form = qobject_cast<SystemSettingsTab*>(view())) {
            form->setCanManageDocuments(documents);
        }
        return;
    }
    m_shown = shown;
    if (settings) {
        // The documents permission is read when the tab is created, not when this list is set.
        m_gate->setTabs({{u"System Settings"_s, u"tune"_s, [this] {
                              return new SystemSettingsTab(m_container, m_api,
                                                           m_container.read(canManageDocumentsProvider));
                          }}});
    } else if (documents) {
        m_gate->setTabs({{u"Documents"_s, u"folder"_s, [this] { return documentsOnlyView(m_container, m_api); }}});
    }
    // With state 0 neither branch above ran, and closing the gate is all that happens. Otherwise
    // the tabs are in place before it opens.
    m_gate->setAllowed(shown != 0);
}

}  // namespace zorvi
