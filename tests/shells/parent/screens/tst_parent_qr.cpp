// The parent's gate QR code: the strict decoding of the image text, the failure text rule, the card (names,
// image, the fallback for unreadable image text), the failure and no-child views, the views kept while a new
// outcome is on its way, and the drawn code's hard module edges at 280 points; over the fake backend.

#include <QBuffer>
#include <QLabel>
#include <QtTest>

#include "core/ui/button.h"
#include "core/ui/error_pane.h"
#include "shells/parent/screens/qr/parent_qr_screen.h"
#include "tests/shells/parent/screens/parent_screen_rig.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;


namespace zorvi::test {

namespace {

const QString kQr5 = u"/attendance/qr/my/5"_s;

// A code of 21 × 21 one-pixel modules: a ring, a cross and a diagonal, so that rows hold runs of both widths.
QImage qrTestModules(bool inverted = false) {
    QImage image(21, 21, QImage::Format_RGB32);
    for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 21; ++x) {
            const bool dark =
                x == 0 || y == 0 || x == 20 || y == 20 || x == 10 || (x == y && x % 3 != 0) || (y == 4 && x % 2 == 0);
            image.setPixel(x, y, (dark != inverted) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    return image;
}

QString qrTestBase64(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

FakeReply qrReply(const QString& studentName, const QString& className, const QString& image) {
    return jsonReply(Json{{"success", true},
                          {"student_name", studentName.toStdString()},
                          {"class_name", className.toStdString()},
                          {"image_base64", image.toStdString()}});
}

// Light and dark changes along one row of pixels.
int qrTransitions(const QImage& image, int y, int from, int to) {
    int changes = 0;
    for (int x = from + 1; x < to; ++x) {
        changes += qGray(image.pixel(x, y)) != qGray(image.pixel(x - 1, y));
    }
    return changes;
}

}  // namespace

class TstParentQr : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void qrImageOf_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::newRow("a PNG") << qrTestBase64(qrTestModules()) << true;
        QTest::newRow("a character outside the alphabet") << qrTestBase64(qrTestModules()).replace(8, 1, u'*') << false;
        QTest::newRow("URL-safe alphabet") << u"iVBORw0KGgo_-A=="_s << false;
        QTest::newRow("a line break inside") << qrTestBase64(qrTestModules()).insert(8, u'\n') << false;
        QTest::newRow("padding missing") << qrTestBase64(qrTestModules()).remove(u'=').append(u"A"_s) << false;
        QTest::newRow("Base64 of no picture") << QString::fromLatin1(QByteArray("just some text!").toBase64()) << false;
        QTest::newRow("empty") << QString() << false;
    }
    void qrImageOf() {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        const std::optional<QImage> image = zorvi::qrImageOf(text);
        QCOMPARE(image.has_value(), readable);
        if (readable) {
            QCOMPARE(image->size(), QSize(21, 21));
        }
    }

    // A parent request's message as it is; any other error's description without its first "Exception: ".
    void qrFailureText_data() {
        QTest::addColumn<bool>("parentError");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("text");
        QTest::newRow("a parent request's message")
            << true << u"Exception: kept as sent"_s << u"Exception: kept as sent"_s;
        QTest::newRow("another error") << false << u"Exception: Bad state"_s << u"Bad state"_s;
        QTest::newRow("only the first") << false << u"Exception: Exception: twice"_s << u"Exception: twice"_s;
        QTest::newRow("inside the text") << false << u"FormatException: Bad byte"_s << u"FormatBad byte"_s;
        QTest::newRow("none to take out") << false << u"No network"_s << u"No network"_s;
    }
    void qrFailureText() {
        QFETCH(bool, parentError);
        QFETCH(QString, description);
        QFETCH(QString, text);
        if (parentError) {
            QCOMPARE(zorvi::qrFailureText(ParentApiException(description)), text);
        } else {
            QCOMPARE(zorvi::qrFailureText(std::runtime_error(description.toStdString())), text);
        }
    }

