/*
 * Turns a failure into a sentence for the student by searching its text for signs of a network
 * failure and otherwise stripping a leading type label. The exception overload only picks the text
 * and hands it to the string overload.
 */
#include "shells/student/data/friendly_error.h"

#include <QRegularExpression>
#include <QStringList>

#include "shells/student/data/student_api_exception.h"

namespace zorvi {

using namespace Qt::StringLiterals;

QString friendlyError(const QString& failureText) {
    static const QStringList kNetworkSigns{
        u"socketexception"_s,        u"clientexception"_s,    u"failed host lookup"_s,
        u"connection refused"_s,     u"connection closed"_s,  u"connection reset"_s,
        u"network is unreachable"_s, u"handshakeexception"_s, u"timeoutexception"_s};
    QString text = failureText.trimmed();
    // The signs are in lower case, so the search runs on a lower-case copy while text keeps its
    // own case for the result.
    const QString lower = text.toLower();
    for (const QString& sign : kNetworkSigns) {
        if (lower.contains(sign)) {
            return u"Could not reach the server. Check your internet connection and try again."_s;
        }
    }
    // Letters and underscores alone may precede the label: "ParseError: bad date" becomes "bad
    // date", while "Http2Error: x" stays whole because of its digit.
    static const QRegularExpression typeLabel(u"^[A-Za-z_]*(Exception|Error): ?"_s);
    text.remove(typeLabel);
    text = text.trimmed();
    return text.isEmpty() ? u"Something went wrong. Please try again."_s : text;
}

QString friendlyError(const std::exception& failure) {
    if (const auto* student = dynamic_cast<const StudentApiException*>(&failure)) {
        return friendlyError(student->message());
    }
    return friendlyError(QString::fromUtf8(failure.what()));
}

}  // namespace zorvi
