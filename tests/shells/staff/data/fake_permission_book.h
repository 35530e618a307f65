#pragma once

// The server's side of permission administration for the fake backend: each member's codes as grants,
// revokes and scope saves leave them, read back as a snapshot. A read after a save therefore shows the save,
// and a test changes a member as another manager would. The handlers run on the backend's thread.

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "tests/support/fake_backend.h"

namespace zorvi {
using Json = nlohmann::ordered_json;
}

namespace zorvi::test {

class FakePermissionBook {
public:
    struct Member {
        QStringList codes;
        std::optional<QStringList> scope;  // none: unrestricted
        bool bypass = false;
    };

    // Answers GET /admin/permissions/staff/<id> (404 for a member the book does not hold), and POST grant, revoke
    // and scope; a later script of the test for one of these paths stands instead.
    explicit FakePermissionBook(FakeBackend& backend) { answerOn(backend); }

    // Puts the book's answers above the test's own scripts again.
    void answerOn(FakeBackend& backend) {
        const std::shared_ptr<State> state = m_state;
        backend.on("GET", QStringLiteral("/admin/permissions/staff/*"), [state](const RecordedRequest& request) {
            bool ok = false;
            const qint64 id = request.path.section(u'/', -1).toLongLong(&ok);
            std::lock_guard lock(state->mutex);
            if (!ok || !state->members.contains(id)) {
                return FakeReply::json(404, R"({"success":false,"message":"Staff member not found."})");
            }
            return FakeReply::json(snapshotOf(state->members.value(id)));
        });
        backend.on("POST", QStringLiteral("/admin/permissions/grant"),
                   [state](const RecordedRequest& request) { return change(*state, request, true); });
        backend.on("POST", QStringLiteral("/admin/permissions/revoke"),
                   [state](const RecordedRequest& request) { return change(*state, request, false); });
        backend.on("POST", QStringLiteral("/admin/permissions/scope"), [state](const RecordedRequest& request) {
            const Json body = Json::parse(request.body.toStdString(), nullptr, false);
            if (!body.is_object()) {
                return FakeReply::json(400, R"({"success":false})");
            }
            std::lock_guard lock(state->mutex);
            Member& member = state->members[body.value("staff_id", qint64(0))];
            member.scope = body.contains("grantable_scope") && body["grantable_scope"].is_array()
                               ? std::optional<QStringList>(codesOf(body["grantable_scope"]))
                               : std::nullopt;
            return FakeReply::json(R"({"success":true})");
        });
    }

    // Sets the member as the server holds them, as another manager would.
    void set(qint64 id, Member member) {
        std::lock_guard lock(m_state->mutex);
        m_state->members.insert(id, std::move(member));
    }
    // An unrestricted member who is not the proprietor.
    void set(qint64 id, QStringList codes) { set(id, Member{std::move(codes), std::nullopt, false}); }
    QStringList codes(qint64 id) const {
        std::lock_guard lock(m_state->mutex);
        return m_state->members.value(id).codes;
    }

private:
    struct State {
        mutable std::mutex mutex;
        QHash<qint64, Member> members;
    };

    static QStringList codesOf(const Json& list) {
        QStringList codes;
        for (const Json& code : list) {
            if (code.is_string()) {
                codes.append(QString::fromStdString(code.get<std::string>()));
            }
        }
        return codes;
    }

    static Json listOf(const QStringList& codes) {
        Json list = Json::array();
        for (const QString& code : codes) {
            list.push_back(code.toStdString());
        }
        return list;
    }

    static QByteArray snapshotOf(const Member& member) {
        return QByteArray::fromStdString(Json{
            {"success", true},
            {"permissions", listOf(member.codes)},
            {"grantable_scope", member.scope ? listOf(*member.scope) : Json()},
            {"is_bypass_role",
             member.bypass}}.dump());
    }

    // A grant skips codes the member holds; a revoke skips codes the member does not hold.
    static FakeReply change(State& state, const RecordedRequest& request, bool granting) {
        const Json body = Json::parse(request.body.toStdString(), nullptr, false);
        if (!body.is_object()) {
            return FakeReply::json(400, R"({"success":false})");
        }
        std::lock_guard lock(state.mutex);
        Member& member = state.members[body.value("staff_id", qint64(0))];
        qint64 applied = 0;
        QStringList skipped;
        for (const QString& code : codesOf(body.value("permissions", Json::array()))) {
            if (member.codes.contains(code) == granting) {
                skipped.append(code);
                continue;
            }
            if (granting) {
                member.codes.append(code);
            } else {
                member.codes.removeAll(code);
            }
            ++applied;
        }
        if (!member.codes.contains(QStringLiteral("permission.assign"))) {
            member.scope.reset();
        }
        return FakeReply::json(QByteArray::fromStdString(
            Json{{"success", true}, {granting ? "granted" : "revoked", applied}, {"skipped", listOf(skipped)}}.dump()));
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace zorvi::test
