#include "core/db/tables/outbox_row.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

QString text(const QString& value) {
    return value;
}
QString text(qint64 value) {
    return QString::number(value);
}
QString text(int value) {
    return QString::number(value);
}
QString text(bool value) {
    return value ? u"true"_s : u"false"_s;
}
QString text(const QDateTime& value) {
    return value.toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
}

template <typename T>
QString text(const std::optional<T>& value) {
    return value ? text(*value) : u"null"_s;
}

Json json(const std::optional<QString>& value) {
    return value ? Json(value->toStdString()) : Json(nullptr);
}
Json json(const std::optional<QDateTime>& value) {
    return value ? Json(value->toMSecsSinceEpoch()) : Json(nullptr);
}

template <typename T>
size_t hashOptional(const std::optional<T>& value, size_t seed) {
    return value ? qHash(*value, seed) : ::qHash(-1, seed);
}

}  // namespace

QString OutboxRow::toString() const {
    return u"OutboxRow(id: "_s + text(id) + u", clientRequestId: "_s + text(clientRequestId) + u", shellScope: "_s +
           text(shellScope) + u", dedupeKey: "_s + text(dedupeKey) + u", method: "_s + text(method) +
           u", endpoint: "_s + text(endpoint) + u", payload: "_s + text(payload) + u", label: "_s + text(label) +
           u", status: "_s + text(status) + u", attempts: "_s + text(attempts) + u", lastError: "_s + text(lastError) +
           u", createdAt: "_s + text(createdAt) + u", lastAttemptAt: "_s + text(lastAttemptAt) + u", idempotent: "_s +
           text(idempotent) + u", ownerKey: "_s + text(ownerKey) + u")"_s;
}

Json OutboxRow::toJson() const {
    Json out = Json::object();
    out["id"] = id;
    out["clientRequestId"] = clientRequestId.toStdString();
    out["shellScope"] = shellScope.toStdString();
    out["dedupeKey"] = json(dedupeKey);
    out["method"] = method.toStdString();
    out["endpoint"] = endpoint.toStdString();
    out["payload"] = payload.toStdString();
    out["label"] = label.toStdString();
    out["status"] = status.toStdString();
    out["attempts"] = attempts;
    out["lastError"] = json(lastError);
    out["createdAt"] = createdAt.toMSecsSinceEpoch();
    out["lastAttemptAt"] = json(lastAttemptAt);
    out["idempotent"] = idempotent;
    out["ownerKey"] = json(ownerKey);
    return out;
}

size_t OutboxRow::hash(size_t seed) const noexcept {
    seed = qHashMulti(seed, id, clientRequestId, shellScope, method, endpoint, payload, label, status, attempts,
                      createdAt, idempotent);
    seed = hashOptional(dedupeKey, seed);
    seed = hashOptional(lastError, seed);
    seed = hashOptional(lastAttemptAt, seed);
    return hashOptional(ownerKey, seed);
}

}  // namespace zorvi
