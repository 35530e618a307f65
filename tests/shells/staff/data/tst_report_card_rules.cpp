// The report-card rules that need no screen: ratings and their defaults, attendance, the submit gate, the
// comment counter, the attendance context, the approval's checks and defaults, and the review's text forms.

#include <QtTest>

#include "core/api/api_client.h"
#include "core/format/text_format.h"
#include "shells/staff/data/report_card/report_card_rules.h"
#include "tests/support/fake_backend.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

using OptionalBytes = std::optional<QByteArray>;

// Builds a scale from its two ends and leaves any other field at its default. The seeding rows
// expect both ends to count as on the scale.
SkillScale scale(qint64 min, qint64 max) {
    SkillScale s;
    s.min = min;
    s.max = max;
    return s;
}

// Starts from the default profile and replaces only the scale, the switch and the groups.
// "Honesty" stands in both groups on purpose: ratings are keyed by skill name, so the seeded
// result must hold three entries, not four.
AssessmentProfile profileWith(const SkillScale& skillScale, bool skillsEnabled = true) {
    AssessmentProfile p = defaultAssessmentProfile();
    p.skillScale = skillScale;
    p.skillsEnabled = skillsEnabled;
    p.skillGroups = {{u"Affective"_s, {u"Honesty"_s, u"Neatness"_s}}, {u"Games"_s, {u"Sports"_s, u"Honesty"_s}}};
    return p;
}

}  // namespace

// Data columns carry these types through Qt's meta-type system. The macro specialises a Qt
// template, so it has to stay at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(OptionalBytes)
Q_DECLARE_METATYPE(SkillRatings)
Q_DECLARE_METATYPE(CounterLevel)

class TstReportCardRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot with the table from the slot of the same name plus "_data", so both
    // names must change together. The rows pin the steps: plain bytes below 1024, whole kilobytes
    // below 1048576, then megabytes with one decimal. For example, 1536 / 1024 = 1.5, which shows
    // as 2 KB.
    void signatureSizeLabel_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("label");
        QTest::newRow("bytes") << qint64(1023) << u"1023 B"_s;
        QTest::newRow("one kilobyte") << qint64(1024) << u"1 KB"_s;
        QTest::newRow("half rounds up") << qint64(1536) << u"2 KB"_s;
        // The unit is chosen from the byte count before rounding. 1048575 bytes are about 1023.999
        // KB, which rounds to 1024 KB and does not move on to 1.0 MB.
        QTest::newRow("just under a megabyte") << qint64(1048575) << u"1024 KB"_s;
        QTest::newRow("one megabyte") << qint64(1048576) << u"1.0 MB"_s;
        QTest::newRow("megabytes") << qint64(2621440) << u"2.5 MB"_s;
    }
    void signatureSizeLabel() {
        QFETCH(qint64, size);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments. QTEST compares the result with the named column of the current row.
        QTEST((PickedSignatureFile{u"/tmp/s.png"_s, u"s.png"_s, size}.sizeLabel()), "label");
    }

    // A default OptionalBytes() in the last column means that the decoder must return no value at
    // all, which is different from returning an empty byte array.
    void finalPdfDecodesOnlyStandardBase64_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalBytes>("bytes");
        QTest::newRow("padded") << u"JVBERi0="_s << OptionalBytes(QByteArray("%PDF-"));
        QTest::newRow("no padding needed") << u"JVBERi0x"_s << OptionalBytes(QByteArray("%PDF-1"));
        // Seven characters are not a multiple of four. A lenient decoder would still return the
        // five bytes of the first row, so this row holds the strict rule in place.
        QTest::newRow("padding missing") << u"JVBERi0"_s << OptionalBytes();
        // The length of four is valid here, so only the alphabet can cause the refusal: "-" and
        // "_" belong to the URL-safe variant, not to the standard one.
        QTest::newRow("url-safe alphabet") << u"-_-_"_s << OptionalBytes();
        QTest::newRow("line break inside") << u"JVBE\nRi0="_s << OptionalBytes();
        QTest::newRow("padding in the middle") << u"JV==Ri0="_s << OptionalBytes();
        QTest::newRow("plain words") << u"not a pdf!"_s << OptionalBytes();
        QTest::newRow("empty") << QString() << OptionalBytes();
    }
    void finalPdfDecodesOnlyStandardBase64() {
        QFETCH(QString, text);
        QTEST(decodeBase64Strict(text), "bytes");
    }

    // The starting rating is 3 where the scale contains it, otherwise the scale's minimum. It is
    // not the midpoint: 4 to 10 gives 4, not 7, and 0 to 2 gives 0, not the nearer end 2.
    void seedingKeepsRatingsOnTheScale_data() {
        QTest::addColumn<SkillScale>("skillScale");
        QTest::addColumn<SkillRatings>("current");
        QTest::addColumn<SkillRatings>("seeded");
        QTest::newRow("1 to 5 starts at 3")
            << scale(1, 5) << SkillRatings{} << SkillRatings{{u"Honesty"_s, 3}, {u"Neatness"_s, 3}, {u"Sports"_s, 3}};
        QTest::newRow("4 to 10 starts at 4")
            << scale(4, 10) << SkillRatings{} << SkillRatings{{u"Honesty"_s, 4}, {u"Neatness"_s, 4}, {u"Sports"_s, 4}};
        QTest::newRow("0 to 2 starts at 0")
            << scale(0, 2) << SkillRatings{} << SkillRatings{{u"Honesty"_s, 0}, {u"Neatness"_s, 0}, {u"Sports"_s, 0}};
        // Sports keeps its 5, Drawing is dropped because no group of the profile lists it, and the
        // two skills without a rating get the starting value.
        QTest::newRow("a rating on the scale stays; an unknown skill goes")
            << scale(1, 5) << SkillRatings{{u"Sports"_s, 5}, {u"Drawing"_s, 2}}
            << SkillRatings{{u"Honesty"_s, 3}, {u"Neatness"_s, 3}, {u"Sports"_s, 5}};
        // A rating that no longer fits is reset, not clamped: 5 on a 1 to 4 scale becomes 3, while
        // Honesty keeps 4 because the maximum itself is still allowed.
        QTest::newRow("a rating above a smaller scale falls back")
            << scale(1, 4) << SkillRatings{{u"Sports"_s, 5}, {u"Honesty"_s, 4}}
            << SkillRatings{{u"Honesty"_s, 4}, {u"Neatness"_s, 3}, {u"Sports"_s, 3}};
    }
    void seedingKeepsRatingsOnTheScale() {
        QFETCH(SkillScale, skillScale);
        QFETCH(SkillRatings, current);
        QTEST(seededSkillRatings(current, profileWith(skillScale)), "seeded");
        // Switched-off skills are still rated, so the submission carries them.
        QTEST(seededSkillRatings(current, profileWith(skillScale, false)), "seeded");
    }

    void attendanceAndAverage() {
        // 17 / 19 is 89.47 percent, so this pins rounding to one decimal. The zero and negative
        // cases below must give 0.0 instead of dividing.
        QCOMPARE(attendancePercent(17, 19), 89.5);
        QCOMPARE(attendancePercent(19, 19), 100.0);
        QCOMPARE(attendancePercent(5, 0), 0.0);
        QCOMPARE(attendancePercent(5, -1), 0.0);
        const AssessmentProfile p = defaultAssessmentProfile();
        QCOMPARE(averageTotal({}, p), 0.0);
        ResultRow a{1, u"Maths"_s, u"First Term"_s, u"2025/2026"_s, 10, 10, 0, 0, 0, 0, 50};
        ResultRow b{1, u"English"_s, u"First Term"_s, u"2025/2026"_s, 5, 0, 0, 0, 0, 0, 40};
        // The expected value is built from totalOf, so the check holds whichever score components
        // the default profile counts. It covers only the averaging over two rows.
        QCOMPARE(averageTotal({a, b}, p), (p.totalOf(a) + p.totalOf(b)) / 2);
    }

    // Each refused row differs from "ready" in one column, so a failure points to the single
    // condition that broke.
    void submitGate_data() {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<qint64>("inClass");
        QTest::addColumn<qint64>("opened");
        QTest::addColumn<bool>("allowed");
        const QString full = QString(200, u'x');
        QTest::newRow("ready") << false << true << u"Good"_s << qint64(30) << qint64(60) << true;
        QTest::newRow("200 characters") << false << true << full << qint64(30) << qint64(60) << true;
        // The raw text has 203 characters but 200 once the outer spaces are gone, so the limit
        // applies to the trimmed comment.
        QTest::newRow("200 with spaces around")
            << false << true << u"  "_s + full + u" "_s << qint64(30) << qint64(60) << true;
        QTest::newRow("201 characters") << false << true << full + u'x' << qint64(30) << qint64(60) << false;
        QTest::newRow("blanks only") << false << true << u"   \n"_s << qint64(30) << qint64(60) << false;
        QTest::newRow("busy") << true << true << u"Good"_s << qint64(30) << qint64(60) << false;
        QTest::newRow("not loaded") << false << false << u"Good"_s << qint64(30) << qint64(60) << false;
        // Zero counts must block submission. The context reader turns null or out-of-range counts
        // into 0, so this row and the next also stop a report card built on such a reply.
        QTest::newRow("nobody in class") << false << true << u"Good"_s << qint64(0) << qint64(60) << false;
        QTest::newRow("school never opened") << false << true << u"Good"_s << qint64(30) << qint64(0) << false;
    }
    void submitGate() {
        QFETCH(bool, busy);
        QFETCH(bool, loaded);
        QFETCH(QString, comment);
        QFETCH(qint64, inClass);
        QFETCH(qint64, opened);
        // The fields are filled by position. The two flags stand side by side, and so do the two
        // counts, so a swapped pair would still compile.
        QTEST(canSubmitReportCard({busy, loaded, comment, inClass, opened}), "allowed");
    }

    // Text and level change at different points. The "left" part appears from 150 characters, the
    // level turns to Few from 190, when ten or fewer remain, and to None at 200.
    void commentCounter_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("text");
        QTest::addColumn<CounterLevel>("level");
        QTest::newRow("empty") << 0 << u"0/200"_s << CounterLevel::Plenty;
        QTest::newRow("149") << 149 << u"149/200"_s << CounterLevel::Plenty;
        QTest::newRow("150") << 150 << u"150/200 (50 left)"_s << CounterLevel::Plenty;
        QTest::newRow("189") << 189 << u"189/200 (11 left)"_s << CounterLevel::Plenty;
        QTest::newRow("190") << 190 << u"190/200 (10 left)"_s << CounterLevel::Few;
        QTest::newRow("199") << 199 << u"199/200 (1 left)"_s << CounterLevel::Few;
        QTest::newRow("200") << 200 << u"200/200 (0 left)"_s << CounterLevel::None;
    }
    void commentCounter() {
        QFETCH(int, length);
        QTEST(commentCounterText(length), "text");
        QTEST(commentCounterLevel(length), "level");
    }

    // Counts that cannot be used read as 0 and do not fail the whole reply. That includes
    // 9223372036854775808, which is one more than the largest qint64, and numeric text that is too
    // long. An error is kept for replies that are refused or have the wrong shape.
    void attendanceContextFromReply_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");  // empty: the numbers below
        QTest::addColumn<qint64>("inClass");
        QTest::addColumn<qint64>("present");
        QTest::addColumn<qint64>("opened");
        QTest::newRow("whole numbers")
            << 200
            << QByteArray(
                   R"({"success":true,"data":{"number_in_class":30,"times_present":17,"times_school_opened":19}})")
            << QString() << qint64(30) << qint64(17) << qint64(19);
        // Numeric text and a decimal such as 17.0 are read as whole numbers, and null becomes 0.
        QTest::newRow("texts, decimals and nulls")
            << 200
            << QByteArray(
                   R"({"success":true,"data":{"number_in_class":"30","times_present":17.0,"times_school_opened":null}})")
            << QString() << qint64(30) << qint64(0) << qint64(0);
        // Beyond the 64-bit range the count once wrapped round to a negative number.
        QTest::newRow("numbers beyond every count")
            << 200
            << QByteArray(R"({"success":true,"data":{"number_in_class":18446744073709551615,)"
                          R"("times_present":"99999999999999999999","times_school_opened":9223372036854775808}})")
            << QString() << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("data not an object") << 200 << QByteArray(R"({"success":true,"data":[1]})")
                                            << u"Could not work out attendance and class size for this student."_s
                                            << qint64(0) << qint64(0) << qint64(0);
        // HTTP 200 with "status":"success" is not enough: without the "success" flag the call
        // fails, and the reply's "detail" text becomes the error message.
        QTest::newRow("status success without the flag")
            << 200 << QByteArray(R"({"status":"success","detail":"Term not found"})") << u"Term not found"_s
            << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("refused") << 404 << QByteArray(R"({"success":false,"message":"Student not found."})")
                                 << u"Student not found."_s << qint64(0) << qint64(0) << qint64(0);
    }
    void attendanceContextFromReply() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        FakeBackend backend;
        QVERIFY(backend.start());
        // The route is registered by path alone. The query is checked separately below from the
        // recorded request.
        backend.on("GET", u"/results/report-card/context/57"_s, FakeReply::json(status, reply));
        auto api =
            std::make_shared<ApiClient>(backend.baseUrl(), ApiClient::UnauthorizedHandler{}, ApiClient::TokenReader{});
        // waitFor runs an event loop until the coroutine finishes, so the request has already been
        // recorded when the list is read.
        const ApiResult<ReportCardContext> result =
            QCoro::waitFor(fetchReportCardContext(api, 57, u"First Term"_s, u"2025/2026"_s));
        const QList<RecordedRequest> sent = backend.requests("GET", u"/results/report-card/context/57"_s);
        // Exactly one request is expected, even for the refused row, so a retry would fail here. A
        // failed QCOMPARE leaves the slot, which also protects the sent[0] access that follows.
        QCOMPARE(sent.size(), 1);
        // The space in the term is sent as "+" and the slash in the session as "%2F".
        QCOMPARE(sent[0].rawQuery, QByteArray("term=First+Term&session=2025%2F2026"));
        // Error rows stop here, because a failed result has no counts to compare. Their zero
        // columns are only fillers.
        if (!error.isEmpty()) {
            QVERIFY(result.hasError());
            QCOMPARE(result.error().message(), error);
            return;
        }
        QVERIFY(result.isSuccess());
        QTEST(result.data().numberInClass, "inClass");
        QTEST(result.data().timesPresent, "present");
        QTEST(result.data().timesSchoolOpened, "opened");
    }

    void approvalChecksAndDefaults() {
        QCOMPARE(approvalCommentError(u"  \n"_s), u"Enter your comment before approving."_s);
        QCOMPARE(approvalCommentError(QString(201, u'x')), u"The comment must be 200 characters or fewer."_s);
        // This text has 204 characters, but 200 after trimming, so it passes. No value means no
        // error.
        QCOMPARE(approvalCommentError(u"  "_s + QString(200, u'x') + u"  "_s), std::nullopt);

        ReportCardDraft draft;
        draft.id = 9;
        // Every text is trimmed, and a blank one falls back to its default: "Principal", or
        // "Teacher" while the draft names no teacher. The number 4 is passed on as text.
        const ReportCardApprovalInput blank = approvalInputFor(draft, u" Well done "_s, u" "_s, u""_s, u"  "_s, 4);
        QCOMPARE(blank,
                 (ReportCardApprovalInput{9, u"Well done"_s, u"Principal"_s, u"4"_s, u"Teacher"_s, u"Principal"_s}));
        // The teacher's name has an order of preference: the typed name, then the draft's, then
        // "Teacher". Here the typed one is blank, so the draft's is used; the "Mr Obi" check below
        // shows a typed name winning over it.
        draft.teacherName = u"Musa Bello"_s;
        QCOMPARE(approvalInputFor(draft, u"Ok"_s, u" Mrs Ade "_s, u" "_s, u" Head Teacher "_s, 4),
                 (ReportCardApprovalInput{9, u"Ok"_s, u"Mrs Ade"_s, u"4"_s, u"Musa Bello"_s, u"Head Teacher"_s}));
        QCOMPARE(approvalInputFor(draft, u"Ok"_s, u"A"_s, u" Mr Obi "_s, u"P"_s, 4).teacherName, u"Mr Obi"_s);
        QCOMPARE(reportCardPreviewName(57, u"First Term"_s), u"preview_57_First_Term.pdf"_s);
    }

    // The decision rests on the message text alone. Either the access-denied wording, in any
    // letter case, or the 403 status text is enough.
    void accessDenied_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("denied");
        QTest::newRow("any case") << u"ACCESS Denied for this role"_s << true;
        QTest::newRow("status text") << u"Request rejected (status 403)."_s << true;
        QTest::newRow("other refusal") << u"Could not load pending report cards."_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void accessDenied() {
        QFETCH(QString, message);
        QTEST(looksLikeAccessDenied(message), "denied");
    }

    void reviewTexts() {
        // Only text that begins with a full year-month-day date is rearranged. Anything else comes
        // back unchanged, and a missing date gives an empty string.
        QCOMPARE(friendlyReportDate(u"2024-03-05T10:00:00"_s), u"05/03/2024"_s);
        QCOMPARE(friendlyReportDate(u"05/03/2024 10:00"_s), u"05/03/2024 10:00"_s);
        QCOMPARE(friendlyReportDate(u"2024-03"_s), u"2024-03"_s);
        QCOMPARE(friendlyReportDate(std::nullopt), QString());
        // Unlike the friendly form, this keeps the year-first order and only cuts off the time.
        QCOMPARE(reportDateOnly(u"2024-03-05T10:00:00"_s), u"2024-03-05"_s);
        QCOMPARE(reportDateOnly(u"today"_s), u"today"_s);

        // Known names get fixed short forms, and outer spaces in the label do not matter.
        QCOMPARE(shortComponentLabel({u"assignment"_s, u"Assignment"_s}), u"Assg"_s);
        QCOMPARE(shortComponentLabel({u"exam"_s, u" Exam "_s}), u"Exam"_s);
        QCOMPARE(shortComponentLabel({u"exam"_s, u"Examination"_s}), u"Exam"_s);
        QCOMPARE(shortComponentLabel({u"attendance_score"_s, u"Attendance"_s}), u"Att"_s);
        // An unknown label is cut to its first six characters. The cut is not trimmed again, so
        // "First test" keeps the space after "First".
        QCOMPARE(shortComponentLabel({u"ca1"_s, u"First test"_s}), u"First "_s);

        // The scale's maximum sets the number of stars and the rating sets how many are filled. A
        // rating of 9 is capped at five, and 0 leaves all of them empty even though the scale
        // starts at 1.
        QCOMPARE(ratingStars(4, scale(1, 5)), u"★★★★☆"_s);
        QCOMPARE(ratingStars(0, scale(1, 5)), u"☆☆☆☆☆"_s);
        QCOMPARE(ratingStars(9, scale(1, 5)), u"★★★★★"_s);
    }
};

// The guiless main creates a QCoreApplication, which gives the event loop that the network test
// needs without a display. The moc include is required because the Q_OBJECT class is defined in
// this source file.
QTEST_GUILESS_MAIN(TstReportCardRules)
#include "tst_report_card_rules.moc"