    // The card: the code's names (the session's name when the code has none), no class line without a class,
    // the image or, for image text that is no Base64, the fallback with the names and the note still shown.
    void card_data() {
        QTest::addColumn<QString>("studentName");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<bool>("drawn");
        const QString code = qrTestBase64(qrTestModules());
        QTest::newRow("full") << u"Chidi Eze"_s << u"JSS 1A"_s << code << u"Chidi Eze"_s << true;
        QTest::newRow("no name, no class") << QString() << QString() << code << u"Chidi E. (session)"_s << true;
        QTest::newRow("undisplayable") << u"Chidi Eze"_s << u"JSS 1A"_s << QString(code).replace(4, 1, u'$')
                                       << u"Chidi Eze"_s << false;
    }
    void card() {
        QFETCH(QString, studentName);
        QFETCH(QString, className);
        QFETCH(QString, image);
        QFETCH(QString, shownName);
        QFETCH(bool, drawn);
        ParentScreenRig rig(QList<Json>{parentChild(5, "Chidi E. (session)"), parentChild(6, "Ada Eze")});
        rig.f.backend.on("GET", kQr5, qrReply(studentName, className, image));
        auto* screen = rig.show<ParentQrScreen>();
        QTRY_COMPARE(screen->view(), ParentQrScreen::View::Code);
        QCOMPARE(screen->nameLabel()->text(), shownName);
        QCOMPARE(screen->classLabel()->isVisibleTo(screen), !className.isEmpty());
        QCOMPARE(screen->classLabel()->text(), className);
        QCOMPARE(screen->codeImage()->isVisibleTo(screen), drawn);
        QCOMPARE(screen->undisplayableLabel()->isVisibleTo(screen), !drawn);
        QCOMPARE(screen->undisplayableLabel()->text(), u"The QR code could not be displayed."_s);
        const auto* note = screen->card()->findChild<QLabel*>(u"qrNote"_s);
        QVERIFY(note->isVisibleTo(screen));
        QCOMPARE(note->text(),
                 u"Show this code at the school gate for check-in in the morning and check-out at dismissal."_s);
        saveScreenshot(&rig.f.window,
                       u"parent_qr_"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_').remove(u','));
    }

    // 280 × 280 points inside an 8-point white margin, every pixel black or white, and along a row as many
    // edges as the module row has: no smoothing at the scale the code is drawn.
    void modulesKeepHardEdges() {
        QrCodeImage view;
        const QImage modules = qrTestModules();
        view.setImage(modules);
        QCOMPARE(view.size(), QSize(296, 296));
        const QImage drawn = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(drawn.size(), QSize(296, 296));
        for (int i = 0; i < 296; ++i) {
            for (const QPoint at : {QPoint(i, 3), QPoint(3, i), QPoint(i, 292), QPoint(292, i)}) {
                QCOMPARE(drawn.pixel(at), qRgb(255, 255, 255));
            }
        }
        int dark = 0;
        for (int y = 8; y < 288; ++y) {
            for (int x = 8; x < 288; ++x) {
                const QRgb pixel = drawn.pixel(x, y);
                QVERIFY2(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255),
                         qPrintable(u"grey at %1,%2"_s.arg(x).arg(y)));
                dark += pixel == qRgb(0, 0, 0);
            }
        }
        QVERIFY(dark > 280 * 4);
        // Module row 4 (y 4 × 280 / 21 + half a module) and row 7.
        for (const int row : {4, 7}) {
            const int y = 8 + (row * 280 + 140) / 21;
            QCOMPARE(qrTransitions(drawn, y, 8, 288), qrTransitions(modules, row, 0, 21));
        }
    }

