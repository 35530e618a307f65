/*
 * Walks the plug-in table, resolving each entry by name and calling it before looking up the next.
 */
#include "host/common/native_plugins.h"

namespace zorvi::host {

void RegisterNativePlugins(Engine& engine, const PluginEntryResolver& entries) {
    for (const NativePlugin& plugin : kNativePlugins) {
        // A null entry skips the registrar lookup too, so the engine is never asked for that name
        // here.
        if (const PluginEntry entry = entries(plugin.entryName)) {
            entry(engine.registrarForPlugin(plugin.registrationName));
        }
    }
}

}  // namespace zorvi::host
