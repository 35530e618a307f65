#include "core/format/file_names.h"

#include <QSet>

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

bool isAsciiAlnum(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Extensions the desktop hands to an interpreter, an installer or the shell instead of a viewer.
const QSet<QString>& runnableExtensions() {
    static const QSet<QString> extensions = {
        // Windows programs, installers and shell items
        u"exe"_s,
        u"com"_s,
        u"scr"_s,
        u"pif"_s,
        u"cpl"_s,
        u"msi"_s,
        u"msp"_s,
        u"mst"_s,
        u"msix"_s,
        u"msixbundle"_s,
        u"appx"_s,
        u"appxbundle"_s,
        u"application"_s,
        u"appref-ms"_s,
        u"gadget"_s,
        u"msc"_s,
        u"hta"_s,
        u"lnk"_s,
        u"url"_s,
        u"scf"_s,
        u"reg"_s,
        u"inf"_s,
        u"library-ms"_s,
        u"searchconnector-ms"_s,
        u"settingcontent-ms"_s,
        // Windows scripts
        u"bat"_s,
        u"cmd"_s,
        u"ps1"_s,
        u"psm1"_s,
        u"psd1"_s,
        u"ps1xml"_s,
        u"vbs"_s,
        u"vbe"_s,
        u"js"_s,
        u"jse"_s,
        u"wsf"_s,
        u"wsh"_s,
        u"ws"_s,
        u"sct"_s,
        // Scripts and programs elsewhere
        u"jar"_s,
        u"py"_s,
        u"pyw"_s,
        u"pyz"_s,
        u"pl"_s,
        u"rb"_s,
        u"sh"_s,
        u"bash"_s,
        u"zsh"_s,
        u"csh"_s,
        u"ksh"_s,
        u"command"_s,
        u"tool"_s,
        u"run"_s,
        u"bin"_s,
        u"out"_s,
        u"elf"_s,
        u"desktop"_s,
        u"appimage"_s,
        u"flatpakref"_s,
        u"deb"_s,
        u"rpm"_s,
        u"snap"_s,
        u"app"_s,
        u"pkg"_s,
        u"mpkg"_s,
        u"dmg"_s,
        u"workflow"_s,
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

bool isRunnableFileName(const QString& name) {
    QString trimmed = name;
    while (trimmed.endsWith(u'.') || trimmed.endsWith(u' ')) {
        trimmed.chop(1);
    }
    const qsizetype dot = trimmed.lastIndexOf(u'.');
    if (dot < 0) {
        return false;
    }
    return runnableExtensions().contains(trimmed.mid(dot + 1).toLower());
}

}  // namespace zorvi
