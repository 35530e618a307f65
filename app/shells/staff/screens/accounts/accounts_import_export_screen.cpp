/*
 * Exports an account book to CSV and uploads a file of entries into it, with one tab per book
 * behind a permission page. The buttons start coroutines, each kind of work with its own busy
 * flag, so an export, a template and an upload may overlap but none runs twice at once. After an
 * await, a QPointer tells whether the tab still exists before its members are touched. An export
 * passes from filter to fetched entries to file to saving. An upload ends in either an error text
 * or a JSON reply, and showOutcome redraws the card from whichever is set.
 */
#include "shells/staff/screens/accounts/accounts_import_export_screen.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/desktop/desktop_providers.h"
#include "core/format/text_format.h"
#include "core/platform/platform_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/date_picker_dialog.h"
#include "core/ui/drop_down.h"
#include "core/ui/icon_button.h"
#include "core/ui/icon_label.h"
#include "core/ui/linear_progress.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/row_flow_layout.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/tab_view.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/staff/data/accounts/account_exports.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/accounts/account_book_texts.h"
#include "shells/staff/widgets/export_file.h"
#include "shells/staff/widgets/pick_file.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// A card's title row: an icon and the title.
QHBoxLayout* transferTitle(const QString& icon, const QString& title) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new IconLabel(icon, Theme::colors().primary, 22));
    row->addWidget(Theme::label(title, TextStyle::TitleMedium), 1);
    return row;
}

// Two buttons side by side, equally wide, while both labels fit so; stacked in a narrow window.
QWidget* buttonPair(QPushButton* first, QPushButton* second) {
    constexpr int kGap = 12;
    auto* pair = new QWidget;
    // The columns are equal, so both must hold the wider button: with hints of 150 and 110 the
    // pair needs 2 * 150 + 12 = 312, and at 311 it is stacked. The hints are read at each call
    // because the labels change while a button is busy.
    auto* layout = new RowFlowLayout(
        [first, second](int width, int) {
            const int widest = std::max(first->sizeHint().width(), second->sizeHint().width());
            return 2 * widest + kGap <= width ? 2 : 1;
        },
        kGap, kGap, pair);
    layout->setEqualHeights(true);
    layout->addWidget(first);
    layout->addWidget(second);
    pair->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return pair;
}

QLabel* transferNote(const QString& text) {
    QLabel* note = Theme::label(text, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    note->setWordWrap(true);
    return note;
}

}  // namespace

