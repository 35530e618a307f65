/*
 * Carries out the changes to the appraisal factors (delete, add, CSV import) as coroutines over
 * the staff repository, and reports progress and errors through the controller's state. Each
 * action works on a copy of the state and hands it to one publishing method. After a wait it first
 * checks for disposal and then copies the state afresh, since another action may have published
 * meanwhile. When a reply may have changed the list on the server, the callback given at
 * construction marks the list's provider stale.
 */
#include "shells/staff/data/admin/appraisal_factors_controller.h"

#include "core/api/api_result.h"
#include "core/api/readable_result.h"
#include "core/platform/file_dialog.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;

AppraisalFactorsController::AppraisalFactorsController(std::shared_ptr<const StaffRepository> repository,
                                                       std::function<void()> refreshList)
    : m_repository(std::move(repository)), m_refreshList(std::move(refreshList)) {}

void AppraisalFactorsController::publish(AppraisalFactorsState next) {
    if (!isDisposed()) {
        setState(std::move(next));
    }
}

QCoro::Task<> AppraisalFactorsController::deleteFactor(qint64 factorId) {
    // The coroutine's own reference keeps the controller alive across the wait, so that
    // isDisposed() and the members can still be used when the page has been closed meanwhile.
    const std::shared_ptr<AppraisalFactorsController> self = shared_from_this();
    // deletingId doubles as the lock: it is set before the request goes out and cleared once the
    // reply is in, so a second call in between ends here without a request.
    if (state().deletingId) {
        co_return;
    }
    AppraisalFactorsState next = state();
    next.deletingId = factorId;
    next.error.reset();
    publish(std::move(next));
    QCoro::Task<ApiResult<Json>> call = readableResult(m_repository->deleteAppraisalFactor(factorId));
    const ApiResult<Json> result = co_await call;
    if (isDisposed()) {
        co_return;
    }
    // An import may have started or ended during the wait; publishing the copy made before it
    // would undo that.
    next = state();
    next.deletingId.reset();
    if (const ApiError* error = result.errorIf()) {
        next.error = error->message();
    }
    publish(std::move(next));
    if (mayHaveChanged(result)) {
        m_refreshList();
    }
}

QCoro::Task<bool> AppraisalFactorsController::addFactor(QString category, QString factor) {
    const std::shared_ptr<AppraisalFactorsController> self = shared_from_this();
    QCoro::Task<ApiResult<Json>> call = readableResult(m_repository->addAppraisalFactor(category, factor.trimmed()));
    const ApiResult<Json> result = co_await call;
    if (isDisposed()) {
        co_return false;
    }
    // Asked before the error branch returns, so that a failed result is put to mayHaveChanged as
    // well.
    if (mayHaveChanged(result)) {
        m_refreshList();
    }
    if (const ApiError* error = result.errorIf()) {
        AppraisalFactorsState next = state();
        next.error = error->message();
        publish(std::move(next));
        co_return false;
    }
    co_return true;
}

QCoro::Task<> AppraisalFactorsController::importCsv(std::shared_ptr<FileDialog> dialog) {
    const std::shared_ptr<AppraisalFactorsController> self = shared_from_this();
    if (state().uploading) {
        co_return;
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
        co_return;
    }
    AppraisalFactorsState next = state();
    if (pickerFailed) {
        next.error = u"Could not open the file picker."_s;
        publish(std::move(next));
        co_return;
    }
    // uploading is set only once a file is picked, so two dialogs can be open together; this
    // second check keeps a second import from starting while one runs. A cancelled dialog ends
    // here with the state untouched.
    if (!picked || picked->path.isEmpty() || next.uploading) {
        co_return;
    }
    next.uploading = true;
    next.error.reset();
    next.importResult.reset();
    publish(std::move(next));
    QCoro::Task<ApiResult<AppraisalFactorImportResult>> call =
        readableResult(m_repository->importAppraisalFactors(LocalFile{picked->path, picked->name}));
    const ApiResult<AppraisalFactorImportResult> result = co_await call;
    if (isDisposed()) {
        co_return;
    }
    next = state();
    next.uploading = false;
    if (mayHaveChanged(result)) {
        m_refreshList();
    }
    if (const ApiError* error = result.errorIf()) {
        next.error = error->message();
        publish(std::move(next));
        co_return;
    }
    next.importResult = result.data();
    publish(std::move(next));
}

std::shared_ptr<AppraisalFactorsController> makeAppraisalFactorsController(Ref& ref) {
    return std::make_shared<AppraisalFactorsController>(ref.watch(staffRepositoryProvider), [ref]() mutable {
        // The reply can come after the provider is gone, hence this check before the captured ref
        // is used.
        if (ref.mounted()) {
            ref.invalidate(appraisalFactorsProvider);
        }
    });
}

const ControllerProvider<AppraisalFactorsController> appraisalFactorsControllerProvider(&makeAppraisalFactorsController,
                                                                                        Lifetime::AutoDispose);

}  // namespace zorvi
