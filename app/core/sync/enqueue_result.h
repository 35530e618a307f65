#pragma once

#include <QString>

namespace zorvi {

// What enqueue returns: the client request id of the row it inserted, to follow the write with
// OutboxRepository::findByRequestId.
struct EnqueueResult {
    QString clientRequestId;

    bool operator==(const EnqueueResult& other) const = default;
};

}  // namespace zorvi
