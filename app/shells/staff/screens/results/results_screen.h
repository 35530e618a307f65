#pragma once

#include <QWidget>

namespace zorvi {

class ProviderContainer;
class SegmentedButton;

// The staff workspace's results page: "Single", "Whole class" and "View" over the chosen pane. Only that pane
// exists: switching builds the new one afresh and removes the old one with its controllers (a whole-class
// autosave still due is queued then).
class ResultsScreen : public QWidget {
    Q_OBJECT
public:
    enum class Tab { single, batch, classView };

    explicit ResultsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void setTab(Tab tab);
    Tab tab() const { return m_tab; }
    SegmentedButton* tabBar() const { return m_tabs; }
    QWidget* pane() const { return m_pane; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTab(Tab tab);
    void updateIcons();

    ProviderContainer& m_container;
    SegmentedButton* m_tabs = nullptr;
    QWidget* m_pane = nullptr;
    Tab m_tab = Tab::batch;
    bool m_icons = false;
};

}  // namespace zorvi
