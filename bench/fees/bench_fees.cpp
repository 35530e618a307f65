// Figures of the all-fees list: 5,000 fee records served by the fake backend, timed from the parsed reply reaching
// the records' loader to the summary and the list laid out and painted, next to a QTableView over a QStandardItemModel
// filled with the same rows; and the time of the transaction export of those records. Offscreen.
//   bench_fees

#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>
#include <vector>

#include "bench/screen_bench.h"
#include "core/desktop/desktop_providers.h"
#include "core/platform/platform_providers.h"
#include "core/ui/async_pager.h"
#include "core/ui/snack_bar_host.h"
#include "shells/staff/data/finance/fee_exports.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/fees/all_fees_screen.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_clock.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;
using zorvi::bench::median;
using zorvi::bench::settle;

namespace {

// Sets the length of the served list. The plain table takes its row count from the fetched records
// instead.
constexpr int kRecords = 5000;
// Also the number of opened files expected at the end, since a round runs one export.
constexpr int kRounds = 7;

// Builds the reply in memory. Student ids run from 1 to 1200 and then start again, so records 0,
// 1200, 2400, 3600 and 4800 all belong to student 1.
QByteArray feeReply() {
    Json data = Json::array();
    for (int i = 0; i < kRecords; ++i) {
        const int student = 1 + i % 1200;
        // One record in four is unpaid, in step with the status below; the others pay 5000 to
        // 7000. For i = 5 that is 5000 + 250 * 5 = 6250.
        const double paid = i % 4 == 0 ? 0 : 5000 + 250 * (i % 9);
        // Balances fall on both sides of zero. For i = 1, 85000 - 5250 * 2 = 74500; for i = 11,
        // 85000 - 5500 * 3 - 90000 = -21500. The offsets of 10 keep days (10 to 28) and minutes
        // (10 to 59) at two digits without padding.
        data.push_back(Json{{"id", i + 1},
                            {"student_id", student},
                            {"student_name", "Student, No. " + std::to_string(student)},
                            {"class_name", "JS" + std::to_string(1 + i % 3)},
                            {"term", "Second Term"},
                            {"session", "2025/2026"},
                            {"term_total", 85000},
                            {"old_balance", 85000},
                            {"new_balance", 85000 - paid * (1 + i % 3) - (i % 11 == 0 ? 90000 : 0)},
                            {"amount_paid", paid},
                            {"payment_date", "2026-01-" + std::to_string(10 + i % 19)},
                            {"payment_time", "10:15:00"},
                            {"status", i % 4 == 0 ? "Unpaid" : "Partially Paid"},
                            {"payment_method", "Cash"},
                            {"payment_purpose", "School fees"},
                            {"created_at", "2026-01-10T09:" + std::to_string(10 + i % 50) + ":00"}});
    }
    return QByteArray::fromStdString(Json{{"success", true}, {"data", data}}.dump());
}

}  // namespace

