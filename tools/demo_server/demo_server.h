#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A JSON field read where there is none (a const operator[] on a missing key) throws rather than reading past the
// map: the route answers 503 and the demo serves on. Every demo file has the JSON library through this header.
namespace zorvi::demo {
[[noreturn]] inline void missingJsonField() {
    throw std::logic_error("a field of the demo's data was read where there is none");
}
}  // namespace zorvi::demo
#ifndef JSON_ASSERT
#define JSON_ASSERT(check) ((check) ? void(0) : ::zorvi::demo::missingJsonField())
#endif
#include <nlohmann/json.hpp>

namespace zorvi::demo {

using Json = nlohmann::ordered_json;

// A sign-in account of the demo school (from demo_accounts.json).
struct Account {
    Json data;  // everything the file says of the account
    std::string phone() const { return data.value("phone", ""); }
    std::string password() const { return data.value("password", ""); }
    int userId() const { return data.value("user_id", 0); }
};

// The seeded demo school; every route reads and changes it under `mutex`.
struct DemoSchool {
    // The school's lock. A route serving a request takes the request's turn (beginRequest) when it first locks it:
    // httplib calls routes once it has read the request's body, so a client slow to send one holds up no other
    // request.
    class Mutex {
    public:
        explicit Mutex(DemoSchool& school) : m_school(school) {}
        void lock();
        void unlock() { m_data.unlock(); }

    private:
        DemoSchool& m_school;
        std::mutex m_data;
    };
    Mutex mutex{*this};
    std::string schoolPhone = "0803 555 0100";
    std::vector<Account> accounts;
    std::map<std::string, std::pair<int, std::string>> sessions;  // token -> (user id, active shell)
    // In-app notifications by (user id, shell), seeded on first use.
    std::map<std::pair<int, std::string>, Json> notifications;
    // A file of a broadcast sent while the server runs.
    struct BroadcastFile {
        int id = 0;
        std::string mediaType;  // "image" or "document"
        std::string fileName;
        std::string contentType;
        std::string bytes;
    };
    std::map<int, std::vector<BroadcastFile>> broadcastFiles;  // by broadcast id
    int nextBroadcastFileId = 20001;

    Account* accountByPhone(const std::string& phone);
    Account* accountById(int userId);
    // The account and shell of the request's bearer token, if it carries a live one.
    std::optional<std::pair<Account*, std::string>> sessionOf(const httplib::Request& req);
    // A new token whose payload carries the user id, as the server's tokens do.
    std::string issueToken(const Account& account, const std::string& shell);

    // What people change is kept in the data folder, one "<name>.json" per book, so a restart of the demo shows
    // the same school (and a signed-in app stays signed in). Empty: nothing is kept.
    std::string dataFolder;
    // Keeps a book (kept_books.cpp): restore() gets its saved copy now when there is one; save() gives what to
    // write. A file restore() cannot take (a directory or a file that cannot be read, not JSON, or JSON of another
    // shape: restore() throws a JSON error or UnreadableBook) is named on stderr and set aside as
    // "<name>.json.unreadable", and the book keeps its seeds. restore() replaces what the book holds: it also takes
    // a book back to what it held when a change cannot be kept.
    void keep(const std::string& name, std::function<Json()> save, const std::function<void(const Json&)>& restore);
    // Once every book is kept and read: what each holds now is what a change that cannot be written goes back to.
    void startKeeping();
    // Writes each kept book whose text differs from what was last written or read; the caller holds the mutex.
    // Run after every request that may have changed something. False (with a message on stderr) when a book could
    // not be written: then no file is changed and every book goes back to what it held after the last write that
    // was kept, so what a restart shows is what the app was told. A book unchanged since then that only lacks its
    // file fails nothing; it is tried again at the next save.
    bool saveKept();
    // Takes every book back to what it held after the last write that was kept (a request that failed halfway);
    // the caller holds the mutex.
    void rollBackKept();
    // One request at a time, from its route's first lock of `mutex` until its change is saved or taken back
    // (main.cpp's routing handlers): a failed save or a request that fails halfway takes back no other request's
    // change, and a save never writes another request's half-made change. serveRequest() marks this thread as
    // serving a request and takes nothing; beginRequest() takes the turn unless this thread holds it (a write after
    // a failed save first saves what reads left); endRequest() ends the turn and the request. Per thread.
    void serveRequest(bool write);
    void beginRequest();
    void endRequest();
    // Waits with the turn given up, so a slow route stalls no other request; only before the route changes anything.
    void waitOutsideTurn(std::chrono::milliseconds wait);

private:
    struct KeptBook {
        std::string name;
        std::function<Json()> save;
        std::function<void(const Json&)> restore;
        std::string written;      // the file's text as last written or read; empty: no file
        std::string kept;         // the book's text after the last write that was kept, or at the start
        bool leftAsItIs = false;  // an unreadable file that could not be set aside: never written over
    };
    std::vector<KeptBook> m_kept;
    // The last save failed or left a book unwritten: then what reads changed since (a list seeded on first view) is
    // written, or dropped, before the next write, so that only a write's own change can make it fail.
    bool m_lastSaveFailed = false;
    std::mutex m_turn;  // taken before `mutex`, never inside it (DemoSchool::Mutex takes it first)
};

// Loads the accounts; false (with a message on stderr) when the file cannot be read.
bool loadAccounts(DemoSchool& school, const std::string& path);
// Keeps the sessions in the data folder.
void keepSessions(DemoSchool& school);

// Writes a JSON reply.
void reply(httplib::Response& res, int status, const Json& body);
// Refuses a request the way the app's feature calls expect: {"success": false, "message": message}.
void fail(httplib::Response& res, int status, const std::string& message);
// Parses the request's JSON body; an empty object when it is not JSON.
Json jsonBody(const httplib::Request& req);

// The activity log (admin_routes.cpp); the caller holds the mutex. A write by a signed-in person is logged with
// its method and path (never its body); a sign-in with its account, or refused (account null) with the phone given.
void logWrite(DemoSchool& school, const httplib::Request& req, const httplib::Response& res);
void logSignIn(const httplib::Request& req, const Account* account, const std::string& phone);

// Each feature adds its routes in a file of its own.
void registerSchoolRoutes(httplib::Server& server, DemoSchool& school);
void registerAuthRoutes(httplib::Server& server, DemoSchool& school);
void registerNotificationRoutes(httplib::Server& server, DemoSchool& school);
// Adds a notification at the top of the account's list in the shell; the caller holds the mutex.
void deliverNotification(DemoSchool& school, const Account& account, const std::string& shell, Json notification);
void registerStaffRoutes(httplib::Server& server, DemoSchool& school);
// Before the staff routes: its attempt paths share their prefix with the staff side's.
void registerStudentRoutes(httplib::Server& server, DemoSchool& school);
std::string studentSignInHint();
void registerProprietorRoutes(httplib::Server& server, DemoSchool& school);
void registerProprietorOpsRoutes(httplib::Server& server, DemoSchool& school);

}  // namespace zorvi::demo
