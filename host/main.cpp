// The Linux host program: creates the application and its main window, which loads the application library
// from the "data" folder beside the program and shows its root view, and runs the event loop until the window
// closes.

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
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

namespace {

// The window icon, decoded whenever it is asked for (when a window is made) and not kept: held as a picture it
// would take a quarter megabyte for the life of the program. Read as the PNG it is: detecting the format loads
// every image plug-in (and the libraries they link) to ask each whether it reads the file.
class PngIconEngine final : public QIconEngine {
public:
    explicit PngIconEngine(QString path) : m_path(std::move(path)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return fitted(size); }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        QImageReader reader(m_path, "png");
        reader.setAutoDetectImageFormat(false);
        const QSize target = fitted(size);
        if (target.isValid() && target != reader.size()) {
            reader.setScaledSize(target);
        }
        return QPixmap::fromImage(reader.read());
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        const QSize full = fullSize();
        return full.isValid() ? QList<QSize>{full} : QList<QSize>{};
    }
    QIconEngine* clone() const override { return new PngIconEngine(m_path); }

private:
    QSize fullSize() const {
        QImageReader reader(m_path, "png");
        reader.setAutoDetectImageFormat(false);
        return reader.size();
    }
    // The picture's size, made to fit `size` when it is larger.
    QSize fitted(const QSize& size) const {
        const QSize full = fullSize();
        if (!full.isValid() || !size.isValid() || (full.width() <= size.width() && full.height() <= size.height())) {
            return full;
        }
        return full.scaled(size, Qt::KeepAspectRatio);
    }

    QString m_path;
};

}  // namespace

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
    QApplication::setWindowIcon(QIcon(new PngIconEngine(QStringLiteral(":/zorvi_school_app.png"))));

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
