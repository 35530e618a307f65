/*
 * Reads an announcement through RecordReader, whose label "an announcement" names the record when
 * parsing fails.
 */
#include "shells/staff/data/messaging/staff_announcement.h"

#include "shells/staff/data/staff_json.h"

namespace zorvi {

StaffAnnouncement StaffAnnouncement::fromJson(const Json& json) {
    const RecordReader read(json, "an announcement");
    return StaffAnnouncement{read.integer("id"), read.text("title"), read.text("message")};
}

}  // namespace zorvi
