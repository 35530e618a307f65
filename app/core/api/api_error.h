#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

namespace zorvi {

using Json = nlohmann::ordered_json;

// The server answered, but not with a success envelope.
struct ServerRejection {
    QString message;
    // Absent for a 200 reply that failed the envelope.
    std::optional<int> statusCode;
    // The decoded reply: a JSON value, a text reply as a JSON string, null for an empty reply.
    // Absent for the byte operations.
    std::optional<Json> body;
};

// The exchange failed on the network.
struct TransportError {
    QString message;
    // True only when the request certainly never reached the server.
    bool notSent = false;
};

// A local failure: a cancelled call, an unreadable file, an unexpected exception.
struct ClientError {
    QString message;
};

// One failure of an API call; every kind carries a message fit to show to the user as it is.
class ApiError {
public:
    ApiError(ServerRejection rejection) : m_kind(std::move(rejection)) {}
    ApiError(TransportError error) : m_kind(std::move(error)) {}
    ApiError(ClientError error) : m_kind(std::move(error)) {}

    const QString& message() const;

    const ServerRejection* asServerRejection() const { return std::get_if<ServerRejection>(&m_kind); }
    const TransportError* asTransportError() const { return std::get_if<TransportError>(&m_kind); }
    const ClientError* asClientError() const { return std::get_if<ClientError>(&m_kind); }

    bool isServerRejection() const { return asServerRejection() != nullptr; }
    bool isTransportError() const { return asTransportError() != nullptr; }
    bool isClientError() const { return asClientError() != nullptr; }

    // The rejection's status code, when this is a rejection that has one.
    std::optional<int> statusCode() const;

private:
    std::variant<ServerRejection, TransportError, ClientError> m_kind;
};

// Whether trying the same call again may succeed: network failures, 401 and server-side failures.
bool isRetryable(const ApiError& error);

// Whether the server may have acted on a write that failed: it went out and its reply never came whole, or the
// server or a gateway in front of it failed (500, 502, 504) after the backend may have made the change. A 503
// says the request was not served; a 4xx is a refusal. Only a write's failure is asked this.
bool mayHaveBeenApplied(const ApiError& error);

inline constexpr QStringView kWriteMayHaveBeenMade = u"The change may have been made. Check before trying again.";

// What the person is told after a direct write (one no outbox sends again) failed: a failure that may have been
// applied gets the warning (kWriteMayHaveBeenMade, or a request's own) after the client's or the server's own
// message, and keeps its kind (a rejection its status and body); any other failure is unchanged.
ApiError asWriteFailure(ApiError error, QStringView warning = kWriteMayHaveBeenMade);
// The failure's message without the warning asWriteFailure added, for a caller that words its own.
QString withoutWriteWarning(const ApiError& error);

}  // namespace zorvi
