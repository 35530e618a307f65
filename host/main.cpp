// The Linux host program: creates the application and its main window, which loads the application library
// from the "data" folder beside the program and shows its root view, and runs the event loop until the window
// closes.

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <algorithm>
#include <string>
#include <vector>

#include "host/common/window_geometry.h"
#include "host/linux/host_window.h"
#include "host/linux/library_view_controller.h"

#ifdef ZORVI_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>

#include <thread>
#endif

int main(int argc, char* argv[]) {
#ifdef ZORVI_HAVE_FONTCONFIG
    // Loading the system's font configuration takes about as long as connecting to the window system and loading
    // the application library together: do it on another core meanwhile, ready before the first font is looked up.
    std::thread fontConfiguration([] { FcInit(); });
#endif
    // The application's arguments, as given: Qt gets none of them, so that an argument such as "-platform x"
    // reaches the application instead of changing how Qt starts.
    std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    int qtArgumentCount = std::min(argc, 1);

    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication application(qtArgumentCount, argv);
    // The data folders (local database, secure storage) are named after these two.
    QCoreApplication::setOrganizationName(QStringLiteral(ZORVI_COMPANY_NAME));
    QCoreApplication::setApplicationName(QStringLiteral(ZORVI_PRODUCT_NAME));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZORVI_VERSION));
    // Read as the PNG it is: a QIcon made from the file name detects the format, which loads every image plug-in
    // (and the libraries they link) to ask each whether it reads the file.
    QImageReader iconReader(QStringLiteral(":/zorvi_school_app.png"), "png");
    iconReader.setAutoDetectImageFormat(false);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(iconReader.read())));

    // Beside the program, wherever it is started from.
    const std::string libraryPath =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/app.so")).toStdString();
    zorvi::host::HostWindow window({libraryPath, std::move(arguments)}, &zorvi::host::makeLibraryViewController,
                                   zorvi::host::libraryPluginEntries(libraryPath));
    const bool created = window.create(QStringLiteral("zorvi_school_app"), zorvi::host::kMainWindowRect);
#ifdef ZORVI_HAVE_FONTCONFIG
    fontConfiguration.join();
#endif
    if (!created) {
        return 1;
    }
    QApplication::exec();
    // A normal end whatever the loop returned.
    return 0;
}
