#pragma once

#include <QCoroTask>
#include <optional>

#include "core/ui/bottom_sheet.h"
#include "shells/staff/data/admin/inventory_rules.h"

class QLabel;

namespace zorvi {

class Banner;
class ProviderContainer;
class StaffButton;
class TextArea;
class TextField;

// The sheet that adds stock to an item or removes it: the quantity, who moved it and why. It checks a removal
// against the quantity the detail page showed, and closes accepted once the server took the change.
class InventoryStockSheet : public BottomSheet {
    Q_OBJECT
public:
    struct Item {
        StockMode mode = StockMode::Add;
        qint64 id = 0;
        QString name;
        std::optional<QString> unit;
        qint64 currentQuantity = 0;
        QString defaultPerformer;
    };
    InventoryStockSheet(QWidget* parent, ProviderContainer& container, Item item);

    QCoro::Task<> submit();

    TextField* quantityField() const { return m_quantity; }
    TextField* performerField() const { return m_performer; }
    TextArea* reasonField() const { return m_reason; }
    Banner* errorBanner() const { return m_error; }
    StaffButton* submitButton() const { return m_submit; }
    QLabel* currentLine() const { return m_current; }
    bool isBusy() const { return m_busy; }

    void open() override;

private:
    void setBusy(bool busy);
    void setError(const std::optional<QString>& error);

    ProviderContainer& m_container;
    Item m_item;
    QLabel* m_current = nullptr;
    TextField* m_quantity = nullptr;
    TextField* m_performer = nullptr;
    TextArea* m_reason = nullptr;
    Banner* m_error = nullptr;
    StaffButton* m_submit = nullptr;
    bool m_busy = false;
};

}  // namespace zorvi
