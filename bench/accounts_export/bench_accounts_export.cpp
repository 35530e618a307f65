// Figures of the full account export: 100,000 income entries (the export's limit) served by the fake backend,
// timed from "Export all" to the CSV written, with the longest gap between two ticks of a 10 ms timer meanwhile;
// next to the same reply parsed with QJsonDocument and its cells written with QTextStream, in the same run (the
// export's figure also holds the request to the fake backend). Offscreen.
//   bench_accounts_export

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <vector>

#include "bench/screen_bench.h"
#include "core/desktop/desktop_providers.h"
#include "core/platform/platform_providers.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/theme.h"
#include "shells/staff/screens/accounts/accounts_import_export_screen.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_clock.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;
using zorvi::bench::median;

namespace {

constexpr int kEntries = 100000;
constexpr int kRounds = 5;

QByteArray incomeReply() {
    static const char* const categories[] = {"Venture", "Donation", "Other"};
    Json data = Json::array();
    for (int i = 0; i < kEntries; ++i) {
        data.push_back(Json{{"id", i + 1},
                            {"date", "2026-0" + std::to_string(1 + i % 9) + "-" + std::to_string(10 + i % 19)},
                            {"category", categories[i % 3]},
                            {"description", i % 7 == 0 ? Json(nullptr) : Json("Sale, lot " + std::to_string(i))},
                            {"amount", i % 2 ? 2500.5 + i : 1000.0 * (1 + i % 50)},
                            {"payment_method", "transfer"},
                            {"receipt_number", "TRX" + std::to_string(i)},
                            {"created_at", "2026-01-10T09:00:00"}});
    }
    return QByteArray::fromStdString(Json{{"success", true}, {"data", data}}.dump());
}

QString plainCell(const QJsonValue& value) {
    QString text = value.isDouble() ? QString::number(value.toDouble(), 'g', 17) : value.toString();
    if (text.contains(u'"') || text.contains(u',') || text.contains(u'\n') || text.contains(u'\r')) {
        text = u'"' + text.replace(u"\""_s, u"\"\""_s) + u'"';
    }
    return text;
}

// The same reply parsed and written without any of the export's code.
bool plainExport(const QByteArray& body, const QString& path) {
    const QJsonArray rows = QJsonDocument::fromJson(body).object().value(u"data"_s).toArray();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "plain export: %s\n", qPrintable(file.errorString()));
        return false;
    }
    QTextStream out(&file);
    out << "\xEF\xBB\xBF"
        << "date,category,description,amount,payment_method,receipt_number\n";
    static const QString keys[] = {u"date"_s,   u"category"_s,       u"description"_s,
                                   u"amount"_s, u"payment_method"_s, u"receipt_number"_s};
    for (const QJsonValue& row : rows) {
        const QJsonObject entry = row.toObject();
        for (int k = 0; k < 6; ++k) {
            out << (k ? "," : "") << plainCell(entry.value(keys[k]));
        }
        out << '\n';
    }
    return rows.size() == kEntries;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    Theme::apply(app);
    auto opener = std::make_shared<FakeFileOpener>();
    auto folders = std::make_shared<TestFolders>();
    auto clock = std::make_shared<TestClock>();
    SessionRig rig(makeSession(u"staff"_s, {u"accounts.manage"_s, u"school.settings"_s}, false, 1),
                   {fileOpenerProvider.overrideWithValue(std::shared_ptr<FileOpener>(opener)),
                    foldersProvider.overrideWithValue(std::shared_ptr<Folders>(folders)),
                    clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock))});
    const QByteArray reply = incomeReply();
    rig.backend.on("GET", u"/admin/account/income/all"_s, FakeReply::json(reply));

    QWidget window;
    window.resize(900, 900);
    auto* screen = new AccountsImportExportScreen(*rig.container);
    (new QVBoxLayout(&window))->addWidget(screen);
    SnackBarHost* snacks = SnackBarHost::install(&window, *clock);
    window.show();
    AccountTransferTab* tab = screen->bookTab(AccountBook::Income);

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.elapsed());
        sinceTick.restart();
    });

    QDir().mkpath(folders->documentsFolder());
    const QString plainPath = folders->documentsFolder() + u"/plain.csv"_s;
    std::vector<double> ours;
    std::vector<double> plain;
    std::vector<double> gaps;
    for (int round = 0; round < kRounds; ++round) {
        clock->setNow(QDateTime(QDate(2026, 12, 16), QTime(10, 0, round)));
        longestGap = 0;
        sinceTick.start();
        ticks.start();
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(tab->exportAll());
        ours.push_back(double(timer.nsecsElapsed()) / 1e6);
        ticks.stop();
        gaps.push_back(double(std::max(longestGap, sinceTick.elapsed())));

        timer.restart();
        if (!plainExport(reply, plainPath)) {
            std::fprintf(stderr, "the plain export failed\n");
            return 1;
        }
        plain.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    if (opener->opened.size() != kRounds) {
        std::fprintf(stderr, "the exports were not written: %s\n", qPrintable(snacks->currentText()));
        return 1;
    }
    const double a = median(ours);
    const double b = median(plain);
    std::printf("account export, %d entries (median of %d rounds):\n", kEntries, kRounds);
    std::printf("  \"Export all\" to the CSV written                      %8.2f ms\n", a);
    std::printf("  longest gap between 10 ms timer ticks meanwhile       %8.2f ms\n", median(gaps));
    std::printf("  QJsonDocument + QTextStream, same reply              %8.2f ms\n", b);
    std::printf("  ratio                                                 %8.2fx (goal <= 1.5x)\n", a / b);
    return 0;
}
