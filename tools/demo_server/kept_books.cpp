// The books the demo keeps in its data folder: read back once at the start, written after every request that may
// have changed them, or taken back to what they held when they cannot be written.

#include "kept_books.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace zorvi::demo {

namespace {

// The request turn this worker thread holds, and the request it serves: httplib runs a request on one thread from
// routing to reply.
thread_local std::unique_lock<std::mutex> heldTurn;
enum class Serving { Nothing, Read, Write };
thread_local Serving serving = Serving::Nothing;

// A book's file text. Text from a form need not be UTF-8; such bytes are written as U+FFFD rather than failing
// the save.
std::string bookText(const Json& value) {
    return value.dump(1, ' ', false, Json::error_handler_t::replace) + '\n';
}

// The file's bytes; a directory or a device in the book's place, or a read that fails, is a book that cannot be
// read. Opened without waiting, so a pipe there cannot hold up the start.
std::string readBookFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    keptCheck(fd >= 0, std::string("it cannot be opened (") + std::strerror(errno) + ")");
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw UnreadableBook(S_ISDIR(status.st_mode) ? "it is a directory" : "it is not a file");
    }
    std::string text;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int cause = errno;
            ::close(fd);
            throw UnreadableBook(std::string("it cannot be read (") + std::strerror(cause) + ")");
        }
        if (n == 0) {
            break;
        }
        text.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

// Moves a file the demo cannot read to "<book>.json.unreadable" (".unreadable.2", ".3", … when those are taken),
// so nothing of it is lost; false when it could not be moved.
bool setAside(const std::filesystem::path& file, const std::string& reason) {
    std::error_code error;
    std::filesystem::path aside = file.string() + ".unreadable";
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, error)); ++n) {
        aside = file.string() + ".unreadable." + std::to_string(n);
    }
    std::filesystem::rename(file, aside, error);
    if (error) {
        std::fprintf(stderr,
                     "Ignoring the kept book %s: %s. It could not be set aside (%s), so it is left as it is and not "
                     "written while the demo runs; the book starts from its seeds.\n",
                     file.c_str(), reason.c_str(), error.message().c_str());
        return false;
    }
    std::fprintf(stderr, "Ignoring the kept book %s: %s. It is set aside as %s; the book starts from its seeds.\n",
                 file.c_str(), reason.c_str(), aside.c_str());
    return true;
}

bool writeAll(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            errno = n == 0 ? EIO : errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string partOf(const std::filesystem::path& file) {
    return file.string() + ".part";
}

void couldNotWrite(const std::filesystem::path& file, const char* step, int cause) {
    std::fprintf(stderr, "Could not write the kept book %s (%s: %s); the file is left as it was.\n", file.c_str(), step,
                 std::strerror(cause));
}

// The text written to "<book>.json.part" and synced; false (with a message, and no part left) when it could not be.
// Renamed over the book afterwards, so a stop or a full disk at any point leaves the earlier file whole.
bool writePart(const std::filesystem::path& file, const std::string& text) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    const std::string partial = partOf(file);
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        couldNotWrite(file, "open", errno);
        return false;
    }
    const char* step = nullptr;
    int cause = 0;
    if (!writeAll(fd, text)) {
        step = "write";
        cause = errno;
    } else if (::fsync(fd) != 0) {
        step = "sync";
        cause = errno;
    }
    if (::close(fd) != 0 && !step) {
        step = "close";
        cause = errno;
    }
    if (step) {
        ::unlink(partial.c_str());
        couldNotWrite(file, step, cause);
        return false;
    }
    return true;
}

// The written part put in the book's place; false (with a message, and no part left) when it could not be.
bool placePart(const std::filesystem::path& file) {
    const std::string partial = partOf(file);
    if (::rename(partial.c_str(), file.c_str()) != 0) {
        const int cause = errno;
        ::unlink(partial.c_str());
        couldNotWrite(file, "rename", cause);
        return false;
    }
    return true;
}

// The renames are on disk once the folder is synced; not every file system lets a folder be synced.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

struct Kind {
    char letter;
    bool (*is)(const Json&);  // null: any value
    const char* name;
};

