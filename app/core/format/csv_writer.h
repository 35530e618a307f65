#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zorvi {

// Builds a CSV export: a header row, then one row per record. A cell is its text with every double
// quote doubled, wrapped in double quotes when it holds a double quote, comma, CR or LF; every line
// ends with LF; the UTF-8 text optionally begins with a byte-order mark.
class CsvWriter {
public:
    enum class ByteOrderMark { Omit, Include };

    explicit CsvWriter(QStringList header, ByteOrderMark bom = ByteOrderMark::Omit);

    void addRow(const QStringList& cells);
    int rowCount() const { return m_rowCount; }

    // The whole file as UTF-8.
    QByteArray toUtf8() const;
    // The rows as text, without the byte-order mark (for the clipboard).
    QString text() const { return m_text; }

    // Writes the file, replacing an existing one only once the new text is complete on disk.
    // On failure returns false and, when given, sets errorMessage.
    bool save(const QString& path, QString* errorMessage = nullptr) const;

    static QString escapeCell(const QString& cell);
    static QString line(const QStringList& cells);

private:
    QString m_text;
    ByteOrderMark m_bom;
    int m_rowCount = 0;
};

}  // namespace zorvi
