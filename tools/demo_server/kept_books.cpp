// The books the demo keeps in its data folder: read back once at the start, written after every request that may
// have changed them.

#include "kept_books.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

namespace zorvi::demo {

namespace {

// A book's file text. Text from a form need not be UTF-8; such bytes are written as U+FFFD rather than failing
// the save.
std::string bookText(const Json& value) {
    return value.dump(1, ' ', false, Json::error_handler_t::replace) + '\n';
}

std::string readBookFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    keptCheck(in.is_open() && !in.bad(), "it cannot be read");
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

// Written to "<book>.json.part", synced and renamed over the book, so a stop or a full disk at any point leaves the
// earlier file whole; false (with a message) when the book could not be written.
bool writeBookFile(const std::filesystem::path& file, const std::string& text) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    const std::string partial = file.string() + ".part";
    const auto failed = [&file](const char* step, int cause) {
        std::fprintf(stderr, "Could not write the kept book %s (%s: %s); the file is left as it was.\n", file.c_str(),
                     step, std::strerror(cause));
        return false;
    };
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return failed("open", errno);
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
    if (!step && ::rename(partial.c_str(), file.c_str()) != 0) {
        step = "rename";
        cause = errno;
    }
    if (step) {
        ::unlink(partial.c_str());
        return failed(step, cause);
    }
    // The rename itself is on disk once the folder is synced; not every file system lets a folder be synced.
    const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

struct Kind {
    char letter;
    bool (Json::*is)() const noexcept;  // null: any value
    const char* name;
};

constexpr Kind kKinds[] = {{'o', &Json::is_object, "an object"},
                           {'a', &Json::is_array, "a list"},
                           {'i', &Json::is_number_integer, "a whole number"},
                           {'n', &Json::is_number, "a number"},
                           {'s', &Json::is_string, "text"},
                           {'b', &Json::is_boolean, "true or false"},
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
    return !kind.is || (value.*kind.is)() || (letter != kind.letter && value.is_null());
}

std::string kindName(char letter) {
    return std::string(kindOf(letter).name) + (letter != kindOf(letter).letter ? " or null" : "");
}

}  // namespace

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
    m_kept.push_back(KeptBook{name, std::move(save), {}});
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
    }
    restore(seeds);
    book.leftAsItIs = !setAside(file, reason);
}

void DemoSchool::saveKept() {
    if (dataFolder.empty()) {
        return;
    }
    for (KeptBook& book : m_kept) {
        if (book.leftAsItIs) {
            continue;
        }
        std::string text = bookText(book.save());
        if (text != book.written && writeBookFile(std::filesystem::path(dataFolder) / (book.name + ".json"), text)) {
            book.written = std::move(text);
        }
    }
}

}  // namespace zorvi::demo
