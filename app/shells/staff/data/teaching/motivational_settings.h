#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

// One audience group's daily message.
struct MotivationalSlot {
    QString group;  // "student", "parent", "staff" …; the last part of the save path
    QString label;  // the group when the server gives none
    QString message;
    std::optional<QDateTime> updatedAt;  // local time; none when absent or unreadable

    static MotivationalSlot fromJson(const Json& json);

    // Nothing will be sent to the group.
    bool isEmpty() const { return message.trimmed().isEmpty(); }
    // Whether a field holding `text` would change the message: judged on trimmed texts, so spaces typed
    // around a saved message are no change.
    bool isChangedBy(const QString& text) const { return text.trimmed() != message.trimmed(); }
    // The time the server sends the group's message ("6:20 AM"), or "" for a group it has no time for.
    QString sendTime() const;
    // The group's extra note, or "".
    QString extraNote() const;
    // "Last saved d/M/yyyy H:mm" in local time, or "" when the time is unknown.
    QString lastSavedText() const;

    bool operator==(const MotivationalSlot&) const = default;
};

// The daily-message settings, read from the whole reply.
struct MotivationalSettings {
    static constexpr qint64 kDefaultMaxLength = 1500;

    QList<MotivationalSlot> slots;         // the objects of "data", in order
    qint64 maxLength = kDefaultMaxLength;  // a number truncated; the default when absent or not a number

    static MotivationalSettings fromJson(const Json& json);
    bool operator==(const MotivationalSettings&) const = default;
};

}  // namespace zorvi
