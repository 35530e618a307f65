/*
 * Shows a padded settings page with a single tile that opens the assessment profiles screen, for
 * those whom the gate provider lets manage them.
 */
#include "shells/staff/screens/assessment/academic_settings_entry.h"

#include <QVBoxLayout>

#include "core/auth/router/router.h"
#include "core/providers/provider_container.h"
#include "core/ui/list_tile.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/screens/assessment/assessment_profile_screen.h"

namespace zorvi {

using namespace Qt::StringLiterals;

AcademicSettingsEntry::AcademicSettingsEntry(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    setObjectName(u"AcademicSettingsEntry"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    m_profiles = new ListTile(u"Assessment Profiles"_s, u"Sections, score components, grades and frozen terms"_s);
    m_profiles->setObjectName(u"assessmentProfilesEntry"_s);
    m_profiles->setLeadingIcon(u"schema"_s);
    m_profiles->setClickable(true);
    // Read once, at construction: nothing here updates the tile if the gate changes while the page
    // is open.
    m_profiles->setVisible(container.read(canManageAssessmentProfileProvider));
    // The container is captured by reference, so it must outlive this widget. With no current root
    // navigator the click does nothing.
    connect(m_profiles, &ListTile::clicked, this, [&container] {
        if (Navigator* navigator = rootNavigatorKey.currentNavigator()) {
            navigator->router()->pushPage(new AssessmentProfileScreen(container));
        }
    });
    layout->addWidget(m_profiles);
    layout->addStretch(1);
}

}  // namespace zorvi
