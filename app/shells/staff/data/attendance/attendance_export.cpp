/*
 * Builds the request path and the file name of an attendance export from the same term, session
 * and optional class, treating an empty class name as no class in both.
 */
#include "shells/staff/data/attendance/attendance_export.h"

#include "core/api/endpoints.h"
#include "core/format/file_names.h"
#include "core/format/text_format.h"

namespace zorvi {

using namespace Qt::StringLiterals;

QString attendanceExportPath(const QString& term, const QString& session, const std::optional<QString>& className) {
    // Term and session are sent even when empty; only the class is left out.
    QString path = u"/attendance/export.csv?term="_s + Endpoints::encodeQueryValue(term) + u"&session="_s +
                   Endpoints::encodeQueryValue(session);
    if (className && !className->isEmpty()) {
        path += u"&class_name="_s + Endpoints::encodeQueryValue(*className);
    }
    return path;
}

QString attendanceExportFileName(const QDateTime& now, const QString& term, const QString& session,
                                 const std::optional<QString>& className) {
    // The server exports every class when no class name is sent, an empty one included.
    const QString classPart = className && !className->isEmpty() ? exportNamePart(*className) : u"all_classes"_s;
    // Term "First Term", session "2024/2025" and class "JSS 1A" at 14:25:30 on 10 March 2025 give
    // "20250310142530-attendance_First_Term_2024-2025_JSS_1A.csv".
    return exportTimestamp(now) + u"-attendance_"_s + exportNamePart(term) + u'_' + exportSessionPart(session) + u'_' +
           classPart + u".csv"_s;
}

}  // namespace zorvi
