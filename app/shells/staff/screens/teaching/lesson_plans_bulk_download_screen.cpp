/*
 * Lets staff start a bulk ZIP of lesson plans and shows its progress, the server's figures and
 * history, and the archives already saved. The constructor builds fixed containers once; the show
 * methods then empty and refill them from the member fields, while the load methods fill those
 * fields and call the matching show method. The job itself lives in a controller behind
 * bulkDownloadControllerProvider, and followJob redraws on its changes and reloads everything when
 * its run count moves. Loads are coroutines that can outlast the screen, so each holds a QPointer
 * and checks it after waiting before touching a member.
 */
#include "shells/staff/screens/teaching/lesson_plans_bulk_download_screen.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "core/format/text_format.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/divider.h"
#include "core/ui/drop_down.h"
#include "core/ui/elided_label.h"
#include "core/ui/icon_button.h"
#include "core/ui/icon_label.h"
#include "core/ui/linear_progress.h"
#include "core/ui/list_tile.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/data/staff_repository.h"
#include "shells/staff/screens/teaching/bulk_download_controller.h"
#include "shells/staff/widgets/staff_button.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The constructor preselects the first of these, and generate passes the chosen text to the job as
// it stands.
const QStringList kBulkTerms = {u"First Term"_s, u"Second Term"_s, u"Third Term"_s};
// From this width the session and term stand side by side.
constexpr int kBulkInputsRowWidth = 460;

// Empties a section's box and gives it a fresh column.
QVBoxLayout* bulkClearedBox(QWidget* box) {
    // Deleting the layout also removes layouts nested in it, but not the widgets. Those are all
    // children of the box, even when placed through a nested layout, so deleting the direct
    // children clears everything.
    delete box->layout();
    qDeleteAll(box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    return column;
}

QLabel* bulkHeading(const QString& text) {
    auto* label = Theme::label(text, TextStyle::TitleMedium);
    label->setContentsMargins(0, 12, 0, 0);
    return label;
}

// A failed load inside its section: the message in red and an outlined "Retry".
void bulkSectionError(QVBoxLayout* column, const QString& message, QObject* context, std::function<void()> retry) {
    auto* text = Theme::label(message, TextStyle::BodyMedium, PaletteColors::kDanger);
    text->setObjectName(u"sectionError"_s);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* button = new Button(u"refresh"_s, u"Retry"_s, Button::Variant::Outlined);
    button->setObjectName(u"retryButton"_s);
    // Using the screen as context ends the connection when the screen is destroyed, so the retry
    // never runs on a dead object.
    QObject::connect(button, &QPushButton::clicked, context, std::move(retry));
    column->addWidget(button, 0, Qt::AlignLeft);
}

QWidget* bulkFigureTile(const QString& label, const QString& value) {
    auto* tile = new QFrame;
    tile->setObjectName(u"figureTile"_s);
    tile->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(tile);
    column->addWidget(Theme::label(label.toUpper(), TextStyle::LabelSmall, Theme::colors().onSurfaceVariant));
    auto* figure = Theme::label(value, TextStyle::HeadlineSmall);
    figure->setObjectName(u"figure"_s);
    column->addWidget(figure);
    return tile;
}

// A section's load: its value, or the failure's message (a reply that could not be read included).
template <typename T>
struct BulkLoaded {
    // Callers test the value first and read the error only when there is none.
    std::optional<T> value;
    QString error;
};

// Turns both ways a request can fail, an ApiError in the result and a thrown std::exception, into
// one error text, so the load methods need no try block of their own. The task is taken by value,
// which keeps it in this coroutine's frame for as long as the wait lasts.
template <typename T>
QCoro::Task<BulkLoaded<T>> bulkLoaded(QCoro::Task<ApiResult<T>> asking) {
    try {
        ApiResult<T> result = co_await asking;
        if (const ApiError* error = result.errorIf()) {
            co_return BulkLoaded<T>{std::nullopt, error->message()};
        }
        co_return BulkLoaded<T>{std::move(result).data(), QString()};
    } catch (const std::exception& e) {
        co_return BulkLoaded<T>{std::nullopt, QString::fromUtf8(e.what())};
    }
}

}  // namespace

