/*
 * Runs the exam authoring actions: creating, uploading, fetching the template, changing status and
 * essay visibility, and deleting. Each action coroutine returns at once while its own busy flag is
 * set, holds a shared pointer to the controller, raises the flag, awaits the repository and stops
 * if the controller was disposed meanwhile. The outcome and the lowered flag then go into the
 * shared ExamAuthoringState through update, and actions that touch the exam list call
 * examsChanged. The controller must be owned by a shared_ptr, since shared_from_this throws
 * otherwise.
 */
#include "shells/staff/data/teaching/exam_authoring_controller.h"

#include <QDir>
#include <QRegularExpression>
#include <cmath>
#include <exception>

#include "core/api/api_result.h"
#include "core/api/readable_result.h"
#include "core/format/json_fields.h"
#include "core/format/text_format.h"
#include "core/platform/file_dialog.h"
#include "core/platform/file_opener.h"
#include "core/platform/file_writer.h"
#include "core/platform/folders.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The number of error lines withWarnings lists before it sums up the rest.
constexpr int kShownWarnings = 5;

// Turns blank text into none, so that callers can supply a default with value_or.
std::optional<QString> trimmedOrNone(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

}  // namespace

// The two defaults differ on purpose of use: a missing term becomes "First Term", while a missing
// session stays empty, which createExam refuses and uploadPractice leaves out of the upload.
ExamTermSession ExamTermSession::fromSettings(const Json& settings) {
    const Json* term = presentField(settings, "current_term");
    const Json* session = presentField(settings, "current_session");
    return {term ? jsonValueAsText(*term) : u"First Term"_s, session ? jsonValueAsText(*session) : QString()};
}

// Returns a text only when it differs from the last one of its kind, so repeated calls with
// unchanged state flash once. A call with neither text clears the memory: "Done.", then nothing,
// then "Done." flashes twice, while "Done." two times running flashes once.
std::optional<ExamFlash> ExamFlashMemory::next(const std::optional<QString>& message,
                                               const std::optional<QString>& error) {
    if (!message && !error) {
        m_lastMessage.reset();
        m_lastError.reset();
        return std::nullopt;
    }
    // An error takes precedence over a message given with it. A repeated error returns none even
    // if the message beside it is new, and that message is not remembered, so it can still flash
    // once the error is gone.
    if (error) {
        if (error == m_lastError) {
            return std::nullopt;
        }
        m_lastError = error;
        return ExamFlash{*error, true};
    }
    if (message == m_lastMessage) {
        return std::nullopt;
    }
    m_lastMessage = message;
    return ExamFlash{*message, false};
}

// Uploads are offered for drafts only. Any status other than "draft" and "published", including
// one this code doesn't know, falls to the last case, where reopening is all that is offered.
ExamStatusControls ExamStatusControls::forExam(const CbtExam& exam) {
    if (exam.isDraft()) {
        return {.publish = true, .close = false, .reopen = false, .uploads = true};
    }
    if (exam.isPublished()) {
        return {.publish = false, .close = true, .reopen = true, .uploads = false};
    }
    return {.publish = false, .close = false, .reopen = true, .uploads = false};
}

ExamAuthoringController::ExamAuthoringController(Services services) : m_services(std::move(services)) {}

// Every state change here goes through this function. It copies the current state at the moment of
// the call, so changes made by other actions during a wait are kept, and does nothing after
// disposal. The change runs before update returns, which is why callers may capture locals by
// reference.
void ExamAuthoringController::update(const std::function<void(ExamAuthoringState&)>& change) {
    if (isDisposed()) {
        return;
    }
    ExamAuthoringState next = state();
    change(next);
    setState(std::move(next));
}

// Takes the busy flag as a pointer to member, so one function serves each action. Clearing both
// page texts in the same update keeps an earlier action's outcome from standing beside the new
// one.
void ExamAuthoringController::start(bool ExamAuthoringState::*busy) {
    update([busy](ExamAuthoringState& s) {
        s.*busy = true;
        s.pageMessage.reset();
        s.pageError.reset();
    });
}

