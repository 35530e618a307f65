// Entry point of the application library, called by the host once it has created the Qt application. The host
// loads the library while Qt starts, on another thread: what the library makes as it loads (its static objects)
// may not need the application object or belong to a thread.

#include <QApplication>
#include <QLocale>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "core/auth/auth_providers.h"
#include "core/auth/router/router_view.h"
#include "core/providers/provider_container.h"
#include "core/ui/theme.h"
#include "native_plugins.h"
#include "startup_trace.h"
#include "zorvi_school_app.h"

namespace {

using namespace Qt::StringLiterals;

// Holds the provider container for exactly as long as the root view it serves.
class AppRoot final : public QWidget {
public:
    explicit AppRoot(std::unique_ptr<zorvi::ProviderContainer> container) : m_container(std::move(container)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new zorvi::ZorviSchoolApp(*m_container, this);
        layout->addWidget(m_view);
    }
    ~AppRoot() override {
        // The view reads the container until it is gone, so it must go first.
        delete m_view;
        m_container.reset();
    }

    zorvi::ZorviSchoolApp* view() const { return m_view; }

private:
    std::unique_ptr<zorvi::ProviderContainer> m_container;
    zorvi::ZorviSchoolApp* m_view = nullptr;
};

}  // namespace

// Returns the root view, or nullptr when it cannot be made. The arguments are accepted and ignored.
// The host has already named the organisation and application after its version block; the data
// folders derive from those names, so they are left as they are.
extern "C" Q_DECL_EXPORT QWidget* zorviCreateRootView(const QStringList& arguments) {
    Q_UNUSED(arguments);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        return nullptr;
    }
    // Nothing may escape into the host: it reports a null view with exit code 1.
    try {
        // English (United States) is the only locale; one light theme.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        auto container = std::make_unique<zorvi::ProviderContainer>();
        // The stored session is read from the credential store (on a thread of its own) while the theme and the
        // first page are made; the root view keeps the restore running from then on.
        const zorvi::Subscription restore = container->listen(zorvi::authSessionProvider, [](const auto&) {});
        zorvi::Theme::apply(*app);
        auto* root = new AppRoot(std::move(container));
        if (zorvi::StartupTrace::enabled()) {
            (new zorvi::StartupTrace(root))->watchPages(root->view()->routerView());
        }
        return root;
    } catch (...) {
        return nullptr;
    }
}

// The host's native plug-ins: the registrar for a plug-in's registration name, and each plug-in's entry.
extern "C" Q_DECL_EXPORT void* zorviPluginRegistrar(const char* registrationName) {
    return zorvi::nativePluginRegistrar(registrationName);
}
extern "C" Q_DECL_EXPORT void zorviRegisterNetworkReachability(void* registrar) {
    zorvi::registerNetworkReachability(registrar);
}
extern "C" Q_DECL_EXPORT void zorviRegisterSecureStorage(void* registrar) {
    zorvi::registerSecureStorage(registrar);
}
extern "C" Q_DECL_EXPORT void zorviRegisterSqliteProvider(void* registrar) {
    zorvi::registerSqliteProvider(registrar);
}
extern "C" Q_DECL_EXPORT void zorviRegisterUrlLauncher(void* registrar) {
    zorvi::registerUrlLauncher(registrar);
}