// The range ends today by the container's clock, and no category is singled out. Both cards are
// built before the permission is applied, because showExportAllowed needs m_exportCard. Only
// exporting depends on that permission here; the upload card stays.
AccountTransferTab::AccountTransferTab(ProviderContainer& container, AccountBook book, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_config(accountExportConfig(book)),
      m_to(container.read(clockProvider)->now().date()),
      m_category(kAllAccountCategories) {
    setObjectName(u"accountTransfer:"_s + m_config.key);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(16);
    buildExportCard(column);
    buildUploadCard(column);
    column->addStretch(1);
    outer->addWidget(pageScrollArea(body));
    // The listener handles later changes of the permission, and the direct call after it sets the
    // starting state.
    m_exportGate = container.listen(
        canExportCsvProvider, [this](bool allowed) { showExportAllowed(allowed); }, true);
    showExportAllowed(container.read(canExportCsvProvider));
}

AccountTransferTab::~AccountTransferTab() = default;

// Fills the controls from m_from, m_to and m_category, which must therefore have their values
// before this runs.
void AccountTransferTab::buildExportCard(QVBoxLayout* column) {
    auto* card = new Card(Card::Style::Outlined);
    card->setObjectName(u"accountExportCard"_s);
    QVBoxLayout* content = card->contentLayout();
    content->setSpacing(12);
    content->addLayout(transferTitle(u"download"_s, u"Export "_s + m_config.label + u" to CSV"_s));
    content->addWidget(transferNote(u"Exports the current filter. \"All\" ignores the filter."_s));
    m_fromField = new TextField(u"From"_s);
    m_toField = new TextField(u"To"_s);
    m_fromField->setObjectName(u"accountExportFrom"_s);
    m_toField->setObjectName(u"accountExportTo"_s);
    auto* dates = new QHBoxLayout;
    dates->setSpacing(12);
    for (TextField* field : {m_fromField, m_toField}) {
        field->setLeadingIcon(u"calendar_today"_s);
        field->setClickToOpen(true);
        dates->addWidget(field, 1);
    }
    // The returned task is dropped here, but a QCoro coroutine runs on without it. That is why the
    // coroutines started from these buttons and fields guard themselves against the tab being
    // deleted.
    connect(m_fromField, &TextField::clicked, this, [this] { pickDate(true); });
    connect(m_toField, &TextField::clicked, this, [this] { pickDate(false); });
    content->addLayout(dates);
    m_fromField->setText(accountDateText(m_from));
    m_toField->setText(accountDateText(m_to));
    m_categoryBox = new DropDown(u"Category"_s, m_config.categories);
    m_categoryBox->setObjectName(u"accountExportCategory"_s);
    m_categoryBox->setCurrentText(m_category);
    connect(m_categoryBox, &DropDown::activated, this, [this](int, const QString& text) { chooseCategory(text); });
    content->addWidget(m_categoryBox);
    m_exportFiltered = new Button(u"download"_s, u"Export filtered"_s, Button::Variant::Filled);
    m_exportFiltered->setObjectName(u"accountExportFiltered"_s);
    m_exportAll = new Button(u"Export all"_s, Button::Variant::Outlined);
    m_exportAll->setObjectName(u"accountExportAll"_s);
    content->addWidget(buttonPair(m_exportFiltered, m_exportAll));
    connect(m_exportFiltered, &QPushButton::clicked, this, [this] { exportFiltered(); });
    connect(m_exportAll, &QPushButton::clicked, this, [this] { exportAll(); });
    // Kept so that showExportAllowed can hide the whole card, title and note included.
    m_exportCard = card;
    column->addWidget(card);
}

// Builds the upload controls with the progress bar and the error row hidden; setUploading and
// showOutcome reveal them.
void AccountTransferTab::buildUploadCard(QVBoxLayout* column) {
    auto* card = new Card(Card::Style::Outlined);
    card->setObjectName(u"accountUploadCard"_s);
    QVBoxLayout* content = card->contentLayout();
    content->setSpacing(12);
    content->addLayout(transferTitle(u"upload_file"_s, u"Bulk upload "_s + m_config.label));
    content->addWidget(
        transferNote(u"Upload a CSV or Excel file (.csv, .xlsx, .xls). Download the template to get "
                     u"the required columns."_s));
    m_upload = new Button(u"upload_file"_s, u"Choose file & upload"_s, Button::Variant::Filled);
    m_upload->setObjectName(u"accountUpload"_s);
    m_template = new Button(u"description"_s, u"Download template"_s, Button::Variant::Outlined);
    m_template->setObjectName(u"accountTemplate"_s);
    content->addWidget(buttonPair(m_upload, m_template));
    connect(m_upload, &QPushButton::clicked, this, [this] { chooseAndUpload(); });
    connect(m_template, &QPushButton::clicked, this, [this] { downloadTemplate(); });
    m_progress = new LinearProgress;
    m_progress->setVisible(false);
    content->addWidget(m_progress);

    // The row holds the banner and its dismiss button so that both appear and vanish together.
    // showOutcome reaches it as the banner's parent widget, so the banner must stay a direct child
    // of this row.
    auto* bannerRow = new QWidget;
    bannerRow->setObjectName(u"accountUploadErrorRow"_s);
    auto* bannerLayout = new QHBoxLayout(bannerRow);
    bannerLayout->setContentsMargins(0, 0, 0, 0);
    m_banner = new Banner(Banner::Kind::Error, QString());
    m_banner->setObjectName(u"accountUploadError"_s);
    bannerLayout->addWidget(m_banner, 1);
    auto* dismiss = new IconButton(u"close"_s, u"Dismiss"_s);
    connect(dismiss, &QToolButton::clicked, this, &AccountTransferTab::dismissOutcome);
    bannerLayout->addWidget(dismiss, 0, Qt::AlignTop);
    bannerRow->hide();
    // showOutcome appends the result card to this layout, which puts it below the error row.
    m_outcome = content;
    content->addWidget(bannerRow);
    column->addWidget(card);
}

// Changes visibility only: an export that is already running goes on to its end.
void AccountTransferTab::showExportAllowed(bool allowed) {
    m_exportCard->setVisible(allowed);
}

// Keeps the range in order by moving its end: with 1 to 10 March shown, choosing the 15th as the
// start gives 15 to 15 March. An earlier start leaves the end alone.
void AccountTransferTab::chooseFrom(const QDate& day) {
    m_from = day;
    m_fromField->setText(accountDateText(day));
    if (m_from > m_to) {
        m_to = m_from;
        m_toField->setText(accountDateText(m_to));
    }
}

// Refuses a day that would turn the range around, leaving the date and its field as they were.
// With a start of 10 March, the 10th is accepted as a one-day range and the 9th is not.
void AccountTransferTab::chooseTo(const QDate& day) {
    if (day < m_from) {
        tell(u"The \"To\" date cannot be earlier than the \"From\" date."_s, true);
        return;
    }
    m_to = day;
    m_toField->setText(accountDateText(day));
}

// An empty choice counts as all categories, so the export filter and the file name get the same
// constant as at the start.
void AccountTransferTab::chooseCategory(const QString& category) {
    m_category = category.isEmpty() ? QString(kAllAccountCategories) : category;
}

// Opens the picker on the date being changed and passes the choice to chooseFrom or chooseTo,
// which keep the range in order. Closing it without a day changes nothing.
QCoro::Task<> AccountTransferTab::pickDate(bool from) {
    QPointer<AccountTransferTab> self(this);
    // Read again at each opening, so a tab left open past midnight offers the new day as the
    // latest one.
    const QDate today = m_container.read(clockProvider)->now().date();
    auto picking = DatePickerDialog::pick(this, from ? m_from : m_to, QDate(2020, 1, 1), today);
    const std::optional<QDate> day = co_await picking;
    if (self && day) {
        from ? chooseFrom(*day) : chooseTo(*day);
    }
}

QCoro::Task<> AccountTransferTab::exportAll() {
    // The default filter carries neither the shown dates nor the category, and the file name says
    // so with its ending.
    QCoro::Task<> exporting = runExport({}, m_config.key + u"_all.csv"_s);
    co_await exporting;
}

// The range and category are taken at the click. The date fields stay usable during an export, so
// later changes affect neither the running request nor its file name, which is made from the same
// texts.
QCoro::Task<> AccountTransferTab::exportFiltered() {
    const QString from = accountIsoDate(m_from);
    const QString to = accountIsoDate(m_to);
    QCoro::Task<> exporting =
        runExport({from, to, m_category}, accountFilteredFileName(m_config.book, m_category, from, to));
    co_await exporting;
}

// Fetches the entries, builds the file and saves it, for both export buttons. The arguments are
// taken by value because they must outlive the caller's temporaries while the coroutine is
// suspended. Every way out after the flag is raised lowers it again, unless the tab is gone.
QCoro::Task<> AccountTransferTab::runExport(AccountListFilter filter, QString fileName) {
    if (m_exporting) {
        co_return;
    }
    // Becomes null when the tab is deleted during an await, for instance because its screen was
    // closed. The flag then needs no reset, as it went with the tab.
    QPointer<AccountTransferTab> self(this);
    setExporting(true);
    auto fetching = fetchAccountExport(m_container.read(staffRepositoryProvider), m_config.book, std::move(filter));
    const ApiResult<QList<AccountEntry>> entries = co_await fetching;
    if (!self) {
        co_return;
    }
    // The error has to be ruled out before data() is used.
    if (entries.hasError()) {
        tell(u"Export failed: Exception: "_s + entries.error().message(), true);
        setExporting(false);
        co_return;
    }
    auto building = accountExportFile(m_config.book, entries.data());
    std::optional<AccountExportFile> file = co_await building;
    if (!self) {
        co_return;
    }
    // No file means there were no rows to write. This is reported as a plain message, not as an
    // error, and nothing is saved.
    if (!file) {
        tell(u"Nothing to export for this filter."_s);
        setExporting(false);
        co_return;
    }
    // The file name is filled in last, so a percent sign followed by a digit in it is not taken
    // for another place to fill.
    const QString done = u"Exported %1 row(s) as \"%2\"."_s.arg(file->rowCount).arg(fileName);
    auto saving = saveAndOpenExport(this, &m_container, QString(kAccountExportFolder), fileName, std::move(file->bytes),
                                    done, u"Export failed: "_s);
    co_await saving;
    if (self) {
        setExporting(false);
    }
}

// The content comes from the book alone, without fetching entries. Its own flag keeps it
// independent of a running export or upload.
QCoro::Task<> AccountTransferTab::downloadTemplate() {
    if (m_templateBusy) {
        co_return;
    }
    QPointer<AccountTransferTab> self(this);
    setTemplateBusy(true);
    auto saving =
        saveAndOpenExport(this, &m_container, QString(kAccountExportFolder), m_config.key + u"_template.csv"_s,
                          accountTemplateCsv(m_config.book).toUtf8(), QString(), u"Could not write template: "_s);
    co_await saving;
    if (self) {
        setTemplateBusy(false);
    }
}

// Picks a file, asks for confirmation, sends it and stores the outcome. The busy flag is raised
// only after the confirmation, so leaving the picker or the question needs no clean-up and keeps
// an earlier outcome on screen.
QCoro::Task<> AccountTransferTab::chooseAndUpload() {
    if (m_uploading) {
        co_return;
    }
    QPointer<AccountTransferTab> self(this);
    auto choosing = pickOneFile(this, &m_container, u"Choose file"_s, {u"csv"_s, u"xlsx"_s, u"xls"_s});
    const std::optional<PickedFile> picked = co_await choosing;
    if (!self || !picked) {
        co_return;
    }
    const QString name = QFileInfo(picked->path).fileName();
    // Only used for the question: 1536 bytes become 1536 / 1024 = 1.5 KB. QFileInfo gives 0 for a
    // file that does not exist.
    const qint64 size = QFileInfo(picked->path).size();
    auto asking = AlertDialog::confirm(
        this, u"Upload "_s + m_config.label + u" file?"_s,
        name + u"  •  "_s + fixedDecimals(double(size) / 1024.0, 1) + u" KB\n\n"_s +
            u"Dates must be DD/MM/YYYY, for example 15/01/2026.\n\n"_s +
            u"Valid rows are created immediately. Rows with errors are skipped and listed afterwards. Rows dated in "
            u"the future are rejected by the server."_s,
        u"Upload"_s);
    const bool confirmed = co_await asking;
    // The flag is checked again because another call may have passed the first check while this
    // one was waiting in the picker or the question. Without it both would send.
    if (!self || !confirmed || m_uploading) {
        co_return;
    }
    setUploading(true);
    // The earlier outcome is cleared before sending, so it cannot be mistaken for that of the
    // running upload.
    m_uploadError.reset();
    m_uploadResult.reset();
    showOutcome();
    // The book is reloaded by the write itself when rows may have been created, also when this tab has been left
    // meanwhile: the lists shown then must not hide rows that would tempt a second upload.
    auto sending =
        m_container.read(accountBookWritesProvider)->upload(m_config.book, {picked->path, lowercaseExtension(name)});
    const ApiResult<Json> reply = co_await sending;
    // Only the display of the outcome is given up here; the write has already finished.
    if (!self) {
        co_return;
    }
    // Exactly one of the two outcomes is set. A reply that is not an object counts as an error
    // because showOutcome looks up its values by key. An object that reports failure is still kept
    // as a result, so its counts and problems can be shown.
    if (reply.hasError()) {
        m_uploadError = reply.error().message();
    } else if (!reply.data().is_object()) {
        m_uploadError = u"Upload error: the server's reply is not an object."_s;
    } else {
        m_uploadResult = reply.data();
    }
    setUploading(false);
    showOutcome();
}

// One flag serves both export buttons, so neither can start while the other's work runs. The busy
// look and the changed label appear on the filtered button for either export.
void AccountTransferTab::setExporting(bool exporting) {
    m_exporting = exporting;
    m_exportFiltered->setBusy(exporting);
    m_exportFiltered->setText(exporting ? u"Exporting…"_s : u"Export filtered"_s);
    // The element type is spelled out because the list mixes buttons and a drop-down, from which
    // no common type would be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{m_exportFiltered, m_exportAll, m_categoryBox}) {
        control->setEnabled(!exporting);
    }
}

