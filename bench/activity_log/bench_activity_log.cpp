// Figures of the activity log: 100 pages of 50 entries from the fake backend, each fetched as a reader scrolls to
// the end of the list, timed from the page's entries reaching the screen's state to the list laid out and painted
// (the list alone is grabbed: the rest of the page does not change when rows are added),
// and the heap the screen holds at 5,000 rows; next to a QListView over a QStandardItemModel receiving the same
// rows, 50 at a time, in the same run. Offscreen.
//   bench_activity_log

#include <malloc.h>

#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <cstdio>
#include <vector>

#include "bench/screen_bench.h"
#include "shells/staff/screens/admin/activity_log/activity_log_screen.h"
#include "tests/support/fake_backend.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using zorvi::bench::median;
using zorvi::bench::settle;
using zorvi::test::FakeReply;
using zorvi::test::RecordedRequest;

namespace {

constexpr int kPages = 100;
constexpr int kPageSize = 50;
constexpr int kEntries = kPages * kPageSize;

// The page that ends just above `before` (ids count down from kEntries).
QByteArray logPage(int before) {
    static const char* const actions[] = {
        "auth.login",       "fee.delete", "auth.login_failed", "report_card.stage1", "inventory.item.delete",
        "auth.switch_shell"};
    static const char* const names[] = {"Adaeze Okafor", "Musa Bello", "Kemi Alade", "Ibrahim Yusuf"};
    Json entries = Json::array();
    for (int id = before - 1; id >= before - kPageSize && id >= 1; --id) {
        entries.push_back({{"id", id},
                           {"occurred_at", "2026-03-03T13:05:00Z"},
                           {"actor_name", names[id % 4]},
                           {"actor_role", "teacher"},
                           {"actor_phone", "0803000000" + std::to_string(id % 10)},
                           {"shell", "staff"},
                           {"action", actions[id % 6]},
                           {"summary", "POST /app-login"},
                           {"status", id % 7 ? "success" : "failed"},
                           {"status_code", id % 7 ? 200 : 401},
                           {"ip", "10.0.0." + std::to_string(id % 200)}});
    }
    const int next = before - kPageSize;
    return QByteArray::fromStdString(
        Json{{"success", true}, {"data", entries}, {"next_cursor", next > 1 ? Json(next) : Json(nullptr)}}.dump());
}

double heapMb() {
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    zorvi::bench::BenchApplication app(argc, argv);
    zorvi::bench::BenchStaffSession staff;
    if (!staff.start({u"activity_log.read"_s})) {
        return 1;
    }
    std::vector<QByteArray> pages;
    for (int page = 0; page < kPages; ++page) {
        pages.push_back(logPage(kEntries + 1 - page * kPageSize));
    }
    staff.backend.on("GET", u"/admin/activity-log"_s, [&pages](const RecordedRequest& request) {
        const QByteArray query = request.rawQuery;
        const qsizetype at = query.indexOf("before_id=");
        const int before = at < 0 ? kEntries + 1 : query.mid(at + 10).split('&').first().toInt();
        return FakeReply::json(pages[size_t((kEntries + 1 - before) / kPageSize)]);
    });

    ProviderContainer& container = *staff.container;

    // Registered before the screen's own listener: the moment a page's entries reach the state.
    QElapsedTimer clock;
    Subscription arrival = container.listen(activityLogControllerProvider, [&clock](const ActivityLogState& next) {
        if (!next.loading) {
            clock.restart();
        }
    });

    const double heapBefore = heapMb();
    QWidget window;
    auto* screen = new ActivityLogScreen(container);
    zorvi::bench::showAlone(window, screen);

    std::vector<double> ours;
    QScrollBar* bar = screen->listView()->verticalScrollBar();
    for (int page = 1; page <= kPages; ++page) {
        if (page > 1) {
            bar->setValue(bar->maximum());  // the reader reaches the end
        }
        if (!zorvi::bench::waitUntil([&] {
                return screen->model()->entries().size() == page * kPageSize && !screen->controller()->state().loading;
            })) {
            std::fprintf(stderr, "page %d did not arrive\n", page);
            return 1;
        }
        settle(*screen->listView());
        if (page > 1) {  // the first page also builds the list
            ours.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    const double oursHeap = heapMb() - heapBefore;
    const QList<ActivityLogEntry> shown = screen->model()->entries();

    // The plain view, fed the same rows a page at a time, scrolled to its end after each.
    const double plainBefore = heapMb();
    QWidget other;
    other.resize(1000, 720);
    auto* otherLayout = new QVBoxLayout(&other);
    auto* view = new QListView;
    view->setUniformItemSizes(true);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto* model = new QStandardItemModel(view);
    view->setModel(model);
    otherLayout->addWidget(view);
    other.show();
    settle(other);
    std::vector<double> plain;
    for (int page = 0; page < kPages; ++page) {
        QElapsedTimer timer;
        timer.start();
        for (qsizetype i = qsizetype(page) * kPageSize; i < qsizetype(page + 1) * kPageSize; ++i) {
            const ActivityLogEntry& entry = shown.at(i);
            auto* item = new QStandardItem(ActivityLogModel::title(entry));
            item->setData(ActivityLogModel::subtitle(entry), Qt::UserRole + 1);
            item->setData(entry.isFailure(), Qt::UserRole + 2);
            model->appendRow(item);
        }
        settle(*view);
        if (page > 0) {
            plain.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        settle(other);
    }
    const double plainHeap = heapMb() - plainBefore;

    const double a = median(ours);
    const double b = median(plain);
    std::printf("activity log, %d pages of %d entries appended as the reader scrolls (median of %zu pages):\n", kPages,
                kPageSize, ours.size());
    std::printf("  time per appended page, entries in the state to list laid out and painted:\n");
    std::printf("    ActivityLogScreen               %8.2f ms\n", a);
    std::printf("    QListView + QStandardItemModel  %8.2f ms\n", b);
    std::printf("    ratio                           %8.2fx (goal <= 1.5x)\n", a / b);
    std::printf("  heap held at %d rows (the screen with its parsed entries; the plain view with its items):\n",
                kEntries);
    std::printf("    ActivityLogScreen               %8.2f MB\n", oursHeap);
    std::printf("    QListView + QStandardItemModel  %8.2f MB\n", plainHeap);
    std::printf("    ratio                           %8.2fx (goal <= 1.5x)\n", oursHeap / plainHeap);
    screen->deleteLater();
    return 0;
}
