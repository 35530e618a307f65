// The school settings destination over the fake backend through the real client: which view each permission
// gets (and that the documents permission changing keeps the form's edits), the form driven as a user would (the
// multi-line address included), a save blocked by a problem, the logo's size limit and confirmation, the document
// lists' states, and how each library's document is opened.

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

#include "core/api/api_error.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/button.h"
#include "core/ui/circular_progress.h"
#include "core/ui/collapsible_card.h"
#include "core/ui/icon_button.h"
#include "core/ui/list_tile.h"
#include "core/ui/password_field.h"
#include "core/ui/tab_view.h"
#include "core/ui/text_area.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "core/ui/write_warning.h"
#include "shells/staff/screens/settings/school_document_list.h"
#include "shells/staff/screens/settings/school_settings_screen.h"
#include "shells/staff/screens/settings/system_settings_tab.h"
#include "shells/staff/widgets/inline_retry.h"
#include "tests/shells/staff/screens/school_data_rig.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/text_fit.h"
#include "tests/support/widget_helpers.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

const QString kSettingsAll = u"/admin/settings/all"_s;
const QString kStaffDocs = u"/admin/settings/documents/staff"_s;
const QString kPublicDocs = u"/admin/settings/documents/parent-students"_s;
const QByteArray kStoredSettings = R"({"success":true,"settings":{"school_name":"Zorvi Academy",
    "current_term":"Second Term","current_session":"2025/2026","school_token":"qr-2026"}})";

// The admin's window with the settings and document permissions, both libraries holding documents.
struct SettingsRig : SchoolDataRig {
    explicit SettingsRig(QStringList permissions = {u"school.settings"_s, u"document.manage"_s})
        : SchoolDataRig(std::move(permissions), false, QString()) {
        f.window.resize(900, 1200);
        f.backend.on("GET", kSettingsAll, FakeReply::json(kStoredSettings));
        f.backend.on("GET", kStaffDocs, FakeReply::json(R"({"success":true,"data":[{"name":"Staff handbook.pdf",
                         "size_formatted":"120.0 KB","modified":"2026-01-10 09:00"},{"name":"Duty #2.pdf"}]})"));
        f.backend.on("GET", kPublicDocs, FakeReply::json(R"({"success":true,"data":[{"name":"Uniform guide.pdf"}]})"));
        f.backend.on("GET", u"/admin/settings/logo"_s, FakeReply::json(404, R"({"detail":"No logo"})"));
    }
    SchoolSettingsScreen* open() {
        auto* screen = new SchoolSettingsScreen(*f.container);
        f.showPage(screen);
        return screen;
    }
    SystemSettingsTab* openForm() {
        auto* form = qobject_cast<SystemSettingsTab*>(open()->view());
        if (form) {
            static_cast<void>(QTest::qWaitFor([form] { return !form->isLoading(); }));
        }
        return form;
    }
};

// Replaces a field's text as a person does: select all, then type.
void retype(TextField* field, const QString& text) {
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(field->lineEdit(), text);
}

SchoolDocumentList* documentList(QWidget* screen, const QString& audience) {
    return screen->findChild<SchoolDocumentList*>(u"documentList:"_s + audience);
}

// The row shown for a document (a replaced one waits hidden for its deletion, a new one shows on the next turn of
// the event loop), or nullptr.
QWidget* shownDocumentRow(const SchoolDocumentList* list, const QString& name) {
    for (QWidget* row : list->findChildren<QWidget*>(u"documentRow:"_s + name)) {
        if (!row->isHidden()) {
            return row;
        }
    }
    return nullptr;
}

// What the shown row of a document ends in: "spinner", "buttons" (Open and Delete), or "" when none is shown.
QString documentRowEnd(const SchoolDocumentList* list, const QString& name) {
    const QWidget* row = shownDocumentRow(list, name);
    if (!row) {
        return {};
    }
    if (row->findChild<CircularProgress*>()) {
        return u"spinner"_s;
    }
    return row->findChildren<IconButton*>().size() == 2 ? u"buttons"_s : QString();
}

// The left-most x in rect of the picture whose colour is within a small distance of colour, or -1.
int leftmostOf(const QImage& picture, const QRect& rect, const QColor& colour) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const QColor at = picture.pixelColor(x, y);
            if (std::abs(at.red() - colour.red()) <= 8 && std::abs(at.green() - colour.green()) <= 8 &&
                std::abs(at.blue() - colour.blue()) <= 8) {
                return x;
            }
        }
    }
    return -1;
}

}  // namespace

class TestSchoolSettingsScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void views_data() {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QString>("tab");  // empty: the refusal
        QTest::newRow("neither") << QStringList{u"fee.manage"_s} << QString();
        QTest::newRow("documents only") << QStringList{u"document.manage"_s} << u"Documents"_s;
        QTest::newRow("settings only") << QStringList{u"school.settings"_s} << u"System Settings"_s;
        QTest::newRow("both") << QStringList{u"school.settings"_s, u"document.manage"_s} << u"System Settings"_s;
    }
    void views() {
        QFETCH(QStringList, permissions);
        QFETCH(QString, tab);
        SettingsRig rig(permissions);
        SchoolSettingsScreen* screen = rig.open();
        if (tab.isEmpty()) {
            QVERIFY(!screen->tabs());
            QVERIFY(screen->findChild<QLabel*>(u"settingsDenied"_s)->isVisible());
            QCOMPARE(rig.f.backend.requestCount(), 0);
            return;
        }
        QCOMPARE(screen->tabs()->tabText(0), tab);
        const bool documents = permissions.contains(u"document.manage"_s);
        QCOMPARE(documentList(screen, u"staff"_s) != nullptr, documents);
        if (tab == u"Documents"_s) {
            QTRY_VERIFY(!documentList(screen, u"staff"_s)->isLoading());
            saveScreenshot(&rig.f.window, u"school_settings_documents_only"_s);
        }
    }

    // The permissions change under the open screen: the view follows without a new request layer.
    void viewFollowsPermissions() {
        SettingsRig rig({u"document.manage"_s});
        SchoolSettingsScreen* screen = rig.open();
        QCOMPARE(screen->tabs()->tabText(0), u"Documents"_s);
        setTestSession(*rig.f.container, makeSession(u"staff"_s, {u"school.settings"_s}, false, 1, kSchoolDataToken));
        QTRY_VERIFY(qobject_cast<SystemSettingsTab*>(screen->view()));
        QCOMPARE(screen->tabs()->tabText(0), u"System Settings"_s);
    }

    // Edit, see the badge and the count, save after the confirmation, and the bar goes once reloaded.
    void formDrivenAsUser() {
        SettingsRig rig;
        rig.f.backend.onSequence("GET", kSettingsAll,
                                 {FakeReply::json(kStoredSettings),
                                  FakeReply::json(R"({"success":true,"settings":{"school_name":"Zorvi Academy",
                                      "current_term":"Second Term","current_session":"2026/2027",
                                      "school_token":"qr-2026"}})")});
        rig.f.backend.on("POST", u"/admin/settings/update"_s, FakeReply::ok());
        SystemSettingsTab* form = rig.openForm();
        QVERIFY(form);
        QCOMPARE(form->field(u"exam_max"_s)->text(), u"40"_s);
        QCOMPARE(form->field(u"late_time"_s)->text(), u"08:30:00"_s);
        QVERIFY(form->saveBar()->isHidden());
        QVERIFY(form->checkinSwitch()->isChecked());

        form->section(u"academic"_s)->setExpanded(true);
        retype(form->field(u"current_session"_s), u"2026/2027"_s);
        QVERIFY(form->isSectionEdited(u"academic"_s));
        QVERIFY(!form->isSectionEdited(u"general"_s));
        QCOMPARE(form->changeCount()->text(), u"1 unsaved change"_s);
        QVERIFY(!form->saveBar()->isHidden());

        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        AlertDialog* confirm = rig.dialogShown();
        QVERIFY(confirm);
        QCOMPARE(confirm->title(), u"Apply system-wide changes?"_s);
        QCOMPARE(confirm->text(), u"Current session: 2025/2026  →  2026/2027"_s);
        saveScreenshot(&rig.f.window, u"school_settings_confirmation"_s);
        QTest::mouseClick(confirm->action(u"Apply"_s), Qt::LeftButton);
        QTRY_COMPARE(rig.snack(), u"Settings saved."_s);
        QCOMPARE(bodyOf(rig.f.backend.requests("POST", u"/admin/settings/update"_s).first()),
                 Json({{"current_session", "2026/2027"}}));
        QTRY_COMPARE(rig.f.backend.requests("GET", kSettingsAll).size(), 2);
        QTRY_VERIFY(form->saveBar()->isHidden());
        QVERIFY(!form->isSectionEdited(u"academic"_s));
    }

    // A save blocked by a problem says so, opens its section and sends nothing; the token stays hidden.
    void problemBlocksSave() {
        SettingsRig rig;
        rig.f.backend.on(
            "GET", kSettingsAll,
            FakeReply::json(
                R"({"success":true,"settings":{"school_name":"Zorvi Academy","current_session":"2025/2026"}})"));
        SystemSettingsTab* form = rig.openForm();
        QVERIFY(form);
        retype(form->field(u"school_name"_s), u"Zorvi Academy Lagos"_s);
        QVERIFY(!form->section(u"qr"_s)->isExpanded());
        QCoro::waitFor(form->save());
        QCOMPARE(rig.snack(), u"School QR token: At least 6 characters."_s);
        QVERIFY(form->section(u"qr"_s)->isExpanded());
        QVERIFY(rig.f.backend.requests("POST", u"/admin/settings/update"_s).isEmpty());

        form->section(u"score"_s)->setExpanded(true);
        retype(form->field(u"ca1_max"_s), u"20"_s);
        QCOMPARE(form->scoreTotal()->text(), u"Total 110 / 100. Reduce by 10."_s);
        form->field(u"school_token"_s)->setText(u"qr-secret"_s);
        auto* token = static_cast<PasswordField*>(form->field(u"school_token"_s));
        QVERIFY(token->isPasswordMode());
        QCOMPARE(token->visibilityButton()->toolTip(), u"Show"_s);
        QTest::mouseClick(token->visibilityButton(), Qt::LeftButton);
        QCOMPARE(token->visibilityButton()->toolTip(), u"Hide"_s);
        QVERIFY(!token->isPasswordMode());
        QCoro::waitFor(form->save());
        QCOMPARE(rig.snack(), u"Score maxes must add up to 100 (now 110)."_s);
        saveScreenshot(&rig.f.window, u"school_settings_problem"_s);
        QVERIFY(rig.f.backend.requests("POST", u"/admin/settings/update"_s).isEmpty());

        form->discard();
        QVERIFY(form->saveBar()->isHidden());
        QCOMPARE(form->field(u"school_name"_s)->text(), u"Zorvi Academy"_s);
    }

    // A keyboard user's refused "Save changes" leaves the focus where it can be mended: refused by the server, on the
    // button; refused by the form's checks (a bad e-mail), in the field in error.
    void refusedSaveLeavesTheFocusToMendIt_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("snack");
        QTest::newRow("bad e-mail") << u"office@zorvi"_s << u"School email: Enter a valid email address."_s;
        QTest::newRow("server refusal") << u"office@zorvi.test"_s << u"Settings are locked this term"_s;
    }
    void refusedSaveLeavesTheFocusToMendIt() {
        QFETCH(QString, email);
        QFETCH(QString, snack);
        SettingsRig rig;
        rig.f.backend.on("POST", u"/admin/settings/update"_s,
                         FakeReply::json(400, R"({"success":false,"message":"Settings are locked this term"})"));
        SystemSettingsTab* form = rig.openForm();
        QVERIFY(form);
        rig.f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        form->section(u"general"_s)->setExpanded(true);
        retype(form->field(u"school_email"_s), email);
        Button* save = form->saveButton();
        save->setFocus(Qt::TabFocusReason);
        QTest::keyClick(save, Qt::Key_Space);
        QTRY_COMPARE(rig.snack(), snack);
        QTRY_VERIFY(save->isEnabled());
        QWidget* mend = save;
        if (email == u"office@zorvi"_s) {
            mend = form->field(u"school_email"_s)->lineEdit();
        }
        QTRY_COMPARE(QApplication::focusWidget(), mend);
        QTest::qWait(20);
        QCOMPARE(QApplication::focusWidget(), mend);
    }

    // Up to 5 MB a logo is offered for confirmation, named by its last path component; above, refused.
    void logoLimit() {
        SettingsRig rig;
        SystemSettingsTab* form = rig.openForm();
        QVERIFY(form);
        QTRY_VERIFY(!form->noLogo()->isHidden());
        QTemporaryDir dir;
        const auto logoOf = [&dir](const QString& name, qint64 size) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::WriteOnly)) {
                file.resize(size);
            }
            return FakeFileDialog::fileAt(dir.filePath(name));
        };
        rig.dialog->answerWith({logoOf(u"big.png"_s, 5 * 1024 * 1024 + 1)});
        QCoro::waitFor(form->changeLogo());
        QCOMPARE(rig.snack(), u"Logo is 5.0 MB. The limit is 5 MB."_s);
        QCOMPARE(rig.dialog->requests.first().extensions, (QStringList{u"png"_s, u"jpg"_s, u"jpeg"_s}));

        rig.dialog->answerWith({logoOf(u"crest.png"_s, 5 * 1024 * 1024)});
        QCoro::Task<> asking = form->changeLogo();
        AlertDialog* confirm = rig.dialogShown();
        QVERIFY(confirm);
        QCOMPARE(confirm->title(), u"Replace school logo?"_s);
        const auto* caption = confirm->findChild<QLabel*>(u"logoCaption"_s);
        QVERIFY(caption);
        QCOMPARE(caption->text(), u"crest.png  •  5.0 MB"_s);
        QTest::mouseClick(confirm->action(u"Cancel"_s), Qt::LeftButton);
        QCoro::waitFor(std::move(asking));
        QVERIFY(rig.f.backend.requests("POST", u"/admin/settings/logo"_s).isEmpty());
    }

    // The documents permission coming or going while the form holds edits adds or removes only the documents
    // section: the same form stays, with what was typed and without loading again.
    void documentsPermissionKeepsEdits_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("gained") << QStringList{u"school.settings"_s}
                                << QStringList{u"school.settings"_s, u"document.manage"_s};
        QTest::newRow("lost") << QStringList{u"school.settings"_s, u"document.manage"_s}
                              << QStringList{u"school.settings"_s};
    }
    void documentsPermissionKeepsEdits() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        SettingsRig rig(before);
        SchoolSettingsScreen* screen = rig.open();
        QPointer<SystemSettingsTab> form = qobject_cast<SystemSettingsTab*>(screen->view());
        QVERIFY(form);
        QTRY_VERIFY(!form->isLoading());
        retype(form->field(u"school_name"_s), u"Zorvi Academy Lagos"_s);
        QCOMPARE(form->changeCount()->text(), u"1 unsaved change"_s);
        const bool documents = after.contains(u"document.manage"_s);
        QCOMPARE(form->section(u"docs"_s) != nullptr, !documents);

        rig.setSession(after, false, QString());
        QTRY_COMPARE(documentList(screen, u"staff"_s) != nullptr, documents);
        QVERIFY(form);
        QCOMPARE(screen->view(), form.data());
        QCOMPARE(screen->tabs()->tabText(0), u"System Settings"_s);
        QCOMPARE(form->section(u"docs"_s) != nullptr, documents);
        QCOMPARE(form->field(u"school_name"_s)->text(), u"Zorvi Academy Lagos"_s);
        QCOMPARE(form->changeCount()->text(), u"1 unsaved change"_s);
        QVERIFY(!form->saveBar()->isHidden());
        QCOMPARE(rig.f.backend.requests("GET", kSettingsAll).size(), 1);
        if (documents) {
            // The new section comes last, and its lists load.
            const QLayout* sections = form->section(u"logo"_s)->parentWidget()->layout();
            QCOMPARE(sections->indexOf(form->section(u"docs"_s)), sections->indexOf(form->section(u"logo"_s)) + 1);
            QTRY_COMPARE(documentList(screen, u"staff"_s)->documents().size(), 2);
        }
    }

    // The multi-line address counts as an edit like the other fields, and an address-only change is saved.
    void addressAloneIsSaved() {
        SettingsRig rig;
        rig.f.backend.on("POST", u"/admin/settings/update"_s, FakeReply::ok());
        SystemSettingsTab* form = rig.openForm();
        QVERIFY(form);
        QPlainTextEdit* address = form->findChild<TextArea*>(u"setting:school_address"_s)->editor();
        address->setFocus();
        QTest::keyClicks(address, u"12 Allen Avenue"_s);
        QTest::keyClick(address, Qt::Key_Return);
        QTest::keyClicks(address, u"Ikeja"_s);
        QCOMPARE(form->changeCount()->text(), u"1 unsaved change"_s);
        QVERIFY(!form->saveBar()->isHidden());
        QVERIFY(form->isSectionEdited(u"general"_s));

        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.snack(), u"Settings saved."_s);
        QCOMPARE(bodyOf(rig.f.backend.requests("POST", u"/admin/settings/update"_s).first()),
                 Json({{"school_address", "12 Allen Avenue\nIkeja"}}));
    }

    // A save that may have been made (its reply cut, or a gateway's failure after the server saved) warns above the
    // save bar until the next save or Discard, and reads the settings again: the form keeps what was typed, the bar
    // counts what the server really lacks, and Discard goes back to what the server holds. A failed reread is told
    // beside the warning and leaves the form as it was.
    void saveThatMayHaveBeenMadeReadsTheSettingsAgain_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("made");         // the server holds the new address afterwards
        QTest::addColumn<bool>("rereadFails");  // the settings cannot be read again
        QTest::addColumn<QString>("words");
        FakeReply cut = FakeReply::ok();
        cut.drop = FakeReply::Drop::BeforeReply;
        const FakeReply gateway = FakeReply::bytes("<html>Bad Gateway</html>", "text/html", 502);
        const QString closed = u"The server closed the connection before the reply was complete."_s;
        const QString unavailable = u"The server is temporarily unavailable."_s;
        QTest::newRow("made, reply cut") << cut << true << false << closed;
        QTest::newRow("not made, bad gateway") << gateway << false << false << unavailable;
        QTest::newRow("made, reread failed") << cut << true << true << closed;
    }
    void saveThatMayHaveBeenMadeReadsTheSettingsAgain() {
        using namespace std::chrono_literals;
        QFETCH(FakeReply, reply);
        QFETCH(bool, made);
        QFETCH(bool, rereadFails);
        QFETCH(QString, words);
        SettingsRig rig;
        SystemSettingsTab* form = rig.openForm();
        QVERIFY(form);
        rig.f.backend.on("POST", u"/admin/settings/update"_s, reply);
        // As the server holds them after the save; the session another manager changed meanwhile.
        const QByteArray after = made ? R"({"success":true,"settings":{"school_name":"Zorvi Academy",
            "current_term":"Second Term","current_session":"2026/2027","school_token":"qr-2026",
            "school_address":"12 Allen Avenue"}})"
                                      : R"({"success":true,"settings":{"school_name":"Zorvi Academy",
            "current_term":"Second Term","current_session":"2026/2027","school_token":"qr-2026"}})";
        rig.f.backend.on(
            "GET", kSettingsAll,
            rereadFails ? FakeReply::bytes("<html>Bad Gateway</html>", "text/html", 502) : FakeReply::json(after));
        const qsizetype readsBefore = rig.f.backend.requests("GET", kSettingsAll).size();
        QPlainTextEdit* address = form->findChild<TextArea*>(u"setting:school_address"_s)->editor();
        address->setFocus();
        QTest::keyClicks(address, u"12 Allen Avenue"_s);
        QCOMPARE(form->changeCount()->text(), u"1 unsaved change"_s);

        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.f.backend.requests("GET", kSettingsAll).size(), readsBefore + 1);
        QTRY_VERIFY(!form->isSaving());
        QCOMPARE(rig.f.backend.requests("POST", u"/admin/settings/update"_s).size(), 1);
        const QString warned = words + u' ' + kWriteMayHaveBeenMade;
        QTRY_VERIFY(form->saveWarning()->isVisible());
        QCOMPARE(form->saveWarning()->text(), warned);
        QCOMPARE(address->toPlainText(), u"12 Allen Avenue"_s);
        if (rereadFails) {
            QTRY_COMPARE(rig.snack(), u"The server is temporarily unavailable."_s);
            QCOMPARE(form->changeCount()->text(), u"1 unsaved change"_s);
            QCOMPARE(form->field(u"current_session"_s)->text(), u"2025/2026"_s);
        } else {
            // What nobody typed follows the server.
            QTRY_COMPARE(form->field(u"current_session"_s)->text(), u"2026/2027"_s);
            QCOMPARE(rig.snack(), QString());
            QCOMPARE(form->saveBar()->isHidden(), made);
            if (!made) {
                QCOMPARE(form->changeCount()->text(), u"1 unsaved change"_s);
            }
        }
        // Still there once a toast would have gone.
        rig.f.clock->advance(6s);
        QVERIFY(form->saveWarning()->isVisible());
        if (made && !rereadFails) {
            QCOMPARE(form->changes(), Json::object());
            return;
        }
        // Discard goes back to what the server is known to hold, and the warning goes with it.
        QTest::mouseClick(form->discardButton(), Qt::LeftButton);
        QCOMPARE(address->toPlainText(), QString());
        QVERIFY(form->saveBar()->isHidden());
        QVERIFY(!form->saveWarning()->isVisible());
    }

    // The confirmation shows the chosen picture first, its corners rounded, and under it the name and size.
    void logoConfirmationShowsThePicture() {
        SettingsRig rig;
        rig.f.window.resize(1280, 800);
        SystemSettingsTab* form = rig.openForm();
        QVERIFY(form);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"crest.png"_s);
        QImage crest(300, 200, QImage::Format_RGB32);
        crest.fill(QColor(0x1A, 0x73, 0xE8));
        QVERIFY(crest.save(path));
        rig.dialog->answerWith({FakeFileDialog::fileAt(path)});
        QCoro::Task<> asking = form->changeLogo();
        AlertDialog* confirm = rig.dialogShown();
        QVERIFY(confirm);
        QVERIFY(confirm->text().isEmpty());
        auto* preview = confirm->findChild<QLabel*>(u"logoPreview"_s);
        auto* caption = confirm->findChild<QLabel*>(u"logoCaption"_s);
        QVERIFY(preview && caption);
        QCOMPARE(caption->text(), u"crest.png  •  "_s + settingsByteSize(QFileInfo(path).size()));
        QTRY_VERIFY(preview->isVisible() && caption->isVisible());
        QVERIFY(preview->mapTo(confirm, QPoint(0, preview->height())).y() <= caption->mapTo(confirm, QPoint()).y());

        const QImage shown = preview->pixmap().toImage();
        QCOMPARE(shown.size(), QSize(240, 160));
        QCOMPARE(shown.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(shown.pixelColor(239, 159).alpha(), 0);
        QCOMPARE(shown.pixelColor(120, 80), QColor(0x1A, 0x73, 0xE8));
        QCOMPARE(shown.pixelColor(120, 0), QColor(0x1A, 0x73, 0xE8));
        saveScreenshot(&rig.f.window, u"school_settings_logo_confirmation"_s);
        QCOMPARE(textsCutWithoutEllipsis(&rig.f.window), QStringList());
        QTest::mouseClick(confirm->action(u"Cancel"_s), Qt::LeftButton);
        QCoro::waitFor(std::move(asking));
    }

    void documentStates_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("late");
        QTest::addColumn<QString>("shown");
        FakeReply held = FakeReply::json(R"({"success":true,"data":[]})");
        held.held = true;
        QTest::newRow("time-out") << held << true
                                  << u"Could not load documents. The request timed out. Check your connection and try "
                                     u"again."_s;
        QTest::newRow("forbidden") << FakeReply::json(403, R"({"detail":"Forbidden: document.manage"})") << false
                                   << u"Could not load documents. You are not allowed to do that."_s;
        QTest::newRow("empty") << FakeReply::json(R"({"success":true,"data":[]})") << false
                               << u"No documents uploaded yet."_s;
    }
    void documentStates() {
        QFETCH(FakeReply, reply);
        QFETCH(bool, late);
        QFETCH(QString, shown);
        SettingsRig rig({u"document.manage"_s});
        rig.f.backend.on("GET", kStaffDocs, reply);
        SchoolDocumentList* list = documentList(rig.open(), u"staff"_s);
        if (late) {
            QTRY_COMPARE(rig.f.backend.heldCount(), 1);
            rig.f.clock->advance(std::chrono::seconds(30));
        }
        QTRY_VERIFY(!list->isLoading());
        if (list->error()) {
            QVERIFY(!list->retryLine()->isHidden());
            QCOMPARE(list->retryLine()->message(), shown);
        } else {
            QCOMPARE(list->findChild<QLabel*>(u"documentsEmpty"_s)->text(), shown);
        }
        QVERIFY(list->uploadButton()->isEnabled());
        QVERIFY(list->reloadButton()->isEnabled());
    }

    // While a deletion runs only its row shows a spinner; afterwards the list reloads.
    void deletionSpinnerAndReload() {
        SettingsRig rig({u"document.manage"_s});
        FakeReply held = FakeReply::json(R"({"success":true})");
        held.held = true;
        rig.f.backend.on("DELETE", kStaffDocs + u"/*"_s, held);
        SchoolDocumentList* list = documentList(rig.open(), u"staff"_s);
        QTRY_COMPARE(list->documents().size(), 2);
        QCoro::Task<> deleting = list->deleteDocument(u"Duty #2.pdf"_s);
        AlertDialog* confirm = rig.dialogShown();
        QVERIFY(confirm);
        QCOMPARE(confirm->text(), u"\"Duty #2.pdf\" will be removed permanently."_s);
        QTest::mouseClick(confirm->action(u"Delete"_s), Qt::LeftButton);
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        QVERIFY(list->row(u"Duty #2.pdf"_s)->findChild<CircularProgress*>());
        QVERIFY(list->row(u"Staff handbook.pdf"_s)->findChildren<IconButton*>().size() == 2);
        QCOMPARE(rig.f.backend.requests("DELETE", kStaffDocs + u"/*"_s).first().rawPath,
                 QByteArray("/admin/settings/documents/staff/Duty%20%232.pdf"));
        rig.f.backend.releaseHeld();
        QCoro::waitFor(std::move(deleting));
        QCOMPARE(rig.snack(), u"Deleted \"Duty #2.pdf\"."_s);
        QCOMPARE(rig.f.backend.requests("GET", kStaffDocs).size(), 2);
    }

    // A deletion or an upload that may have been made (here a proxy's failure in a refusal's words) warns over the
    // list, which is read again, and the warning stays past a toast's time until the next one starts; a refusal is
    // a toast.
    void documentChangeThatMayHaveBeenMadeWarnsOverTheList_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("snack");
        QTest::newRow("proxy failed") << FakeReply::json(502, R"({"message":"Permission denied"})")
                                      << u"Permission denied. "_s + kWriteMayHaveBeenMade << QString();
        QTest::newRow("forbidden") << FakeReply::json(403, R"({"detail":"Not for you"})") << QString()
                                   << u"You are not allowed to do that."_s;
    }
    void documentChangeThatMayHaveBeenMadeWarnsOverTheList() {
        using namespace std::chrono_literals;
        QFETCH(FakeReply, reply);
        QFETCH(QString, warning);
        QFETCH(QString, snack);
        SettingsRig rig({u"document.manage"_s});
        rig.f.backend.on("DELETE", kStaffDocs + u"/*"_s, reply);
        SchoolDocumentList* list = documentList(rig.open(), u"staff"_s);
        QTRY_COMPARE(list->documents().size(), 2);
        QCoro::Task<> deleting = list->deleteDocument(u"Duty #2.pdf"_s);
        QTest::mouseClick(rig.dialogShown()->action(u"Delete"_s), Qt::LeftButton);
        QCoro::waitFor(std::move(deleting));
        QCOMPARE(rig.snack(), snack);
        QCOMPARE(list->writeWarning()->isVisible(), !warning.isEmpty());
        QCOMPARE(list->writeWarning()->text(), warning);
        QCOMPARE(rig.f.backend.requests("GET", kStaffDocs).size(), warning.isEmpty() ? 1 : 2);
        rig.f.clock->advance(6s);
        QCOMPARE(list->writeWarning()->isVisible(), !warning.isEmpty());
        rig.f.backend.on("DELETE", kStaffDocs + u"/*"_s, FakeReply::json(R"({"success":true})"));
        deleting = list->deleteDocument(u"Duty #2.pdf"_s);
        QTest::mouseClick(rig.dialogShown()->action(u"Delete"_s), Qt::LeftButton);
        QCoro::waitFor(std::move(deleting));
        QCOMPARE(rig.snack(), u"Deleted \"Duty #2.pdf\"."_s);
        QVERIFY(!list->writeWarning()->isVisible());
    }

    // A row's Delete pressed by keyboard: while the deletion runs the focus waits on no control of the list (its row
    // shows a spinner instead of its buttons), and the rows made anew after it take it back on the same button.
    void deletionKeepsTheFocusAcrossTheRebuilds() {
        SettingsRig rig({u"document.manage"_s});
        FakeReply held = FakeReply::json(R"({"success":true})");
        held.held = true;
        rig.f.backend.on("DELETE", kStaffDocs + u"/*"_s, held);
        SchoolDocumentList* list = documentList(rig.open(), u"staff"_s);
        rig.f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.f.window));
        QTRY_COMPARE(documentRowEnd(list, u"Duty #2.pdf"_s), u"buttons"_s);
        auto* remove = shownDocumentRow(list, u"Duty #2.pdf"_s)->findChild<IconButton*>(u"deleteDocument"_s);
        QVERIFY(remove);
        pressWithKeyboard(remove);
        AlertDialog* confirm = rig.dialogShown();
        QVERIFY(confirm);
        QTest::mouseClick(confirm->action(u"Delete"_s), Qt::LeftButton);
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        QTRY_COMPARE(documentRowEnd(list, u"Duty #2.pdf"_s), u"spinner"_s);
        QWidget* waiting = QApplication::focusWidget();
        QVERIFY(!waiting || !list->isAncestorOf(waiting));
        rig.f.backend.releaseHeld();
        QTRY_COMPARE(rig.snack(), u"Deleted \"Duty #2.pdf\"."_s);
        QTRY_VERIFY(!list->isLoading());
        QTRY_COMPARE(documentRowEnd(list, u"Duty #2.pdf"_s), u"buttons"_s);
        QTRY_COMPARE(QApplication::focusWidget(),
                     shownDocumentRow(list, u"Duty #2.pdf"_s)->findChild<IconButton*>(u"deleteDocument"_s));
    }

    // Deletions at once: each row keeps its spinner until its own request ends, through the reload after the other
    // one, and a row whose deletion runs offers no second one.
    void deletionsKeepTheirOwnSpinners() {
        SettingsRig rig({u"document.manage"_s});
        rig.f.backend.on("DELETE", kStaffDocs + u"/*"_s, [](const RecordedRequest& request) {
            FakeReply reply = FakeReply::ok();
            reply.held = request.path.endsWith(u"/Staff handbook.pdf"_s);
            return reply;
        });
        SchoolDocumentList* list = documentList(rig.open(), u"staff"_s);
        QTRY_COMPARE(list->documents().size(), 2);
        for (const QString& name : {u"Staff handbook.pdf"_s, u"Duty #2.pdf"_s}) {
            // A row just rebuilt shows on the next turn of the event loop.
            QTRY_COMPARE(documentRowEnd(list, name), u"buttons"_s);
            QTest::mouseClick(shownDocumentRow(list, name)->findChildren<IconButton*>().at(1), Qt::LeftButton);
            AlertDialog* confirm = rig.dialogShown();
            QVERIFY(confirm);
            QTest::mouseClick(confirm->action(u"Delete"_s), Qt::LeftButton);
            QTRY_VERIFY(ModalOverlay::openDialogs(&rig.f.window).isEmpty());
            if (name == u"Staff handbook.pdf"_s) {
                QTRY_COMPARE(rig.f.backend.heldCount(), 1);
                QTRY_COMPARE(documentRowEnd(list, name), u"spinner"_s);
            }
        }
        QTRY_COMPARE(rig.snack(), u"Deleted \"Duty #2.pdf\"."_s);
        QTRY_COMPARE(rig.f.backend.requests("GET", kStaffDocs).size(), 2);
        QTRY_VERIFY(!list->isLoading());
        QTRY_COMPARE(documentRowEnd(list, u"Duty #2.pdf"_s), u"buttons"_s);
        QCOMPARE(documentRowEnd(list, u"Staff handbook.pdf"_s), u"spinner"_s);

        rig.f.backend.releaseHeld();
        QTRY_COMPARE(rig.snack(), u"Deleted \"Staff handbook.pdf\"."_s);
        QTRY_COMPARE(rig.f.backend.requests("GET", kStaffDocs).size(), 3);
        QTRY_VERIFY(!list->isLoading());
        QTRY_COMPARE(documentRowEnd(list, u"Staff handbook.pdf"_s), u"buttons"_s);
        QCOMPARE(rig.f.backend.requests("DELETE", kStaffDocs + u"/*"_s).size(), 2);
    }

    // At the window's largest and smallest sizes the documents' tab shows its icon right before its label, and
    // every text of the two libraries is whole or ends in "…".
    void documentPictures_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("400x600") << QSize(400, 600);
    }
    void documentPictures() {
        QFETCH(QSize, size);
        SettingsRig rig({u"document.manage"_s});
        rig.f.window.resize(size);
        SchoolSettingsScreen* screen = rig.open();
        QTRY_COMPARE(documentList(screen, u"staff"_s)->documents().size(), 2);
        QTRY_COMPARE(documentList(screen, u"parent-students"_s)->documents().size(), 1);
        // The bar's focus ring is in the primary colour too; the icon is looked for without it.
        screen->tabs()->tabBar()->clearFocus();
        const QImage picture =
            saveScreenshot(&rig.f.window, u"school_documents_"_s + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(!picture.isNull());
        const QTabBar* bar = screen->tabs()->tabBar();
        const QRect tab(bar->mapTo(&rig.f.window, bar->tabRect(0).topLeft()), bar->tabRect(0).size());
        // The icon is the left-most mark in the primary colour, above the underline.
        const int icon = leftmostOf(picture, tab.adjusted(0, 0, 0, -4), Theme::colors().primary);
        const int label = bar->fontMetrics().horizontalAdvance(u"Documents"_s);
        QVERIFY2(icon >= tab.center().x() - label / 2 - 32 && icon < tab.center().x() - label / 2,
                 qPrintable(u"icon at %1 in a tab from %2 to %3"_s.arg(icon).arg(tab.left()).arg(tab.right())));
        const QStringList cut = textsCutWithoutEllipsis(&rig.f.window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // A staff document is downloaded with the session's token and opened; a parent document goes to the browser,
    // its address copied when that fails.
    void openingDocuments() {
        SettingsRig rig({u"document.manage"_s});
        rig.f.backend.on("GET", kStaffDocs + u"/view/*"_s, FakeReply::bytes("%PDF-1.4 handbook", "application/pdf"));
        SchoolSettingsScreen* screen = rig.open();
        SchoolDocumentList* staff = documentList(screen, u"staff"_s);
        SchoolDocumentList* parents = documentList(screen, u"parent-students"_s);
        QTRY_COMPARE(staff->documents().size(), 2);
        QCoro::waitFor(staff->openDocument(u"Staff handbook.pdf"_s));
        const RecordedRequest download = rig.f.backend.requests("GET", kStaffDocs + u"/view/*"_s).first();
        QCOMPARE(download.rawPath, QByteArray("/admin/settings/documents/staff/view/Staff%20handbook.pdf"));
        QCOMPARE(download.header("authorization"), "Bearer " + kSchoolDataToken.toUtf8());
        QCOMPARE(rig.opener->opened.size(), 1);
        QVERIFY(rig.opener->opened.first().endsWith(u"/zorvi_docs/documents_staff/Staff handbook.pdf"_s));
        QVERIFY(rig.launcher->opened.isEmpty());

        QCoro::waitFor(parents->openDocument(u"Uniform guide.pdf"_s));
        const QString address = rig.f.backend.baseUrl().toString() + kPublicDocs + u"/view/Uniform%20guide.pdf"_s;
        QCOMPARE(rig.launcher->opened, QList<QUrl>{QUrl(address)});
        rig.launcher->result = false;
        QCoro::waitFor(parents->openDocument(u"Uniform guide.pdf"_s));
        QCOMPARE(rig.clipboard->text, address);
        QCOMPARE(rig.snack(), u"Could not open the document. Link copied."_s);
    }
};

QTEST_MAIN(TestSchoolSettingsScreen)
#include "tst_school_settings_screen.moc"