// Does nothing when no callback was set. questionsOf names the exam whose questions were replaced
// or added to; it is none when only the exam list is concerned.
void ExamAuthoringController::examsChanged(std::optional<qint64> questionsOf) {
    if (m_services.examsChanged) {
        m_services.examsChanged(questionsOf);
    }
}

// None clears the choice. createExam later refuses to run until both the subject and the class are
// set.
void ExamAuthoringController::setCreateSubject(std::optional<QString> subject) {
    update([&subject](ExamAuthoringState& s) { s.createSubject = std::move(subject); });
}

void ExamAuthoringController::setCreateClass(std::optional<QString> className) {
    update([&className](ExamAuthoringState& s) { s.createClass = std::move(className); });
}

// uploadPractice reads this choice twice, before and after the file dialog, so a change made while
// the dialog is open takes effect.
void ExamAuthoringController::setPracticeSubject(std::optional<QString> subject) {
    update([&subject](ExamAuthoringState& s) { s.practiceSubject = std::move(subject); });
}

void ExamAuthoringController::setPracticeClass(std::optional<QString> className) {
    update([&className](ExamAuthoringState& s) { s.practiceClass = std::move(className); });
}

// The id is stored unchecked; selectedExam deals with one that is not in the list.
void ExamAuthoringController::selectExam(qint64 examId) {
    update([examId](ExamAuthoringState& s) { s.selectedExamId = examId; });
}

// Falls back to the first exam when no id is chosen or the chosen one is not in the list, as can
// happen for a just created exam until the list is reloaded. The result is none only for an empty
// list.
std::optional<CbtExam> ExamAuthoringController::selectedExam(const QList<CbtExam>& exams,
                                                             std::optional<qint64> selectedId) {
    if (exams.isEmpty()) {
        return std::nullopt;
    }
    if (selectedId) {
        for (const CbtExam& exam : exams) {
            if (exam.id == *selectedId) {
                return exam;
            }
        }
    }
    return exams.first();
}

// Joins the reply's message, or the fallback, with its "errors" entries as bullets. A reply that
// isn't an object is treated as having neither key, so the fallback stands alone.
QString ExamAuthoringController::withWarnings(const Json& reply, const QString& fallback) {
    const Json* message = reply.is_object() ? presentField(reply, "message") : nullptr;
    QString text = message ? jsonValueAsText(*message) : fallback;
    const Json* errors = reply.is_object() ? presentField(reply, "errors") : nullptr;
    if (!errors || !errors->is_array() || errors->empty()) {
        return text;
    }
    QStringList bullets;
    for (const Json& item : *errors) {
        if (bullets.size() == kShownWarnings) {
            break;
        }
        bullets.append(u"• "_s + jsonValueAsText(item));
    }
    text += u'\n' + bullets.join(u'\n');
    // With 8 errors five bullets are shown and more is 3, giving "…and 3 more."; with 5 or fewer
    // the line is left out.
    const qsizetype more = qsizetype(errors->size()) - kShownWarnings;
    if (more > 0) {
        text += u"\n…and "_s + QString::number(more) + u" more."_s;
    }
    return text;
}

// Text that doesn't read as a number counts as 0: " 12.5 " gives 12.5, "abc" gives 0.
double ExamAuthoringController::formReal(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // "inf" and "nan" read as numbers but cannot be written in a JSON body.
    return ok && std::isfinite(value) ? value : 0.0;
}

// The fallback is used only for text that isn't a whole number: with a fallback of 60, "45" gives
// 45 and "0" stays 0, while "45.5" and "1h" give 60.
qint64 ExamAuthoringController::formInteger(const QString& text, qint64 fallback) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : fallback;
}

// Splits at both kinds of slash whatever the platform: "C:\docs\paper.docx" and
// "/home/docs/paper.docx" both give "paper.docx". split returns at least one part, so last() has
// something to return.
QString ExamAuthoringController::uploadName(const QString& path) {
    static const QRegularExpression separators(u"[/\\\\]"_s);
    return path.split(separators).last();
}

