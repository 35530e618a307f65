// Figures of the attendance Records tab: 5,000 records from the fake backend, from the moment the records
// reach the screen's provider to the list laid out and painted, next to a plain QTableView over a
// QStandardItemModel filled with the same rows in the same run (fill, layout and paint). Offscreen.
//   bench_attendance

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/screen_bench.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/screens/attendance/attendance_records_screen.h"
#include "tests/support/fake_backend.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using zorvi::bench::median;
using zorvi::bench::settle;
using zorvi::test::FakeReply;

namespace {

// Both ways show this many rows. The plain loop reads shown[row] up to this bound with no check of
// its own, so the list from timeReloads must hold at least as many records.
constexpr int kRecords = 5000;
constexpr int kRounds = 7;

// The round's list: the statuses shift each round, so every reload is a new list to show.
QByteArray recordsReply(int round) {
    // The index (i + round) % 3 makes record 0 Present in round 0, Late in round 1 and Absent in
    // round 2, so every row differs from the round before. The pattern repeats after three rounds.
    static const char* const statuses[] = {"Present", "Late", "Absent"};
    Json records = Json::array();
    for (int i = 0; i < kRecords; ++i) {
        // Ids are unique, but students repeat every 400 rows: record 400 is student 1000 again.
        // Days run from 10 to 27, so they need no zero padding, and even rows have a null
        // check-out time.
        records.push_back({{"id", i + 1},
                           {"student_id", 1000 + i % 400},
                           {"student_name", "Student " + std::to_string(i % 400)},
                           {"class_name", "JSS " + std::to_string(1 + i % 3) + "A"},
                           {"attendance_date", "2025-03-" + std::to_string(10 + i % 18)},
                           {"status", statuses[(i + round) % 3]},
                           {"check_in_time", "07:45:00"},
                           {"check_out_time", i % 2 ? Json("14:10:00") : Json(nullptr)}});
    }
    return QByteArray::fromStdString(Json{{"success", true}, {"records", records}}.dump());
}

}  // namespace

// Exits with 1 if the session does not start or the records do not arrive. The ratio is only
// printed, so a result above the goal still exits with 0.
int main(int argc, char** argv) {
    zorvi::bench::BenchApplication app(argc, argv);
    zorvi::bench::BenchStaffSession staff;
    if (!staff.start({u"school.settings"_s}, 12)) {
        return 1;
    }
    std::vector<QByteArray> replies;
    // The bound is inclusive: with kRounds at 7 this builds eight replies, for rounds 0 to 7.
    for (int round = 0; round <= kRounds; ++round) {
        replies.push_back(recordsReply(round));
    }
    const auto served = zorvi::bench::serveInTurn(staff.backend, u"/attendance/all"_s, std::move(replies));
    staff.backend.on(
        "GET", u"/results/admin/settings/all"_s,
        FakeReply::json(R"({"success":true,"settings":{"current_session":"2024/2025","current_term":"First Term"}})"));
    staff.backend.on("GET", u"/attendance/classes"_s,
                     FakeReply::json(R"({"success":true,"classes":["JSS 1A","JSS 2A","JSS 3A"]})"));
    ProviderContainer& container = *staff.container;

    // Registered before the screen's own listener: the moment the parsed records reach the provider.
    QElapsedTimer clock;
    // Keep the session and term equal to those in the settings reply above, since they select
    // which records provider is listened to.
    const AttendanceRecordsKey key{std::nullopt, u"2024/2025"_s, u"First Term"_s};
    const Subscription arrival = zorvi::bench::restartOnArrival(container, attendanceRecordsProvider(key), clock);

    QWidget window;
    auto* screen = new AttendanceRecordsScreen(container);
    zorvi::bench::showAlone(window, screen);

    const auto timed = zorvi::bench::timeReloads(
        window, kRounds, kRecords, *served, clock,
        [screen] {
            // A QCoro task runs on after its Task object is gone, so the reload is started here
            // and not awaited.
            QCoro::Task<> refreshing = screen->refreshList();
            Q_UNUSED(refreshing);
        },
        [screen] { return screen->model()->records(); });
    if (!timed) {
        std::fprintf(stderr, "the records did not arrive\n");
        return 1;
    }
    const std::vector<double>& ours = timed->times;
    const auto& shown = timed->shown;

    std::vector<double> plain;
    // Each pass builds a new window, view and model, so nothing is reused between samples. There
    // are six passes, one fewer than kRounds.
    for (int round = 0; round < kRounds - 1; ++round) {
        QWidget other;
        other.resize(1000, 720);
        auto* otherLayout = new QVBoxLayout(&other);
        auto* table = new QTableView;
        otherLayout->addWidget(table);
        other.show();
        // The empty window is shown and its events are handled before the timer starts, so
        // creating it is not counted.
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        // The table owns the model and the window owns the table, so all of it goes when the pass
        // ends.
        auto* model = new QStandardItemModel(kRecords, 3, table);
        for (int row = 0; row < kRecords; ++row) {
            const AttendanceRecord& record = shown[row];
            model->setItem(row, 0, new QStandardItem(record.studentName));
            model->setItem(row, 1, new QStandardItem(AttendanceRecordListModel::detailLine(record)));
            model->setItem(row, 2, new QStandardItem(record.status));
        }
        // Attached only once filled, so the view does not react to each setItem.
        table->setModel(model);
        settle(other);
        plain.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    const double a = median(ours);
    const double b = median(plain);
    std::printf("attendance records, %d rows, reply to list laid out and painted (median of %zu):\n", kRecords,
                ours.size());
    std::printf("  Records tab                      %8.2f ms\n", a);
    std::printf("  QTableView + QStandardItemModel  %8.2f ms\n", b);
    // For example, 30 ms against 20 ms prints 1.50x.
    std::printf("  ratio                            %8.2fx (goal <= 1.5x)\n", a / b);
    screen->deleteLater();
    return 0;
}
