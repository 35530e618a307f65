// Text forms shared by many screens: JSON values as text, whole numbers from JSON, rounding, money,
// time stamps, field values in the text forms of records, file names.

#include <QtTest>

#include "core/format/file_names.h"
#include "core/format/json_fields.h"
#include "core/format/text_format.h"

using namespace Qt::StringLiterals;
using zorvi::Json;

// Feeds tables of values to free formatting functions and compares the exact text that comes back.
// The functions fall into families that treat similar input differently: JSON text keeps the sign
// of a negative zero where fixed decimals drop it, and each kind of file name has its own
// replacement rules. The expected time stamps hold only in the UTC+1 zone the tests run with.
// Slots share no state, so a row can be added or changed without touching the others.
class TstTextFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void jsonValueAsText_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer") << u"42"_s << u"42"_s;
        QTest::newRow("negative integer") << u"-7"_s << u"-7"_s;
        // This is 2^64 - 1, beyond qint64, so the value has to stay unsigned all the way to the
        // text.
        QTest::newRow("large unsigned") << u"18446744073709551615"_s << u"18446744073709551615"_s;
        // A real keeps its ".0", so it can be told from the integer 60.
        QTest::newRow("whole real") << u"60.0"_s << u"60.0"_s;
        QTest::newRow("tenth") << u"0.1"_s << u"0.1"_s;
        // Needs all 17 digits: a shorter text would read back as a different double, 0.3 for
        // instance.
        QTest::newRow("shortest round trip") << u"0.30000000000000004"_s << u"0.30000000000000004"_s;
        // The parsed value decides the form, not the way the input spelled it.
        QTest::newRow("real with exponent in the input") << u"1.5e3"_s << u"1500.0"_s;
        QTest::newRow("negative real") << u"-2.5"_s << u"-2.5"_s;
        QTest::newRow("negative zero") << u"-0.0"_s << u"-0.0"_s;
        QTest::newRow("small real") << u"0.000001"_s << u"0.000001"_s;
        // Below 0.000001 the text switches to an exponent, written without a padding zero.
        QTest::newRow("tiny real") << u"1e-7"_s << u"1e-7"_s;
        QTest::newRow("big whole real") << u"1e20"_s << u"100000000000000000000.0"_s;
        // From 1e21 up the exponent form is used, with a plus sign and no ".0"; 1e20 is still
        // written out in full.
        QTest::newRow("huge real") << u"1e21"_s << u"1e+21"_s;
        QTest::newRow("huge real with digits") << u"1.25e22"_s << u"1.25e+22"_s;
        QTest::newRow("string") << u"\"Ada, \\\"A\\\"\""_s << u"Ada, \"A\""_s;
        QTest::newRow("non-ASCII string") << u"\"₦ Ọ̀yọ́\""_s << u"₦ Ọ̀yọ́"_s;
        // An empty string and a null both give an empty text, so a caller cannot tell them apart
        // from the result.
        QTest::newRow("empty string") << u"\"\""_s << QString();
        QTest::newRow("true") << u"true"_s << u"true"_s;
        QTest::newRow("false") << u"false"_s << u"false"_s;
        QTest::newRow("null") << u"null"_s << QString();
        // Only a top-level string loses its quotes; inside an array or object, strings stay quoted
        // and the output is compact JSON.
        QTest::newRow("array") << u"[1, \"a\", 2.0]"_s << u"[1,\"a\",2.0]"_s;
        QTest::newRow("object keeps member order") << u"{\"b\": 1, \"a\": null}"_s << u"{\"b\":1,\"a\":null}"_s;
    }
    void jsonValueAsText() {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(zorvi::jsonValueAsText(Json::parse(json.toStdString())), expected);
    }

    void truncatedJsonNumber_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("expected");
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();
        QTest::newRow("integer") << u"15"_s << qint64{15};
        QTest::newRow("negative integer") << u"-15"_s << qint64{-15};
        QTest::newRow("real towards zero") << u"15.9"_s << qint64{15};
        // Rounding down would give -16; dropping the fraction gives -15.
        QTest::newRow("negative real towards zero") << u"-15.9"_s << qint64{-15};
        // A plain conversion would wrap this to -1; it is held at the largest qint64,
        // 9223372036854775807.
        QTest::newRow("unsigned beyond the range") << u"18446744073709551615"_s << max;
        // Converting an out-of-range double to an integer is undefined in C++, so the range has to
        // be checked before the conversion.
        QTest::newRow("real above the range") << u"1e30"_s << max;
        QTest::newRow("real below the range") << u"-1e30"_s << min;
    }
    void truncatedJsonNumber() {
        QFETCH(QString, json);
        QFETCH(qint64, expected);
        QCOMPARE(zorvi::truncatedJsonNumber(Json::parse(json.toStdString())), expected);
    }

    void recordFieldTexts() {
        QCOMPARE(zorvi::recordFieldText(u"a, b"_s), u"a, b"_s);
        // This is -(2^53 + 1), which a double cannot hold; going through one would change the last
        // digit to 2.
        QCOMPARE(zorvi::recordFieldText(qint64{-9007199254740993}), u"-9007199254740993"_s);
        QCOMPARE(zorvi::recordFieldText(false), u"false"_s);
        // Milliseconds are padded to three digits, so 40 becomes 040.
        QCOMPARE(zorvi::recordFieldText(QDateTime(QDate(2026, 3, 1), QTime(10, 5, 7, 40))),
                 u"2026-03-01 10:05:07.040"_s);
        // An empty optional is spelled out as null, unlike a JSON null, which jsonValueAsText
        // turns into an empty text.
        QCOMPARE(zorvi::recordFieldText(std::optional<int>()), u"null"_s);
        QCOMPARE(zorvi::recordFieldText(std::optional<int>(3)), u"3"_s);
    }

    void nonFiniteRealsAreNamed() {
        // Built directly as values, since JSON text has no way to write NaN or infinity.
        QCOMPARE(zorvi::jsonValueAsText(Json(std::numeric_limits<double>::quiet_NaN())), u"NaN"_s);
        QCOMPARE(zorvi::jsonValueAsText(Json(std::numeric_limits<double>::infinity())), u"Infinity"_s);
        QCOMPARE(zorvi::fixedDecimals(-std::numeric_limits<double>::infinity(), 2), u"-Infinity"_s);
        QCOMPARE(zorvi::naira(std::numeric_limits<double>::quiet_NaN()), u"₦NaN"_s);
    }

    void fixedDecimals_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("expected");
        // 18.25 is exact in binary, so this is a true half: rounding to even would give 18.2.
        QTest::newRow("half up on the decimal value") << 18.25 << 1 << u"18.3"_s;
        // The double nearest to 2.675 lies slightly below it, so rounding the binary value would
        // give 2.67. The decimal text of the number is what counts here.
        QTest::newRow("binary just below the half") << 2.675 << 2 << u"2.68"_s;
        QTest::newRow("negative half away from zero") << -1.005 << 2 << u"-1.01"_s;
        // Only the first dropped digit, 4, decides. Rounding in stages would make 1.005 and then
        // 1.01.
        QTest::newRow("below the half") << 1.0049 << 2 << u"1.00"_s;
        QTest::newRow("pads with zeros") << 5.0 << 2 << u"5.00"_s;
        QTest::newRow("no places, half") << 2.5 << 0 << u"3"_s;
        // Halves move away from zero on both sides, so -0.5 goes to -1 and not to 0.
        QTest::newRow("no places, negative half") << -0.5 << 0 << u"-1"_s;
        // The dropped 5 raises the last 9, and the carry runs through every digit into a new
        // leading 1.
        QTest::newRow("carry through nines") << 999.995 << 2 << u"1000.00"_s;
        QTest::newRow("carry to a new digit") << 9.96 << 1 << u"10.0"_s;
        QTest::newRow("small value") << 0.0005 << 3 << u"0.001"_s;
        // The sign is judged after rounding: nothing of -0.001 is left at two places, so the minus
        // goes too.
        QTest::newRow("rounds to zero has no sign") << -0.001 << 2 << u"0.00"_s;
        QTest::newRow("negative zero has no sign") << -0.0 << 2 << u"0.00"_s;
        QTest::newRow("zero") << 0.0 << 1 << u"0.0"_s;
        QTest::newRow("large whole") << 1e20 << 1 << u"100000000000000000000.0"_s;
        QTest::newRow("tiny") << 1e-10 << 2 << u"0.00"_s;
        // The -3 is taken as 0 places, so 12.5 rounds as a half to 13.
        QTest::newRow("negative places count as none") << 12.5 << -3 << u"13"_s;
        QTest::newRow("one MB size label") << 1048576.0 / 1048576.0 << 1 << u"1.0"_s;
    }
    void fixedDecimals() {
        QFETCH(double, value);
        QFETCH(int, places);
        QFETCH(QString, expected);
        QCOMPARE(zorvi::fixedDecimals(value, places), expected);
    }

    void naira_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << 2 << u"₦0.00"_s;
        QTest::newRow("thousands") << 1234.5 << 2 << u"₦1,234.50"_s;
        QTest::newRow("millions rounded") << 1234567.891 << 2 << u"₦1,234,567.89"_s;
        // Rounding has to come before grouping: 999.999 has three whole digits, and only the
        // rounded 1000.00 needs a comma.
        QTest::newRow("rounds into a new group") << 999.999 << 2 << u"₦1,000.00"_s;
        QTest::newRow("three digits take no comma") << 100.0 << 2 << u"₦100.00"_s;
        QTest::newRow("negative, minus after the sign") << -50.0 << 2 << u"₦-50.00"_s;
        // The minus must not count as a digit: "-123" has four characters, and grouping by length
        // would put a comma straight after the sign.
        QTest::newRow("negative, no comma after minus") << -123.0 << 2 << u"₦-123.00"_s;
        QTest::newRow("negative grouped") << -1234567.0 << 2 << u"₦-1,234,567.00"_s;
        QTest::newRow("negative zero") << -0.0 << 2 << u"₦0.00"_s;
        QTest::newRow("whole, rounded down") << 1234567.4 << 0 << u"₦1,234,567"_s;
        // The half carries 999 to 1000, which then needs its comma.
        QTest::newRow("whole, half rounded up") << 999.5 << 0 << u"₦1,000"_s;
        QTest::newRow("whole negative") << -2500.0 << 0 << u"₦-2,500"_s;
        QTest::newRow("whole zero") << 0.0 << 0 << u"₦0"_s;
    }
    void naira() {
        QFETCH(double, amount);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(zorvi::naira(amount, decimals), expected);
    }

    void groupedDecimalsWithoutSign() {
        // The grouping and rounding of naira() without the currency sign; a minus stays in front.
        QCOMPARE(zorvi::groupedDecimals(1234567.5, 2), u"1,234,567.50"_s);
        QCOMPARE(zorvi::groupedDecimals(-1234.5, 2), u"-1,234.50"_s);
        QCOMPARE(zorvi::groupedDecimals(123456.0, 0), u"123,456"_s);
    }

    void timestamps_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("export14");
        QTest::addColumn<QString>("isoLocal");
        QTest::addColumn<QString>("isoUtc");
        // The tests run with TZ=Africa/Lagos (UTC+1, no daylight saving).
        const QDateTime local(QDate(2025, 12, 13), QTime(9, 5, 7, 42));
        // The export form drops the 42 milliseconds; the UTC form is one hour earlier and ends in
        // Z, while the local form carries no zone mark.
        QTest::newRow("local time") << local << u"20251213090507"_s << u"2025-12-13T09:05:07.042"_s
                                    << u"2025-12-13T08:05:07.042Z"_s;
        // 23:00 UTC is midnight of the next day in local time, so the date changes along with the
        // hour.
        const QDateTime utc(QDate(2026, 3, 1), QTime(23, 0), Qt::UTC);
        QTest::newRow("UTC time shown in local time")
            << utc << u"20260302000000"_s << u"2026-03-02T00:00:00.000"_s << u"2026-03-01T23:00:00.000Z"_s;
        // 00:30:59.999 at five hours behind UTC is 05:30:59.999 UTC and 06:30:59.999 local. The
        // export form cuts the 999 milliseconds instead of rounding up to the next minute.
        const QDateTime offset(QDate(2026, 1, 1), QTime(0, 30, 59, 999), Qt::OffsetFromUTC, -5 * 3600);
        QTest::newRow("other offset") << offset << u"20260101063059"_s << u"2026-01-01T06:30:59.999"_s
                                      << u"2026-01-01T05:30:59.999Z"_s;
        // An invalid time gives an empty text in all three forms, not a made-up date.
        QTest::newRow("invalid") << QDateTime() << QString() << QString() << QString();
    }
    void timestamps() {
        QFETCH(QDateTime, time);
        QFETCH(QString, export14);
        QFETCH(QString, isoLocal);
        QFETCH(QString, isoUtc);
        QCOMPARE(zorvi::exportTimestamp(time), export14);
        QCOMPARE(zorvi::isoLocalTimestamp(time), isoLocal);
        QCOMPARE(zorvi::isoUtcTimestamp(time), isoUtc);
    }

    void safeFileName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("kept as it is") << u"Term 2 report-card_v1.pdf"_s << u"Term 2 report-card_v1.pdf"_s;
        // Each refused character becomes its own underscore, so the length is kept.
        QTest::newRow("question marks") << u"???"_s << u"___"_s;
        // Spaces are trimmed first, and the fallback name covers what is left empty.
        QTest::newRow("only spaces") << u"   "_s << u"document"_s;
        QTest::newRow("empty") << QString() << u"document"_s;
        // The dots may stay, because without a slash they no longer form a path.
        QTest::newRow("slashes cannot name a folder") << u"../../etc/passwd"_s << u".._.._etc_passwd"_s;
        QTest::newRow("backslash and drive") << u"C:\\Windows\\x.exe"_s << u"C__Windows_x.exe"_s;
        QTest::newRow("surrounding spaces go, inner stay") << u"  fee list .csv  "_s << u"fee list .csv"_s;
        // Only spaces are trimmed. A tab or newline at the edge is replaced like any other refused
        // character.
        QTest::newRow("tab and newline are not spaces") << u"\ta\n"_s << u"_a_"_s;
        QTest::newRow("letters beyond ASCII") << u"Résumé.pdf"_s << u"R_sum_.pdf"_s;
        QTest::newRow("one dot") << u"."_s << u"document"_s;
        QTest::newRow("two dots") << u".."_s << u"document"_s;
        // The dots are judged after trimming, so surrounding spaces cannot hide a name made of
        // dots alone.
        QTest::newRow("two dots in spaces") << u" .. "_s << u"document"_s;
        QTest::newRow("three dots") << u"..."_s << u"document"_s;
        QTest::newRow("dots with a name") << u"..hidden"_s << u"..hidden"_s;
    }
    void safeFileName() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(zorvi::safeFileName(name), expected);
    }

    void attachmentFileName_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // A space is replaced here, while safeFileName keeps inner spaces. The id and an
        // underscore go in front.
        QTest::newRow("space and slash") << qint64(4) << u"term plan/v2.pdf"_s << u"4_term_plan_v2.pdf"_s;
        QTest::newRow("kept") << qint64(12) << u"Sports-Day_2026.png"_s << u"12_Sports-Day_2026.png"_s;
        // The "3_" in front already makes this an ordinary name, so no fallback is needed; an
        // empty name likewise leaves just the prefix.
        QTest::newRow("dots stay below the folder") << qint64(3) << u".."_s << u"3_.."_s;
        QTest::newRow("empty") << qint64(0) << QString() << u"0_"_s;
    }
    void attachmentFileName() {
        QFETCH(qint64, id);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(zorvi::attachmentFileName(id, name), expected);
    }

    void exportNameParts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("namePart");
        QTest::addColumn<QString>("sessionPart");
        // The two forms part at the slash: an underscore in the name part, a hyphen in the session
        // part.
        QTest::newRow("slash") << u"2025/2026"_s << u"2025_2026"_s << u"2025-2026"_s;
        QTest::newRow("class") << u"JSS 1/A"_s << u"JSS_1_A"_s << u"JSS 1-A"_s;
        // The comma and the space are replaced one by one, hence the double underscore; the
        // session part keeps both.
        QTest::newRow("apostrophe and comma") << u"X'Y, Z"_s << u"X_Y__Z"_s << u"X'Y, Z"_s;
        // Of the two slashes only the forward one becomes a hyphen in the session part; the
        // backslash turns into an underscore in both.
        QTest::newRow("reserved") << u"a\\b:c*d?e\"f<g>h|i"_s << u"a_b_c_d_e_f_g_h_i"_s << u"a_b_c_d_e_f_g_h_i"_s;
        QTest::newRow("control") << u"20\t25\n"_s << u"20_25_"_s << u"20_25_"_s;
        // The name part replaces dots as well, giving three underscores. The session part keeps
        // the dots, which are harmless once the slash is gone.
        QTest::newRow("dots climb no folder") << u"../2025"_s << u"___2025"_s << u"..-2025"_s;
        QTest::newRow("non-Latin") << u"Sé 1"_s << u"S__1"_s << u"Sé 1"_s;
    }
    void exportNameParts() {
        QFETCH(QString, text);
        QFETCH(QString, namePart);
        QFETCH(QString, sessionPart);
        QCOMPARE(zorvi::exportNamePart(text), namePart);
        QCOMPARE(zorvi::exportSessionPart(text), sessionPart);
    }

    // Only types meant for reading are opened; everything else is saved and shown by its path.
    void readingFileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opened");
        QTest::newRow("pdf") << u"report.pdf"_s << true;
        QTest::newRow("Word document") << u"lesson.docx"_s << true;
        QTest::newRow("older Word document") << u"lesson.doc"_s << true;
        QTest::newRow("spreadsheet") << u"fees.xlsx"_s << true;
        QTest::newRow("presentation") << u"talk.pptx"_s << true;
        QTest::newRow("OpenDocument text") << u"notes.odt"_s << true;
        QTest::newRow("text") << u"readme.txt"_s << true;
        QTest::newRow("csv") << u"20250302143005-attendance_First_Term_2024-2025_JSS_1A.csv"_s << true;
        QTest::newRow("picture") << u"sports.png"_s << true;
        QTest::newRow("photo, any case") << u"IMG_0001.JPG"_s << true;
        QTest::newRow("audio") << u"anthem.mp3"_s << true;
        QTest::newRow("video") << u"assembly.mp4"_s << true;
        QTest::newRow("zip") << u"lesson_plans.zip"_s << true;
        // The trailing dots and spaces are stripped before the extension is looked up, which
        // leaves "report.pdf".
        QTest::newRow("trailing dots and spaces Windows drops") << u"report.pdf. ."_s << true;

        QTest::newRow("no extension") << u"README"_s << false;
        // Stripping the dot leaves "report", which has no extension.
        QTest::newRow("only a dot") << u"report."_s << false;
        // An extension nobody listed is refused, so a new reading type has to be added on purpose.
        QTest::newRow("unknown type") << u"data.xyz"_s << false;
        // Only the last extension counts.
        QTest::newRow("reading type only in the middle") << u"report.pdf.exe"_s << false;
        QTest::newRow("program") << u"setup.exe"_s << false;
        QTest::newRow("program, any case") << u"Setup.EXE"_s << false;
        // The same stripping brings out the real extension here, so dots at the end cannot hide a
        // program.
        QTest::newRow("program behind trailing dots") << u"setup.exe. ."_s << false;
        QTest::newRow("installer") << u"update.msi"_s << false;
        QTest::newRow("batch") << u"run.bat"_s << false;
        QTest::newRow("command script") << u"run.cmd"_s << false;
        QTest::newRow("screen saver") << u"pic.scr"_s << false;
        QTest::newRow("PowerShell") << u"fix.ps1"_s << false;
        QTest::newRow("VBScript") << u"a.vbs"_s << false;
        QTest::newRow("JScript") << u"a.js"_s << false;
        QTest::newRow("HTML application") << u"timetable.hta"_s << false;
        QTest::newRow("Java archive") << u"app.jar"_s << false;
        QTest::newRow("shortcut") << u"Documents.lnk"_s << false;
        QTest::newRow("shell script") << u"install.sh"_s << false;
        QTest::newRow("desktop entry") << u"open.desktop"_s << false;
        // The extension must match as a whole: docx is opened, but docm, one letter away, is not.
        QTest::newRow("Word with macros") << u"lesson.docm"_s << false;
        QTest::newRow("Excel with macros") << u"fees.xlsm"_s << false;
        QTest::newRow("PowerPoint with macros") << u"talk.pptm"_s << false;
        QTest::newRow("Excel add-in") << u"tools.xlam"_s << false;
        QTest::newRow("compiled help") << u"manual.chm"_s << false;
        QTest::newRow("web page") << u"results.html"_s << false;
        QTest::newRow("SVG picture (runs script in a browser)") << u"logo.svg"_s << false;
        QTest::newRow("disc image") << u"setup.iso"_s << false;
        QTest::newRow("virtual disk") << u"backup.vhd"_s << false;
        QTest::newRow("AppImage") << u"Tool.AppImage"_s << false;
    }
    void readingFileNames() {
        QFETCH(QString, name);
        QFETCH(bool, opened);
        QCOMPARE(zorvi::isReadingFileName(name), opened);
    }
};

QTEST_GUILESS_MAIN(TstTextFormat)
#include "tst_text_format.moc"
