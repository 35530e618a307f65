// Linked into every test program: settings of the test platform, made as the application starts.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStyleHints>

namespace {

// Tests press as fast as a program can, which no person does: the test platform has no double-click interval, so no
// press is taken for the second of a double press and no dialog is too new for a key. Tests of those rules set one.
void pressAtProgramSpeed() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
    }
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(pressAtProgramSpeed)
