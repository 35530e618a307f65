// Figures of the income list: 5,000 entries (the list's limit) from the fake backend, from the moment the entries
// reach the list's provider to the list and its summary bar laid out and painted, next to a plain QListView over a
// QStandardItemModel filled with the same rows in the same run (fill, layout and paint). Offscreen.
//   bench_accounts

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/screen_bench.h"
#include "core/format/text_format.h"
#include "core/platform/platform_providers.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/screens/accounts/account_list_screen.h"
#include "tests/support/fake_backend.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using zorvi::bench::median;
using zorvi::bench::settle;
using zorvi::test::FakeReply;

namespace {

constexpr int kEntries = 5000;
// Reloads asked of the timing helper; the plain list below is built one time fewer.
constexpr int kRounds = 7;

// The round's entries: the amounts shift each round, so every reload is a new list to show.
QByteArray entriesReply(int round) {
    static const char* const categories[] = {"School Fees", "Donations", "Uniform Sales", "Bus Service"};
    Json entries = Json::array();
    for (int i = 0; i < kEntries; ++i) {
        // Months run from 10 to 12 and days from 10 to 27, so the dates are valid without zero
        // padding. Every third entry has a null description and every second a null receipt
        // number, which mixes full and sparse rows. The amount moves with the round: entry 39 has
        // 1000.5 * 40 = 40020 in round 0 and 1000.5 * 1 in round 1.
        entries.push_back({{"id", i + 1},
                           {"date", "2025-" + std::to_string(10 + i % 3) + "-" + std::to_string(10 + i % 18)},
                           {"category", categories[i % 4]},
                           {"description", i % 3 ? Json("Payment at the bursary, batch " + std::to_string(i)) : Json()},
                           {"amount", 1000.5 * (1 + (i + round) % 40)},
                           {"payment_method", "Cash"},
                           {"receipt_number", i % 2 ? Json("RC-" + std::to_string(10000 + i)) : Json()}});
    }
    return QByteArray::fromStdString(Json{{"success", true}, {"data", entries}}.dump());
}

}  // namespace

int main(int argc, char** argv) {
    zorvi::bench::BenchApplication app(argc, argv);
    zorvi::bench::BenchStaffSession staff;
    if (!staff.start({u"accounts.manage"_s})) {
        return 1;
    }
    std::vector<QByteArray> replies;
    // The bound is inclusive: rounds 0 to 7 make eight replies, one more than kRounds. They are
    // built ahead, so generating the JSON stays out of the timings.
    for (int round = 0; round <= kRounds; ++round) {
        replies.push_back(entriesReply(round));
    }
    // Both routes are set up before the screen exists, so its first requests already find their
    // replies.
    const auto served = zorvi::bench::serveInTurn(staff.backend, u"/admin/account/income/all"_s, std::move(replies));
    staff.backend.on("GET", u"/admin/account/categories/income"_s,
                     FakeReply::json(R"({"success":true,"categories":["School Fees","Donations"]})"));
    ProviderContainer& container = *staff.container;

    // Registered before the screen's own listener: the moment the parsed entries reach the provider.
    QElapsedTimer clock;
    // Has to equal the key the screen builds for itself, end date included, which is why today
    // comes from the container's clock.
    const AccountListKey key{AccountListScreen::kLimit,
                             {u"2024-01-01"_s, accountIsoDate(container.read(clockProvider)->now().date()), QString()}};
    // Held in a variable so that it lasts as long as the measurements. The clock is declared
    // earlier and therefore outlives it.
    const Subscription arrival = zorvi::bench::restartOnArrival(container, incomesListProvider(key), clock);

    QWidget window;
    auto* screen = new IncomeListScreen(container);
    zorvi::bench::showAlone(window, screen);
    // With another key the subscription would watch a provider the screen does not use, and the
    // times would mean nothing; so the run stops here.
    if (!(screen->key() == key)) {
        std::fprintf(stderr, "the list asks for another key\n");
        return 1;
    }

    const auto timed = zorvi::bench::timeReloads(
        window, kRounds, kEntries, *served, clock,
        [screen] {
            // The coroutine starts running when called and goes on after this handle is dropped;
            // the helper follows the reload through the clock and the entries instead of awaiting
            // it.
            QCoro::Task<> refreshing = screen->refresh();
            Q_UNUSED(refreshing);
        },
        [screen] { return screen->model()->entries(); });
    if (!timed) {
        std::fprintf(stderr, "the entries did not arrive\n");
        return 1;
    }
    // These references point into `timed`, which lives to the end of main.
    const std::vector<double>& ours = timed->times;
    const auto& shown = timed->shown;

    std::vector<double> plain;
    // Six passes, each with a window, view and model of its own, so no pass profits from rows left
    // by the one before.
    for (int round = 0; round < kRounds - 1; ++round) {
        QWidget other;
        other.resize(1000, 720);
        auto* otherLayout = new QVBoxLayout(&other);
        auto* total = new QLabel;
        otherLayout->addWidget(total);
        auto* view = new QListView;
        otherLayout->addWidget(view);
        other.show();
        // Handles the events of showing the empty window before the timer starts, so they do not
        // count towards the plain time.
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        // The view is the model's parent and deletes it with the window at the end of the pass.
        auto* model = new QStandardItemModel(view);
        double sum = 0;
        for (const AccountEntry& entry : std::as_const(shown)) {
            auto* item = new QStandardItem(entry.category);
            // The subtitle and the amount are formatted for each row, so the plain time includes
            // text formatting and not just the filling of items.
            item->setData(AccountEntryModel::subtitle(entry), Qt::ToolTipRole);
            item->setData(naira(entry.amount), Qt::UserRole);
            model->appendRow(item);
            sum += entry.amount;
        }
        total->setText(QString::number(shown.size()) + u" record(s)  Total: "_s + naira(sum));
        // Attached only once filled, so the view does not react to 5,000 single insertions.
        view->setModel(model);
        // Runs before the timer is read, because layout and paint belong to the measured time.
        settle(other);
        plain.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    const double a = median(ours);
    const double b = median(plain);
    std::printf("income list, %d entries, reply to list and summary laid out and painted (median of %zu):\n", kEntries,
                ours.size());
    std::printf("  IncomeListScreen                %8.2f ms\n", a);
    std::printf("  QListView + QStandardItemModel  %8.2f ms\n", b);
    // Below 1 the screen is the faster one; 30 ms against 20 ms gives 1.50x, just within the goal.
    // The goal is only printed: the exit code is 0 whatever the ratio, and 1 is kept for a run
    // that could not measure.
    std::printf("  ratio                           %8.2fx (goal <= 1.5x)\n", a / b);
    screen->deleteLater();
    return 0;
}
