#pragma once

#include <optional>

#include "core/ui/bottom_sheet.h"
#include "shells/staff/data/admin/inventory_rules.h"

class QLabel;

namespace zorvi {

class Banner;
class StaffButton;
class TextArea;
class TextField;

// The sheet that adds stock to an item or removes it: the quantity, who moved it and why. It checks a removal
// against the quantity the detail page showed and hands the change to the page, which sends it and answers
// with finish(). While the change is on its way the sheet is busy and cannot be dismissed, so that nobody is
// led to send it again before its reply.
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
    InventoryStockSheet(QWidget* parent, Item item);

    // Checks the fields; a refusal shows in the banner, a sound change sets the sheet busy and is asked for.
    void submit();
    // The reply to the change asked for: a failure's message shows in the banner with what was typed; none
    // closes the sheet accepted.
    void finish(const std::optional<QString>& failure);

    TextField* quantityField() const { return m_quantity; }
    TextField* performerField() const { return m_performer; }
    TextArea* reasonField() const { return m_reason; }
    Banner* errorBanner() const { return m_error; }
    StaffButton* submitButton() const { return m_submit; }
    QLabel* currentLine() const { return m_current; }
    bool isBusy() const { return m_busy; }

    void open() override;

Q_SIGNALS:
    void changeRequested(const StockChange& change);

private:
    void setBusy(bool busy);
    void setError(const std::optional<QString>& error);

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