// Returns none when the name is accepted, otherwise the text to show. Only the ending is judged,
// in any case: "Exam.DOCX" passes for "docx", while "notes.doc" is refused, and so is a bare
// "docx" because the dot is part of the test.
std::optional<QString> ExamAuthoringController::fileRefusal(const QString& name, const QStringList& extensions) {
    const QString lower = name.toLower();
    for (const QString& extension : extensions) {
        if (lower.endsWith(u'.' + extension.toLower())) {
            return std::nullopt;
        }
    }
    return u"Please choose a ."_s + extensions.join(u" or ."_s) + u" file. \""_s + name + u"\" is not one."_s;
}

// Gives a file, or none when the picker fails, the user cancels or the name is refused. Cancelling
// leaves the page texts alone; the other two replace the message with an error. The extensions are
// taken by value because the coroutine still needs them after the dialog closes.
QCoro::Task<std::optional<LocalFile>> ExamAuthoringController::pickFile(QStringList extensions) {
    // The coroutine frame itself holds only a plain this. The shared pointer keeps the controller
    // in memory until the frame ends, even if its owner lets go of it during the wait.
    const std::shared_ptr<ExamAuthoringController> self = shared_from_this();
    std::optional<PickedFile> picked;
    std::optional<QString> failure;
    try {
        QCoro::Task<std::optional<PickedFile>> choosing = m_services.dialog->openFile(u"Choose a file"_s, {});
        picked = co_await choosing;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure) {
        update([&failure](ExamAuthoringState& s) {
            s.pageMessage.reset();
            s.pageError = u"Could not open the file picker: "_s + *failure;
        });
        co_return std::nullopt;
    }
    if (!picked || picked->path.isEmpty() || isDisposed()) {
        co_return std::nullopt;
    }
    const QString name = uploadName(picked->path);
    if (std::optional<QString> refusal = fileRefusal(name, extensions)) {
        update([&refusal](ExamAuthoringState& s) {
            s.pageMessage.reset();
            s.pageError = std::move(refusal);
        });
        co_return std::nullopt;
    }
    co_return LocalFile{picked->path, name};
}

// Lowers the flag and stores the outcome in a single update, so no state is published with the
// action finished but its result missing. data() is read only once errorIf has returned null.
// warnings chooses whether the reply's "errors" are listed below the message.
void ExamAuthoringController::finishSend(bool ExamAuthoringState::*busy, const ApiResult<Json>& result,
                                         const QString& fallback, bool warnings) {
    update([&](ExamAuthoringState& s) {
        s.*busy = false;
        if (const ApiError* error = result.errorIf()) {
            s.pageError = error->message();
            return;
        }
        if (warnings) {
            s.pageMessage = withWarnings(result.data(), fallback);
            return;
        }
        const Json* message = result.data().is_object() ? presentField(result.data(), "message") : nullptr;
        s.pageMessage = message ? jsonValueAsText(*message) : fallback;
    });
}

// Reports through createError and createSuccess rather than the page texts, which is why it
// doesn't use start and finishSend. The checks come before the flag is raised, so their early
// returns leave nothing to undo.
QCoro::Task<> ExamAuthoringController::createExam(ExamCreateForm form, ExamTermSession current) {
    if (state().creating) {
        co_return;
    }
    const std::shared_ptr<ExamAuthoringController> self = shared_from_this();
    const ExamAuthoringState& now = state();
    if (!now.createSubject || !now.createClass) {
        update([](ExamAuthoringState& s) { s.createError = u"Select a subject and a class."_s; });
        co_return;
    }
    if (current.session.isEmpty()) {
        update([](ExamAuthoringState& s) { s.createError = u"The current session is not set in school settings."_s; });
        co_return;
    }
    // The choices are copied here, before the wait, so picking another subject meanwhile doesn't
    // alter the exam being created. A duration that can't be read becomes 60 minutes, an
    // unreadable mark 0.
    const CbtExamCreateInput input{*now.createSubject,
                                   *now.createClass,
                                   current.term,
                                   current.session,
                                   formInteger(form.duration, 60),
                                   formReal(form.total),
                                   formReal(form.cbtShare),
                                   formReal(form.essayShare),
                                   formReal(form.essayMax)};
    update([](ExamAuthoringState& s) {
        s.creating = true;
        s.createError.reset();
        s.createSuccess.reset();
    });
    QCoro::Task<ApiResult<qint64>> sending = readableResult(m_services.repository()->createCbtExam(input));
    const ApiResult<qint64> result = co_await sending;
    // update would do nothing after disposal, but examsChanged has no such check, so the coroutine
    // has to end here itself. The same holds after the waits of the other actions.
    if (isDisposed()) {
        co_return;
    }
    update([&result](ExamAuthoringState& s) {
        s.creating = false;
        if (const ApiError* error = result.errorIf()) {
            s.createError = error->message();
            return;
        }
        s.createSuccess = u"Exam created (ID: "_s + QString::number(result.data()) + u")."_s;
        s.selectedExamId = result.data();
    });
    // Asked of failures as well as successes, since mayHaveChanged gets the whole result and not
    // just the new id.
    if (mayHaveChanged(result)) {
        examsChanged();
    }
}

