#pragma once

#include <QString>
#include <stdexcept>

namespace zorvi {

// Carries the message of a failed student request from the student providers to an error pane. Its text
// form (what()) is the message itself.
class StudentApiException : public std::runtime_error {
public:
    explicit StudentApiException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace zorvi
