#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/providers/provider_container.h"
#include "shells/staff/data/staff_nav_request.h"
#include "shells/staff/screens/staff_destinations.h"

namespace zorvi {

class DestinationHost;
class IconButton;
class PageScaffold;
class StaffDrawer;

// The staff workspace: an app bar titled with the current destination (the notification bell and "Log out"),
// the staff drawer, and the current destination's screen as the body. It keeps the selected destination id
// ("home" at first); a destination that becomes hidden shows Home in its place while the stored id stays, so
// it returns if the permission comes back. Navigation requests left by a tapped notification select their
// destination and are cleared.
class StaffShellScaffold : public QWidget {
    Q_OBJECT
public:
    explicit StaffShellScaffold(ProviderContainer& container, QWidget* parent = nullptr);
    ~StaffShellScaffold() override;

    // The stored selection and the destination shown (Home when the selection is hidden).
    QString selectedId() const { return m_selectedId; }
    QString currentId() const { return m_currentId; }
    void select(const QString& id);

    PageScaffold* scaffold() const { return m_scaffold; }
    StaffDrawer* drawer() const { return m_drawer; }
    QWidget* body() const;
    IconButton* logOutButton() const { return m_logOut; }

protected:
    // The shell itself stands for its page: the router focuses a page it shows, and here that is the body.
    void focusInEvent(QFocusEvent* event) override;

private:
    void update();
    void applyNavRequest(const std::optional<StaffNavRequest>& request);
    QCoro::Task<> confirmLogout();

    ProviderContainer& m_container;
    QString m_selectedId = QStringLiteral("home");
    QString m_currentId;
    PageScaffold* m_scaffold = nullptr;
    StaffDrawer* m_drawer = nullptr;
    IconButton* m_logOut = nullptr;
    DestinationHost* m_host = nullptr;
    bool m_requestApplied = false;
    Subscription m_destinationsSubscription;
    Subscription m_navRequestSubscription;
};

}  // namespace zorvi