// The flag is raised only after a file is picked, so an open or cancelled dialog never shows as an
// upload in progress.
QCoro::Task<> ExamAuthoringController::uploadQuestions(qint64 examId) {
    if (state().uploadingQuestions) {
        co_return;
    }
    const std::shared_ptr<ExamAuthoringController> self = shared_from_this();
    QCoro::Task<std::optional<LocalFile>> picking = pickFile({u"docx"_s});
    std::optional<LocalFile> file = co_await picking;
    // The flag is tested again because a second call can get past the first test while the dialog
    // is open. Whichever call returns with a file first starts the upload; the other is dropped
    // here.
    if (!file || isDisposed() || state().uploadingQuestions) {
        co_return;
    }
    start(&ExamAuthoringState::uploadingQuestions);
    QCoro::Task<ApiResult<Json>> sending =
        readableResult(m_services.repository()->uploadCbtQuestions(examId, std::move(*file)));
    const ApiResult<Json> result = co_await sending;
    if (isDisposed()) {
        co_return;
    }
    finishSend(&ExamAuthoringState::uploadingQuestions, result, u"Questions uploaded."_s, true);
    if (mayHaveChanged(result)) {
        // Passes the exam's id, unlike the other actions, because this one affects the exam's
        // questions as well as the list.
        examsChanged(examId);
    }
}

// Follows the same steps as uploadQuestions, but takes a PDF, ignores any "errors" in the reply
// and reports no change of questions.
QCoro::Task<> ExamAuthoringController::uploadEssay(qint64 examId) {
    if (state().uploadingEssay) {
        co_return;
    }
    const std::shared_ptr<ExamAuthoringController> self = shared_from_this();
    QCoro::Task<std::optional<LocalFile>> picking = pickFile({u"pdf"_s});
    std::optional<LocalFile> file = co_await picking;
    if (!file || isDisposed() || state().uploadingEssay) {
        co_return;
    }
    start(&ExamAuthoringState::uploadingEssay);
    QCoro::Task<ApiResult<Json>> sending =
        readableResult(m_services.repository()->uploadCbtEssayPdf(examId, std::move(*file)));
    const ApiResult<Json> result = co_await sending;
    if (isDisposed()) {
        co_return;
    }
    finishSend(&ExamAuthoringState::uploadingEssay, result, u"Essay uploaded."_s, false);
    if (mayHaveChanged(result)) {
        examsChanged();
    }
}

