#include "core/format/csv_writer.h"

#include <QSaveFile>

namespace zorvi {

using namespace Qt::StringLiterals;

CsvWriter::CsvWriter(QStringList header, ByteOrderMark bom) : m_text(line(header)), m_bom(bom) {}

void CsvWriter::addRow(const QStringList& cells) {
    m_text += line(cells);
    ++m_rowCount;
}

QByteArray CsvWriter::toUtf8() const {
    QByteArray bytes;
    if (m_bom == ByteOrderMark::Include) {
        bytes = QByteArrayLiteral("\xEF\xBB\xBF");
    }
    return bytes + m_text.toUtf8();
}

bool CsvWriter::save(const QString& path, QString* errorMessage) const {
    QSaveFile file(path);
    const QByteArray bytes = toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (errorMessage) {
            *errorMessage = file.errorString();
        }
        return false;
    }
    return true;
}

QString CsvWriter::escapeCell(const QString& cell) {
    const bool quote = cell.contains(u'"') || cell.contains(u',') || cell.contains(u'\r') || cell.contains(u'\n');
    if (!quote) {
        return cell;
    }
    QString escaped = cell;
    escaped.replace(u"\""_s, u"\"\""_s);
    return u'"' + escaped + u'"';
}

QString CsvWriter::line(const QStringList& cells) {
    QString out;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            out += u',';
        }
        out += escapeCell(cells[i]);
    }
    return out + u'\n';
}

}  // namespace zorvi
