// The one CSV rule of every export.

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "core/format/csv_writer.h"

using namespace Qt::StringLiterals;
using zorvi::CsvWriter;

class TstCsvWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escapeCell_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << u"Ada Obi"_s << u"Ada Obi"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("comma") << u"Obi, Ada"_s << u"\"Obi, Ada\""_s;
        QTest::newRow("quote doubled") << u"the \"best\""_s << u"\"the \"\"best\"\"\""_s;
        QTest::newRow("lone quote") << u"\""_s << u"\"\"\"\""_s;
        QTest::newRow("line feed") << u"a\nb"_s << u"\"a\nb\""_s;
        QTest::newRow("carriage return") << u"a\rb"_s << u"\"a\rb\""_s;
        QTest::newRow("semicolon and tab stay bare") << u"a;b\tc"_s << u"a;b\tc"_s;
        QTest::newRow("leading space kept") << u" 12 "_s << u" 12 "_s;
        QTest::newRow("non-ASCII") << u"₦1,000"_s << u"\"₦1,000\""_s;
    }
    void escapeCell() {
        QFETCH(QString, cell);
        QFETCH(QString, expected);
        QCOMPARE(CsvWriter::escapeCell(cell), expected);
    }

    void bytesWithAndWithoutByteOrderMark_data() {
        QTest::addColumn<bool>("bom");
        QTest::addColumn<QByteArray>("prefix");
        QTest::newRow("without mark") << false << QByteArray();
        QTest::newRow("with mark") << true << QByteArray("\xEF\xBB\xBF");
    }
    void bytesWithAndWithoutByteOrderMark() {
        QFETCH(bool, bom);
        QFETCH(QByteArray, prefix);
        CsvWriter csv({u"Name"_s, u"Score"_s, u"Note"_s},
                      bom ? CsvWriter::ByteOrderMark::Include : CsvWriter::ByteOrderMark::Omit);
        csv.addRow({u"Ọlá"_s, u"18.3"_s, u"said \"hi\", left"_s});
        csv.addRow({u""_s, u"0"_s, u"two\nlines"_s});
        QCOMPARE(csv.rowCount(), 2);
        const QByteArray body =
            QStringLiteral(u"Name,Score,Note\nỌlá,18.3,\"said \"\"hi\"\", left\"\n,0,\"two\nlines\"\n").toUtf8();
        QCOMPARE(csv.toUtf8(), prefix + body);
        QCOMPARE(csv.text().toUtf8(), body);
    }

    void savesAndReplacesAFile() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"20251213090507-results.csv"_s);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older, much longer export that must not leave a tail behind\n");
        old.close();

        CsvWriter csv({u"A"_s}, CsvWriter::ByteOrderMark::Include);
        csv.addRow({u"1"_s});
        QVERIFY(csv.save(path));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("\xEF\xBB\xBF"
                                             "A\n1\n"));
    }

    void reportsAFileThatCannotBeWritten() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CsvWriter csv({u"A"_s});
        QString error;
        QVERIFY(!csv.save(dir.filePath(u"missing/folder/x.csv"_s), &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstCsvWriter)
#include "tst_csv_writer.moc"
