#pragma once

#include <QWidget>
#include <memory>

#include "core/providers/provider_container.h"
#include "core/ui/refreshable.h"

namespace zorvi {

class SchoolRecordsApi;
class TabView;

// The staff workspace's "School Data" destination: the tabs "Students", "Staff" and "Parents", every one always
// offered (the server decides what each request may do), each keeping its state while another is shown. All of
// them send through the one request layer the screen makes when it is created.
class SchoolDataScreen : public QWidget, public Refreshable {
    Q_OBJECT
public:
    enum class Tab { students, staff, parents };

    explicit SchoolDataScreen(ProviderContainer& container, QWidget* parent = nullptr);

    TabView* tabs() const { return m_tabs; }
    QWidget* page(Tab tab) const;
    std::shared_ptr<const SchoolRecordsApi> api() const { return m_api; }
    // Whether the staff tab may set role titles: the session's role code reads "superadmin" or "proprietor".
    bool canSetRoleTitle() const { return m_canSetRoleTitle; }

    // The app bar's refresh (and F5) reloads the tab shown, as pulling it down would.
    QCoro::Task<> refresh() override;

Q_SIGNALS:
    void canSetRoleTitleChanged(bool allowed);

private:
    std::shared_ptr<const SchoolRecordsApi> m_api;
    TabView* m_tabs = nullptr;
    bool m_canSetRoleTitle = false;
    Subscription m_session;
};

}  // namespace zorvi
