// The accounts destination driven as a person would over the fake backend through the real client: the gate,
// the tabs, the income and expense lists (their requests, filters, states, row gestures, deletes and fit), the
// entry forms (checks, edit fill, what is sent, when they close) and the dashboard strip's figures.

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleHints>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <optional>
#include <vector>

#include "core/api/api_client.h"
#include "core/api/api_error.h"
#include "core/auth/auth_providers.h"
#include "core/auth/token_store.h"
#include "core/ui/async_pager.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/drop_down.h"
#include "core/ui/focus_mark.h"
#include "core/ui/focus_order.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/palette_colors.h"
#include "core/ui/tab_view.h"
#include "core/ui/text_area.h"
#include "core/ui/text_field.h"
#include "core/ui/write_warning.h"
#include "shells/staff/screens/accounts/account_book_texts.h"
#include "shells/staff/screens/accounts/account_dashboard_strip.h"
#include "shells/staff/screens/accounts/account_form_screen.h"
#include "shells/staff/screens/accounts/account_list_screen.h"
#include "shells/staff/screens/accounts/accounts_home_screen.h"
#include "shells/staff/screens/accounts/report_screen.h"
#include "shells/staff/screens/staff_destinations.h"
#include "shells/staff/widgets/pull_refresh_error.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"
#include "tests/shells/staff/accounts/account_lists.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/text_fit.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// Shared by the token storage and each session the tests make, including the one in
// destinationIsGated that only drops the permission, so the token stays the same there.
const QString kAccountsToken = u"h.eyJ1c2VyX2lkIjoxfQ.s"_s;

// Wraps the rows in the envelope the list requests are answered with: a success flag and the rows
// under "data".
QByteArray entriesReply(const Json& data) {
    return QByteArray::fromStdString(Json{{"success", true}, {"data", data}}.dump());
}

// Builds one row of a list reply. Description and receipt default to JSON null, which is how an
// entry without them arrives. A braced list of pairs that each begin with a string becomes a JSON
// object, not an array.
Json incomeJson(int id, const char* date, const char* category, double amount, Json description = nullptr,
                Json receipt = nullptr) {
    return Json{{"id", id},
                {"date", date},
                {"category", category},
                {"description", description},
                {"amount", amount},
                {"payment_method", "Cash"},
                {"receipt_number", receipt}};
}

// The application's client, waiting no longer than receiveTimeout for a reply.
Override impatientClient(std::chrono::milliseconds receiveTimeout) {
    // The time-out is captured by value because the lambda runs later, when the container first
    // builds the client, after this function has returned. Only receiveTimeout differs from the
    // default options, and the base URL still comes from its provider.
    return apiClientProvider.overrideWith([receiveTimeout](Ref& ref) {
        ApiClient::Options options;
        options.receiveTimeout = receiveTimeout;
        return std::make_shared<ApiClient>(ref.watch(baseUrlProvider), ApiClient::UnauthorizedHandler{},
                                           ApiClient::TokenReader{}, options);
    });
}

// A staff window on 15 March 2026 with the accounts permission (or without), and both books' categories; with a
// receive time-out, the client waits no longer than that for a reply.
struct AccountsRig {
    // Declared before f, whose initializer takes its address; the reverse order of destruction
    // then keeps the hold alive until the fixture is gone.
    SessionHold hold;
    AuthScreenFixture f;

    // The overrides must be chosen in the initializer because the container is built with the
    // fixture. Both branches spell out std::vector<Override> since a conditional expression needs
    // one common type.
    explicit AccountsRig(bool allowed = true, std::optional<std::chrono::milliseconds> receiveTimeout = {})
        : f(receiveTimeout ? std::vector<Override>{sessionFromTest(&hold), impatientClient(*receiveTimeout)}
                           : std::vector<Override>{sessionFromTest(&hold)}) {
        f.storage->setEntry(TokenStore::kToken, kAccountsToken);
        f.clock->setNow(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
        // Without the permission the session is otherwise the same, so what destinationIsGated
        // sees differs by the permission alone.
        const QStringList permissions = allowed ? QStringList{u"accounts.manage"_s} : QStringList{};
        setTestSession(*f.container, makeSession(u"staff"_s, permissions, false, 1, kAccountsToken));
        // The session is settled before a screen is built, so a screen's first look at the
        // permissions finds the final ones.
        QCoro::waitFor(f.container->readFuture(authSessionProvider));
        // Registered for each rig because the lists and forms ask for categories by themselves. A
        // test that needs other categories registers the path again before it opens its form, as
        // formChecksComeFirst does.
        f.backend.on("GET", u"/admin/account/categories/income"_s,
                     FakeReply::json(R"({"success":true,"categories":["Donations","School Fees"]})"));
        f.backend.on("GET", u"/admin/account/categories/expense"_s,
                     FakeReply::json(R"({"success":true,"categories":["Salaries","Repairs"]})"));
        f.window.resize(900, 760);
    }
    // Runs before the members are destroyed, so replies a test left held, such as the late one in
    // newEntryWhoseReplyNeverCameReadsTheListAgain, are let go while the backend still exists.
    ~AccountsRig() {
        hold.open();
        f.backend.releaseHeld();
    }

    void entries(const QString& path, const Json& data) {
        f.backend.on("GET", path, FakeReply::json(entriesReply(data)));
    }
    // The income list over one entry, #7, whose deletion is answered with deleted.
    IncomeListScreen* showOneIncome(const FakeReply& deleted) {
        entries(kIncomeList, Json::array({incomeJson(7, "2026-03-02", "Donations", 1500)}));
        f.backend.on("DELETE", u"/admin/account/income/7"_s, deleted);
        return show(new IncomeListScreen(*f.container));
    }
    // Returns the pointer with its own type, so a test can build, show and keep a screen in one
    // expression without a cast.
    template <typename W>
    W* show(W* widget) {
        f.showPage(widget);
        return widget;
    }
    QList<RecordedRequest> sent(const QByteArray& method, const QString& path) const {
        return f.backend.requests(method, path);
    }
    // Empty when no snack is showing, so comparing with QString() checks that there is none.
    QString snack() const { return f.snacks->isShowing() ? f.snacks->currentText() : QString(); }
    // Polls, since the dialog may open some turns of the event loop after the action. The outcome
    // of the wait is dropped because a null return already says that none came; callers check for
    // it before using the dialog.
    AlertDialog* dialog() {
        AlertDialog* open = nullptr;
        static_cast<void>(QTest::qWaitFor([&] { return (open = f.openDialog()) != nullptr; }));
        return open;
    }
};

// The list's reply: none before the flag is set, then the one entry.
FakeBackend::Handler entriesOnceRecorded(std::shared_ptr<std::atomic<bool>> recorded, Json entry) {
    // The flag is shared by pointer, so the handler reads its value at each request and a test can
    // change the answer halfway. It is atomic so that it may be read on a thread other than the
    // one that sets it.
    return [recorded, entry](const RecordedRequest&) {
        return FakeReply::json(entriesReply(*recorded ? Json::array({entry}) : Json::array()));
    };
}

QString labelText(const QLabel* label) {
    return label ? label->text() : u"<none>"_s;
}

}  // namespace

