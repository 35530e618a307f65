#pragma once

#include <QString>

#include "core/ui/bottom_sheet.h"

namespace zorvi {

class Button;
class DropDown;
struct Child;

// The confirmation before a payment goes to the gateway: who pays how much, and for what. "Continue to
// Paystack" closes it (accepted) with the chosen purpose; any other way of closing it is a refusal.
class PaySummarySheet : public BottomSheet {
    Q_OBJECT
public:
    PaySummarySheet(const Child& child, double amount, QWidget* parent);

    QString purpose() const;
    DropDown* purposePicker() const { return m_purpose; }
    Button* continueButton() const { return m_continue; }

Q_SIGNALS:
    void confirmed(const QString& purpose);

private:
    DropDown* m_purpose = nullptr;
    Button* m_continue = nullptr;
};

}  // namespace zorvi
