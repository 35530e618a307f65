// The Linux host program: creates the application and its main window, which loads the application library
// from the "data" folder beside the program and shows its root view, and runs the event loop until the window
// closes.

#include <dlfcn.h>

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "host/common/window_geometry.h"
#include "host/linux/host_window.h"
#include "host/linux/library_view_controller.h"

#ifdef ZORVI_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

// The window icon, one picture for each size a window manager shows, each decoded whenever it is asked for (when a
// window is made) and not kept. The window system is handed every size at once, converted, so the set stops at 128
// pixels: a 256-pixel picture alone made that step take a megabyte, which stayed in the heap. Read as the PNG it
// is: detecting the format loads every image plug-in (and the libraries they link) to ask each whether it reads
// the file.
class PngIconEngine final : public QIconEngine {
public:
    // `pattern` names the picture of each side in `sides` (ascending) through its %1.
    PngIconEngine(QString pattern, QList<int> sides) : m_pattern(std::move(pattern)), m_sides(std::move(sides)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = sideFor(size);
        return fitted(QSize(side, side), size);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = sideFor(size);
        QImageReader reader(m_pattern.arg(side), "png");
        reader.setAutoDetectImageFormat(false);
        const QSize target = fitted(QSize(side, side), size);
        if (target.isValid() && target != QSize(side, side)) {
            reader.setScaledSize(target);
        }
        return QPixmap::fromImage(reader.read());
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : m_sides) {
            sizes.append(QSize(side, side));
        }
        return sizes;
    }
    QIconEngine* clone() const override { return new PngIconEngine(m_pattern, m_sides); }

private:
    // The smallest picture that covers `size`, else the largest.
    int sideFor(const QSize& size) const {
        for (int side : m_sides) {
            if (side >= size.width() && side >= size.height()) {
                return side;
            }
        }
        return m_sides.last();
    }
    // `full`, made to fit `size` when it is larger.
    static QSize fitted(const QSize& full, const QSize& size) {
        if (!size.isValid() || (full.width() <= size.width() && full.height() <= size.height())) {
            return full;
        }
        return full.scaled(size, Qt::KeepAspectRatio);
    }

    QString m_pattern;
    QList<int> m_sides;
};

// The application library: in the "data" folder beside the program, wherever it is started from. Found before Qt
// starts from the kernel's link to the program; without it, from Qt once it has started.
std::optional<std::string> libraryBesideProgram() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    return (program.parent_path() / "data" / "app.so").string();
}

// Start-up work done on a thread of its own while Qt starts, finished before what needs it. Where the system
// refuses the thread (short of threads or memory, std::thread throws), the work is done on the main thread when
// it is finished: the program starts, only later.
class StartUpWork {
public:
    explicit StartUpWork(std::function<void()> work) : m_work(std::move(work)) {
        try {
            // A copy: the work stays here, should the thread be refused.
            m_thread = std::thread(m_work);
            m_work = nullptr;
        } catch (const std::system_error&) {
        }
    }
    StartUpWork(const StartUpWork&) = delete;
    StartUpWork& operator=(const StartUpWork&) = delete;
    ~StartUpWork() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    void finish() {
        if (m_thread.joinable()) {
            m_thread.join();
        } else if (m_work) {
            std::exchange(m_work, nullptr)();
        }
    }

private:
    std::function<void()> m_work;
    std::thread m_thread;
};

}  // namespace

int main(int argc, char* argv[]) {
#ifdef ZORVI_HAVE_FONTCONFIG
    // Loading the system's font configuration takes about as long as connecting to the window system and loading
    // the application library together: do it on another core meanwhile. Qt looks no font up before the window
    // is made; fontconfig's first initialisation must not run twice at once, so it is finished before then.
    StartUpWork fontConfiguration([] { FcInit(); });
#endif
    // Loading the application library and the libraries it links (the network stack among them) takes about a
    // third as long as starting Qt: load it on another core meanwhile, as the view controller will (it then finds
    // it loaded). A library that fails here fails there again, with its message. It stays loaded for the life of
    // the program either way. So nothing the library makes as it loads may need the application object.
    const std::optional<std::string> foundLibrary = libraryBesideProgram();
    std::optional<StartUpWork> libraryLoad;
    if (foundLibrary) {
        libraryLoad.emplace([path = *foundLibrary] { dlopen(path.c_str(), RTLD_LAZY); });
    }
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
    QApplication::setWindowIcon(
        QIcon(new PngIconEngine(QStringLiteral(":/zorvi_school_app_%1.png"), {16, 32, 48, 64, 128})));

    const std::string libraryPath =
        foundLibrary
            ? *foundLibrary
            : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/app.so")).toStdString();
    if (libraryLoad) {
        libraryLoad->finish();
    }
#ifdef ZORVI_HAVE_FONTCONFIG
    // The view is made with the window, and it measures its text.
    fontConfiguration.finish();
#endif
    zorvi::host::HostWindow window({libraryPath, std::move(arguments)}, &zorvi::host::makeLibraryViewController,
                                   zorvi::host::libraryPluginEntries(libraryPath));
    if (!window.create(QStringLiteral("zorvi_school_app"), zorvi::host::kMainWindowRect)) {
        return 1;
    }
    QApplication::exec();
    // A normal end whatever the loop returned.
    return 0;
}
