/*
 * Turns a row into three forms: a one-line text, a JSON object and a hash. Each form names the
 * fields one by one, while the defaulted operator== covers them by itself, so a new field has to
 * be added by hand in all three. In the JSON and the hash, nullable fields pass through small
 * helpers that give a missing value a form of its own.
 */
#include "core/db/tables/outbox_row.h"

#include "core/format/text_format.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

// Keeps empty and missing apart: an empty text becomes "", a missing one null.
Json json(const std::optional<QString>& value) {
    return value ? Json(value->toStdString()) : Json(nullptr);
}
Json json(const std::optional<QDateTime>& value) {
    return value ? Json(value->toMSecsSinceEpoch()) : Json(nullptr);
}

template <typename T>
size_t hashOptional(const std::optional<T>& value, size_t seed) {
    // A missing value still changes the seed, with the hash of -1 standing in for it.
    return value ? qHash(*value, seed) : ::qHash(-1, seed);
}

}  // namespace

QString OutboxRow::toString() const {
    return u"OutboxRow(id: "_s + recordFieldText(id) + u", clientRequestId: "_s + recordFieldText(clientRequestId) +
           u", shellScope: "_s + recordFieldText(shellScope) + u", dedupeKey: "_s + recordFieldText(dedupeKey) +
           u", method: "_s + recordFieldText(method) + u", endpoint: "_s + recordFieldText(endpoint) +
           u", payload: "_s + recordFieldText(payload) + u", label: "_s + recordFieldText(label) + u", status: "_s +
           recordFieldText(status) + u", attempts: "_s + recordFieldText(attempts) + u", lastError: "_s +
           recordFieldText(lastError) + u", createdAt: "_s + recordFieldText(createdAt) + u", lastAttemptAt: "_s +
           recordFieldText(lastAttemptAt) + u", idempotent: "_s + recordFieldText(idempotent) + u", ownerKey: "_s +
           recordFieldText(ownerKey) + u")"_s;
}

Json OutboxRow::toJson() const {
    // ordered_json keeps insertion order, so the order of these assignments is the key order of
    // the output.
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
    // Each result seeds the next step. Equal rows must hash equally, so only fields that
    // operator== compares may enter here.
    seed = qHashMulti(seed, id, clientRequestId, shellScope, method, endpoint, payload, label, status, attempts,
                      createdAt, idempotent);
    seed = hashOptional(dedupeKey, seed);
    seed = hashOptional(lastError, seed);
    seed = hashOptional(lastAttemptAt, seed);
    return hashOptional(ownerKey, seed);
}

}  // namespace zorvi
