// Where files go: the private temporary folder, per-feature folders and the database folder.

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "core/platform/database_location.h"
#include "core/platform/folders.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;
using zorvi::StandardFolders;

// Checks which folders are chosen, created or refused, with the documents and temporary folders
// moved below one temporary directory. folders() builds a fresh StandardFolders over docs and tmp
// there, and privatePath() gives the path its private folder is expected to have. initTestCase has
// to come first, because the organisation and application names it sets appear in the private
// folder's name or the database path. cleanup removes docs and tmp after each test function and
// each data row, so no case meets folders left by the one before.
class TstFolders : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    StandardFolders folders() const { return StandardFolders(m_dir.filePath(u"docs"_s), m_dir.filePath(u"tmp"_s)); }
    QString privatePath() const { return m_dir.filePath(u"tmp/"_s + StandardFolders::privateTempFolderName()); }

private Q_SLOTS:
    void initTestCase() {
        // Test mode moves the standard locations away from the user's own. Without it, the
        // recursive delete in databaseFolderIsTheApplicationSupportFolder would hit the real
        // application data.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(u"Zorvi Academy"_s);
        QCoreApplication::setApplicationName(u"zorvi_school_app"_s);
        QVERIFY(m_dir.isValid());
    }
    void cleanup() {
        QDir(m_dir.filePath(u"tmp"_s)).removeRecursively();
        QDir(m_dir.filePath(u"docs"_s)).removeRecursively();
    }

    void privateTempFolderIsCreatedForTheOwnerOnly() {
        StandardFolders f = folders();
        const std::optional<QString> path = f.privateTempFolder();
        QVERIFY(path);
        QCOMPARE(*path, privatePath());
        QVERIFY(QFileInfo(*path).isDir());
#ifdef Q_OS_UNIX
        // lstat describes the entry itself and does not follow a link, so a link to a suitable
        // folder could not pass here.
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(*path).constData(), &st), 0);
        // st_mode also holds the file type: a folder made with 0700 reads as 040700, and the mask
        // leaves 0700.
        QCOMPARE(st.st_mode & 0777, 0700u);
        QVERIFY(StandardFolders::privateTempFolderName().endsWith(u'-' + QString::number(::geteuid())));
#endif
        QCOMPARE(f.privateTempFolder(), path);  // found again and accepted
        QVERIFY(StandardFolders::privateTempFolderName().startsWith(u"zorvi_school_app"_s));
    }

#ifdef Q_OS_UNIX
    void unsafePrivateTempFolderIsRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder open to the group") << u"0750"_s;
        QTest::newRow("folder open to everyone") << u"0777"_s;
        QTest::newRow("link to another folder") << u"link"_s;
        QTest::newRow("a plain file") << u"file"_s;
    }
    void unsafePrivateTempFolderIsRefused() {
        QFETCH(QString, kind);
        // Only the parent is made. The private path itself must stay free, since both link and
        // mkdir fail on an existing entry.
        QVERIFY(QDir().mkpath(m_dir.filePath(u"tmp"_s)));
        const QByteArray path = QFile::encodeName(privatePath());
        if (kind == u"link"_s) {
            QVERIFY(QDir().mkpath(m_dir.filePath(u"elsewhere"_s)));
            ::chmod(QFile::encodeName(m_dir.filePath(u"elsewhere"_s)).constData(), 0700);
            // The target has mode 0700, so the refusal must come from the link and not from the
            // permissions behind it.
            QVERIFY(QFile::link(m_dir.filePath(u"elsewhere"_s), privatePath()));
        } else if (kind == u"file"_s) {
            QFile file(privatePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QCOMPARE(::mkdir(path.constData(), 0700), 0);
            // mkdir's mode is reduced by the umask, for example 0777 to 0755 under 022, while
            // chmod sets the bits exactly. The row's text is read in base 8.
            QCOMPARE(::chmod(path.constData(), kind.toUInt(nullptr, 8)), 0);
        }
        StandardFolders f = folders();
        QCOMPARE(f.privateTempFolder(), std::nullopt);
        QCOMPARE(f.privateTempSubfolder(u"zorvi_docs"_s), std::nullopt);
        // This matters for the link row: a subfolder created through the link would show up in
        // elsewhere.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(u"elsewhere/zorvi_docs"_s)));
    }
#endif

    void subfolders_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("one name") << u"results_exports"_s << true;
        QTest::newRow("two names") << u"zorvi_docs/lesson_plans"_s << true;
        QTest::newRow("name with spaces and dots") << u"account_reports_term 1.x"_s << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("parent") << u".."_s << false;
        // Cleaned, this is ../x, one level above the base folder, although it starts with an
        // ordinary name.
        QTest::newRow("climbs out") << u"zorvi_docs/../../x"_s << false;
        QTest::newRow("absolute") << u"/etc"_s << false;
        QTest::newRow("trailing slash") << u"a/"_s << false;
        // The escapes make this a\..\b, which is refused on systems where a backslash is an
        // ordinary character too.
        QTest::newRow("backslash") << u"a\\..\\b"_s << false;
        QTest::newRow("drive") << u"C:x"_s << false;
    }
    void subfolders() {
        QFETCH(QString, relative);
        QFETCH(bool, accepted);
        StandardFolders f = folders();
        const std::optional<QString> docs = f.documentsSubfolder(relative);
        const std::optional<QString> temp = f.privateTempSubfolder(relative);
        // Both kinds of subfolder must give the same verdict on the same relative path.
        QCOMPARE(docs.has_value(), accepted);
        QCOMPARE(temp.has_value(), accepted);
        if (accepted) {
            QCOMPARE(*docs, QDir::cleanPath(m_dir.filePath(u"docs/"_s + relative)));
            QCOMPARE(*temp, QDir::cleanPath(privatePath() + u'/' + relative));
            QVERIFY(QFileInfo(*docs).isDir());
            QVERIFY(QFileInfo(*temp).isDir());
        }
    }

    void standardDocumentsFolder() {
        QCOMPARE(StandardFolders().documentsFolder(),
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    }

    void databaseFolderIsTheApplicationSupportFolder() {
        const QString expected = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // Guards the delete that follows: the test stops here unless the path lies in this
        // application's own folder.
        QVERIFY(expected.contains(u"Zorvi Academy/zorvi_school_app"_s));
        // With the folder gone, folder() has to create it for the isDir check below to pass.
        QDir(expected).removeRecursively();
        zorvi::AppDataDatabaseLocation location;
        QCOMPARE(location.folder(), std::optional<QString>(QDir::cleanPath(expected)));
        QVERIFY(QFileInfo(expected).isDir());

        zorvi::AppDataDatabaseLocation given(m_dir.filePath(u"db/nested"_s));
        QCOMPARE(given.folder(), std::optional<QString>(m_dir.filePath(u"db/nested"_s)));

        // Opening for writing creates a plain file where a parent folder would be needed, so
        // blocker/db cannot be made and folder() must report that as nullopt.
        QFile blocker(m_dir.filePath(u"blocker"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        zorvi::AppDataDatabaseLocation blocked(m_dir.filePath(u"blocker/db"_s));
        QCOMPARE(blocked.folder(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TstFolders)
#include "tst_folders.moc"
