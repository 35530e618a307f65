// The rules the account screens share, without widgets: the entry payload of either book, the form's amount
// check and choice lists, and the dashboard's sums, nets, date ranges and recent transactions.

#include <QtTest>

#include "shells/staff/data/accounts/account_book.h"
#include "tests/support/test_metatypes.h"

// Feeds hand-built entries and form texts to the account book's functions and compares the
// returned values, so nothing here needs a server or a screen. Slots ending in _data fill a table,
// and Qt Test runs the slot of the same name once per row, reading the columns with QFETCH.
// AccountEntryInput has to be a metatype because one of those tables carries it as a column. Sums
// and recent transactions take a list state rather than a bare list, so loaded, loading and failed
// books can be told apart.
Q_DECLARE_METATYPE(zorvi::AccountEntryInput)

using namespace Qt::StringLiterals;
using namespace zorvi;

namespace {

// The id is 1 for each entry, so the tests tell entries apart by date, category and amount. The
// optional fields stay unset.
AccountEntry bookEntry(QString date, QString category, double amount) {
    return {1, std::move(date), std::move(category), std::nullopt, amount, std::nullopt, std::nullopt};
}

// Wraps the entries as a finished load, the state in which a book has a sum and takes part in the
// merge.
AccountEntries loadedEntries(QList<AccountEntry> entries) {
    return AccountEntries::data(std::move(entries));
}

// The comparison is on text, so key order and number format count as well as the values.
QString compactJson(const Json& json) {
    return QString::fromStdString(json.dump());
}

}  // namespace

