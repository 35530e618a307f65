// The platform providers give the real services, and tests can put their doubles in their place.

#include <QtTest>

#include "core/platform/platform_providers.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_clock.h"

using namespace Qt::StringLiterals;

class TstPlatformProviders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void defaultsAreTheRealServicesAndStayTheSame() {
        zorvi::ProviderContainer container;
        QVERIFY(std::dynamic_pointer_cast<zorvi::KeychainSecureStorage>(container.read(zorvi::secureStorageProvider)));
        QVERIFY(std::dynamic_pointer_cast<zorvi::NetworkReachability>(container.read(zorvi::reachabilityProvider)));
        QVERIFY(
            std::dynamic_pointer_cast<zorvi::AppDataDatabaseLocation>(container.read(zorvi::databaseLocationProvider)));
        QVERIFY(std::dynamic_pointer_cast<zorvi::DesktopUrlLauncher>(container.read(zorvi::urlLauncherProvider)));
        QVERIFY(std::dynamic_pointer_cast<zorvi::DesktopFileOpener>(container.read(zorvi::fileOpenerProvider)));
        QVERIFY(std::dynamic_pointer_cast<zorvi::NativeFileDialog>(container.read(zorvi::fileDialogProvider)));
        QVERIFY(std::dynamic_pointer_cast<zorvi::SystemClipboard>(container.read(zorvi::clipboardProvider)));
        QVERIFY(std::dynamic_pointer_cast<zorvi::StandardFolders>(container.read(zorvi::foldersProvider)));
        QVERIFY(std::dynamic_pointer_cast<zorvi::SystemClock>(container.read(zorvi::clockProvider)));
        QCOMPARE(container.read(zorvi::clockProvider), container.read(zorvi::clockProvider));

        const auto lifecycle = container.read(zorvi::appLifecycleProvider);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
        QCOMPARE(lifecycle->state(), zorvi::AppLifecycle::State::Hidden);
    }

    // An address from the server is opened only as a web page: never a local file, a share or a program.
    void urlLauncherRefusesWhatIsNotAWebPage_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("local file") << u"file:///etc/passwd"_s;
        QTest::newRow("windows share") << u"smb://server/share/setup.exe"_s;
        QTest::newRow("script") << u"javascript:alert(1)"_s;
        QTest::newRow("mail") << u"mailto:office@school.example"_s;
        QTest::newRow("relative") << u"checkout/pay"_s;
        QTest::newRow("no host") << u"https:///pay"_s;
        QTest::newRow("empty") << QString();
    }

    void urlLauncherRefusesWhatIsNotAWebPage() {
        QFETCH(QString, address);
        zorvi::DesktopUrlLauncher launcher;
        QVERIFY(!launcher.openUrl(QUrl(address)));
    }

    void doublesReplaceThem() {
        auto clock = std::make_shared<zorvi::test::TestClock>();
        auto launcher = std::make_shared<zorvi::test::FakeUrlLauncher>();
        zorvi::ProviderContainer container({
            zorvi::clockProvider.overrideWithValue(std::shared_ptr<zorvi::Clock>(clock)),
            zorvi::urlLauncherProvider.overrideWithValue(std::shared_ptr<zorvi::UrlLauncher>(launcher)),
        });
        QCOMPARE(container.read(zorvi::clockProvider).get(), clock.get());
        container.read(zorvi::urlLauncherProvider)->openUrl(QUrl(u"https://checkout.example/pay"_s));
        QCOMPARE(launcher->opened, QList<QUrl>{QUrl(u"https://checkout.example/pay"_s)});
    }
};

QTEST_MAIN(TstPlatformProviders)
#include "tst_platform_providers.moc"