// A negative size means unknown and gives an empty text; showSaved passes -1 for a file that has
// vanished. Otherwise the first limit not reached picks the unit: 1023 stays "1023 B", 1536 is
// divided by 1024 into "1.5 KB", and 1,572,864 is divided by 1,048,576 into "1.5 MB".
QString bulkZipSizeText(qint64 bytes) {
    constexpr qint64 kKilo = 1024;
    constexpr qint64 kMega = 1024 * 1024;
    if (bytes < 0) {
        return QString();
    }
    if (bytes < kKilo) {
        return QString::number(bytes) + u" B"_s;
    }
    if (bytes < kMega) {
        return fixedDecimals(double(bytes) / kKilo, 1) + u" KB"_s;
    }
    return fixedDecimals(double(bytes) / kMega, 1) + u" MB"_s;
}

LessonPlansBulkDownloadScreen::LessonPlansBulkDownloadScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"LessonPlansBulkDownloadScreen"_s);
    // The app bar's title; the drawer lists the page as "Bulk Download".
    setWindowTitle(u"Bulk download"_s);
    auto* content = new QWidget;
    auto* page = new QVBoxLayout(content);
    page->setContentsMargins(staffPagePadding());
    page->setSpacing(8);
    page->addWidget(new Banner(Banner::Kind::Info,
                               u"Download every approved lesson plan for one session and term as a single ZIP. The ZIP "
                               u"contains the full plan data in JSON, an index CSV, and every attachment file."_s));

    page->addWidget(bulkHeading(u"Status"_s));
    // An empty container that stays for the life of the screen; showStatus replaces only what is
    // inside, so the section keeps its place on the page. The banner, saved and history boxes work
    // the same way.
    m_statusBox = new QWidget;
    page->addWidget(m_statusBox);

    page->addWidget(bulkHeading(u"Generate download"_s));
    // A plain QBoxLayout, because resizeEvent switches its direction between a row and a column.
    m_inputs = new QBoxLayout(QBoxLayout::LeftToRight);
    m_inputs->setSpacing(12);
    m_session = new TextField(u"Session *"_s, u"e.g. 2025/2026"_s);
    m_session->setObjectName(u"sessionField"_s);
    // Submitting the field does the same as pressing the button, so generate has to do all the
    // checks itself.
    connect(m_session, &TextField::submitted, this, &LessonPlansBulkDownloadScreen::generate);
    m_inputs->addWidget(m_session, 1);
    m_term = new DropDown(u"Term *"_s, kBulkTerms);
    m_term->setObjectName(u"termBox"_s);
    m_term->setCurrentText(kBulkTerms.first());
    m_inputs->addWidget(m_term, 1);
    page->addLayout(m_inputs);
    m_generate = new StaffButton(u"Generate ZIP"_s, u"archive"_s);
    m_generate->setObjectName(u"generateButton"_s);
    connect(m_generate, &QPushButton::clicked, this, &LessonPlansBulkDownloadScreen::generate);
    page->addWidget(m_generate);
    auto* help = Theme::label(
        u"The server reads every approved plan for the chosen term and builds the ZIP. On a large "
        u"term this can take a moment. You can leave this screen while it runs; the file is "
        u"saved on this phone and nothing opens until you tap Open."_s,
        TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    help->setWordWrap(true);
    page->addWidget(help);
    m_banners = new QWidget;
    page->addWidget(m_banners);

    // Heading and list share this wrapper so that showSaved can hide both at once.
    m_savedSection = new QWidget;
    auto* saved = new QVBoxLayout(m_savedSection);
    saved->setContentsMargins(0, 0, 0, 0);
    saved->addWidget(bulkHeading(u"Saved on this phone"_s));
    m_savedBox = new QWidget;
    saved->addWidget(m_savedBox);
    page->addWidget(m_savedSection);

    page->addWidget(bulkHeading(u"Download history"_s));
    m_historyBox = new QWidget;
    page->addWidget(m_historyBox);
    page->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pageScrollArea(content));

    // The count is noted before listening starts, so archives finished before this screen opened
    // do not look new to followJob.
    m_runCount = m_container.read(bulkDownloadControllerProvider).runCount;
    // The subscription is the last member declared and is therefore destroyed first, before the
    // fields that followJob uses.
    m_job = m_container.listen(
        bulkDownloadControllerProvider, [this](const BulkDownloadJob&) { followJob(); }, false);
    // The boxes are filled once from the initial fields. The two coroutines below then run up to
    // their first wait and return, so status and history load side by side here, whereas refresh
    // takes them one after the other.
    showStatus();
    showGenerate();
    showSaved();
    showHistory();
    loadStatus();
    loadHistory();
    loadSaved();
    // Runs once control is back in the event loop. A session set by the creating code in the
    // meantime is kept, because prefillSession skips a field that has text.
    QTimer::singleShot(0, this, [self = QPointer<LessonPlansBulkDownloadScreen>(this)] {
        if (self) {
            self->prefillSession();
        }
    });
}

