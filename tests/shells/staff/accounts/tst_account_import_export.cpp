// The Import & Export tab over the fake backend: what the exports ask for and write, the template, where a file
// that does not open is named, the date rules, the upload's confirmation and name, the result card, the reload
// after an upload that ends once the tab was left, and how the tab fits its window.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>

#include "core/ui/alert_dialog.h"
#include "core/ui/async_pager.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/drop_down.h"
#include "core/ui/icon_button.h"
#include "core/ui/tab_view.h"
#include "shells/staff/data/accounts/account_book.h"
#include "shells/staff/screens/accounts/account_dashboard_strip.h"
#include "shells/staff/screens/accounts/account_list_screen.h"
#include "shells/staff/screens/accounts/accounts_home_screen.h"
#include "shells/staff/screens/accounts/accounts_import_export_screen.h"
#include "tests/shells/staff/accounts/account_lists.h"
#include "tests/shells/staff/screens/school_data_rig.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/text_fit.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// Runs the import and export tab through whole user actions and checks what reaches the backend,
// the disk and the window. A test registers the backend's replies on a TransferRig, opens the
// screen, takes one book's tab and waits for the coroutine that the tab returns. Exports and
// templates are then checked by the file written, the path handed to the opener and the snack
// message. Uploads pause at a confirmation dialog, so they are started first, answered by a click
// and only then waited for. File names and default dates come from the rig's fixed clock.
const QString kIncomeUpload = u"/admin/account/income/bulk"_s;
// The UTF-8 byte order mark, which tells spreadsheet programs the file's encoding. Exports and
// templates must start with it, so the tests put it before the expected text.
const QByteArray kBom = "\xEF\xBB\xBF";

// A staff window at 10:20:30 on 16 December 2026 with the accounts permission and, by default, the CSV export.
struct TransferRig : SchoolDataRig {
    // The clock is set before any screen is opened, because the tab takes its default end date
    // from it. Leaving out school.settings hides the export card, as exportNeedsItsPermission
    // checks.
    explicit TransferRig(QStringList permissions = {u"accounts.manage"_s, u"school.settings"_s})
        : SchoolDataRig(std::move(permissions), false, QString()) {
        f.clock->setNow(QDateTime(QDate(2026, 12, 16), QTime(10, 20, 30)));
        f.window.resize(900, 1100);
    }
    AccountsImportExportScreen* open() {
        auto* screen = new AccountsImportExportScreen(*f.container);
        f.showPage(screen);
        return screen;
    }
    // The digits in front of the name are the rig's time, 2026-12-16 10:20:30, without separators.
    // A change to the clock in the constructor has to be repeated here.
    QString exportPath(const QString& name) const {
        return folders->documentsFolder() + u"/account_exports/20261216102030-"_s + name;
    }
    // Chooses the file, confirms the upload and waits for it to end.
    void upload(AccountTransferTab* tab, const QString& path) {
        // The answer is queued before the upload starts, since the tab asks for a file first.
        dialog->answerWith({FakeFileDialog::fileAt(path)});
        // The coroutine runs up to the confirmation and waits there, so it must not be waited for
        // until the button was clicked.
        QCoro::Task<> uploading = tab->chooseAndUpload();
        AlertDialog* confirm = dialogShown();
        QVERIFY(confirm);
        QTest::mouseClick(confirm->action(u"Upload"_s), Qt::LeftButton);
        QCoro::waitFor(std::move(uploading));
    }
};

// Only the name and the size matter to these tests, so the content is filler. The directory must
// outlive the upload, because QTemporaryDir deletes its files when it is destroyed.
QString transferSheet(QTemporaryDir& dir, const QString& name, qint64 bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray(bytes, 'x'));
    }
    return path;
}