// Each test makes its own rig and so its own backend, clock and session. Where an outcome depends
// on a reply, the tests poll with the QTRY macros, then check plainly what must already hold at
// that moment.
class TestAccountScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void destinationIsGated() {
        {
            // The inner block destroys this rig, window and container included, before the
            // permitted one is built.
            AccountsRig rig(false);
            auto* home = rig.show(new AccountsHomeScreen(*rig.f.container));
            QVERIFY(!home->isAllowed());
            QCOMPARE(home->findChild<QLabel*>(u"accountsNotAvailable"_s)->text(),
                     u"Accounts is not available for this account."_s);
            QVERIFY(!home->strip());
            // One turn of the event loop, so that a request queued while the screen was being
            // built would be on record before the list is found empty.
            QTest::qWait(0);
            QVERIFY(rig.f.backend.requests().isEmpty());
        }
        AccountsRig rig;
        rig.entries(kIncomeList, Json::array());
        rig.entries(kExpenseList, Json::array());
        // Not given to the rig's window, so the test owns it. Declared after the rig, it is
        // destroyed first, while the container it was built on still exists.
        std::unique_ptr<QWidget> built(buildStaffDestination(*rig.f.container, u"accounts"_s, {}));
        auto* home = qobject_cast<AccountsHomeScreen*>(built.get());
        QVERIFY(home);
        QVERIFY(home->isAllowed());
        QCOMPARE(home->tabs()->count(), 4);
        QCOMPARE(home->tabs()->pageLabel(3), u"Import & Export"_s);
        QVERIFY(qobject_cast<IncomeListScreen*>(home->page()));
        // Another tab discards the list with its filters.
        qobject_cast<AccountListScreen*>(home->page())->chooseCategory(u"Donations"_s);
        home->showTab(AccountsHomeScreen::Tab::Reports);
        QVERIFY(qobject_cast<ReportScreen*>(home->page()));
        home->showTab(AccountsHomeScreen::Tab::Income);
        // Coming back builds a new list, so the filter reads "All" again and not the "Donations"
        // chosen above.
        QCOMPARE(qobject_cast<AccountListScreen*>(home->page())->category(), u"All"_s);

