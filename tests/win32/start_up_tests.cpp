// The host's start-up under wine: arguments, console, the stub host's exit codes, COM and the resources.

#include <doctest/doctest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/win32/start_up.h"

using zorvi::host::ArgumentsFromCommandLine;
using zorvi::host::ToUtf8;

namespace {

std::wstring besideThisProgram(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + name;
}

struct StubHostRun {
    DWORD exitCode = 0;
    std::string output;
};

// Starts the stub host with that command line, detached as when started from the desktop, waits for it to end
// and reads its report.
StubHostRun runStubHost(const std::wstring& arguments, bool failView = false) {
    const std::wstring reportPath = besideThisProgram(L"stub_host_report.txt");
    // A report left by an earlier run would otherwise be read as this one's if the stub host wrote
    // none.
    DeleteFileW(reportPath.c_str());
    // The child gets its copy of the environment when it is created, so the variables are set just
    // before and can be removed right after. A null value deletes the variable, which is how
    // failView false is told.
    SetEnvironmentVariableW(L"ZORVI_STUB_REPORT", reportPath.c_str());
    SetEnvironmentVariableW(L"ZORVI_STUB_FAIL", failView ? L"1" : nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    const std::wstring program = besideThisProgram(L"stub_host.exe");
    // The path is quoted because a space in it would split it into arguments. CreateProcessW may
    // write to the command line, so it is given a buffer of its own and not a literal.
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                                        nullptr, nullptr, &startup, &process);
    // Removed before the REQUIRE, which leaves the function on failure and would otherwise pass
    // the variables on to the next run.
    SetEnvironmentVariableW(L"ZORVI_STUB_FAIL", nullptr);
    SetEnvironmentVariableW(L"ZORVI_STUB_REPORT", nullptr);
    REQUIRE(started);

    StubHostRun run;
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    // Read as bytes, so the line ends and UTF-8 compared by the tests are those the stub host
    // wrote. Without a report the output stays empty and the find checks fail.
    if (FILE* report = _wfopen(reportPath.c_str(), L"rb")) {
        char buffer[4096];
        std::size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof(buffer), report)) > 0) {
            run.output.append(buffer, read);
        }
        std::fclose(report);
    }
    return run;
}

// The path names the block for language 0409 and code page 04E4, the pair the version test also
// reads from the translation table. A key that is absent or empty gives (none).
std::wstring versionString(const std::vector<char>& block, const wchar_t* key) {
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904E4\\") + key;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0) {
        return L"(none)";
    }
    return std::wstring(static_cast<const wchar_t*>(value));
}

// What the console step called, in order.
std::vector<std::string> consoleCalls;
// The four answers the replaced console calls give next; the test sets them from its row before
// each run, and the lambdas read them here without capturing anything.
bool consoleAttaches = false;
bool consoleDebugger = false;
bool consoleAllocates = false;
bool consoleErrorReopens = false;

}  // namespace

