// The Linux host's window: scaled by Qt, hidden until the root view paints, the view filling it with the
// focus, the native plug-ins registered in order; and the host program started as a person would.

#include <QLibrary>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "host/common/native_plugins.h"
#include "host/common/window_geometry.h"
#include "host/linux/host_window.h"
#include "host/linux/library_view_controller.h"

using namespace Qt::StringLiterals;
using zorvi::host::WindowRect;

Q_DECLARE_METATYPE(WindowRect)

namespace {

QString hostStubLibrary() {
    return QCoreApplication::applicationDirPath() + u"/host_stub/data/app.so"_s;
}

// What the stub library saw since the last call.
QStringList takeHostStubReport() {
    QLibrary library(hostStubLibrary());
    using Report = const char* (*)();
    const auto report = reinterpret_cast<Report>(library.resolve("zorviStubReport"));
    return report ? QString::fromUtf8(report()).split(u'\n', Qt::SkipEmptyParts) : QStringList{u"no stub"_s};
}

std::unique_ptr<zorvi::host::HostWindow> makeHostStubWindow(std::vector<std::string> arguments) {
    const std::string path = hostStubLibrary().toStdString();
    return std::make_unique<zorvi::host::HostWindow>(zorvi::host::EngineProject{path, std::move(arguments)},
                                                     &zorvi::host::makeLibraryViewController,
                                                     zorvi::host::libraryPluginEntries(path));
}

// How a copy of the program ended, started from elsewhere in a folder of its own, beside a stub library or none,
// with the settings ("NAME=value") added to the test's environment. The stub closes the window once it shows.
struct HostRun {
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QString printed;
};

void runHostProgram(const QStringList& arguments, bool withLibrary, const QStringList& settings, HostRun& run) {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + u"/../zorvi_school_app"_s,
                        folder.filePath(u"zorvi_school_app"_s)));
    if (withLibrary) {
        QVERIFY(QDir().mkpath(folder.filePath(u"data"_s)));
        QVERIFY(QFile::copy(hostStubLibrary(), folder.filePath(u"data/app.so"_s)));
    }

    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"ZORVI_STUB_CLOSE"_s, u"1"_s);
    for (const QString& setting : settings) {
        environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    }
    host.setProcessEnvironment(environment);
    host.setProcessChannelMode(QProcess::MergedChannels);
    // Started from elsewhere: the library is found beside the program, not in the current folder.
    host.setWorkingDirectory(QDir::tempPath());
    host.start(folder.filePath(u"zorvi_school_app"_s), arguments);
    QVERIFY(host.waitForFinished());
    run = {host.exitStatus(), host.exitCode(), QString::fromUtf8(host.readAll())};
}

}  // namespace

class TstHostWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scalesTheMainWindowToTheMonitor_data() {
        QTest::addColumn<unsigned>("dpi");
        QTest::addColumn<WindowRect>("expected");
        QTest::newRow("96") << 96u << WindowRect{10, 10, 1280, 720};
        QTest::newRow("120, 12.5 truncated") << 120u << WindowRect{12, 12, 1600, 900};
        QTest::newRow("144") << 144u << WindowRect{15, 15, 1920, 1080};
    }
    void scalesTheMainWindowToTheMonitor() {
        QFETCH(unsigned, dpi);
        QFETCH(WindowRect, expected);
        QCOMPARE(zorvi::host::scaleForDpi(zorvi::host::kMainWindowRect, dpi), expected);
    }

    void showsTheViewOnceItHasPaintedWithThePluginsRegistered() {
        takeHostStubReport();
        auto window = makeHostStubWindow({"first", "", "é"});
        QVERIFY(window->create(u"zorvi_school_app"_s, zorvi::host::kMainWindowRect));
        QVERIFY(!window->isVisible());
        QCOMPARE(window->windowTitle(), u"zorvi_school_app"_s);
        QTRY_VERIFY(window->isVisible());

        // The plug-ins install their services before the library makes its root view, which reads them.
        QStringList expected;
        for (const zorvi::host::NativePlugin& plugin : zorvi::host::kNativePlugins) {
            expected << u"registrar "_s + QLatin1StringView(plugin.registrationName)
                     << QLatin1StringView(plugin.entryName);
        }
        expected << u"arguments [first] [] [é]"_s << u"paint hidden"_s;
        QCOMPARE(takeHostStubReport().mid(0, expected.size()), expected);
    }

    void theViewCoversTheWindowAndHoldsTheFocus() {
        auto window = makeHostStubWindow({});
        QVERIFY(window->create(u"zorvi_school_app"_s, zorvi::host::kMainWindowRect));
        QWidget* view = window->view();
        QVERIFY(view);
        QCOMPARE(view->parentWidget(), window.get());
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(view->geometry(), window->rect());

        window->resize(900, 500);
        QCOMPARE(view->geometry(), QRect(0, 0, 900, 500));

        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_VERIFY(view->hasFocus());

        // A field of the view's own keeps the focus when the window is left and comes back to the front.
        auto* field = new QLineEdit(view);
        field->show();
        field->setFocus();
        QCOMPARE(QApplication::focusWidget(), field);
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_COMPARE(QApplication::focusWidget(), field);
    }

    // What the view lays over the whole window beside itself (a dialog, the inactivity warning) keeps the focus it
    // was given while another window was in front, once the window comes back to the front.
    void aPieceOverTheWindowKeepsTheFocusOnReturn() {
        auto window = makeHostStubWindow({});
        QVERIFY(window->create(u"zorvi_school_app"_s, zorvi::host::kMainWindowRect));
        QTRY_VERIFY(window->isVisible());
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));

        auto* cover = new QWidget(window.get());
        cover->setGeometry(window->rect());
        auto* answer = new QPushButton(u"Stay signed in"_s, cover);
        cover->show();
        cover->raise();
        answer->setFocus(Qt::OtherFocusReason);
        QCOMPARE(window->focusWidget(), answer);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), answer);
    }

    void closingTheWindowReleasesTheView() {
        auto window = makeHostStubWindow({});
        QVERIFY(window->create(u"zorvi_school_app"_s, zorvi::host::kMainWindowRect));
        QPointer<QWidget> view = window->view();
        QTRY_VERIFY(window->isVisible());
        QVERIFY(window->close());
        QVERIFY(view.isNull());
    }

    void aLibraryWithoutAViewFailsTheCreation() {
        qputenv("ZORVI_STUB_FAIL", "1");
        auto window = makeHostStubWindow({});
        const bool created = window->create(u"zorvi_school_app"_s, zorvi::host::kMainWindowRect);
        qunsetenv("ZORVI_STUB_FAIL");
        QVERIFY(!created);
        QVERIFY(!window->isVisible());
        QVERIFY(!window->view());
    }

    // The program itself, copied into a folder of its own, beside a stub library or none.
    void theProgramRunsTheLibraryBesideIt_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("withLibrary");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("output");
        QTest::newRow("arguments intact, Qt's options too")
            << QStringList{u"first"_s, QString(), u"é"_s, u"-platform"_s, u"x"_s} << true << QString() << 0
            << QStringList{u"arguments [first] [] [é] [-platform] [x]"_s, u"icon 128 24"_s};
        QTest::newRow("no arguments") << QStringList{} << true << QString() << 0 << QStringList{u"arguments \n"_s};
        QTest::newRow("sized in native pixels by Qt's scale factor")
            << QStringList{} << true << u"QT_SCALE_FACTOR=1.25"_s << 0
            << QStringList{u"paint shown 1280x720 native 1600x900 covers 1"_s};
        QTest::newRow("no view") << QStringList{} << true << u"ZORVI_STUB_FAIL=1"_s << 1
                                 << QStringList{u"Failed to create view controller."_s};
        QTest::newRow("no library") << QStringList{} << false << QString() << 1
                                    << QStringList{u"Could not load "_s, u"data/app.so"_s};
    }
    void theProgramRunsTheLibraryBesideIt() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, withLibrary);
        QFETCH(QString, setting);
        QFETCH(int, exitCode);
        QFETCH(QStringList, output);

        HostRun run;
        runHostProgram(arguments, withLibrary, setting.isEmpty() ? QStringList() : QStringList{setting}, run);
        if (QTest::currentTestFailed()) {
            return;
        }
        // What the program printed says why, should it end otherwise (a sanitizer's report, Qt's last words).
        QVERIFY2(run.exitStatus == QProcess::NormalExit, qPrintable(run.printed));
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.printed));
        for (const QString& expected : output) {
            QVERIFY2(run.printed.contains(expected), qPrintable(run.printed));
        }
    }

    // The program started as a system short of threads starts it (its first threads, or all, refused) and as a
    // cold font cache does (fontconfig's first initialisation on a start-up thread slow), through the shim
    // preloaded: it shows its window, and never has fontconfig initialised twice at once.
    void theProgramStartsWhateverItsThreads_data() {
        QTest::addColumn<QString>("refusedThreads");
        QTest::newRow("every thread given, the fonts slow to set up") << QString();
        QTest::newRow("the first thread refused") << u"1"_s;
        QTest::newRow("every thread refused") << u"all"_s;
    }
    void theProgramStartsWhateverItsThreads() {
        QFETCH(QString, refusedThreads);

        QStringList settings{
            u"LD_PRELOAD="_s + QCoreApplication::applicationDirPath() + u"/host_stub/start_up_shim.so"_s,
            // Preloaded before the sanitizer's runtime, which the shim's calls then reach.
            u"ASAN_OPTIONS="_s + qEnvironmentVariable("ASAN_OPTIONS") + u":verify_asan_link_order=0"_s};
        if (!refusedThreads.isEmpty()) {
            settings << u"ZORVI_REFUSED_THREADS="_s + refusedThreads;
        }
        HostRun run;
        runHostProgram({}, true, settings, run);
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY2(run.exitStatus == QProcess::NormalExit, qPrintable(run.printed));
        QVERIFY2(run.exitCode == 0, qPrintable(run.printed));
        QVERIFY2(run.printed.contains(u"paint shown 1280x720"_s), qPrintable(run.printed));
        QVERIFY2(refusedThreads.isEmpty() || run.printed.contains(u"thread refused"_s), qPrintable(run.printed));
        QVERIFY2(!run.printed.contains(u"at once"_s), qPrintable(run.printed));
    }
};

QTEST_MAIN(TstHostWindow)
#include "tst_host_window.moc"
