/*
 * Holds the choices on the appraisal screen and runs its two long jobs, uploading a category's
 * scores from a CSV file and generating the report. Both need an appraiser and an appraisee, and
 * the report also needs an overall possible total other than 0, which arrives with an upload. Each
 * job sets its own busy field before its first request and clears it on the way out, unless the
 * controller is disposed by then. Messages for failures and unmet conditions go to the banner,
 * while successes are returned to the caller.
 */
#include "shells/staff/data/admin/appraisal_home_controller.h"

#include "core/api/readable_result.h"
#include "core/platform/file_dialog.h"
#include "shells/staff/data/admin/appraisal_rules.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Text of spaces alone counts as nothing typed, which decides in generateReport whether a failed
// save matters: "  " gives none, " Good " gives "Good".
std::optional<QString> appraisalTextOrNone(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Every message counts as new, even one that repeats the last, so that the screen shows it again.
void setBanner(AppraisalHomeState& state, QString message) {
    state.banner = std::move(message);
    // The count makes two states with the same banner text compare unequal.
    ++state.messagesShown;
}

AppraisalHomeState appraisalStartState() {
    AppraisalHomeState start;
    // first() needs a non-empty list, which the fixed categories give.
    start.category = appraisalCategories().first();
    return start;
}

}  // namespace

AppraisalHomeController::AppraisalHomeController(std::shared_ptr<const StaffRepository> repository)
    : Controller(appraisalStartState()), m_repository(std::move(repository)) {}

void AppraisalHomeController::publish(AppraisalHomeState next) {
    if (!isDisposed()) {
        setState(std::move(next));
    }
}

void AppraisalHomeController::selectAppraiser(qint64 id) {
    AppraisalHomeState next = state();
    next.appraiserId = id;
    publish(std::move(next));
}

void AppraisalHomeController::selectAppraisee(qint64 id) {
    AppraisalHomeState next = state();
    next.appraiseeId = id;
    publish(std::move(next));
}

void AppraisalHomeController::chooseCategory(const QString& category) {
    // A text outside the fixed list is ignored without a message, which keeps the state's category
    // one of the known ones.
    if (state().uploadingCategory || !appraisalCategories().contains(category)) {
        return;
    }
    AppraisalHomeState next = state();
    next.category = category;
    publish(std::move(next));
}

// More than a test: a missing choice also puts a message in the banner. A true result lets the
// callers dereference both ids.
bool AppraisalHomeController::pairChosen() {
    if (state().appraiserId && state().appraiseeId) {
        return true;
    }
    AppraisalHomeState next = state();
    setBanner(next, u"Select both the appraiser and the appraisee first."_s);
    publish(std::move(next));
    return false;
}