TEST_CASE("UTF-16 arguments become UTF-8, an invalid one empty, a long one cut at 32767 units") {
    CHECK(ToUtf8(nullptr).empty());
    CHECK(ToUtf8(L"") == "");
    CHECK(ToUtf8(L"abc") == "abc");
    CHECK(ToUtf8(L"\u00e9") == "\xc3\xa9");
    CHECK(ToUtf8(L"\u65e5\u672c") == "\xe6\x97\xa5\xe6\x9c\xac");
    // One unpaired surrogate empties the whole text; the letters around it are not kept either.
    const wchar_t loneSurrogate[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
    CHECK(ToUtf8(loneSurrogate).empty());
    // Only the first 32767 units are converted, and as x takes one byte the result has 32767
    // bytes; the remaining 7233 are dropped.
    const std::wstring longText(40000, L'x');
    CHECK(ToUtf8(longText.c_str()) == std::string(32767, 'x'));
}

TEST_CASE("the command line is split by the system's rules, the program path left out") {
    struct Row {
        const wchar_t* commandLine;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {L"app.exe", {}},
        {L"\"C:\\Program Files\\app.exe\" one", {"one"}},
        {L"app.exe first \"\" last", {"first", "", "last"}},
        {L"app.exe \u00e9 \u65e5\u672c", {"\xc3\xa9", "\xe6\x97\xa5\xe6\x9c\xac"}},
        {L"app.exe \"two words\" -platform x", {"two words", "-platform", "x"}},
    };
    for (const Row& row : rows) {
        CAPTURE(ToUtf8(row.commandLine));
        CHECK(ArgumentsFromCommandLine(row.commandLine) == row.expected);
    }
    // The argument that cannot be converted stays as an empty one, so z keeps its place as the
    // second.
    const wchar_t withLoneSurrogate[] = {L'a', L' ', static_cast<wchar_t>(0xDC00), L' ', L'z', 0};
    CHECK(ArgumentsFromCommandLine(withLoneSurrogate) == std::vector<std::string>{"", "z"});
}

TEST_CASE("a console: the parent's, else one made under a debugger, with standard output and error on it") {
    struct Row {
        const char* name;
        bool attaches, debugger, allocates, errorReopens;
        std::vector<std::string> expected;
    };
    // The calls stop at the first answer that settles the matter: an attached parent, no debugger,
    // or no console made. The first row answers yes to everything and still ends after attach.
    // Only a failed reopening of standard error adds the step that points it at standard output,
    // before the streams are synchronised.
    const Row rows[] = {
        {"started from a console", true, true, true, true, {"attach"}},
        {"from the desktop", false, false, true, true, {"attach", "debugger?"}},
        {"under a debugger",
         false,
         true,
         true,
         true,
         {"attach", "debugger?", "alloc", "reopen stdout", "reopen stderr", "synchronise"}},
        {"standard error not reopened",
         false,
         true,
         true,
         false,
         {"attach", "debugger?", "alloc", "reopen stdout", "reopen stderr", "stderr = stdout", "synchronise"}},
        {"no console made", false, true, false, true, {"attach", "debugger?", "alloc"}},
    };
    zorvi::host::ConsoleCalls calls;
    calls.attachConsole = [](DWORD process) -> BOOL WINAPI {
        consoleCalls.push_back(process == ATTACH_PARENT_PROCESS ? "attach" : "attach elsewhere");
        return consoleAttaches;
    };
    calls.isDebuggerPresent = []() -> BOOL WINAPI {
        consoleCalls.push_back("debugger?");
        return consoleDebugger;
    };
    calls.allocConsole = []() -> BOOL WINAPI {
        consoleCalls.push_back("alloc");
        return consoleAllocates;
    };
    calls.reopenOnConsole = [](FILE* stream) {
        consoleCalls.push_back(stream == stdout ? "reopen stdout" : "reopen stderr");
        return stream == stdout || consoleErrorReopens;
    };
    calls.duplicateOutputAsError = [] { consoleCalls.push_back("stderr = stdout"); };
    calls.synchroniseStreams = [] { consoleCalls.push_back("synchronise"); };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        consoleCalls.clear();
        consoleAttaches = row.attaches;
        consoleDebugger = row.debugger;
        consoleAllocates = row.allocates;
        consoleErrorReopens = row.errorReopens;
        zorvi::host::AttachConsoleIfNeeded(calls);
        CHECK(consoleCalls == row.expected);
    }
}

TEST_CASE("the stub host hands its arguments to the view and ends with 0 once its window has closed") {
    // Four arguments, the second empty; the report puts each in brackets, so that one appears as
    // [] and the last two as their UTF-8 bytes.
    const StubHostRun run = runStubHost(L"first \"\" \u00e9 \u65e5\u672c");
    CHECK(run.exitCode == 0);
    CHECK(run.output.find("library data\\app.so\n") != std::string::npos);
    CHECK(run.output.find("arguments [first] [] [\xc3\xa9] [\xe6\x97\xa5\xe6\x9c\xac]\n") != std::string::npos);
    CHECK(run.output.find("frames 1\n") != std::string::npos);
    // The main thread is a single-threaded apartment around the loop.
    CHECK(run.output.find("multithreaded apartment refused\n") != std::string::npos);
    INFO(run.output);
}

