#pragma once

// The library's side of the host's native plug-ins: the registrar the host asks for under each plug-in's
// registration name, and the four registration entries, each installing its Qt-backed service
// (core/platform/native_services.h). data/app.so exports them under C names (main.cpp).

namespace zorvi {

// The registrar for a registration name of ours; null for any other name.
void* nativePluginRegistrar(const char* registrationName);

void registerNetworkReachability(void* registrar);
void registerSecureStorage(void* registrar);
void registerSqliteProvider(void* registrar);
void registerUrlLauncher(void* registrar);

}  // namespace zorvi
