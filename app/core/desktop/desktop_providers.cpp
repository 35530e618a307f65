#include "core/desktop/desktop_providers.h"

#include <QGuiApplication>

namespace zorvi {

std::shared_ptr<AppLifecycle> makeApplicationLifecycle() {
    auto lifecycle = std::make_shared<AppLifecycle>();
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::applicationStateChanged, lifecycle.get(),
                         &AppLifecycle::setApplicationState);
    }
    return lifecycle;
}

}  // namespace zorvi
