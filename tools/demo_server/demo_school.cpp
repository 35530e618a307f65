/*
 * Holds the demo's sign-ins and the helpers that routes share for JSON bodies and replies.
 * Accounts are read from a file; a token issued for one becomes a key of the sessions map, with
 * the user id and shell as its value. A request is recognised by looking up its bearer token in
 * that map, and the token is not decoded for it. Sessions are also kept as a book of their own.
 * Nothing here locks the school's mutex, so the routes must hold it.
 */
#include <cstdio>
#include <fstream>
#include <random>

#include "demo_server.h"
#include "kept_books.h"

namespace zorvi::demo {

namespace {

std::string base64Url(const std::string& in) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    unsigned value = 0;
    int bits = -6;
    for (unsigned char c : in) {
        // Six bits leave as soon as they are there. For "M" (77) the first character is 77 >> 2 =
        // 19, 'T'; the two bits left over are filled up with zeros to 16, 'Q', so the result is
        // "TQ".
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
            // The pointer leads into the accounts vector and is void once an account is added.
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
    // A session holds just the user id, so the account is looked up anew for each request, and a
    // session whose account is gone counts as signed out.
    Account* account = accountById(it->second.first);
    if (!account) {
        return std::nullopt;
    }
    return std::make_pair(account, it->second.second);
}

std::string DemoSchool::issueToken(const Account& account, const std::string& shell) {
    const Json header{{"alg", "none"}, {"typ", "JWT"}};
    const Json payload{{"user_id", account.userId()}, {"shell", shell}, {"nonce", randomHex(4)}};
    // The nonce and the random last part make two sign-ins of one account differ; equal tokens
    // would share one entry in the map.
    std::string token = base64Url(header.dump()) + "." + base64Url(payload.dump()) + "." + randomHex(16);
    sessions[token] = {account.userId(), shell};
    return token;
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
            // Each session is checked before the map is cleared, so a copy of the wrong shape
            // throws while the current sessions are still whole.
            keptCheck(all.is_object(), "the book is not an object");
            for (const auto& [token, session] : all.items()) {
                keptObject(session, {{"user_id", 'i'}, {"shell", 's'}}, "a session");
            }
            school.sessions.clear();
            for (const auto& [token, session] : all.items()) {
                school.sessions[token] = {session["user_id"].get<int>(), session["shell"].get<std::string>()};
            }
        });
}

bool loadAccounts(DemoSchool& school, const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "Cannot read the demo accounts file %s\n", path.c_str());
        return false;
    }
    // With exceptions turned off, broken JSON gives a discarded value, which is not an object and
    // so is refused by the test below.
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
    // A valid JSON list or plain value also becomes an empty object, so callers can use value()
    // with a default straight away.
    return body.is_object() ? body : Json::object();
}

}  // namespace zorvi::demo
