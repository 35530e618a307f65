#pragma once

#include <QDate>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/accounts/account_book.h"

class QLabel;

namespace zorvi {

class AsyncPager;
class Banner;
class Button;
class DropDown;
class PageScaffold;
class TextArea;
class TextField;
struct AccountBookTexts;

// The full-page form that creates an entry of a book or changes one. It closes itself after a successful save
// and then emits finished(true); the back arrow closes it without a result.
class AccountFormScreen : public QWidget {
    Q_OBJECT
public:
    AccountFormScreen(ProviderContainer& container, AccountBook book, std::optional<AccountEntry> entry,
                      QWidget* parent = nullptr);
    ~AccountFormScreen() override;

    bool isEdit() const { return m_entry.has_value(); }
    bool isSaving() const { return m_saving; }
    QDate date() const { return m_date; }
    std::optional<QString> category() const { return m_category; }
    QString paymentMethod() const { return m_method; }
    // A picked day becomes the date (the picker offers 1 January 2020 to today).
    void chooseDate(const QDate& day);

    // Checks the fields, then creates or replaces the entry.
    QCoro::Task<> save();

    PageScaffold* scaffold() const { return m_scaffold; }
    TextField* dateField() const { return m_dateField; }
    AsyncPager* categorySlot() const { return m_categorySlot; }
    DropDown* categoryDropDown() const { return m_categoryBox; }
    TextField* noCategories() const { return m_noCategories; }
    TextField* amountField() const { return m_amount; }
    DropDown* methodDropDown() const { return m_methodBox; }
    TextField* numberField() const { return m_number; }
    TextArea* descriptionField() const { return m_description; }
    Banner* errorBox() const { return m_error; }
    Button* saveButton() const { return m_save; }

Q_SIGNALS:
    // The form has closed after a save (true).
    void finished(bool saved);

private:
    void showCategories(const AsyncValue<QStringList>& categories);
    void setSaving(bool saving);
    void setError(const std::optional<QString>& error);
    void close(bool saved);
    QCoro::Task<> pickDate();

    ProviderContainer& m_container;
    AccountBook m_book;
    const AccountBookTexts& m_texts;
    std::optional<AccountEntry> m_entry;
    QDate m_date;
    std::optional<QString> m_category;
    QString m_method;
    bool m_saving = false;
    PageScaffold* m_scaffold = nullptr;
    TextField* m_dateField = nullptr;
    AsyncPager* m_categorySlot = nullptr;
    DropDown* m_categoryBox = nullptr;
    TextField* m_noCategories = nullptr;
    QLabel* m_categoryError = nullptr;
    TextField* m_amount = nullptr;
    DropDown* m_methodBox = nullptr;
    TextField* m_number = nullptr;
    TextArea* m_description = nullptr;
    Banner* m_error = nullptr;
    Button* m_save = nullptr;
    Subscription m_categoriesSub;
};

class IncomeFormScreen : public AccountFormScreen {
    Q_OBJECT
public:
    IncomeFormScreen(ProviderContainer& container, std::optional<AccountEntry> entry, QWidget* parent = nullptr);
};

class ExpenseFormScreen : public AccountFormScreen {
    Q_OBJECT
public:
    ExpenseFormScreen(ProviderContainer& container, std::optional<AccountEntry> entry, QWidget* parent = nullptr);
};

// Shows a page over the workspace (on the router when there is one, else as a window of its own).
void openAccountPage(QWidget* page);
// Closes a page that openAccountPage showed.
void closeAccountPage(QWidget* page);

}  // namespace zorvi
