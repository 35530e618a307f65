// The figures and lists of the proprietor's people and academics screens: the attendance band, chosen on the
// unrounded percentage, the one-decimal percentages of a class's results, the class picker's entries and the
// line under a joiner's name.

#include <QtTest>

#include "shells/proprietor/data/proprietor_academic_figures.h"
#include "shells/proprietor/data/proprietor_figures.h"
#include "shells/proprietor/data/proprietor_models.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;
using namespace zorvi::proprietor;

Q_DECLARE_METATYPE(zorvi::proprietor::AttendanceBand)

class TstProprietorAcademicFigures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The whole percentage is rounded, the band is not: 84.6 reads 85% yet warns, 69.99 reads 70% yet is bad.
    void attendanceBands_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("text");
        QTest::addColumn<AttendanceBand>("band");
        QTest::newRow("84.6 shows 85%, amber") << 84.6 << u"85%"_s << AttendanceBand::Warning;
        QTest::newRow("85.0 green") << 85.0 << u"85%"_s << AttendanceBand::Good;
        QTest::newRow("70.0 amber") << 70.0 << u"70%"_s << AttendanceBand::Warning;
        QTest::newRow("69.99 shows 70%, red") << 69.99 << u"70%"_s << AttendanceBand::Bad;
        QTest::newRow("84.5 rounds half up") << 84.5 << u"85%"_s << AttendanceBand::Warning;
        QTest::newRow("0 red") << 0.0 << u"0%"_s << AttendanceBand::Bad;
    }
    void attendanceBands() {
        QFETCH(double, percent);
        QFETCH(QString, text);
        QFETCH(AttendanceBand, band);
        QCOMPARE(wholePercentText(percent), text);
        QCOMPARE(attendanceBand(percent), band);
    }

    void oneDecimalPercent_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("text");
        QTest::newRow("72.456") << 72.456 << u"72.5%"_s;
        QTest::newRow("0") << 0.0 << u"0.0%"_s;
        QTest::newRow("half on the decimal value") << 18.25 << u"18.3%"_s;
        QTest::newRow("whole") << 60.0 << u"60.0%"_s;
        QTest::newRow("99.96 carries") << 99.96 << u"100.0%"_s;
    }
    void oneDecimalPercent() {
        QFETCH(double, percent);
        QFETCH(QString, text);
        QCOMPARE(oneDecimalPercentText(percent), text);
    }

    // Empty names go, order and repeats stay; a selected class the list lost is kept as a last entry, but an
    // empty list stays empty.
    void pickerEntries_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("reply order, empty left out, repeats kept")
            << QStringList{u"SS1"_s, u""_s, u"JS1"_s, u"SS1"_s} << std::optional<QString>()
            << QStringList{u"SS1"_s, u"JS1"_s, u"SS1"_s};
        QTest::newRow("selected and listed")
            << QStringList{u"SS1"_s, u"JS1"_s} << std::optional<QString>(u"JS1"_s) << QStringList{u"SS1"_s, u"JS1"_s};
        QTest::newRow("selected no longer listed")
            << QStringList{u"SS1"_s} << std::optional<QString>(u"JS2"_s) << QStringList{u"SS1"_s, u"JS2"_s};
        QTest::newRow("no classes at all") << QStringList{u""_s} << std::optional<QString>(u"JS2"_s) << QStringList{};
    }
    void pickerEntries() {
        QFETCH(QStringList, names);
        QFETCH(std::optional<QString>, selected);
        QFETCH(QStringList, entries);
        QList<ClassCount> byClass;
        for (const QString& name : names) {
            byClass.append(ClassCount{name, 3});
        }
        QCOMPARE(classPickerEntries(byClass, selected), entries);
    }
};

QTEST_MAIN(TstProprietorAcademicFigures)
#include "tst_proprietor_academic_figures.moc"
