#pragma once

// School announcements: the list, publishing a new one and editing one. Publishing needs the network; nothing
// here goes through the outbox.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <stdexcept>

#include "core/api/api_result.h"
#include "core/providers/provider_container.h"
#include "shells/staff/data/messaging/staff_announcement.h"

namespace zorvi {

class ApiClient;

// Every operation accepts a reply only when its "success" is true; otherwise the refusal carries the reply's
// "message", "error" or "detail", else the operation's fallback text.
class AnnouncementRepository {
public:
    explicit AnnouncementRepository(std::shared_ptr<ApiClient> api);

    QCoro::Task<ApiResult<QList<StaffAnnouncement>>> listAll() const;
    // The reply body on success.
    QCoro::Task<ApiResult<Json>> create(QString clientRequestId, QString message, QString title) const;
    QCoro::Task<ApiResult<Json>> update(qint64 id, QString message, QString title) const;

private:
    std::shared_ptr<ApiClient> m_api;
};

// What staffAnnouncementsProvider fails with when the list cannot be loaded: the ApiError's message.
class AnnouncementError : public std::runtime_error {
public:
    explicit AnnouncementError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

std::shared_ptr<AnnouncementRepository> makeAnnouncementRepository(Ref& ref);
QCoro::Task<QList<StaffAnnouncement>> loadStaffAnnouncements(Ref& ref);

// A new repository for every signed-in token.
extern const Provider<std::shared_ptr<AnnouncementRepository>> announcementRepositoryProvider;
// The list; released once no screen watches it.
extern const FutureProvider<QList<StaffAnnouncement>> staffAnnouncementsProvider;

}  // namespace zorvi
