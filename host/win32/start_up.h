#pragma once

// The host program's start: the console, the arguments, COM and the message loop around the main window.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/win32/host_window.h"

namespace zorvi::host {

// UTF-16 to UTF-8: at most the first 32767 units; text that is not valid UTF-16 (an unpaired surrogate), or
// none, gives the empty string.
std::string ToUtf8(const wchar_t* text);

// The arguments of this command line without the program path, in order, an empty one kept in its place.
std::vector<std::string> ArgumentsFromCommandLine(const wchar_t* commandLine);
// The process's own arguments.
std::vector<std::string> ReadCommandLineArguments();

// The system calls the console step makes, so that tests can play each case.
struct ConsoleCalls {
    BOOL(WINAPI* attachConsole)(DWORD processId) = &AttachConsole;
    BOOL(WINAPI* isDebuggerPresent)() = &IsDebuggerPresent;
    BOOL(WINAPI* allocConsole)() = &AllocConsole;
    // Reopens a standard stream on the console device; false when that fails.
    bool (*reopenOnConsole)(FILE* stream) = &reopenStreamOnConsole;
    // Makes descriptor 2 a duplicate of standard output's.
    void (*duplicateOutputAsError)() = &duplicateStandardOutputAsError;
    // Re-synchronises the C++ streams with the reopened C ones, then the engine's own.
    void (*synchroniseStreams)() = &synchroniseStandardStreams;

    static bool reopenStreamOnConsole(FILE* stream);
    static void duplicateStandardOutputAsError();
    static void synchroniseStandardStreams();
};

// Attaches to the parent's console; failing that, under a debugger only, makes one and writes to it.
void AttachConsoleIfNeeded(const ConsoleCalls& calls = {});

// The title, place and size of the main window, and where the application library lies.
inline constexpr const wchar_t* kMainWindowTitle = L"zorvi_school_app";
inline constexpr const char* kApplicationLibrary = "data\\app.so";

// Everything wWinMain does after the console: COM, the project, the window and its message loop. 0 after the
// window has closed, 1 when it could not be made.
int RunHost(HostWindow::Embedding embedding);

}  // namespace zorvi::host
