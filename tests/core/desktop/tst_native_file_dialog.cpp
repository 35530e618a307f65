// The file dialog over QFileDialog: filters, choosing, cancelling, and a window that goes away.

#include <QApplication>
#include <QCoroTask>
#include <QFileDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "core/desktop/native_file_dialog.h"
#include "tests/support/fake_platform.h"

using namespace Qt::StringLiterals;
using zorvi::NativeFileDialog;
using zorvi::PickedFile;

namespace {

// Drives a coroutine-based file dialog from ordinary test slots. A slot starts the call, lets the
// event loop run until a modal QFileDialog is up, accepts, rejects or destroys it, and then polls
// the shared result until the coroutine has stored its answer. Blocking on the task instead would
// leave no chance to act on the dialog. The fake at the end shows no window, so its tasks are
// awaited in place.
template <typename T>
struct Result {
    bool done = false;
    T value{};
};

// The coroutine holds its own share of the result, so a slot that leaves early on a failed check
// does not pull it away from a call still running.
template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<Result<T>> result) {
    result->value = co_await std::move(task);
    // Set last, so whoever sees it finds the value filled in. If the task throws, it stays false
    // and the slot's poll times out.
    result->done = true;
}

// The message of the FileDialogError the call throws, empty when it throws none. (QCoro::waitFor
// never returns when the awaited task throws, so the throw is caught in a coroutine of our own.)
QCoro::Task<QString> errorOf(QCoro::Task<std::optional<PickedFile>> task) {
    try {
        co_await std::move(task);
    } catch (const zorvi::FileDialogError& e) {
        co_return QString::fromStdString(e.what());
    }
    co_return QString();
}

// Starts the call and keeps its result for checks outside the coroutine.
template <typename T>
std::shared_ptr<Result<T>> start(QCoro::Task<T> task) {
    auto result = std::make_shared<Result<T>>();
    // A QCoro task starts at once and runs on after its Task object is dropped, so the returned
    // task need not be kept.
    collect(std::move(task), result);
    return result;
}

}  // namespace