void AccountTransferTab::setUploading(bool uploading) {
    m_uploading = uploading;
    m_upload->setBusy(uploading);
    m_upload->setText(uploading ? u"Uploading…"_s : u"Choose file & upload"_s);
    // The disabled button stops further clicks, while m_uploading stops calls that are already
    // past the click.
    m_upload->setEnabled(!uploading);
    m_progress->setVisible(uploading);
}

void AccountTransferTab::setTemplateBusy(bool busy) {
    m_templateBusy = busy;
    m_template->setBusy(busy);
    m_template->setText(busy ? u"Preparing…"_s : u"Download template"_s);
    m_template->setEnabled(!busy);
}

// Serves the dismiss buttons of both the error row and the result card, so it clears both outcomes
// whichever was shown.
void AccountTransferTab::dismissOutcome() {
    m_uploadError.reset();
    m_uploadResult.reset();
    showOutcome();
}

// A new message replaces the one on show instead of waiting behind it. Where no host is found the
// text is dropped.
void AccountTransferTab::tell(const QString& text, bool error) {
    if (SnackBarHost* host = SnackBarHost::of(this)) {
        host->hideCurrent();
        error ? host->showError(text) : host->showMessage(text);
    }
}

// Redraws the error row and the result card from m_uploadError and m_uploadResult, so it must be
// called after each change to them. With both empty, nothing remains on show. The result card is
// built anew each time, never updated in place.
void AccountTransferTab::showOutcome() {
    m_banner->setText(m_uploadError.value_or(QString()));
    m_banner->parentWidget()->setVisible(m_uploadError.has_value());
    if (m_result) {
        // Hidden at once, since deleteLater removes the card only when control is back in the
        // event loop. Deleting it directly would destroy the dismiss button while its own click is
        // still being handled.
        m_result->hide();
        m_result->deleteLater();
        m_result = nullptr;
    }
    if (!m_uploadResult) {
        return;
    }
    const Json& reply = *m_uploadResult;
    // Only the JSON value true counts as success: a missing key, the text "true" or the number 1
    // gives the failure colours and icon.
    const bool success = reply.contains("success") && reply["success"] == Json(true);
    m_result = new Card(Card::Style::Filled);
    m_result->setObjectName(u"accountUploadResult"_s);
    m_result->setBackground(success ? Theme::colors().surfaceContainerHigh : Theme::colors().errorContainer);
    QVBoxLayout* body = m_result->contentLayout();
    auto* heading = new QHBoxLayout;
    const QColor tone = success ? PaletteColors::kSuccess : Theme::colors().error;
    heading->addWidget(new IconLabel(success ? u"check_circle"_s : u"error"_s, tone, 22));
    // Points into the stored reply, or is null when the message is missing or null; the heading
    // then falls back to a fixed text chosen by success.
    const Json* message = reply.contains("message") && !reply["message"].is_null() ? &reply["message"] : nullptr;
    QLabel* title = Theme::label(message   ? jsonValueAsText(*message)
                                 : success ? u"Upload complete."_s
                                           : u"Upload failed."_s,
                                 TextStyle::TitleSmall);
    title->setObjectName(u"accountUploadHeading"_s);
    title->setWordWrap(true);
    heading->addWidget(title, 1);
    auto* dismiss = new IconButton(u"close"_s, u"Dismiss"_s);
    connect(dismiss, &QToolButton::clicked, this, &AccountTransferTab::dismissOutcome);
    heading->addWidget(dismiss);
    body->addLayout(heading);
    auto* counts = new QHBoxLayout;
    counts->setSpacing(24);
    // A count that cannot be read is shown as 0: a reply with a success_count of 12 and no
    // error_count gives "Created: 12" and "Failed: 0".
    for (const auto& [label, key] : {std::pair{u"Created"_s, "success_count"}, std::pair{u"Failed"_s, "error_count"}}) {
        QLabel* stat =
            Theme::label(label + u": "_s + QString::number(uploadCount(reply, key).value_or(0)), TextStyle::BodyMedium);
        stat->setObjectName(u"accountUploadStat:"_s + label);
        counts->addWidget(stat);
    }
    counts->addStretch(1);
    body->addLayout(counts);

    // The heading counts all problems, while the list stops at kShownProblems. Three beyond that
    // limit add the line "…and 3 more."; exactly at the limit no such line appears.
    const QStringList problems = uploadProblems(reply);
    if (!problems.isEmpty()) {
        body->addWidget(
            Theme::label(u"Problems ("_s + QString::number(problems.size()) + u")"_s, TextStyle::TitleSmall));
        QStringList shown;
        for (qsizetype i = 0; i < std::min<qsizetype>(problems.size(), kShownProblems); ++i) {
            shown.append(u"• "_s + problems[i]);
        }
        if (problems.size() > kShownProblems) {
            shown.append(u"…and "_s + QString::number(problems.size() - kShownProblems) + u" more."_s);
        }
        // One label for all lines: thirty widgets would cost more than the text.
        QLabel* lines = Theme::label(shown.join(u'\n'), TextStyle::BodySmall);
        lines->setObjectName(u"accountUploadProblems"_s);
        lines->setWordWrap(true);
        lines->setTextInteractionFlags(Qt::TextSelectableByMouse);
        body->addWidget(lines);
        auto* copy = new Button(u"content_copy"_s, u"Copy problems"_s, Button::Variant::Text);
        copy->setObjectName(u"accountCopyProblems"_s);
        // The list is captured by value because the stored reply can be cleared or replaced later.
        // The copy holds all problems, including those cut from the label.
        connect(copy, &QPushButton::clicked, this, [this, problems] {
            m_container.read(clipboardProvider)->setText(problems.join(u'\n'));
            tell(u"Problems copied."_s);
        });
        body->addWidget(copy, 0, Qt::AlignLeft);
    }
    m_outcome->addWidget(m_result);
}

