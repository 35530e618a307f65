#pragma once

#include <QAbstractListModel>
#include <QDate>
#include <QStyledItemDelegate>
#include <QWidget>

#include "core/providers/provider_container.h"
#include "shells/staff/data/accounts/account_book.h"
#include "shells/staff/screens/staff_destinations.h"

class QLabel;
class QListView;

namespace zorvi {

class AsyncPager;
class Button;
class ClockTimer;
class DropDown;
class TextField;
class WriteWarning;
struct AccountBookTexts;

// The loaded entries of a book, in the server's order, read by the delegate.
class AccountEntryModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setEntries(QList<AccountEntry> entries);
    const QList<AccountEntry>& entries() const { return m_entries; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The line under the category: the date as sent, then " · " and the description when there is one.
    static QString subtitle(const AccountEntry& entry);

private:
    QList<AccountEntry> m_entries;
};

// Paints an entry: the category over the subtitle (two lines at most), and at the right, in a column at most
// 130 wide, the amount in the book's colour over "#" and the number when there is one.
class AccountEntryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 72;

    AccountEntryDelegate(QColor amountColor, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QColor m_amountColor;
};

// One book's entries for a date range and a category, with their count and total, and the way to add, edit
// (click, Enter) and delete (holding the mouse button on a row, right click, Delete) them. The income and expense
// tabs differ only by their book.
class AccountListScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    static constexpr qint64 kLimit = 5000;

    AccountListScreen(ProviderContainer& container, AccountBook book, QWidget* parent = nullptr);
    ~AccountListScreen() override;

    AccountBook book() const { return m_book; }
    QDate fromDate() const { return m_from; }
    QDate toDate() const { return m_to; }
    QString category() const { return m_category; }
    // The key of the loader shown now.
    AccountListKey key() const;

    // What a picked day does: a from date after the to date moves the to date along; a to date before the from
    // date is refused with a snack bar.
    void chooseFrom(const QDate& day);
    void chooseTo(const QDate& day);
    void chooseCategory(const QString& category);

    // Reloads every key of the book and waits for the one shown.
    QCoro::Task<> refresh() override;
    // Opens the form over the accounts screen (no entry: a new one); reloads when it closes after a save.
    void openForm(std::optional<AccountEntry> entry);
    // Asks first, then deletes.
    QCoro::Task<> remove(AccountEntry entry);

    TextField* fromField() const { return m_fromField; }
    TextField* toField() const { return m_toField; }
    DropDown* categoryFilter() const { return m_filter; }
    AsyncPager* pager() const { return m_pager; }
    QLabel* countLabel() const { return m_count; }
    QLabel* totalLabel() const { return m_total; }
    QLabel* emptyLabel() const { return m_empty; }
    QListView* listView() const { return m_view; }
    AccountEntryModel* model() const { return m_model; }
    Button* newButton() const { return m_new; }
    // The warning of a deletion that may have been made.
    WriteWarning* writeWarning() const { return m_warning; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showKey();
    void showEntries(const AccountEntries& entries);
    void showCategories(const AsyncValue<QStringList>& categories);
    void showDates();
    QCoro::Task<> pickFrom();
    QCoro::Task<> pickTo();
    void placeNewButton();
    // The press of the mouse button on a row: held long enough, it asks to delete the row instead of editing it.
    void startHold(const QPoint& pos);
    void holdReached();

    ProviderContainer& m_container;
    AccountBook m_book;
    const AccountBookTexts& m_texts;
    QDate m_from;
    QDate m_to;
    QString m_category;
    std::optional<AccountListKey> m_key;
    TextField* m_fromField = nullptr;
    TextField* m_toField = nullptr;
    DropDown* m_filter = nullptr;
    AsyncPager* m_pager = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_empty = nullptr;
    QListView* m_view = nullptr;
    AccountEntryModel* m_model = nullptr;
    Button* m_new = nullptr;
    WriteWarning* m_warning = nullptr;
    ClockTimer* m_hold = nullptr;
    QPersistentModelIndex m_heldIndex;
    QPoint m_pressPos;
    // The hold of the last press has asked to delete: its release edits nothing.
    bool m_held = false;
    Subscription m_entriesSub;
    Subscription m_categoriesSub;
};

class IncomeListScreen : public AccountListScreen {
    Q_OBJECT
public:
    explicit IncomeListScreen(ProviderContainer& container, QWidget* parent = nullptr);
};

class ExpenseListScreen : public AccountListScreen {
    Q_OBJECT
public:
    explicit ExpenseListScreen(ProviderContainer& container, QWidget* parent = nullptr);
};

}  // namespace zorvi
