/*
 * Reads the bulk download log from JSON and formats an entry's time for display. The status reader
 * hands the nested "last_download" object to the entry reader, so a bad number there fails the
 * whole status.
 */
#include "shells/staff/data/teaching/bulk_download_models.h"

#include "core/format/json_fields.h"
#include "shells/staff/data/staff_json.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

constexpr const char* kLog = "a bulk download log";

}  // namespace

BulkDownloadEntry BulkDownloadEntry::fromJson(const Json& json) {
    const RecordReader r(json, kLog);
    // Checked but not kept: the entry carries only the size text the server formatted.
    r.expectNumber("file_size");
    return BulkDownloadEntry{r.maybeInteger("id"),
                             r.text("session"),
                             r.text("term"),
                             r.text("file_name"),
                             r.text("file_size_formatted"),
                             r.integer("plan_count"),
                             r.maybeText("downloaded_at")};
}

QString BulkDownloadEntry::displayTimestamp() const {
    if (!downloadedAt) {
        return u"—"_s;
    }
    if (downloadedAt->size() < 16) {
        return *downloadedAt;
    }
    // Cut by position, without parsing or time zone conversion: "2024-03-05T14:30:00" gives
    // "2024-03-05" and "14:30", shown as "05/03/2024 14:30". The character at index 10 is skipped,
    // whether "T" or a blank.
    const QString date = downloadedAt->left(10);
    const QString time = downloadedAt->mid(11, 5);
    const QStringList parts = date.split(u'-');
    // A date that doesn't split into three parts at "-" is shown unturned: "2024/03/05 14:30"
    // stays as it is.
    if (parts.size() != 3) {
        return date + u' ' + time;
    }
    return parts[2] + u'/' + parts[1] + u'/' + parts[0] + u' ' + time;
}

BulkDownloadStatus BulkDownloadStatus::fromJson(const Json& json) {
    const Json* last = presentField(json, "last_download");
    return BulkDownloadStatus{
        RecordReader(json, kLog).integer("total_approved_plans"),
        last && last->is_object() ? std::optional(BulkDownloadEntry::fromJson(*last)) : std::nullopt};
}

}  // namespace zorvi
