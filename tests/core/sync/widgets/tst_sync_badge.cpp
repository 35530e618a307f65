// The sync badge: what it shows for the pending and failed counts, and how it follows them.

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QtTest>

#include "core/sync/sync_providers.h"
#include "core/sync/widgets/sync_badge.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;
using namespace zorvi;

namespace {

// Holds the next reads of a count until released.
class Hold : public QObject {
    Q_OBJECT
public:
    // Looked at only when a read of the pending count starts, so set it before the change that
    // triggers the read.
    bool active = false;
    // Cleared before the signal goes out, so a read started by a resumed one is not held in turn.
    void release() {
        active = false;
        Q_EMIT released();
    }
Q_SIGNALS:
    void released();
};

inline const auto testPending = StateProvider<int>(0);
inline const auto testFailed = StateProvider<int>(0);

// The count is fixed when the read starts, not when it is released. The shared pointer, taken by
// value, keeps the sender of the signal alive while the coroutine is suspended.
QCoro::Task<int> heldCount(std::shared_ptr<Hold> hold, int count) {
    auto released = qCoro(hold.get(), &Hold::released);
    co_await released;
    co_return count;
}

// Counts that come from the test's own state; reads of the pending count can be held.
std::vector<Override> countOverrides(std::shared_ptr<Hold> hold) {
    return {
        pendingCountProvider.overrideWith([hold](Ref& ref) -> QCoro::Task<int> {
            // Watched before the hold is checked, so a held read still depends on the state and a
            // later change starts a new one.
            const int count = ref.watch(testPending);
            return hold->active ? heldCount(hold, count) : readyTask(count);
        }),
        failedCountProvider.overrideWith([](Ref& ref) { return readyTask(ref.watch(testFailed)); }),
    };
}

}  // namespace

class TstSyncBadge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Points the standard paths at test locations, away from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void showsTheCounts_data() {
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("pending");
        QTest::addColumn<QString>("text");  // empty: hidden
        QTest::addColumn<bool>("red");

        // Failed comes first in the text, though the columns and the text agree in order: 2 failed
        // and 5 pending give "2 · 5".
        QTest::newRow("failed and pending") << 2 << 5 << u"2 \u00B7 5"_s << true;
        QTest::newRow("failed only") << 2 << 0 << u"2"_s << true;
        QTest::newRow("pending only") << 0 << 5 << u"5"_s << false;
        QTest::newRow("nothing") << 0 << 0 << QString() << false;
    }

    void showsTheCounts() {
        QFETCH(int, failed);
        QFETCH(int, pending);
        QFETCH(QString, text);
        QFETCH(bool, red);

        ProviderContainer container(countOverrides(std::make_shared<Hold>()));
        container.read(testPending.controller())->set(pending);
        container.read(testFailed.controller())->set(failed);
        // Declared after the container, so it is destroyed first, and the badge it owns through
        // the layout goes before the container the badge was given.
        QWidget bar;
        auto* layout = new QHBoxLayout(&bar);
        auto* badge = new SyncBadge(container);
        layout->addWidget(badge);
        layout->addWidget(new QLabel(u"Exams"_s));
        bar.show();

        QTRY_COMPARE(badge->text(), text);
        // A widget shown without a parent would be a window of its own.
        QVERIFY(!badge->isWindow());
        if (text.isEmpty()) {
            QVERIFY(!badge->isVisible());  // takes no space in the bar
            QCOMPARE(badge->toolTip(), QString());
            return;
        }
        QVERIFY(badge->isVisible());
        // One failed item is enough for the error colour, however many are pending.
        QCOMPARE(badge->color(), red ? Theme::colors().error : Theme::colors().warning);
        QCOMPARE(badge->iconName(), red ? u"error_outline"_s : u"cloud_upload"_s);
        QCOMPARE(badge->toolTip(), red ? u"Some items were refused by the server and need attention."_s
                                       : u"Saved on this device. Sending when a connection is available."_s);
    }

    void followsTheCountsAndKeepsTheLastWhileReading() {
        auto hold = std::make_shared<Hold>();
        // Must come before the badge is made, or its first read would finish at once.
        hold->active = true;
        ProviderContainer container(countOverrides(hold));
        container.read(testPending.controller())->set(4);
        QWidget bar;
        auto* layout = new QHBoxLayout(&bar);
        auto* badgeWidget = new SyncBadge(container);
        layout->addWidget(badgeWidget);
        SyncBadge& badge = *badgeWidget;

        // Not known yet: counts as 0.
        QCoreApplication::processEvents();
        // The bar is never shown in this test, so isVisible() would be false whatever the badge
        // did; isHidden() tells the badge's own state.
        QVERIFY(badge.isHidden());
        hold->release();
        QTRY_COMPARE(badge.text(), u"4"_s);

        container.read(testFailed.controller())->set(1);
        QTRY_COMPARE(badge.text(), u"1 \u00B7 4"_s);
        QCOMPARE(badge.color(), Theme::colors().error);

        // Read again: the last known pending count stays until the new one arrives.
        hold->active = true;
        // The held read already carries 0, while the badge goes on showing 4.
        container.read(testPending.controller())->set(0);
        QCoreApplication::processEvents();
        QCOMPARE(badge.text(), u"1 \u00B7 4"_s);
        hold->release();
        // With pending at 0 the separator goes too.
        QTRY_COMPARE(badge.text(), u"1"_s);

        container.read(testFailed.controller())->set(0);
        QTRY_VERIFY(badge.isHidden());
        QCOMPARE(badge.pendingCount(), 0);
        QCOMPARE(badge.failedCount(), 0);
    }
};

QTEST_MAIN(TstSyncBadge)
#include "tst_sync_badge.moc"
