#include "shells/staff/data/admin/activity_log.h"

#include <QSet>

#include "core/format/json_fields.h"
#include "shells/staff/data/staff_json.h"

namespace zorvi {

namespace {

std::optional<QString> trimmedText(const Json& json, std::string_view key) {
    const QString text = fieldText(json, key).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The log repeats a few texts thousands of times (the actors, their roles, the workspaces, the action codes and
// statuses): each entry shares the one copy read before instead of holding its own. Bounded, so that a log of
// distinct texts keeps only the first ones.
QString shared(QString text) {
    constexpr qsizetype kMostShared = 512;
    thread_local QSet<QString> seen;
    if (const auto known = seen.constFind(text); known != seen.cend()) {
        return *known;
    }
    if (seen.size() < kMostShared) {
        seen.insert(text);
    }
    return text;
}

std::optional<QString> sharedText(std::optional<QString> text) {
    return text ? std::optional<QString>(shared(*std::move(text))) : std::nullopt;
}

}  // namespace

ActivityLogEntry ActivityLogEntry::fromJson(const Json& json) {
    const RecordReader r(json, "an activity log entry");
    return ActivityLogEntry{r.id("id"),
                            localDateTimeField(json, "occurred_at"),
                            sharedText(trimmedText(json, "actor_name")),
                            sharedText(trimmedText(json, "actor_role")),
                            sharedText(trimmedText(json, "actor_phone")),
                            sharedText(trimmedText(json, "shell")),
                            shared(r.text("action")),
                            trimmedText(json, "summary"),
                            shared(r.text("status", QStringLiteral("success"))),
                            r.maybeInteger("status_code"),
                            sharedText(trimmedText(json, "ip"))};
}

}  // namespace zorvi
