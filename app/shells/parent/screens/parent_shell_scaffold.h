#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/parent/data/parent_nav_request.h"

namespace zorvi {

class ChildSelector;
class DestinationHost;
class PageScaffold;
class ParentDrawer;

// The parent workspace: an app bar in the workspace's blue titled with the current destination (the child
// selector and the notification bell), the parent drawer, and the current destination's screen, made afresh
// each time it is selected. It starts on "home"; the back action (Alt+Left, the Back key) returns to "home"
// from any other destination. A navigation request a notification leaves, also one left before the shell
// existed, selects its destination and child once and is then cleared.
class ParentShellScaffold : public QWidget {
    Q_OBJECT
public:
    explicit ParentShellScaffold(ProviderContainer& container, QWidget* parent = nullptr);
    ~ParentShellScaffold() override;

    // The stored selection, and the destination shown ("home" for a key of none).
    QString selectedKey() const { return m_selectedKey; }
    QString currentKey() const { return m_currentKey; }
    void select(const QString& key);
    // The system back request: false (stay) and "home" selected on any other destination; true on "home",
    // where the page may be left.
    bool handleBack();

    PageScaffold* scaffold() const { return m_scaffold; }
    ParentDrawer* drawer() const { return m_drawer; }
    ChildSelector* childSelector() const { return m_childSelector; }
    QWidget* body() const;

protected:
    // The shell stands for its page: the router focuses a page it shows, and here that is the body.
    void focusInEvent(QFocusEvent* event) override;

private:
    void applyNavRequest(const std::optional<ParentNavRequest>& request);

    ProviderContainer& m_container;
    QString m_selectedKey = QStringLiteral("home");
    QString m_currentKey;
    PageScaffold* m_scaffold = nullptr;
    ParentDrawer* m_drawer = nullptr;
    ChildSelector* m_childSelector = nullptr;
    DestinationHost* m_host = nullptr;
    Subscription m_navRequestSubscription;
};

}  // namespace zorvi