// Reads the settings once and does not wait for them: if they have no value at this moment, the
// field simply stays empty for the user to fill.
void LessonPlansBulkDownloadScreen::prefillSession() {
    const AsyncValue<Json> settings = m_container.read(staffSettingsProvider);
    if (!settings.hasValue() || !settings.value().is_object() || !m_session->text().isEmpty()) {
        return;
    }
    const auto current = settings.value().find("current_session");
    // The type is checked before get, which throws on a JSON value that is not a string. A missing
    // key, another type or an empty text all leave the field as it is.
    if (current != settings.value().end() && current->is_string() && !current->get<std::string>().empty()) {
        m_session->setText(QString::fromStdString(current->get<std::string>()));
    }
}

// Called on job changes. If the count goes from 2 to 3, status, history and saved files are read
// again; a change that leaves it at 2 only redraws the generate section.
void LessonPlansBulkDownloadScreen::followJob() {
    const int runCount = m_container.read(bulkDownloadControllerProvider).runCount;
    // A new archive was saved: everything on show may have changed.
    if (runCount != m_runCount) {
        m_runCount = runCount;
        loadStatus();
        loadHistory();
        loadSaved();
    }
    showGenerate();
}

QStringList LessonPlansBulkDownloadScreen::bannerTexts() const {
    QStringList texts;
    for (const Banner* banner : m_banners->findChildren<Banner*>()) {
        texts.append(banner->text());
    }
    return texts;
}

// Nothing happens while a job runs, even if this is called directly instead of through the
// disabled inputs. The session is trimmed, so " 2025/2026 " is sent as "2025/2026" and blanks
// alone count as empty. Only emptiness is checked here, not the form of the text.
void LessonPlansBulkDownloadScreen::generate() {
    const BulkDownloadJob job = m_container.read(bulkDownloadControllerProvider);
    if (job.phase == BulkJobPhase::Running) {
        return;
    }
    const QString session = m_session->text().trimmed();
    if (session.isEmpty()) {
        m_localError = u"Enter a session (e.g. 2025/2026)."_s;
        showGenerate();
        focusToMend(m_session);
        return;
    }
    // Drops the complaint of an earlier attempt and redraws, so it is gone before the job starts.
    m_localError.reset();
    showGenerate();
    m_container.read(bulkDownloadControllerProvider.controller())->start(session, m_term->currentText());
}

QCoro::Task<> LessonPlansBulkDownloadScreen::open(QString path) {
    QPointer<LessonPlansBulkDownloadScreen> self(this);
    // A returned text is a problem to tell the user about; no value means there is nothing to
    // show. The screen is checked again after the call, and without a snack bar host the text is
    // dropped.
    const std::optional<QString> problem =
        m_container.read(bulkDownloadControllerProvider.controller())->openBulkZip(path);
    if (problem && self) {
        if (SnackBarHost* host = SnackBarHost::of(this)) {
            host->showMessage(*problem);
        }
    }
    co_return;
}

void LessonPlansBulkDownloadScreen::deleteSaved(const QString& path) {
    // Already gone or refused: the list is read again either way.
    QFile::remove(path);
    loadSaved();
}

// Status and history failures are stored as texts by the loads, so a failed status does not stop
// the history or the saved files from being read. The screen may be destroyed during either wait,
// hence the check before each next step.
QCoro::Task<> LessonPlansBulkDownloadScreen::refresh() {
    QPointer<LessonPlansBulkDownloadScreen> self(this);
    QCoro::Task<> status = loadStatus();
    co_await status;
    if (!self) {
        co_return;
    }
    QCoro::Task<> history = loadHistory();
    co_await history;
    if (self) {
        loadSaved();
    }
}

QCoro::Task<> LessonPlansBulkDownloadScreen::loadStatus() {
    QPointer<LessonPlansBulkDownloadScreen> self(this);
    // Counts status loads only; loadHistory and loadSaved leave it unchanged.
    ++m_loads;
    // The flag is set and the old error cleared before showStatus, which looks at them in that
    // order and so draws the progress bar.
    m_statusLoading = true;
    m_statusError.reset();
    showStatus();
    // The local shared pointer lives in the coroutine frame and keeps the repository alive across
    // the wait.
    const std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    QCoro::Task<BulkLoaded<BulkDownloadStatus>> loading = bulkLoaded(repository->bulkDownloadStatus());
    BulkLoaded<BulkDownloadStatus> loaded = co_await loading;
    if (!self) {
        co_return;
    }
    m_statusLoading = false;
    if (loaded.value) {
        m_status = std::move(loaded.value);
    } else {
        // m_status keeps its earlier value after a failure, but showStatus shows the error in its
        // place until a later load succeeds.
        m_statusError = loaded.error;
    }
    showStatus();
}

