#pragma once

// The school-records pages' own request layer over the shared client: one table of operations (method, path,
// body, and the reply keys of a list or the fallback text of a write), each completing with the value a tab
// needs or one user-facing error text. Loads are bounded to 30 seconds on the clock; nothing throws.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "shells/staff/data/text_result.h"

namespace zorvi {

using Json = nlohmann::ordered_json;

class ApiClient;
class Clock;
class Folders;

template <typename T>
using RecordResult = TextResult<T>;

// Records as the server sends them: string-keyed maps.
using RecordRows = QList<Json>;

// The paths that carry an id.
namespace records_paths {
QString studentById(qint64 id);
QString studentUpdate(qint64 id);
QString staffUpdate(qint64 id);
QString staffDeactivate(qint64 id);
QString staffResetPassword(qint64 id);
QString parentUpdate(qint64 id);
QString parentResetPassword(qint64 id);
QString parentUnlink(qint64 linkId);
}  // namespace records_paths

// Where the tabs send their bulk uploads and fetch their templates, and the templates' file names.
struct BulkPaths {
    QString upload;
    QString templatePath;
    QString templateFileName;

    static BulkPaths students();
    static BulkPaths staff();
    static BulkPaths parents();
};

class SchoolRecordsApi {
public:
    static constexpr std::chrono::seconds kLoadLimit{30};
    static constexpr std::chrono::seconds kUploadTimeout{300};

    // The private folder of templates comes from folders; loads are bounded on clock.
    SchoolRecordsApi(std::shared_ptr<ApiClient> api, std::shared_ptr<Clock> clock, std::shared_ptr<Folders> folders);

    // Lists.
    QCoro::Task<RecordResult<RecordRows>> students(bool inactive = false) const;
    QCoro::Task<RecordResult<RecordRows>> staff() const;
    QCoro::Task<RecordResult<RecordRows>> parents() const;
    QCoro::Task<RecordResult<RecordRows>> links() const;
    QCoro::Task<RecordResult<RecordRows>> parentsForStudents() const;

    // One student: the reply's "student", else its "data"; "Student record was not returned." otherwise.
    QCoro::Task<RecordResult<Json>> student(qint64 id) const;

    // Writes: the reply's trimmed "message", else the operation's fallback ("Student created." …); a failure
    // that may have been made says so (TextResult::writeFailure).
    QCoro::Task<RecordResult<QString>> createStudent(Json record) const;
    QCoro::Task<RecordResult<QString>> updateStudent(qint64 id, Json changes) const;
    QCoro::Task<RecordResult<QString>> deactivateStudent(qint64 studentId) const;
    QCoro::Task<RecordResult<QString>> promote(qint64 studentId, QString newClass) const;
    QCoro::Task<RecordResult<QString>> assignParent(qint64 parentId, qint64 studentId) const;
    QCoro::Task<RecordResult<QString>> createStaff(Json record) const;
    QCoro::Task<RecordResult<QString>> updateStaff(qint64 id, Json changes) const;
    QCoro::Task<RecordResult<QString>> deactivateStaff(qint64 id) const;
    QCoro::Task<RecordResult<QString>> resetStaffPassword(qint64 id) const;
    QCoro::Task<RecordResult<QString>> createParent(Json record) const;
    QCoro::Task<RecordResult<QString>> updateParent(qint64 id, Json changes) const;
    QCoro::Task<RecordResult<QString>> resetParentPassword(qint64 id) const;
    QCoro::Task<RecordResult<QString>> link(qint64 parentId, qint64 studentId) const;
    QCoro::Task<RecordResult<QString>> unlink(qint64 linkId) const;

    // Sends the file as the multipart field "file", its extension lower-cased, with 300-second time-outs: the
    // reply map; a refusal whose body holds "total_rows" is the server's row report and also comes back as data.
    QCoro::Task<RecordResult<Json>> upload(QString path, QString filePath) const;
    // Fetches the template's bytes and saves them in the program's private folder under fileName, replacing an
    // older copy: the saved file's path.
    QCoro::Task<RecordResult<QString>> templateFile(QString path, QString fileName) const;

    // The name a file is uploaded under: its last path segment with the extension (from the last dot on)
    // lower-cased.
    static QString uploadName(const QString& filePath);
    // The list in the reply under the first of keys that holds a list, its objects only, in order; empty when
    // no key holds one.
    static RecordRows listUnder(const Json& reply, const std::vector<std::string>& keys);

private:
    QCoro::Task<RecordResult<RecordRows>> list(QString path, std::vector<std::string> keys) const;
    QCoro::Task<RecordResult<QString>> act(QByteArray method, QString path, std::optional<Json> body,
                                           QString fallback) const;
    QCoro::Task<RecordResult<Json>> send(QByteArray method, QString path, std::optional<Json> body = {}) const;

    std::shared_ptr<ApiClient> m_api;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<Folders> m_folders;
};

}  // namespace zorvi