template <bool (Json::*is)() const noexcept>
bool holds(const Json& value) {
    return (value.*is)();
}

constexpr Kind kKinds[] = {{'o', &holds<&Json::is_object>, "an object"},
                           {'a', &holds<&Json::is_array>, "a list"},
                           {'i', &keptInt, "a whole number in range"},
                           {'n', &holds<&Json::is_number>, "a number"},
                           {'s', &holds<&Json::is_string>, "text"},
                           {'b', &holds<&Json::is_boolean>, "true or false"},
                           {'*', nullptr, "a value"}};

// The kind of a letter; its capital allows null as well.
const Kind& kindOf(char letter) {
    const char lower = letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
    for (const Kind& kind : kKinds) {
        if (kind.letter == lower) {
            return kind;
        }
    }
    throw std::logic_error(std::string("no kind of kept field is written '") + letter + "'");
}

bool isKind(const Json& value, char letter) {
    const Kind& kind = kindOf(letter);
    return !kind.is || kind.is(value) || (letter != kind.letter && value.is_null());
}

std::string kindName(char letter) {
    return std::string(kindOf(letter).name) + (letter != kindOf(letter).letter ? " or null" : "");
}

}  // namespace

bool keptInt(const Json& value) {
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    }
    return value.is_number_integer() && value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
           value.get<std::int64_t>() <= std::numeric_limits<int>::max();
}

void keptCheck(bool holds, const std::string& message) {
    if (!holds) {
        throw UnreadableBook(message);
    }
}

const Json& keptObject(const Json& value, KeptFields fields, const std::string& what) {
    keptCheck(value.is_object(), what + " is not an object");
    for (const auto& [key, kind] : fields) {
        const auto it = value.find(key);
        keptCheck(it != value.end() && isKind(*it, kind),
                  what + ": \"" + key + "\" is " + (it == value.end() ? "missing" : "not " + kindName(kind)));
    }
    return value;
}

const Json& keptList(const Json& object, const char* key, char kind) {
    const Json& list = keptObject(object, {{key, 'a'}}).at(key);
    std::size_t n = 0;
    for (const Json& element : list) {
        ++n;
        keptCheck(isKind(element, kind),
                  "element " + std::to_string(n) + " of \"" + key + "\" is not " + kindName(kind));
    }
    return list;
}

const Json& keptRows(const Json& object, const char* key, KeptFields fields) {
    const Json& rows = keptList(object, key, 'o');
    std::size_t n = 0;
    for (const Json& row : rows) {
        keptObject(row, fields, "element " + std::to_string(++n) + " of \"" + key + "\"");
    }
    return rows;
}

void DemoSchool::keep(const std::string& name, std::function<Json()> save,
                      const std::function<void(const Json&)>& restore) {
    m_kept.push_back(KeptBook{name, std::move(save), restore, {}, {}});
    KeptBook& book = m_kept.back();
    std::error_code error;
    const std::filesystem::path file = std::filesystem::path(dataFolder) / (name + ".json");
    if (dataFolder.empty() || !std::filesystem::exists(std::filesystem::symlink_status(file, error))) {
        return;
    }
    // What the book holds before its file is read: taken back when the file turns out unreadable halfway.
    const Json seeds = book.save();
    std::string reason;
    try {
        restore(Json::parse(readBookFile(file)));
        // What the book holds now, restored: the file need not be written again until that changes.
        book.written = bookText(book.save());
        return;
    } catch (const UnreadableBook& e) {
        reason = e.what();
    } catch (const Json::parse_error& e) {
        reason = std::string("it is not JSON (") + e.what() + ")";
    } catch (const Json::exception& e) {
        reason = std::string("it is not of the shape the demo writes (") + e.what() + ")";
    } catch (const std::exception& e) {
        // A field a check missed, read where it is not (the JSON library's assertion throws in the demo).
        reason = std::string("it is not of the shape the demo writes (") + e.what() + ")";
    }
    restore(seeds);
    book.leftAsItIs = !setAside(file, reason);
}

void DemoSchool::startKeeping() {
    for (KeptBook& book : m_kept) {
        book.kept = bookText(book.save());
    }
}