    // A reply without an image and any other failure: the failure view with the text and "Try again".
    void failure_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("no image yet") << qrReply(u"Chidi Eze"_s, u"JSS 1A"_s, QString())
                                      << u"The QR code is not available yet."_s;
        QTest::newRow("refused") << FakeReply::json(403, R"({"detail":"This is not one of your children."})")
                                 << u"This is not one of your children."_s;
    }
    void failure() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, text);
        ParentScreenRig rig;
        rig.f.backend.on("GET", kQr5, reply);
        auto* screen = rig.show<ParentQrScreen>();
        QTRY_COMPARE(screen->view(), ParentQrScreen::View::Failure);
        QCOMPARE(screen->failurePane()->title(), text);
        QVERIFY(screen->failurePane()->actionButton());
        QCOMPARE(screen->failurePane()->actionButton()->text(), u"Try again"_s);
        if (QTest::currentDataTag() == "no image yet"_ba) {
            saveScreenshot(&rig.f.window, u"parent_qr_not_available"_s);
        }
    }

    // After "Try again" the failure view stays until the new outcome, which then replaces it.
    void tryAgainKeepsTheFailureUntilTheOutcome() {
        ParentScreenRig rig;
        rig.f.backend.on("GET", kQr5, qrReply(u"Chidi Eze"_s, QString(), QString()));
        auto* screen = rig.show<ParentQrScreen>();
        QTRY_COMPARE(screen->view(), ParentQrScreen::View::Failure);
        FakeReply held = qrReply(u"Chidi Eze"_s, QString(), qrTestBase64(qrTestModules()));
        held.held = true;
        rig.f.backend.on("GET", kQr5, held);
        QTest::mouseClick(screen->failurePane()->actionButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        QCOMPARE(screen->view(), ParentQrScreen::View::Failure);
        QCOMPARE(screen->failurePane()->title(), u"The QR code is not available yet."_s);
        rig.f.backend.releaseHeld();
        QTRY_COMPARE(screen->view(), ParentQrScreen::View::Code);
        QCOMPARE(rig.count("GET", kQr5), 2);
    }

    // A refresh keeps the code on screen until the new one arrives, which the same picture then shows.
    void newCodeReplacesTheOldInPlace() {
        ParentScreenRig rig;
        rig.f.backend.on("GET", kQr5, qrReply(u"Chidi Eze"_s, u"JSS 1A"_s, qrTestBase64(qrTestModules())));
        auto* screen = rig.show<ParentQrScreen>();
        QTRY_COMPARE(screen->view(), ParentQrScreen::View::Code);
        QrCodeImage* picture = screen->codeImage();
        QCOMPARE(picture->image().pixel(2, 3), qRgb(255, 255, 255));
        FakeReply held = qrReply(u"Chidi Eze"_s, u"JSS 1A"_s, qrTestBase64(qrTestModules(true)));
        held.held = true;
        rig.f.backend.on("GET", kQr5, held);
        QCoro::Task<> refreshing = screen->refresh();
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        QCOMPARE(screen->view(), ParentQrScreen::View::Code);
        QCOMPARE(picture->image().pixel(2, 3), qRgb(255, 255, 255));
        rig.f.backend.releaseHeld();
        QCoro::waitFor(std::move(refreshing));
        QCOMPARE(screen->view(), ParentQrScreen::View::Code);
        QCOMPARE(screen->codeImage(), picture);
        QCOMPARE(picture->image().pixel(2, 3), qRgb(0, 0, 0));
    }

    // A failed refresh of a shown code ends in the failure view; another child loads its own code.
    void refreshAndChildChange() {
        ParentScreenRig rig;
        rig.f.backend.on("GET", kQr5, qrReply(u"Chidi Eze"_s, QString(), qrTestBase64(qrTestModules())));
        rig.f.backend.on("GET", u"/attendance/qr/my/6"_s, qrReply(u"Ada Eze"_s, QString(), QString()));
        auto* screen = rig.show<ParentQrScreen>();
        QTRY_COMPARE(screen->view(), ParentQrScreen::View::Code);
        rig.selectChild(6);
        QTRY_COMPARE(screen->view(), ParentQrScreen::View::Failure);
        rig.selectChild(5);
        QTRY_COMPARE(screen->view(), ParentQrScreen::View::Code);
        QCOMPARE(screen->nameLabel()->text(), u"Chidi Eze"_s);
        rig.f.backend.on("GET", kQr5, FakeReply::json(500, R"({"message":"The gate service is down."})"));
        QCoro::waitFor(screen->refresh());
        QCOMPARE(screen->view(), ParentQrScreen::View::Failure);
        QCOMPARE(screen->failurePane()->title(), u"The gate service is down."_s);
    }

    // No linked child: the message without a button, and a refresh asks nothing.
    void noChild() {
        ParentScreenRig rig(QList<Json>{});
        auto* screen = rig.show<ParentQrScreen>();
        QCOMPARE(screen->view(), ParentQrScreen::View::NoChild);
        QCoro::waitFor(screen->refresh());
        QCOMPARE(screen->view(), ParentQrScreen::View::NoChild);
        for (const RecordedRequest& request : rig.f.backend.requests()) {
            QVERIFY2(!request.path.startsWith(u"/attendance/qr"_s), qPrintable(request.path));
        }
        saveScreenshot(&rig.f.window, u"parent_qr_no_child"_s);
    }
};

}  // namespace zorvi::test

QTEST_MAIN(zorvi::test::TstParentQr)
#include "tst_parent_qr.moc"