// Holds both transfer tabs behind a permission of its own. They are created even while access is
// denied, which fetches no entries: their constructor reads just the clock and the export
// permission.
AccountsImportExportScreen::AccountsImportExportScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"AccountsImportExportScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    outer->addWidget(m_stack);
    QLabel* denied = Theme::label(u"Accounts is not available for this account."_s, TextStyle::BodyLarge,
                                  Theme::colors().onSurfaceVariant);
    denied->setAlignment(Qt::AlignCenter);
    denied->setWordWrap(true);
    // Must be added before the tabs: the gate below selects this page as index 0 and the tabs as
    // index 1.
    m_stack->addWidget(denied);
    m_tabs = new TabView;
    m_tabs->setObjectName(u"accountTransferTabs"_s);
    m_income = new AccountTransferTab(container, AccountBook::Income);
    m_expense = new AccountTransferTab(container, AccountBook::Expense);
    m_tabs->addPage(m_income, u"Income"_s, u"add_circle"_s);
    m_tabs->addPage(m_expense, u"Expense"_s, u"remove_circle"_s);
    m_stack->addWidget(m_tabs);
    // Set up after the stack is filled, since both the listener and the direct call switch its
    // pages. Losing the permission hides the tabs without deleting them, so their dates, category
    // and outcome are still there when it returns.
    m_gate = container.listen(
        canViewAccountsProvider, [this](bool allowed) { m_stack->setCurrentIndex(allowed ? 1 : 0); }, true);
    m_stack->setCurrentIndex(container.read(canViewAccountsProvider) ? 1 : 0);
}

AccountsImportExportScreen::~AccountsImportExportScreen() = default;

// Both tabs exist from construction on, so this also works while the denied page is shown.
AccountTransferTab* AccountsImportExportScreen::bookTab(AccountBook book) const {
    return book == AccountBook::Income ? m_income : m_expense;
}

}  // namespace zorvi
