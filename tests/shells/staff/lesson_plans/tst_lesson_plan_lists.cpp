// The hub's review queue and library of approved plans, over the fake backend.

#include <QUrlQuery>
#include <QVBoxLayout>
#include <QtTest>

#include "core/auth/router/router.h"
#include "core/platform/platform_providers.h"
#include "core/ui/icon_button.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/drop_down.h"
#include "core/ui/elided_label.h"
#include "core/ui/list_tile.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/wide_table.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/screens/teaching/lesson_plan_detail_screen.h"
#include "shells/staff/screens/teaching/lesson_plan_list_pane.h"
#include "shells/staff/screens/teaching/lesson_plans_library_screen.h"
#include "shells/staff/screens/teaching/lesson_plans_review_screen.h"
#include "shells/staff/widgets/inline_retry.h"
#include "shells/staff/widgets/picker_slot.h"
#include "tests/shells/staff/data/staff_session.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_clock.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/widget_helpers.h"

using namespace zorvi;
using namespace zorvi::test;
using namespace Qt::StringLiterals;

namespace {

// Drives the review queue and the approved library of lesson plans as real widgets over a fake
// backend, checking what they show and which requests they send. A test scripts the plan replies
// on a ListsRig before it calls show(), because show() already waits for the first load. Row tests
// read one plan twice, as table cells at 1000 pixels and as list entries at 600. State tests queue
// replies in sequence, so a retry, a refresh or a reload after a decision takes the next one.
// Pages of one test share the rig's container, which is how a decision in one page reaches
// another's listing.
const QString kPendingPath = u"/admin/lesson-plans/pending"_s;
const QString kApprovedPath = u"/admin/lesson-plans/approved"_s;
const QString kSubjectsPath = u"/results/admin/subjects"_s;

// Teacher and submission time are Json values, not strings, so a row can pass nullptr for a
// missing field as well as an odd text. The title follows the id (4 gives "Plan 4"); period and
// dates are fixed here, and tests that need others overwrite them afterwards.
Json listsPlan(int id, Json teacher, Json submittedAt, const std::string& status = "pending") {
    return Json{{"id", id},
                {"title", "Plan " + std::to_string(id)},
                {"subject", "Maths"},
                {"class_name", "JS 1"},
                {"week", 2},
                {"period", nullptr},
                {"status", status},
                {"teacher_name", std::move(teacher)},
                {"submitted_at", std::move(submittedAt)},
                {"start_date", "2025-01-06"},
                {"end_date", "2025-01-10"}};
}

// Both listings use this envelope. Pass Json::array() for an empty list: a default-constructed
// Json would be sent as null, not as [].
FakeReply listsReply(const Json& plans) {
    return FakeReply::json(QByteArray::fromStdString(Json{{"success", true}, {"plans", plans}}.dump()));
}

// The list's table cells of one row as texts (empty for a cell that is not text).
QStringList listsRowTexts(const WideTable* table, int row) {
    QStringList texts;
    // One text is added per column, even for cells without a label, so an index into the result is
    // the column number. libraryRows relies on this when it reads cells 6 and 7.
    for (int c = 0; c < table->columns().size(); ++c) {
        auto* label = qobject_cast<ElidedLabel*>(table->cell(row, c));
        texts.append(label ? label->text() : QString());
    }
    return texts;
}

// A staff member (staff 12) with the school's classes and subjects served, in a window with its snack bar.
struct ListsRig {
    // Must stay above the session: members are initialised in declaration order, and the session's
    // override below copies this pointer.
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(QDateTime(QDate(2025, 1, 10), QTime(9, 0)));
    SessionRig session{makeSession(u"staff"_s, {}, false, 12),
                       {clockProvider.overrideWithValue(std::shared_ptr<Clock>(clock))}};
    // Declared after the session so that it is destroyed before it. A failed check returns early
    // and skips the test's own delete; the page, by then a child of this window, still goes while
    // the container exists.
    QWidget window;
    SnackBarHost* snacks = nullptr;

