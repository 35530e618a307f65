#pragma once

// The four native plug-ins, registered in this order, each with the registrar the engine keeps under the
// plug-in's registration name, through the plug-in's registration entry.

#include <array>
#include <functional>
#include <string_view>

#include "host/common/view_controller.h"

namespace zorvi::host {

struct NativePlugin {
    std::string_view registrationName;
    std::string_view entryName;
};

inline constexpr std::array<NativePlugin, 4> kNativePlugins{{
    {"zorvi.network_reachability", "zorviRegisterNetworkReachability"},
    {"zorvi.secure_storage", "zorviRegisterSecureStorage"},
    {"zorvi.sqlite", "zorviRegisterSqliteProvider"},
    {"zorvi.url_launcher", "zorviRegisterUrlLauncher"},
}};

using PluginEntry = void (*)(PluginRegistrar registrar);
// Finds a plug-in's registration entry by name; null when the plug-in is not there.
using PluginEntryResolver = std::function<PluginEntry(std::string_view entryName)>;

// A plug-in whose entry is missing is passed over: its service then reports itself unavailable.
void RegisterNativePlugins(Engine& engine, const PluginEntryResolver& entries);

}  // namespace zorvi::host
