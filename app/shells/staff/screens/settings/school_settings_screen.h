#pragma once

#include <QWidget>
#include <memory>

#include "core/providers/provider_container.h"

namespace zorvi {

class GatedTabs;
class SchoolSettingsApi;
class TabView;

// The "school_settings" destination: the system settings form for staff who hold "school.settings", the two
// document libraries alone for those who only manage documents, and a line saying so for anyone else. The view
// follows both permissions; the request layer is made once, with the screen.
class SchoolSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SchoolSettingsScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~SchoolSettingsScreen() override;

    // nullptr without either permission.
    TabView* tabs() const;
    // The tab's view: a SystemSettingsTab, the documents-only view, or nullptr without either permission.
    QWidget* view() const;

private:
    void showFor();

    ProviderContainer& m_container;
    std::shared_ptr<const SchoolSettingsApi> m_api;
    GatedTabs* m_gate = nullptr;
    int m_shown = -1;  // 0 none, 1 documents only, 2 settings (with or without the documents)
    Subscription m_settingsGate;
    Subscription m_documentsGate;
};

}  // namespace zorvi