// A missing file reads as empty, so a comparison with the expected text fails without a separate
// check that the file exists.
QByteArray readTransferFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The scroll areas in root that do not scroll sideways but hold content wider than themselves: what sticks out
// is cut off, though no text-fit check can see it there.
QStringList widerThanTheirArea(const QWidget* root) {
    QStringList wider;
    for (const QScrollArea* area : root->findChildren<QScrollArea*>()) {
        const QWidget* content = area->widget();
        // Hidden areas are passed over, so a caller must bring a page to the front to have it
        // checked. Where a sideways scroll bar is allowed, wide content can still be reached and
        // is no fault.
        if (area->isVisible() && content && area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
            content->width() > area->viewport()->width()) {
            wider << u"%1 px of content in %2 px"_s.arg(content->width()).arg(area->viewport()->width());
        }
    }
    return wider;
}

// A missing card or label gives an empty text, so the caller's comparison fails instead of
// dereferencing null. It also lets a card without a problem list count as having no problem lines.
QString transferLabel(QWidget* card, const QString& name) {
    auto* label = card ? card->findChild<QLabel*>(name) : nullptr;
    return label ? label->text() : QString();
}

}  // namespace

// Each slot builds its own rig, so replies, recorded requests and messages do not carry over from
// one test or data row to the next.
class TestAccountImportExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What each export asks for, its file's name and its text.
    void exports_data() {
        QTest::addColumn<bool>("income");
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("query");  // the request's query, keys sorted
        QTest::addColumn<QByteArray>("csv");

        // The comma puts the description in quotes, a null becomes an empty cell and the whole
        // amount 35000 is written as 35000.0. The second line therefore ends in two commas, for
        // the missing method and receipt.
        QTest::newRow("all income, comma and null cells")
            << true << false << u"All"_s << QByteArray(R"({"success":true,"data":[
                {"id":1,"date":"2026-03-01","category":"Donation","description":"Books, pens","amount":2500.5,
                 "payment_method":"cash","receipt_number":"R1"},
                {"id":2,"date":"2026-03-02","category":"Venture","description":null,"amount":35000,
                 "payment_method":null,"receipt_number":null}]})")
            << u"income_all.csv"_s << QByteArray("limit=100000&offset=0")
            << QByteArray(
                   "date,category,description,amount,payment_method,receipt_number\n"
                   "2026-03-01,Donation,\"Books, pens\",2500.5,cash,R1\n"
                   "2026-03-02,Venture,,35000.0,,\n");
        const QByteArray oneExpense(R"({"success":true,"data":[{"id":3,"date":"2026-05-04","category":"Feeding",
            "description":"Lunch","amount":150000,"payment_method":"transfer","invoice_number":"INV9"}]})");
        // The same columns as income except the last, which is invoice_number for expenses.
        const QByteArray expenseCsv(
            "date,category,description,amount,payment_method,invoice_number\n"
            "2026-05-04,Feeding,Lunch,150000.0,transfer,INV9\n");
        // More rows than one block of the writer, with awkward cells on both sides of the joins.
        Json many = Json::array();
        QByteArray manyCsv("date,category,description,amount,payment_method,receipt_number\n");
        for (int i = 0; i < 9000; ++i) {
            // True for i = 0, 1, 4095, 4096, 8190 and 8191, so awkward cells come in neighbouring
            // pairs at the start and further into the file.
            const bool awkward = i % 4095 < 2;
            // Odd rows send a fraction and even rows an integer: 3 is sent as 3.5, while 4 is sent
            // as 4 and must still be written as 4.0.
            many.push_back({{"id", i + 1},
                            {"date", "2026-01-02"},
                            {"category", "Venture"},
                            {"description", awkward ? "=1+1, \"x\"" : "Sale"},
                            {"amount", i % 2 ? Json(i + 0.5) : Json(i)},
                            {"payment_method", "cash"},
                            {"receipt_number", "R" + std::to_string(i)}});
            // The awkward cell changes in three ways: an apostrophe before the equals sign keeps a
            // spreadsheet from running it as a formula, the inner quotes are doubled, and the
            // comma and quotes put the whole cell in quotes.
            manyCsv += "2026-01-02,Venture," + QByteArray(awkward ? "\"'=1+1, \"\"x\"\"\"" : "Sale") + ',' +
                       (i % 2 ? QByteArray::number(i) + ".5" : QByteArray::number(i) + ".0") + ",cash,R" +
                       QByteArray::number(i) + '\n';
        }
        QTest::newRow("9000 entries") << true << false << u"All"_s
                                      << QByteArray::fromStdString(Json{{"success", true}, {"data", many}}.dump())
                                      << u"income_all.csv"_s << QByteArray("limit=100000&offset=0") << manyCsv;
        // The dates are the tab's defaults, 2024-01-01 and the rig's today. The choice All is left
        // out of the file name as well as the query.
        QTest::newRow("filtered, All sends no category")
            << false << true << u"All"_s << oneExpense << u"expense_2024-01-01_to_2026-12-16.csv"_s
            << QByteArray("end_date=2026-12-16&limit=100000&offset=0&start_date=2024-01-01") << expenseCsv;
        // A chosen category shows up twice, as a query parameter and between the book and the
        // dates in the file name.
        QTest::newRow("filtered by Feeding")
            << false << true << u"Feeding"_s << oneExpense << u"expense_Feeding_2024-01-01_to_2026-12-16.csv"_s
            << QByteArray("category=Feeding&end_date=2026-12-16&limit=100000&offset=0&start_date=2024-01-01")
            << expenseCsv;
    }
    void exports() {
        QFETCH(bool, income);
        QFETCH(bool, filtered);
        QFETCH(QString, category);
        QFETCH(QByteArray, reply);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, csv);
        TransferRig rig;
        const QString list = income ? kIncomeList : kExpenseList;
        rig.f.backend.on("GET", list, FakeReply::json(reply));
        AccountTransferTab* tab = rig.open()->bookTab(income ? AccountBook::Income : AccountBook::Expense);
        tab->chooseCategory(category);
        // The wait ends when the export has finished, so the file, the opener and the message can
        // be checked at once without polling.
        QCoro::waitFor(filtered ? tab->exportFiltered() : tab->exportAll());

        const QList<RecordedRequest> sent = rig.f.backend.requests("GET", list);
        // Even 9000 entries are fetched with a single request, without paging.
        QCOMPARE(sent.size(), 1);
        // The order of the parameters is not part of the rule, so the pairs are sorted before the
        // comparison.
        QList<QByteArray> pairs = sent.first().rawQuery.split('&');
        std::sort(pairs.begin(), pairs.end());
        QCOMPARE(pairs.join('&'), query);
        const QString path = rig.exportPath(fileName);
        QCOMPARE(readTransferFile(path), kBom + csv);
        QCOMPARE(rig.opener->opened, QStringList{path});
        // The header's line is taken off the count: three line ends in the first row's text mean
        // two exported rows. This works because no cell in the data holds a line break.
        QCOMPARE(rig.snack(), u"Exported %1 row(s) as \"%2\"."_s.arg(csv.count('\n') - 1).arg(fileName));
        // A finished export must leave the busy state, and the filtered export's button must show
        // its normal label, whichever export ran.
        QVERIFY(!tab->isExporting());
        QCOMPARE(tab->exportFilteredButton()->text(), u"Export filtered"_s);
    }

    // An empty book writes nothing; a failed fetch says why; a file that does not open is named after the
    // export's own message instead of being replaced by it.
    void exportOutcomes() {
        TransferRig rig;
        // The replies are used up in order, one for each exportAll below. The last entry has only
        // an id and an amount, so it also shows that the other fields may be absent.
        rig.f.backend.onSequence("GET", kIncomeList,
                                 {FakeReply::json(R"({"success":true,"data":[]})"),
                                  FakeReply::json(500, R"({"success":false,"message":"Database offline"})"),
                                  FakeReply::json(R"({"success":true,"data":[{"id":1,"amount":5}]})")});
        AccountTransferTab* tab = rig.open()->bookTab(AccountBook::Income);
        QCoro::waitFor(tab->exportAll());
        QCOMPARE(rig.snack(), u"Nothing to export for this filter."_s);
        // Either no folder or an empty one will do; what counts is that no file was left.
        QVERIFY(!QDir(rig.folders->documentsFolder() + u"/account_exports"_s).exists() ||
                QDir(rig.folders->documentsFolder() + u"/account_exports"_s).isEmpty());

        QCoro::waitFor(tab->exportAll());
        QCOMPARE(rig.snack(), u"Export failed: Exception: Database offline"_s);
        // The button must work again after a failure, or the user could not retry.
        QVERIFY(tab->exportAllButton()->isEnabled());

        // From here the opener reports that it could not open the file, so the message gains a
        // second line with the path in the platform's own separators.
        rig.opener->result = false;
        QCoro::waitFor(tab->exportAll());
        QCOMPARE(rig.snack(), u"Exported 1 row(s) as \"income_all.csv\".\nSaved to "_s +
                                  QDir::toNativeSeparators(rig.exportPath(u"income_all.csv"_s)));
    }

    // The template's cells, opened without a word, or named when it does not open.
    void templates() {
        TransferRig rig;
        AccountTransferTab* tab = rig.open()->bookTab(AccountBook::Expense);
        QCoro::waitFor(tab->downloadTemplate());
        const QString path = rig.exportPath(u"expense_template.csv"_s);
        // The sample dates are DD/MM/YYYY, the form the upload confirmation asks for, whereas the
        // exports write dates as YYYY-MM-DD.
        QCOMPARE(readTransferFile(path), kBom +
                                             "date,category,description,amount,payment_method,invoice_number\n"
                                             "15/01/2026,Salary,January salary payment,150000,transfer,INV001\n"
                                             "28/02/2026,Stationery,Exercise books and markers,35000,cash,INV002\n");
        QCOMPARE(rig.opener->opened, QStringList{path});
        QCOMPARE(rig.snack(), QString());
        // The template is built without asking the backend, so no request may be recorded.
        QVERIFY(rig.f.backend.requests().isEmpty());

        rig.opener->result = false;
        // The rig's time gives this second download the same path as the first, which is why path
        // can be reused in the message.
        QCoro::waitFor(tab->downloadTemplate());
        QCOMPARE(rig.snack(), u"Saved to "_s + QDir::toNativeSeparators(path));
        QCOMPARE(tab->templateButton()->text(), u"Download template"_s);
    }

    void dateRules() {
        TransferRig rig;
        AccountTransferTab* tab = rig.open()->bookTab(AccountBook::Income);
        // The range starts at a fixed date and ends today by the rig's clock.
        QCOMPARE(tab->fromDate(), QDate(2024, 1, 1));
        QCOMPARE(tab->toDate(), QDate(2026, 12, 16));
        tab->chooseTo(QDate(2025, 6, 1));
        // A start after the end is accepted and pulls the end along: with To at 1 June, choosing 1
        // July as From moves To to 1 July.
        tab->chooseFrom(QDate(2025, 7, 1));
        QCOMPARE(tab->toDate(), QDate(2025, 7, 1));
        // The other direction is refused: 30 June lies before From, so To stays at 1 July and a
        // message says why.
        tab->chooseTo(QDate(2025, 6, 30));
        QCOMPARE(tab->toDate(), QDate(2025, 7, 1));
        QCOMPARE(rig.snack(), u"The \"To\" date cannot be earlier than the \"From\" date."_s);
        saveScreenshot(&rig.f.window, u"accounts_import_export_tab"_s);
    }

    // The export card only for staff who may export CSV files; the upload card for everyone here.
    void exportNeedsItsPermission() {
        TransferRig rig({u"accounts.manage"_s});
        AccountsImportExportScreen* screen = rig.open();
        AccountTransferTab* tab = screen->bookTab(AccountBook::Income);
        // isHidden() tells whether the card itself was hidden, whatever the state of its parents,
        // which !isVisible() would mix in.
        QVERIFY(tab->exportCard()->isHidden());
        QVERIFY(!tab->uploadButton()->isHidden());
    }

    // The file chosen, the confirmation and what is sent; cancelling at either step sends nothing.
    void uploadSendsAfterConfirmation() {
        TransferRig rig;
        rig.f.backend.on("POST", kIncomeUpload, FakeReply::json(R"({"success":true,"success_count":1})"));
        AccountTransferTab* tab = rig.open()->bookTab(AccountBook::Income);
        QTemporaryDir dir;
        const QString path = transferSheet(dir, u"Ledger.CSV"_s, 2560);

        // No file has been queued yet, so this first run stands for a cancelled file dialog. It
        // still records which extensions the dialog was asked to offer.
        QCoro::waitFor(tab->chooseAndUpload());
        QCOMPARE(rig.dialog->requests.size(), 1);
        QCOMPARE(rig.dialog->requests.first().extensions, (QStringList{u"csv"_s, u"xlsx"_s, u"xls"_s}));
        rig.dialog->answerWith({FakeFileDialog::fileAt(path)});
        QCoro::Task<> asking = tab->chooseAndUpload();
        AlertDialog* confirm = rig.dialogShown();
        QVERIFY(confirm);
        QCOMPARE(confirm->title(), u"Upload Income file?"_s);
        // The size is shown in units of 1024 bytes: 2560 / 1024 = 2.5 KB.
        QCOMPARE(confirm->text(),
                 u"Ledger.CSV  •  2.5 KB\n\nDates must be DD/MM/YYYY, for example 15/01/2026.\n\nValid rows are "
                 u"created immediately. Rows with errors are skipped and listed afterwards. Rows dated in the future "
                 u"are rejected by the server."_s);
        saveScreenshot(&rig.f.window, u"accounts_import_export_confirm"_s);
        QTest::mouseClick(confirm->action(u"Cancel"_s), Qt::LeftButton);
        // The coroutine has to end before the checks, or a request sent after Cancel could be
        // missed.
        QCoro::waitFor(std::move(asking));
        QVERIFY(!rig.f.openDialog());
        // Counts requests of any kind, so opening the tab must not ask the backend for anything
        // either.
        QCOMPARE(rig.f.backend.requestCount(), 0);

        rig.upload(tab, path);
        const QList<RecordedRequest> sent = rig.f.backend.requests("POST", kIncomeUpload);
        QCOMPARE(sent.size(), 1);
        // The chosen Ledger.CSV is sent as Ledger.csv: the extension is put in lower case and the
        // rest of the name is kept.
        QCOMPARE(QString::fromUtf8(sent.first().part("file")->filename), u"Ledger.csv"_s);
        QVERIFY(tab->resultCard());
    }

    void resultCard_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("stats");
        QTest::addColumn<int>("problemLines");  // shown lines, "…and n more." included
        QTest::addColumn<QString>("lastLine");
        QTest::addColumn<bool>("reloads");
        // Without a message in the reply the heading falls back to a fixed text. Here 12 created
        // rows call for a reload; in the rows below the reload also goes with a created count
        // above 0, not with the success flag.
        QTest::newRow("complete") << QByteArray(R"({"success":true,"success_count":12,"error_count":2})")
                                  << u"Upload complete."_s << QStringList{u"Created: 12"_s, u"Failed: 2"_s} << 0
                                  << QString() << true;
        Json errors = Json::array();
        for (int i = 1; i <= 35; ++i) {
            // The first problem reads Row 2 and the last one built here Row 36.
            errors.push_back("Row " + std::to_string(i + 1) + ": the date is in the future.");
        }
        // Replaces the last text with an object, to check that a problem which is not a string is
        // kept and copied as compact JSON.
        errors[34] = Json{{"row", 36}};
        // Thirty problems are shown and a last line stands for the other 5, which makes 31 lines.
        // The status of success lets the reply through as a result although its flag is false, and
        // its message becomes the heading.
        QTest::newRow("35 problems") << QByteArray::fromStdString(Json{
                                            {"success", false},
                                            {"status", "success"},
                                            {"message", "Imported 0 of 35 rows."},
                                            {"errors", errors}}.dump())
                                     << u"Imported 0 of 35 rows."_s << QStringList{u"Created: 0"_s, u"Failed: 0"_s}
                                     << 31 << u"…and 5 more."_s << false;
        // A count sent as text is read as a number and a fraction is cut off: "3" gives 3 and 1.9
        // gives 1. Three rows were created, so the book reloads under a heading of failure.
        QTest::newRow("count as text")
            << QByteArray(R"({"success":false,"status":"success","success_count":"3","error_count":1.9})")
            << u"Upload failed."_s << QStringList{u"Created: 3"_s, u"Failed: 1"_s} << 0 << QString() << true;
        // A word is no count and becomes 0. The success flag is the text "true" and not a boolean,
        // so the heading still says that the upload failed.
        QTest::newRow("unreadable count")
            << QByteArray(R"({"success":"true","status":"success","success_count":"three"})") << u"Upload failed."_s
            << QStringList{u"Created: 0"_s, u"Failed: 0"_s} << 0 << QString() << false;
    }
    void resultCard() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, heading);
        QFETCH(QStringList, stats);
        QFETCH(int, problemLines);
        QFETCH(QString, lastLine);
        QFETCH(bool, reloads);
        TransferRig rig;
        rig.f.backend.on("GET", kIncomeList, FakeReply::json(R"({"success":true,"data":[]})"));
        rig.f.backend.on("POST", kIncomeUpload, FakeReply::json(reply));
        AccountTransferTab* tab = rig.open()->bookTab(AccountBook::Income);
        // The book's list as the income tab and the dashboard watch it.
        const AccountListKey key{100, {}};
        // The subscription lives until the slot ends, so the list is still being watched when the
        // upload finishes and a reload shows up as another GET.
        Subscription watching = listenAccountEntries(*rig.f.container, AccountBook::Income, key, [](auto&) {});
        // The first load must be over before the upload, so that exactly one GET is on record and
        // a second can only be the reload.
        QTRY_VERIFY(readAccountEntries(*rig.f.container, AccountBook::Income, key).hasValue());
        QTemporaryDir dir;
        rig.upload(tab, transferSheet(dir, u"book.csv"_s, 10));

        Card* card = tab->resultCard();
        QVERIFY(card);
        // The banner sits in a holder with its close button, and it is the holder that is shown or
        // hidden.
        QVERIFY(tab->errorBanner()->parentWidget()->isHidden());
        QCOMPARE(transferLabel(card, u"accountUploadHeading"_s), heading);
        QCOMPARE((QStringList{transferLabel(card, u"accountUploadStat:Created"_s),
                              transferLabel(card, u"accountUploadStat:Failed"_s)}),
                 stats);
        const QString problems = transferLabel(card, u"accountUploadProblems"_s);
        // Splitting an empty text still gives one part, so no problems must be counted as 0
        // separately.
        QCOMPARE(problems.isEmpty() ? 0 : int(problems.split(u'\n').size()), problemLines);
        if (problemLines > 0) {
            QCOMPARE(problems.split(u'\n').last(), lastLine);
            QCOMPARE(problems.split(u'\n').first(), u"• Row 2: the date is in the future."_s);
            QTest::mouseClick(card->findChild<Button*>(u"accountCopyProblems"_s), Qt::LeftButton);
            const QStringList copied = rig.clipboard->text.split(u'\n');
            // Copying takes the full list of 35, not the 30 lines shown, and leaves out the
            // closing line about the rest.
            QCOMPARE(copied.size(), 35);
            QCOMPARE(copied.last(), u"{\"row\":36}"_s);
            QCOMPARE(rig.snack(), u"Problems copied."_s);
            saveScreenshot(&rig.f.window, u"accounts_import_export_result"_s);
        }
        if (reloads) {
            // The reload may be sent after the upload has returned, so the second GET is waited
            // for.
            QTRY_COMPARE(rig.f.backend.requests("GET", kIncomeList).size(), 2);
        } else {
            // Gives a reload queued by mistake a chance to be sent before the count is checked.
            QCoreApplication::processEvents();
            QCOMPARE(rig.f.backend.requests("GET", kIncomeList).size(), 1);
        }
    }

    // A refusal is shown in the banner, without a card; either close button clears the outcome.
    void refusalAndDismiss() {
        TransferRig rig;
        // The first upload is refused and the second accepted, so one tab goes through both
        // outcomes in turn.
        rig.f.backend.onSequence("POST", kIncomeUpload,
                                 {FakeReply::json(400, R"({"success":false,"message":"Unsupported file."})"),
                                  FakeReply::json(R"({"success":true})")});
        AccountTransferTab* tab = rig.open()->bookTab(AccountBook::Income);
        QTemporaryDir dir;
        const QString path = transferSheet(dir, u"book.xls"_s, 10);
        rig.upload(tab, path);
        QCOMPARE(tab->uploadError(), std::optional<QString>(u"Unsupported file."_s));
        QVERIFY(!tab->errorBanner()->parentWidget()->isHidden());
        QCOMPARE(tab->errorBanner()->text(), u"Unsupported file."_s);
        QVERIFY(!tab->resultCard());
        // The close button is a sibling of the banner, so it is looked up from their common
        // parent.
        QTest::mouseClick(tab->errorBanner()->parentWidget()->findChild<IconButton*>(), Qt::LeftButton);
        QVERIFY(tab->errorBanner()->parentWidget()->isHidden());

        rig.upload(tab, path);
        QVERIFY(tab->resultCard());
        QTest::mouseClick(tab->resultCard()->findChild<IconButton*>(), Qt::LeftButton);
        // The card may go only after the click has been handled, so its removal is waited for. The
        // stored result must be cleared with it.
        QTRY_VERIFY(!tab->resultCard());
        QVERIFY(!tab->uploadResult());
    }

    // The bursar starts an upload, goes to the income list while it runs, and finds there the rows it created
    // once it ends (the dashboard's figures too); back on the tab nothing asks for a second upload.
    void uploadEndingAfterTheTabWasLeftReloadsTheBook() {
        TransferRig rig;
        // The GET handler keeps its own share of this flag, and being atomic it can be read from
        // whichever thread answers the request. It switches the book from empty to two entries.
        auto uploaded = std::make_shared<std::atomic<bool>>(false);
        rig.f.backend.on("GET", kIncomeList, [uploaded](const RecordedRequest&) {
            return FakeReply::json(*uploaded ? R"({"success":true,"data":[
                {"id":1,"date":"2026-12-02","category":"Venture","amount":50000},
                {"id":2,"date":"2026-12-03","category":"Donation","amount":20000}]})"
                                             : R"({"success":true,"data":[]})");
        });
        rig.f.backend.on("GET", kExpenseList, FakeReply::json(R"({"success":true,"data":[]})"));
        FakeReply created = FakeReply::json(R"({"success":true,"success_count":2,"error_count":0})");
        // A held reply is kept back until releaseHeld(), which keeps the upload running while the
        // test changes tabs.
        created.held = true;
        rig.f.backend.on("POST", kIncomeUpload, created);
        auto* home = rig.show(new AccountsHomeScreen(*rig.f.container));
        home->showTab(AccountsHomeScreen::Tab::ImportExport);
        auto* transfer = qobject_cast<AccountsImportExportScreen*>(home->page());
        QVERIFY(transfer);
        QTemporaryDir dir;
        rig.dialog->answerWith({FakeFileDialog::fileAt(transferSheet(dir, u"sheet.csv"_s, 10))});
        QCoro::Task<> uploading = transfer->bookTab(AccountBook::Income)->chooseAndUpload();
        AlertDialog* confirm = rig.dialogShown();
        QVERIFY(confirm);
        QTest::mouseClick(confirm->action(u"Upload"_s), Qt::LeftButton);
        // The upload must have reached the backend before the tab is left, otherwise the test
        // would not cover a running request.
        QTRY_COMPARE(rig.f.backend.heldCount(), 1);

        // The import tab's pointer is not used after this switch; only the coroutine started on it
        // goes on.
        home->showTab(AccountsHomeScreen::Tab::Income);
        auto* list = qobject_cast<AccountListScreen*>(home->page());
        QVERIFY(list);
        // Waiting for the empty page proves that the list loaded before the upload ended, so the
        // rows seen later can only come from a reload.
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Empty);
        // The flag is set before the reply is released, because the reload that follows must
        // already find the new rows.
        uploaded->store(true);
        rig.f.backend.releaseHeld();
        QCoro::waitFor(std::move(uploading));
        QTRY_COMPARE(list->pager()->page(), AsyncPager::Page::Content);
        QCOMPARE(list->model()->entries().size(), 2);
        // 50,000 + 20,000 = 70,000. Both entries are dated in December 2026, the month of the
        // rig's clock, so both count in the monthly figure.
        QTRY_COMPARE(home->strip()->figure(u"Income (mo)"_s)->text(), u"₦70,000.00"_s);

        home->showTab(AccountsHomeScreen::Tab::ImportExport);
        QVERIFY(qobject_cast<AccountsImportExportScreen*>(home->page()));
        QCOMPARE(rig.f.backend.requests("POST", kIncomeUpload).size(), 1);
    }

    // Both book tabs fit the window, wide or narrow: buttons and notes wrap or stack, every text whole or
    // ending in "…".
    void fitsTheWindow_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("400x600") << QSize(400, 600);
    }
    void fitsTheWindow() {
        QFETCH(QSize, size);
        TransferRig rig;
        // The size is set before the screen is opened, so the tabs are first laid out at the width
        // under test.
        rig.f.window.resize(size);
        AccountsImportExportScreen* screen = rig.open();
        for (AccountBook book : {AccountBook::Income, AccountBook::Expense}) {
            // Only the tab in front is visible and widerThanTheirArea skips hidden areas, so the
            // books are shown and checked one after the other.
            screen->tabs()->setCurrentWidget(screen->bookTab(book));
            // The data row's name goes into the picture's name, for example
            // accounts_import_export_fit_400x600_income, so rows and books do not overwrite each
            // other.
            saveScreenshot(&rig.f.window, u"accounts_import_export_fit_"_s +
                                              QString::fromLatin1(QTest::currentDataTag()) +
                                              (book == AccountBook::Income ? u"_income"_s : u"_expense"_s));
            // The two checks complement each other, and their findings are joined so that a
            // failure lists them together.
            const QStringList cut = textsCutWithoutEllipsis(&rig.f.window) + widerThanTheirArea(&rig.f.window);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        }
    }

    // An entry that cannot be read fails the export with the reader's message, whether the reply is small or a
    // book of megabytes read off the window's thread; nothing is written.
    void unreadableEntryFailsTheExport_data() {
        QTest::addColumn<int>("entries");
        QTest::newRow("small reply") << 2;
        // An entry takes about 136 bytes with four-digit numbers, so 8000 of them make a little
        // over 1 MB.
        QTest::newRow("reply of megabytes") << 8000;
    }
    void unreadableEntryFailsTheExport() {
        QFETCH(int, entries);
        Json list = Json::array();
        // Starts at 1 to leave room for the bad entry: 2 means one good entry and 8000 means 7999
        // good ones before it.
        for (int i = 1; i < entries; ++i) {
            list.push_back({{"id", i},
                            {"date", "2026-01-02"},
                            {"category", "Venture"},
                            {"description", "Sale"},
                            {"amount", i},
                            {"payment_method", "cash"},
                            {"receipt_number", "R" + std::to_string(i)}});
        }
        // The id is text where a number is expected. Coming last, it must fail the export even
        // though the entries before it can be read.
        list.push_back({{"id", "last"}, {"amount", 1}});
        TransferRig rig;
        rig.f.backend.on("GET", kIncomeList,
                         FakeReply::json(QByteArray::fromStdString(Json{{"success", true}, {"data", list}}.dump())));
        AccountTransferTab* tab = rig.open()->bookTab(AccountBook::Income);
        QCoro::waitFor(tab->exportAll());
        QCOMPARE(rig.snack(), u"Export failed: Exception: The server sent an account entry that could not be read."_s);
        QVERIFY(tab->exportAllButton()->isEnabled());
        // A failed export must not hand any path to the opener.
        QVERIFY(rig.opener->opened.isEmpty());
    }
};

QTEST_MAIN(TestAccountImportExport)
#include "tst_account_import_export.moc"
