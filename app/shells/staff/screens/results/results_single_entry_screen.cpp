/*
 * Lets staff enter one student's scores for a subject in the current term, and export that
 * student's report as CSV. Class, student and subject picks decide which row loadRow fetches; the
 * row then lives in m_row, is edited through m_fields and is sent by save. Changing a pick drops
 * the open row, so the scores on screen belong to the current selection. Container subscriptions
 * feed the term, roster, profile and saving state into members, and updateActions derives the
 * buttons from those. Loading, saving and exporting are coroutines that check after waiting
 * whether the pane still exists.
 */
#include "shells/staff/screens/results/results_single_entry_screen.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/api/api_client.h"
#include "core/api/endpoints.h"
#include "core/auth/auth_providers.h"
#include "core/desktop/desktop_providers.h"
#include "core/platform/platform_providers.h"
#include "core/sync/outbox_repository.h"
#include "core/sync/sync_providers.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/drop_down.h"
#include "core/ui/theme.h"
#include "shells/shared/utils/document_opener.h"
#include "shells/staff/data/results/results_analysis.h"
#include "shells/staff/data/results/results_exports.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/screens/results/results_batch_entry_screen.h"
#include "shells/staff/screens/results/score_fields.h"
#include "shells/staff/screens/results/term_session_pages.h"
#include "shells/staff/widgets/picker_slot.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

// ---- the pane ----------------------------------------------------------------------------------------------

namespace {

// The card is returned without a parent, and the caller hands it over by adding it to a layout.
// The title goes in first, which watchClass counts on when it inserts a banner right after it.
Card* titledCard(const QString& title, const QString& name) {
    auto* card = new Card;
    card->setObjectName(name);
    card->setSpacing(12);
    card->contentLayout()->addWidget(Theme::label(title, TextStyle::TitleMedium));
    return card;
}

}  // namespace

