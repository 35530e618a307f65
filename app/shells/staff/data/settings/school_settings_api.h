#pragma once

// The school-settings page's own request layer over the shared client: the settings, the logo and the two
// document libraries. Every operation completes with its value or one user-facing text, never an exception;
// only a reply whose "success" is the JSON true counts as done. The two loads are bounded to 30 seconds on the
// clock; writes keep the client's own time-outs, so a save is never reported lost while the server may apply it,
// and a write that may have been made says so (TextResult::writeFailure).

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "shells/staff/data/text_result.h"

namespace zorvi {

using Json = nlohmann::ordered_json;

class ApiClient;
class Clock;

// The two libraries: "staff", or anything else for the parent and student documents.
inline constexpr QLatin1StringView kStaffDocuments{"staff"};
inline constexpr QLatin1StringView kParentStudentDocuments{"parent-students"};

class SchoolSettingsApi {
public:
    static constexpr std::chrono::seconds kLoadLimit{30};
    static constexpr std::chrono::seconds kUploadSendTimeout{300};
    static constexpr std::chrono::seconds kUploadReceiveTimeout{120};

    SchoolSettingsApi(std::shared_ptr<ApiClient> api, std::shared_ptr<Clock> clock);

    // The "settings" object.
    QCoro::Task<TextResult<Json>> fetchAllSettings() const;
    // Sends the map of changed keys to texts; "Saved.".
    QCoro::Task<TextResult<QString>> updateSettings(Json changes) const;
    // A PNG (by the path's extension) or else a JPEG; the reply's message or "Uploaded.".
    QCoro::Task<TextResult<QString>> uploadLogo(QString filePath) const;
    // The list's objects in the reply's order; empty when "data" is not a list.
    QCoro::Task<TextResult<QList<Json>>> listDocuments(QString audience) const;
    QCoro::Task<TextResult<QString>> uploadDocument(QString audience, QString filePath) const;
    // The name travels as one encoded path segment, so a "/" in it cannot reach another path.
    QCoro::Task<TextResult<QString>> deleteDocument(QString audience, QString name) const;

    // The school's logo image with the session's token; none when it cannot be fetched.
    QCoro::Task<std::optional<QByteArray>> fetchLogo(qint64 stamp) const;

    // "/admin/settings/documents/staff" or "/admin/settings/documents/parent-students".
    static QString documentsPath(const QString& audience);
    // The text of an accepted reply that still failed: its "error", "message" or "detail", else the fallback.
    static QString failureText(const Json& body, const QString& fallback);

private:
    std::shared_ptr<ApiClient> m_api;
    std::shared_ptr<Clock> m_clock;
};

}  // namespace zorvi
