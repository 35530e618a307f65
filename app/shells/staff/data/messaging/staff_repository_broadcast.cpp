// Broadcasts to parents or staff with attachments, and the school's document library.

#include "core/api/api_client.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The library's shelves, read in this order.
struct DocumentShelf {
    // Copied into each document of the shelf, since the audience comes from the path asked and not
    // from the reply.
    QString audience;
    QString path;
};
const QList<DocumentShelf> kDocumentShelves = {
    {u"public"_s, u"/admin/settings/documents/parent-students"_s},
    {u"staff"_s, u"/admin/settings/documents/staff"_s},
};

// The result is a success in every case that returns: if neither shelf can be read, the caller
// gets an empty list, not an error. The client is taken by value so that it outlives both awaits.
QCoro::Task<ApiResult<QList<LibraryDocument>>> fetchDocuments(std::shared_ptr<ApiClient> api) {
    QList<LibraryDocument> documents;
    for (const DocumentShelf& shelf : kDocumentShelves) {
        // One shelf is awaited before the next is asked for, which keeps the public documents
        // ahead of the staff ones.
        QCoro::Task<ApiResult<Json>> fetching = api->get(shelf.path);
        const ApiResult<Json> reply = co_await fetching;
        // A shelf that cannot be read is left out; the other still shows.
        const Json* list = reply.isSuccess() ? presentField(reply.data(), "data") : nullptr;
        if (!list || !list->is_array()) {
            continue;
        }
        for (const Json& item : *list) {
            // An entry that is not an object is skipped by itself; the rest of the shelf is kept.
            if (item.is_object()) {
                documents.append({fieldText(item, "name"), shelf.audience});
            }
        }
    }
    co_return documents;
}

}  // namespace

QCoro::Task<ApiResult<BroadcastResult>> StaffRepository::sendBroadcast(QString title, QString message,
                                                                       QString targetType,
                                                                       std::optional<QString> department,
                                                                       std::optional<QString> leadershipCadre,
                                                                       QList<PickedBroadcastFile> files) const {
    QList<UploadFile> media;
    // Files past kMaxBroadcastFiles are dropped without an error, so a view that wants to tell the
    // user must check the count itself. The minimum is needed because first() may not be asked for
    // more items than the list has.
    for (const PickedBroadcastFile& file : files.first(std::min<qsizetype>(files.size(), kMaxBroadcastFiles))) {
        // The size before appending gives the number, so the parts are called "media1", "media2"
        // and so on.
        media.append({u"media%1"_s.arg(media.size() + 1), file.path, file.name});
    }
    // "class_name" is sent empty, as a class travels in "target_type", for example "JS1". A
    // missing department or cadre also goes as an empty text, so the form has the same six fields
    // each time. The verdict is BroadcastResult's own success flag, with its message as the
    // refusal text.
    return run({.method = u"POST"_s,
                .path = u"/admin/broadcast"_s,
                .fields = {{u"title"_s, title},
                           {u"message"_s, message},
                           {u"target_type"_s, targetType},
                           {u"class_name"_s, QString()},
                           {u"department"_s, department.value_or(QString())},
                           {u"leadership_cadre"_s, leadershipCadre.value_or(QString())}},
                .files = std::move(media),
                .sendTimeout = 300s,
                .receiveTimeout = 600s},
               judgedByItself(&BroadcastResult::success, &BroadcastResult::message, u"Broadcast failed."_s));
}

// Hands over only the client, so the coroutine does not depend on this repository while it waits.
QCoro::Task<ApiResult<QList<LibraryDocument>>> StaffRepository::listDocuments() const {
    return fetchDocuments(m_api);
}

}  // namespace zorvi
