/*
 * Works out the folders for documents and private temporary files, and creates subfolders below
 * them. Both subfolder methods obtain a base and pass it to one helper, which refuses an unsafe
 * relative name before creating anything. The private base is made and checked again on each call,
 * so one whose owner or permissions have since changed is refused.
 */
#include "core/platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> subfolder(const QString& base, const QString& relative) {
    if (base.isEmpty() || !Folders::isSafeRelativePath(relative)) {
        return std::nullopt;
    }
    const QString path = QDir(base).filePath(relative);
    if (!QDir().mkpath(path)) {
        return std::nullopt;
    }
    return QDir::cleanPath(path);
}

}  // namespace

bool Folders::isSafeRelativePath(const QString& relative) {
    // QChar() is the null character, which would end the path early in native calls.
    if (relative.isEmpty() || relative.contains(u'\\') || relative.contains(u':') || relative.contains(QChar())) {
        return false;
    }
    // Empty parts are kept by the split, so "/a", "a//b" and "a/" are refused while "a/b" passes.
    // This also stops absolute paths, for which QDir::filePath would ignore the base.
    const QStringList names = relative.split(u'/');
    for (const QString& name : names) {
        if (name.isEmpty() || name == u"."_s || name == u".."_s) {
            return false;
        }
    }
    return true;
}

std::optional<QString> Folders::documentsSubfolder(const QString& relative) {
    return subfolder(documentsFolder(), relative);
}

std::optional<QString> Folders::privateTempSubfolder(const QString& relative) {
    const std::optional<QString> base = privateTempFolder();
    if (!base) {
        return std::nullopt;
    }
    return subfolder(*base, relative);
}

QString StandardFolders::documentsFolder() const {
    return m_documents.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : m_documents;
}

QString StandardFolders::privateTempFolderName() {
    QString name = QCoreApplication::applicationName();
    // Separators are replaced so that the name stays one path component: "a/b" for user 1000 ends
    // as "a_b-1000".
    name.replace(u'/', u'_').replace(u'\\', u'_');
    // The prefix keeps a name such as ".." from leading out of the base: it becomes "zorvi..".
    if (name.isEmpty() || name.startsWith(u'.')) {
        name.prepend(u"zorvi"_s);
    }
#ifdef Q_OS_UNIX
    name += u'-' + QString::number(::geteuid());
#endif
    return name;
}

std::optional<QString> StandardFolders::privateTempFolder() {
    const QString base =
        m_tempBase.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::TempLocation) : m_tempBase;
    if (base.isEmpty() || !QDir().mkpath(base)) {
        return std::nullopt;
    }
    const QString path = QDir::cleanPath(QDir(base).filePath(privateTempFolderName()));
#ifdef Q_OS_UNIX
    // The temporary folder is shared: the name is predictable, so whatever is found there is checked
    // (without following links) before anything is written into it.
    const QByteArray native = QFile::encodeName(path);
    // The mode applies from creation, so the folder is never open to others in between. EEXIST is
    // no failure here: the checks below decide whether the existing entry is acceptable.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        return std::nullopt;
    }
    struct stat st {};
    // The mask 077 covers the group and other bits: 0700 passes, while 0750 leaves 050 and is
    // refused.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        return std::nullopt;
    }
#else
    // The user's own temporary folder is already closed to other users.
    if (!QDir().mkpath(path)) {
        return std::nullopt;
    }
#endif
    return path;
}

}  // namespace zorvi
