/*
 * Queues communication notes in the outbox and lets the sync engine send them. saveNote raises the
 * saving flag, builds the payload, enqueues it under a fresh key and then asks for a flush; the
 * flag falls again whether or not this worked. A true result means the note is queued, not that
 * the server has it.
 */
#include "shells/staff/data/messaging/communication_controller.h"

#include <QUuid>

#include "core/sync/outbox_repository.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_providers.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// A default-built Json is null, so a blank text stays in the payload as an explicit null rather
// than a missing key. Other texts lose their outer spaces.
Json textOrNullWhenBlank(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? Json() : Json(trimmed.toStdString());
}

}  // namespace

Json communicationNotePayload(qint64 studentId, const QString& teacherName, const QString& assignment,
                              const QString& teacherComment, const QString& clientRequestId) {
    const QString name = teacherName.trimmed();
    return Json{{"student_id", studentId},
                {"teacher_name", (name.isEmpty() ? u"Teacher"_s : name).toStdString()},
                {"assignment", textOrNullWhenBlank(assignment)},
                {"teacher_comment", textOrNullWhenBlank(teacherComment)},
                {"client_request_id", clientRequestId.toStdString()}};
}

CommunicationController::CommunicationController(std::shared_ptr<OutboxRepository> outbox, QString owner,
                                                 std::function<void()> requestFlush)
    : Controller<bool>(false),
      m_outbox(std::move(outbox)),
      m_owner(std::move(owner)),
      m_requestFlush(std::move(requestFlush)) {}

// Static, with the controller passed as a shared pointer by value: the coroutine's frame then
// keeps it alive through the await, even if the view closes and the provider lets go of it.
QCoro::Task<bool> CommunicationController::saveNote(std::shared_ptr<CommunicationController> self, QString assignment,
                                                    qint64 studentId, QString teacherComment, QString teacherName) {
    // Nothing suspends between this test and setState(true), so a second tap on the same thread
    // finds the flag set and queues no duplicate.
    if (self->saving() || (assignment.trimmed().isEmpty() && teacherComment.trimmed().isEmpty())) {
        co_return false;
    }
    self->setState(true);
    bool queued = false;
    // An exception must not leave the coroutine here, or the saving flag would stay set and block
    // every later save.
    try {
        // Every note has its own key, so a queued note never replaces another.
        const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // One id serves twice: prefixed with "comm:" as the outbox key, and bare in the payload as
        // client_request_id.
        const QString key = u"comm:"_s + requestId;
        QCoro::Task<EnqueueResult> enqueuing = self->m_outbox->enqueue(
            key, u"/admin/communication/"_s, false, key,
            communicationNotePayload(studentId, teacherName, assignment, teacherComment, requestId), u"staff"_s,
            self->m_owner);
        co_await enqueuing;
        // Comes after the await, so that the note is already in the outbox when the flush looks
        // for work.
        self->m_requestFlush();
        queued = true;
    } catch (...) {
        queued = false;  // the view tells the user; the texts stay for another try
    }
    // The provider may have disposed of the controller during the await, and a disposed one must
    // not change its state.
    if (!self->isDisposed()) {
        self->setState(false);
    }
    co_return queued;
}

std::shared_ptr<CommunicationController> makeCommunicationController(Ref& ref) {
    // Held weakly so that the controller does not prolong the engine's life. Once the engine is
    // gone the flush request does nothing, and the note stays in the outbox. The engine is only
    // read, while the outbox and its owner are watched, so a change in those builds a new
    // controller.
    std::weak_ptr<SyncEngine> engine = ref.read(syncEngineProvider);
    return std::make_shared<CommunicationController>(ref.watch(outboxRepositoryProvider),
                                                     ref.watch(outboxOwnerProvider), [engine] {
                                                         if (auto running = engine.lock()) {
                                                             running->requestFlush();
                                                         }
                                                     });
}

const ControllerProvider<CommunicationController> communicationControllerProvider(&makeCommunicationController,
                                                                                  Lifetime::AutoDispose);

}  // namespace zorvi
