/*
 * Offers a template download and a sheet upload for the paths it is given, and shows the upload's
 * report below the buttons. upload runs in steps: file dialog, confirmation, sending, report, and
 * then the owner's reload callback when rows may have been created. m_report holds the latest
 * reply and showReport rebuilds the result card from it, so it must be called after a change to
 * m_report. m_preparing and m_uploading are separate flags, so a template download and an upload
 * can run side by side.
 */
#include "shells/staff/screens/records/bulk_card.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/desktop/desktop_providers.h"
#include "core/format/json_fields.h"
#include "core/format/text_format.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/linear_progress.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "core/ui/write_warning.h"
#include "shells/shared/utils/document_opener.h"
#include "shells/staff/data/records/record_rules.h"
#include "shells/staff/screens/records/record_fields.h"
#include "shells/staff/screens/records/record_sections.h"
#include "shells/staff/widgets/staff_button.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QLabel* boldLine(const QString& text) {
    auto* label = Theme::label(text, TextStyle::BodyMedium);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// A count of the report as shown: a missing one is 0.
QString countText(const Json& report, std::string_view key) {
    const Json& value = recordValue(report, key);
    return value.is_null() ? u"0"_s : recordText(value, u"0"_s);
}

}  // namespace

// Turns the report's "errors" array into one line per entry. An object with row 3 and error "Bad
// date" gives "Row 3: Bad date"; an entry that is not an object is shown as its own text. A report
// without such an array gives an empty list.
QStringList uploadProblemLines(const Json& report) {
    QStringList lines;
    const Json& problems = recordValue(report, "errors");
    if (!problems.is_array()) {
        return lines;
    }
    for (const Json& problem : problems) {
        if (!problem.is_object()) {
            lines.append(recordText(problem));
            continue;
        }
        // "message" is read only when the entry has no "error" field to offer.
        const Json* error = presentField(problem, "error");
        const QString text = recordText(error ? *error : recordValue(problem, "message"));
        const Json& row = recordValue(problem, "row");
        // A missing, null or numeric 0 row counts as no row, and the line then carries the text
        // alone.
        const bool hasRow = !row.is_null() && !(row.is_number() && row.get<double>() == 0);
        lines.append(hasRow ? u"Row "_s + recordText(row) + u": "_s + text : text);
    }
    return lines;
}

