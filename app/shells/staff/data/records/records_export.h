#pragma once

// The school-records exports: the CSV text (no byte-order mark) and the file's name.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include "core/format/csv_writer.h"

namespace zorvi {

using Json = nlohmann::ordered_json;

// "school_data_exports", below the user's Documents folder.
QString recordsExportFolder();

// The header, then one line per row; a value is written as its usual text (numbers in decimal, true/false,
// null as an empty cell) by the CSV rule of CsvWriter.
CsvWriter recordsCsv(const QStringList& header, const QList<QList<Json>>& rows);

// The raw values of the record under each key of the header, in its order (a missing key: null).
QList<Json> recordCells(const Json& record, const QStringList& keys);

// The local time as fourteen digits, "-" and the export's name: "20261213151702-staff.csv".
QString recordsExportFileName(const QDateTime& now, const QString& name);

}  // namespace zorvi