// Follows the same steps as loadStatus with its own flag and error, so either section can be
// loading, failed or filled regardless of the other. After a failure m_history still holds the
// previous list, hidden behind the error.
QCoro::Task<> LessonPlansBulkDownloadScreen::loadHistory() {
    QPointer<LessonPlansBulkDownloadScreen> self(this);
    m_historyLoading = true;
    m_historyError.reset();
    showHistory();
    const std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    QCoro::Task<BulkLoaded<QList<BulkDownloadEntry>>> loading = bulkLoaded(repository->bulkDownloadHistory());
    BulkLoaded<QList<BulkDownloadEntry>> loaded = co_await loading;
    if (!self) {
        co_return;
    }
    m_historyLoading = false;
    if (loaded.value) {
        m_history = std::move(*loaded.value);
    } else {
        m_historyError = loaded.error;
    }
    showHistory();
}

// Runs without waiting: the controller's list replaces m_saved and the rows are rebuilt before
// this returns.
void LessonPlansBulkDownloadScreen::loadSaved() {
    m_saved = m_container.read(bulkDownloadControllerProvider.controller())->listSavedBulkZips();
    showSaved();
}

// Loading takes precedence over an error, and an error over the figures, so old figures are never
// drawn beside either.
void LessonPlansBulkDownloadScreen::showStatus() {
    QVBoxLayout* column = bulkClearedBox(m_statusBox);
    if (m_statusLoading) {
        column->addWidget(new LinearProgress);
        return;
    }
    if (m_statusError) {
        bulkSectionError(column, *m_statusError, this, [this] { loadStatus(); });
        return;
    }
    const BulkDownloadStatus status = m_status.value_or(BulkDownloadStatus{});
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    tiles->addWidget(bulkFigureTile(u"Approved plans"_s, QString::number(status.totalApprovedPlans)), 1);
    tiles->addWidget(
        bulkFigureTile(u"Last download"_s, status.lastDownload ? status.lastDownload->displayTimestamp() : u"Never"_s),
        1);
    column->addLayout(tiles);
    // The box appears only if there has been a download; otherwise the tile above already reads
    // "Never".
    if (const std::optional<BulkDownloadEntry>& last = status.lastDownload) {
        auto* box = new QFrame;
        box->setFrameShape(QFrame::StyledPanel);
        auto* lines = new QVBoxLayout(box);
        auto* name = new ElidedLabel(last->fileName);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        lines->addWidget(name);
        lines->addWidget(Theme::label(
            u"%1 plan(s) · %2 · %3 %4"_s.arg(last->planCount).arg(last->fileSizeText, last->term, last->session),
            TextStyle::BodySmall, Theme::colors().onSurfaceVariant));
        column->addWidget(box);
    }
}

// Derives the whole section from the job and m_localError, so it can be called after any change to
// either. Inputs are locked exactly while the job runs.
void LessonPlansBulkDownloadScreen::showGenerate() {
    const BulkDownloadJob job = m_container.read(bulkDownloadControllerProvider);
    const bool running = job.phase == BulkJobPhase::Running;
    m_session->setEnabled(!running);
    m_term->setEnabled(!running);
    m_generate->setEnabled(!running);
    m_generate->setBusy(running);
    QVBoxLayout* column = bulkClearedBox(m_banners);
    if (running) {
        column->addWidget(new Banner(Banner::Kind::Info,
                                     u"Preparing %1 %2. You can leave this screen."_s.arg(job.term, job.session)));
    }
    // The local error does not depend on the phase and can stand beside a job's banner: pressing
    // Generate with an empty session after a finished job shows the error first, then "Saved" with
    // its button.
    if (m_localError) {
        column->addWidget(new Banner(Banner::Kind::Error, *m_localError));
    }
    if (job.phase == BulkJobPhase::Failed) {
        column->addWidget(new Banner(Banner::Kind::Error, job.error.value_or(u"Failed."_s)));
    }
    // Both the phase and a path are needed, because the button has to know which file to open.
    if (job.phase == BulkJobPhase::Done && job.path) {
        column->addWidget(new Banner(Banner::Kind::Success, u"Saved: "_s + job.fileName.value_or(QString())));
        auto* openButton = new StaffButton(u"Open ZIP"_s, u"folder_open"_s, false);
        openButton->setObjectName(u"openZipButton"_s);
        // The path is copied into the handler, since job is a local that ends with this method.
        connect(openButton, &QPushButton::clicked, this, [this, path = *job.path] { open(path); });
        column->addWidget(openButton, 0, Qt::AlignLeft);
    }
}

