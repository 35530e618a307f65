// The host program: creates the application and its hidden main window, loads the application
// library from the "data" folder beside the program, and shows the window once the root view has
// painted its first frame.

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QLibrary>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

namespace {

using namespace Qt::StringLiterals;
using CreateRootView = QWidget* (*)(const QStringList&);

constexpr int kX = 10;
constexpr int kY = 10;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Calls back once, on the first paint of the watched widget.
class FirstFrameWatcher final : public QObject {
public:
    FirstFrameWatcher(QWidget* watched, std::function<void()> onFirstFrame)
        : QObject(watched), m_onFirstFrame(std::move(onFirstFrame)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_onFirstFrame) {
            watched->removeEventFilter(this);
            // Run after the paint has finished, not inside it.
            QTimer::singleShot(0, this, std::exchange(m_onFirstFrame, {}));
        }
        return false;
    }

private:
    std::function<void()> m_onFirstFrame;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication application(argc, argv);
    // The data folders (local database, secure storage) are named after these two.
    QCoreApplication::setOrganizationName(QStringLiteral(ZORVI_COMPANY_NAME));
    QCoreApplication::setApplicationName(QStringLiteral(ZORVI_PRODUCT_NAME));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZORVI_VERSION));

    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty()) {
        arguments.removeFirst();  // the program path is never an argument
    }

    const QString libraryPath = QDir(QCoreApplication::applicationDirPath()).filePath(u"data/app.so"_s);
    QLibrary library(libraryPath);
    const auto createRootView = reinterpret_cast<CreateRootView>(library.resolve("zorviCreateRootView"));
    if (!createRootView) {
        std::fprintf(stderr, "Could not load %s: %s\n", qUtf8Printable(libraryPath), qUtf8Printable(library.errorString()));
        return 1;
    }

    QWidget window;
    window.setWindowTitle(u"zorvi_school_app"_s);
    window.setGeometry(kX, kY, kWidth, kHeight);

    QWidget* view = createRootView(arguments);
    if (!view) {
        std::fprintf(stderr, "Failed to create the root view.\n");
        return 1;
    }
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);

    new FirstFrameWatcher(view, [&window] { window.show(); });
    // The window stays hidden until the view has a frame to show: render one off screen first.
    QTimer::singleShot(0, view, [view] {
        view->resize(view->parentWidget()->size());
        view->grab();
    });

    const int code = QApplication::exec();
    // The view and everything it owns come from the library: destroy them while it is still loaded.
    delete view;
    return code;
}
