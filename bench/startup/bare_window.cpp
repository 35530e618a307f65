// The baseline of the start-up benchmark: what any Qt Widgets program pays to show a window of the host's size
// (QApplication, QMainWindow, one label), traced the same way as the application.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "startup_trace.h"

using namespace Qt::StringLiterals;

int main(int argc, char* argv[]) {
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication application(argc, argv);
    zorvi::StartupTrace trace;

    QMainWindow window;
    window.setWindowTitle(u"zorvi_school_app"_s);
    window.setGeometry(10, 10, 1280, 720);
    auto* label = new QLabel(u"Zorvi Academy"_s);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.show();
    return QApplication::exec();
}
