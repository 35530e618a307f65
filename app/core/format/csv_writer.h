#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace zorvi {

// One cell of a CSV export: a text, or a number already in its written form ("-12.50", "3").
class CsvCell {
public:
    CsvCell() = default;
    // Most cells are texts: names, subjects, remarks, labels.
    CsvCell(QString text) : m_text(std::move(text)) {}  // NOLINT(google-explicit-constructor)

    // A number as written. Only a plain decimal ("-", digits, ".", an exponent) counts as one; anything else
    // given here is written as a text.
    static CsvCell number(QString written);
    static CsvCell number(qint64 value) { return number(QString::number(value)); }

    const QString& text() const { return m_text; }
    bool isNumber() const { return m_number; }

private:
    QString m_text;
    bool m_number = false;
};

// Builds a CSV export: a header row, then one row per record. A cell is its text with every double quote
// doubled, wrapped in double quotes when it holds a double quote, comma, CR or LF; every line ends with LF;
// the UTF-8 text optionally begins with a byte-order mark.
//
// Texts come from the server and from other users, and a spreadsheet runs a cell that begins with "=", "+",
// "-", "@", a tab or a CR as a formula: such a text is written after an apostrophe, which makes it text there.
// Numbers are written as they are, a negative one included.
class CsvWriter {
public:
    enum class ByteOrderMark { Omit, Include };

    explicit CsvWriter(const QStringList& header, ByteOrderMark bom = ByteOrderMark::Omit);

    void addRow(const QList<CsvCell>& cells);
    int rowCount() const { return m_rowCount; }

    // The whole file as UTF-8.
    QByteArray toUtf8() const;
    // The rows as text, without the byte-order mark (for the clipboard).
    QString text() const { return m_text; }

    // Writes the file, replacing an existing one only once the new text is complete on disk.
    // On failure returns false and, when given, sets errorMessage.
    bool save(const QString& path, QString* errorMessage = nullptr) const;

    static QString escapeCell(const CsvCell& cell);
    static QString line(const QList<CsvCell>& cells);

private:
    QString m_text;
    ByteOrderMark m_bom;
    int m_rowCount = 0;
};

}  // namespace zorvi