    // The zero margins give a page the full window width, which matters because the tests choose
    // between table and entries by resizing the window.
    ListsRig() {
        applyThemeOnce();
        window.setLayout(new QVBoxLayout);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        snacks = SnackBarHost::install(&window, *clock);
        // Served from the start because the library fills its filter boxes from these two paths. A
        // test may register the subjects path again, as librarySubjectRetry does, and counts on
        // the later registration being served.
        backend().on("GET", u"/attendance/classes"_s, FakeReply::json(R"({"success": true, "classes": ["JS 1", "JS 2"]})"));
        backend().on("GET", kSubjectsPath,
                     FakeReply::json(R"({"success": true, "subjects": [{"id": 1, "subject_name": "Maths"},
                                                      {"id": 2, "subject_name": "English"}]})"));
    }

    FakeBackend& backend() { return session.backend; }
    ProviderContainer& container() { return *session.container; }

    // Works for any page type with a pane(). Adding the page to the layout makes the window its
    // parent. A load that never ends only prints a warning, since QVERIFY needs a function
    // returning void; the caller's own comparisons then fail.
    template <typename Page>
    Page* show(Page* page, int width) {
        window.resize(width, 700);
        window.layout()->addWidget(page);
        window.show();
        if (!QTest::qWaitFor([page] { return page->pane()->state() != LessonPlanListPane::State::Loading; })) {
            qWarning("the list did not load");
        }
        return page;
    }

    // The query of each library request, decoded and sorted.
    QStringList libraryQueries() {
        // An entry is "key=value" pairs joined by "&". The opening request has no query and gives
        // an empty string, which compares equal to the QString() that starts the expected lists.
        QStringList queries;
        for (const RecordedRequest& request : backend().requests("GET", kApprovedPath)) {
            // QUrlQuery leaves "+" as it is, so it is turned into a space before decoding:
            // "term=Second+Term" becomes "term=Second Term". Doing it after decoding would also
            // change a plus sign that was percent-encoded.
            QList<QPair<QString, QString>> items =
                QUrlQuery(QString::fromUtf8(QByteArray(request.rawQuery).replace('+', ' '))).queryItems(QUrl::FullyDecoded);
            // Sorting by key makes the comparison independent of the order in which the page adds
            // its filters: class_name, then subject, then term.
            std::sort(items.begin(), items.end());
            QStringList pairs;
            for (const auto& [key, value] : items) {
                pairs.append(key + u'=' + value);
            }
            queries.append(pairs.join(u'&'));
        }
        return queries;
    }
};

}  // namespace

