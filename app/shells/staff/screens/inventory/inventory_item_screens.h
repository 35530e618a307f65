#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/admin/inventory_rules.h"

class QBoxLayout;
class QLabel;

namespace zorvi {

class AsyncPager;
class Banner;
class PageScaffold;
class InventoryStockSheet;
class StaffButton;
class TextField;
class WriteWarning;

// "Create item": the new item's name, category, opening quantity, minimum threshold and unit. It sends the
// item, says "Item '<name>' created." and closes; a refusal stays in its banner with what was typed.
class InventoryCreateScreen : public QWidget {
    Q_OBJECT
public:
    explicit InventoryCreateScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QCoro::Task<> submit();

    TextField* nameField() const { return m_name; }
    TextField* categoryField() const { return m_category; }
    TextField* quantityField() const { return m_quantity; }
    TextField* minimumField() const { return m_minimum; }
    TextField* unitField() const { return m_unit; }
    Banner* errorBanner() const { return m_error; }
    StaffButton* createButton() const { return m_create; }
    bool isBusy() const { return m_busy; }
    // The two numbers share a row from 340 wide on.
    bool numbersSideBySide() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setBusy(bool busy);
    void setError(const std::optional<QString>& error);

    ProviderContainer& m_container;
    TextField* m_name = nullptr;
    TextField* m_category = nullptr;
    TextField* m_quantity = nullptr;
    TextField* m_minimum = nullptr;
    TextField* m_unit = nullptr;
    QBoxLayout* m_numbers = nullptr;
    Banner* m_error = nullptr;
    StaffButton* m_create = nullptr;
    bool m_busy = false;
};

// "Item": one item's details, loaded afresh on each opening, with the low-stock banner and the buttons that add
// or remove stock through the stock sheet. The page sends the sheet's change itself, so that its reply still
// refreshes the item and is told when the sheet was closed meanwhile; until that reply (and, when it never came,
// until the item has been read again) the stock buttons are disabled. A change that may have been made is told
// over the page too, past the sheet, until the next change is sent.
class InventoryItemDetailScreen : public QWidget {
    Q_OBJECT
public:
    InventoryItemDetailScreen(ProviderContainer& container, qint64 itemId, QWidget* parent = nullptr);

    qint64 itemId() const { return m_itemId; }
    AsyncPager* pager() const { return m_pager; }
    QString errorText() const;
    // The value beside a label of the card ("Quantity", "Category" …).
    QString value(const QString& label) const;
    QString title() const;
    Banner* lowBanner() const { return m_low; }
    StaffButton* addButton() const { return m_add; }
    StaffButton* removeButton() const { return m_remove; }
    WriteWarning* writeWarning() const { return m_warning; }

    // Opens the sheet for the item as shown; after a change, says "Stock added." or "Stock removed.".
    QCoro::Task<> openStockSheet(StockMode mode);
    // Whether a stock change is on its way.
    bool isChangingStock() const { return m_changing; }

private:
    void follow(const AsyncValue<InventoryItem>& value);
    void showItem(const InventoryItem& item);
    QCoro::Task<> sendStockChange(QPointer<InventoryStockSheet> sheet, StockMode mode, StockChange change);
    QCoro::Task<> recheckStock(QPointer<InventoryStockSheet> sheet, StockMode mode);
    // Hands the outcome to the sheet, or to a snack bar when the sheet was closed meanwhile; one that may have been
    // made to the page's warning as well.
    void answerStockChange(InventoryStockSheet* sheet, StockMode mode, const StockChangeOutcome& outcome);
    void setChanging(bool changing);

    ProviderContainer& m_container;
    qint64 m_itemId;
    std::optional<InventoryItem> m_item;
    WriteWarning* m_warning = nullptr;
    AsyncPager* m_pager = nullptr;
    QLabel* m_errorText = nullptr;
    QLabel* m_title = nullptr;
    QList<QLabel*> m_values;
    Banner* m_low = nullptr;
    StaffButton* m_add = nullptr;
    StaffButton* m_remove = nullptr;
    bool m_changing = false;
    Subscription m_subscription;
};

}  // namespace zorvi
