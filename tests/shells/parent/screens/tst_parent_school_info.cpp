// The parent's class teacher, communication book, announcements and resources: the class-teacher match, the
// document icons, what each screen shows for its list (and for none), the class teacher following the child
// without asking again, and a document opened through the document opener; over the fake backend.

#include <QLabel>
#include <QTextDocumentFragment>
#include <QtTest>

#include "core/ui/async_pager.h"
#include "core/ui/empty_state.h"
#include "core/ui/error_pane.h"
#include "core/ui/icon_label.h"
#include "core/ui/letter_avatar.h"
#include "core/ui/list_tile.h"
#include "core/ui/palette_colors.h"
#include "shells/parent/screens/school/parent_announcements_screen.h"
#include "shells/parent/screens/school/parent_documents_screen.h"
#include "shells/parent/screens/teachers/parent_class_teacher_screen.h"
#include "shells/parent/screens/teachers/parent_communication_screen.h"
#include "shells/parent/widgets/refreshable_async.h"
#include "tests/shells/parent/screens/parent_screen_rig.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;

namespace zorvi::test {

namespace {

// The replies are registered under these exact strings and the requests counted by them, so a
// changed path has to change here once for both. The teacher list has one path for all children,
// while the notes path ends in the child's id: 5 for the child the rig shows first, 6 in the test
// that switches child.
const QString kTeachersPath = u"/admin/class-teachers/"_s;
const QString kNotes5 = u"/admin/communication/5"_s;
const QString kAnnouncementsPath = u"/admin/communication/announcement/all"_s;
const QString kDocumentsPath = u"/admin/settings/documents/parent-students"_s;

// Only the two fields the match and its checks use are set. The default name matters: a row that
// expects no teacher would show "Mrs Ade" if a blank class were matched by mistake.
ClassTeacher infoTeacher(const char* className, const char* name = "Mrs Ade") {
    ClassTeacher teacher;
    teacher.className = QString::fromUtf8(className);
    teacher.teacherName = QString::fromUtf8(name);
    return teacher;
}

// The visible text of the named label under widget, or "(none)".
QString infoLabel(const QWidget* widget, const QString& name) {
    // isVisibleTo asks whether the label would show if widget did, so the answer does not depend
    // on the window being on screen. A hidden label and a missing one both give "(none)", while a
    // visible label without text gives an empty string. The widget itself must not be null.
    const auto* label = widget->findChild<QLabel*>(name);
    return label && label->isVisibleTo(widget) ? label->text() : u"(none)"_s;
}

// The texts of all labels with that name, hidden ones included, in the order of the object tree. A
// null name, as QString() gives, matches every label under widget, which is how the tests read a
// whole card or row.
QStringList infoLabels(const QWidget* widget, const QString& name) {
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>(name)) {
        texts.append(label->text());
    }
    return texts;
}

// Waits for the screen's view to settle on its content and gives that content.
QWidget* infoContent(RefreshableAsync* view) {
    // QTRY_COMPARE leaves its function with a bare return when the time runs out, which would not
    // compile in a function that gives a pointer. The lambda gives it a void function to return
    // from; the failure is still recorded against the running test.
    [&] { QTRY_COMPARE(view->pager()->page(), AsyncPager::Page::Content); }();
    return view->content();
}

// Turns the current data row's name into part of a file name, so each row has a screenshot name of
// its own: "department and phone" becomes "department_and_phone". It has a value only inside a
// test fed by a _data function.
QString infoTag() {
    return QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_').remove(u',');
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot it is named after. Each test that shows a screen builds its own rig, so replies, request
// counts and the selected child do not carry over from one test or data row to the next.
class TstParentSchoolInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before all the tests and moves the standard writable locations to test folders, so
    // that nothing written through them lands among the user's real files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // --- Class teacher ---

    void findForClass_data() {
        // QFETCH looks the columns up by name and type, so these must agree with the test below. A
        // null "found" means that no teacher is expected.
        QTest::addColumn<QList<ClassTeacher>>("teachers");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("found");
        QTest::newRow("other case, blanks around") << QList{infoTeacher(" jss 1a ")} << u"JSS 1A"_s << u"Mrs Ade"_s;
        // The blanks are on the child's side this time: both class names have to be trimmed before
        // they are compared, not just the teacher's.
        QTest::newRow("the child's class with blanks")
            << QList{infoTeacher("JSS 1A")} << u"  JSS 1A "_s << u"Mrs Ade"_s;
        // "JSS 1A" begins with "JSS 1", so a match by prefix would wrongly give Mrs Ade here.
        QTest::newRow("a class that only begins the same") << QList{infoTeacher("JSS 1A")} << u"JSS 1"_s << QString();
        // The second and third teachers both match once case is ignored, and the second wins by
        // its place in the list. Mr Obi stands first to show that the class decides, not merely
        // the position.
        QTest::newRow("two for one class: the first")
            << QList{infoTeacher("JSS 2", "Mr Obi"), infoTeacher("JSS 1A", "Mrs Ade"), infoTeacher("jss 1a", "Mr Eze")}
            << u"JSS 1A"_s << u"Mrs Ade"_s;
        // Two empty names are equal, so a plain comparison would hand a child without a class the
        // first teacher without one. The child's class has to be checked for being empty first.
        QTest::newRow("no class: none, even beside a teacher without one")
            << QList{infoTeacher(""), infoTeacher("  ")} << QString() << QString();
        // Blanks alone count as no class: three on the child's side and two on the teacher's would
        // be equal after trimming.
        QTest::newRow("a blank class: none") << QList{infoTeacher("  ")} << u"   "_s << QString();
        QTest::newRow("no teachers") << QList<ClassTeacher>() << u"JSS 1A"_s << QString();
    }
    void findForClass() {
        QFETCH(QList<ClassTeacher>, teachers);
        QFETCH(QString, className);
        QFETCH(QString, found);
        // The namespace is needed because this slot has the same name and would hide the free
        // function inside the class.
        const std::optional<ClassTeacher> teacher = zorvi::findForClass(teachers, className);
        QCOMPARE(teacher ? teacher->teacherName : QString(), found);
    }

    // The child's banner, then the teacher's card (a row for each detail given) or the card saying none is
    // assigned.
    void classTeacherCard_data() {
        // An empty name tells the test to expect the card without a teacher. "(none)" in the other
        // columns stands for a row that must be absent, the same text infoLabel gives for a
        // missing label.
        QTest::addColumn<Json>("teacher");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("phone");
        // This teacher's name comes under "full_name" and the next row's under "teacher_name"; the
        // card must show either. The class also differs from the child's "JSS 1A" in case and
        // blanks, so the tolerant match is tried through the whole screen.
        QTest::newRow("department and phone") << Json{{"id", 1},
                                                      {"class_name", " jss 1a "},
                                                      {"full_name", "Adaeze Okafor"},
                                                      {"department", "Sciences"},
                                                      {"phone_number", "0803 111 2222"}}
                                              << u"Adaeze Okafor"_s << u"Sciences"_s << u"0803 111 2222"_s;
        QTest::newRow("phone without department")
            << Json{{"class_name", "JSS 1A"}, {"teacher_name", "Musa Bello"}, {"phone_number", "0803 000 0002"}}
            << u"Musa Bello"_s << u"(none)"_s << u"0803 000 0002"_s;
        // The child is in "JSS 1A", so a teacher of "JSS 1" must not appear, although the list
        // itself is not empty.
        QTest::newRow("no teacher for the class")
            << Json{{"class_name", "JSS 1"}, {"full_name", "Kemi Alade"}} << QString() << u"(none)"_s << u"(none)"_s;
    }
    void classTeacherCard() {
        QFETCH(Json, teacher);
        QFETCH(QString, name);
        QFETCH(QString, department);
        QFETCH(QString, phone);
        ParentScreenRig rig(QList<Json>{Json{{"id", 5}, {"name", "Chidi Eze"}, {"class_name", "JSS 1A"}}});
        // Set before the screen is shown, so that the answer is in place when the screen asks for
        // the list.
        rig.f.backend.on("GET", kTeachersPath,
                         jsonReply(Json{{"success", true}, {"class_teachers", Json::array({teacher})}}));
        auto* screen = rig.show<ParentClassTeacherScreen>();
        QWidget* content = infoContent(screen->view());
        // The avatar takes the first letter of each name: "Chidi Eze" gives "CE".
        QCOMPARE(content->findChild<LetterAvatar*>(u"childAvatar"_s)->letters(), u"CE"_s);
        QCOMPARE(infoLabel(content, u"childName"_s), u"Chidi Eze"_s);
        QCOMPARE(infoLabel(content, u"childDetails"_s), u"JSS 1A"_s);
        if (name.isEmpty()) {
            // Both cards are looked for, since finding the right one would not show that the other
            // is gone.
            QVERIFY(content->findChild<QWidget*>(u"noTeacherCard"_s));
            QVERIFY(!content->findChild<QWidget*>(u"teacherCard"_s));
            QCOMPARE(infoLabel(content, u"noTeacherHint"_s),
                     u"The school has not assigned a teacher to this class yet. Please check back later."_s);
        } else {
            QCOMPARE(infoLabel(content, u"teacherName"_s), name);
            const auto* row = content->findChild<QWidget*>(u"teacherDepartment"_s);
            // The row's last label is taken as its value, so a label added after the value would
            // break this check. A detail that was not given has no row at all, rather than an
            // empty one.
            QCOMPARE(row ? infoLabels(row, QString()).last() : u"(none)"_s, department);
            row = content->findChild<QWidget*>(u"teacherPhone"_s);
            QCOMPARE(row ? infoLabels(row, QString()).last() : u"(none)"_s, phone);
        }
        saveScreenshot(&rig.f.window, u"parent_class_teacher_"_s + infoTag());
    }

    // Another child picks from the list already loaded; a child without a class has no teacher.
    void classTeacherFollowsTheChild() {
        // The three children cover a class with an exact match, a class that differs in case from
        // the teacher's, and no class at all. The third has an admission number, which the banner
        // can still show.
        ParentScreenRig rig(QList<Json>{Json{{"id", 5}, {"name", "Chidi Eze"}, {"class_name", "JSS 1A"}},
                                        Json{{"id", 6}, {"name", "Ada Eze"}, {"class_name", "JSS 2"}},
                                        Json{{"id", 7}, {"name", "Obi Eze"}, {"admission_number", "ZA/7"}}});
        // The teacher with an empty class is the trap for the third child: if two empty classes
        // matched, "Nobody's Teacher" would appear instead of the card without a teacher.
        rig.f.backend.on("GET", kTeachersPath,
                         jsonReply(Json{{"success", true},
                                        {"class_teachers",
                                         Json::array({Json{{"class_name", "JSS 1A"}, {"full_name", "Adaeze Okafor"}},
                                                      Json{{"class_name", ""}, {"full_name", "Nobody's Teacher"}},
                                                      Json{{"class_name", "jss 2"}, {"full_name", "Musa Bello"}}})}}));
        auto* screen = rig.show<ParentClassTeacherScreen>();
        QCOMPARE(infoLabel(infoContent(screen->view()), u"teacherName"_s), u"Adaeze Okafor"_s);
        rig.selectChild(6);
        // The content is asked for again on each try instead of being kept in a variable, so the
        // check also holds if the screen puts a new widget in place for the new child.
        QTRY_COMPARE(infoLabel(screen->view()->content(), u"teacherName"_s), u"Musa Bello"_s);
        QCOMPARE(infoLabel(screen->view()->content(), u"childName"_s), u"Ada Eze"_s);
        rig.selectChild(7);
        QTRY_VERIFY(screen->view()->content()->findChild<QWidget*>(u"noTeacherCard"_s));
        // The banner's second line stays, holding what there is.
        QCOMPARE(infoLabel(screen->view()->content(), u"childDetails"_s), u"ZA/7"_s);
        // Three children have been shown by now, yet the list was requested once: switching only
        // picks again from what is loaded. The refresh below is what brings the count to two.
        QCOMPARE(rig.count("GET", kTeachersPath), 1);
        QCoro::waitFor(screen->refresh());
        QCOMPARE(rig.count("GET", kTeachersPath), 2);
    }

    // Another child while the list reloads: that child's banner and teacher at once, from the list on screen.
    void classTeacherSwitchWhileReloading() {
        ParentScreenRig rig(QList<Json>{Json{{"id", 5}, {"name", "Chidi Eze"}, {"class_name", "JSS 1A"}},
                                        Json{{"id", 6}, {"name", "Ada Eze"}, {"class_name", "JSS 2"}}});
        // Kept in a variable because the same list is registered twice, first answered at once and
        // then held back.
        FakeReply teachers = jsonReply(
            Json{{"success", true},
                 {"class_teachers", Json::array({Json{{"class_name", "JSS 1A"}, {"full_name", "Adaeze Okafor"}},
                                                 Json{{"class_name", "JSS 2"}, {"full_name", "Musa Bello"}}})}});
        rig.f.backend.on("GET", kTeachersPath, teachers);
        auto* screen = rig.show<ParentClassTeacherScreen>();
        QCOMPARE(infoLabel(infoContent(screen->view()), u"teacherName"_s), u"Adaeze Okafor"_s);

        // A held reply leaves the request unanswered until releaseHeld, which keeps the reload
        // open for as long as the checks need it.
        teachers.held = true;
        rig.f.backend.on("GET", kTeachersPath, teachers);
        rig.container().invalidate(allClassTeachersProvider);
        // The switch must wait until the second request has reached the backend. Without this the
        // child could change before the reload began, and the test would not cover the case it is
        // for.
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        rig.selectChild(6);
        QTRY_COMPARE(infoLabel(screen->view()->content(), u"childName"_s), u"Ada Eze"_s);
        QCOMPARE(infoLabel(screen->view()->content(), u"childDetails"_s), u"JSS 2"_s);
        QCOMPARE(infoLabel(screen->view()->content(), u"teacherName"_s), u"Musa Bello"_s);
        // The reload must not replace the content with a loading page. The held count after it
        // shows that the checks above ran while the reload was still open, and that the switch
        // sent no held request of its own.
        QCOMPARE(screen->view()->pager()->page(), AsyncPager::Page::Content);
        QCOMPARE(rig.f.backend.heldCount(), 1);

        rig.f.backend.releaseHeld();
        // Waits for the new list to arrive, so that the comparisons after it test the reloaded
        // state: the reload must not bring the first child back.
        QTRY_VERIFY(!rig.container().read(allClassTeachersProvider).isLoading());
        QCOMPARE(infoLabel(screen->view()->content(), u"childName"_s), u"Ada Eze"_s);
        QCOMPARE(infoLabel(screen->view()->content(), u"teacherName"_s), u"Musa Bello"_s);
        // One request for the first load and one for the invalidation; the change of child added
        // none.
        QCOMPARE(rig.count("GET", kTeachersPath), 2);
    }

    // Without a child: the message, nothing asked, and a refresh does nothing.
    void classTeacherWithoutChild() {
        // An empty list of children, unlike the rig's default, leaves nobody selected.
        ParentScreenRig rig(QList<Json>{});
        auto* screen = rig.show<ParentClassTeacherScreen>();
        QVERIFY(screen->showsNoChild());
        // The refresh still has to finish when there is nothing to ask, as waitFor runs the event
        // loop until the task is done.
        QCoro::waitFor(screen->refresh());
        QCOMPARE(rig.count("GET", kTeachersPath), 0);
    }

    // A failed list: its message and "Try again", which asks again.
    void classTeacherFailure() {
        ParentScreenRig rig;
        // The pane's title must be the message from the body of the failed reply, not a general
        // text about status 500.
        rig.f.backend.on("GET", kTeachersPath, FakeReply::json(500, R"({"message":"Class teachers are offline."})"));
        auto* screen = rig.show<ParentClassTeacherScreen>();
        QTRY_COMPARE(screen->view()->pager()->page(), AsyncPager::Page::Failure);
        QCOMPARE(screen->view()->errorPane()->title(), u"Class teachers are offline."_s);
        // Takes the place of the failing reply before the retry. An empty list is a success, so
        // the view moves from the failure page to its content, which then holds the card without a
        // teacher.
        rig.f.backend.on("GET", kTeachersPath, jsonReply(Json{{"success", true}, {"class_teachers", Json::array()}}));
        screen->view()->retry();
        QVERIFY(infoContent(screen->view())->findChild<QWidget*>(u"noTeacherCard"_s));
    }

    // --- Communication book ---

    // One card per note in the order received: the teacher and the time, then what the note holds.
    void communicationNotes() {
        ParentScreenRig rig;
        // The three notes differ on purpose: one with both fields and a full time, one with
        // neither field and a date alone, and one with an empty assignment and a time that cannot
        // be read. The ids run downwards, so sorting by id would change the order and fail the
        // test.
        const Json notes =
            Json::array({Json{{"id", 3},
                              {"teacher_name", "Musa Bello"},
                              {"assignment", "Mathematics: exercise 4.2."},
                              {"teacher_comment", "Chidi did well today."},
                              {"created_at", "2026-03-02T14:10:00"}},
                         Json{{"id", 2}, {"teacher_name", "Adaeze Okafor"}, {"created_at", "2026-03-01"}},
                         Json{{"id", 1},
                              {"teacher_name", "Kemi Alade"},
                              {"assignment", ""},
                              {"teacher_comment", "Please sign the form."},
                              {"created_at", "yesterday"}}});
        rig.f.backend.on("GET", kNotes5, jsonReply(Json{{"success", true}, {"communications", notes}}));
        auto* screen = rig.show<ParentCommunicationScreen>();
        QWidget* content = infoContent(screen->view());
        const QList<QWidget*> cards = content->findChildren<QWidget*>(u"noteCard"_s);
        QCOMPARE(cards.size(), 3);
        QCOMPARE(infoLabels(content, u"noteTeacher"_s),
                 QStringList({u"Musa Bello"_s, u"Adaeze Okafor"_s, u"Kemi Alade"_s}));
        // A date alone shows no time; a time that is no date shows as received.
        QCOMPARE(infoLabels(content, u"noteTime"_s),
                 QStringList({u"2 Mar 2026, 2:10 PM"_s, u"1 Mar 2026"_s, u"yesterday"_s}));
        // The filter goes over every label in the card and counts the heading in capitals. It is
        // case-sensitive, and the assignment's own text does not contain the word.
        QCOMPARE(infoLabels(cards[0], QString()).filter(u"ASSIGNMENT"_s).size(), 1);
        QCOMPARE(infoLabel(cards[0], u"noteAssignment"_s), u"Mathematics: exercise 4.2."_s);
        QCOMPARE(infoLabel(cards[0], u"noteComment"_s), u"Chidi did well today."_s);
        // Neither field: the name and the time only.
        QCOMPARE(infoLabels(cards[1], QString()), QStringList({u"Adaeze Okafor"_s, u"1 Mar 2026"_s}));
        // An empty assignment is none.
        QCOMPARE(infoLabels(cards[2], QString()),
                 QStringList({u"Kemi Alade"_s, u"yesterday"_s, u"COMMENT"_s, u"Please sign the form."_s}));
        saveScreenshot(&rig.f.window, u"parent_communication"_s);

        // The other child's notes have a path of their own, so unlike the class teachers they are
        // requested again when the child changes.
        rig.f.backend.on("GET", u"/admin/communication/6"_s,
                         jsonReply(Json{{"success", true}, {"communications", Json::array()}}));
        rig.selectChild(6);
        // The empty state is the content itself and not a widget inside it, hence the cast instead
        // of findChild.
        QTRY_VERIFY(qobject_cast<EmptyState*>(screen->view()->content()));
        const auto* none = qobject_cast<EmptyState*>(screen->view()->content());
        QCOMPARE(none->title(), u"No communication notes yet."_s);
        QCOMPARE(none->message(), u"Notes from class teachers will appear here."_s);
    }

    // --- Announcements ---

    // Every announcement in full; the audience chip only where one is given; the time as received when it is
    // no date; the server's text never read as markup.
    void announcements() {
        ParentScreenRig rig;
        // One text comes under "message" and the other under "body", and both must reach the card.
        // The second also holds tags and an ampersand to show that they appear as typed. The Z in
        // the first time marks it as UTC, so 09:00 there becomes 10:00 AM in Lagos, one hour
        // ahead.
        const Json list = Json::array({Json{{"id", 2},
                                            {"title", "Mid-term break"},
                                            {"message", "School closes on Thursday.\nResumption is on Monday."},
                                            {"audience", "Parents and students of JS2"},
                                            {"created_at", "2026-03-04T09:00:00Z"}},
                                       Json{{"id", 1},
                                            {"title", "Sports <b>day</b>"},
                                            {"body", "Bring <i>water</i> & a hat."},
                                            {"created_at", "last Tuesday"}}});
        rig.f.backend.on("GET", kAnnouncementsPath, jsonReply(Json{{"success", true}, {"data", list}}));
        auto* screen = rig.show<ParentAnnouncementsScreen>();
        QWidget* content = infoContent(screen->view());
        const QList<QWidget*> cards = content->findChildren<QWidget*>(u"announcementCard"_s);
        QCOMPARE(cards.size(), 2);
        QCOMPARE(infoLabels(content, u"announcementTitle"_s),
                 QStringList({u"Mid-term break"_s, u"Sports <b>day</b>"_s}));
        // A label's text() gives back the raw string in any format, so the comparison above cannot
        // tell whether the tags are drawn as typed. The format settles that.
        QCOMPARE(content->findChild<QLabel*>(u"announcementTitle"_s)->textFormat(), Qt::PlainText);
        // The body labels hold HTML, so it is converted back to the text a reader sees. Escaped
        // tags survive this as "<i>water</i>"; tags taken as markup would vanish and leave "Bring
        // water & a hat."
        QStringList bodies;
        for (const QLabel* body : content->findChildren<QLabel*>(u"announcementBody"_s)) {
            bodies.append(QTextDocumentFragment::fromHtml(body->text()).toPlainText());
        }
        QCOMPARE(bodies, QStringList({u"School closes on Thursday.\nResumption is on Monday."_s,
                                      u"Bring <i>water</i> & a hat."_s}));
        // UTC, shown in Lagos time.
        QCOMPARE(infoLabels(content, u"announcementDate"_s),
                 QStringList({u"4 Mar 2026, 10:00 AM"_s, u"last Tuesday"_s}));
        QVERIFY(cards[0]->findChild<QWidget*>(u"announcementAudience"_s));
        // The tooltip carries the whole audience, which stays readable if the chip has to cut its
        // text. The width is checked with retries because the layout may settle only after the
        // content has appeared.
        const QWidget* chip = cards[0]->findChild<QWidget*>(u"announcementAudience"_s);
        QCOMPARE(chip->toolTip(), u"Parents and students of JS2"_s);
        // Room to spare: the chip is as wide as its text asks.
        QTRY_VERIFY2(chip->width() >= chip->sizeHint().width(),
                     qPrintable(u"%1 < %2"_s.arg(chip->width()).arg(chip->sizeHint().width())));
        QVERIFY(!cards[1]->findChild<QWidget*>(u"announcementAudience"_s));
        saveScreenshot(&rig.f.window, u"parent_announcements"_s);
    }

    // Announcements have a title without a hint, so their expected message is empty; documents
    // have both.
    void emptyLists_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hint");
        QTest::newRow("announcements") << u"announcements"_s << u"No announcements yet."_s << QString();
        QTest::newRow("documents") << u"documents"_s << u"No documents available yet."_s
                                   << u"School handbooks, forms, and notices will appear here when published."_s;
    }
    void emptyLists() {
        QFETCH(QString, which);
        QFETCH(QString, title);
        QFETCH(QString, hint);
        ParentScreenRig rig;
        // Both replies are set for either row, and each screen asks only for its own. The
        // documents' "data" is an object here instead of an array and must still be taken as an
        // empty list, not as a failure.
        rig.f.backend.on("GET", kAnnouncementsPath, jsonReply(Json{{"success", true}, {"data", Json::array()}}));
        rig.f.backend.on("GET", kDocumentsPath, jsonReply(Json{{"success", true}, {"data", Json::object()}}));
        // Both screens derive from this class, and view() is all the checks need, so one set of
        // checks serves them both.
        SchoolListScreen* screen = nullptr;
        if (which == u"announcements"_s) {
            screen = rig.show<ParentAnnouncementsScreen>();
        } else {
            screen = rig.show<ParentDocumentsScreen>();
        }
        // infoContent waits for the content page, so an empty list counts as loaded content and
        // not as a page of its own.
        const auto* none = qobject_cast<EmptyState*>(infoContent(screen->view()));
        QVERIFY(none);
        QCOMPARE(none->title(), title);
        QCOMPARE(none->message(), hint);
        QVERIFY(!none->actionButton());
    }

