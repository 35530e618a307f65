/*
 * Saves a lesson plan in two stages, the plan document first and then its extra files one by one,
 * and lets a save that stopped partway be repeated. What has reached the server is remembered
 * between saves, so a repeat skips the plan and the extras known to be stored. Extras whose upload
 * failed without a clear answer are first looked up in the stored plan. A separate function picks
 * extra files and sorts them into accepted ones and problems.
 */
#include "shells/staff/data/teaching/lesson_plan_compose_controller.h"

#include <QUuid>
#include <exception>

#include "core/api/api_error.h"
#include "core/platform/file_dialog.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// A failure that stops the run of extra uploads: the network, or a session that expired.
bool stopsExtraUploads(const ApiError& error) {
    // Either would fail the following files the same way, while another error may concern just the
    // one file.
    return error.isTransportError() || error.statusCode() == 401;
}

}  // namespace

LessonPlanComposeController::LessonPlanComposeController(std::optional<LessonPlanDetail> existing,
                                                         std::shared_ptr<const StaffRepository> repository)
    : m_repository(std::move(repository)),
      m_clientRequestId(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_existing(std::move(existing)) {
    // Read from the member, as the parameter has been moved from by now. The request id above is
    // made once per controller, so a repeated plan upload carries the same one.
    if (m_existing) {
        m_planId = m_existing->summary.id;
    }
}

std::optional<QString> LessonPlanComposeController::failureForExtra(const QString& path) const {
    const auto it = m_extraFailures.constFind(path);
    return it == m_extraFailures.cend() ? std::nullopt : std::optional<QString>(*it);
}

void LessonPlanComposeController::dispose() {
    m_disposed = true;
    // Cuts every receiver off the signal; a run still waiting on the server sees the flag when it
    // resumes and ends.
    disconnect(this, &LessonPlanComposeController::changed, nullptr, nullptr);
}

void LessonPlanComposeController::notify() {
    if (!m_disposed) {
        Q_EMIT changed();
    }
}

// Returns true for Done alone, so run can hand this result straight back as its own.
bool LessonPlanComposeController::endWith(LessonPlanComposePhase phase, std::optional<QString> message) {
    m_phase = phase;
    m_message = std::move(message);
    m_uploadingPlan = false;
    notify();
    return phase == LessonPlanComposePhase::Done;
}

QCoro::Task<bool> LessonPlanComposeController::save(std::shared_ptr<LessonPlanComposeController> self,
                                                    PickedAttachment document, QList<PickedAttachment> extras,
                                                    LessonPlanUploadInput input, qint64 staffId) {
    if (!self || self->m_phase == LessonPlanComposePhase::Saving) {
        co_return false;
    }
    // The texts of the previous save go, but the record of what was uploaded stays, which lets
    // this save continue where that one stopped.
    self->m_phase = LessonPlanComposePhase::Saving;
    self->m_message.reset();
    self->m_extraFailures.clear();
    self->notify();
    // Awaited through named tasks: temporaries inside a co_await expression are destroyed twice by GCC 12.
    QString failure;
    bool stored = false;
    try {
        // `self` keeps the controller alive for the whole run.
        QCoro::Task<bool> running = self->run(std::move(document), std::move(extras), std::move(input), staffId);
        stored = co_await running;
    } catch (const std::exception& error) {
        failure = QString::fromStdString(error.what());
    }
    if (failure.isNull() || self->m_disposed) {
        co_return stored;
    }
    // An exception before the plan was stored leads back to Editing, a later one to Partial.
    self->endWith(self->m_planUploaded ? LessonPlanComposePhase::Partial : LessonPlanComposePhase::Editing, failure);
    co_return false;
}

QCoro::Task<bool> LessonPlanComposeController::run(PickedAttachment document, QList<PickedAttachment> extras,
                                                   LessonPlanUploadInput input, qint64 staffId) {
    if (!m_planUploaded) {
        m_uploadingPlan = true;
        notify();
        // Copied first because input is moved into the call below.
        const bool submit = input.submit;
        QCoro::Task<ApiResult<LessonPlanUploadResult>> uploading = m_repository->uploadLessonPlan(
            std::move(input), staffId, m_clientRequestId, LocalFile{document.path, document.name});
        const ApiResult<LessonPlanUploadResult> uploaded = co_await uploading;
        m_uploadingPlan = false;
        if (m_disposed) {
            co_return false;
        }
        if (const ApiError* error = uploaded.errorIf()) {
            // Stays true once set: a later attempt refused outright does not settle whether an
            // earlier one was stored.
            m_planMayBeStored = m_planMayBeStored || mayHaveBeenApplied(*error);
            co_return endWith(LessonPlanComposePhase::Editing, error->message());
        }
        m_planId = uploaded.data().planId;
        m_planUploaded = true;
        m_storedAsSubmitted = submit;
    }
    if (!extras.isEmpty()) {
        // Settled before the loop, which would otherwise send again a file the server may already
        // hold.
        if (!m_unconfirmedExtras.isEmpty()) {
            QCoro::Task<> reconciling = reconcile(extras);
            co_await reconciling;
            if (m_disposed) {
                co_return false;
            }
        }
        for (const PickedAttachment& extra : std::as_const(extras)) {
            if (m_uploadedExtras.contains(extra.path)) {
                continue;
            }
            notify();
            QCoro::Task<ApiResult<Json>> sending =
                m_repository->uploadLessonPlanAttachment(*m_planId, LocalFile{extra.path, extra.name});
            const ApiResult<Json> sent = co_await sending;
            if (m_disposed) {
                co_return false;
            }
            if (const ApiError* error = sent.errorIf()) {
                m_extraFailures.insert(extra.path, error->message());
                // The file may have arrived despite the error, so the next save checks it against
                // the stored plan.
                if (mayHaveBeenApplied(*error)) {
                    m_unconfirmedExtras.insert(extra.path);
                }
                if (stopsExtraUploads(*error)) {
                    break;
                }
                continue;
            }
            m_uploadedExtras.insert(extra.path);
            m_unconfirmedExtras.remove(extra.path);
        }
        // Counts against what was stored, not against the failures, since files after a break have
        // no failure entry. With three extras, the first stored and the second lost to the
        // network, the third is not tried and the text says 2 of 3.
        const qsizetype missing = std::count_if(extras.cbegin(), extras.cend(), [this](const PickedAttachment& e) {
            return !m_uploadedExtras.contains(e.path);
        });
        if (missing > 0) {
            co_return endWith(LessonPlanComposePhase::Partial,
                              u"Your plan is saved, but %1 of %2 extra attachment%3 did not upload."_s.arg(missing)
                                  .arg(extras.size())
                                  .arg(extras.size() == 1 ? QString() : u"s"_s));
        }
    }
    co_return endWith(LessonPlanComposePhase::Done, std::nullopt);
}

QCoro::Task<> LessonPlanComposeController::reconcile(QList<PickedAttachment> extras) {
    QCoro::Task<ApiResult<LessonPlanDetail>> reading = m_repository->getLessonPlan(*m_planId);
    const ApiResult<LessonPlanDetail> stored = co_await reading;
    if (m_disposed || stored.hasError()) {
        // Unknown: the unconfirmed extras stay so and are sent again.
        co_return;
    }
    // Kept as a list with repeats, each match using up one entry. Say the plan had notes.pdf
    // before and a new notes.pdf is unconfirmed: two stored entries leave one once the old is
    // taken off, so the new file counts as uploaded; a single entry leaves none, and the file is
    // sent again.
    QStringList names;
    for (const LessonPlanAttachment& attachment : stored.data().attachments) {
        names.append(attachment.filename);
    }
    if (m_existing) {
        for (const LessonPlanAttachment& before : m_existing->attachments) {
            names.removeOne(before.filename);
        }
    }
    for (const PickedAttachment& extra : std::as_const(extras)) {
        // Extras known to be stored claim their entries first, so an unconfirmed one of the same
        // name cannot take them.
        if (m_uploadedExtras.contains(extra.path)) {
            names.removeOne(extra.name);
        }
    }
    for (const PickedAttachment& extra : std::as_const(extras)) {
        if (!m_unconfirmedExtras.contains(extra.path)) {
            continue;
        }
        if (names.removeOne(extra.name)) {
            m_uploadedExtras.insert(extra.path);
        }
        // Settled either way: a file that was found is skipped by the upload loop, the others are
        // sent as new.
        m_unconfirmedExtras.remove(extra.path);
    }
}

QCoro::Task<std::optional<AttachmentPickOutcome>> pickLessonPlanAttachments(std::shared_ptr<FileDialog> dialog,
                                                                            qsizetype attached) {
    const qsizetype room = LessonPlanAttachmentRules::maxExtraFiles - attached;
    if (room <= 0) {
        co_return AttachmentPickOutcome{
            {}, {u"A lesson plan can have at most %1 extra files."_s.arg(LessonPlanAttachmentRules::maxExtraFiles)}};
    }
    QList<PickedFile> chosen;
    bool failed = false;
    try {
        QCoro::Task<QList<PickedFile>> opening =
            dialog->openFiles(u"Add files"_s, LessonPlanAttachmentRules::allowedExtensions());
        chosen = co_await opening;
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed) {
        co_return AttachmentPickOutcome{{}, {u"Could not open the file picker."_s}};
    }
    if (chosen.isEmpty()) {
        co_return std::nullopt;
    }
    AttachmentPickOutcome outcome;
    for (const PickedFile& file : std::as_const(chosen)) {
        // The rules come before the limit, so a refused file uses no room. With room for one, a
        // refused file followed by two good ones gives one accepted file and two problems.
        if (std::optional<QString> problem = LessonPlanAttachmentRules::problemWith(file.name, file.size)) {
            outcome.problems.append(*problem);
        } else if (outcome.files.size() < room) {
            outcome.files.append(PickedAttachment{file.path, file.name, file.size});
        } else {
            outcome.problems.append(file.name + u": skipped, the limit is %1 extra files per plan."_s.arg(
                                                    LessonPlanAttachmentRules::maxExtraFiles));
        }
    }
    co_return outcome;
}

}  // namespace zorvi