class TestAccountBook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void payloadKeepsEveryKey_data() {
        QTest::addColumn<int>("book");
        QTest::addColumn<AccountEntryInput>("input");
        QTest::addColumn<QString>("json");
        // The amount is held as a double, so 5000 must be written as 5000.0. Unset fields must
        // appear as null instead of being dropped.
        QTest::newRow("income, blanks as null, whole amount as real")
            << int(AccountBook::Income)
            << AccountEntryInput{u"2026-03-02"_s, u"Donations"_s, std::nullopt, 5000, u"Cash"_s, std::nullopt}
            << uR"({"date":"2026-03-02","category":"Donations","description":null,"amount":5000.0,)"
               uR"("payment_method":"Cash","receipt_number":null})"_s;
        // The last input field is written as invoice_number here and as receipt_number for income,
        // so the book passed to toJson decides the key.
        QTest::newRow("expense, invoice number")
            << int(AccountBook::Expense)
            << AccountEntryInput{u"2026-03-02"_s, u"Repairs"_s, u"Roof"_s, 2500.5, u"POS"_s, u"INV-9"_s}
            << uR"({"date":"2026-03-02","category":"Repairs","description":"Roof","amount":2500.5,)"
               uR"("payment_method":"POS","invoice_number":"INV-9"})"_s;
    }
    void payloadKeepsEveryKey() {
        QFETCH(int, book);
        QFETCH(AccountEntryInput, input);
        QFETCH(QString, json);
        // The book travels through the table as an int and is cast back here.
        QCOMPARE(compactJson(input.toJson(AccountBook(book))), json);
    }

    void amountMustBePositive_data() {
        // An unset amount means that the text must be refused.
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("amount");
        QTest::newRow("zero") << u"0"_s << std::optional<QString>();
        QTest::newRow("empty") << u""_s << std::optional<QString>();
        QTest::newRow("two points") << u"1.2.3"_s << std::optional<QString>();
        QTest::newRow("a point alone") << u"."_s << std::optional<QString>();
        // Blanks around the number are ignored and the trailing zeros do not matter, since the
        // test compares the parsed doubles.
        QTest::newRow("padded") << u" 2500.00 "_s << std::optional<QString>(u"2500"_s);
        QTest::newRow("fraction") << u".5"_s << std::optional<QString>(u"0.5"_s);
    }
    void amountMustBePositive() {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, amount);
        const std::optional<double> read = positiveAmount(text);
        // A failed QCOMPARE leaves the slot, so read is known to hold a value when it is
        // dereferenced below.
        QCOMPARE(read.has_value(), amount.has_value());
        if (amount) {
            QCOMPARE(*read, amount->toDouble());
        }
    }

    // An entry being edited may carry a category or method that the offered list lacks. It is put
    // in front so the form can still show it, while a value already listed leaves the list as it
    // was.
    void editedChoicesStaySelectable() {
        const QStringList server{u"Donations"_s, u"School Fees"_s};
        QCOMPARE(effectiveAccountCategories(server, u"Canteen"_s),
                 (QStringList{u"Canteen"_s, u"Donations"_s, u"School Fees"_s}));
        QCOMPARE(effectiveAccountCategories(server, u"Donations"_s), server);
        QCOMPARE(effectiveAccountCategories({}, u"Canteen"_s), QStringList{u"Canteen"_s});
        // With neither server categories nor a current one the list stays empty, without a blank
        // choice.
        QCOMPARE(effectiveAccountCategories({}, std::nullopt), QStringList());
        QCOMPARE(effectiveAccountPaymentMethods(u"Cash"_s), accountPaymentMethods());
        QCOMPARE(effectiveAccountPaymentMethods(u"Mobile Money"_s).first(), u"Mobile Money"_s);
        // The seven include the added Mobile Money, so this number has to follow a change to the
        // standard methods.
        QCOMPARE(effectiveAccountPaymentMethods(u"Mobile Money"_s).size(), 7);
    }

    void dashboardQueriesFollowToday_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("monthStart");
        QTest::addColumn<QString>("yearStart");
        QTest::newRow("mid year") << QDate(2026, 7, 15) << u"2026-07-01"_s << u"2026-01-01"_s;
        // Month start, year start and today coincide, so both ranges cover a single day.
        QTest::newRow("1 January: one day for both") << QDate(2026, 1, 1) << u"2026-01-01"_s << u"2026-01-01"_s;
        // The year must fill four digits: 987 becomes 0987.
        QTest::newRow("year padded") << QDate(987, 3, 9) << u"0987-03-01"_s << u"0987-01-01"_s;
    }
    void dashboardQueriesFollowToday() {
        QFETCH(QDate, today);
        QFETCH(QString, monthStart);
        QFETCH(QString, yearStart);
        const AccountListKey month = monthAccountKey(today);
        const AccountListKey year = yearAccountKey(today);
        // The month and year keys share their end, which is today, and differ only in their start.
        // The recent key carries no dates.
        QCOMPARE(month, (AccountListKey{10000, {monthStart, accountIsoDate(today), QString()}}));
        QCOMPARE(year, (AccountListKey{10000, {yearStart, accountIsoDate(today), QString()}}));
        QCOMPARE(recentAccountKey(), (AccountListKey{5, {}}));
    }

    void sumsNeedASettledList() {
        const AccountEntries loaded =
            loadedEntries({bookEntry(u"2026-01-02"_s, u"A"_s, 1500), bookEntry(u"2026-01-03"_s, u"B"_s, 0.25)});
        // 1500 + 0.25 is exact in binary, so the sum can be compared without a tolerance.
        QCOMPARE(accountSum(loaded), std::optional<double>(1500.25));
        // A loaded but empty book sums to 0, which is a real figure. The loading and failed books
        // below have no sum at all.
        QCOMPARE(accountSum(loadedEntries({})), std::optional<double>(0));
        QVERIFY(!accountSum(AccountEntries::loading()));
        QVERIFY(!accountSum(AccountEntries::error(u"Could not load expenses."_s)));
        // Going back to loading takes the sum away, though the list was loaded before.
        QVERIFY(!accountSum(loaded.toLoading(false)));
        QCOMPARE(accountNet(50000, 80000), std::optional<double>(-30000));
        // A missing side leaves the net unset instead of counting as 0, which would pass off one
        // book's total as the net.
        QVERIFY(!accountNet(50000, std::nullopt));
        QVERIFY(!accountNet(std::nullopt, 0));
    }

    void recentTransactionsMergeNewestFirst() {
        QList<AccountEntry> incomes;
        QList<AccountEntry> expenses;
        // The entries are appended oldest first, so the newest-first result must come from
        // sorting. A single-digit day keeps the date well formed after the fixed 0.
        for (int day = 1; day <= 7; ++day) {
            incomes.append(bookEntry(u"2026-02-0"_s + QString::number(day), u"In"_s, day));
            expenses.append(bookEntry(u"2026-02-0"_s + QString::number(day), u"Out"_s, day));
        }
        const QList<RecentTransaction> recent = recentTransactions(loadedEntries(incomes), loadedEntries(expenses));
        // Seven incomes and seven expenses make 14 entries, cut to the newest ten.
        QCOMPARE(recent.size(), 10);
        // Same date: the income first.
        QCOMPARE(recent[0], (RecentTransaction{u"2026-02-07"_s, u"In"_s, 7, true}));
        QCOMPARE(recent[1], (RecentTransaction{u"2026-02-07"_s, u"Out"_s, 7, false}));
        // Each day fills two places, so index 9 is the second entry of the fifth newest day: 7, 6,
        // 5, 4, 3.
        QCOMPARE(recent[9], (RecentTransaction{u"2026-02-03"_s, u"Out"_s, 3, false}));

        // Equal dates keep the server's order; a failed or loading book is left out.
        const QList<RecentTransaction> oneBook = recentTransactions(
            loadedEntries({bookEntry(u"2026-01-01"_s, u"First"_s, 1), bookEntry(u"2026-01-01"_s, u"Second"_s, 2)}),
            AccountEntries::error(u"Could not load expenses."_s));
        QCOMPARE(oneBook.size(), 2);
        QCOMPARE(oneBook[0].category, u"First"_s);
        QVERIFY(recentTransactions(AccountEntries::loading(), loadedEntries({})).isEmpty());
    }
};

// Supplies main() for the test class. The .moc file included after it is needed because a Q_OBJECT
// class is defined in this .cpp file.
QTEST_MAIN(TestAccountBook)
#include "tst_account_book.moc"
