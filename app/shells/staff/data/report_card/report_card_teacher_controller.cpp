/*
 * Holds the state of the teacher's report-card form and runs its three server calls: loading a
 * student, submitting the card and rendering a preview. Field setters copy the state, change it
 * and publish the copy. loadStudent must succeed before submit or makePreview does anything,
 * because both stop at canSubmit(), which needs a loaded student. Both also send what payload()
 * builds, so a preview shows the data a submission would carry. Each server call raises its own
 * busy flag before waiting, then reads the state afresh before writing its outcome.
 */
#include "shells/staff/data/report_card/report_card_teacher_controller.h"

#include "core/api/readable_result.h"
#include "core/auth/auth_providers.h"
#include "core/platform/clock.h"
#include "core/platform/platform_providers.h"
#include "shells/staff/data/report_card/report_card_rules.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The fallback appears only when the error carries no message of its own, so a server's
// explanation wins over the fixed text.
QString errorText(const ApiError& error, const QString& fallback) {
    return error.message().isEmpty() ? fallback : error.message();
}

// The state without a loaded student.
void forgetStudent(ReportCardTeacherState& state) {
    // The picked `student` is left alone: loadStudent calls this while the pick still stands, and
    // submit clears the pick itself. Ratings, comment and preview are not touched either.
    state.loaded.reset();
    state.rows.clear();
    state.average = 0;
    state.timesPresent = state.timesOpened = state.numberInClass = 0;
}

}  // namespace

// Worked out on each call rather than stored, so it follows the two counts: 45 present out of 60
// opened gives 75.
double ReportCardTeacherState::attendance() const {
    return attendancePercent(timesPresent, timesOpened);
}

// `student` and `loaded` must both be set: a pick alone is not enough, since the counts and
// average arrive only with a finished load. Submit relies on this when it reads the student's name
// without a check.
bool ReportCardTeacherState::canSubmit() const {
    return canSubmitReportCard({busy(), student && loaded, comment, numberInClass, timesOpened});
}

ReportCardTeacherController::ReportCardTeacherController(Collaborators collaborators) : m_c(std::move(collaborators)) {
    ReportCardTeacherState initial;
    initial.nextTerm = m_c.today;
    setState(std::move(initial));
}

// A coroutine may resume after the controller was disposed, so the state is dropped then instead
// of being set.
void ReportCardTeacherController::publish(ReportCardTeacherState next) {
    if (!isDisposed()) {
        setState(std::move(next));
    }
}

void ReportCardTeacherController::chooseClass(const QString& className) {
    ReportCardTeacherState next = state();
    next.className = className;
    next.student.reset();
    // Without `loaded`, canSubmit() is false until loadStudent has finished for a student of the
    // new class.
    next.loaded.reset();
    next.ratings.clear();
    publish(std::move(next));
}

void ReportCardTeacherController::chooseStudent(const ClassStudent& student) {
    ReportCardTeacherState next = state();
    next.student = student;
    // The earlier load belonged to the previous pick, so submitting waits for a new one.
    next.loaded.reset();
    publish(std::move(next));
}

void ReportCardTeacherController::chooseNextTerm(const QDate& date) {
    ReportCardTeacherState next = state();
    next.nextTerm = date;
    publish(std::move(next));
}

void ReportCardTeacherController::rate(const QString& skill, qint64 rating) {
    ReportCardTeacherState next = state();
    setRating(next.ratings, skill, rating);
    publish(std::move(next));
}

void ReportCardTeacherController::setComment(const QString& comment) {
    ReportCardTeacherState next = state();
    next.comment = comment;
    publish(std::move(next));
}

void ReportCardTeacherController::setTeacherName(const QString& name) {
    ReportCardTeacherState next = state();
    next.teacherName = name;
    publish(std::move(next));
}

void ReportCardTeacherController::signatureUploaded() {
    ReportCardTeacherState next = state();
    next.info = u"Signature uploaded."_s;
    publish(std::move(next));
}

