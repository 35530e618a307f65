#pragma once

#include <QWidget>

namespace zorvi {

class ProviderContainer;
class SegmentedButton;

// The staff workspace's attendance page: a full-width segmented bar "Mark", "Records", "Update", "Checkout"
// over the chosen tab's page. Only that page exists: switching tabs discards the previous one with all its
// state (unsaved marks, chosen class, date and time).
class AttendanceScreen : public QWidget {
    Q_OBJECT
public:
    enum class Tab { Mark, Records, Update, Checkout };

    explicit AttendanceScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void setTab(Tab tab);
    Tab tab() const { return m_tab; }
    SegmentedButton* tabBar() const { return m_tabs; }
    QWidget* page() const { return m_page; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTab(Tab tab);
    void updateTabIcons();

    ProviderContainer& m_container;
    SegmentedButton* m_tabs = nullptr;
    QWidget* m_page = nullptr;
    Tab m_tab = Tab::Mark;
    bool m_icons = false;
};

}  // namespace zorvi
