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
// led to send it again before its reply. A change whose reply never came may have been made: the sheet then
// shows the count the server gives when asked again, and sends nothing until it has one.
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
    // While the item's count is not known (see finish), asks for the count instead and sends nothing.
    void submit();
    // How the change (or the reading of the count) ended: done closes the sheet accepted; otherwise the message
    // shows in the banner with what was typed, and an unknown end takes the server's count as the current one,
    // or leaves the count to be read on the next press when the server gave none.
    void finish(const StockChangeOutcome& outcome);

    TextField* quantityField() const { return m_quantity; }
    TextField* performerField() const { return m_performer; }
    TextArea* reasonField() const { return m_reason; }
    Banner* errorBanner() const { return m_error; }
    StaffButton* submitButton() const { return m_submit; }
    QLabel* currentLine() const { return m_current; }
    bool isBusy() const { return m_busy; }
    // False after a change whose reply never came, until the server's count has been read.
    bool knowsTheCount() const { return m_countKnown; }

    void open() override;

Q_SIGNALS:
    void changeRequested(const StockChange& change);
    // The item's count is to be read again before anything is sent.
    void countRequested();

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
    bool m_countKnown = true;
};

}  // namespace zorvi