class TstNativeFileDialog : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Has no window set, so its dialogs take the active window as parent, which the closed-window
    // test relies on.
    NativeFileDialog m_dialogs;

    // Gives the full path, or an empty string when the file cannot be opened. The QFile closes as
    // it goes out of scope, so the content is on disk before a caller asks for the size.
    QString makeFile(const QString& name, const QByteArray& content) {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly)) {
            return {};
        }
        file.write(content);
        return file.fileName();
    }

    // Null while no modal widget is up or when it is of another kind, which lets the slots poll on
    // it.
    static QFileDialog* shownDialog() { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void nameFilter_data() {
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QString>("filter");
        QTest::newRow("any file") << QStringList() << u"All files (*)"_s;
        QTest::newRow("images") << QStringList{u"png"_s, u"jpg"_s, u"jpeg"_s} << u"Files (*.png *.jpg *.jpeg)"_s;
        // The dot of ".pdf" is stripped and the empty entry skipped, leaving one pattern.
        QTest::newRow("leading dots dropped") << QStringList{u".pdf"_s, u""_s} << u"Files (*.pdf)"_s;
    }
    void nameFilter() {
        QFETCH(QStringList, extensions);
        QFETCH(QString, filter);
        QCOMPARE(NativeFileDialog::nameFilter(extensions), filter);
    }

    void choosesOneFile() {
        const QString path = makeFile(u"signature.png"_s, "12345");
        auto result = start(m_dialogs.openFile(u"Choose signature image"_s, {u"png"_s, u"jpg"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog(), 10000);
        QFileDialog* dialog = shownDialog();
        QCOMPARE(dialog->windowTitle(), u"Choose signature image"_s);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(dialog->nameFilters(), QStringList{u"Files (*.png *.jpg)"_s});
        dialog->setDirectory(m_dir.path());
        // In ExistingFile mode accept() succeeds only for a file that exists, hence the real file
        // in the temporary directory.
        dialog->selectFile(path);
        // QFileDialog makes accept() protected; through QDialog it is public, and the virtual call
        // still runs the file dialog's version.
        static_cast<QDialog*>(dialog)->accept();
        QTRY_VERIFY_WITH_TIMEOUT(result->done, 10000);
        // The size is that of the five bytes written above.
        QCOMPARE(result->value, std::optional<PickedFile>(PickedFile{path, u"signature.png"_s, 5}));
    }

    void cancellingChoosesNothing() {
        auto result = start(m_dialogs.openFiles(u"Add files"_s, {}));
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog(), 10000);
        QCOMPARE(shownDialog()->fileMode(), QFileDialog::ExistingFiles);
        shownDialog()->reject();
        QTRY_VERIFY_WITH_TIMEOUT(result->done, 10000);
        // Several files come back as a list, so cancelling is an empty list here and not a
        // nullopt.
        QVERIFY(result->value.isEmpty());
    }

    void savesUnderTheChosenName() {
        auto result = start(m_dialogs.saveFile(u"Save export"_s, m_dir.filePath(u"scores.csv"_s), {u"csv"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog(), 10000);
        QFileDialog* dialog = shownDialog();
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->defaultSuffix(), u"csv"_s);
        // Nothing is selected first: the suggested name alone must be enough. The file does not
        // exist yet, so no overwrite question gets in the way.
        static_cast<QDialog*>(dialog)->accept();
        QTRY_VERIFY_WITH_TIMEOUT(result->done, 10000);
        QCOMPARE(result->value, std::optional<QString>(m_dir.filePath(u"scores.csv"_s)));
    }

    void windowClosedUnderTheDialogChoosesNothing() {
        auto window = std::make_unique<QWidget>();
        window->show();
        QApplication::setActiveWindow(window.get());
        // Activation may take a while, and the dialog looks for its parent when the call starts.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), window.get(), 10000);
        auto result = start(m_dialogs.openFile(u"Choose"_s, {}));
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog(), 10000);
        QCOMPARE(shownDialog()->parentWidget(), window.get());
        // Destroys the dialog too, as a child of the window, while the call is still waiting for
        // it. The call must finish all the same.
        window.reset();
        QTRY_VERIFY_WITH_TIMEOUT(result->done, 10000);
        QCOMPARE(result->value, std::nullopt);
    }

    // The dialog is modal to the program's window whichever window the desktop left active, or none: the window takes
    // no click while it is open, and a second dialog asked for meanwhile shows nothing and chooses nothing.
    void modalToTheProgramsWindow_data() {
        QTest::addColumn<bool>("otherActive");
        QTest::newRow("no active window") << false;
        QTest::newRow("another window active") << true;
    }
    void modalToTheProgramsWindow() {
        QFETCH(bool, otherActive);
        QWidget window;
        window.resize(320, 200);
        auto* upload = new QPushButton(u"Upload"_s, &window);
        upload->setGeometry(20, 20, 120, 40);
        const QSignalSpy clicks(upload, &QPushButton::clicked);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Declared outside the branch so that it stays open until the slot ends.
        QWidget other;
        if (otherActive) {
            other.show();
            QApplication::setActiveWindow(&other);
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &other, 10000);
        } else {
            QApplication::setActiveWindow(nullptr);
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), nullptr, 10000);
        }
        NativeFileDialog dialogs;
        // Must come before the call: with no active window, or the wrong one, this is what gives
        // the dialog its parent.
        dialogs.setWindow(&window);
        auto result = start(dialogs.openFile(u"Choose file"_s, {u"csv"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog(), 10000);
        QFileDialog* dialog = shownDialog();
        QCOMPARE(dialog->parentWidget(), &window);
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);

        // The click goes to the native window and not to the button, because only that route
        // passes Qt's modal blocking. The button is a direct child, so its geometry is already in
        // window coordinates.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, upload->geometry().center());
        QCOMPARE(clicks.count(), 0);
        // A separate object with no window of its own is refused as well, so the rule holds across
        // instances. It finishes without anyone touching a dialog.
        auto second = start(NativeFileDialog().openFile(u"Choose file"_s, {u"csv"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(second->done, 10000);
        QCOMPARE(second->value, std::nullopt);
        QCOMPARE(shownDialog(), dialog);
        QCOMPARE(window.findChildren<QFileDialog*>().size(), 1);

        dialog->reject();
        QTRY_VERIFY_WITH_TIMEOUT(result->done, 10000);
        QCOMPARE(result->value, std::nullopt);
        // The same click now counts, which shows that the earlier zero came from the modality and
        // not from a missed position.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, upload->geometry().center());
        QCOMPARE(clicks.count(), 1);
    }

    void fakeAnswersInOrderThenCancels() {
        zorvi::test::FakeFileDialog fake;
        const PickedFile a = zorvi::test::FakeFileDialog::fileAt(makeFile(u"a.docx"_s, "abc"));
        QCOMPARE(a.size, 3);
        // Answers queue up and each call takes the next one; the fourth call below finds none left
        // and reports a cancel.
        fake.answerWith({a, a});
        fake.answerWithError(u"Picker broken"_s);
        fake.answerWithPath(u"/tmp/out.csv"_s);

        QCOMPARE(QCoro::waitFor(fake.openFiles(u"Add files"_s, {})), (QList<PickedFile>{a, a}));
        QCOMPARE(QCoro::waitFor(errorOf(fake.openFile(u"Choose"_s, {u"png"_s}))), u"Picker broken"_s);
        QCOMPARE(QCoro::waitFor(fake.saveFile(u"Save"_s, u"x.csv"_s, {})), std::optional<QString>(u"/tmp/out.csv"_s));
        QCOMPARE(QCoro::waitFor(fake.openFile(u"Choose"_s, {})), std::nullopt);
        // The call that ended as a cancel is recorded too.
        QCOMPARE(fake.requests.size(), 4);
        QCOMPARE(fake.requests.at(1).extensions, QStringList{u"png"_s});
        QCOMPARE(fake.requests.at(2).suggestedName, u"x.csv"_s);
    }
};

QTEST_MAIN(TstNativeFileDialog)
#include "tst_native_file_dialog.moc"
