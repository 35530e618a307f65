/*
 * Builds the appraisal records from the server's JSON. Each record wraps the JSON in a
 * RecordReader and takes its fields by key; the import result also builds its list of refused rows
 * from the same object.
 */
#include "shells/staff/data/admin/appraisal_records.h"

#include "shells/staff/data/staff_json.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

constexpr const char* kAppraisal = "an appraisal reply";

}  // namespace

AppraisalFactor AppraisalFactor::fromJson(const Json& json) {
    const RecordReader r(json, "an appraisal factor");
    return AppraisalFactor{r.id("id"), r.text("factor"), r.text("category")};
}

AppraisalFactorImportError AppraisalFactorImportError::fromJson(const Json& json) {
    const RecordReader r(json, kAppraisal);
    return AppraisalFactorImportError{r.integer("row"), r.text("error")};
}

AppraisalFactorImportResult AppraisalFactorImportResult::fromJson(const Json& json) {
    const RecordReader r(json, kAppraisal);
    return AppraisalFactorImportResult{r.integer("imported"), r.integer("skipped"), r.text("message"),
                                       recordsUnder<AppraisalFactorImportError>(json, "errors")};
}

AppraisalUploadResult AppraisalUploadResult::fromJson(const Json& json) {
    const RecordReader r(json, kAppraisal);
    // The fallback "0/0" is the same text that the member has by default.
    return AppraisalUploadResult{r.text("segment_total", u"0/0"_s), r.integer("overall_obtained"),
                                 r.integer("overall_possible")};
}

AppraisalReportResult AppraisalReportResult::fromJson(const Json& json) {
    return AppraisalReportResult{RecordReader(json, kAppraisal).maybeText("download_url")};
}

std::optional<QString> AppraisalReportResult::fileName() const {
    if (!downloadUrl || downloadUrl->isEmpty()) {
        return std::nullopt;
    }
    // Without a slash lastIndexOf gives -1, so mid starts at 0 and keeps the whole text:
    // "/files/a.pdf" and "a.pdf" both give "a.pdf". An address ending in a slash gives an empty
    // text, not none.
    return downloadUrl->mid(downloadUrl->lastIndexOf(u'/') + 1);
}

}  // namespace zorvi
