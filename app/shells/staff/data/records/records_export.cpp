/*
 * Turns server records into rows of raw values, rows into CSV text, and names the resulting file.
 * recordCells picks the values in key order and leaves a null for a missing key, so the columns
 * stay aligned with the header when recordsCsv writes them.
 */
#include "shells/staff/data/records/records_export.h"

#include "core/format/text_format.h"
#include "shells/staff/data/records/record_rules.h"

namespace zorvi {

using namespace Qt::StringLiterals;

QString recordsExportFolder() {
    return u"school_data_exports"_s;
}

CsvWriter recordsCsv(const QStringList& header, const QList<QList<Json>>& rows) {
    CsvWriter csv(header, CsvWriter::ByteOrderMark::Omit);
    for (const QList<Json>& row : rows) {
        QList<CsvCell> cells;
        cells.reserve(row.size());
        for (const Json& value : row) {
            // Numbers enter through CsvCell::number, which keeps them distinct from text cells; a
            // null is turned into an empty string before jsonValueAsText could see it.
            cells.append(value.is_number() ? CsvCell::number(jsonValueAsText(value))
                                           : CsvCell(value.is_null() ? QString() : jsonValueAsText(value)));
        }
        csv.addRow(cells);
    }
    return csv;
}

QList<Json> recordCells(const Json& record, const QStringList& keys) {
    QList<Json> cells;
    cells.reserve(keys.size());
    for (const QString& key : keys) {
        cells.append(recordValue(record, key.toStdString()));
    }
    return cells;
}

QString recordsExportFileName(const QDateTime& now, const QString& name) {
    return exportTimestamp(now) + u'-' + name;
}

}  // namespace zorvi
