/*
 * Builds the request path and the suggested file name for an attendance CSV export. Both take the
 * same term, session and optional class, but the path percent-encodes them for the server while
 * the name reduces them to characters fit for a file.
 */
#include "shells/staff/data/attendance_export.h"

#include "core/api/endpoints.h"
#include "core/format/file_names.h"
#include "core/format/text_format.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Replaces one character for one, so the length stays the same: "First Term" becomes "First_Term".
// Accented letters are outside the ASCII ranges and become "_" too.
QString namePart(QString text) {
    for (QChar& c : text) {
        const bool kept =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        if (!kept) {
            c = u'_';
        }
    }
    return text;
}

}  // namespace

QString attendanceExportPath(const QString& term, const QString& session, const std::optional<QString>& className) {
    QString path = u"/attendance/export.csv?term="_s + Endpoints::encodeQueryValue(term) + u"&session="_s +
                   Endpoints::encodeQueryValue(session);
    if (className && !className->isEmpty()) {
        path += u"&class_name="_s + Endpoints::encodeQueryValue(*className);
    }
    return path;
}

QString attendanceExportFileName(const QDateTime& now, const QString& term, const QString& session,
                                 const std::optional<QString>& className) {
    QString sessionPart = session;
    // Done before the shared replacement, so "2024/2025" reads "2024-2025" whatever that helper
    // puts for a slash.
    sessionPart.replace(u'/', u'-');
    sessionPart = replaceReservedFileNameCharacters(std::move(sessionPart));
    const QString classPart = className ? namePart(*className) : u"all_classes"_s;
    return exportTimestamp(now) + u"-attendance_"_s + namePart(term) + u'_' + sessionPart + u'_' + classPart +
           u".csv"_s;
}

}  // namespace zorvi