ReportCardSubmitInput ReportCardTeacherController::payload(const TermSession& term,
                                                           std::optional<qint64> staffId) const {
    const ReportCardTeacherState& s = state();
    const QString teacherName = s.teacherName.trimmed();
    return ReportCardSubmitInput{s.student ? s.student->id : 0,
                                 term.term,
                                 term.session,
                                 s.timesOpened,
                                 s.timesPresent,
                                 s.attendance(),
                                 s.ratings,
                                 s.comment.trimmed(),
                                 teacherName.isEmpty() ? u"Teacher"_s : teacherName,
                                 QString::number(staffId.value_or(0)),
                                 s.numberInClass,
                                 s.nextTerm.toString(u"yyyy-MM-dd"_s),
                                 s.average,
                                 0.0,
                                 0.0};
}

// Works in two calls, results first and then attendance, and marks the student loaded only when
// both succeed. A call made while something is busy returns without a message; a missing student
// or session leaves an error in the state.
QCoro::Task<> ReportCardTeacherController::loadStudent(std::optional<TermSession> term, AssessmentProfile profile) {
    if (state().busy()) {
        co_return;
    }
    ReportCardTeacherState next = state();
    if (!next.student) {
        next.error = u"Choose a class and a student first."_s;
        publish(std::move(next));
        co_return;
    }
    // An absent term becomes an empty one, so the check on the session covers both cases.
    const TermSession termSession = term.value_or(TermSession{});
    if (termSession.session.isEmpty()) {
        next.error = u"The current session is not set. Contact the school office."_s;
        publish(std::move(next));
        co_return;
    }
    // The coroutine holds a share of the controller, so `this` stays valid across the waits even
    // if the page lets go of it.
    const std::shared_ptr<ReportCardTeacherController> self = shared_from_this();
    const quint64 run = ++m_loadRun;
    const ClassStudent student = *next.student;
    next.loading = true;
    next.error.reset();
    next.info.reset();
    forgetStudent(next);
    // Ratings already on the scale survive a reload, the others fall back to the default. On a
    // scale of 1 to 5, a 4 stays and a 9 becomes 3.
    next.ratings = seededSkillRatings(next.ratings, profile);
    publish(std::move(next));
    // Checked after each wait, before the state is touched: the result is dropped if the
    // controller was disposed or a later load has taken a new number.
    const auto stale = [this, run] { return isDisposed() || run != m_loadRun; };

    QCoro::Task<ApiResult<QList<ResultRow>>> resultsCall =
        m_c.staff->listStudentResultRows(student.id, termSession.term, termSession.session);
    ApiResult<QList<ResultRow>> results;
    try {
        // An exception carried by the task is rethrown here. Turning it into a ClientError sends
        // it down the ordinary error path, which lowers `loading`; otherwise the form would stay
        // busy.
        results = co_await resultsCall;
    } catch (const std::exception& error) {
        results = ClientError{QString::fromStdString(error.what())};
    }
    if (stale()) {
        co_return;
    }
    if (const ApiError* error = results.errorIf()) {
        next = state();
        next.loading = false;
        next.error = errorText(*error, u"Could not load this student's results."_s);
        publish(std::move(next));
        co_return;
    }
    // The rows are held back until the attendance has arrived too, so the state never shows one
    // without the other.
    const QList<ResultRow> rows = results.data();
    QCoro::Task<ApiResult<ReportCardContext>> contextCall =
        readableResult(fetchReportCardContext(m_c.api, student.id, termSession.term, termSession.session));
    const ApiResult<ReportCardContext> context = co_await contextCall;
    if (stale()) {
        co_return;
    }
    // Read again because the comment, ratings or teacher's name may have been edited during the
    // wait; an older copy would undo those edits.
    next = state();
    next.loading = false;
    if (const ApiError* error = context.errorIf()) {
        next.error = errorText(*error, u"Could not work out attendance and class size for this student."_s);
        publish(std::move(next));
        co_return;
    }
    next.loaded = ReportCardTeacherState::Loaded{student.name, student.className, student.admissionNumber};
    next.rows = rows;
    next.average = averageTotal(rows, profile);
    next.numberInClass = context.data().numberInClass;
    next.timesPresent = context.data().timesPresent;
    next.timesOpened = context.data().timesSchoolOpened;
    publish(std::move(next));
}