        // Losing the permission takes the strip, the tabs and the open tab with it.
        QVERIFY(home->strip());
        // The same user and token with no permissions. The change reaches the screen through the
        // session provider, hence the polling on isAllowed(); the strip, the tabs and the page
        // must be gone by the time it turns false.
        setTestSession(*rig.f.container, makeSession(u"staff"_s, {}, false, 1, kAccountsToken));
        QTRY_VERIFY(!home->isAllowed());
        QVERIFY(!home->strip());
        QCOMPARE(home->currentWidget(), home->deniedText());
        QVERIFY(!home->page());
    }

    void listRequestsFollowTheFilters_data() {
        QTest::addColumn<int>("book");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QByteArray>("query");
        // The range a new list starts with: from 1 January 2024 to the rig's today, 15 March 2026.
        // With "All" no category is sent at all; otherwise it comes last, with a blank written as
        // "+".
        const QByteArray range = "limit=5000&offset=0&start_date=2024-01-01&end_date=2026-03-15";
        QTest::newRow("income, All") << int(AccountBook::Income) << u"All"_s << range;
        QTest::newRow("income, a server category")
            << int(AccountBook::Income) << u"School Fees"_s << range + "&category=School+Fees";
        // "Feeding" is not among the categories the rig's server gives for expenses, so this row
        // passes only if the expense filter has choices of its own.
        QTest::newRow("expense, a fixed category")
            << int(AccountBook::Expense) << u"Feeding"_s << range + "&category=Feeding";
    }
    void listRequestsFollowTheFilters() {
        QFETCH(int, book);
        QFETCH(QString, category);
        QFETCH(QByteArray, query);
        AccountsRig rig;
        const QString path = AccountBook(book) == AccountBook::Income ? kIncomeList : kExpenseList;
        rig.entries(path, Json::array());
        auto* list = rig.show(new AccountListScreen(*rig.f.container, AccountBook(book)));
        // An empty page means that the first request has been answered, so its query can be read.
        // It is the unfiltered one, whichever category the row picks later.
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Empty);
        QCOMPARE(rig.sent("GET", path).first().rawQuery,
                 QByteArray("limit=5000&offset=0&start_date=2024-01-01&end_date=2026-03-15"));
        // The expense choices are there at once, while the income ones are polled for because they
        // come from the server, after "All".
        if (AccountBook(book) == AccountBook::Expense) {
            QCOMPARE(list->categoryFilter()->items().size(), 8);
        } else {
            QTRY_COMPARE(list->categoryFilter()->items(), (QStringList{u"All"_s, u"Donations"_s, u"School Fees"_s}));
        }
        pick(list->categoryFilter(), category);
        // Polls the latest request, since picking a category starts a new one. For the "All" row
        // the first request already matches.
        QTRY_COMPARE(rig.sent("GET", path).last().rawQuery, query);
    }

    void datesNeverInvert() {
        AccountsRig rig;
        rig.entries(kIncomeList, Json::array());
        auto* list = rig.show(new IncomeListScreen(*rig.f.container));
        QCOMPARE(list->fromField()->text(), u"01/01/2024"_s);
        QCOMPARE(list->toField()->text(), u"15/03/2026"_s);
        // The two ends act differently. A "To" before "From" is refused with a snack and the old
        // date stays.
        list->chooseTo(QDate(2023, 12, 31));
        QCOMPARE(rig.snack(), u"The \"To\" date cannot be earlier than the \"From\" date."_s);
        QCOMPARE(list->toDate(), QDate(2026, 3, 15));
        // A "From" after "To" is accepted and takes "To" along: 20 March against 15 March makes
        // both 20 March, a range of one day. The request key holds ISO dates while the fields show
        // day/month/year.
        list->chooseFrom(QDate(2026, 3, 20));
        QCOMPARE(list->toDate(), QDate(2026, 3, 20));
        QCOMPARE(list->key().filter.startDate, u"2026-03-20"_s);
        QCOMPARE(list->key().filter.endDate, u"2026-03-20"_s);
    }

    void listShowsLoadedEntriesOnly() {
        AccountsRig rig;
        // One full entry and one with neither description nor receipt and a negative amount. The
        // total is the signed sum, 1,500 - 265.50 = 1,234.50.
        rig.entries(kIncomeList, Json::array({incomeJson(1, "2026-03-02", "Donations", 1500, "PTA gift", "RC-1"),
                                              incomeJson(2, "2026-03-01", "School Fees", -265.5)}));
        auto* list = rig.show(new IncomeListScreen(*rig.f.container));
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Content);
        QCOMPARE(list->countLabel()->text(), u"2 record(s)"_s);
        QCOMPARE(list->totalLabel()->text(), u"Total: ₦1,234.50"_s);
        const QModelIndex first = list->model()->index(0);
        const QModelIndex second = list->model()->index(1);
        // The row's texts are read through the model's roles: +1 is the date line, +2 the amount
        // and +3 the receipt. Without a description the date stands alone, with no dot after it.
        QCOMPARE(first.data(Qt::UserRole + 1).toString(), u"2026-03-02 · PTA gift"_s);
        QCOMPARE(first.data(Qt::UserRole + 3).toString(), u"#RC-1"_s);
        QCOMPARE(second.data(Qt::UserRole + 1).toString(), u"2026-03-01"_s);
        QCOMPARE(second.data(Qt::UserRole + 2).toString(), u"₦-265.50"_s);
        QVERIFY(second.data(Qt::UserRole + 3).toString().isEmpty());
        const QImage picture = saveScreenshot(&rig.f.window, u"accounts_income_list"_s);
        // Checked on the picture, so it is the colour painted at the label that counts and not
        // only the one set on it.
        QVERIFY(showsColor(picture, &rig.f.window, list->totalLabel(), PaletteColors::kSuccess));
    }

    void failedListRetriesEveryKey() {
        AccountsRig rig;
        // The first read fails with a reason in its body and the second succeeds with no entries,
        // so the page must go from failure to empty.
        rig.f.backend.onSequence(
            "GET", kExpenseList,
            {FakeReply::json(500, R"({"message":"Books are closed."})"), FakeReply::json(entriesReply(Json::array()))});
        auto* list = rig.show(new ExpenseListScreen(*rig.f.container));
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Failure);
        auto* pane = qobject_cast<PullRefreshError*>(list->pager()->pageWidget(AsyncPager::Page::Failure));
        QVERIFY(pane);
        QCOMPARE(pane->title(), u"Books are closed."_s);
        pane->refresh();
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Empty);
        QCOMPARE(list->emptyLabel()->text(), u"No expense records for this filter."_s);
        // One failed read and one from refresh(): the failure was not repeated without being
        // asked.
        QCOMPARE(rig.sent("GET", kExpenseList).size(), 2);
        saveScreenshot(&rig.f.window, u"accounts_expense_list_empty"_s);
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("snack");
        // Counts the list reads up to the end, the first load included: 1 means the list was left
        // as it was, 2 that it was read again after the deletion.
        QTest::addColumn<int>("loads");
        QTest::newRow("cancel") << u"Cancel"_s << FakeReply::ok() << QString() << 1;
        QTest::newRow("deleted") << u"Delete"_s << FakeReply::ok() << u"Income deleted."_s << 2;
        // A reply without the success flag counts as a refusal even though it carries no error,
        // and with no reason in it the screen uses its own words.
        QTest::newRow("refused, fallback")
            << u"Delete"_s << FakeReply::json(R"({"status":"success"})") << u"Could not delete income."_s << 1;
    }
    void deleteAsksFirst() {
        QFETCH(QString, answer);
        QFETCH(FakeReply, reply);
        QFETCH(QString, snack);
        QFETCH(int, loads);
        AccountsRig rig;
        IncomeListScreen* list = rig.showOneIncome(reply);
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Content);
        // Only opens the question. The dialog's text repeats the entry's date, category and
        // amount, so the person can see which one would go.
        list->remove(list->model()->entries().first());
        AlertDialog* dialog = rig.dialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), u"Delete this income?"_s);
        QCOMPARE(dialog->text(), u"2026-03-02 · Donations · ₦1,500.00"_s);
        dialog->action(answer)->click();
        // An empty expected snack marks the "cancel" row. The event loop gets a turn first, so a
        // deletion sent in spite of the answer would be on record.
        if (snack.isEmpty()) {
            QTest::qWait(0);
            QVERIFY(rig.sent("DELETE", u"/admin/account/income/7"_s).isEmpty());
        } else {
            QTRY_COMPARE(rig.snack(), snack);
        }
        QTRY_COMPARE(rig.sent("GET", kIncomeList).size(), loads);
    }

    // A deletion that may have been made (its reply cut, or a gateway's failure) warns over the list, which is read
    // again, whatever that read ends in: the list's own failure shows in the list's place, not in the warning's.
    // The warning stays past a toast's time, until the next deletion.
    void deleteThatMayHaveBeenMadeWarnsOverTheList_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("rereadFails");
        QTest::addColumn<QString>("words");
        FakeReply cut = FakeReply::ok();
        // The connection closes before any reply, so the client cannot know whether the server
        // carried out the deletion.
        cut.drop = FakeReply::Drop::BeforeReply;
        QTest::newRow("reply cut, reread failed")
            << cut << true << u"The server closed the connection before the reply was complete."_s;
        QTest::newRow("bad gateway") << FakeReply::bytes("<html>Bad Gateway</html>", "text/html", 502) << false
                                     << u"The server is temporarily unavailable."_s;
    }
    void deleteThatMayHaveBeenMadeWarnsOverTheList() {
        using namespace std::chrono_literals;
        QFETCH(FakeReply, reply);
        QFETCH(bool, rereadFails);
        QFETCH(QString, words);
        AccountsRig rig;
        IncomeListScreen* list = rig.showOneIncome(reply);
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Content);
        // Replaced only after the first load has filled the list, so the failure falls on the
        // reread and there is still a row to delete.
        if (rereadFails) {
            rig.f.backend.on("GET", kIncomeList, FakeReply::bytes("<html>Bad Gateway</html>", "text/html", 502));
        }
        list->remove(list->model()->entries().first());
        AlertDialog* dialog = rig.dialog();
        QVERIFY(dialog);
        dialog->action(u"Delete"_s)->click();
        QTRY_VERIFY(list->writeWarning()->isVisible());
        // The client's own reason comes first, then a blank and the fixed sentence that the write
        // may have been made.
        QCOMPARE(list->writeWarning()->text(), words + u' ' + kWriteMayHaveBeenMade);
        QTRY_COMPARE(rig.sent("GET", kIncomeList).size(), 2);
        QTRY_COMPARE(list->pager()->page(), rereadFails ? AsyncPager::Page::Failure : AsyncPager::Page::Content);
        // Moves the rig's clock, so no real time is spent waiting. The empty snack shows that the
        // message was not also given as a toast.
        rig.f.clock->advance(6s);
        QVERIFY(list->writeWarning()->isVisible());
        QCOMPARE(rig.snack(), QString());
        // A further deletion is tried only where the list still shows its row.
        if (rereadFails) {
            return;
        }
        // The next deletion takes its place.
        rig.f.backend.on("DELETE", u"/admin/account/income/7"_s, FakeReply::ok());
        // This one succeeds, and the old warning must go with it: left standing, it would seem to
        // speak of the deletion just confirmed.
        list->remove(list->model()->entries().first());
        dialog = rig.dialog();
        QVERIFY(dialog);
        dialog->action(u"Delete"_s)->click();
        QTRY_COMPARE(rig.snack(), u"Income deleted."_s);
        QVERIFY(!list->writeWarning()->isVisible());
    }

    // A delete confirmed just before the list was left still reloads the book: the dashboard stops counting the
    // entry.
    void deleteEndingAfterTheListWasLeftReloadsTheDashboard() {
        AccountsRig rig;
        auto deleted = std::make_shared<std::atomic<bool>>(false);
        // The list and the dashboard both read this path, so one flag decides what each of them
        // sees before and after the deletion.
        rig.f.backend.on("GET", kIncomeList, [deleted](const RecordedRequest&) {
            return FakeReply::json(
                entriesReply(*deleted ? Json::array() : Json::array({incomeJson(7, "2026-03-02", "Donations", 1500)})));
        });
        rig.entries(kExpenseList, Json::array());
        FakeReply removed = FakeReply::ok();
        // The reply is kept back until releaseHeld(), which leaves time to change tabs while the
        // deletion is on its way.
        removed.held = true;
        rig.f.backend.on("DELETE", u"/admin/account/income/7"_s, removed);
        auto* home = rig.show(new AccountsHomeScreen(*rig.f.container));
        auto* list = qobject_cast<AccountListScreen*>(home->page());
        QVERIFY(list);
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Content);
        QTRY_COMPARE(labelText(home->strip()->figure(u"Income (mo)"_s)), u"₦1,500.00"_s);
        list->remove(list->model()->entries().first());
        AlertDialog* dialog = rig.dialog();
        QVERIFY(dialog);
        dialog->action(u"Delete"_s)->click();
        // Waits until the request has reached the backend. Changing tabs earlier could drop the
        // list before anything was sent, and the test would then check another case.
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        home->showTab(AccountsHomeScreen::Tab::Reports);

        // Set before the reply is released: the reload follows the reply, and with the flag still
        // false it could be given the old entry again.
        deleted->store(true);
        rig.f.backend.releaseHeld();
        QTRY_COMPARE(labelText(home->strip()->figure(u"Income (mo)"_s)), u"₦0.00"_s);
    }

    void formChecksComeFirst_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("categories");
        // In each row exactly one of the two errors is expected and the other is empty: a bad
        // amount is told at its field, a missing category in the box above the form's fields or
        // beside them, so a maintainer must keep the two apart.
        QTest::addColumn<QString>("fieldError");
        QTest::addColumn<QString>("boxError");
        const QString some = uR"(["Donations"])"_s;
        QTest::newRow("zero") << u"0"_s << some << u"Enter a positive amount"_s << QString();
        QTest::newRow("empty") << QString() << some << u"Enter a positive amount"_s << QString();
        QTest::newRow("two points") << u"1.2.3"_s << some << u"Enter a positive amount"_s << QString();
        QTest::newRow("no categories") << u"50"_s << u"[]"_s << QString() << u"Choose a category."_s;
    }
    void formChecksComeFirst() {
        QFETCH(QString, amount);
        QFETCH(QString, categories);
        QFETCH(QString, fieldError);
        QFETCH(QString, boxError);
        AccountsRig rig;
        // Takes the place of the rig's categories and has to come before the form is built, which
        // asks for them.
        rig.f.backend.on("GET", u"/admin/account/categories/income"_s,
                         FakeReply::json((u"{\"success\":true,\"categories\":"_s + categories + u'}').toUtf8()));
        auto* form = rig.show(new IncomeFormScreen(*rig.f.container, std::nullopt));
        // No categories still counts as loaded content, so the same wait serves both kinds of row;
        // what differs is the note shown in place of a choice.
        QTRY_COMPARE(form->categorySlot()->page(), AsyncPager::Page::Content);
        if (categories == u"[]"_s) {
            QVERIFY(!form->noCategories()->isHidden());
            QCOMPARE(form->noCategories()->text(), u"No categories available"_s);
        } else {
            pick(form->categoryDropDown(), u"Donations"_s);
        }
        typeInto(form->amountField(), amount);
        // Waits for save() to end, so the empty request list below means that the checks stopped
        // it and not that the request was still to come.
        QCoro::waitFor(form->save());
        QCOMPARE(form->amountField()->errorText(), fieldError);
        QCOMPARE(form->errorBox()->isHidden(), boxError.isEmpty());
        QCOMPARE(form->errorBox()->text(), boxError);
        QVERIFY(rig.sent("POST", u"/admin/account/income/create"_s).isEmpty());
    }

    void editedEntryKeepsItsOwnChoices() {
        AccountsRig rig;
        rig.f.backend.on("PUT", u"/admin/account/expense/4"_s, FakeReply::ok());
        // An entry at odds with the form in three ways: a date that cannot be read, a category the
        // server does not list, and a payment method that has to be put first among the choices.
        const AccountEntry entry{4, u"not a date"_s, u"Canteen"_s, u"Old text"_s, 2500, u"Mobile Money"_s, u"INV-1"_s};
        auto* form = rig.show(new ExpenseFormScreen(*rig.f.container, entry));
        QSignalSpy finished(form, &AccountFormScreen::finished);
        QCOMPARE(form->scaffold()->title(), u"Edit expense"_s);
        QCOMPARE(form->saveButton()->text(), u"Save changes"_s);
        QCOMPARE(form->amountField()->text(), u"2500.00"_s);
        // The unreadable date falls back to the rig's today, which is also the date sent on
        // saving.
        QCOMPARE(form->dateField()->text(), u"15/03/2026"_s);
        // Polled, since the server's two categories arrive after the form opens. The entry's own
        // comes before them and stays selected, so saving without touching it does not change the
        // category.
        QTRY_COMPARE(form->categoryDropDown()->items(), (QStringList{u"Canteen"_s, u"Salaries"_s, u"Repairs"_s}));
        QCOMPARE(form->categoryDropDown()->currentText(), u"Canteen"_s);
        QCOMPARE(form->methodDropDown()->items().first(), u"Mobile Money"_s);
        QCOMPARE(form->methodDropDown()->currentText(), u"Mobile Money"_s);
        saveScreenshot(&rig.f.window, u"accounts_expense_form"_s);
        // Blanks only and nothing at all are both sent as null, not as empty strings.
        form->descriptionField()->setText(u"  "_s);
        form->numberField()->setText(QString());
        QCoro::waitFor(form->save());
        const QList<RecordedRequest> sent = rig.sent("PUT", u"/admin/account/expense/4"_s);
        QCOMPARE(sent.size(), 1);
        // Compared as text, which fixes the order of the keys and shows the amount going out as a
        // number, 2500.0, although the field reads "2500.00".
        QCOMPARE(QString::fromUtf8(sent.first().body),
                 uR"({"date":"2026-03-15","category":"Canteen","description":null,"amount":2500.0,)"
                 uR"("payment_method":"Mobile Money","invoice_number":null})"_s);
        // The signal comes once, and its argument is true after a successful save.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
    }

    void failedSaveKeepsTheForm_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("server reason") << FakeReply::json(400, R"({"message":"Choose one of the categories."})")
                                       << u"Choose one of the categories."_s;
        // A reply without the success flag is a failure with no reason of its own, so the form's
        // own sentence is shown.
        QTest::newRow("fallback") << FakeReply::json(R"({"status":"success"})") << u"Could not create income."_s;
    }
    void failedSaveKeepsTheForm() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, error);
        AccountsRig rig;
        rig.f.backend.on("POST", u"/admin/account/income/create"_s, reply);
        auto* form = rig.show(new IncomeFormScreen(*rig.f.container, std::nullopt));
        QSignalSpy finished(form, &AccountFormScreen::finished);
        QCOMPARE(form->saveButton()->text(), u"Create income"_s);
        QTRY_COMPARE(form->categorySlot()->page(), AsyncPager::Page::Content);
        pick(form->categoryDropDown(), u"School Fees"_s);
        // The letter is dropped as it is typed and the rest kept: "12a50.5" becomes "1250.5".
        typeInto(form->amountField(), u"12a50.5"_s);
        QCOMPARE(form->amountField()->text(), u"1250.5"_s);
        QCoro::waitFor(form->save());
        QCOMPARE(form->errorBox()->text(), error);
        // After a failure the form can be sent again at once: the button works, the amount is
        // still there, and finished was not emitted, so nothing tells the opener to close it.
        QVERIFY(!form->isSaving());
        QVERIFY(form->saveButton()->isEnabled());
        QCOMPARE(form->amountField()->text(), u"1250.5"_s);
        QCOMPARE(finished.size(), 0);
        const Json body = bodyOf(rig.sent("POST", u"/admin/account/income/create"_s).first());
        // Sent as a number and not as the field's text. The payment method was not touched, so
        // "Cash" is the default for a new entry.
        QCOMPARE(body["amount"].get<double>(), 1250.5);
        QCOMPARE(body["payment_method"].get<std::string>(), "Cash");
    }

    void savedFormReloadsTheList() {
        AccountsRig rig;
        rig.entries(kIncomeList, Json::array());
        rig.f.backend.on("POST", u"/admin/account/income/create"_s, FakeReply::ok());
        // Bound before the form is opened, because openForm() puts the form on this router's
        // stack.
        Router& router = rig.f.bindRouter(u"/staff/home"_s);
        auto* list = rig.show(new IncomeListScreen(*rig.f.container));
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Empty);
        list->openForm(std::nullopt);
        QCOMPARE(router.entries().size(), 2);
        // The form is reached through the top entry of the stack, since openForm() does not hand
        // it back here; a page of another type fails the check below.
        auto* form = qobject_cast<IncomeFormScreen*>(router.entries().last().page.data());
        QVERIFY(form);
        QTRY_COMPARE(form->categorySlot()->page(), AsyncPager::Page::Content);
        pick(form->categoryDropDown(), u"Donations"_s);
        typeInto(form->amountField(), u"300"_s);
        QCoro::waitFor(form->save());
        // The saved form takes itself off the stack, leaving the first entry, and the list is then
        // read a second time.
        QCOMPARE(router.entries().size(), 1);
        QTRY_COMPARE(rig.sent("GET", kIncomeList).size(), 2);
        // Leaving the stack does not destroy the page, and no router view is there to do it, so
        // the test deletes the form.
        delete form;
    }

    // A new expense whose reply never came (cut, or later than the client waits) may have been recorded: the form
    // stays with what was typed and says so after the client's own words, and the list behind it is read again, so
    // that it shows whether the entry is there.
    void newEntryWhoseReplyNeverCameReadsTheListAgain_data() {
        QTest::addColumn<bool>("late");  // else the connection closes before any reply
        QTest::addColumn<QString>("shown");
        const QString warning = kWriteMayHaveBeenMade.toString();
        QTest::newRow("reply cut") << false
                                   << u"The server closed the connection before the reply was complete. "_s + warning;
        QTest::newRow("reply too late") << true << u"The server took too long to respond. "_s + warning;
    }
    void newEntryWhoseReplyNeverCameReadsTheListAgain() {
        using namespace std::chrono_literals;
        QFETCH(bool, late);
        QFETCH(QString, shown);
        // In the late case the reply stays held, so the client's limit of 2 seconds is what ends
        // the wait. In the other the limit is 20 seconds, long enough for the closed connection to
        // end it first.
        AccountsRig rig(true, late ? 2s : 20s);
        auto recorded = std::make_shared<std::atomic<bool>>(false);
        const Json entry{
            {"id", 7},       {"date", "2026-03-14"},     {"category", "Repairs"},    {"description", nullptr},
            {"amount", 450}, {"payment_method", "Cash"}, {"invoice_number", nullptr}};
        rig.f.backend.on("GET", kExpenseList, entriesOnceRecorded(recorded, entry));
        rig.f.backend.on("POST", u"/admin/account/expense/create"_s, [recorded, late](const RecordedRequest&) {
            // Set before the answer is decided: the server has made the entry in both cases, and
            // only the news of it is lost.
            recorded->store(true);
            FakeReply reply = FakeReply::ok();
            // One means per case: a late reply is held and never dropped, a cut one is dropped and
            // never held.
            reply.held = late;
            reply.drop = late ? FakeReply::Drop::None : FakeReply::Drop::BeforeReply;
            return reply;
        });
        Router& router = rig.f.bindRouter(u"/staff/home"_s);
        auto* list = rig.show(new ExpenseListScreen(*rig.f.container));
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Empty);
        // One read so far, so the count of 2 at the end can only come from the save.
        QCOMPARE(rig.sent("GET", kExpenseList).size(), 1);
        list->openForm(std::nullopt);
        auto* form = qobject_cast<ExpenseFormScreen*>(router.entries().last().page.data());
        QVERIFY(form);
        QTRY_COMPARE(form->categorySlot()->page(), AsyncPager::Page::Content);
        pick(form->categoryDropDown(), u"Repairs"_s);
        typeInto(form->amountField(), u"450"_s);
        QCoro::waitFor(form->save());

        QCOMPARE(form->errorBox()->text(), shown);
        QVERIFY(!form->isSaving());
        QCOMPARE(form->amountField()->text(), u"450"_s);
        // Still two entries: the form stays open over the list, unlike after a successful save.
        QCOMPARE(router.entries().size(), 2);
        // The request is not repeated by itself; a second POST could record the same expense
        // twice.
        QCOMPARE(rig.sent("POST", u"/admin/account/expense/create"_s).size(), 1);
        // The list goes from empty to filled behind the open form, which shows that the reread
        // took place after the server had recorded the entry.
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Content);
        QCOMPARE(rig.sent("GET", kExpenseList).size(), 2);
        QCOMPARE(list->model()->entries().size(), 1);
        QCOMPARE(list->model()->entries().first().id, 7);
        // Takes the form off the router's stack as the back button does, so no entry is left for a
        // page that is about to be deleted.
        Q_EMIT form->scaffold()->backRequested();
        delete form;
    }

    // An entry whose date carries a time is edited, and saved, on the day it was written with.
    void editedEntryKeepsItsDay_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("date alone") << u"2025-11-05"_s;
        QTest::newRow("midnight") << u"2025-11-05T00:00:00"_s;
        QTest::newRow("blank before the time") << u"2025-11-05 14:20:00"_s;
        QTest::newRow("UTC midnight") << u"2025-11-05T00:00:00Z"_s;
        // In a zone one hour ahead of UTC this moment is 00:30 on 6 November, so turning it into
        // local time would move the entry by a day. The expected day is the one written, the 5th.
        QTest::newRow("UTC, already the next day here") << u"2025-11-05T23:30:00.000Z"_s;
    }
    void editedEntryKeepsItsDay() {
        QFETCH(QString, stored);
        AccountsRig rig;
        rig.f.backend.on("PUT", u"/admin/account/income/9"_s, FakeReply::ok());
        const AccountEntry entry{9, stored, u"Donations"_s, std::nullopt, 100, u"Cash"_s, std::nullopt};
        auto* form = rig.show(new IncomeFormScreen(*rig.f.container, entry));
        // The day is read when the form is built, so it is checked before the categories arrive;
        // saving has to wait for them.
        QCOMPARE(form->date(), QDate(2025, 11, 5));
        QCOMPARE(form->dateField()->text(), u"05/11/2025"_s);
        QTRY_COMPARE(form->categorySlot()->page(), AsyncPager::Page::Content);
        QCoro::waitFor(form->save());
        const QList<RecordedRequest> sent = rig.sent("PUT", u"/admin/account/income/9"_s);
        QCOMPARE(sent.size(), 1);
        // Only the day goes back to the server, whatever time the stored text carried.
        QCOMPARE(bodyOf(sent.first())["date"].get<std::string>(), "2025-11-05");
    }

    // Back while the save is on its way: the page goes at once, and the entry the server then records still
    // reaches the list (and so the dashboard).
    void backDuringSaveStillReloads() {
        AccountsRig rig;
        auto recorded = std::make_shared<std::atomic<bool>>(false);
        rig.f.backend.on("GET", kIncomeList,
                         entriesOnceRecorded(recorded, incomeJson(5, "2026-03-10", "Donations", 300)));
        FakeReply created = FakeReply::ok();
        // Keeps the save unanswered until releaseHeld(), so the form can be left in the middle of
        // it.
        created.held = true;
        rig.f.backend.on("POST", u"/admin/account/income/create"_s, created);
        Router& router = rig.f.bindRouter(u"/staff/home"_s);
        auto* list = rig.show(new IncomeListScreen(*rig.f.container));
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Empty);
        list->openForm(std::nullopt);
        auto* form = qobject_cast<IncomeFormScreen*>(router.entries().last().page.data());
        QVERIFY(form);
        QTRY_COMPARE(form->categorySlot()->page(), AsyncPager::Page::Content);
        pick(form->categoryDropDown(), u"Donations"_s);
        typeInto(form->amountField(), u"300"_s);
        // Clicked and not awaited: waiting for save() here would block on a reply that is released
        // only further down.
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        // The request must be with the backend before the form goes, or there would be no save
        // left to finish.
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        Q_EMIT form->scaffold()->backRequested();
        QCOMPARE(router.entries().size(), 1);
        delete form;  // as the router's view does with a page taken off the stack

        // Set before the reply is released, so the read that follows the save finds the entry.
        recorded->store(true);
        rig.f.backend.releaseHeld();
        // The form is already deleted, so what brings the list from empty to filled does not
        // depend on the form being alive.
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Content);
        QCOMPARE(list->model()->entries().size(), 1);
        QCOMPARE(list->model()->entries().first().id, 5);
    }

    // What each way of acting on a row does: a click or Enter edits it; holding the mouse button on it, a right
    // click or Delete asks to delete it, and the release that ends a hold edits nothing. The tooltip names them.
    void rowGestures_data() {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("asksToDelete");
        QTest::newRow("click") << u"click"_s << false;
        QTest::newRow("Enter") << u"enter"_s << false;
        QTest::newRow("hold") << u"hold"_s << true;
        QTest::newRow("right-click") << u"right-click"_s << true;
        QTest::newRow("Delete") << u"delete"_s << true;
    }
    void rowGestures() {
        QFETCH(QString, gesture);
        QFETCH(bool, asksToDelete);
        AccountsRig rig;
        rig.entries(kIncomeList, Json::array({incomeJson(7, "2026-03-02", "Donations", 1500)}));
        Router& router = rig.f.bindRouter(u"/staff/home"_s);
        auto* list = rig.show(new IncomeListScreen(*rig.f.container));
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Content);
        const QModelIndex first = list->model()->index(0);
        QListView* view = list->listView();
        // Mouse events go to the viewport, which is where an item view receives them, and
        // visualRect() gives positions in the viewport's coordinates.
        QWidget* rows = view->viewport();
        const QPoint at = view->visualRect(first).center();
        if (gesture == u"click"_s) {
            QTest::mouseClick(rows, Qt::LeftButton, {}, at);
        } else if (gesture == u"hold"_s) {
            QTest::mousePress(rows, Qt::LeftButton, {}, at);
            // The hold is timed by the rig's clock, so moving it by the platform's press-and-hold
            // interval completes the gesture without a real wait. The dialog must be open before
            // the button is released.
            rig.f.clock->advance(std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval()));
            QVERIFY(rig.dialog());
            QTest::mouseRelease(rows, Qt::LeftButton, {}, at);
        } else if (gesture == u"right-click"_s) {
            // The context-menu event is sent directly to the viewport, with the point in both
            // local and global coordinates.
            QContextMenuEvent menu(QContextMenuEvent::Mouse, at, rows->mapToGlobal(at));
            QCoreApplication::sendEvent(rows, &menu);
        } else {
            // The keys act on the current row of the focused view, so both have to be set before
            // the key is sent.
            view->setFocus();
            view->setCurrentIndex(first);
            QTest::keyClick(view, gesture == u"enter"_s ? Qt::Key_Return : Qt::Key_Delete);
        }
        if (asksToDelete) {
            AlertDialog* dialog = rig.dialog();
            QVERIFY(dialog);
            QCOMPARE(dialog->title(), u"Delete this income?"_s);
            // Gives a form opened by the release or the key the chance to appear before the stack
            // is counted.
            QCoreApplication::processEvents();
            QCOMPARE(router.entries().size(), 1);
            // Cancelled because the rig has no answer registered for a deletion; only the question
            // is checked here.
            dialog->action(u"Cancel"_s)->click();
        } else {
            QCOMPARE(router.entries().size(), 2);
            QVERIFY(qobject_cast<IncomeFormScreen*>(router.entries().last().page.data()));
            QVERIFY(!rig.f.openDialog());
            // The page on the stack is not owned by a router view here, so the test deletes it.
            delete router.entries().last().page.data();
        }
        QCOMPARE(first.data(Qt::ToolTipRole).toString(),
                 u"Click or press Enter to edit. Hold the mouse button, right-click or press Delete to delete."_s);
    }

    // The row that has the focus shows the kit's ring, 2 px along its edge, where it had a thin line; the others
    // none.
    void entryRowShowsTheFocus() {
        AccountsRig rig;
        rig.entries(kIncomeList, Json::array({incomeJson(7, "2026-03-02", "Donations", 1500),
                                              incomeJson(8, "2026-03-03", "School Fees", 2500)}));
        auto* list = rig.show(new IncomeListScreen(*rig.f.container));
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Content);
        QListView* view = list->listView();
        // The two outer pixels of the row's leading edge.
        const auto edge = [view](int row) {
            const QImage picture = view->viewport()->grab(view->visualRect(view->model()->index(row, 0))).toImage();
            const int y = picture.height() / 2;
            return QList<QRgb>{picture.pixel(0, y), picture.pixel(1, y)};
        };
        // Two pixels of the ring's colour, one for each pixel of its width. A thin line of one
        // pixel in that colour would still differ from this list.
        const QList<QRgb> ring(2, focusMark::color().rgb());
        // The row is made current but the view has no focus, so the ring must depend on the focus
        // and not on the row being current.
        view->setCurrentIndex(view->model()->index(0, 0));
        view->clearFocus();
        QVERIFY(edge(0) != ring);
        view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(view->hasFocus());
        QCOMPARE(edge(0), ring);
        QVERIFY(edge(1) != ring);
        saveScreenshot(list, u"accounts_list_row_focused"_s);
    }

    // The floating "New income" and "New expense" are in the Tab order at both window sizes: Tab from the list and
    // Shift+Tab from the top of the page reach them, moving as the application's root view moves the focus.
    void newEntryButtonIsReachedByTab_data() {
        // The tab travels as an int and is cast back to the enum when used, so the enum needs no
        // registration as a metatype.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QSize>("size");
        QTest::newRow("income, 1280x800") << int(AccountsHomeScreen::Tab::Income) << QSize(1280, 800);
        QTest::newRow("expense, 1280x800") << int(AccountsHomeScreen::Tab::Expense) << QSize(1280, 800);
        QTest::newRow("income, 400x600") << int(AccountsHomeScreen::Tab::Income) << QSize(400, 600);
        QTest::newRow("expense, 400x600") << int(AccountsHomeScreen::Tab::Expense) << QSize(400, 600);
    }
    void newEntryButtonIsReachedByTab() {
        QFETCH(int, tab);
        QFETCH(QSize, size);
        AccountsRig rig;
        // One entry in each book, so whichever tab is opened ends on the content page that the
        // test waits for.
        rig.entries(kIncomeList, Json::array({incomeJson(1, "2026-03-02", "School Fees", 5000)}));
        rig.entries(kExpenseList, Json::array({incomeJson(2, "2026-03-03", "Repairs", 700)}));
        rig.f.window.resize(size);
        Router& router = rig.f.bindRouter(u"/staff/home"_s);
        auto* home = rig.show(new AccountsHomeScreen(*rig.f.container));
        home->showTab(AccountsHomeScreen::Tab(tab));
        auto* list = qobject_cast<AccountListScreen*>(home->page());
        QVERIFY(list);
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Content);
        // The layouts are settled before the walk, because where the focus moves is asked of the
        // window as it stands.
        runPendingLayouts();
        rig.f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        Button* button = list->newButton();
        QCOMPARE(button->text(), tab == int(AccountsHomeScreen::Tab::Income) ? u"New income"_s : u"New expense"_s);
        // Moves the focus one step at a time, up to 30 steps. The limit ends the walk if the
        // button is never reached, and the comparison after it then fails instead of looping for
        // ever.
        const auto reach = [&](QWidget* from, bool next) {
            from->setFocus(Qt::OtherFocusReason);
            for (int press = 0; press < 30 && QApplication::focusWidget() != button; ++press) {
                QWidget* to = visualFocusTarget(&rig.f.window, QApplication::focusWidget(), next);
                QVERIFY2(to, "nothing takes the focus");
                to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            }
            QCOMPARE(QApplication::focusWidget(), button);
        };
        // Forwards from the list and backwards from the dashboard's row, since being reachable in
        // one direction does not prove the other.
        reach(list->listView(), true);
        reach(home->strip()->row(), false);
        // Reached, it opens the new entry's form with the keyboard.
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(router.entries().size(), 2);
        QWidget* form = router.entries().last().page.data();
        QVERIFY(tab == int(AccountsHomeScreen::Tab::Income) ? qobject_cast<IncomeFormScreen*>(form) != nullptr
                                                            : qobject_cast<ExpenseFormScreen*>(form) != nullptr);
        // The button must open a blank form for a new entry, not the edit form that a row opens.
        QVERIFY(!qobject_cast<AccountFormScreen*>(form)->isEdit());
        delete form;  // as the router's view does with a page taken off the stack
    }

    // The lists fit the window: no sideways scrolling, and every text whole or ending in "…".
    void listsFitTheWindow_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QSize>("size");
        QTest::newRow("income, 1280x800") << int(AccountsHomeScreen::Tab::Income) << QSize(1280, 800);
        QTest::newRow("expense, 1280x800") << int(AccountsHomeScreen::Tab::Expense) << QSize(1280, 800);
        QTest::newRow("income, 400x600") << int(AccountsHomeScreen::Tab::Income) << QSize(400, 600);
    }
    void listsFitTheWindow() {
        QFETCH(int, tab);
        QFETCH(QSize, size);
        AccountsRig rig;
        Json entries = Json::array();
        // Forty rows are there to overflow the list, with long descriptions and amounts that grow
        // from 1,234,567.50 to 49,382,700.00, so that the texts compete for the width.
        for (int i = 1; i <= 40; ++i) {
            entries.push_back(incomeJson(i, "2026-03-02", "School Fees", 1234567.5 * i,
                                         "Second instalment of the term's fees, paid at the bursary counter",
                                         "RC-2026-000" + std::to_string(i)));
        }
        rig.entries(kIncomeList, entries);
        rig.entries(kExpenseList, entries);
        rig.f.window.resize(size);
        auto* home = rig.show(new AccountsHomeScreen(*rig.f.container));
        home->showTab(AccountsHomeScreen::Tab(tab));
        auto* list = qobject_cast<AccountListScreen*>(home->page());
        QVERIFY(list);
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Content);
        // The vertical bar takes width from the rows, so the fit is judged only once it is
        // showing.
        QTRY_VERIFY(list->listView()->verticalScrollBar()->isVisible());
        // The layouts the filling set off (the dashboard's figures too).
        runPendingLayouts();
        QVERIFY(!list->listView()->horizontalScrollBar()->isVisible());
        saveScreenshot(&rig.f.window, u"accounts_list_fit_"_s + QString::fromLatin1(QTest::currentDataTag()));
        // Looks through the whole window, the dashboard and the tabs included, and the failure
        // message lists each cut text on its own line.
        const QStringList cut = textsCutWithoutEllipsis(&rig.f.window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    void dashboardFigures_data() {
        QTest::addColumn<FakeReply>("incomes");
        QTest::addColumn<FakeReply>("expenses");
        QTest::addColumn<QStringList>("month");  // income, expense, net
        QTest::addColumn<QColor>("netColour");
        QTest::addColumn<QStringList>("year");
        QTest::addColumn<int>("recentLines");
        const FakeReply income =
            FakeReply::json(entriesReply(Json::array({incomeJson(1, "2026-03-02", "Fees", 50000)})));
        // This row has no description, payment method or invoice number, so the dashboard has to
        // count an entry without them.
        const FakeReply expense = FakeReply::json(entriesReply(
            Json::array({Json{{"id", 2}, {"date", "2026-03-02"}, {"category", "Salaries"}, {"amount", 80000}}})));
        const FakeReply none = FakeReply::json(entriesReply(Json::array()));
        // The net is income less expense, 50,000 - 80,000 = -30,000, and a negative one has a
        // colour of its own.
        QTest::newRow("negative net") << income << expense
                                      << QStringList{u"₦50,000.00"_s, u"₦80,000.00"_s, u"₦-30,000.00"_s}
                                      << QColor(kAccountNegativeNet)
                                      << QStringList{u"₦50,000.00"_s, u"₦80,000.00"_s, u"₦-30,000.00"_s} << 2;
        // When one book fails, the other's figure still stands, but the net shows a dash too,
        // since it cannot be worked out from one side. It keeps the ordinary colour, and the one
        // income entry is still listed as recent.
        QTest::newRow("expense failed") << income << FakeReply::json(500, "{}")
                                        << QStringList{u"₦50,000.00"_s, u"—"_s, u"—"_s}
                                        << QColor(PaletteColors::kStaffBlue)
                                        << QStringList{u"₦50,000.00"_s, u"—"_s, u"—"_s} << 1;
        // An empty book is a real zero and not a dash: the dash is kept for figures that could not
        // be read.
        QTest::newRow("no entries") << none << none << QStringList{u"₦0.00"_s, u"₦0.00"_s, u"₦0.00"_s}
                                    << QColor(PaletteColors::kStaffBlue)
                                    << QStringList{u"₦0.00"_s, u"₦0.00"_s, u"₦0.00"_s} << 0;
    }
    void dashboardFigures() {
        QFETCH(FakeReply, incomes);
        QFETCH(FakeReply, expenses);
        QFETCH(QStringList, month);
        QFETCH(QColor, netColour);
        QFETCH(QStringList, year);
        QFETCH(int, recentLines);
        AccountsRig rig;
        rig.f.backend.on("GET", kIncomeList, incomes);
        rig.f.backend.on("GET", kExpenseList, expenses);
        auto* strip = rig.show(new AccountDashboardStrip(*rig.f.container));
        // Both month queries settled.
        QTRY_COMPARE(rig.sent("GET", kExpenseList).size(), 1);
        QTRY_COMPARE(labelText(strip->figure(u"Income (mo)"_s)), month[0]);
        QTRY_COMPARE(labelText(strip->figure(u"Expense (mo)"_s)), month[1]);
        QCOMPARE(labelText(strip->figure(u"Net"_s)), month[2]);
        QCOMPARE(strip->figure(u"Net"_s)->palette().color(QPalette::WindowText), netColour);
        // Only the month is asked for while closed.
        QCOMPARE(rig.sent("GET", kIncomeList).size(), 1);
        // The month runs from its first day to the rig's today, 1 to 15 March 2026, and not to the
        // month's end.
        QCOMPARE(rig.sent("GET", kIncomeList).first().rawQuery,
                 QByteArray("limit=10000&offset=0&start_date=2026-03-01&end_date=2026-03-15"));
        saveScreenshot(strip, u"accounts_strip_collapsed_"_s + QString::fromLatin1(QTest::currentDataTag()));
        QTest::mouseClick(strip->row(), Qt::LeftButton);
        QVERIFY(strip->isExpanded());
        // The yearly figures are polled for because they are requested only when the strip is
        // opened.
        QTRY_COMPARE(labelText(strip->figure(u"YTD Income"_s)), year[0]);
        QTRY_COMPARE(labelText(strip->figure(u"YTD Expense"_s)), year[1]);
        QCOMPARE(labelText(strip->figure(u"YTD Net"_s)), year[2]);
        QTRY_COMPARE(strip->recentLines().size(), recentLines);
        // With nothing recent to list, the heading goes as well, so it does not stand over an
        // empty space.
        QCOMPARE(strip->recentHeading()->isHidden(), recentLines == 0);
        // One read for the month while closed and two more after opening. A change in this number
        // means that the strip asks for more or less than before.
        QCOMPARE(rig.sent("GET", kIncomeList).size(), 3);
        saveScreenshot(strip, u"accounts_strip_expanded_"_s + QString::fromLatin1(QTest::currentDataTag()));
    }

    // The strip's row opens with the keys once it has the focus, so the focus shows on it: the kit's ring along
    // its edge, gone again when the focus leaves.
    void dashboardRowShowsTheFocus() {
        AccountsRig rig;
        auto* strip = rig.show(new AccountDashboardStrip(*rig.f.container));
        QWidget* row = strip->row();
        // Reads the second pixel from the left at half height, which lies within the ring when it
        // is drawn. It takes a new picture at each call, so the three checks see the row as it is
        // at that moment.
        const auto edge = [&] {
            const QImage picture = row->grab().toImage();
            return picture.pixel(1, picture.height() / 2);
        };
        const QRgb mark = focusMark::color().rgb();
        QVERIFY(edge() != mark);
        row->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(row->hasFocus());
        QCOMPARE(edge(), mark);
        row->clearFocus();
        QVERIFY(edge() != mark);
    }
};

// Supplies main() with a QApplication, which the widgets need; the .moc include follows because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestAccountScreens)
#include "tst_account_screens.moc"
