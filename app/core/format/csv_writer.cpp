/*
 * Builds CSV text in memory and gives it out as a string, as UTF-8 bytes or as a file. The
 * constructor writes the header line and addRow appends one finished line per call, each cell
 * passing through escapeCell on the way. The byte-order mark is added only when the bytes are
 * made, so the stored text stays free of it.
 */
#include "core/format/csv_writer.h"

#include <QSaveFile>

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// QChar::isDigit would also accept the digits of other scripts.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// At least one digit from `at` on; returns the index after them.
qsizetype skipDigits(const QString& text, qsizetype at, bool* found) {
    const qsizetype start = at;
    while (at < text.size() && isDigit(text[at])) {
        ++at;
    }
    *found = at > start;
    return at;
}

// "-"? digits ("." digits)? (("e"|"E") ("+"|"-")? digits)?
bool isPlainDecimal(const QString& text) {
    // A leading "+" is not accepted, and "-" alone fails for want of digits.
    qsizetype at = text.startsWith(u'-') ? 1 : 0;
    bool digits = false;
    at = skipDigits(text, at, &digits);
    if (!digits) {
        return false;
    }
    if (at < text.size() && text[at] == u'.') {
        at = skipDigits(text, at + 1, &digits);
        if (!digits) {
            return false;
        }
    }
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        ++at;
        if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
            ++at;
        }
        at = skipDigits(text, at, &digits);
        if (!digits) {
            return false;
        }
    }
    // The whole text must be used up: "3,5" stops at index 1 of 3 and is no number.
    return at == text.size();
}

bool startsLikeAFormula(const QString& text) {
    return !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front());
}

}  // namespace

CsvCell CsvCell::number(QString written) {
    CsvCell cell(std::move(written));
    // The text has to earn the flag: "-12.50" passes, while "-2+3" stays a text and later gets the
    // apostrophe.
    cell.m_number = isPlainDecimal(cell.m_text);
    return cell;
}

CsvWriter::CsvWriter(const QStringList& header, ByteOrderMark bom)
    : m_text(line(QList<CsvCell>(header.cbegin(), header.cend()))), m_bom(bom) {}

void CsvWriter::addRow(const QList<CsvCell>& cells) {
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
    // QSaveFile writes to a temporary file that commit() moves into place, so a failure at any of
    // these steps leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (errorMessage) {
            *errorMessage = file.errorString();
        }
        return false;
    }
    return true;
}

QString CsvWriter::escapeCell(const CsvCell& cell) {
    QString text = cell.text();
    // Done before quoting, so that the apostrophe lands inside the quotes: =1,2 becomes "'=1,2".
    if (!cell.isNumber() && startsLikeAFormula(text)) {
        text.prepend(u'\'');
    }
    const bool quote = text.contains(u'"') || text.contains(u',') || text.contains(u'\r') || text.contains(u'\n');
    if (!quote) {
        return text;
    }
    // Doubled before the outer quotes are added, or those would be doubled too: a"b becomes
    // "a""b".
    text.replace(u"\""_s, u"\"\""_s);
    return u'"' + text + u'"';
}

QString CsvWriter::line(const QList<CsvCell>& cells) {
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