// `term` and `profile` are taken by value because the coroutine may outlive the caller's objects;
// `profile` is still needed after the reply.
QCoro::Task<bool> ReportCardTeacherController::submit(TermSession term, std::optional<qint64> staffId,
                                                      AssessmentProfile profile) {
    if (!state().canSubmit()) {
        co_return false;
    }
    const std::shared_ptr<ReportCardTeacherController> self = shared_from_this();
    const ReportCardSubmitInput input = payload(term, staffId);
    // Copied before the wait, since success clears the student before the form is free again and
    // the message needs the name.
    const QString studentName = state().student->name;
    ReportCardTeacherState next = state();
    next.submitting = true;
    next.error.reset();
    next.info.reset();
    publish(std::move(next));
    QCoro::Task<ApiResult<Json>> call = m_c.staff->submitReportCard(input);
    const ApiResult<Json> result = co_await call;
    if (isDisposed()) {
        co_return false;
    }
    next = state();
    next.submitting = false;
    if (const ApiError* error = result.errorIf()) {
        // The form is kept as typed, so the teacher can submit again without loading the student
        // anew.
        next.error = errorText(*error, u"Could not submit the report card."_s);
        publish(std::move(next));
        co_return false;
    }
    next.info = u"Report card submitted for "_s + studentName + u". The head of the school will review it."_s;
    // With no student and nothing loaded, canSubmit() turns false, so the same card cannot be sent
    // twice in a row. Class, teacher's name and next term's date stay for the next student.
    next.student.reset();
    forgetStudent(next);
    next.comment.clear();
    const qint64 rating = defaultSkillRating(profile.skillScale);
    // The skills and their order are kept, only the values change: all become 3 if the scale holds
    // it, or 5 on a scale of 5 to 10.
    for (auto& entry : next.ratings) {
        entry.second = rating;
    }
    publish(std::move(next));
    co_return true;
}

QCoro::Task<> ReportCardTeacherController::makePreview(TermSession term, std::optional<qint64> staffId,
                                                       RenderPdf render) {
    if (!state().canSubmit()) {
        co_return;
    }
    const std::shared_ptr<ReportCardTeacherController> self = shared_from_this();
    const ReportCardSubmitInput input = payload(term, staffId);
    ReportCardTeacherState next = state();
    next.previewing = true;
    next.error.reset();
    next.info.reset();
    publish(std::move(next));
    QCoro::Task<std::optional<QByteArray>> call = render(input.toJson(), u"/results/report-card/preview"_s);
    const std::optional<QByteArray> bytes = co_await call;
    if (isDisposed()) {
        co_return;
    }
    next = state();
    next.previewing = false;
    // An empty document counts as a failure too. The previous preview and its name then stay in
    // the state.
    if (!bytes || bytes->isEmpty()) {
        next.error = u"Could not generate the preview."_s;
    } else {
        next.preview = *bytes;
        // The name comes from the input that was sent, not from the current pick, so it matches
        // the rendered card. Student 12 in "First Term" gives "preview_12_First_Term.pdf".
        next.previewName = reportCardPreviewName(input.studentId, input.term);
        next.info = u"Preview generated. Tap \"Download preview\" to save it."_s;
    }
    publish(std::move(next));
}

std::shared_ptr<ReportCardTeacherController> makeReportCardTeacherController(Ref& ref) {
    ReportCardTeacherController::Collaborators c;
    c.staff = ref.watch(staffRepositoryProvider);
    c.api = ref.watch(apiClientProvider);
    // The date is read once, at creation, and serves as next term's date until the teacher picks
    // another.
    c.today = ref.read(clockProvider)->now().date();
    return std::make_shared<ReportCardTeacherController>(std::move(c));
}

const ControllerProvider<ReportCardTeacherController> reportCardTeacherControllerProvider(
    &makeReportCardTeacherController, Lifetime::AutoDispose);

}  // namespace zorvi
