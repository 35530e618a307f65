/*
 * Takes a program from its console to the end of its message loop. The console step works through
 * a table of calls and goes on to redirect the standard streams only when it has made a console
 * itself. The run step turns the command line into UTF-8 arguments, gives them to the main window
 * with the library path, and dispatches messages until the loop ends.
 */
#include "host/win32/start_up.h"

#include <objbase.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>
#include <iostream>

namespace zorvi::host {

namespace {

constexpr int kMaxConvertedUnits = 0x7fff;

}  // namespace

std::string ToUtf8(const wchar_t* text) {
    if (!text) {
        return {};
    }
    int units = 0;
    while (units < kMaxConvertedUnits && text[units] != L'\0') {
        ++units;
    }
    // With an explicit length the terminator is neither converted nor counted, so the string gets
    // exactly its text. Empty text has length 0, which the call refuses, and takes the same way
    // out as invalid text.
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return {};
    }
    std::string converted(static_cast<std::size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, converted.data(), bytes, nullptr, nullptr) ==
        0) {
        return {};
    }
    return converted;
}

std::vector<std::string> ArgumentsFromCommandLine(const wchar_t* commandLine) {
    int count = 0;
    wchar_t** split = CommandLineToArgvW(commandLine, &count);
    if (!split) {
        return {};
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        arguments.push_back(ToUtf8(split[i]));
    }
    // The array and its strings are one block, released by one call.
    LocalFree(split);
    return arguments;
}

std::vector<std::string> ReadCommandLineArguments() {
    return ArgumentsFromCommandLine(GetCommandLineW());
}

bool ConsoleCalls::reopenStreamOnConsole(FILE* stream) {
    FILE* reopened = nullptr;
    return _wfreopen_s(&reopened, L"CONOUT$", L"w", stream) == 0;
}

void ConsoleCalls::duplicateStandardOutputAsError() {
    _dup2(_fileno(stdout), 2);
}

void ConsoleCalls::synchroniseStandardStreams() {
    std::ios::sync_with_stdio();
    // The engine re-synchronises its own streams here; the stub engine has none.
}

void AttachConsoleIfNeeded(const ConsoleCalls& calls) {
    if (calls.attachConsole(ATTACH_PARENT_PROCESS) || !calls.isDebuggerPresent()) {
        return;
    }
    if (!calls.allocConsole()) {
        return;
    }
    calls.reopenOnConsole(stdout);
    if (!calls.reopenOnConsole(stderr)) {
        calls.duplicateOutputAsError();
    }
    calls.synchroniseStreams();
}

int RunHost(HostWindow::Embedding embedding) {
    // Not checked: a thread that already has another apartment goes on in it.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project{kApplicationLibrary, ReadCommandLineArguments()};
    HostWindow window(project, std::move(embedding));
    if (!window.Create(kMainWindowTitle, kMainWindowRect)) {
        return 1;
    }
    window.QuitOnWindowClose(true);

    MSG message;
    // Zero means WM_QUIT and -1 an error: comparing with 0 ends the loop on both, where a plain
    // truth test would go on after an error.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CoUninitialize();
    return 0;
}

}  // namespace zorvi::host
