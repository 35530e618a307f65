// The parent home screen: the child part (no child, the child's card, the fee card in its states), the latest
// announcement, the quick links, every way out through the shell's select action, sections that load and fail
// on their own, and the refresh.

#include <QLabel>
#include <QtTest>

#include "core/ui/banner.h"
#include "core/ui/card.h"
#include "core/ui/elided_label.h"
#include "core/ui/letter_avatar.h"
#include "core/ui/palette_colors.h"
#include "shells/parent/screens/fees/parent_fees_screen.h"
#include "shells/parent/screens/home/parent_home_screen.h"
#include "shells/parent/screens/parent_shell_scaffold.h"
#include "tests/shells/parent/screens/parent_screen_rig.h"
#include "tests/support/test_metatypes.h"

using namespace Qt::StringLiterals;

namespace zorvi::test {

namespace {

// The path ends in 5 because the child linked in these tests has id 5, the same id passed to
// childFeeBalanceProvider(5). Change one and the others must follow, or the balance request no
// longer meets its reply.
const QString kHomeBalance5 = u"/admin/fee/balance/5"_s;
const QString kLatest = u"/admin/communication/announcement/latest"_s;

// Works for counts from 0 to 9: the day is built as "0" plus the number, so 10 would give
// "2025-10-010", which is no date. A count of 0 gives a successful reply with an empty list.
FakeReply announcementsReply(int count) {
    Json list = Json::array();
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        // Dates rise with the number, so "Notice 1" comes first in the list but is the oldest. A
        // test that expects "Notice 1" therefore checks that the screen takes the list's order and
        // does not sort by date.
        list.push_back(Json{{"id", i},
                            {"title", "Notice " + n},
                            {"body", "Body of notice " + n},
                            {"created_at", "2025-10-0" + n + "T08:30:00"}});
    }
    return jsonReply(Json{{"success", true}, {"announcements", list}});
}

FakeReply announcementReply(const QString& body) {
    const Json one{{"id", 1}, {"title", "Notice"}, {"body", body.toStdString()}, {"created_at", "2025-10-01T08:30:00"}};
    return jsonReply(Json{{"success", true}, {"announcements", Json::array({one})}});
}

// The lines the announcement's body draws at its width.
QStringList shownBodyLines(const QWidget* section) {
    // The lines are worked out again from the label's own text, font, width and line limit, so the
    // result changes with the layout. Without a label the list is empty, which lets QTRY_COMPARE
    // go on polling until the label exists.
    const auto* body = section->findChild<ElidedLabel*>(u"announcementBody"_s);
    return body ? elidedLines(body->text(), body->font(), body->width(), body->maxLines()) : QStringList();
}

// The home screen with its select action recorded.
struct HomeRig : ParentScreenRig {
    // Keys in the order they were selected. Comparing the whole list with a single key also proves
    // that the action ran exactly once.
    QStringList selected;

    using ParentScreenRig::ParentScreenRig;

    ParentHomeScreen* showHome() {
        // The action captures this rig by pointer, so the rig has to outlive the screen and stay
        // where it was built.
        return show<ParentHomeScreen>([this](const QString& key) { selected.append(key); });
    }
};

// A missing label and a hidden one both give "(hidden)", so a test row can expect that text
// whichever way the screen leaves a line out. Visibility is asked relative to the window, so it
// does not depend on the window itself being on display.
QString labelText(const QWidget* widget, const QString& name) {
    const auto* label = widget->findChild<QLabel*>(name);
    return label && label->isVisibleTo(widget->window()) ? label->text() : u"(hidden)"_s;
}

// The search covers just the section passed in, which keeps the child part's box apart from the
// announcements' box although both carry the same object name. Null means the section shows no
// error.
Banner* errorBox(const QWidget* section) {
    return section->findChild<Banner*>(u"MiniError"_s);
}

}  // namespace

