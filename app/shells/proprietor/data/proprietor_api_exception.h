#pragma once

#include <QString>
#include <stdexcept>

namespace zorvi {

// A proprietor loader's failure: the failed result's message, which is also its text form (what()), so an
// error pane shows the server's or the client's message as it stands.
class ProprietorApiException : public std::runtime_error {
public:
    explicit ProprietorApiException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace zorvi
