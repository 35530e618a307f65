#pragma once

#include <QList>
#include <QWidget>

#include "core/providers/provider_container.h"
#include "shells/staff/screens/staff_destinations.h"

class QStackedWidget;
class QVBoxLayout;

namespace zorvi {

class Button;

// The tabs of the gate QR management screen, in display order.
enum class QrManagementTab { dashboard, generate, failed, studentStatus };

// The staff workspace's home for the students' gate QR codes: a row of four tab chips over the current tab.
// Only the current tab exists: switching discards the one left behind, with its state and the outcome of any
// request it was waiting for. Without the permission to manage codes it shows only a notice.
class QrManagementScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    explicit QrManagementScreen(ProviderContainer& container, QrManagementTab initialTab = QrManagementTab::dashboard,
                                QWidget* parent = nullptr);

    void setTab(QrManagementTab tab);
    QrManagementTab tab() const { return m_tab; }
    // The current tab's view, or nullptr while the notice shows.
    QWidget* page() const { return m_page; }
    QList<Button*> tabChips() const { return m_chips; }
    bool isAllowed() const { return m_allowed; }

    // Reloads what the current tab shows (the dashboard's statistics, the failed-delivery queue).
    QCoro::Task<> refresh() override;

private:
    void showAllowed(bool allowed);
    void showTab(QrManagementTab tab);

    ProviderContainer& m_container;
    QrManagementTab m_tab;
    bool m_allowed = false;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_frame = nullptr;
    QVBoxLayout* m_frameLayout = nullptr;
    QList<Button*> m_chips;
    QWidget* m_page = nullptr;
    Subscription m_gate;
};

}  // namespace zorvi
