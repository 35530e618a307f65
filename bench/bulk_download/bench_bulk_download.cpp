// Figures of the lesson plans' bulk download: a 200 MB archive served by the fake backend, taken through
// BulkDownloadController::start until the file is saved, next to a plain QNetworkAccessManager POST whose reply is
// written into a QFile, in the same run: time and peak resident memory of each, and the time ratio (goal <= 1.5).
//   bench_bulk_download

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/desktop/desktop_providers.h"
#include "core/platform/app_messenger.h"
#include "core/platform/platform_providers.h"
#include "shells/staff/screens/teaching/bulk_download_controller.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_clock.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// Both ways are checked against this size: the plain POST by the count of bytes written, the job
// by the size of the saved file.
constexpr qsizetype kArchiveBytes = 200LL * 1024 * 1024;
constexpr int kRounds = 3;
const QString kZipPath = u"/admin/lesson-plans/bulk-download"_s;

// Resets the peak resident size, so each way is measured from where it starts.
void resetPeak() {
    // On Linux, writing 5 here lowers the peak (VmHWM) to the current resident size. The temporary
    // stream closes at the end of the statement, which flushes the write.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The kernel gives the value in kB and stod stops at the unit, so "VmHWM: 512000 kB" yields 500.
// If the line is not found the result is -1, which std::max in main discards in favour of the peak
// so far.
double peakMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return -1;
}

// Bytes that do not compress to nothing, like a real archive's.
QByteArray archiveBytes() {
    QByteArray bytes(kArchiveBytes, Qt::Uninitialized);
    // A xorshift generator must start from a nonzero state, as zero would yield only zeros. The
    // fixed seed gives the same archive on every run.
    quint32 x = 2463534242u;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x);
    }
    return bytes;
}

// Blocks until the reply has finished, then holds the whole body in memory before writing it, so
// the body counts towards this way's peak. Returns false on a network error, a file that does not
// open or a short write.
bool plainPost(QNetworkAccessManager& network, const QUrl& url, const QString& path) {
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Authorization", "Bearer token-1");
    QNetworkReply* reply = network.post(request, R"({"session": "2025/2026", "term": "First Term"})");
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit the signal again, so entering the loop then
    // would wait forever.
    if (!reply->isFinished()) {
        loop.exec();
    }
    QFile file(path);
    const bool ok = reply->error() == QNetworkReply::NoError && file.open(QIODevice::WriteOnly) &&
                    file.write(reply->readAll()) == kArchiveBytes && file.flush();
    reply->deleteLater();
    return ok;
}

struct Way {
    std::vector<double> ms;
    double peak = 0;

    double median() const {
        // Sorts a copy so that ms keeps its round order. Three samples give index 1, the middle
        // one; an even count gives the upper of the two middle values, and no samples give 0.
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
};

}  // namespace

// Each round runs the plain POST first and the controller second against the same route, and any
// failure ends the program with 1. A ratio over the goal is only printed.
int main(int argc, char** argv) {
    // Must come before QApplication is constructed, because the platform plugin is chosen there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    auto folders = std::make_shared<TestFolders>();
    auto clock = std::make_shared<TestClock>();
    SessionRig rig(makeSession(u"staff"_s, {u"lesson_plan.bulkdownload"_s}, true, 1),
                   {foldersProvider.overrideWithValue(std::shared_ptr<Folders>(folders)),
                    fileOpenerProvider.overrideWithValue(std::shared_ptr<FileOpener>(std::make_shared<FakeFileOpener>())),
                    bulkDownloadMessengerKey.overrideWithValue(std::make_shared<AppMessenger>()),
                    clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock))});
    rig.backend.on("POST", kZipPath, FakeReply::bytes(archiveBytes(), "application/zip"));
    // Dropping the leading slash makes the path relative, so it is resolved beneath the base URL's
    // path instead of replacing it.
    const QUrl url = QUrl(rig.backend.baseUrl()).resolved(QUrl(kZipPath.mid(1)));
    QNetworkAccessManager network;
    BulkDownloadController& controller = *rig.container->read(bulkDownloadControllerProvider.controller());
    const QString plainPath = QDir(folders->documentsFolder()).filePath(u"plain.zip"_s);
    // QFile does not create missing folders, so without this plainPost could not open its file.
    QDir().mkpath(folders->documentsFolder());

    Way plain;
    Way job;
    for (int round = 0; round < kRounds; ++round) {
        // The peak is reset before the timer starts, so the reset is not part of the measured
        // time.
        resetPeak();
        QElapsedTimer timer;
        timer.start();
        if (!plainPost(network, url, plainPath)) {
            std::fprintf(stderr, "the plain POST failed\n");
            return 1;
        }
        plain.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        plain.peak = std::max(plain.peak, peakMb());
        QFile::remove(plainPath);

        resetPeak();
        clock->advance(std::chrono::seconds(1));
        timer.restart();
        // waitFor runs an event loop until the controller's task completes, so the time covers the
        // whole job.
        QCoro::waitFor(controller.start(u"2025/2026"_s, u"First Term"_s));
        job.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        job.peak = std::max(job.peak, peakMb());
        const BulkDownloadJob done = rig.container->read(bulkDownloadControllerProvider);
        // The phase is tested first, so the path is dereferenced only for a job that is Done.
        if (done.phase != BulkJobPhase::Done || QFileInfo(*done.path).size() != kArchiveBytes) {
            std::fprintf(stderr, "the job did not save the archive: %s\n", qPrintable(done.error.value_or(QString())));
            return 1;
        }
        QFile::remove(*done.path);
    }
    std::printf("bulk download of a %lld MB archive, median of %d rounds (peak resident memory includes the fake "
                "backend's copy of the archive)\n",
                static_cast<long long>(kArchiveBytes / (1024 * 1024)), kRounds);
    std::printf("  plain QNetworkAccessManager POST + QFile: %8.1f ms, peak %7.1f MB\n", plain.median(), plain.peak);
    std::printf("  BulkDownloadController::start:            %8.1f ms, peak %7.1f MB\n", job.median(), job.peak);
    const double ratio = plain.median() > 0 ? job.median() / plain.median() : 0;
    // The verdict uses the unrounded ratio: 1.504 prints as 1.50x but is marked OVER.
    std::printf("  time ratio %.2fx (goal <= 1.5x) %s\n", ratio, ratio <= 1.5 ? "ok" : "OVER");
    return 0;
}
