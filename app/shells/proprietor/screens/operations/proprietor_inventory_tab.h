#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "core/providers/provider_container.h"
#include "core/ui/refreshable.h"
#include "shells/proprietor/data/proprietor_inventory.h"

class QLabel;
class QVBoxLayout;

namespace zorvi {

class Button;
class Chip;
class DropDown;
class ProprietorReportView;
class TextField;

// The Inventory segment: counters, the inventory reports (quick reports and the custom report card), a
// search and a stock filter over the item list, and each item's history in a sheet. Reads only. Its search,
// filter and report choices live as long as the tab.
class ProprietorInventoryTab : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit ProprietorInventoryTab(ProviderContainer& container, QWidget* parent = nullptr);
    ~ProprietorInventoryTab() override;

    // Loads the filter options and the items again; completes when the item list has arrived or failed.
    QCoro::Task<> refresh() override;

    // Asks for the report of the current choices and opens it; nothing while a report is under way.
    QCoro::Task<> run();
    // A quick report: its kind and period, with the chosen category and person.
    QCoro::Task<> preset(QString kind, QString period);

    const proprietor::InventoryReportChoices& choices() const { return m_choices; }
    bool isBusy() const { return m_busy; }
    void setFilter(proprietor::InventoryFilter filter);
    proprietor::InventoryFilter filter() const { return m_filter; }

    ProprietorReportView* reportView() const { return m_view; }
    TextField* searchField() const { return m_search; }
    DropDown* kindPicker() const { return m_kind; }
    DropDown* periodPicker() const { return m_period; }
    DropDown* categoryPicker() const { return m_category; }
    DropDown* personPicker() const { return m_person; }
    Button* showReportButton() const { return m_showReport; }
    const QList<Chip*>& quickReportChips() const { return m_quickChips; }
    const QList<Chip*>& filterChips() const { return m_filterChips; }
    // The item tiles shown now, in order.
    QList<QWidget*> itemTiles() const;

private:
    QWidget* content(const QList<proprietor::InventoryRow>& rows);
    QWidget* buildContent();
    QWidget* buildReportControls();
    void showFilters(const proprietor::InventoryFilters& filters);
    void showRows();
    void setBusy(bool busy);
    void openHistory(const proprietor::InventoryRow& row);

    ProviderContainer& m_container;
    ProprietorReportView* m_view = nullptr;
    QPointer<QWidget> m_content;
    QList<proprietor::InventoryRow> m_rows;
    proprietor::InventoryFilter m_filter = proprietor::InventoryFilter::All;
    proprietor::InventoryReportChoices m_choices;
    proprietor::InventoryFilters m_options;
    bool m_busy = false;

    QLabel* m_itemsCount = nullptr;
    QLabel* m_lowCount = nullptr;
    QLabel* m_outCount = nullptr;
    QList<Chip*> m_quickChips;
    DropDown* m_kind = nullptr;
    DropDown* m_period = nullptr;
    DropDown* m_category = nullptr;
    DropDown* m_person = nullptr;
    Button* m_showReport = nullptr;
    TextField* m_search = nullptr;
    QList<Chip*> m_filterChips;
    QLabel* m_heading = nullptr;
    QVBoxLayout* m_list = nullptr;

    Subscription m_items;
    Subscription m_filters;
};

}  // namespace zorvi