int main(int argc, char** argv) {
    zorvi::bench::BenchApplication app(argc, argv);
    // Sends standard locations to Qt's test folders, so the run stays out of the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    auto opener = std::make_shared<FakeFileOpener>();
    auto folders = std::make_shared<TestFolders>();
    auto clock = std::make_shared<TestClock>();
    SessionRig rig(makeSession(u"staff"_s, {u"fee.manage"_s}, true, 1),
                   {fileOpenerProvider.overrideWithValue(std::shared_ptr<FileOpener>(opener)),
                    foldersProvider.overrideWithValue(std::shared_ptr<Folders>(folders)),
                    clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock))});
    // The same term and session as in the records and in the key below. The screen's key is
    // compared with that key before the rounds start.
    rig.backend.on("GET", u"/results/admin/settings/all"_s,
                   FakeReply::json(R"({"success":true,"settings":{"current_term":"Second Term",
                                       "current_session":"2025/2026"}})"));
    rig.backend.on("GET", u"/attendance/classes"_s, FakeReply::json(R"({"success":true,"classes":["JS1"]})"));
    // The reply is built once, here, so generating the JSON falls outside the timed rounds.
    rig.backend.on("GET", u"/admin/fee/"_s, FakeReply::json(feeReply()));

    // Registered before the screen's own listener: the moment the parsed records reach the loader. (The fake
    // backend's compression of the reply costs more than everything the client does, so it is left out.)
    QElapsedTimer arrival;
    // Counts the loads seen, so that a round can tell a new load from the one before it.
    int arrivals = 0;
    // Must equal the key the screen asks for; otherwise the listener would time records other than
    // the ones on show.
    const FeeRecordsQuery key{std::nullopt, u"Second Term"_s, u"2025/2026"_s, QString()};
    // The callback holds references to the timer and the counter. Both are declared earlier, so
    // they outlive the subscription.
    Subscription arrived =
        rig.container->listen(feeRecordsProvider(key), [&](const AsyncValue<QList<FeeRecord>>& next) {
            // A state that still says it is loading is skipped even if it carries a value, so the
            // timer starts from finished records only.
            if (next.hasValue() && !next.isLoading()) {
                arrival.restart();
                ++arrivals;
            }
        });

    QWidget window;
    auto* screen = new AllFeesScreen(*rig.container);
    zorvi::bench::showAlone(window, screen, QSize(1100, 800));
    SnackBarHost::install(&window, *clock);
    const auto shown = [screen] { return screen->recordsPager()->page() == AsyncPager::Page::Content; };
    // Runs the event loop while waiting and gives up after 30 seconds.
    if (!QTest::qWaitFor(shown, 30000)) {
        std::fprintf(stderr, "the records did not load\n");
        return 1;
    }
    // The first load is laid out and painted here, before the rounds, and does not enter the
    // figures.
    settle(window);
    if (!(screen->recordsKey() == key) || arrivals == 0) {
        std::fprintf(stderr, "the list asks for another key\n");
        return 1;
    }
    // Fetched ahead of the rounds, so the table starts from parsed records just as the screen's
    // figure does.
    const std::shared_ptr<StaffRepository> repository = rig.container->read(staffRepositoryProvider);
    const QList<FeeRecord> records = QCoro::waitFor(repository->listFees({})).data();

    QWidget tableWindow;
    // The same size as the screen's window, so both sides lay out into an equal area.
    tableWindow.resize(1100, 800);
    auto* table = new QTableView;
    (new QVBoxLayout(&tableWindow))->addWidget(table);
    tableWindow.show();

    std::vector<double> ours;
    std::vector<double> plain;
    std::vector<double> exports;
    for (int round = 0; round < kRounds; ++round) {
        // Read before the invalidation, so a load that arrives at once is still noticed.
        const int before = arrivals;
        rig.container->invalidate(feeRecordsProvider);
        // Both conditions are needed: the content page may still be up from the last round, and
        // new records may arrive before the page shows them.
        if (!QTest::qWaitFor([&] { return arrivals != before && shown(); }, 30000)) {
            std::fprintf(stderr, "the records did not load again\n");
            return 1;
        }
        settle(window);
        ours.push_back(double(arrival.nsecsElapsed()) / 1e6);

        // The time covers making the row texts, filling the model, dropping the old one, layout
        // and painting.
        QElapsedTimer tableTimer;
        tableTimer.start();
        auto* model = new QStandardItemModel(int(records.size()), 4, table);
        for (int row = 0; row < records.size(); ++row) {
            const FeeRecord& r = records.at(row);
            model->setItem(row, 0, new QStandardItem(feeStudentLabel(r)));
            model->setItem(row, 1, new QStandardItem(feeTileDetail(r)));
            model->setItem(row, 2, new QStandardItem(feeBalanceText(r).text));
            model->setItem(row, 3, new QStandardItem(r.status));
        }
        // The view does not delete a model it is given up for another, so the old one is deleted
        // by hand, after the switch. In the first round it is null, which delete accepts.
        QAbstractItemModel* old = table->model();
        table->setModel(model);
        delete old;
        settle(tableWindow);
        plain.push_back(double(tableTimer.nsecsElapsed()) / 1e6);

        // Timed until the export's coroutine has finished, with the list already settled.
        QElapsedTimer exportTimer;
        exportTimer.start();
        QCoro::waitFor(screen->exportTransactions());
        exports.push_back(double(exportTimer.nsecsElapsed()) / 1e6);
    }
    // Checked after the rounds: an export that opened no file, or more than one, would make its
    // timing meaningless.
    if (opener->opened.size() != kRounds) {
        std::fprintf(stderr, "the exports were not written\n");
        return 1;
    }
    // The median keeps one slow round from moving the result.
    const double a = median(ours);
    const double b = median(plain);
    std::printf("all fees, %d records (median of %d rounds):\n", kRecords, kRounds);
    std::printf("  reply to summary and list laid out and painted   %8.2f ms\n", a);
    std::printf("  QTableView over a QStandardItemModel, same rows  %8.2f ms\n", b);
    std::printf("  ratio                                            %8.2fx (goal <= 1.5x)\n", a / b);
    std::printf("  transaction export (%d rows written)            %8.2f ms\n", int(records.size()), median(exports));
    return 0;
}
