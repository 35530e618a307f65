#pragma once

// The rules of the system settings form, apart from its widgets: which keys it edits and how each is read,
// checked and compared with the stored settings, what a save sends and what it must confirm first.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

struct SettingKey {
    QString key;
    QString section;       // "general", "academic", "score", "checkin", "qr", "departments"
    QString messageLabel;  // in problems and in the confirmation
    QString defaultValue;  // used when the stored value is blank
    bool required = false;
    bool confirm = false;
};

// The sixteen text keys, in the order that drives filling, change tracking and validation.
const QList<SettingKey>& settingTextKeys();
// The seven score maxima, in table order.
const QStringList& settingScoreKeys();
const QStringList& settingTerms();
// The section a key opens; "general" for a key of none.
QString settingSection(const QString& key);

// The form's values besides the stored settings: every text field as typed, the term and the two switches.
struct SettingsFormValues {
    QHash<QString, QString> texts;
    QString term = QStringLiteral("First Term");
    bool checkinOn = true;
    bool checkoutOn = true;
};

// A stored value as text: "" for none or null.
QString settingText(const Json& value);
// The stored value of a key, trimmed; when blank, the key's default ("First Term" for the term).
QString settingBase(const Json& stored, const QString& key);
// A stored switch: on when absent; off for "0", "false" and "no" (any case, trimmed) and for false.
bool settingSwitch(const Json& value);
// What the form shows for the stored settings.
SettingsFormValues settingsFormFill(const Json& stored);
// What the form shows once the settings are read again while it holds edits (after a save that may have been
// made): each value the person changed from what the form was filled with (before) as typed, every other one as
// the server now holds it (after). The changes against after are then what is really unsaved.
SettingsFormValues settingsFormReread(const Json& before, const Json& after, const SettingsFormValues& form);

// Key to text of what differs from the stored settings, in the form's order; empty without stored settings. An
// emptied required key is left out.
Json settingsChanges(const std::optional<Json>& stored, const SettingsFormValues& form);
// The rule's message for a key's text, or none.
std::optional<QString> validateSetting(const QString& key, const QString& text);
// The sum of the seven maxima as typed, 0 for one that is not a whole number.
int settingsScoreSum(const SettingsFormValues& form);

// The first thing that blocks a save: the section to open and the message.
struct SettingsProblem {
    QString section;
    QString message;
    bool operator==(const SettingsProblem&) const = default;
};
std::optional<SettingsProblem> findSettingsProblem(const Json& changes, const SettingsFormValues& form);

// The confirmation's lines for the changed keys that affect the whole school, in the changes' order; the QR
// token is named, never shown. Empty when nothing needs confirming.
QStringList settingsConfirmLines(const Json& changes, const Json& stored);

// "1000 B", "293.0 KB", "5.0 MB".
QString settingsByteSize(qint64 bytes);
inline constexpr qint64 kLogoLimitBytes = 5ll * 1024 * 1024;

// The last component of a path, whatever the separator.
QString lastPathComponent(const QString& path);

}  // namespace zorvi
