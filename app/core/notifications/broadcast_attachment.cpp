/*
 * Reads one object of a media list into a BroadcastAttachment, leaving the default where a numeric
 * field is missing or of another type.
 */
#include "core/notifications/broadcast_attachment.h"

#include "core/format/json_fields.h"

namespace zorvi {

using namespace Qt::StringLiterals;

BroadcastAttachment BroadcastAttachment::fromJson(const Json& json) {
    BroadcastAttachment attachment;
    if (const Json* id = presentField(json, "id"); id && id->is_number()) {
        attachment.id = truncatedJsonNumber(*id);
    }
    attachment.mediaType = fieldText(json, "media_type");
    attachment.fileName = optionalFieldText(json, "file_name").value_or(u"attachment"_s);
    // A size sent as text leaves sizeBytes empty, distinct from 0 bytes.
    if (const Json* size = presentField(json, "size_bytes"); size && size->is_number()) {
        attachment.sizeBytes = truncatedJsonNumber(*size);
    }
    return attachment;
}

}  // namespace zorvi
