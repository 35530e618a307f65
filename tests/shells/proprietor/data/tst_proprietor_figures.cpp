// The figures the proprietor screens show: naira amounts, the home fee card's short amounts, whole
// percentages, today's attendance share and the fee collection band of a class.

#include <QtTest>

#include "shells/proprietor/data/proprietor_figures.h"
#include "shells/proprietor/data/proprietor_models.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace zorvi::proprietor;

// Checks the rules that turn raw numbers into the texts, bar shares and bands of the proprietor
// screens. Except for Qt's own macros, the work is done by slot pairs: Qt Test calls a slot ending
// in _data first, then runs its partner once per row, which fetches the columns by name and
// compares. A column name in QFETCH must therefore match the one given to addColumn. The band enum
// is declared as a metatype here because test columns store their values as QVariant-style typed
// data.
Q_DECLARE_METATYPE(zorvi::proprietor::CollectionBand)

class TstProprietorFigures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rounding comes before grouping, so 999.5 becomes 1000 and only then gains its comma. A minus
    // stands between the currency sign and the digits.
    void naira_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("grouped, rounded down") << 1234567.4 << u"₦1,234,567"_s;
        QTest::newRow("half rounds up") << 999.5 << u"₦1,000"_s;
        QTest::newRow("zero") << 0.0 << u"₦0"_s;
        QTest::newRow("minus after the sign") << -2500.0 << u"₦-2,500"_s;
    }
    void naira() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(formatNaira(amount), text);
    }

    // The unit is chosen on the unrounded amount, and rounding follows: 999999 is under a million,
    // so it is divided by 1000 and 999.999 rounds to 1000k instead of 1.0M. Negative amounts get
    // no unit, whatever their size.
    void shortAmounts_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("millions, one decimal") << 2460000.0 << u"2.5M"_s;
        QTest::newRow("a million") << 1000000.0 << u"1.0M"_s;
        QTest::newRow("unrounded amount decides: 1000k") << 999999.0 << u"1000k"_s;
        QTest::newRow("thousands, half away from zero") << 1500.0 << u"2k"_s;
        QTest::newRow("below a thousand") << 640.0 << u"640"_s;
        QTest::newRow("999.6 stays below a thousand") << 999.6 << u"1000"_s;
        QTest::newRow("negative: whole, ungrouped") << -2500.0 << u"-2500"_s;
        QTest::newRow("negative millions") << -2500000.0 << u"-2500000"_s;
    }
    void shortAmounts() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(shortAmount(amount), text);
    }

    // The text keeps the real percentage while the share, percent / 100, is held between 0 and 1
    // for the bar: 120 reads 120% but fills the bar at 1.0.
    void percentages_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("share");
        QTest::newRow("half away from zero") << 33.5 << u"34%"_s << 0.335;
        QTest::newRow("over 100: shown, bar full") << 120.0 << u"120%"_s << 1.0;
        QTest::newRow("69.9 shows 70%") << 69.9 << u"70%"_s << 0.699;
        QTest::newRow("negative: bar empty") << -5.0 << u"-5%"_s << 0.0;
    }
    void percentages() {
        QFETCH(double, percent);
        QFETCH(QString, text);
        QFETCH(double, share);
        QCOMPARE(wholePercentText(percent), text);
        QCOMPARE(percentShare(percent), share);
    }

    // Late students attend; nothing marked is no share at all; inconsistent counts stop at 100.
    void attendance_data() {
        QTest::addColumn<qint64>("marked");
        QTest::addColumn<qint64>("present");
        QTest::addColumn<qint64>("late");
        QTest::addColumn<std::optional<QString>>("headline");
        QTest::newRow("not marked") << qint64(0) << qint64(0) << qint64(0) << std::optional<QString>();
        // (350 + 30) / 400 gives 95%. The next row has 14 attending out of 10 marked, 140%, which
        // is cut to 100%.
        QTest::newRow("present and late")
            << qint64(400) << qint64(350) << qint64(30) << std::optional<QString>(u"95%"_s);
        QTest::newRow("more attending than marked")
            << qint64(10) << qint64(9) << qint64(5) << std::optional<QString>(u"100%"_s);
    }
    void attendance() {
        QFETCH(qint64, marked);
        QFETCH(qint64, present);
        QFETCH(qint64, late);
        QFETCH(std::optional<QString>, headline);
        AttendanceSnapshot snapshot;
        // Fixed at 450 to show that the divisor is the marked count: 380 / 450 would read 84%, not
        // 95%.
        snapshot.totalStudents = 450;
        snapshot.marked = marked;
        snapshot.present = present;
        snapshot.late = late;
        const std::optional<double> percent = attendancePercent(snapshot);
        // An empty result stays empty here, so an unmarked day is told apart from a true 0%.
        QCOMPARE(percent ? std::optional<QString>(wholePercentText(*percent)) : std::nullopt, headline);
    }

    // Both limits, 70 and 40, belong to the better band. The expected amount is tested before the
    // percentage, so 90 percent of nothing is still NoFeesSet.
    void collectionBands_data() {
        QTest::addColumn<double>("expected");
        QTest::addColumn<double>("percent");
        QTest::addColumn<CollectionBand>("band");
        QTest::newRow("70 is good") << 1000.0 << 70.0 << CollectionBand::Good;
        QTest::newRow("69.9 is a warning") << 1000.0 << 69.9 << CollectionBand::Warning;
        QTest::newRow("40 is a warning") << 1000.0 << 40.0 << CollectionBand::Warning;
        QTest::newRow("39.9 is bad") << 1000.0 << 39.9 << CollectionBand::Bad;
        QTest::newRow("not a number is bad") << 1000.0 << qQNaN() << CollectionBand::Bad;
        QTest::newRow("no fees set, whatever the percent") << 0.0 << 90.0 << CollectionBand::NoFeesSet;
        QTest::newRow("negative expected: no fees set") << -1.0 << 90.0 << CollectionBand::NoFeesSet;
    }
    void collectionBands() {
        QFETCH(double, expected);
        QFETCH(double, percent);
        QFETCH(CollectionBand, band);
        // The third field is 0 in every row, so the band can only come from the expected amount
        // and the percentage sent.
        QCOMPARE(collectionBand(ClassCollection{u"JS1"_s, expected, 0, percent}), band);
    }
};

QTEST_GUILESS_MAIN(TstProprietorFigures)
#include "tst_proprietor_figures.moc"
