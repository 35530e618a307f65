// The parent workspace's shared screen pieces: the money, date and time texts, the refresh runner, the error
// box, and RefreshableAsync's views, its keeping of what is shown during a reload, and its reset of the parent
// repository after a failure (left alone while a payment is under way).

#include <QLabel>
#include <QtTest>

#include "core/api/api_client.h"
#include "core/auth/auth_providers.h"
#include "core/ui/async_pager.h"
#include "core/ui/button.h"
#include "core/ui/error_pane.h"
#include "shells/parent/data/parent_providers.h"
#include "shells/parent/fee_controller_provider.h"
#include "shells/parent/widgets/parent_ui.h"
#include "shells/parent/widgets/refreshable_async.h"
#include "tests/support/fake_backend.h"

using namespace Qt::StringLiterals;
using namespace zorvi;

// The views table keeps lists of these values in a column, and QFETCH gets them back through Qt's
// meta-type system.
Q_DECLARE_METATYPE(zorvi::AsyncValue<QString>)

namespace {

// The co_return is never reached but makes this a coroutine. The exception is therefore stored in
// the task and thrown when the task is awaited; without it, the call itself would throw.
QCoro::Task<> failing() {
    throw std::runtime_error("no network");
    co_return;
}

// The counter is a parameter because parameters are copied into the coroutine's frame, while the
// captures of a coroutine lambda live in the lambda object and can be gone before it resumes. The
// int must outlive the task.
QCoro::Task<> countingRefresh(int* runs) {
    ++*runs;
    co_return;
}

// A content page that names the value it was built from.
QWidget* contentOf(const QString& value) {
    auto* label = new QLabel(value);
    label->setObjectName(u"content"_s);
    return label;
}

// Folds the visible page and its text into one string, so a table row can state both. The content
// cast is unchecked and holds only for views whose content was built by contentOf.
QString shownText(RefreshableAsync& view) {
    switch (view.pager()->page()) {
        case AsyncPager::Page::Loading:
            return u"loading"_s;
        case AsyncPager::Page::Failure:
            return u"failure: "_s + view.errorPane()->title();
        case AsyncPager::Page::Content:
            return u"content: "_s + qobject_cast<QLabel*>(view.content())->text();
        case AsyncPager::Page::Empty:
            break;
    }
    return u"empty"_s;
}

}  // namespace

class TstParentWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void formatNaira_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << u"₦0.00"_s;
        // Both steps at once: 1234567.891 is cut to two decimals as 1234567.89, and the whole part
        // is grouped in threes.
        QTest::newRow("grouped, to the nearest hundredth") << 1234567.891 << u"₦1,234,567.89"_s;
        QTest::newRow("negative keeps its sign after the naira") << -50.0 << u"₦-50.00"_s;
        // Rounding has to come before grouping: 999.999 becomes 1000.00, which needs a separator
        // that 999 does not.
        QTest::newRow("rounding carries into the thousands") << 999.999 << u"₦1,000.00"_s;
        // 18.125 has an exact binary form, so this is a true half. Rounding halves to even would
        // give 18.12.
        QTest::newRow("a half rounds away from zero") << 18.125 << u"₦18.13"_s;
    }
    void formatNaira() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        // The qualification is needed because the test slot of the same name hides the function
        // inside this class.
        QCOMPARE(zorvi::formatNaira(amount), text);
    }

    // TZ is Africa/Lagos (UTC+1) in the test environment.
    void prettyDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withTime");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << QString() << false << QString();
        QTest::newRow("blank") << u"   "_s << true << QString();
        // The leading blank is expected back as well, so text that cannot be parsed is returned as
        // it came and not trimmed.
        QTest::newRow("not a date, unchanged") << u" pending"_s << true << u" pending"_s;
        QTest::newRow("a bare date never shows a time") << u"2024-03-05"_s << true << u"5 Mar 2024"_s;
        QTest::newRow("date and time") << u"2024-03-05T14:07:00"_s << true << u"5 Mar 2024, 2:07 PM"_s;
        QTest::newRow("date and time, date only asked") << u"2024-03-05T14:07:00"_s << false << u"5 Mar 2024"_s;
        QTest::newRow("a space for the T, a fraction")
            << u"2024-03-05 09:30:00.123456"_s << true << u"5 Mar 2024, 9:30 AM"_s;
        // 23:30 UTC is 00:30 local, so the date moves on by a day and the hour 0 is shown as 12
        // AM.
        QTest::newRow("UTC turns local") << u"2024-03-05T23:30:00Z"_s << true << u"6 Mar 2024, 12:30 AM"_s;
        // 14:07 at +03:00 is 11:07 UTC, which is 12:07 local.
        QTest::newRow("an offset turns local") << u"2024-03-05T14:07:00+03:00"_s << true << u"5 Mar 2024, 12:07 PM"_s;
        // With no zone in the text the time is taken as local already, so 08:00 stays 8:00 AM.
        QTest::newRow("trimmed before parsing") << u" 2024-12-25T08:00:00 "_s << true << u"25 Dec 2024, 8:00 AM"_s;
    }
    void prettyDate() {
        QFETCH(QString, text);
        QFETCH(bool, withTime);
        QFETCH(QString, shown);
        QCOMPARE(zorvi::prettyDate(text, withTime), shown);
    }

    void prettyTime_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("seconds ignored") << u"07:05:00"_s << u"7:05 AM"_s;
        QTest::newRow("afternoon, blanks around") << u" 13:30 "_s << u"1:30 PM"_s;
        QTest::newRow("midnight") << u"0:00"_s << u"12:00 AM"_s;
        // Minutes need two digits; a text that does not fit is handed back and not completed to
        // 7:05.
        QTest::newRow("one-digit minutes, unchanged") << u"7:5"_s << u"7:5"_s;
        QTest::newRow("a word, unchanged") << u"noon"_s << u"noon"_s;
    }
    void prettyTime() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(zorvi::prettyTime(text), shown);
    }

    // Covers both ways a refresh can fail. The first task carries its exception until awaited; the
    // second lambda has no co_return, so it is a plain function that throws before any task
    // exists. waitFor rethrows what a task carries, so anything safeRefresh let through would fail
    // the test. The last call checks that a working refresh still runs, exactly once.
    void safeRefreshSwallowsFailures() {
        QCoro::waitFor(safeRefresh(&failing));
        QCoro::waitFor(safeRefresh([]() -> QCoro::Task<> { throw std::logic_error("at once"); }));
        int runs = 0;
        QCoro::waitFor(safeRefresh([&runs] { return countingRefresh(&runs); }));
        QCOMPARE(runs, 1);
    }

    void miniErrorShowsTheLoadersTextAndRetries() {
        int retries = 0;
        // The banner is created without a parent, so the test owns it and frees it.
        std::unique_ptr<Banner> box(miniError(u"Could not reach the server."_s, [&retries] { ++retries; }));
        QCOMPARE(box->text(), u"Could not reach the server."_s);
        auto* retry = box->findChild<Button*>();
        QVERIFY(retry);
        QCOMPARE(retry->text(), u"Retry"_s);
        QTest::mouseClick(retry, Qt::LeftButton);
        QCOMPARE(retries, 1);
        // An empty text selects the general message. The empty callback is accepted too, and is
        // never invoked here as this box is not clicked.
        std::unique_ptr<Banner> generic(miniError(QString(), {}));
        QCOMPARE(generic->text(), u"Something went wrong. Please try again."_s);
    }

    // What the view shows after each value in turn: a reload or refresh keeps what is on screen; a value
    // carried over from other inputs (another account's) is never what a new view starts with.
    void refreshableAsyncViews_data() {
        using V = AsyncValue<QString>;
        QTest::addColumn<QList<V>>("values");
        QTest::addColumn<QString>("shown");
        const V a = V::data(u"A"_s);
        const V failed = V::error(u"Server down"_s);
        QTest::newRow("first load: spinner") << QList<V>{V::loading()} << u"loading"_s;
        QTest::newRow("loaded") << QList<V>{V::loading(), a} << u"content: A"_s;
        // toLoading(false) marks a refresh for the same inputs, toLoading(true) a reload because
        // the inputs changed. A view that already shows something treats both alike; the last two
        // rows show where they differ.
        QTest::newRow("a refresh keeps the content") << QList<V>{a, a.toLoading(false)} << u"content: A"_s;
        QTest::newRow("a reload keeps the content") << QList<V>{a, a.toLoading(true)} << u"content: A"_s;
        QTest::newRow("a reload keeps the failure")
            << QList<V>{failed, failed.toLoading(true)} << u"failure: Server down"_s;
        QTest::newRow("reloaded to a new value") << QList<V>{a, a.toLoading(true), V::data(u"B"_s)} << u"content: B"_s;
        QTest::newRow("a failure's own text") << QList<V>{V::loading(), failed} << u"failure: Server down"_s;
        QTest::newRow("a failure without text")
            << QList<V>{V::error(QString())} << u"failure: Something went wrong. Please try again."_s;
        QTest::newRow("new view, refreshing value: the value") << QList<V>{a.toLoading(false)} << u"content: A"_s;
        // The same value as in the reload row above, but this view has never shown A. With nothing
        // on screen to keep, the carried-over A must not appear, so the result is the spinner.
        QTest::newRow("new view, value of other inputs: spinner") << QList<V>{a.toLoading(true)} << u"loading"_s;
    }
    void refreshableAsyncViews() {
        QFETCH(QList<AsyncValue<QString>>, values);
        QFETCH(QString, shown);
        ProviderContainer container;
        RefreshableAsync view(container, {}, {});
        // All values go to one view in order, because what it shows depends on what it showed
        // before and not on the last value alone.
        for (const AsyncValue<QString>& value : values) {
            view.setValue(value, &contentOf);
        }
        QCOMPARE(shownText(view), shown);
        // The hint and the button label belong to the failure page, so they are checked only for
        // rows that end there.
        if (view.pager()->page() == AsyncPager::Page::Failure) {
            QStringList texts;
            for (const QLabel* label : view.errorPane()->findChildren<QLabel*>()) {
                texts.append(label->text());
            }
            QVERIFY(texts.contains(u"Pull down to refresh, or tap Try again."_s));
            QCOMPARE(view.errorPane()->actionButton()->text(), u"Try again"_s);
        }
    }

    // "Try again" and the refresh action recreate the repository after a failure, and only then; the retry
    // and refresh work of the screen runs either way.
    void resetAfterFailure_data() {
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("recreated");
        QTest::newRow("after a failure") << true << true;
        QTest::newRow("with a value shown") << false << false;
    }
    void resetAfterFailure() {
        QFETCH(bool, failed);
        QFETCH(bool, recreated);
        // No backend is started for this test: it counts callbacks and compares repository
        // instances, and needs the client and the session only so that the repository can be
        // built.
        ProviderContainer container(
            {apiClientProvider.overrideWithValue(std::make_shared<ApiClient>(
                 QUrl(u"http://127.0.0.1:9"_s), ApiClient::UnauthorizedHandler{}, ApiClient::TokenReader{})),
             authSessionProvider.overrideWithValue(AuthSession())});
        int retries = 0;
        int refreshes = 0;
        RefreshableAsync view(
            container, [&refreshes] { return countingRefresh(&refreshes); }, [&retries] { ++retries; });
        view.setValue(failed ? AsyncValue<QString>::error(u"Server down"_s) : AsyncValue<QString>::data(u"A"_s),
                      &contentOf);

        // Reading it now creates the instance that the one read after retry() is compared with.
        auto repository = container.read(parentRepositoryProvider);
        view.retry();
        QCOMPARE(retries, 1);
        QCOMPARE(container.read(parentRepositoryProvider) != repository, recreated);

        // Read again because retry() may have replaced it; refresh() must be measured against the
        // current instance. No new value is set in between, so after a failure the view still
        // shows the error and the second reset is expected too.
        repository = container.read(parentRepositoryProvider);
        QCoro::waitFor(view.refresh());
        QCOMPARE(refreshes, 1);
        QCOMPARE(container.read(parentRepositoryProvider) != repository, recreated);
    }

    // While a payment is being started the repository and the payment controller stay, failure or not.
    void aPaymentUnderWayKeepsTheRepository() {
        test::FakeBackend backend;
        backend.start();
        test::FakeReply held = test::FakeReply::ok();
        // The held reply leaves the payment's first request unanswered, which keeps the controller
        // in its Initiating phase for as long as the checks need.
        held.held = true;
        backend.on("POST", u"/admin/fee/paystack/init"_s, held);
        ProviderContainer container(
            {apiClientProvider.overrideWithValue(std::make_shared<ApiClient>(
                 backend.baseUrl(), ApiClient::UnauthorizedHandler{}, ApiClient::TokenReader{})),
             authSessionProvider.overrideWithValue(AuthSession())});
        const auto controller = container.read(feeControllerProvider.controller());
        // The coroutine runs at once up to its first suspension, so the phase can be checked on
        // the next line. The task is kept so that it can be awaited at the end.
        QCoro::Task<> starting = controller->startPayment(5, 5000.0, u"School Fees"_s);
        QCOMPARE(container.read(feeControllerProvider).phase, PayFlowPhase::Initiating);

        int retries = 0;
        RefreshableAsync view(container, {}, [&retries] { ++retries; });
        // The same failure that makes the repository be recreated in resetAfterFailure, so the
        // payment is what makes the difference here.
        view.setValue(AsyncValue<QString>::error(u"Server down"_s), &contentOf);
        const auto repository = container.read(parentRepositoryProvider);
        view.retry();
        // The view was given no refresh work, so this also shows that refresh() finishes with an
        // empty callback.
        QCoro::waitFor(view.refresh());
        QCOMPARE(retries, 1);
        QCOMPARE(container.read(parentRepositoryProvider), repository);
        // The controller carries the running payment, so it has to remain the very same object.
        QCOMPARE(container.read(feeControllerProvider.controller()), controller);
        // Exactly one request: neither the retry nor the refresh started the payment a second
        // time. The wait also runs the event loop, which lets the request reach the backend.
        QTRY_COMPARE(backend.requests("POST", u"/admin/fee/paystack/init"_s).size(), 1);
        // Has to come before the wait below, since the payment task cannot finish while its reply
        // is held. Waiting for it keeps the coroutine from outliving the container and the backend
        // it uses.
        backend.releaseHeld();
        QCoro::waitFor(std::move(starting));
    }
};

QTEST_MAIN(TstParentWidgets)
#include "tst_parent_widgets.moc"
