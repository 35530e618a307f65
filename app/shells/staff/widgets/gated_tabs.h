#pragma once

#include <QCoroTask>
#include <QList>
#include <QStackedWidget>
#include <QString>
#include <functional>

#include "core/providers/provider_container.h"

class QLabel;
class QVBoxLayout;

namespace zorvi {

class TabView;

// A destination that only some accounts may use: a centred line saying so, or tabs (under an optional header)
// whose pages are built only while shown. Leaving a tab, or losing the right, discards its page with all it held.
class GatedTabs : public QStackedWidget {
    Q_OBJECT
public:
    struct TabPage {
        QString label;
        QString icon;
        std::function<QWidget*()> build;
    };

    GatedTabs(const QString& deniedText, const QString& deniedName, const QString& tabsName, QWidget* parent = nullptr);
    ~GatedTabs() override;

    // The tabs to show; while shown, they replace the ones there from the first tab.
    void setTabs(QList<TabPage> tabs);
    // Made each time the tabs are shown, placed over them, and discarded with them.
    void setHeader(std::function<QWidget*()> build) { m_buildHeader = std::move(build); }
    // Shows the tabs from the first one, or the line; nothing changes when it already shows that.
    void setAllowed(bool allowed);
    // Follows a permission of the session: allowed while it holds.
    void follow(ProviderContainer& container, const Provider<bool>& gate);

    bool isAllowed() const { return m_allowed; }
    QLabel* deniedText() const { return m_denied; }
    // The tab bar and its pages; it stays (hidden, without pages built) while the line shows.
    TabView* tabs() const { return m_tabs; }
    QWidget* header() const { return m_header; }
    // The shown tab's page, or nullptr while the line shows.
    QWidget* page() const { return m_page; }

    // Reloads the shown tab's page, when it can be.
    QCoro::Task<> refreshPage();

private:
    void showPage(int index);
    void discard(QWidget*& widget);

    QLabel* m_denied = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    TabView* m_tabs = nullptr;
    QList<TabPage> m_specs;
    std::function<QWidget*()> m_buildHeader;
    QWidget* m_header = nullptr;
    QWidget* m_page = nullptr;
    bool m_allowed = false;
    bool m_replacing = false;
    Subscription m_gate;
};

}  // namespace zorvi