// Checks the choices before opening the dialog, so the user isn't made to pick a file in vain. It
// doesn't call examsChanged, as a standalone practice is sent without an exam id.
QCoro::Task<> ExamAuthoringController::uploadPractice(PracticeForm form, ExamTermSession current) {
    if (state().uploadingPractice) {
        co_return;
    }
    const std::shared_ptr<ExamAuthoringController> self = shared_from_this();
    if (!state().practiceSubject || !state().practiceClass) {
        update([](ExamAuthoringState& s) { s.pageError = u"Select subject and class."_s; });
        co_return;
    }
    QCoro::Task<std::optional<LocalFile>> picking = pickFile({u"docx"_s});
    std::optional<LocalFile> file = co_await picking;
    if (!file || isDisposed() || state().uploadingPractice) {
        co_return;
    }
    // The choices are read again: they may have changed while the dialog was open.
    if (!state().practiceSubject || !state().practiceClass) {
        update([](ExamAuthoringState& s) { s.pageError = u"Select subject and class."_s; });
        co_return;
    }
    start(&ExamAuthoringState::uploadingPractice);
    // Typed text wins over the school settings: a blank term with a current term of "First Term"
    // sends "First Term", while a typed "Second Term" replaces it.
    PracticeUpload upload{*state().practiceSubject,
                          *state().practiceClass,
                          trimmedOrNone(form.term).value_or(current.term),
                          trimmedOrNone(form.session).value_or(current.session),
                          formInteger(form.duration, 60),
                          std::move(*file)};
    // Both fields hold a value at this point, as they were just filled from strings. An empty one,
    // left when form and settings are both blank, is turned into none.
    if (upload.term->isEmpty()) {
        upload.term.reset();
    }
    if (upload.session->isEmpty()) {
        upload.session.reset();
    }
    QCoro::Task<ApiResult<Json>> sending =
        readableResult(m_services.repository()->uploadStandalonePractice(std::move(upload)));
    const ApiResult<Json> result = co_await sending;
    if (isDisposed()) {
        co_return;
    }
    finishSend(&ExamAuthoringState::uploadingPractice, result, u"Standalone questions uploaded."_s, true);
}

// Fetches the bytes, writes them to the program's private folder and opens the file there. Each
// step runs only if the one before succeeded, so an empty reply is refused before it can replace a
// template saved earlier.
QCoro::Task<> ExamAuthoringController::downloadTemplate() {
    if (state().downloadingTemplate) {
        co_return;
    }
    const std::shared_ptr<ExamAuthoringController> self = shared_from_this();
    start(&ExamAuthoringState::downloadingTemplate);
    QCoro::Task<ApiResult<QByteArray>> fetching = readableResult(m_services.repository()->cbtQuestionsTemplateBytes());
    ApiResult<QByteArray> result = co_await fetching;
    if (isDisposed()) {
        co_return;
    }
    // Each failure after start must leave through this lambda, or the flag would stay raised and
    // block later downloads.
    const auto fail = [this](QString text) {
        update([&text](ExamAuthoringState& s) {
            s.downloadingTemplate = false;
            s.pageError = std::move(text);
        });
    };
    if (const ApiError* error = result.errorIf()) {
        fail(error->message().isEmpty() ? u"Could not download the template."_s : error->message());
        co_return;
    }
    if (result.data().isEmpty()) {
        fail(u"The server returned an empty template."_s);
        co_return;
    }
    // The program's own folder, closed to other users: under the shared temporary folder another local user
    // could plant a link at this predictable path and have the download overwrite its target.
    const std::optional<QString> folder =
        m_services.folders->privateTempSubfolder(QString::fromLatin1(kTemplateFolder));
    if (!folder) {
        fail(u"Could not save the template: the program's private folder cannot be used."_s);
        co_return;
    }
    const QString path = QDir(*folder).filePath(QString::fromLatin1(kTemplateName));
    // The bytes are moved out of result, so it must not be read after this line. The wait yields
    // an error text, or none on success.
    QCoro::Task<std::optional<QString>> writing = saveFileInBackground(path, std::move(result).data());
    const std::optional<QString> failure = co_await writing;
    if (isDisposed()) {
        co_return;
    }
    if (failure) {
        fail(u"Could not save the template: "_s + *failure);
        co_return;
    }
    // Failing to open the file is not treated as an error: it has been saved, so the message gives
    // its path instead.
    const bool opened = m_services.opener->openFile(path);
    update([opened, &path](ExamAuthoringState& s) {
        s.downloadingTemplate = false;
        s.pageMessage =
            opened ? u"Template opened. Save a copy from your Word app, fill it in, then upload it here."_s
                   : u"Template saved to "_s + QDir::toNativeSeparators(path) + u". Open it with a Word app."_s;
    });
}

