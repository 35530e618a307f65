/*
 * Sends the announcement calls and offers their list as a provider. A change of the session token
 * rebuilds the repository, and since the list's loader watches that repository, the list is loaded
 * again too. The repository reports failures as an ApiResult; loadWith turns them into an
 * AnnouncementError for watchers of the list. Creating and updating return the reply body and do
 * not touch the list, so a caller has to refresh it.
 */
#include "shells/staff/data/messaging/announcement_repository.h"

#include "core/api/api_client.h"
#include "core/auth/auth_providers.h"
#include "shells/staff/data/staff_request.h"
#include "shells/staff/data/subject_providers.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

const QString kBase = u"/admin/communication/announcement"_s;

// Takes the shared pointer by value so that the coroutine's frame keeps the repository alive while
// the reply is awaited, even if the provider replaces it meanwhile.
QCoro::Task<QList<StaffAnnouncement>> loadWith(std::shared_ptr<const AnnouncementRepository> repository) {
    QCoro::Task<ApiResult<QList<StaffAnnouncement>>> loading = repository->listAll();
    ApiResult<QList<StaffAnnouncement>> result = co_await loading;
    // The return type has no room for an error, so a failure leaves as an exception carrying the
    // ApiError's message.
    if (const ApiError* error = result.errorIf()) {
        throw AnnouncementError(error->message());
    }
    co_return std::move(result).data();
}

}  // namespace

AnnouncementRepository::AnnouncementRepository(std::shared_ptr<ApiClient> api) : m_api(std::move(api)) {}

QCoro::Task<ApiResult<QList<StaffAnnouncement>>> AnnouncementRepository::listAll() const {
    return sendStaffCall(m_api, successCall(u"GET"_s, kBase + u"/all"_s, u"Could not load announcements."_s),
                         recordsAt<StaffAnnouncement>("data"));
}

// The message comes before the title here and in update(). Both are QString, so swapped arguments
// would still compile.
QCoro::Task<ApiResult<Json>> AnnouncementRepository::create(QString clientRequestId, QString message,
                                                            QString title) const {
    Json body{{"title", title.toStdString()},
              {"message", message.toStdString()},
              {"client_request_id", clientRequestId.toStdString()}};
    return sendStaffCall(
        m_api, successCall(u"POST"_s, kBase + u"/create"_s, u"Could not publish the announcement."_s, std::move(body)),
        wholeBody());
}

// Sends title and message together, so a caller changing one must pass the other as it stands. No
// client_request_id goes with an edit; the path names the announcement.
QCoro::Task<ApiResult<Json>> AnnouncementRepository::update(qint64 id, QString message, QString title) const {
    Json body{{"title", title.toStdString()}, {"message", message.toStdString()}};
    return sendStaffCall(m_api,
                         successCall(u"PUT"_s, kBase + u"/update/"_s + QString::number(id),
                                     u"Could not update the announcement."_s, std::move(body)),
                         wholeBody());
}

std::shared_ptr<AnnouncementRepository> makeAnnouncementRepository(Ref& ref) {
    // The value is not used. Watching it ties the repository to the token, so a new token brings a
    // new repository.
    ref.watch(authSessionProvider, &sessionTokenOf);
    return std::make_shared<AnnouncementRepository>(ref.watch(apiClientProvider));
}

// A plain function, not a coroutine: the watch is done before loadWith can suspend, and ref is not
// needed after that.
QCoro::Task<QList<StaffAnnouncement>> loadStaffAnnouncements(Ref& ref) {
    return loadWith(ref.watch(announcementRepositoryProvider));
}

const Provider<std::shared_ptr<AnnouncementRepository>> announcementRepositoryProvider(&makeAnnouncementRepository);

const FutureProvider<QList<StaffAnnouncement>> staffAnnouncementsProvider(&loadStaffAnnouncements,
                                                                          Lifetime::AutoDispose);

}  // namespace zorvi
