#pragma once

// The attendance export: the server path of the CSV and the name it is saved under in the documents folder
// ("attendance_exports").

#include <QDateTime>
#include <QLatin1StringView>
#include <QString>
#include <optional>

namespace zorvi {

inline constexpr QLatin1StringView kAttendanceExportFolder{"attendance_exports"};

// "/attendance/export.csv?term=…&session=…", then "&class_name=…" when a class is in force and not empty;
// each value encoded as a query component.
QString attendanceExportPath(const QString& term, const QString& session, const std::optional<QString>& className);

// <yyyyMMddHHmmss>-attendance_<term>_<session>_<class>.csv: the term and the class with every character but
// ASCII letters, digits, "_" and "-" made "_" ("all_classes" without a class or with an empty one); the
// session with "/" made "-" and the characters no Windows file name may hold made "_", blanks kept.
QString attendanceExportFileName(const QDateTime& now, const QString& term, const QString& session,
                                 const std::optional<QString>& className);

}  // namespace zorvi