// Tests share no state: each builds its own rig, and with it a new backend, container and cache,
// so they can run alone or in any order.
class TestLessonPlanLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The table and the narrow entry treat missing values differently, so a row names both
    // results: the table puts "-" in the cell, while the subtitle leaves the part out.
    void reviewRows_data() {
        QTest::addColumn<Json>("plan");
        QTest::addColumn<QString>("teacher");
        QTest::addColumn<QString>("submitted");
        QTest::addColumn<QString>("subtitle");
        // The time of day is dropped and the date is written day first: 2025-03-04T10:00:00
        // becomes 04/03/2025. The next row but one shows that a bare date gives the same text.
        QTest::newRow("complete") << listsPlan(1, "Musa Bello", "2025-03-04T10:00:00") << u"Musa Bello"_s
                                  << u"04/03/2025"_s << u"Musa Bello\nMaths · JS 1 · Week 2 · Submitted 04/03/2025"_s;
        QTest::newRow("not submitted") << listsPlan(2, "Musa Bello", nullptr) << u"Musa Bello"_s << u"-"_s
                                       << u"Musa Bello\nMaths · JS 1 · Week 2"_s;
        // Without a teacher the subtitle loses its whole first line, rather than starting with a
        // dash or an empty line.
        QTest::newRow("no teacher") << listsPlan(3, nullptr, "2025-03-04") << u"-"_s << u"04/03/2025"_s
                                    << u"Maths · JS 1 · Week 2 · Submitted 04/03/2025"_s;
        // An empty teacher counts as none. The unpadded "2025-3-4" is not accepted as a date, so
        // the cell shows "-" and the subtitle has no "Submitted" part.
        QTest::newRow("empty teacher, short date") << listsPlan(4, "", "2025-3-4") << u"-"_s << u"-"_s
                                                   << u"Maths · JS 1 · Week 2"_s;
        // This text has ten characters, just as many as "2025-03-04", so a check of the length
        // alone would wrongly take it for a date.
        QTest::newRow("not a date") << listsPlan(5, "Ada", "yesterday!") << u"Ada"_s << u"-"_s
                                    << u"Ada\nMaths · JS 1 · Week 2"_s;
    }
    void reviewRows() {
        QFETCH(Json, plan);
        QFETCH(QString, teacher);
        QFETCH(QString, submitted);
        QFETCH(QString, subtitle);
        ListsRig rig;
        rig.backend().on("GET", kPendingPath, listsReply(Json::array({plan})));
        auto* page = rig.show(new LessonPlansReviewScreen(rig.container()), 1000);
        QCOMPARE(page->pane()->state(), LessonPlanListPane::State::Table);
        // Eight columns are expected. The first and last come back empty because their cells hold
        // no text, and the week is compared as text although the plan carries the number 2.
        QCOMPARE(listsRowTexts(page->pane()->table(), 0),
                 QStringList({QString(), QString::fromStdString(plan["title"].get<std::string>()), teacher, u"Maths"_s,
                              u"JS 1"_s, u"2"_s, submitted, QString()}));
        // The same page changes its form when narrowed. The resize takes effect through the event
        // loop, hence the waiting comparison instead of a plain one.
        rig.window.resize(600, 700);
        QTRY_COMPARE(page->pane()->state(), LessonPlanListPane::State::Entries);
        QCOMPARE(page->pane()->entries().size(), 1);
        QCOMPARE(page->pane()->entries()[0]->subtitle(), subtitle);
        delete page;
    }

    void reviewStates() {
        ListsRig rig;
        // One reply for each step of the test: the first load fails, the Retry click gets an empty
        // queue, and the refresh gets two plans. A request too many would shift the later states.
        rig.backend().onSequence("GET", kPendingPath,
                                 {FakeReply::json(500, R"({"detail": "The server is resting."})"), listsReply(Json::array()),
                                  listsReply(Json::array({listsPlan(1, "Musa Bello", "2025-03-04T10:00:00"),
                                                          listsPlan(2, nullptr, nullptr)}))});
        auto* page = rig.show(new LessonPlansReviewScreen(rig.container()), 1000);
        QCOMPARE(page->pane()->state(), LessonPlanListPane::State::Message);
        // The text is the "detail" of the error reply, shown as the server wrote it.
        QCOMPARE(page->pane()->messageLines(), QStringList{u"The server is resting."_s});
        auto* retry = page->pane()->findChild<QPushButton*>(u"messageButton"_s);
        QVERIFY(retry);
        QCOMPARE(retry->text(), u"Retry"_s);
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(page->pane()->messageLines(), QStringList({u"Nothing is waiting for your review."_s,
                                                                u"Plans your teachers submit will appear here."_s}));
        // The shell's refresh action works on the empty page too.
        QCoro::waitFor(page->refresh());
        // No waiting comparison is needed: waitFor returns only when the refresh coroutine has
        // ended.
        QCOMPARE(page->pane()->state(), LessonPlanListPane::State::Table);
        QCOMPARE(page->pane()->table()->rowCount(), 2);
        saveScreenshot(&rig.window, u"lesson_plans_review_table"_s);
        rig.window.resize(600, 700);
        QTRY_COMPARE(page->pane()->state(), LessonPlanListPane::State::Entries);
        saveScreenshot(&rig.window, u"lesson_plans_review_entries"_s);
        delete page;
    }

    // Approving from the queue: the plan leaves the queue, and the library's cached listing shows it when next
    // displayed, with no manual refresh.
    void decisionMovesThePlan() {
        ListsRig rig;
        // A router with a single home route is enough: opening a plan adds a second entry, and the
        // test takes the detail page from it.
        Router router({Route{u"/staff/home"_s, [](ProviderContainer&, const RouteState&) { return new QWidget; }}}, {},
                      u"/staff/home"_s);
        // The queue opens a plan through the root navigator key, so this must be bound before the
        // row is clicked. It is unbound at the end, before the local router is destroyed.
        rootNavigatorKey.bind(&router.navigator());
        Json plan = listsPlan(9, "Musa Bello", "2025-03-04T10:00:00");
        // Staff 30 is not the signed-in staff 12, so the detail page offers the reviewer's actions
        // and not the owner's.
        plan["staff_id"] = 30;
        Json approved = plan;
        approved["status"] = "approved";
        // Second replies are the state after the approval: queue empty, library holding plan 9,
        // plan approved. A page that kept its old listing instead of asking again would fail the
        // later checks.
        rig.backend().onSequence("GET", kPendingPath, {listsReply(Json::array({plan})), listsReply(Json::array())});
        rig.backend().onSequence("GET", kApprovedPath, {listsReply(Json::array()), listsReply(Json::array({approved}))});
        rig.backend().onSequence(
            "GET", u"/admin/lesson-plans/9"_s,
            {FakeReply::json(QByteArray::fromStdString(Json{{"success", true}, {"data", plan}}.dump())),
             FakeReply::json(QByteArray::fromStdString(Json{{"success", true}, {"data", approved}}.dump()))});
        rig.backend().on("POST", u"/admin/lesson-plans/approve/9"_s, FakeReply::ok());

        // Showing the library first puts its empty listing in the container's cache. Without this
        // step the later showing would be a first load and prove nothing about the cached one.
        auto* library = rig.show(new LessonPlansLibraryScreen(rig.container()), 1000);
        QCOMPARE(library->pane()->state(), LessonPlanListPane::State::Message);
        delete library;
        auto* queue = rig.show(new LessonPlansReviewScreen(rig.container()), 1000);
        QCOMPARE(queue->pane()->table()->rowCount(), 1);
        // The table's signal is emitted directly for row 0 instead of clicking at a position, so
        // the test does not depend on row geometry.
        Q_EMIT queue->pane()->table()->rowClicked(0);
        QCOMPARE(router.entries().size(), 2);
        auto* detail = qobject_cast<LessonPlanDetailScreen*>(router.entries().last().page.data());
        QVERIFY(detail);
        QVERIFY(detail->isReview());
        // The router here shows nothing; the window stands in for the one it would show the page in.
        rig.window.layout()->addWidget(detail);
        QTRY_VERIFY(detail->plan().has_value());
        // The coroutine stops at its confirmation dialog, so it is kept in a variable while the
        // dialog is answered. Awaiting it here would wait for an answer that only the lines below
        // give.
        QCoro::Task<> approving = detail->approve();
        QTRY_VERIFY(!ModalOverlay::openDialogs(&rig.window).isEmpty());
        auto* confirm = qobject_cast<AlertDialog*>(ModalOverlay::openDialogs(&rig.window).first());
        QVERIFY(confirm);
        QTest::mouseClick(confirm->action(u"Approve"_s), Qt::LeftButton);
        QCoro::waitFor(std::move(approving));
        // The queue page has been alive since before the decision, and nothing here refreshes it,
        // so the empty message proves that it reloads by itself.
        QTRY_COMPARE(queue->pane()->state(), LessonPlanListPane::State::Message);
        QCOMPARE(queue->pane()->messageLines().value(0), u"Nothing is waiting for your review."_s);

        library = rig.show(new LessonPlansLibraryScreen(rig.container()), 1000);
        // show() returns as soon as the pane is not loading, which an earlier listing could
        // already satisfy, so the table is waited for.
        QTRY_COMPARE(library->pane()->state(), LessonPlanListPane::State::Table);
        QCOMPARE(library->pane()->plans().value(0).id, 9);
        // Pages still held by the router's entries are deleted by hand; an entry whose pointer is
        // null is harmless here.
        for (const Router::Entry& entry : router.entries()) {
            delete entry.page.data();
        }
        delete library;
        delete queue;
        rootNavigatorKey.unbind(&router.navigator());
    }

    void libraryQueries_data() {
        QTest::addColumn<QStringList>("choices");  // "subject:…", "class:…" or "term:…", in order
        QTest::addColumn<QStringList>("queries");  // every request sent, in order
        QTest::newRow("opening") << QStringList() << QStringList{QString()};
        QTest::newRow("one subject") << QStringList{u"subject:Maths"_s}
                                     << QStringList{QString(), u"subject=Maths"_s};
        // Two choices but only one further request: the unfiltered listing was fetched on opening,
        // so returning to it sends nothing.
        QTest::newRow("all subjects again, from the cache")
            << QStringList{u"subject:Maths"_s, u"subject:All subjects"_s} << QStringList{QString(), u"subject=Maths"_s};
        // Filters add up: each choice sends one request that carries all earlier choices too.
        QTest::newRow("all three") << QStringList{u"class:JS 1"_s, u"term:Second Term"_s, u"subject:English"_s}
                                   << QStringList{QString(), u"class_name=JS 1"_s,
                                                  u"class_name=JS 1&term=Second Term"_s,
                                                  u"class_name=JS 1&subject=English&term=Second Term"_s};
        // Choosing "All terms" drops the term key rather than sending it empty, and the class
        // filter stays: "class_name=JS 2" is what remains.
        QTest::newRow("all terms removes the key")
            << QStringList{u"term:Third Term"_s, u"class:JS 2"_s, u"term:All terms"_s}
            << QStringList{QString(), u"term=Third Term"_s, u"class_name=JS 2&term=Third Term"_s,
                           u"class_name=JS 2"_s};
    }
    void libraryQueries() {
        QFETCH(QStringList, choices);
        QFETCH(QStringList, queries);
        ListsRig rig;
        rig.backend().on("GET", kApprovedPath, listsReply(Json::array({listsPlan(1, "Ada", nullptr, "approved")})));
        auto* page = rig.show(new LessonPlansLibraryScreen(rig.container()), 1000);
        // The boxes fill after the page is shown, and pick() chooses by text, so their items have
        // to be there before the loop starts.
        QTRY_COMPARE(page->subjectSlot()->dropDown()->items(), QStringList({u"All subjects"_s, u"Maths"_s, u"English"_s}));
        QTRY_COMPARE(page->classSlot()->dropDown()->items(), QStringList({u"All classes"_s, u"JS 1"_s, u"JS 2"_s}));
        for (const QString& choice : choices) {
            // "term:Third Term" splits into the kind "term" and the text "Third Term". A kind
            // other than subject or class falls through to the term box.
            const QString kind = choice.section(u':', 0, 0);
            DropDown* box = kind == u"subject"_s ? page->subjectSlot()->dropDown()
                            : kind == u"class"_s ? page->classSlot()->dropDown()
                                                 : page->termBox();
            pick(box, choice.section(u':', 1));
            QTRY_COMPARE(page->pane()->state(), LessonPlanListPane::State::Table);
        }
        // Compares the number and order of the requests, so a repeated or needless one fails the
        // test as much as a wrong filter.
        QCOMPARE(rig.libraryQueries(), queries);
        delete page;
    }

    void libraryRows_data() {
        QTest::addColumn<Json>("plan");
        QTest::addColumn<QString>("dates");
        QTest::addColumn<QString>("subtitle");
        // The fixed dates 2025-01-06 and 2025-01-10 share a year, which the range writes once:
        // 06/01 – 10/01/2025. This is also the one row with a period, which adds "Period 3" to the
        // subtitle.
        Json range = listsPlan(1, "Ada Obi", nullptr, "approved");
        range["period"] = 3;
        Json endOnly = listsPlan(2, nullptr, nullptr, "approved");
        endOnly["start_date"] = nullptr;
        Json none = listsPlan(3, "", nullptr, "approved");
        none["start_date"] = nullptr;
        none["end_date"] = nullptr;
        QTest::newRow("range") << range << u"06/01 – 10/01/2025"_s << u"Ada Obi\nMaths · JS 1 · Week 2 · Period 3"_s;
        QTest::newRow("end only") << endOnly << u"10/01/2025"_s << u"Maths · JS 1 · Week 2"_s;
        QTest::newRow("no dates") << none << u"-"_s << u"Maths · JS 1 · Week 2"_s;
    }
    void libraryRows() {
        QFETCH(Json, plan);
        QFETCH(QString, dates);
        QFETCH(QString, subtitle);
        ListsRig rig;
        rig.backend().on("GET", kApprovedPath, listsReply(Json::array({plan})));
        auto* page = rig.show(new LessonPlansLibraryScreen(rig.container()), 1000);
        QCOMPARE(page->pane()->state(), LessonPlanListPane::State::Table);
        const QStringList cells = listsRowTexts(page->pane()->table(), 0);
        // Cell 6 is the period and cell 7 the dates, counted with the text-less cells included.
        QCOMPARE(cells.value(7), dates);
        QCOMPARE(cells.value(6), plan["period"].is_null() ? u"-"_s : u"3"_s);
        rig.window.resize(600, 700);
        QTRY_COMPARE(page->pane()->state(), LessonPlanListPane::State::Entries);
        ListTile* entry = page->pane()->entries().value(0);
        QCOMPARE(entry->subtitle(), subtitle);
        // The table marks missing dates with "-", but the narrow entry leaves its caption empty.
        QCOMPARE(entry->caption(), dates == u"-"_s ? QString() : dates);
        delete page;
    }

    // A failing subject list: the inline retry stands in its place while the rest works.
    void librarySubjectRetry() {
        ListsRig rig;
        // Replaces the rig's subject reply: the first request fails and the one sent by the retry
        // button succeeds.
        rig.backend().onSequence("GET", kSubjectsPath,
                                 {FakeReply::json(500, R"({"detail": "Subjects are away."})"),
                                  FakeReply::json(R"({"success": true, "subjects": [{"id": 1, "subject_name": "Maths"}]})")});
        rig.backend().on("GET", kApprovedPath, listsReply(Json::array({listsPlan(1, "Ada", nullptr, "approved")})));
        auto* page = rig.show(new LessonPlansLibraryScreen(rig.container()), 1000);
        QTRY_VERIFY(page->subjectSlot()->retry()->isVisible());
        QVERIFY(page->subjectSlot()->retry()->message().contains(u"Subjects are away."_s));
        QVERIFY(!page->subjectSlot()->dropDown()->isVisible());
        QVERIFY(page->filtersInOneRow());
        saveScreenshot(&rig.window, u"lesson_plans_library_table"_s);
        // The term and class filters must work without the subject list; the queries below
        // therefore carry no subject key.
        pick(page->termBox(), u"First Term"_s);
        QTRY_COMPARE(rig.libraryQueries().last(), u"term=First Term"_s);
        pick(page->classSlot()->dropDown(), u"JS 2"_s);
        QTRY_COMPARE(rig.libraryQueries().last(), u"class_name=JS 2&term=First Term"_s);
        QTRY_COMPARE(page->pane()->state(), LessonPlanListPane::State::Table);
        QTest::mouseClick(page->subjectSlot()->retry()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(page->subjectSlot()->dropDown()->isVisible());
        // The restored box starts on "All subjects", as no subject could be chosen while the list
        // was missing.
        QCOMPARE(page->subjectSlot()->dropDown()->currentText(), u"All subjects"_s);
        rig.window.resize(600, 700);
        QTRY_VERIFY(!page->filtersInOneRow());
        QTRY_COMPARE(page->pane()->state(), LessonPlanListPane::State::Entries);
        saveScreenshot(&rig.window, u"lesson_plans_library_entries"_s);
        delete page;
    }

    void libraryFailureAndEmpty() {
        ListsRig rig;
        rig.backend().onSequence("GET", kApprovedPath,
                                 {FakeReply::json(500, R"({"detail": "No library today."})"), listsReply(Json::array())});
        auto* page = rig.show(new LessonPlansLibraryScreen(rig.container()), 1000);
        QCOMPARE(page->pane()->messageLines(), QStringList{u"No library today."_s});
        auto* retry = page->pane()->findChild<QPushButton*>(u"messageButton"_s);
        QVERIFY(retry);
        // The library's button says "Try again" where the review queue's says "Retry", although
        // both have the object name messageButton.
        QCOMPARE(retry->text(), u"Try again"_s);
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(page->pane()->messageLines(), QStringList{u"No approved plans match this filter."_s});
        delete page;
    }
};

// The test class has Q_OBJECT inside a .cpp file, so its generated moc file must be included after
// it or the program does not link.
QTEST_MAIN(TestLessonPlanLists)
#include "tst_lesson_plan_lists.moc"
