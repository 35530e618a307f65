#pragma once

// What the staff record tests share: reading a record from JSON text and catching its parse failure.

#include <QByteArray>
#include <QString>

#include "shells/staff/data/staff_json.h"

namespace zorvi::test {

inline Json parse(const QByteArray& text) {
    return Json::parse(text.toStdString());
}

// The parse failure's message, or empty when the record was read.
template <typename Read>
QString failureOf(Read read) {
    try {
        read();
        return {};
    } catch (const StaffParseError& e) {
        return QString::fromUtf8(e.what());
    }
}

template <typename T>
QString failureOf(const QByteArray& json) {
    return failureOf([&json] { T::fromJson(parse(json)); });
}

}  // namespace zorvi::test
