#pragma once

#include <QList>
#include <QWidget>
#include <optional>

#include "core/api/term_session.h"
#include "core/providers/provider_container.h"
#include "shells/staff/screens/staff_destinations.h"

class QBoxLayout;
class QLabel;
class QVBoxLayout;

namespace zorvi {

class Banner;
class Button;
class FeeBalanceController;
class FeeStudentPicker;
class InlineRetry;
class StaffButton;
class TermSessionPages;
class TextField;
class BillRowCard;

// The "Term Bill" tab: bills the chosen student for the current term and session. The first row carries the
// balance brought forward from the previous period, read from the server and locked; up to fourteen more rows
// carry the term's items. "Generate bill" sends the rows with a positive amount, and only once the chosen
// student's balance is in: a failed read shows its message with a retry instead of billing without the debt.
class TermBillScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 15;
    static constexpr int kTwoColumnWidth = 900;

    explicit TermBillScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~TermBillScreen() override;

    // Reloads the class list (and a failed roster).
    QCoro::Task<> refresh() override;
    QCoro::Task<> submit();
    void addItem();
    void removeItem(int index);

    FeeStudentPicker* picker() const { return m_picker; }
    const FeeBalanceController& balance() const { return *m_balance; }
    QList<BillRowCard*> rows() const { return m_rows; }
    QLabel* broughtForwardText() const { return m_broughtForwardText; }
    InlineRetry* broughtForwardRetry() const { return m_broughtForwardRetry; }
    QWidget* broughtForwardBanner() const { return m_broughtForwardBanner; }
    QLabel* totalText() const { return m_total; }
    Banner* errorBanner() const { return m_error; }
    Button* addButton() const { return m_add; }
    StaffButton* generateButton() const { return m_generate; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildForm(QWidget* form);
    void chooseStudent();
    void showBalance();
    void renumberRows();
    void updateTotal();
    void updateButtons();
    void setError(const QString& text);
    void resetRows();
    void placeColumns();

    ProviderContainer& m_container;
    FeeBalanceController* m_balance = nullptr;
    std::optional<TermSession> m_period;
    bool m_balanceToApply = false;  // the chosen student's reply still has to fill the first row
    bool m_sending = false;
    bool m_twoColumns = false;  // the form starts in one column

    TermSessionPages* m_pages = nullptr;
    QWidget* m_form = nullptr;
    QWidget* m_selection = nullptr;
    QWidget* m_items = nullptr;
    QWidget* m_totals = nullptr;
    QLabel* m_termText = nullptr;
    FeeStudentPicker* m_picker = nullptr;
    QWidget* m_broughtForwardBanner = nullptr;
    QLabel* m_broughtForwardText = nullptr;
    InlineRetry* m_broughtForwardRetry = nullptr;
    QVBoxLayout* m_rowList = nullptr;
    QList<BillRowCard*> m_rows;
    Button* m_add = nullptr;
    QLabel* m_total = nullptr;
    Banner* m_error = nullptr;
    StaffButton* m_generate = nullptr;
    Subscription m_termSession;
};

// One card of the bill: its title, a remove button, "Item name" and "Amount" (side by side when the card is
// at least 480 wide).
class BillRowCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideBySideWidth = 480;

    BillRowCard(QWidget* parent = nullptr);

    void setNumber(int number, bool removable);
    void lock(const QString& name, const QString& amount);
    bool isLocked() const { return m_locked; }

    QLabel* title() const { return m_title; }
    TextField* nameField() const { return m_name; }
    TextField* amountField() const { return m_amount; }
    QWidget* removeButton() const;

Q_SIGNALS:
    void removeRequested(BillRowCard* row);
    void amountChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_title = nullptr;
    TextField* m_name = nullptr;
    TextField* m_amount = nullptr;
    QWidget* m_remove = nullptr;
    QBoxLayout* m_fields = nullptr;
    bool m_locked = false;
};

}  // namespace zorvi
