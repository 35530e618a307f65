// The host program: creates the application and its main window, loads the application library from the
// "data" folder beside the program, puts the root view into the window and shows it.

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

#ifdef ZORVI_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>

#include <thread>
#endif

namespace {

using namespace Qt::StringLiterals;
using CreateRootView = QWidget* (*)(const QStringList&);

constexpr int kX = 10;
constexpr int kY = 10;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

}  // namespace

int main(int argc, char* argv[]) {
#ifdef ZORVI_HAVE_FONTCONFIG
    // Loading the system's font configuration takes about as long as connecting to the window system and loading
    // the application library together: do it on another core meanwhile, ready before the first font is looked up.
    std::thread fontConfiguration([] { FcInit(); });
#endif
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
#ifdef ZORVI_HAVE_FONTCONFIG
    fontConfiguration.join();
#endif
    if (!createRootView) {
        std::fprintf(stderr, "Could not load %s: %s\n", qUtf8Printable(libraryPath),
                     qUtf8Printable(library.errorString()));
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

    // Shown at once: the view is painted whole into the window's first frame, before the window shows anything.
    window.show();

    const int code = QApplication::exec();
    // The view and everything it owns come from the library: destroy them while it is still loaded.
    delete view;
    return code;
}
