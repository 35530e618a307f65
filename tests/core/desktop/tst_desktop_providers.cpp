// The desktop providers give the real services, and tests can put their doubles in their place; the URL
// launcher opens web pages only.

#include <QtTest>

#include "core/desktop/desktop_file_opener.h"
#include "core/desktop/desktop_providers.h"
#include "core/desktop/desktop_url_launcher.h"
#include "core/desktop/native_file_dialog.h"
#include "core/desktop/system_clipboard.h"
#include "core/platform/native_services.h"
#include "tests/support/fake_platform.h"

using namespace Qt::StringLiterals;

// Reads services out of provider containers and checks their concrete types, then drives them with
// application signals and addresses. The first slot installs the URL launcher factory in the
// shared native services, and its opening check needs that factory to be still unset, so it has to
// run before anything else sets it. The refused addresses go to a launcher built directly, without
// a container.
class TstDesktopProviders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultsAreTheRealServices() {
        // Before the host's plug-in installs it, the URL launcher opens nothing.
        QVERIFY(!zorvi::ProviderContainer().read(zorvi::urlLauncherProvider)->openUrl(QUrl(u"https://a.example"_s)));
        zorvi::NativeServices::installed().urlLauncher = &zorvi::makeQtUrlLauncher;

        zorvi::ProviderContainer container;
        // The cast gives null for any other implementation, so a wrong default fails here.
        QVERIFY(std::dynamic_pointer_cast<zorvi::DesktopUrlLauncher>(container.read(zorvi::urlLauncherProvider)));
        QVERIFY(std::dynamic_pointer_cast<zorvi::DesktopFileOpener>(container.read(zorvi::fileOpenerProvider)));
        QVERIFY(std::dynamic_pointer_cast<zorvi::NativeFileDialog>(container.read(zorvi::fileDialogProvider)));
        QVERIFY(std::dynamic_pointer_cast<zorvi::SystemClipboard>(container.read(zorvi::clipboardProvider)));
        // Two reads must give the same pointer: the container keeps the instance it made.
        QCOMPARE(container.read(zorvi::urlLauncherProvider), container.read(zorvi::urlLauncherProvider));
    }

    void lifecycleFollowsTheApplication() {
        zorvi::ProviderContainer container;
        const auto lifecycle = container.read(zorvi::appLifecycleProvider);
        QSignalSpy spy(lifecycle.get(), &zorvi::AppLifecycle::stateChanged);
        // Emitting by hand leaves Qt's own application state alone, so Hidden can only have come
        // from the signal's argument.
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(lifecycle->state(), zorvi::AppLifecycle::State::Hidden);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(lifecycle->state(), zorvi::AppLifecycle::State::Resumed);
    }

    // An address from the server is opened only as a web page: never a local file, a share or a program.
    void urlLauncherRefusesWhatIsNotAWebPage_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("local file") << u"file:///etc/passwd"_s;
        QTest::newRow("windows share") << u"smb://server/share/setup.exe"_s;
        QTest::newRow("script") << u"javascript:alert(1)"_s;
        QTest::newRow("mail") << u"mailto:office@school.example"_s;
        QTest::newRow("relative") << u"checkout/pay"_s;
        // The scheme is an accepted one, so a check of the scheme alone would let this address
        // through.
        QTest::newRow("no host") << u"https:///pay"_s;
        QTest::newRow("empty") << QString();
    }

    void urlLauncherRefusesWhatIsNotAWebPage() {
        QFETCH(QString, address);
        zorvi::DesktopUrlLauncher launcher;
        QVERIFY(!launcher.openUrl(QUrl(address)));
    }

    void doublesReplaceThem() {
        auto launcher = std::make_shared<zorvi::test::FakeUrlLauncher>();
        // The override takes the interface pointer; the local one keeps the fake's type, so its
        // record can be read afterwards.
        zorvi::ProviderContainer container({
            zorvi::urlLauncherProvider.overrideWithValue(std::shared_ptr<zorvi::UrlLauncher>(launcher)),
        });
        container.read(zorvi::urlLauncherProvider)->openUrl(QUrl(u"https://checkout.example/pay"_s));
        QCOMPARE(launcher->opened, QList<QUrl>{QUrl(u"https://checkout.example/pay"_s)});
    }
};

// A GUI application object is needed here, since qGuiApp and the clipboard depend on it.
QTEST_MAIN(TstDesktopProviders)
#include "tst_desktop_providers.moc"