BulkCard::BulkCard(ProviderContainer& container, std::shared_ptr<const SchoolRecordsApi> api, const QString& columns,
                   BulkPaths paths, Reload onUploaded, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_api(std::move(api)),
      m_paths(std::move(paths)),
      m_onUploaded(std::move(onUploaded)) {
    setObjectName(u"bulkCard"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    m_column->addWidget(recordHint(u"Columns: "_s + columns + u". CSV or Excel, first row = headers."_s));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_template = new StaffButton(u"Template"_s, u"download"_s, false);
    m_template->setObjectName(u"bulkTemplate"_s);
    m_choose = new StaffButton(u"Choose file"_s, u"upload"_s, true);
    m_choose->setObjectName(u"bulkChoose"_s);
    buttons->addWidget(m_template, 1);
    buttons->addWidget(m_choose, 1);
    m_column->addLayout(buttons);
    m_progress = new LinearProgress;
    m_progress->setVisible(false);
    m_column->addWidget(m_progress);
    m_warning = recordWriteWarning(u"bulkWarning"_s);
    m_column->addWidget(m_warning);
    connect(m_template, &QPushButton::clicked, this, [this] { downloadTemplate(); });
    connect(m_choose, &QPushButton::clicked, this, [this] { upload(); });
}

void BulkCard::showPreparing(bool preparing) {
    m_preparing = preparing;
    m_template->setBusy(preparing);
    m_template->setText(preparing ? u"Preparing…"_s : u"Template"_s);
    m_template->setEnabled(!preparing);
}

void BulkCard::showUploading(bool uploading) {
    m_uploading = uploading;
    m_choose->setBusy(uploading);
    m_choose->setText(uploading ? u"Uploading…"_s : u"Choose file"_s);
    m_choose->setEnabled(!uploading);
    m_progress->setVisible(uploading);
}

QCoro::Task<> BulkCard::downloadTemplate() {
    if (m_preparing) {
        co_return;
    }
    QPointer<BulkCard> self(this);
    const auto opener = m_container.read(fileOpenerProvider);
    showPreparing(true);
    QCoro::Task<RecordResult<QString>> fetching = m_api->templateFile(m_paths.templatePath, m_paths.templateFileName);
    const RecordResult<QString> saved = co_await fetching;
    if (!self) {
        co_return;
    }
    showPreparing(false);
    if (!saved.isOk()) {
        showRecordToast(this, shownFailureText(saved), true);
        co_return;
    }
    // A file that opened needs no message; otherwise the toast tells where the saved file is.
    if (openSavedFile(*opener, saved.data()) != OpenOutcome::Opened) {
        showRecordToast(this, u"Saved to "_s + QDir::toNativeSeparators(saved.data()));
    }
}

QCoro::Task<> BulkCard::upload() {
    if (m_uploading) {
        co_return;
    }
    QPointer<BulkCard> self(this);
    const auto dialog = m_container.read(fileDialogProvider);
    std::optional<PickedFile> picked;
    try {
        QCoro::Task<std::optional<PickedFile>> choosing =
            dialog->openFile(u"Choose file"_s, {u"csv"_s, u"xlsx"_s, u"xls"_s});
        picked = co_await choosing;
    } catch (const FileDialogError& e) {
        // The exception can arrive after the dialog's wait, when the card may be gone, so self is
        // checked here too.
        if (self) {
            showRecordToast(this, QString::fromUtf8(e.what()), true);
        }
        co_return;
    }
    // self is checked first, before anything of the card is used. No picked file, or one without a
    // path, ends the upload silently.
    if (!self || !picked || picked->path.isEmpty()) {
        co_return;
    }
    const QString name = QFileInfo(picked->path).fileName();
    const qint64 size = QFileInfo(picked->path).size();
    // The size is given in units of 1024 bytes with one decimal, so 1536 bytes read as 1.5 KB.
    QCoro::Task<bool> asking =
        AlertDialog::confirm(this, u"Upload this file?"_s,
                             name + u"  •  "_s + fixedDecimals(double(size) / 1024.0, 1) + u" KB\n\n"_s +
                                 u"Valid rows are created immediately. Rows with errors are skipped and listed "
                                 u"afterwards."_s,
                             u"Upload"_s);
    const bool confirmed = co_await asking;
    if (!self || !confirmed) {
        co_return;
    }
    // The uploading state starts only after the confirmation, so backing out of either dialog
    // leaves the previous report and warning as they were.
    showUploading(true);
    m_warning->clear();
    // The old report is removed before sending, so its counts cannot be taken for those of the new
    // sheet.
    m_report.reset();
    showReport();
    QCoro::Task<RecordResult<Json>> sending = m_api->upload(m_paths.upload, picked->path);
    const RecordResult<Json> reply = co_await sending;
    if (!self) {
        co_return;
    }
    showUploading(false);
    if (!reply.isOk()) {
        m_report.reset();
        showReport();
        // A failure that cannot have created rows needs only a toast; no reload follows, since the
        // upload left the list unchanged.
        if (!reply.mayHaveBeenMade()) {
            showRecordToast(this, shownFailureText(reply), true);
            co_return;
        }
        // A sheet whose reply never came may have created rows.
        m_warning->warn(reply.errorText());
        // The callback may be unset. Nothing of the card is used after the reload's wait, so self
        // need not be checked again.
        if (m_onUploaded) {
            QCoro::Task<> reloading = m_onUploaded();
            co_await reloading;
        }
        co_return;
    }
    m_report = reply.data();
    showReport();
    // Only an upload that may have created rows reloads the list; an unreadable count may have.
    if (recordInt(recordValue(*m_report, "successful")) != std::optional<qint64>(0) && m_onUploaded) {
        // A count of 0 skips this, a count of 5 reloads, and an empty optional also differs from 0
        // and reloads.
        QCoro::Task<> reloading = m_onUploaded();
        co_await reloading;
    }
}

void BulkCard::showReport() {
    if (m_result) {
        // The old card is hidden at once, so that it drops out of the layout, while deleteLater
        // leaves the deletion to the event loop.
        m_result->hide();
        m_result->deleteLater();
        m_result = nullptr;
    }
    if (!m_report) {
        return;
    }
    const Json& report = *m_report;
    // Only a JSON true counts as success; a missing field or another type gives the error colours
    // and, without a message, "Upload failed."
    const bool successful = recordValue(report, "success") == Json(true);
    m_result = new Card;
    m_result->setObjectName(u"bulkResult"_s);
    m_result->setBackground(successful ? PaletteColors::kSuccessFill : Theme::colors().errorContainer);
    m_result->setBorderColor(Qt::transparent);
    QVBoxLayout* body = m_result->contentLayout();
    const QString message = recordText(recordValue(report, "message"));
    auto* heading = boldLine(!message.isEmpty() ? message : successful ? u"Upload complete."_s : u"Upload failed."_s);
    heading->setObjectName(u"bulkResultMessage"_s);
    body->addWidget(heading);
    auto* counts = new QHBoxLayout;
    counts->setSpacing(16);
    for (const auto& [label, key] : {std::pair{u"Rows: "_s, "total_rows"}, std::pair{u"Created: "_s, "successful"},
                                     std::pair{u"Failed: "_s, "failed"}}) {
        auto* count = Theme::label(label + countText(report, key), TextStyle::BodyMedium);
        count->setObjectName(u"bulkCount"_s);
        counts->addWidget(count);
    }
    counts->addStretch(1);
    body->addLayout(counts);

    const QStringList problems = uploadProblemLines(report);
    if (!problems.isEmpty()) {
        auto* title = boldLine(u"Problems ("_s + QString::number(problems.size()) + u")"_s);
        title->setObjectName(u"bulkProblemsTitle"_s);
        body->addWidget(title);
        QStringList shown;
        // The shown lines stop at kShownProblems, while the title above gives the full count. With
        // three problems over the limit, the line below reads "…and 3 more".
        for (qsizetype i = 0; i < std::min<qsizetype>(problems.size(), kShownProblems); ++i) {
            shown.append(u"• "_s + problems[i]);
        }
        // One label for the shown lines: fifty widgets would cost more than the text.
        auto* lines = Theme::label(shown.join(u'\n'), TextStyle::BodySmall);
        lines->setObjectName(u"bulkProblemLines"_s);
        lines->setTextInteractionFlags(Qt::TextSelectableByMouse);
        body->addWidget(lines);
        if (problems.size() > kShownProblems) {
            auto* more = Theme::label(u"…and "_s + QString::number(problems.size() - kShownProblems) + u" more"_s,
                                      TextStyle::BodySmall);
            more->setObjectName(u"bulkProblemsMore"_s);
            body->addWidget(more);
        }
        auto* copy = new Button(u"content_copy"_s, u"Copy problems"_s, Button::Variant::Text);
        copy->setObjectName(u"bulkCopyProblems"_s);
        body->addWidget(copy, 0, Qt::AlignLeft);
        // The lambda keeps its own copy of the full list, so the clipboard gets the lines beyond
        // the limit too, without the bullets.
        connect(copy, &QPushButton::clicked, this, [this, problems] {
            m_container.read(clipboardProvider)->setText(problems.join(u'\n'));
            showRecordToast(this, u"Problems copied."_s);
        });
    }
    // Added last, so the card stands below the buttons, the progress bar and the warning.
    m_column->addWidget(m_result);
}

}  // namespace zorvi
