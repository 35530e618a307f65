#pragma once

// The communication book's writer: a note about one student is queued in the outbox and sent by the sync
// engine whenever it can, so a teacher can keep writing without a network.

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/providers/provider_container.h"

namespace zorvi {

using Json = nlohmann::ordered_json;

class OutboxRepository;

// The note as the server takes it: blank texts (after trimming) are sent as null, a blank teacher name as
// "Teacher".
Json communicationNotePayload(qint64 studentId, const QString& teacherName, const QString& assignment,
                              const QString& teacherComment, const QString& clientRequestId);

// Its state is the saving flag.
class CommunicationController : public Controller<bool> {
public:
    CommunicationController(std::shared_ptr<OutboxRepository> outbox, QString owner,
                            std::function<void()> requestFlush);

    bool saving() const { return state(); }

    // Queues the note (texts as typed) and asks for a flush. False, queuing nothing, while a save runs or when
    // both texts are blank; false too when queuing failed.
    static QCoro::Task<bool> saveNote(std::shared_ptr<CommunicationController> self, QString assignment,
                                      qint64 studentId, QString teacherComment, QString teacherName);

private:
    std::shared_ptr<OutboxRepository> m_outbox;
    QString m_owner;
    std::function<void()> m_requestFlush;
};

std::shared_ptr<CommunicationController> makeCommunicationController(Ref& ref);

// One controller while the write view is shown.
extern const ControllerProvider<CommunicationController> communicationControllerProvider;

}  // namespace zorvi
