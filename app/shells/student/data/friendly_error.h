#pragma once

#include <QString>
#include <exception>

namespace zorvi {

// The sentence a student reads for a failure, from its text form: any sign of a network failure gives
// "Could not reach the server. Check your internet connection and try again."; otherwise the text without
// a leading type label such as "ParseError: ", or "Something went wrong. Please try again." when nothing
// is left.
QString friendlyError(const QString& failureText);
// The same for an exception: a StudentApiException's message, else what().
QString friendlyError(const std::exception& failure);

}  // namespace zorvi