void LessonPlansBulkDownloadScreen::showSaved() {
    m_savedSection->setVisible(!m_saved.isEmpty());
    QVBoxLayout* column = bulkClearedBox(m_savedBox);
    for (const QString& path : std::as_const(m_saved)) {
        const QFileInfo file(path);
        // The file may have been removed since the list was read; -1 then leaves the size text
        // empty instead of showing 0 B.
        auto* row = new ListTile(file.fileName(), bulkZipSizeText(file.exists() ? file.size() : -1));
        row->setObjectName(u"savedRow"_s);
        row->setLeadingIcon(u"folder_zip"_s);
        auto* remove = new IconButton(u"delete"_s, u"Delete"_s);
        remove->setObjectName(u"deleteButton"_s);
        // Each row's handlers keep their own copy of the path, so they do not depend on m_saved,
        // which loadSaved replaces.
        connect(remove, &QAbstractButton::clicked, this, [this, path] { deleteSaved(path); });
        row->setTrailingWidget(remove);
        connect(row, &ListTile::clicked, this, [this, path] { open(path); });
        column->addWidget(row);
    }
}

// Shows exactly one of four things, tested in this order: a progress bar, an error with Retry, the
// hint for an empty history, or the rows.
void LessonPlansBulkDownloadScreen::showHistory() {
    QVBoxLayout* column = bulkClearedBox(m_historyBox);
    if (m_historyLoading) {
        column->addWidget(new LinearProgress);
        return;
    }
    if (m_historyError) {
        bulkSectionError(column, *m_historyError, this, [this] { loadHistory(); });
        return;
    }
    if (m_history.isEmpty()) {
        column->addWidget(new IconLabel(u"folder_zip"_s, Theme::colors().onSurfaceVariant, 40), 0, Qt::AlignHCenter);
        for (const QString& line : {u"No download history yet."_s, u"Generate the first ZIP above."_s}) {
            auto* label = Theme::label(line, TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
            label->setAlignment(Qt::AlignCenter);
            column->addWidget(label);
        }
        return;
    }
    for (const BulkDownloadEntry& entry : std::as_const(m_history)) {
        // The column is empty only before the first row, so dividers fall between rows: three
        // entries give three rows and two dividers.
        if (column->count() > 0) {
            column->addWidget(new Divider);
        }
        auto* row = new ListTile(entry.fileName, entry.term + u" · "_s + entry.session);
        row->setObjectName(u"historyRow"_s);
        // A history entry is shown without a local path, so there is nothing to open from here,
        // unlike the rows of showSaved.
        row->setClickable(false);
        row->setCaption(entry.displayTimestamp());
        auto* icon = new IconLabel(u"folder_zip"_s, Theme::colors().primary, 20);
        icon->setBackground(Theme::colors().secondaryContainer, 36, 8);
        row->setLeadingWidget(icon);
        auto* figures = new QWidget;
        auto* lines = new QVBoxLayout(figures);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        auto* count = Theme::label(QString::number(entry.planCount), TextStyle::TitleMedium);
        QFont bold = count->font();
        bold.setBold(true);
        count->setFont(bold);
        count->setAlignment(Qt::AlignRight);
        lines->addWidget(count);
        // Only a count of exactly 1 takes the singular; 0 reads "plans".
        auto* unit = Theme::label(entry.planCount == 1 ? u"plan"_s : u"plans"_s, TextStyle::BodySmall,
                                  Theme::colors().onSurfaceVariant);
        unit->setAlignment(Qt::AlignRight);
        lines->addWidget(unit);
        auto* size = Theme::label(entry.fileSizeText, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
        size->setAlignment(Qt::AlignRight);
        lines->addWidget(size);
        row->setTrailingWidget(figures);
        column->addWidget(row);
    }
}

// The width that counts is what remains inside the page padding. With 16 pixels on each side, a
// screen 492 wide leaves 460 and puts the fields side by side, while 491 leaves 459 and stacks
// them. Only the direction changes, so the fields keep their contents.
void LessonPlansBulkDownloadScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QMargins padding = staffPagePadding();
    m_inputs->setDirection(width() - padding.left() - padding.right() >= kBulkInputsRowWidth ? QBoxLayout::LeftToRight
                                                                                             : QBoxLayout::TopToBottom);
}

}  // namespace zorvi