QCoro::Task<std::optional<QString>> AppraisalHomeController::uploadFor(std::shared_ptr<FileDialog> dialog,
                                                                       QString category, TermSession term) {
    const std::shared_ptr<AppraisalHomeController> self = shared_from_this();
    // The order matters: while an upload runs, the call ends before pairChosen() can put up a
    // message.
    if (state().uploadingCategory || !pairChosen()) {
        co_return std::nullopt;
    }
    std::optional<PickedFile> picked;
    bool pickerFailed = false;
    try {
        QCoro::Task<std::optional<PickedFile>> picking = dialog->openFile(u"Choose filled CSV"_s, {u"csv"_s});
        picked = co_await picking;
    } catch (const std::exception&) {
        pickerFailed = true;
    }
    if (isDisposed()) {
        co_return std::nullopt;
    }
    AppraisalHomeState next = state();
    if (pickerFailed) {
        setBanner(next, u"Could not open the file picker."_s);
        publish(std::move(next));
        co_return std::nullopt;
    }
    // A second upload may have started while this dialog was open.
    if (!picked || picked->path.isEmpty() || next.uploadingCategory) {
        co_return std::nullopt;
    }
    // The ids are those selected when the dialog closes, not when it opened. They can be
    // dereferenced without a new check, since the select methods replace an id but do not clear
    // it.
    const AppraisalPair pair{*next.appraiserId, *next.appraiseeId, term.term, term.session};
    next.uploadingCategory = category;
    next.banner.reset();
    publish(std::move(next));

    QCoro::Task<ApiResult<AppraisalUploadResult>> call =
        readableResult(m_repository->uploadAppraisalScores(pair, category, LocalFile{picked->path, picked->name}));
    const ApiResult<AppraisalUploadResult> result = co_await call;
    if (isDisposed()) {
        co_return std::nullopt;
    }
    next = state();
    next.uploadingCategory.reset();
    if (const ApiError* error = result.errorIf()) {
        setBanner(next, error->message());
        publish(std::move(next));
        co_return std::nullopt;
    }
    const AppraisalUploadResult& upload = result.data();
    // A repeated upload replaces the total in place and keeps the category's position: "12/20"
    // followed by "15/20" leaves one entry with "15/20".
    auto segment = std::find_if(next.segments.begin(), next.segments.end(),
                                [&category](const AppraisalSegment& s) { return s.category == category; });
    if (segment == next.segments.end()) {
        next.segments.append({category, upload.segmentTotal});
    } else {
        segment->total = upload.segmentTotal;
    }
    // The overall figures are taken over from the reply, not added up here, so a repeated upload
    // does not count twice on this side.
    next.overallObtained = upload.overallObtained;
    next.overallPossible = upload.overallPossible;
    publish(std::move(next));
    co_return category + u": "_s + upload.segmentTotal + u" uploaded."_s;
}

QCoro::Task<std::optional<AppraisalReportResult>> AppraisalHomeController::generateReport(AppraisalFeedback feedback,
                                                                                          TermSession term) {
    const std::shared_ptr<AppraisalHomeController> self = shared_from_this();
    if (state().generating || !pairChosen()) {
        co_return std::nullopt;
    }
    AppraisalHomeState next = state();
    if (next.overallPossible == 0) {
        setBanner(next, u"Upload at least one category first."_s);
        publish(std::move(next));
        co_return std::nullopt;
    }
    // The pair is fixed before the first wait, so that the comment and the report concern the same
    // people even when the selection changes in between.
    const AppraisalPair pair{*next.appraiserId, *next.appraiseeId, term.term, term.session};
    next.generating = true;
    next.banner.reset();
    publish(std::move(next));

    const std::optional<QString> comment = appraisalTextOrNone(feedback.comment);
    const std::optional<QString> recommendations = appraisalTextOrNone(feedback.recommendations);
    QCoro::Task<ApiResult<Json>> saving = readableResult(
        m_repository->saveAppraisalComment(pair.appraiseeId, pair.term, pair.session, comment, recommendations));
    const ApiResult<Json> saved = co_await saving;
    if (isDisposed()) {
        co_return std::nullopt;
    }
    // With nothing typed the report lacks nothing, so a failed save does not hold it back.
    const ApiError* saveError = saved.errorIf();
    if (saveError && (comment || recommendations)) {
        next = state();
        next.generating = false;
        setBanner(next, saveError->message());
        publish(std::move(next));
        co_return std::nullopt;
    }

    // generating stays true from the save to the end of this request, so a second call cannot slip
    // in between the two.
    QCoro::Task<ApiResult<AppraisalReportResult>> generating =
        readableResult(m_repository->generateAppraisalReport(pair, pair.appraiseeId));
    const ApiResult<AppraisalReportResult> result = co_await generating;
    if (isDisposed()) {
        co_return std::nullopt;
    }
    next = state();
    next.generating = false;
    if (const ApiError* error = result.errorIf()) {
        setBanner(next, error->message());
        publish(std::move(next));
        co_return std::nullopt;
    }
    publish(std::move(next));
    co_return result.data();
}

std::shared_ptr<AppraisalHomeController> makeAppraisalHomeController(Ref& ref) {
    return std::make_shared<AppraisalHomeController>(ref.watch(staffRepositoryProvider));
}

const ControllerProvider<AppraisalHomeController> appraisalHomeControllerProvider(&makeAppraisalHomeController,
                                                                                  Lifetime::AutoDispose);

}  // namespace zorvi