void DemoSchool::Mutex::lock() {
    // Outside a request (the start-up) there is no turn to take.
    if (serving != Serving::Nothing) {
        m_school.beginRequest();
    }
    m_data.lock();
}

void DemoSchool::serveRequest(bool write) {
    serving = write ? Serving::Write : Serving::Read;
}

void DemoSchool::beginRequest() {
    if (heldTurn.owns_lock()) {
        return;
    }
    heldTurn = std::unique_lock(m_turn);
    // What reads changed since a failed save (a list seeded on first view) is written, or dropped, before this write
    // changes anything, so that only its own change can make its save fail.
    if (serving == Serving::Write) {
        std::lock_guard lock(mutex);
        if (m_lastSaveFailed) {
            saveKept();
        }
    }
}

void DemoSchool::endRequest() {
    serving = Serving::Nothing;
    if (heldTurn.owns_lock()) {
        heldTurn.unlock();
    }
}

void DemoSchool::waitOutsideTurn(std::chrono::milliseconds wait) {
    const bool held = heldTurn.owns_lock();
    if (held) {
        heldTurn.unlock();
    }
    std::this_thread::sleep_for(wait);
    if (held) {
        heldTurn.lock();
    }
}

void DemoSchool::rollBackKept() {
    if (dataFolder.empty()) {
        return;
    }
    for (KeptBook& book : m_kept) {
        try {
            if (bookText(book.save()) != book.kept) {
                book.restore(Json::parse(book.kept));
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "The kept book %s could not be taken back to what it held (%s).\n", book.name.c_str(),
                         e.what());
        }
    }
}

bool DemoSchool::saveKept() {
    if (dataFolder.empty()) {
        return true;
    }
    const std::filesystem::path folder(dataFolder);
    // Every changed book is written aside first and only then put in place, so a book that cannot be written
    // leaves every file as it was.
    std::vector<std::pair<KeptBook*, std::string>> changed;
    for (KeptBook& book : m_kept) {
        if (book.leftAsItIs) {
            continue;
        }
        std::string text = bookText(book.save());
        if (text != book.written) {
            changed.emplace_back(&book, std::move(text));
        } else {
            book.kept = std::move(text);
        }
    }
    const auto fileOf = [&folder](const KeptBook& book) { return folder / (book.name + ".json"); };
    // A book that only lacks its file (unchanged since it was kept) and cannot be written is tried again at the next
    // save; it fails no request.
    std::vector<std::pair<KeptBook*, std::string>> ready;
    bool failed = false;
    bool anyUnwritten = false;
    for (auto& [book, text] : changed) {
        if (writePart(fileOf(*book), text)) {
            ready.emplace_back(book, std::move(text));
            continue;
        }
        anyUnwritten = true;
        // A file that holds anything else (a refused change that could not be taken back) must be written over.
        if (!book->written.empty() || text != book->kept) {
            failed = true;
            break;
        }
    }
    std::size_t placed = 0;
    if (!failed) {
        while (placed < ready.size() && placePart(fileOf(*ready[placed].first))) {
            ++placed;
        }
        failed = placed != ready.size();
    }
    m_lastSaveFailed = failed || anyUnwritten;
    if (!failed) {
        for (auto& [book, text] : ready) {
            book->written = text;
            book->kept = std::move(text);
        }
        // A book never written over still holds what the app was told was done: a later rollback keeps it.
        for (KeptBook& book : m_kept) {
            if (book.leftAsItIs) {
                book.kept = bookText(book.save());
            }
        }
        if (!ready.empty()) {
            syncFolder(folder);
        }
        return true;
    }
    for (std::size_t i = placed; i < ready.size(); ++i) {
        ::unlink(partOf(fileOf(*ready[i].first)).c_str());
    }
    // Books put in place before one failed go back to their earlier files.
    for (std::size_t i = 0; i < placed; ++i) {
        KeptBook& book = *ready[i].first;
        const std::filesystem::path file = fileOf(book);
        if (book.written.empty()) {
            ::unlink(file.c_str());
        } else if (!writePart(file, book.written) || !placePart(file)) {
            book.written = ready[i].second;  // what its file now holds
        }
    }
    syncFolder(folder);
    rollBackKept();
    return false;
}

}  // namespace zorvi::demo
