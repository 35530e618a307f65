// Figures of the attendance Records tab: 5,000 records from the fake backend, from the moment the records
// reach the screen's provider to the list laid out and painted, next to a plain QTableView over a
// QStandardItemModel filled with the same rows in the same run (fill, layout and paint). Offscreen.
//   bench_attendance

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "bench/screen_bench.h"
#include "core/api/api_client.h"
#include "core/auth/auth_providers.h"
#include "core/ui/theme.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/screens/attendance/attendance_records_screen.h"
#include "tests/support/fake_backend.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using zorvi::bench::median;
using zorvi::bench::settle;
using zorvi::test::FakeBackend;
using zorvi::test::FakeReply;

namespace {

constexpr int kRecords = 5000;
constexpr int kRounds = 7;

// The round's list: the statuses shift each round, so every reload is a new list to show.
QByteArray recordsReply(int round) {
    static const char* const statuses[] = {"Present", "Late", "Absent"};
    Json records = Json::array();
    for (int i = 0; i < kRecords; ++i) {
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

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply(app);

    FakeBackend backend;
    if (!backend.start()) {
        std::fprintf(stderr, "the fake backend did not start\n");
        return 1;
    }
    std::vector<QByteArray> replies;
    for (int round = 0; round <= kRounds; ++round) {
        replies.push_back(recordsReply(round));
    }
    auto served = std::make_shared<std::atomic<int>>(0);
    backend.on("GET", u"/attendance/all"_s, [&replies, served](const auto&) {
        const int n = served->fetch_add(1);
        return FakeReply::json(replies[size_t(std::min(n, kRounds))]);
    });
    backend.on(
        "GET", u"/results/admin/settings/all"_s,
        FakeReply::json(R"({"success":true,"settings":{"current_session":"2024/2025","current_term":"First Term"}})"));
    backend.on("GET", u"/attendance/classes"_s,
               FakeReply::json(R"({"success":true,"classes":["JSS 1A","JSS 2A","JSS 3A"]})"));

    auto api =
        std::make_shared<ApiClient>(backend.baseUrl(), ApiClient::UnauthorizedHandler{}, ApiClient::TokenReader{});
    AuthSession session;
    session.token = u"bench"_s;
    session.shell = u"staff"_s;
    session.permissions = {u"school.settings"_s};
    session.identityId = 12;
    ProviderContainer container({apiClientProvider.overrideWithValue(api),
                                 authSessionProvider.overrideWith([session](Ref&) { return readyTask(session); })});

    // Registered before the screen's own listener: the moment the parsed records reach the provider.
    QElapsedTimer clock;
    const AttendanceRecordsKey key{std::nullopt, u"2024/2025"_s, u"First Term"_s};
    Subscription arrival =
        container.listen(attendanceRecordsProvider(key), [&clock](const AsyncValue<QList<AttendanceRecord>>& next) {
            if (next.hasValue() && !next.isLoading()) {
                clock.restart();
            }
        });

    QWidget window;
    window.resize(1000, 720);
    auto* layout = new QVBoxLayout(&window);
    auto* screen = new AttendanceRecordsScreen(container);
    layout->addWidget(screen);
    window.show();

    std::vector<double> ours;
    QList<AttendanceRecord> shown;
    for (int round = 0; round < kRounds; ++round) {
        const int before = served->load();
        if (round > 0) {
            QCoro::Task<> refreshing = screen->refreshList();
            Q_UNUSED(refreshing);
        }
        zorvi::bench::waitUntil([&] {
            return served->load() != before && screen->model()->rowCount() == kRecords &&
                   screen->model()->records() != shown;
        });
        if (screen->model()->rowCount() != kRecords) {
            std::fprintf(stderr, "the records did not arrive\n");
            return 1;
        }
        settle(window);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        shown = screen->model()->records();
        if (round > 0) {  // the first round also builds the page
            ours.push_back(ms);
        }
    }

    std::vector<double> plain;
    for (int round = 0; round < kRounds - 1; ++round) {
        QWidget other;
        other.resize(1000, 720);
        auto* otherLayout = new QVBoxLayout(&other);
        auto* table = new QTableView;
        otherLayout->addWidget(table);
        other.show();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        auto* model = new QStandardItemModel(kRecords, 3, table);
        for (int row = 0; row < kRecords; ++row) {
            const AttendanceRecord& record = shown[row];
            model->setItem(row, 0, new QStandardItem(record.studentName));
            model->setItem(row, 1, new QStandardItem(AttendanceRecordListModel::detailLine(record)));
            model->setItem(row, 2, new QStandardItem(record.status));
        }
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
    std::printf("  ratio                            %8.2fx (goal <= 1.5x)\n", a / b);
    screen->deleteLater();
    return 0;
}