// Qt Test runs each private slot as a test and calls a slot ending in _data first to fill the rows
// for its namesake. Each test builds its own HomeRig, so replies, request counts and selected keys
// do not carry over from one test or row to the next.
class TstParentHome : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // In test mode QStandardPaths points to separate test locations, so the run does not touch the
    // user's own settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Paid needs a record and nothing owed; a credit shows as ₦0.00; the term line leaves out what is empty.
    void feeCard_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("period");
        QTest::addColumn<bool>("paid");
        QTest::newRow("a credit, with a record") << balanceReply(-2000) << u"Fees fully paid"_s << u"Balance: ₦0.00"_s
                                                 << u"First Term · 2025/2026"_s << true;
        // The last argument takes the record away. The amount is the same ₦0.00 as in the row
        // above, so the record alone turns the heading to outstanding.
        QTest::newRow("nothing owed, without a record")
            << balanceReply(0, "First Term", "2025/2026", false) << u"Fees outstanding"_s << u"Balance: ₦0.00"_s
            << u"First Term · 2025/2026"_s << false;
        // 15000.5 is shown with a thousands comma and two decimals. The session is present here,
        // yet without a term it does not bring up the line.
        QTest::newRow("owed, no term: no term line") << balanceReply(15000.5, "", "2025/2026") << u"Fees outstanding"_s
                                                     << u"Balance: ₦15,000.50"_s << u"(hidden)"_s << false;
        QTest::newRow("a term without a session") << balanceReply(0, "Second Term", "") << u"Fees fully paid"_s
                                                  << u"Balance: ₦0.00"_s << u"Second Term"_s << true;
    }
    void feeCard() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, heading);
        QFETCH(QString, amount);
        QFETCH(QString, period);
        QFETCH(bool, paid);
        HomeRig rig;
        rig.f.backend.on("GET", kHomeBalance5, reply);
        rig.f.backend.on("GET", kLatest, announcementsReply(1));
        ParentHomeScreen* home = rig.showHome();
        // The card does not exist until the balance has arrived, so its pointer is fetched after
        // this wait.
        QTRY_VERIFY(home->feeCard());
        Card* card = home->feeCard();
        QTRY_COMPARE(labelText(card, u"feeHeading"_s), heading);
        QCOMPARE(labelText(card, u"feeAmount"_s), amount);
        QCOMPARE(labelText(card, u"feePeriod"_s), period);
        QCOMPARE(card->background(), paid ? PaletteColors::kSuccessFill : PaletteColors::kDangerFill);
        // Lets the other section finish as well, so the screenshot does not catch it half loaded.
        QTRY_VERIFY(!rig.container().read(latestAnnouncementsProvider).isLoading());
        // The row's tag becomes part of the file name: "owed, no term: no term line" gives
        // "parent_home_owed_no_term_no_term_line". Tags must stay different after this clean-up,
        // or two rows would share one name.
        saveScreenshot(&rig.f.window,
                       u"parent_home_"_s +
                           QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_').remove(u',').remove(u':'));
    }

    // The selected child's card: initials, name, class and admission number; a blank name shows "?".
    void childCard_data() {
        QTest::addColumn<Json>("child");
        QTest::addColumn<QString>("letters");
        QTest::addColumn<QString>("details");
        // The initials come from the first and last words and are put in capitals: "chidi ada eze"
        // gives "CE", leaving out "ada".
        QTest::newRow("full") << Json{{"id", 5},
                                      {"name", "chidi ada eze"},
                                      {"class_name", "JSS 1A"},
                                      {"admission_number", "ADM/001"}}
                              << u"CE"_s << u"JSS 1A · ADM/001"_s;
        // With one of the two details missing, the " · " between them goes too.
        QTest::newRow("no class") << Json{{"id", 5}, {"name", "Chidi"}, {"admission_number", "ADM/001"}} << u"C"_s
                                  << u"ADM/001"_s;
        QTest::newRow("blank name, nothing else") << Json{{"id", 5}, {"name", "  "}} << u"?"_s << u"(hidden)"_s;
    }
    void childCard() {
        QFETCH(Json, child);
        QFETCH(QString, letters);
        QFETCH(QString, details);
        // The rows all keep id 5, so the balance reply registered below fits whichever child is
        // shown.
        HomeRig rig(QList<Json>{child});
        rig.f.backend.on("GET", kHomeBalance5, balanceReply(100));
        ParentHomeScreen* home = rig.showHome();
        // Looked up without waiting: the child's card has to be there as soon as the screen is
        // shown, before the balance arrives.
        auto* avatar = home->childSection()->findChild<LetterAvatar*>(u"childAvatar"_s);
        QVERIFY(avatar);
        QCOMPARE(avatar->letters(), letters);
        QTRY_COMPARE(labelText(home->childSection(), u"childDetails"_s), details);
        QTRY_VERIFY(home->feeCard());
        QTRY_VERIFY(!rig.container().read(latestAnnouncementsProvider).isLoading());
    }

    // No linked child: the yellow banner and no fee card, the rest as usual; a refresh still reloads the
    // announcements.
    void noChildLinked() {
        // The empty list has to be passed explicitly, since a rig built without arguments comes
        // with child 5.
        HomeRig rig(QList<Json>{});
        rig.f.backend.on("GET", kLatest, announcementsReply(2));
        ParentHomeScreen* home = rig.showHome();
        auto* banner = home->childSection()->findChild<Banner*>(u"noChildBanner"_s);
        QVERIFY(banner);
        QCOMPARE(banner->text(),
                 u"No children are linked to this phone number yet. Please contact the school office."_s);
        QVERIFY(!home->feeCard());
        QTRY_VERIFY(home->announcementSection()->findChild<QWidget*>(u"announcementTile"_s));
        QCOMPARE(home->quickLinks().size(), 3);
        saveScreenshot(&rig.f.window, u"parent_home_no_child"_s);
        // waitFor runs the event loop until the refresh has finished, so the counts below are
        // final: one announcements request from the first load and one from the refresh. The zero
        // for the balance shows that without a child it is not even asked for.
        QCoro::waitFor(home->refresh());
        QCOMPARE(rig.count("GET", kLatest), 2);
        QCOMPARE(rig.count("GET", kHomeBalance5), 0);
    }

    // Only the first of the latest announcements; none: the grey card.
    void latestAnnouncement() {
        HomeRig rig;
        rig.f.backend.on("GET", kHomeBalance5, balanceReply(100));
        rig.f.backend.on("GET", kLatest, announcementsReply(5));
        ParentHomeScreen* home = rig.showHome();
        QTRY_VERIFY(home->announcementSection()->findChild<QWidget*>(u"announcementTile"_s));
        QCOMPARE(home->announcementSection()->findChildren<QWidget*>(u"announcementTile"_s).size(), 1);
        QTRY_COMPARE(labelText(home->announcementSection(), u"announcementTitle"_s), u"Notice 1"_s);
        QCOMPARE(home->announcementSection()->findChild<ElidedLabel*>(u"announcementBody"_s)->text(),
                 u"Body of notice 1"_s);
        // "2025-10-01T08:30:00" from the reply is shown without leading zeros in the day and the
        // hour.
        QCOMPARE(labelText(home->announcementSection(), u"announcementDate"_s), u"1 Oct 2025, 8:30 AM"_s);
        QTRY_VERIFY(home->feeCard());
        saveScreenshot(&rig.f.window, u"parent_home"_s);

        // Registering the same path again replaces its reply for later requests, so the refresh
        // gets the empty list.
        rig.f.backend.on("GET", kLatest, announcementsReply(0));
        QCoro::waitFor(home->refresh());
        QTRY_VERIFY(home->announcementSection()->findChild<QWidget*>(u"noAnnouncements"_s));
        QTRY_VERIFY(home->announcementSection()->findChild<QWidget*>(u"noAnnouncements"_s)->isVisibleTo(home));
        QTRY_VERIFY(!rig.container().read(childFeeBalanceProvider(5)).isLoading());
        // The first load and the refresh make two, which shows that the refresh reloads the
        // balance along with the announcements.
        QCOMPARE(rig.count("GET", kHomeBalance5), 2);
    }

    // The body keeps to three lines at 400 px; whenever more follows, the third ends in "…", a cut at a line
    // break included.
    void announcementBodyCut_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("three lines: nothing cut")
            << u"Fees\nExams\nSports"_s << QStringList{u"Fees"_s, u"Exams"_s, u"Sports"_s};
        // The break after "Sports" opens a fourth line with nothing in it, so no text is lost and
        // no "…" is due.
        QTest::newRow("a line break at the end: nothing cut")
            << u"Fees\nExams\nSports\n"_s << QStringList{u"Fees"_s, u"Exams"_s, u"Sports"_s};
        // "Sports" has plenty of room on its line, so the "…" can't come from the width. It has to
        // be added because "Visiting day" follows.
        QTest::newRow("a fourth line") << u"Fees\nExams\nSports\nVisiting day"_s
                                       << QStringList{u"Fees"_s, u"Exams"_s, u"Sports…"_s};
        // The third line is empty and is still the last one shown, so the "…" stands there alone.
        QTest::newRow("an empty third line, then more")
            << u"Fees\nExams\n\nVisiting day"_s << QStringList{u"Fees"_s, u"Exams"_s, u"…"_s};
    }
    void announcementBodyCut() {
        QFETCH(QString, body);
        QFETCH(QStringList, shown);
        HomeRig rig;
        rig.f.backend.on("GET", kHomeBalance5, balanceReply(100));
        rig.f.backend.on("GET", kLatest, announcementReply(body));
        // The words in the rows are far shorter than the line at this width, so the text breaks
        // only where the body has a line break.
        rig.f.window.resize(400, 800);
        ParentHomeScreen* home = rig.showHome();
        QTRY_VERIFY(home->announcementSection()->findChild<ElidedLabel*>(u"announcementBody"_s));
        QTRY_COMPARE(shownBodyLines(home->announcementSection()), shown);
        QTRY_VERIFY(home->feeCard());
    }

    // A first paragraph that fills the three lines at 400 px, then a second: the third line ends in "…".
    void announcementSecondParagraphIsNotDroppedSilently() {
        HomeRig rig;
        rig.f.backend.on("GET", kHomeBalance5, balanceReply(100));
        // A short body first, just to get a label on screen whose real font and width can be
        // measured. The long text is then built to fit them, so the test does not depend on the
        // fonts of the machine.
        rig.f.backend.on("GET", kLatest, announcementReply(u"Fees"_s));
        rig.f.window.resize(400, 800);
        ParentHomeScreen* home = rig.showHome();
        QTRY_VERIFY(home->announcementSection()->findChild<ElidedLabel*>(u"announcementBody"_s));
        QTRY_VERIFY(home->feeCard());
        const auto* label = home->announcementSection()->findChild<ElidedLabel*>(u"announcementBody"_s);
        // The label sits inside a 400 px window, so a width of 400 or more means that the layout
        // has not reached it yet.
        QTRY_VERIFY(label->width() < 400);
        const int width = label->width();
        QVERIFY2(width > 0 && width < 400, qPrintable(u"%1 in %2"_s.arg(width).arg(rig.f.window.width())));
        // Words while the paragraph still takes three lines at most.
        QString paragraph = u"Dear parents,"_s;
        // The loop has no limit of its own and ends because each added word brings the text nearer
        // to a fourth line. The longer text is measured before it is kept, so the paragraph ends
        // as the last version that still fits.
        for (int i = 1;; ++i) {
            const QString longer = paragraph + u" term"_s + QString::number(i);
            // Measured with a limit of four lines. With three, the result could not exceed three
            // and the loop would not end.
            if (elidedLines(longer, label->font(), width, 4).size() > 3) {
                break;
            }
            paragraph = longer;
        }
        // The paragraph must fill exactly three lines. If it took two, the second paragraph would
        // show on the third line and there would be no cut to check.
        QCOMPARE(elidedLines(paragraph, label->font(), width, 4).size(), 3);

        rig.f.backend.on("GET", kLatest, announcementReply(paragraph + u"\nThe second paragraph."_s));
        QCoro::waitFor(home->refresh());
        // The label is looked up again after the refresh, so the check does not rely on the
        // earlier widget still being the one in use.
        QTRY_COMPARE(home->announcementSection()->findChild<ElidedLabel*>(u"announcementBody"_s)->text(),
                     paragraph + u"\nThe second paragraph."_s);
        // The paragraph was measured for this width. At another width it could take a different
        // number of lines, and the check below would prove nothing.
        QTRY_COMPARE(home->announcementSection()->findChild<ElidedLabel*>(u"announcementBody"_s)->width(), width);
        const QStringList lines = shownBodyLines(home->announcementSection());
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines.last().endsWith(u"…"_s), qPrintable(lines.join(u" / "_s)));
        saveScreenshot(&rig.f.window, u"parent_home_announcement_cut"_s);
    }

    // A failed section shows its error box and the rest stays; "Retry" asks again for that section only.
    void sectionsFailOnTheirOwn() {
        HomeRig rig;
        // The two replies differ in status and in the field that holds the text, "message" here
        // and "detail" below. Both texts have to reach their box unchanged.
        rig.f.backend.on("GET", kHomeBalance5, FakeReply::json(500, R"({"message":"Fees are being updated."})"));
        rig.f.backend.on("GET", kLatest, FakeReply::json(400, R"({"detail":"Announcements are offline."})"));
        ParentHomeScreen* home = rig.showHome();
        QTRY_VERIFY(errorBox(home->childSection()));
        QTRY_VERIFY(errorBox(home->announcementSection()));
        QCOMPARE(errorBox(home->childSection())->text(), u"Fees are being updated."_s);
        QCOMPARE(errorBox(home->announcementSection())->text(), u"Announcements are offline."_s);
        QVERIFY(home->childSection()->findChild<QWidget*>(u"childCard"_s));
        saveScreenshot(&rig.f.window, u"parent_home_failures"_s);

        rig.f.backend.on("GET", kLatest, announcementsReply(1));
        // Emits the banner's signal directly in place of a click on its button, which reaches the
        // same handlers.
        Q_EMIT errorBox(home->announcementSection())->actionTriggered();
        QTRY_VERIFY(home->announcementSection()->findChild<QWidget*>(u"announcementTile"_s));
        QVERIFY(errorBox(home->childSection()));
        // Still the one request from the first load, so retrying the announcements did not ask for
        // the balance again.
        QCOMPARE(rig.count("GET", kHomeBalance5), 1);

        rig.f.backend.on("GET", kHomeBalance5, balanceReply(100));
        Q_EMIT errorBox(home->childSection())->actionTriggered();
        QTRY_VERIFY(home->feeCard());
        // The failed load and its own retry make two. Retrying the balance added none.
        QCOMPARE(rig.count("GET", kLatest), 2);
    }

    // While a section reloads it keeps what it showed: no placeholder after the first outcome.
    void reloadKeepsWhatIsShown() {
        HomeRig rig;
        rig.f.backend.on("GET", kHomeBalance5, balanceReply(100));
        rig.f.backend.on("GET", kLatest, announcementsReply(1));
        ParentHomeScreen* home = rig.showHome();
        QTRY_VERIFY(home->feeCard());
        QTRY_VERIFY(home->announcementSection()->findChild<QWidget*>(u"announcementTile"_s));
        // Kept to compare pointers later: the reload has to update this same card, not build a new
        // one.
        Card* card = home->feeCard();
        // A balance of -5 turns the heading from outstanding to paid, so the old and the new state
        // can be told apart. The held reply is not delivered until releaseHeld() and keeps the
        // section loading meanwhile.
        FakeReply held = balanceReply(-5);
        held.held = true;
        rig.f.backend.on("GET", kHomeBalance5, held);
        rig.container().invalidate(childFeeBalanceProvider(5));
        // Waits until the new request has reached the backend. Without this the next checks could
        // pass merely because the reload had not begun.
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);
        QCOMPARE(home->feeCard(), card);
        QTRY_COMPARE(labelText(card, u"feeHeading"_s), u"Fees outstanding"_s);
        rig.f.backend.releaseHeld();
        QTRY_COMPARE(labelText(card, u"feeHeading"_s), u"Fees fully paid"_s);
        QCOMPARE(home->feeCard(), card);
    }

    // Every way out is the shell's select action.
    void navigation_data() {
        // The control is the object name of the card to click, and the key is what the select
        // action must receive. The fee card and the "Pay fees" link both lead to "fees".
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("key");
        QTest::newRow("fee card") << u"feeCard"_s << u"fees"_s;
        QTest::newRow("announcement") << u"announcementTile"_s << u"announcements"_s;
        QTest::newRow("quick link Attendance") << u"quickLink_attendance"_s << u"attendance"_s;
        QTest::newRow("quick link Results") << u"quickLink_results"_s << u"results"_s;
        QTest::newRow("quick link Pay fees") << u"quickLink_fees"_s << u"fees"_s;
    }
    void navigation() {
        QFETCH(QString, control);
        QFETCH(QString, key);
        HomeRig rig;
        rig.f.backend.on("GET", kHomeBalance5, balanceReply(100));
        rig.f.backend.on("GET", kLatest, announcementsReply(5));
        ParentHomeScreen* home = rig.showHome();
        QTRY_VERIFY(home->feeCard());
        // The fee card and the announcement appear after their replies, so the control is waited
        // for. It must be a Card, as findChild also filters by type.
        QTRY_VERIFY(home->findChild<Card*>(control));
        QTest::mouseClick(home->findChild<Card*>(control), Qt::LeftButton);
        QCOMPARE(rig.selected, QStringList{key});
    }

    // In the shell: home first, and "Pay fees" opens the fees destination on its balance tab.
    void payFeesOpensTheFeesDestination() {
        HomeRig rig;
        rig.f.backend.on("GET", kHomeBalance5, balanceReply(100));
        rig.f.backend.on("GET", kLatest, announcementsReply(1));
        // Here the whole shell is shown, so the click goes through its real select action and the
        // rig's recorded list plays no part.
        auto* shell = rig.show<ParentShellScaffold>();
        auto* home = qobject_cast<ParentHomeScreen*>(shell->body());
        QVERIFY(home);
        QCOMPARE(home->quickLinks().size(), 3);
        // "Pay fees" is taken by its place as the last link, so adding a link after it or changing
        // the order breaks this step.
        QTest::mouseClick(home->quickLinks().last(), Qt::LeftButton);
        QCOMPARE(shell->currentKey(), u"fees"_s);
        // The body is read again because the click changed it. The home pointer is not used after
        // this point.
        auto* fees = qobject_cast<ParentFeesScreen*>(shell->body());
        QVERIFY(fees);
        QCOMPARE(fees->currentTab(), ParentFeesScreen::Tab::Balance);
        QTRY_VERIFY(!rig.container().read(latestAnnouncementsProvider).isLoading());
        QTRY_VERIFY(!rig.container().read(childFeeBalanceProvider(5)).isLoading());
    }
};

}  // namespace zorvi::test

// The class is named in full because this stands outside its namespace. The .moc file is included
// below because a class with Q_OBJECT is defined in a .cpp file, and its generated code needs that
// definition.
QTEST_MAIN(zorvi::test::TstParentHome)
#include "tst_parent_home.moc"