// One flag covers all three changes, so a second status change can't start while the first is
// under way.
QCoro::Task<> ExamAuthoringController::changeStatus(qint64 examId, ExamStatusChange change) {
    if (state().changingStatus) {
        co_return;
    }
    const std::shared_ptr<ExamAuthoringController> self = shared_from_this();
    start(&ExamAuthoringState::changingStatus);
    const std::shared_ptr<const StaffRepository> repository = m_services.repository();
    // Any value other than Publish and Close reopens the exam, so a new kind of change needs its
    // own branch here.
    QCoro::Task<ApiResult<Json>> sending =
        readableResult(change == ExamStatusChange::Publish ? repository->publishCbtExam(examId)
                       : change == ExamStatusChange::Close ? repository->closeCbtExam(examId)
                                                           : repository->reopenCbtExam(examId));
    const ApiResult<Json> result = co_await sending;
    if (isDisposed()) {
        co_return;
    }
    finishSend(&ExamAuthoringState::changingStatus, result, u"Done."_s, false);
    // Called after a failure too, without asking mayHaveChanged, so the owner can bring the shown
    // status back in line with the server.
    examsChanged();
}

// Asks for the opposite of the flag in the exam passed in. That flag reads as true when the server
// left it out, so the first toggle then asks to hide the paper.
QCoro::Task<> ExamAuthoringController::toggleEssay(CbtExam exam) {
    if (state().togglingEssay) {
        co_return;
    }
    const std::shared_ptr<ExamAuthoringController> self = shared_from_this();
    start(&ExamAuthoringState::togglingEssay);
    QCoro::Task<ApiResult<bool>> sending =
        readableResult(m_services.repository()->setCbtEssayVisibility(exam.id, !exam.essayEnabled));
    const ApiResult<bool> result = co_await sending;
    if (isDisposed()) {
        co_return;
    }
    update([&result](ExamAuthoringState& s) {
        s.togglingEssay = false;
        if (const ApiError* error = result.errorIf()) {
            s.pageError = error->message();
            return;
        }
        // What the server says it now is, not what was asked for.
        s.pageMessage = result.data() ? u"Essay paper is now visible to students."_s
                                      : u"Essay paper is now hidden from students."_s;
    });
    examsChanged();
}

// Only raises the question; deleteExam doesn't test the flag itself, so the caller must wait for
// the answer.
void ExamAuthoringController::askDelete() {
    update([](ExamAuthoringState& s) { s.confirmingDelete = true; });
}

void ExamAuthoringController::cancelDelete() {
    update([](ExamAuthoringState& s) { s.confirmingDelete = false; });
}

// Lowers the confirmation whatever the outcome, so another try after a failure has to be confirmed
// again.
QCoro::Task<> ExamAuthoringController::deleteExam(qint64 examId) {
    if (state().deleting) {
        co_return;
    }
    const std::shared_ptr<ExamAuthoringController> self = shared_from_this();
    start(&ExamAuthoringState::deleting);
    QCoro::Task<ApiResult<Json>> sending = readableResult(m_services.repository()->deleteCbtExam(examId));
    const ApiResult<Json> result = co_await sending;
    if (isDisposed()) {
        co_return;
    }
    const ApiError* error = result.errorIf();
    // Deleted by someone else meanwhile: the exam is gone either way.
    const bool gone = !error || error->message().toLower().contains(u"already deleted"_s);
    // gone is true whenever error is null, so the pointer is set in the one branch that uses it.
    // Clearing the selection makes selectedExam fall back to the first exam left.
    update([error, gone](ExamAuthoringState& s) {
        s.deleting = false;
        s.confirmingDelete = false;
        if (!gone) {
            s.pageError = error->message();
            return;
        }
        s.pageMessage = u"Exam deleted."_s;
        s.selectedExamId.reset();
    });
    // An "already deleted" reply is still an error result, so gone is tested on its own: the exam
    // has to leave the list in that case as well.
    if (gone || mayHaveChanged(result)) {
        examsChanged();
    }
}

}  // namespace zorvi
