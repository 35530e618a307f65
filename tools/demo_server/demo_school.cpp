#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "demo_server.h"

namespace zorvi::demo {

namespace {

std::string base64Url(const std::string& in) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    unsigned value = 0;
    int bits = -6;
    for (unsigned char c : in) {
        value = (value << 8) + c;
        bits += 8;
        while (bits >= 0) {
            out.push_back(kAlphabet[(value >> bits) & 0x3F]);
            bits -= 6;
        }
    }
    if (bits > -6) {
        out.push_back(kAlphabet[((value << 8) >> (bits + 8)) & 0x3F]);
    }
    return out;  // unpadded, as tokens carry it
}

std::string randomHex(int bytes) {
    static std::random_device device;
    static const char* kHex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        const unsigned v = device() & 0xFF;
        out.push_back(kHex[v >> 4]);
        out.push_back(kHex[v & 0xF]);
    }
    return out;
}

}  // namespace

Account* DemoSchool::accountByPhone(const std::string& phone) {
    for (auto& a : accounts) {
        if (a.phone() == phone) {
            return &a;
        }
    }
    return nullptr;
}

Account* DemoSchool::accountById(int userId) {
    for (auto& a : accounts) {
        if (a.userId() == userId) {
            return &a;
        }
    }
    return nullptr;
}

std::optional<std::pair<Account*, std::string>> DemoSchool::sessionOf(const httplib::Request& req) {
    const std::string header = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (header.rfind(prefix, 0) != 0) {
        return std::nullopt;
    }
    const auto it = sessions.find(header.substr(prefix.size()));
    if (it == sessions.end()) {
        return std::nullopt;
    }
    Account* account = accountById(it->second.first);
    if (!account) {
        return std::nullopt;
    }
    return std::make_pair(account, it->second.second);
}

std::string DemoSchool::issueToken(const Account& account, const std::string& shell) {
    const Json header{{"alg", "none"}, {"typ", "JWT"}};
    const Json payload{{"user_id", account.userId()}, {"shell", shell}, {"nonce", randomHex(4)}};
    std::string token = base64Url(header.dump()) + "." + base64Url(payload.dump()) + "." + randomHex(16);
    sessions[token] = {account.userId(), shell};
    return token;
}

namespace {

// A book's file text. Text from a form need not be UTF-8; such bytes are written as U+FFFD rather than failing
// the save.
std::string fileText(const Json& value) {
    return value.dump(1, ' ', false, Json::error_handler_t::replace) + '\n';
}

// Written aside and renamed, so a stop in the middle leaves the earlier file whole; false when it could not be.
bool writeFile(const std::filesystem::path& file, const std::string& text) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    const std::filesystem::path partial = file.string() + ".part";
    {
        std::ofstream out(partial, std::ios::trunc);
        out << text;
        if (!out) {
            std::fprintf(stderr, "Could not write %s\n", partial.c_str());
            return false;
        }
    }
    std::filesystem::rename(partial, file, error);
    return !error;
}

}  // namespace

void DemoSchool::keep(const std::string& name, std::function<Json()> save,
                      const std::function<void(const Json&)>& restore) {
    m_kept.push_back(KeptBook{name, std::move(save), {}});
    if (dataFolder.empty()) {
        return;
    }
    const std::filesystem::path file = std::filesystem::path(dataFolder) / (name + ".json");
    std::ifstream in(file);
    if (!in) {
        return;
    }
    const Json saved = Json::parse(in, nullptr, false);
    if (saved.is_discarded()) {
        std::fprintf(stderr, "Ignoring %s: not JSON\n", file.c_str());
        return;
    }
    restore(saved);
    // What the book holds now, restored: the file need not be written again until that changes.
    m_kept.back().written = fileText(m_kept.back().save());
}

void DemoSchool::saveKept() {
    if (dataFolder.empty()) {
        return;
    }
    for (KeptBook& book : m_kept) {
        std::string text = fileText(book.save());
        if (text != book.written && writeFile(std::filesystem::path(dataFolder) / (book.name + ".json"), text)) {
            book.written = std::move(text);
        }
    }
}

void keepSessions(DemoSchool& school) {
    school.keep(
        "sessions",
        [&school] {
            Json all = Json::object();
            for (const auto& [token, session] : school.sessions) {
                all[token] = Json{{"user_id", session.first}, {"shell", session.second}};
            }
            return all;
        },
        [&school](const Json& all) {
            if (!all.is_object()) {
                return;
            }
            for (const auto& [token, session] : all.items()) {
                if (session.is_object() && session.value("user_id", 0) != 0) {
                    school.sessions[token] = {session.value("user_id", 0), session.value("shell", "")};
                }
            }
        });
}

bool loadAccounts(DemoSchool& school, const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "Cannot read the demo accounts file %s\n", path.c_str());
        return false;
    }
    const Json doc = Json::parse(in, nullptr, false);
    if (!doc.is_object() || !doc.contains("accounts") || !doc["accounts"].is_array()) {
        std::fprintf(stderr, "The demo accounts file %s is not valid\n", path.c_str());
        return false;
    }
    for (const auto& a : doc["accounts"]) {
        school.accounts.push_back(Account{a});
    }
    return true;
}

void reply(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void fail(httplib::Response& res, int status, const std::string& message) {
    reply(res, status, Json{{"success", false}, {"message", message}});
}

Json jsonBody(const httplib::Request& req) {
    Json body = Json::parse(req.body, nullptr, false);
    return body.is_object() ? body : Json::object();
}

}  // namespace zorvi::demo
