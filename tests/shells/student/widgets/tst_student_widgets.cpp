// The student workspace's pieces: the question markup (parsing, references, scripts, image addresses), the
// image cache's header rule, question images with their placeholders and retry, the loading and message
// panes on the test clock, the failure sentence and the timer chip.

#include <QTextDocument>
#include <QVBoxLayout>
#include <QtTest>

#include "core/auth/auth_providers.h"
#include "core/ui/button.h"
#include "core/ui/icon_button.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/theme.h"
#include "shells/shared/utils/question_markup.h"
#include "shells/shared/widgets/image_zoom_dialog.h"
#include "shells/shared/widgets/network_image_cache.h"
#include "shells/shared/widgets/question_image.h"
#include "shells/student/data/friendly_error.h"
#include "shells/student/data/student_api_exception.h"
#include "shells/student/widgets/question_html.h"
#include "shells/student/widgets/refreshable_loading.h"
#include "shells/student/widgets/refreshable_message.h"
#include "shells/student/widgets/timer_chip.h"
#include "tests/support/fake_backend.h"
#include "tests/support/png_bytes.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_clock.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace zorvi;
using zorvi::test::FakeBackend;
using zorvi::test::FakeReply;
namespace markup = zorvi::questionmarkup;

namespace {

// Pieces as text: T[...] for a text piece with runs 'text' prefixed by b, i, u, _ (sub) or ^ (sup);
// I[source] for an image.
QString describe(const QList<markup::Piece>& pieces) {
    QStringList out;
    for (const markup::Piece& piece : pieces) {
        if (const auto* image = std::get_if<markup::ImagePiece>(&piece)) {
            out << u"I["_s + image->source + u']';
            continue;
        }
        QStringList runs;
        for (const markup::Run& run : std::get<markup::TextPiece>(piece)) {
            QString flags;
            flags += run.bold ? u"b"_s : QString();
            flags += run.italic ? u"i"_s : QString();
            flags += run.underline ? u"u"_s : QString();
            flags += run.script < 0 ? u"_"_s : (run.script > 0 ? u"^"_s : QString());
            runs << flags + u'\'' + QString(run.text).replace(u'\n', u"\\n"_s) + u'\'';
        }
        out << u"T["_s + runs.join(u'|') + u']';
    }
    return out.join(u' ');
}

void applyThemeOnce() {
    static bool done = false;
    if (!done) {
        Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        done = true;
    }
}

const QString kBase = u"http://school.test:8080"_s;

}  // namespace

class TstStudentWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyThemeOnce(); }

    void parsesTheSubset_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("pieces");
        QTest::newRow("subscript") << u"H<sub>2</sub>O"_s << u"T['H'|_'2'|'O']"_s;
        QTest::newRow("nested bold") << u"<b><b>a</b>b</b>c"_s << u"T[b'a'|b'b'|'c']"_s;
        QTest::newRow("stray closing tag") << u"</b>x<B>y</B>"_s << u"T['x'|b'y']"_s;
        QTest::newRow("every style, sub wins")
            << u"<strong><em><u><sup><sub>2</sub></sup></u></em></strong>"_s << u"T[biu_'2']"_s;
        QTest::newRow("unknown tag stays literal") << u"a<font>b</font>c"_s << u"T['a<font>b</font>c']"_s;
        QTest::newRow("paragraphs") << u"<p>one</p><p>two</p>"_s << u"T['one'|'\\n'|'two'|'\\n']"_s;
        QTest::newRow("cells") << u"<td>a</td><td>b</td>"_s << u"T['a'|'   '|'b'|'   ']"_s;
        QTest::newRow("br forms") << u"a<br>b<br/>c</br>"_s << u"T['a'|'\\n'|'b'|'\\n'|'c'|'\\n']"_s;
        QTest::newRow("vanishing tags") << u"<ul><li>x</li></ul><span>y</span><h5>z</h5>"_s
                                        << u"T['x'|'\\n'|'y'|'z']"_s;
        QTest::newRow("references") << u"&amp;lt; &#65; &copy; &nbsp;&quot;&#39;&apos;&gt;"_s
                                    << u"T['&lt; A &copy;  \"''>']"_s;
        QTest::newRow("unreadable reference")
            << u"&#99999999999999; &#55296;"_s << u"T['&#99999999999999; &#55296;']"_s;
        QTest::newRow("tags before decoding") << u"&lt;b&gt;x"_s << u"T['<b>x']"_s;
        QTest::newRow("image between text") << u"a<img src='q.png'>b"_s << u"T['a'] I[q.png] T['b']"_s;
        QTest::newRow("empty src falls back") << u"<img src=\"\" data-exam-image=\"p.png\">"_s << u"I[p.png]"_s;
        QTest::newRow("blank src makes nothing") << u"<img src=\"  \" data-exam-image=\"p.png\">"_s << QString();
        QTest::newRow("no source makes nothing") << u"<img alt=\"x\">"_s << QString();
        QTest::newRow("data-src counts as src") << u"<IMG data-src=\"d.png\"/>"_s << u"I[d.png]"_s;
        QTest::newRow("placeholder cleaned from the rest") << u"x<img data-exam-image=\"a<b\">y"_s << u"T['xy']"_s;
        QTest::newRow("white space only") << u" \n "_s << u"T[' \\n ']"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void parsesTheSubset() {
        QFETCH(QString, html);
        QFETCH(QString, pieces);
        QCOMPARE(describe(markup::parse(html)), pieces);
    }

    // What Qt's rich text shows of the generated markup: scripts as characters where they exist, small
    // raised text otherwise, the server's markup never interpreted.
    void showsTheText_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("blocks");
        QTest::newRow("water") << u"H<sub>2</sub>O"_s << u"H₂O"_s << 1;
        QTest::newRow("square") << u"x<sup>2</sup>"_s << u"x²"_s << 1;
        QTest::newRow("no superscript y") << u"x<sup>2y</sup>"_s << u"x2y"_s << 1;
        QTest::newRow("escaped markup") << u"&lt;script&gt;<i>a</i> &amp; b"_s << u"<script>a & b"_s << 1;
        QTest::newRow("kept spaces") << u"a   b"_s << u"a   b"_s << 1;
        QTest::newRow("paragraph ends with its text") << u"<p>What is 2 + 2?</p>"_s << u"What is 2 + 2?"_s << 1;
        QTest::newRow("break before an image") << u"Look:<br><img src=\"/a.png\">"_s << u"Look:"_s << 1;
        QTest::newRow("lone break between images")
            << u"<img src=\"/a.png\"><br><img src=\"/b.png\">"_s << QString() << 0;
    }
    void showsTheText() {
        QFETCH(QString, html);
        QFETCH(QString, shown);
        QFETCH(int, blocks);
        ProviderContainer container({baseUrlProvider.overrideWithValue(QUrl(u"http://127.0.0.1:9"_s))});
        QuestionHtml view(container, html, {16, 1.45}, 260, 4, std::nullopt);
        QCOMPARE(view.textBlocks().size(), blocks);
        QCOMPARE(view.plainText(), shown);
    }

    void scriptsFallBackToRaisedText() {
        QCOMPARE(markup::scriptCharacters(u"2y"_s, 1), std::nullopt);
        QCOMPARE(markup::scriptCharacters(u"n+1"_s, 1), std::optional<QString>(u"ⁿ⁺¹"_s));
        QCOMPARE(markup::scriptCharacters(u"(x-0)"_s, -1), std::optional<QString>(u"₍ₓ₋₀₎"_s));
        const QString rich = markup::richText({{u"2y"_s, false, false, false, 1}}, 16, 1.45);
        QVERIFY(rich.contains(u"vertical-align:super"_s));
        QVERIFY(rich.contains(u"font-size:11px"_s));
    }

    void emptyTextIsAZeroBox() {
        ProviderContainer container({baseUrlProvider.overrideWithValue(QUrl(u"http://127.0.0.1:9"_s))});
        QuestionHtml empty(container, QString(), {}, 160, std::nullopt, std::nullopt);
        QCOMPARE(empty.maximumSize(), QSize(0, 0));
    }

    void resolvesImageAddresses_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("source");
        QTest::addColumn<qint64>("examId");  // 0: none
        QTest::addColumn<QString>("scope");  // empty: none
        QTest::addColumn<QString>("url");    // empty: none
        QTest::newRow("inline data") << kBase << u"data:image/png;base64,AAAA"_s << 12ll << QString() << QString();
        QTest::newRow("absolute https") << kBase << u"https://cdn.example/x.png"_s << 12ll << QString()
                                        << u"https://cdn.example/x.png"_s;
        QTest::newRow("absolute http") << kBase << u"http://other/x.png"_s << 0ll << QString()
                                       << u"http://other/x.png"_s;
        QTest::newRow("exam folder") << kBase << u"exam_images/7/q1.png"_s << 3ll << QString()
                                     << kBase + u"/admin/cbt/exams/7/images/q1.png"_s;
        QTest::newRow("practice folder, any exam")
            << kBase << u"uploads/exam_images/standalone_JSS1_Maths/q1.png"_s << 3ll << QString()
            << kBase + u"/admin/cbt/practice/images/standalone_JSS1_Maths/q1.png"_s;
        QTest::newRow("exam folder too deep")
            << kBase << u"exam_images/7/a/q1.png"_s << 0ll << QString() << kBase + u"/exam_images/7/a/q1.png"_s;
        QTest::newRow("rooted path") << kBase + u'/' << u"/x/y.png"_s << 0ll << QString() << kBase + u"/x/y.png"_s;
        QTest::newRow("relative path") << kBase << u"x/y.png"_s << 0ll << QString() << kBase + u"/x/y.png"_s;
        QTest::newRow("file of an exam") << kBase << u"p.png"_s << 12ll << u"standalone_JSS1_Maths"_s
                                         << kBase + u"/admin/cbt/exams/12/images/p.png"_s;
        QTest::newRow("file of a practice set") << kBase << u"p.png"_s << 0ll << u"standalone_JSS1_Maths"_s
                                                << kBase + u"/admin/cbt/practice/images/standalone_JSS1_Maths/p.png"_s;
        QTest::newRow("file without a home") << kBase << u"p.png"_s << 0ll << QString() << QString();
    }
    void resolvesImageAddresses() {
        QFETCH(QString, base);
        QFETCH(QString, source);
        QFETCH(qint64, examId);
        QFETCH(QString, scope);
        QFETCH(QString, url);
        const std::optional<QString> resolved =
            markup::resolveImageUrl(base, source, examId > 0 ? std::optional<qint64>(examId) : std::nullopt,
                                    scope.isEmpty() ? std::nullopt : std::optional<QString>(scope));
        QCOMPARE(resolved.value_or(QString()), url);
    }

    void extractsEachImageOnce() {
        const QStringList texts{u"<img src=\"a.png\"> and <img src=\"data:image/png;base64,AA\">"_s,
                                u"<img data-exam-image=\"b.png\"><img src=\"a.png\">"_s, u"no image"_s};
        QCOMPARE(
            markup::extractImageUrls(kBase, texts, 5, std::nullopt),
            QStringList({kBase + u"/admin/cbt/exams/5/images/a.png"_s, kBase + u"/admin/cbt/exams/5/images/b.png"_s}));
        QCOMPARE(markup::standaloneScope(u"JSS 1"_s, u"Basic Science "_s), u"standalone_JSS_1_Basic_Science"_s);
    }

    // The token goes only to the API's own scheme, host and port.
    void tokenOnlyToTheApiOrigin_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("carries");
        QTest::newRow("same origin") << u"http://school.test:8080/admin/cbt/exams/1/images/a.png"_s << true;
        QTest::newRow("host in capitals") << u"http://SCHOOL.test:8080/a.png"_s << true;
        QTest::newRow("other port") << u"http://school.test:8081/a.png"_s << false;
        QTest::newRow("other scheme") << u"https://school.test:8080/a.png"_s << false;
        QTest::newRow("other host") << u"http://evil.test:8080/a.png"_s << false;
        QTest::newRow("look-alike host") << u"http://school.test.evil.test:8080/a.png"_s << false;
        QTest::newRow("user info trick") << u"http://school.test:8080@evil.test/a.png"_s << false;
    }
    void tokenOnlyToTheApiOrigin() {
        QFETCH(QString, url);
        QFETCH(bool, carries);
        NetworkImageCache cache{QUrl(kBase)};
        QCOMPARE(cache.mayCarryToken(QUrl(url)), carries);
        QVERIFY(isSameOrigin(QUrl(u"https://a.test/x"_s), QUrl(u"https://a.test:443/y"_s)));
    }

    void prefetchSendsTheTokenOnlyHome() {
        FakeBackend api;
        FakeBackend other;
        QVERIFY(api.start());
        QVERIFY(other.start());
        api.on("GET", u"/img/a.png"_s, FakeReply::bytes(test::png(Qt::red, QSize{4, 4}), "image/png"));
        other.on("GET", u"/img/b.png"_s, FakeReply::bytes(test::png(Qt::blue, QSize{4, 4}), "image/png"));
        NetworkImageCache cache(api.baseUrl());
        QSignalSpy finished(&cache, &NetworkImageCache::finished);
        const QString home = api.baseUrl().toString() + u"/img/a.png"_s;
        const QString away = other.baseUrl().toString() + u"/img/b.png"_s;
        cache.load(home, u"token-1"_s);
        cache.load(away, u"token-1"_s);
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(api.requests().first().header("authorization"), QByteArray("Bearer token-1"));
        QVERIFY(!other.requests().first().hasHeader("authorization"));
        QVERIFY(cache.cached(home).has_value());
        QCOMPARE(cache.cached(away)->pixelColor(0, 0), QColor(Qt::blue));
    }

    void imagesShowPlaceholdersAndRetry() {
        FakeBackend api;
        QVERIFY(api.start());
        api.onSequence(
            "GET", u"/img/a.png"_s,
            {FakeReply::json(404, "{}"), FakeReply::bytes(test::png(Qt::green, QSize{300, 600}), "image/png")});
        auto cache = std::make_shared<NetworkImageCache>(api.baseUrl());
        QWidget window;
        window.resize(400, 500);
        auto* layout = new QVBoxLayout(&window);
        auto* network = new QuestionImage(cache, u"/img/a.png"_s, api.baseUrl().toString() + u"/img/a.png"_s, 260);
        auto* homeless = new QuestionImage(cache, u"p.png"_s, std::nullopt, 260);
        auto* broken = new QuestionImage(cache, u"data:image/png;base64,@@@"_s, std::nullopt, 260);
        auto* inlined = new QuestionImage(
            cache, u"data:image/png;base64,"_s + QString::fromLatin1(test::png(Qt::red, QSize{10, 20}).toBase64()),
            std::nullopt, 260);
        for (QWidget* w : {static_cast<QWidget*>(network), static_cast<QWidget*>(homeless),
                           static_cast<QWidget*>(broken), static_cast<QWidget*>(inlined)}) {
            layout->addWidget(w);
        }
        window.show();
        QCOMPARE(network->status(), QuestionImage::Status::Loading);
        QTRY_COMPARE(network->status(), QuestionImage::Status::Failed);
        QCOMPARE(network->placeholderText(), u"Image unavailable · tap to retry"_s);
        QCOMPARE(homeless->placeholderText(), u"Image unavailable"_s);
        QCOMPARE(broken->placeholderText(), u"Image unavailable"_s);
        QCOMPARE(inlined->status(), QuestionImage::Status::Shown);
        QCOMPARE(inlined->heightForWidth(400), 20);
        test::saveScreenshot(&window, u"student_question_image_placeholders"_s);

        QTest::mouseClick(network, Qt::LeftButton);
        QCOMPARE(network->retryCount(), 1);
        QTRY_COMPARE(network->status(), QuestionImage::Status::Shown);
        QCOMPARE(network->heightForWidth(400), 260);  // at most the maximum height
        QCOMPARE(network->heightForWidth(100), 200);  // and never wider than its room
        QVERIFY(!ModalOverlay::hasOpen(&window));

        // A placeholder without retry opens the dialog, as any other click does.
        QTest::mouseClick(homeless, Qt::LeftButton);
        QTRY_VERIFY(ModalOverlay::hasOpen(&window));
        auto* dialog = window.findChild<ImageZoomDialog*>();
        QVERIFY(dialog);
        dialog->closeButton()->click();
        QTRY_VERIFY(!ModalOverlay::hasOpen(&window));
    }

    void zoomStaysWithinItsRange() {
        QWidget window;
        window.resize(600, 400);
        window.show();
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        auto* dialog = new ImageZoomDialog(&window, image);
        showModal(dialog);
        dialog->setZoom(9);
        QCOMPARE(dialog->zoom(), 5.0);
        dialog->setZoom(0.1);
        QCOMPARE(dialog->zoom(), 0.8);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!ModalOverlay::hasOpen(&window));
    }

    void loadingAdmitsASlowConnection() {
        test::TestClock clock;
        int retries = 0;
        int secondary = 0;
        RefreshableLoading pane(
            clock, [&retries] { ++retries; }, 10s, u"Go back"_s, [&secondary] { ++secondary; });
        pane.resize(360, 480);
        pane.show();
        clock.advance(9999ms);
        QVERIFY(!pane.isSlow());
        clock.advance(1ms);
        QVERIFY(pane.isSlow());
        test::saveScreenshot(&pane, u"student_loading_slow"_s);
        clock.advance(5s);  // second 15
        QTest::mouseClick(pane.retryButton(), Qt::LeftButton);
        QCOMPARE(retries, 1);
        QVERIFY(!pane.isSlow());
        clock.advance(9999ms);
        QVERIFY(!pane.isSlow());
        clock.advance(1ms);  // second 25
        QVERIFY(pane.isSlow());
        QTest::mouseClick(pane.secondaryButton(), Qt::LeftButton);
        QCOMPARE(secondary, 1);

        RefreshableLoading labelOnly(clock, {}, 10s, u"Go back"_s, {});
        QVERIFY(!labelOnly.secondaryButton());
    }

    void messageBusyDisablesOnlyItsAction() {
        int actions = 0;
        int secondary = 0;
        RefreshableMessage pane(
            u"inbox"_s, {}, u"No exams yet."_s, [&actions] { ++actions; }, u"Refresh"_s, true, u"Log out"_s,
            [&secondary] { ++secondary; });
        pane.show();
        QCOMPARE(pane.actionButton()->text(), u"Trying…"_s);
        QVERIFY(!pane.actionButton()->isEnabled());
        QTest::mouseClick(pane.secondaryButton(), Qt::LeftButton);
        QCOMPARE(secondary, 1);
        pane.setBusy(false);
        QCOMPARE(pane.actionButton()->text(), u"Refresh"_s);
        QTest::mouseClick(pane.actionButton(), Qt::LeftButton);
        QCOMPARE(actions, 1);
        RefreshableMessage actionOnly(u"inbox"_s, {}, u"x"_s, {}, u"Refresh"_s, false, QString(), [] {});
        QVERIFY(!actionOnly.secondaryButton());
    }

    void friendlyErrors_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("shown");
        const QString unreachable = u"Could not reach the server. Check your internet connection and try again."_s;
        QTest::newRow("network sign, any case") << u"ClientError: Connection Refused (os error 111)"_s << unreachable;
        QTest::newRow("time-out sign") << u"TimeoutException after 0:00:25"_s << unreachable;
        QTest::newRow("type label removed") << u"ParseError: bad value"_s << u"bad value"_s;
        QTest::newRow("only a label") << u"Exception:    "_s << u"Something went wrong. Please try again."_s;
        QTest::newRow("no label at the start") << u"Server says: no"_s << u"Server says: no"_s;
        QTest::newRow("label removed once") << u" StateError: FormatException: x "_s << u"FormatException: x"_s;
    }
    void friendlyErrors() {
        QFETCH(QString, failure);
        QFETCH(QString, shown);
        QCOMPARE(friendlyError(failure), shown);
    }

    void friendlyErrorOfAnException() {
        QCOMPARE(friendlyError(StudentApiException(u"Exam closed."_s)), u"Exam closed."_s);
        QCOMPARE(friendlyError(std::runtime_error("RangeError: index 3")), u"index 3"_s);
    }

    void timerChipFormats_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("low");
        QTest::newRow("an hour and 5 s") << 3605ll << u"01:00:05"_s << false;
        QTest::newRow("59:59") << 3599ll << u"59:59"_s << false;
        QTest::newRow("two minutes") << 120ll << u"02:00"_s << false;
        QTest::newRow("under two minutes") << 119ll << u"01:59"_s << true;
        QTest::newRow("nothing left") << 0ll << u"00:00"_s << true;
    }
    void timerChipFormats() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QFETCH(bool, low);
        TimerChip chip;
        chip.setRemaining(std::chrono::seconds(seconds) + 400ms);
        QCOMPARE(chip.text(), text);
        QCOMPARE(chip.isLow(), low);
    }
};

QTEST_MAIN(TstStudentWidgets)
#include "tst_student_widgets.moc"