// Widgets are built first and the container is listened to last, because the callbacks write to
// the slots, the banner and the buttons and need them to exist.
ResultsSingleEntryScreen::ResultsSingleEntryScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ResultsSingleEntryScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new TermSessionPages(m_container);
    outer->addWidget(m_pages);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(staffPagePadding());
    column->setSpacing(12);
    m_sessionBanner =
        new Banner(Banner::Kind::Warning,
                   u"The current session has not been set. Contact the school office before entering scores."_s);
    column->addWidget(m_sessionBanner);

    Card* select = titledCard(u"Select student"_s, u"selectStudentCard"_s);
    m_classSlot = new PickerSlot(u"Class"_s);
    m_classSlot->setObjectName(u"classSlot"_s);
    connect(m_classSlot, &PickerSlot::picked, this, &ResultsSingleEntryScreen::chooseClass);
    select->contentLayout()->addWidget(m_classSlot);
    m_studentSlot = new PickerSlot(u"Student"_s);
    m_studentSlot->setObjectName(u"studentSlot"_s);
    // The student is taken by position, not by name, so two pupils with the same name stay
    // distinct. This works because showRoster lists the names in m_roster order; the range check
    // covers an index with no roster entry, such as -1.
    connect(m_studentSlot->dropDown(), &DropDown::activated, this, [this](int index, const QString&) {
        if (index >= 0 && index < m_roster.size()) {
            chooseStudent(m_roster[index].id);
        }
    });
    // Invalidating the provider is enough to retry, since the new roster arrives through
    // m_rosterWatch. With no class chosen there is no roster to ask for.
    connect(m_studentSlot, &PickerSlot::retryRequested, this, [this] {
        if (m_className) {
            m_container.invalidate(classRosterProvider(*m_className));
        }
    });
    select->contentLayout()->addWidget(m_studentSlot);
    m_subjectSlot = new PickerSlot(u"Subject"_s);
    m_subjectSlot->setObjectName(u"subjectSlot"_s);
    connect(m_subjectSlot, &PickerSlot::picked, this, &ResultsSingleEntryScreen::chooseSubject);
    select->contentLayout()->addWidget(m_subjectSlot);
    m_load = new Button(u"download"_s, u"Load current score"_s, Button::Variant::Tonal);
    m_load->setObjectName(u"loadScoreButton"_s);
    connect(m_load, &QPushButton::clicked, this, [this] { loadRow(); });
    select->contentLayout()->addWidget(m_load, 0, Qt::AlignLeft);
    column->addWidget(select);

    m_entryCard = titledCard(u"Enter scores"_s, u"enterScoresCard"_s);
    m_entrySubtitle = Theme::label(QString(), TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    m_entryCard->contentLayout()->addWidget(m_entrySubtitle);
    // A layout of its own keeps the place between the subtitle and the save button, so setRow can
    // delete and recreate the score fields without reordering the card.
    m_entryFields = new QVBoxLayout;
    m_entryFields->setContentsMargins(0, 0, 0, 0);
    m_entryCard->contentLayout()->addLayout(m_entryFields);
    m_save = new Button(u"save"_s, u"Save score"_s, Button::Variant::Filled);
    m_save->setObjectName(u"saveScoreButton"_s);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    m_entryCard->contentLayout()->addWidget(m_save, 0, Qt::AlignLeft);
    // The card stays hidden until setRow receives a row.
    m_entryCard->hide();
    column->addWidget(m_entryCard);

    Card* exportCard = titledCard(u"Export student report"_s, u"exportReportCard"_s);
    auto* exportText = Theme::label(
        u"CSV of this student's subjects for the current term, with average, class average, highest in class and position."_s,
        TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    exportText->setWordWrap(true);
    exportCard->contentLayout()->addWidget(exportText);
    m_export = new Button(u"file_download"_s, u"Export report"_s, Button::Variant::Outlined);
    m_export->setObjectName(u"exportReportButton"_s);
    connect(m_export, &QPushButton::clicked, this, [this] { exportStudentReport(); });
    exportCard->contentLayout()->addWidget(m_export, 0, Qt::AlignLeft);
    column->addWidget(exportCard);
    column->addStretch(1);
    scroll->setWidget(content);
    m_pages->setContent(scroll);

    // The desktop's pull-to-refresh.
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    // The shortcut fires only while the focus is in this pane or one of its children, so it does
    // not take the refresh key from the rest of the window.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { reloadStaffReference(m_container, m_className); });

    m_classesWatch = listStaffClasses(m_container, m_classSlot, m_className);
    m_subjectsWatch = listMySubjects(m_container, m_subjectSlot, m_subject);
    // m_saving is set here and nowhere else: save() only calls the controller, and the save button
    // follows the phase that the controller reports.
    m_phaseWatch = m_container.listen(
        resultSingleControllerProvider,
        [this](const ResultSinglePhase& phase) {
            m_saving = phase == ResultSinglePhase::saving;
            updateActions();
        },
        true);
    m_termWatch = m_container.listen(
        currentTermSessionProvider, [this](const AsyncValue<TermSession>& next) { showTermSession(next); }, true);
    updateActions();
}

// Empty both while the term is unknown and when the school has set no session, so callers need a
// single isEmpty() check to refuse work.
QString ResultsSingleEntryScreen::session() const {
    return m_termSession ? m_termSession->session : QString();
}

QString ResultsSingleEntryScreen::term() const {
    return m_termSession ? m_termSession->term : QString();
}

// Without a class there is no provider to read, so the default profile stands in.
AssessmentProfile ResultsSingleEntryScreen::profile() const {
    if (!m_className) {
        return defaultAssessmentProfile();
    }
    return profileOf(m_container.read(assessmentProfileProvider(*m_className)));
}

// Looks the chosen id up in the roster held now, so the result is empty if nothing is chosen or
// the id is not listed. The export depends on this lookup, while loading a score needs only
// m_studentId.
std::optional<ClassStudent> ResultsSingleEntryScreen::student() const {
    for (const ClassStudent& s : m_roster) {
        if (m_studentId && s.id == *m_studentId) {
            return s;
        }
    }
    return std::nullopt;
}

QString ResultsSingleEntryScreen::entrySubtitle() const {
    return m_entrySubtitle->text();
}

void ResultsSingleEntryScreen::showTermSession(const AsyncValue<TermSession>& value) {
    // A failed or reloading term keeps the one already shown for the fields that read it.
    if (std::optional<TermSession> known = m_pages->showTermSession(value)) {
        m_termSession = std::move(known);
        m_sessionBanner->setVisible(m_termSession->session.isEmpty());
    }
    updateActions();
}

// Only a value without an error replaces m_roster. While loading or after an error the slot shows
// that state but the previous list stays, so student() can still find the chosen pupil.
void ResultsSingleEntryScreen::showRoster(const AsyncValue<QList<ClassStudent>>& roster) {
    if (roster.hasValue() && !roster.hasError()) {
        m_roster = roster.value();
        QStringList names;
        for (const ClassStudent& s : m_roster) {
            names.append(s.name);
        }
        m_studentSlot->showItems(names, std::nullopt);
        // showItems was given no selection, so the chosen student is selected again after a roster
        // reload.
        if (const std::optional<ClassStudent> chosen = student()) {
            m_studentSlot->dropDown()->setCurrentIndex(int(m_roster.indexOf(*chosen)));
        }
    } else if (roster.hasError()) {
        m_studentSlot->showError(roster.error());
    } else {
        m_studentSlot->showLoading();
    }
    updateActions();
}

// Moves the roster list, the fallback banner and the profile subscription to the current class.
// chooseClass calls it after updating m_className and clearing the student.
void ResultsSingleEntryScreen::watchClass() {
    // The old subscriptions go first, so that a late update for the previous class cannot fill the
    // new class's roster or change its score columns.
    m_rosterWatch = {};
    m_profileWatch = {};
    delete m_profileFallback;
    m_roster.clear();
    if (!m_className) {
        m_studentSlot->clear();
        return;
    }
    m_rosterWatch = m_container.listen(
        classRosterProvider(*m_className), [this](const AsyncValue<QList<ClassStudent>>& next) { showRoster(next); },
        true);
    m_profileFallback = new ProfileFallbackBanner(m_container, *m_className);
    // Position 0 holds the card title, so 1 puts the banner under the title and above the
    // subtitle.
    m_entryCard->contentLayout()->insertWidget(1, m_profileFallback);
    m_profileWatch = m_container.listen(
        assessmentProfileProvider(*m_className),
        [this](const AsyncValue<AssessmentProfile>& next) {
            // Fields exist only while a row is open; a profile that arrives earlier is picked up
            // by setRow through profile().
            if (m_fields) {
                m_fields->setProfile(profileOf(next));
            }
        },
        false);
}

void ResultsSingleEntryScreen::chooseClass(const QString& className) {
    // Picking the same class again changes nothing, so the student and any scores being typed are
    // kept.
    if (m_className == className) {
        return;
    }
    m_className = className;
    m_classSlot->dropDown()->setCurrentText(className);
    // The student and the row are cleared before watchClass, so the new roster is not searched for
    // a pupil of the old class and no old score fields remain under the new profile.
    m_studentId.reset();
    setRow(std::nullopt);
    watchClass();
    updateActions();
}

void ResultsSingleEntryScreen::chooseStudent(qint64 studentId) {
    m_studentId = studentId;
    setRow(std::nullopt);
    updateActions();
}

// Unlike chooseClass this has no check for an unchanged value, so picking the same subject again
// also closes the open row.
void ResultsSingleEntryScreen::chooseSubject(const QString& subject) {
    m_subject = subject;
    m_subjectSlot->dropDown()->setCurrentText(subject);
    setRow(std::nullopt);
    updateActions();
}

// The one place that opens, replaces or closes the entry form. Passing nullopt discards unsaved
// edits and hides the card; passing a row builds new fields, because the old ones were made for
// another row and profile.
void ResultsSingleEntryScreen::setRow(std::optional<ResultRow> row) {
    m_row = std::move(row);
    if (m_fields) {
        delete m_fields;
        m_fields = nullptr;
    }
    if (m_row) {
        m_fields = new ScoreFieldsPublic(*m_row, profile());
        m_fields->setObjectName(u"singleScoreFields"_s);
        // Each edit is copied back into m_row, so save() sends what is on screen without asking
        // the fields.
        connect(m_fields, &ScoreFieldsPublic::rowChanged, this, [this](const ResultRow& changed) { m_row = changed; });
        m_entryFields->addWidget(m_fields);
        // Student "Ann" with subject "Maths" gives "Ann · Maths".
        const std::optional<ClassStudent> chosen = student();
        QString subtitle = chosen ? chosen->name : QString();
        if (m_subject) {
            subtitle += u" · "_s + *m_subject;
        }
        m_entrySubtitle->setText(subtitle);
    }
    m_entryCard->setVisible(m_row.has_value());
}

// Has to be called after a change to the selection, the term or one of the busy flags, as the
// buttons do not update themselves. Saving depends only on m_saving, because the save button is
// hidden with its card when there is no row.
void ResultsSingleEntryScreen::updateActions() {
    const bool sessionSet = !session().isEmpty();
    m_load->setEnabled(m_studentId && m_subject && !m_loading && sessionSet);
    m_load->setBusy(m_loading);
    m_save->setEnabled(!m_saving);
    m_save->setBusy(m_saving);
    m_export->setEnabled(m_className && m_studentId && sessionSet && !m_exporting);
    m_export->setBusy(m_exporting);
    m_export->setText(m_exporting ? u"Exporting…"_s : u"Export report"_s);
}

// Opens the entry form with the newest known scores: a row waiting in the outbox first, then the
// server's row, then a new one.
QCoro::Task<> ResultsSingleEntryScreen::loadRow() {
    if (!m_studentId || !m_subject || !m_className || m_loading) {
        co_return;
    }
    if (session().isEmpty()) {
        showResultsMessage(this, u"The current session is not loaded yet. Check your connection and try again."_s,
                           false);
        co_return;
    }
    // The pane may be deleted while the coroutine is suspended. Everything needed later is
    // therefore copied into locals, and members are touched again only once self has been checked.
    QPointer<ResultsSingleEntryScreen> self(this);
    const qint64 studentId = *m_studentId;
    const QString subject = *m_subject;
    const QString termText = term();
    const QString sessionText = session();
    m_loading = true;
    updateActions();
    const std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    const std::shared_ptr<OutboxRepository> outbox = m_container.read(outboxRepositoryProvider);
    const QString owner = m_container.read(outboxOwnerProvider);
    const QString className = *m_className;
    // A save of this student still waiting in the outbox (from this pane or the whole class) is newer than
    // the server's row; it is read first, so a save delivered meanwhile is found in one or the other.
    std::optional<ResultRow> waiting;
    // Starts as a successful empty list and is replaced by either the reply or the caught error.
    ApiResult<QList<ResultRow>> result{QList<ResultRow>()};
    try {
        auto reading = waitingScoreRows(outbox, owner, className, subject, termText, sessionText, {studentId});
        const QHash<qint64, ResultRow> queued = co_await reading;
        if (queued.contains(studentId)) {
            waiting = queued.value(studentId);
        }
        auto fetching = repository->fetchClassScores(className, subject, termText, sessionText);
        result = co_await fetching;
    } catch (const std::exception& e) {
        // An unreadable reply (or outbox) ends the load like any failure.
        result = ApiResult<QList<ResultRow>>(ClientError{QString::fromUtf8(e.what())});
    }
    if (!self) {
        co_return;
    }
    // Failures reach this line too, since the handler above turns exceptions into a result;
    // otherwise the load button would stay busy.
    m_loading = false;
    updateActions();
    if (const ApiError* error = result.errorIf()) {
        showResultsMessage(this, error->message(), false);
        co_return;
    }
    // A reply for a selection the teacher has left is dropped.
    if (m_studentId != studentId || m_subject != subject) {
        co_return;
    }
    // The server's rows count only when nothing is waiting. If student 7 has a queued row and a
    // server row, the queued one is shown; with neither, the form opens on a row carrying just the
    // id, subject, term and session.
    std::optional<ResultRow> found = waiting;
    for (const ResultRow& row : result.data()) {
        if (!found && row.studentId == studentId) {
            found = row;
        }
    }
    setRow(found.value_or(
        ResultRow{.studentId = studentId, .subject = subject, .term = termText, .session = sessionText}));
}

QCoro::Task<> ResultsSingleEntryScreen::save() {
    if (!m_row) {
        co_return;
    }
    QPointer<ResultsSingleEntryScreen> self(this);
    const std::shared_ptr<ResultSingleController> controller =
        m_container.read(resultSingleControllerProvider.controller());
    auto saving = controller->saveRow(*m_row);
    const ResultsSaveReport report = co_await saving;
    if (!self) {
        co_return;
    }
    // A queued save counts as kept, like a delivered one, and closes the form. With any other
    // status the row stays open, so the typed scores are not lost.
    const bool kept = report.status == ResultsSaveStatus::delivered || report.status == ResultsSaveStatus::queued;
    showResultsMessage(this, report.message, !kept);
    if (kept) {
        setRow(std::nullopt);
    }
}

// Fetches the student's results and the class performance, computes the figures and writes the CSV
// to the documents subfolder. The student must be found in the roster, because the report needs
// the name as well as the id.
QCoro::Task<> ResultsSingleEntryScreen::exportStudentReport() {
    const std::optional<ClassStudent> chosen = student();
    if (!chosen || !m_className || m_exporting) {
        co_return;
    }
    if (session().isEmpty()) {
        showResultsMessage(this, u"The current session is not set. Cannot build the report."_s, true);
        co_return;
    }
    QPointer<ResultsSingleEntryScreen> self(this);
    // The student, class, term and profile are fixed before the first wait, so picking someone
    // else during the export cannot mix two pupils in one report.
    const StudentReportSubject who{chosen->id, chosen->name, *m_className, term(), session()};
    const AssessmentProfile classProfile = profile();
    const std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    const std::shared_ptr<Folders> folders = m_container.read(foldersProvider);
    // The shared pointers are held by the coroutine itself, which keeps the opener and folders
    // alive across the waits.
    const std::shared_ptr<FileOpener> opener = m_container.read(fileOpenerProvider);
    const std::shared_ptr<Clock> clock = m_container.read(clockProvider);
    m_exporting = true;
    updateActions();

    auto studentRequest =
        api->get(Endpoints::resultsStudent(who.studentId) + u"?term="_s + Endpoints::encodeQueryValue(who.term) +
                 u"&session="_s + Endpoints::encodeQueryValue(who.session));
    // Both calls are made before the first wait, and the replies are then collected in turn.
    auto classRequest = api->get(classPerformancePath(who.className, who.term, who.session));
    const ApiResult<Json> studentReply = co_await studentRequest;
    const ApiResult<Json> classReply = co_await classRequest;
    if (!self) {
        co_return;
    }
    // Ends the busy state on the error and normal paths alike. It checks self again, so it can
    // follow the message calls.
    const auto finish = [&self] {
        if (self) {
            self->m_exporting = false;
            self->updateActions();
        }
    };
    if (const ApiError* error = studentReply.errorIf()) {
        showResultsMessage(this, error->message(), true);
        finish();
        co_return;
    }
    std::optional<QString> failure;
    QString path;
    try {
        const QList<Json> subjects = studentResultSubjects(studentReply.data());
        // A failed class request does not stop the export: the figures are then computed without a
        // class body. Only a failed student request ends it early.
        const std::optional<Json> classBody =
            classReply.isSuccess() ? std::optional<Json>(classReply.data()) : std::nullopt;
        const StudentReportFigures figures = studentReportFigures(who.studentId, subjects, classBody);
        const CsvWriter csv = studentReportCsv(who, subjects, figures, classProfile);
        const std::optional<QString> folder = folders->documentsSubfolder(QString(kResultsExportFolder));
        if (!folder) {
            failure = u"the documents folder cannot be written."_s;
        } else {
            // The path is kept outside the try block because the outcome message needs it after
            // the write.
            path = QDir(*folder).filePath(studentReportFileName(clock->now(), who));
            auto writing = writeFileInBackground(path, csv.toUtf8());
            failure = co_await writing;
        }
    } catch (const std::exception& e) {
        // An exception while reading the replies or building the CSV becomes the failure text, so
        // the code below still reports it and clears the busy state.
        failure = QString::fromUtf8(e.what());
    }
    if (!self) {
        co_return;
    }
    showExportOutcome(this, *opener, failure, path, u"Student report exported."_s);
    finish();
}

}  // namespace zorvi
