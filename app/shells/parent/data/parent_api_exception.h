#pragma once

#include <QString>
#include <stdexcept>

namespace zorvi {

// Carries the message of a failed parent request from the parent providers to an error pane. Its text form
// (what()) is the message itself.
class ParentApiException : public std::runtime_error {
public:
    explicit ParentApiException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace zorvi
