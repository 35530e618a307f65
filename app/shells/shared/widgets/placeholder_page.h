#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace zorvi {

class ProviderContainer;

// Lays out a page whose workspace is not built yet: its title, centred, and, given an action, a
// "Log out" button that runs it.
void fillPlaceholderPage(QWidget* page, const QString& objectName, const QString& title,
                         std::function<void()> onLogOut = {});

// The adult sign-out through the session controller, for a placeholder's "Log out".
std::function<void()> adultLogOut(ProviderContainer& container);

}  // namespace zorvi
