#pragma once

#include <QCoroTask>
#include <QWidget>

#include "core/ui/refreshable.h"

namespace zorvi {

class ProviderContainer;
class SegmentedButton;

// The "operations" destination: a segmented control over the inventory tab, the generated statements and the
// school's documents. Only the chosen segment's body exists: leaving one discards its state and releases its
// loaders; the statement and document lists stay cached in their loaders.
class ProprietorOperationsScreen : public QWidget, public Refreshable {
    Q_OBJECT
public:
    enum class OpsTab { Inventory, Statements, Documents };

    // The segments show their icons from this width of the control, and only up to kIconTextScale.
    static constexpr int kIconWidth = 380;
    static constexpr double kIconTextScale = 1.15;

    explicit ProprietorOperationsScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~ProprietorOperationsScreen() override;

    // Refreshes the chosen segment's list.
    QCoro::Task<> refresh() override;

    SegmentedButton* segments() const { return m_segments; }
    OpsTab currentTab() const { return m_tab; }
    QWidget* body() const { return m_body; }
    void select(OpsTab tab);

    // The scaled size of a 1-point font: the text size of the screen's font against the theme's body text.
    double textScale() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateIcons();

    ProviderContainer& m_container;
    SegmentedButton* m_segments = nullptr;
    QWidget* m_body = nullptr;
    OpsTab m_tab = OpsTab::Inventory;
};

}  // namespace zorvi
