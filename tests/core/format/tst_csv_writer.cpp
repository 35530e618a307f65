// The one CSV rule of every export.

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "core/format/csv_writer.h"

using namespace Qt::StringLiterals;
using zorvi::CsvCell;
using zorvi::CsvWriter;

// Checks CSV output first cell by cell, then as whole documents and as saved files. Two steps make
// a cell: a text that starts like a formula gets an apostrophe, and a cell holding a comma, a
// double quote or a line break is then wrapped in quotes with its inner quotes doubled. Header and
// rows both follow this, and the byte order mark belongs to the bytes, not to the text. The
// registration here lets the data table carry cells as a column type.
Q_DECLARE_METATYPE(zorvi::CsvCell)

class TstCsvWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escapeCell_data() {
        QTest::addColumn<CsvCell>("cell");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << CsvCell(u"Ada Obi"_s) << u"Ada Obi"_s;
        QTest::newRow("empty") << CsvCell() << QString();
        QTest::newRow("comma") << CsvCell(u"Obi, Ada"_s) << u"\"Obi, Ada\""_s;
        QTest::newRow("quote doubled") << CsvCell(u"the \"best\""_s) << u"\"the \"\"best\"\"\""_s;
        // One quote becomes two by doubling, and the wrapping adds two more: four in all.
        QTest::newRow("lone quote") << CsvCell(u"\""_s) << u"\"\"\"\""_s;
        QTest::newRow("line feed") << CsvCell(u"a\nb"_s) << u"\"a\nb\""_s;
        QTest::newRow("carriage return inside") << CsvCell(u"a\rb"_s) << u"\"a\rb\""_s;
        // Only the comma separates, so a semicolon needs no quotes; a tab matters only as the
        // first character.
        QTest::newRow("semicolon and inner tab stay bare") << CsvCell(u"a;b\tc"_s) << u"a;b\tc"_s;
        QTest::newRow("leading space kept") << CsvCell(u" 12 "_s) << u" 12 "_s;
        // The comma causes the quotes, not the currency sign.
        QTest::newRow("non-ASCII") << CsvCell(u"₦1,000"_s) << u"\"₦1,000\""_s;

        // A text a spreadsheet would take for a formula is made text by an apostrophe.
        QTest::newRow("text =") << CsvCell(u"=HYPERLINK(\"http://x\")"_s) << u"\"'=HYPERLINK(\"\"http://x\"\")\""_s;
        // Single quotes and bars are ordinary characters, so the apostrophe is the only change.
        QTest::newRow("text +") << CsvCell(u"+1+cmd|' /C calc'!A0"_s) << u"'+1+cmd|' /C calc'!A0"_s;
        QTest::newRow("text -") << CsvCell(u"-2+3"_s) << u"'-2+3"_s;
        QTest::newRow("text @") << CsvCell(u"@SUM(A1:A9)"_s) << u"'@SUM(A1:A9)"_s;
        QTest::newRow("text tab") << CsvCell(u"\t=1"_s) << u"'\t=1"_s;
        // Both steps apply: the apostrophe goes in first and ends up inside the quotes. A leading
        // tab needs the apostrophe alone.
        QTest::newRow("text carriage return") << CsvCell(u"\r=1"_s) << u"\"'\r=1\""_s;
        QTest::newRow("text with = later") << CsvCell(u"a=b"_s) << u"a=b"_s;
        // How the cell was made decides, not how it looks: the same characters given through
        // number() stay bare.
        QTest::newRow("number-looking text") << CsvCell(u"-12.50"_s) << u"'-12.50"_s;
        QTest::newRow("phone number text") << CsvCell(u"+2348030000001"_s) << u"'+2348030000001"_s;

        // Numbers are written as they are, a negative one included.
        QTest::newRow("negative number") << CsvCell::number(u"-12.50"_s) << u"-12.50"_s;
        QTest::newRow("negative integer") << CsvCell::number(-3) << u"-3"_s;
        QTest::newRow("number") << CsvCell::number(u"68.67"_s) << u"68.67"_s;
        QTest::newRow("number with exponent") << CsvCell::number(u"-1e+21"_s) << u"-1e+21"_s;
        // Only a plain decimal is a number; anything else passed as one is still a text.
        QTest::newRow("formula given as a number") << CsvCell::number(u"-1+1"_s) << u"'-1+1"_s;
        // A sign without a digit is no decimal, so the text rule takes over.
        QTest::newRow("lone minus given as a number") << CsvCell::number(u"-"_s) << u"'-"_s;
    }
    void escapeCell() {
        QFETCH(CsvCell, cell);
        QFETCH(QString, expected);
        QCOMPARE(CsvWriter::escapeCell(cell), expected);
    }

    void headerAndRowsFollowTheSameRule() {
        CsvWriter csv({u"name"_s, u"=cost"_s});
        csv.addRow({u"-Ada"_s, CsvCell::number(u"-5.00"_s)});
        // Lines end in a bare line feed, the last one included.
        QCOMPARE(csv.text(), u"name,'=cost\n'-Ada,-5.00\n"_s);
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
        // An empty first cell leaves the line starting with a comma. The line feed inside quotes
        // does not start a new row, so the count stays at two, header excluded.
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
        // Closing writes out the buffer, so the long content is really there to be replaced.
        old.close();

        CsvWriter csv({u"A"_s}, CsvWriter::ByteOrderMark::Include);
        csv.addRow({u"1"_s});
        QVERIFY(csv.save(path));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The literal is split because a hex escape takes every hex digit that follows: joined up,
        // the A would become part of the last byte.
        QCOMPARE(saved.readAll(), QByteArray("\xEF\xBB\xBF"
                                             "A\n1\n"));
    }

    void reportsAFileThatCannotBeWritten() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CsvWriter csv({u"A"_s});
        QString error;
        // The parent folder does not exist and save() does not create it. The error text is
        // optional; the previous test leaves it out.
        QVERIFY(!csv.save(dir.filePath(u"missing/folder/x.csv"_s), &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstCsvWriter)
#include "tst_csv_writer.moc"
