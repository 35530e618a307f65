#include "core/format/file_names.h"

#include <QSet>

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

bool isAsciiAlnum(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// The types the system may open: made for reading, run by no viewer. Office files that carry macros
// (docm, xlsm, pptm …), web pages, help files, disc images, scripts, programs and installers are not here.
const QSet<QString>& readingExtensions() {
    static const QSet<QString> extensions = {
        // documents, spreadsheets and presentations without macros
        u"doc"_s,
        u"docx"_s,
        u"odt"_s,
        u"rtf"_s,
        u"xls"_s,
        u"xlsx"_s,
        u"ods"_s,
        u"ppt"_s,
        u"pptx"_s,
        u"pps"_s,
        u"ppsx"_s,
        u"odp"_s,
        // PDF, plain text and CSV
        u"pdf"_s,
        u"txt"_s,
        u"csv"_s,
        // images
        u"png"_s,
        u"jpg"_s,
        u"jpeg"_s,
        u"gif"_s,
        u"bmp"_s,
        u"webp"_s,
        u"tif"_s,
        u"tiff"_s,
        u"heic"_s,
        // audio
        u"mp3"_s,
        u"wav"_s,
        u"m4a"_s,
        u"aac"_s,
        u"ogg"_s,
        u"oga"_s,
        u"opus"_s,
        u"flac"_s,
        u"wma"_s,
        u"amr"_s,
        // video
        u"mp4"_s,
        u"m4v"_s,
        u"mov"_s,
        u"avi"_s,
        u"mkv"_s,
        u"webm"_s,
        u"wmv"_s,
        u"3gp"_s,
        u"mpg"_s,
        u"mpeg"_s,
        // archives
        u"zip"_s,
    };
    return extensions;
}

}  // namespace

QString replaceReservedFileNameCharacters(QString text) {
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control || QStringView(u"\\:*?\"<>|").contains(c)) {
            c = u'_';
        }
    }
    return text;
}

QString exportNamePart(QString text) {
    for (QChar& c : text) {
        if (!isAsciiAlnum(c) && c != u'_' && c != u'-') {
            c = u'_';
        }
    }
    return text;
}

QString exportSessionPart(QString session) {
    session.replace(u'/', u'-');
    return replaceReservedFileNameCharacters(std::move(session));
}

QString safeFileName(const QString& name) {
    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar c : name) {
        const bool kept = isAsciiAlnum(c) || c == u'_' || c == u'-' || c == u'.' || c == u' ';
        cleaned.append(kept ? c : u'_');
    }
    // Only spaces can be left at the ends: every other white space became "_".
    while (cleaned.startsWith(u' ')) {
        cleaned.remove(0, 1);
    }
    while (cleaned.endsWith(u' ')) {
        cleaned.chop(1);
    }
    const bool onlyDots = !cleaned.isEmpty() && cleaned.count(u'.') == cleaned.size();
    if (cleaned.isEmpty() || onlyDots) {
        return u"document"_s;
    }
    return cleaned;
}

QString attachmentFileName(qint64 id, const QString& name) {
    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar c : name) {
        const bool kept = isAsciiAlnum(c) || c == u'.' || c == u'_' || c == u'-';
        cleaned.append(kept ? c : u'_');
    }
    return QString::number(id) + u'_' + cleaned;
}

bool isReadingFileName(const QString& name) {
    QString trimmed = name;
    while (trimmed.endsWith(u'.') || trimmed.endsWith(u' ')) {
        trimmed.chop(1);
    }
    const qsizetype dot = trimmed.lastIndexOf(u'.');
    if (dot < 0) {
        return false;
    }
    return readingExtensions().contains(trimmed.mid(dot + 1).toLower());
}

}  // namespace zorvi
