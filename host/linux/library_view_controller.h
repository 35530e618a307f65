#pragma once

// The view controller of the Linux host: the root view that data/app.so makes, painted by Qt.

#include <memory>

#include "host/common/native_plugins.h"
#include "host/common/view_controller.h"

namespace zorvi::host {

// Loads the project's library and asks it for the root view with the entry point's arguments. Reports on
// standard error why it could not, and then has no view.
std::unique_ptr<ViewController> makeLibraryViewController(int width, int height, const EngineProject& project);

// The plug-ins' registration entries, looked up in the library at that path.
PluginEntryResolver libraryPluginEntries(const std::string& libraryPath);

}  // namespace zorvi::host