TEST_CASE("the stub host ends with 1, before any loop, when its view cannot be made") {
    const StubHostRun run = runStubHost(L"", true);
    CHECK(run.exitCode == 1);
    CHECK(run.output.find("frames 0\n") != std::string::npos);
}

TEST_CASE("the program's version block, manifest and icon") {
    const std::wstring program = besideThisProgram(L"stub_host.exe");
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), nullptr);
    REQUIRE(size > 0);
    std::vector<char> block(size);
    REQUIRE(GetFileVersionInfoW(program.c_str(), 0, size, block.data()));

    CHECK(versionString(block, L"CompanyName") == L"Zorvi Academy");
    CHECK(versionString(block, L"LegalCopyright") != L"(none)");
    CHECK(versionString(block, L"ProductName") == L"zorvi_school_app");
    CHECK(versionString(block, L"InternalName") == L"zorvi_school_app");
    CHECK(versionString(block, L"FileDescription") == L"zorvi_school_app");
    CHECK(versionString(block, L"OriginalFilename") == L"zorvi_school_app.exe");
    CHECK(versionString(block, L"FileVersion") == L"0.1.0+1");
    CHECK(versionString(block, L"ProductVersion") == L"0.1.0+1");

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The pointer leads into block and is not freed; block has to live as long as fixed is used.
    REQUIRE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    CHECK(fixed->dwFileVersionMS == MAKELONG(1, 0));
    CHECK(fixed->dwFileVersionLS == MAKELONG(1, 0));
    CHECK(fixed->dwProductVersionMS == MAKELONG(1, 0));
    CHECK(fixed->dwProductVersionLS == MAKELONG(1, 0));
    CHECK(fixed->dwFileType == VFT_APP);
    CHECK(fixed->dwFileOS == VOS__WINDOWS32);
    CHECK(fixed->dwFileFlags == 0);

    WORD* translation = nullptr;
    REQUIRE(
        VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    // Four bytes are two words, so there is exactly one pair of language and code page, the one
    // versionString looks under.
    REQUIRE(length == 4);
    CHECK(translation[0] == 0x0409);
    CHECK(translation[1] == 0x04E4);

    const HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    REQUIRE(module);
    const HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    REQUIRE(manifest);
    const std::string text(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                           SizeofResource(module, manifest));
    CHECK(text.find("level=\"asInvoker\" uiAccess=\"false\"") != std::string::npos);
    CHECK(text.find(">PerMonitorV2<") != std::string::npos);
    CHECK(text.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos);

    const HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14));
    REQUIRE(group);
    // The group's one entry: 256 x 256 (stored as 0), 32 bits per pixel; its image is a PNG.
    const auto* entry = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    // The group starts with three words, the count being the third, at offset 4. The entry follows
    // at 6: width and height in one byte each, which is why 256 is stored as 0, bits per pixel 6
    // bytes on and the image's resource number 12 bytes on.
    CHECK(*reinterpret_cast<const WORD*>(entry + 4) == 1);
    CHECK(entry[6] == 0);
    CHECK(entry[7] == 0);
    CHECK(*reinterpret_cast<const WORD*>(entry + 6 + 6) == 32);
    const WORD imageId = *reinterpret_cast<const WORD*>(entry + 6 + 12);
    const HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(imageId), MAKEINTRESOURCEW(3));
    REQUIRE(image);
    const auto* png = static_cast<const unsigned char*>(LockResource(LoadResource(module, image)));
    CHECK(std::string(reinterpret_cast<const char*>(png) + 1, 3) == "PNG");
    // The pointers from LockResource lead into the module, so it is released only after the last
    // of them has been read.
    FreeLibrary(module);
}
