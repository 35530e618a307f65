/*
 * Puts text on the system clipboard after checking that the application object is a
 * QGuiApplication.
 */
#include "core/desktop/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zorvi {

void SystemClipboard::setText(const QString& text) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::clipboard()->setText(text);
    }
}

}  // namespace zorvi
