#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

// The staff-appraisal records. Number keys must hold numbers when present; anything else throws
// StaffParseError.

// One statement against which staff are scored, filed under an appraisal category.
struct AppraisalFactor {
    qint64 id = 0;  // required
    QString factor;
    QString category;

    static AppraisalFactor fromJson(const Json& json);
    bool operator==(const AppraisalFactor&) const = default;
};

// One row of a factor import that the server refused.
struct AppraisalFactorImportError {
    qint64 row = 0;  // in the uploaded file
    QString error;

    static AppraisalFactorImportError fromJson(const Json& json);
    bool operator==(const AppraisalFactorImportError&) const = default;
};

// The reply to a factor import, read from the whole reply.
struct AppraisalFactorImportResult {
    qint64 imported = 0;
    qint64 skipped = 0;
    QString message;
    QList<AppraisalFactorImportError> errors;

    static AppraisalFactorImportResult fromJson(const Json& json);
    bool operator==(const AppraisalFactorImportResult&) const = default;
};

// The reply to a score upload, read from the whole reply.
struct AppraisalUploadResult {
    QString segmentTotal = QStringLiteral("0/0");  // the category's score as the server writes it
    qint64 overallObtained = 0;
    qint64 overallPossible = 0;

    static AppraisalUploadResult fromJson(const Json& json);
    bool operator==(const AppraisalUploadResult&) const = default;
};

// The reply to report generation, read from the whole reply.
struct AppraisalReportResult {
    std::optional<QString> downloadUrl;

    static AppraisalReportResult fromJson(const Json& json);

    // The address's last part (after the last "/"); none when there is no address.
    std::optional<QString> fileName() const;

    bool operator==(const AppraisalReportResult&) const = default;
};

}  // namespace zorvi