    // --- Resources ---

    void iconFor_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QColor>("color");
        // The colour that goes with the general file icon, for names whose extension is missing or
        // not known.
        const QColor plain = PaletteColors::kAccentCharcoal;
        QTest::newRow("PDF in capitals") << u"Report.PDF"_s << u"picture_as_pdf"_s << PaletteColors::kAccentRed;
        // Only what follows the last dot is looked at: "archive.tar.gz" is judged by "gz", which
        // has no icon of its own.
        QTest::newRow("the last extension counts") << u"archive.tar.gz"_s << u"insert_drive_file"_s << plain;
        QTest::newRow("no extension") << u"README"_s << u"insert_drive_file"_s << plain;
        // There is a dot but nothing after it, so the extension is empty and the general icon is
        // used.
        QTest::newRow("a trailing dot") << u"notes."_s << u"insert_drive_file"_s << plain;
        QTest::newRow("JPEG picture") << u"photo.JPEG"_s << u"image"_s << PaletteColors::kAccentViolet;
        QTest::newRow("Word") << u"Book list.docx"_s << u"description"_s << PaletteColors::kAccentLightBlue;
        QTest::newRow("CSV") << u"Term dates.csv"_s << u"table_chart"_s << PaletteColors::kAccentGreen;
    }
    void iconFor() {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(QColor, color);
        // The parentheses around DocumentIcon are required: braces do not protect a comma from the
        // preprocessor, which would otherwise split the value into two macro arguments.
        QCOMPARE(zorvi::iconFor(name), (DocumentIcon{icon, color}));
    }

    // The list in the server's order with each file's icon; a tap (by the keyboard) downloads the file with the
    // token into the opener's private folder and opens it there.
    void documentOpensThroughTheOpener() {
        ParentScreenRig rig;
        // The bare string among the documents is not an object and has to be passed over without
        // losing the entries after it, so three rows are expected from four items.
        rig.f.backend.on("GET", kDocumentsPath,
                         jsonReply(Json{{"success", true},
                                        {"data", Json::array({Json{{"name", "School calendar 2025-2026.pdf"}},
                                                              Json{{"name", "Book list.docx"}}, "skipped",
                                                              Json{{"name", "Sports day.jpg"}}})}}));
        // The wildcard answers for whichever file is asked for; the exact path is checked later
        // against the recorded request.
        rig.f.backend.on("GET", kDocumentsPath + u"/view/*"_s,
                         FakeReply::bytes("%PDF-1.4 calendar", "application/pdf"));
        auto* screen = rig.show<ParentDocumentsScreen>();
        // Kept for the last check, which compares pointers: a list rebuilt by the download would
        // be a different widget.
        QWidget* content = infoContent(screen->view());
        const QList<ListTile*> rows = content->findChildren<ListTile*>(u"documentRow"_s);
        QStringList titles;
        QStringList icons;
        for (const ListTile* row : rows) {
            titles.append(row->title());
            const auto* icon = row->findChild<IconLabel*>();
            icons.append(icon ? icon->iconName() : QString());
        }
        QCOMPARE(titles, QStringList({u"School calendar 2025-2026.pdf"_s, u"Book list.docx"_s, u"Sports day.jpg"_s}));
        QCOMPARE(icons, QStringList({u"picture_as_pdf"_s, u"description"_s, u"image"_s}));
        saveScreenshot(&rig.f.window, u"parent_documents"_s);

        rows.first()->setFocus();
        QTest::keyClick(rows.first(), Qt::Key_Return);
        // The download finishes later through the event loop, so the test waits for the opener to
        // record a file before it looks at the request.
        QTRY_COMPARE(rig.opener->opened.size(), 1);
        const auto requests =
            rig.f.backend.requests("GET", kDocumentsPath + u"/view/School%20calendar%202025-2026.pdf"_s);
        // One key press must cause one download. The blanks in the file's name are sent as %20 in
        // the address, while the saved file keeps them as blanks.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().header("authorization"), "Bearer " + tokenForUser(3).toUtf8());
        const QString opened = rig.opener->opened.first();
        // The file must lie under the rig's own folder, and the next check fixes the subfolder and
        // the unchanged name below it.
        QVERIFY2(opened.startsWith(rig.folders->root()), qPrintable(opened));
        QVERIFY2(opened.endsWith(u"zorvi_docs/documents_public/School calendar 2025-2026.pdf"_s), qPrintable(opened));
        // Reading the file back shows that the path given to the opener holds the served bytes in
        // full by the time it is opened.
        QFile file(opened);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("%PDF-1.4 calendar"));
        // The list stays as it was.
        QCOMPARE(screen->view()->content(), content);
    }
};

}  // namespace zorvi::test

// Creates the QApplication that widgets need and runs the class's tests. The .moc file is included
// after it because a Q_OBJECT class defined in a source file needs its generated code in the same
// file.
QTEST_MAIN(zorvi::test::TstParentSchoolInfo)
#include "tst_parent_school_info.moc"
