#pragma once

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <deque>

#include "core/platform/app_lifecycle.h"
#include "core/platform/clipboard.h"
#include "core/platform/file_dialog.h"
#include "core/platform/file_opener.h"
#include "core/platform/folders.h"
#include "core/platform/reachability.h"
#include "core/platform/url_launcher.h"

namespace zorvi::test {

// Reachability that the test switches; starts connected (Wifi).
class FakeReachability : public Reachability {
    Q_OBJECT
public:
    using Reachability::Reachability;

    QList<ConnectionKind> connectionKinds() const override { return m_kinds; }
    // Stores the kinds and emits the change event.
    void setConnectionKinds(QList<ConnectionKind> kinds);

private:
    QList<ConnectionKind> m_kinds{ConnectionKind::Wifi};
};

// Records every address it is asked to open.
class FakeUrlLauncher : public UrlLauncher {
public:
    bool openUrl(const QUrl& url) override {
        opened << url;
        return result;
    }

    QList<QUrl> opened;
    bool result = true;  // what openUrl reports
};

// Records every file it is asked to open.
class FakeFileOpener : public FileOpener {
public:
    bool openFile(const QString& path) override {
        opened << path;
        return result;
    }

    QStringList opened;
    bool result = true;  // what openFile reports
};

// A file dialog answered by the test: each call takes the next queued answer; with none left the
// user cancelled.
class FakeFileDialog : public FileDialog {
public:
    struct Request {
        enum class Kind { OpenOne, OpenMany, Save };
        Kind kind;
        QString title;
        QStringList extensions;
        QString suggestedName;
    };

    // The next open dialog chooses these files (openFile takes the first).
    void answerWith(QList<PickedFile> files);
    // The next save dialog chooses this path.
    void answerWithPath(QString path);
    // The next dialog cannot be shown: the call throws FileDialogError with this message.
    void answerWithError(QString message);
    // A PickedFile for a file on disk (its name and size read from it).
    static PickedFile fileAt(const QString& path);

    QCoro::Task<std::optional<PickedFile>> openFile(QString title, QStringList extensions) override;
    QCoro::Task<QList<PickedFile>> openFiles(QString title, QStringList extensions) override;
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName, QStringList extensions) override;

    QList<Request> requests;  // every dialog shown, in order

private:
    struct Answer {
        QList<PickedFile> files;
        QString path;
        QString error;
    };
    Answer next();

    std::deque<Answer> m_answers;
};

class FakeClipboard : public Clipboard {
public:
    void setText(const QString& value) override {
        text = value;
        ++writes;
    }

    QString text;
    int writes = 0;
};

// An AppLifecycle that follows nothing but the test.
class TestLifecycle : public AppLifecycle {
    Q_OBJECT
public:
    using AppLifecycle::AppLifecycle;

    void resume() {
        setWindowMinimized(false);
        setApplicationState(Qt::ApplicationActive);
    }
    void deactivate() { setApplicationState(Qt::ApplicationInactive); }
    void hide() { setWindowMinimized(true); }
};

// Folders in a temporary folder of the test: documents/ and temp/ (removed with the object).
class TestFolders : public Folders {
public:
    TestFolders();

    QString documentsFolder() const override { return m_folders.documentsFolder(); }
    std::optional<QString> privateTempFolder() override { return m_folders.privateTempFolder(); }
    QString root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
    StandardFolders m_folders;
};

}  // namespace zorvi::test
