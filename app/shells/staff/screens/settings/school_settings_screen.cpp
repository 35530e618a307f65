#include "shells/staff/screens/settings/school_settings_screen.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/auth/auth_providers.h"
#include "core/platform/platform_providers.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/tab_view.h"
#include "core/ui/theme.h"
#include "shells/staff/data/settings/school_settings_api.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/screens/settings/school_document_list.h"
#include "shells/staff/screens/settings/settings_pieces.h"
#include "shells/staff/screens/settings/system_settings_tab.h"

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
    m_stack = new QStackedWidget;
    outer->addWidget(m_stack);
    QLabel* denied = Theme::label(u"You do not have permission to view School Settings."_s, TextStyle::BodyLarge,
                                  Theme::colors().onSurfaceVariant);
    denied->setObjectName(u"settingsDenied"_s);
    denied->setAlignment(Qt::AlignCenter);
    denied->setWordWrap(true);
    m_stack->addWidget(denied);
    m_settingsGate = container.listen(
        canManageSchoolSettingsProvider, [this](bool) { showFor(); }, false);
    m_documentsGate = container.listen(
        canManageDocumentsProvider, [this](bool) { showFor(); }, false);
    showFor();
}

SchoolSettingsScreen::~SchoolSettingsScreen() = default;

void SchoolSettingsScreen::showFor() {
    const bool settings = m_container.read(canManageSchoolSettingsProvider);
    const bool documents = m_container.read(canManageDocumentsProvider);
    const int shown = settings ? (documents ? 3 : 2) : (documents ? 1 : 0);
    if (shown == m_shown) {
        return;
    }
    m_shown = shown;
    if (m_tabs) {
        m_stack->removeWidget(m_tabs);
        m_tabs->hide();
        m_tabs->deleteLater();
        m_tabs = nullptr;
        m_view = nullptr;
    }
    if (shown == 0) {
        m_stack->setCurrentIndex(0);
        return;
    }
    m_tabs = new TabView;
    m_tabs->setObjectName(u"settingsTabs"_s);
    if (settings) {
        m_view = new SystemSettingsTab(m_container, m_api, documents);
        m_tabs->addPage(m_view, u"System Settings"_s, u"tune"_s);
    } else {
        m_view = documentsOnlyView(m_container, m_api);
        m_tabs->addPage(m_view, u"Documents"_s, u"folder"_s);
    }
    m_stack->addWidget(m_tabs);
    m_stack->setCurrentWidget(m_tabs);
}

}  // namespace zorvi
