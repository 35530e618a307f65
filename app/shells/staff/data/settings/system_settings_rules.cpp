/*
 * Turns stored settings into form values, form values back into a map of differences, and judges
 * whether that map may be saved. settingsFormFill and settingsChanges both read the stored side
 * through settingBase and settingSwitch, so a text field left as filled counts as unchanged even
 * when it shows a default. The map from settingsChanges then goes to findSettingsProblem and
 * settingsConfirmLines together with the values it was made from. The functions share constant
 * tables and keep no other state, so the caller holds the stored settings and the form.
 */
#include "shells/staff/data/settings/system_settings_rules.h"

#include <QRegularExpression>

#include "core/format/json_fields.h"
#include "core/format/text_format.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

bool isScoreKey(const QString& key) {
    return settingScoreKeys().contains(key);
}

// The pattern comes first because toInt alone would also take a sign: "+5", "-5", "5.0" and empty
// text give none, while "007" gives 7. Digits too many for an int, such as "99999999999", match
// the pattern but fail in toInt and give none as well.
std::optional<int> wholeNumber(const QString& text) {
    static const QRegularExpression digits(u"^\\d+$"_s);
    if (!digits.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Null for a key without a row, which includes current_term and the two QR switches, so callers
// must check. The pointer stays valid because the table is a constant static.
const SettingKey* settingKey(const QString& key) {
    for (const SettingKey& k : settingTextKeys()) {
        if (k.key == key) {
            return &k;
        }
    }
    return nullptr;
}

}  // namespace

// A row holds key, section, label, default, required and confirm. The default maxima add up to 6 ×
// 10 + 40 = 100, so a form filled from blank scores meets the total rule; keep that sum when
// changing one. Row order also decides which of several problems is reported first.
const QList<SettingKey>& settingTextKeys() {
    static const QList<SettingKey> keys{
        {u"school_name"_s, u"general"_s, u"School name"_s, {}, true, false},
        {u"school_address"_s, u"general"_s, u"School address"_s, {}, false, false},
        {u"school_phone"_s, u"general"_s, u"School phone"_s, {}, false, false},
        {u"school_email"_s, u"general"_s, u"School email"_s, {}, false, false},
        {u"late_time"_s, u"checkin"_s, u"Late time"_s, u"08:30:00"_s, true, false},
        {u"current_session"_s, u"academic"_s, u"Current session"_s, {}, true, true},
        {u"times_school_opened_override"_s, u"academic"_s, u"Times school opened (override)"_s, {}, false, false},
        {u"school_token"_s, u"qr"_s, u"School QR token"_s, {}, true, true},
        {u"hr_phone"_s, u"departments"_s, u"HR phone"_s, {}, false, false},
        {u"ca1_max"_s, u"score"_s, u"CA1 max"_s, u"10"_s, true, true},
        {u"ca2_max"_s, u"score"_s, u"CA2 max"_s, u"10"_s, true, true},
        {u"ca3_max"_s, u"score"_s, u"CA3 max"_s, u"10"_s, true, true},
        {u"project_max"_s, u"score"_s, u"Project max"_s, u"10"_s, true, true},
        {u"assignment_max"_s, u"score"_s, u"Assignment max"_s, u"10"_s, true, true},
        {u"attendance_max"_s, u"score"_s, u"Attendance max"_s, u"10"_s, true, true},
        {u"exam_max"_s, u"score"_s, u"Exam max"_s, u"40"_s, true, true},
    };
    return keys;
}

// These keys need rows in settingTextKeys too: the sum and the changed-score check go by this
// list, but filling and validation go by the rows. A key listed here alone would count as 0.
const QStringList& settingScoreKeys() {
    static const QStringList keys{u"ca1_max"_s,        u"ca2_max"_s,        u"ca3_max"_s, u"project_max"_s,
                                  u"assignment_max"_s, u"attendance_max"_s, u"exam_max"_s};
    return keys;
}

const QStringList& settingTerms() {
    static const QStringList terms{u"First Term"_s, u"Second Term"_s, u"Third Term"_s};
    return terms;
}

// The term and the switches are not text fields and have no row, so their sections are set here
// before the table is asked.
QString settingSection(const QString& key) {
    if (key == u"current_term"_s) {
        return u"academic"_s;
    }
    if (key == u"qr_checkin_enabled"_s || key == u"qr_checkout_enabled"_s) {
        return u"qr"_s;
    }
    const SettingKey* k = settingKey(key);
    return k ? k->section : u"general"_s;
}

QString settingText(const Json& value) {
    return value.is_null() ? QString() : jsonValueAsText(value);
}

// Blank counts as missing: a stored late_time of "  " gives "08:30:00". A key with neither a
// stored value nor a default gives empty text.
QString settingBase(const Json& stored, const QString& key) {
    const Json* value = presentField(stored, key.toStdString());
    const QString text = value ? settingText(*value).trimmed() : QString();
    if (!text.isEmpty()) {
        return text;
    }
    if (key == u"current_term"_s) {
        return settingTerms().first();
    }
    const SettingKey* k = settingKey(key);
    return k ? k->defaultValue : QString();
}

bool settingSwitch(const Json& value) {
    if (value.is_null()) {
        return true;
    }
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    const QString text = settingText(value).trimmed().toLower();
    // Text other than these three words means on, the empty string included.
    return !(text == u"0"_s || text == u"false"_s || text == u"no"_s);
}

SettingsFormValues settingsFormFill(const Json& stored) {
    SettingsFormValues form;
    for (const SettingKey& k : settingTextKeys()) {
        form.texts.insert(k.key, settingBase(stored, k.key));
    }
    const QString term = settingBase(stored, u"current_term"_s);
    // The form can show just the listed terms, so a stored term outside the list appears as the
    // first one.
    form.term = settingTerms().contains(term) ? term : settingTerms().first();
    // A missing switch becomes a null value, which settingSwitch reads as on.
    const auto storedValue = [&stored](const char* key) {
        const Json* value = presentField(stored, key);
        return value ? *value : Json();
    };
    form.checkinOn = settingSwitch(storedValue("qr_checkin_enabled"));
    form.checkoutOn = settingSwitch(storedValue("qr_checkout_enabled"));
    return form;
}

// A three-way merge. If the name was filled as "A", typed as "B" and is now stored as "C", "B"
// stays; a phone left untouched at "1" and now stored as "2" becomes "2".
SettingsFormValues settingsFormReread(const Json& before, const Json& after, const SettingsFormValues& form) {
    const SettingsFormValues filled = settingsFormFill(before);
    SettingsFormValues shown = settingsFormFill(after);
    for (const SettingKey& k : settingTextKeys()) {
        const QString typed = form.texts.value(k.key);
        // Compared without trimming, so even an added space keeps the typed text; settingsChanges
        // trims before it compares.
        if (typed != filled.texts.value(k.key)) {
            shown.texts.insert(k.key, typed);
        }
    }
    if (form.term != filled.term) {
        shown.term = form.term;
    }
    if (form.checkinOn != filled.checkinOn) {
        shown.checkinOn = form.checkinOn;
    }
    if (form.checkoutOn != filled.checkoutOn) {
        shown.checkoutOn = form.checkoutOn;
    }
    return shown;
}

Json settingsChanges(const std::optional<Json>& stored, const SettingsFormValues& form) {
    Json changes = Json::object();
    // Without stored settings there is nothing to compare with, and sending the form's defaults
    // could overwrite real values.
    if (!stored) {
        return changes;
    }
    for (const SettingKey& k : settingTextKeys()) {
        const QString value = form.texts.value(k.key).trimmed();
        if (value == settingBase(*stored, k.key)) {
            continue;
        }
        // An emptied optional field is sent as "" to clear it. An emptied required one is left out
        // here, yet it still stops the save, because validateSetting refuses empty text for the
        // required keys.
        if (!value.isEmpty() || !k.required) {
            changes[k.key.toStdString()] = value.toStdString();
        }
    }
    if (form.term != settingBase(*stored, u"current_term"_s)) {
        changes["current_term"] = form.term.toStdString();
    }
    for (const auto& [key, on] :
         {std::pair{"qr_checkin_enabled", form.checkinOn}, std::pair{"qr_checkout_enabled", form.checkoutOn}}) {
        const Json* value = presentField(*stored, key);
        // Compared by meaning, not spelling: a stored "no" with the switch off is no change. The
        // new value is sent as the text "1" or "0".
        if (on != settingSwitch(value ? *value : Json())) {
            changes[key] = on ? "1" : "0";
        }
    }
    return changes;
}

std::optional<QString> validateSetting(const QString& key, const QString& raw) {
    const QString text = raw.trimmed();
    // The 7 to 16 counts digits, spaces and hyphens together after an optional plus, so "12-34-56"
    // passes with 8 characters.
    static const QRegularExpression phone(u"^\\+?[0-9\\s\\-]{7,16}$"_s);
    static const QRegularExpression email(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"_s);
    // The hour needs two digits: "08:30:00" passes, "8:30:00" does not.
    static const QRegularExpression time(u"^([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d$"_s);
    static const QRegularExpression session(u"^(\\d{4})/(\\d{4})$"_s);
    static const QRegularExpression space(u"\\s"_s);
    if (key == u"school_name"_s) {
        return text.isEmpty() ? std::optional<QString>(u"Required."_s) : std::nullopt;
    }
    if (key == u"school_phone"_s || key == u"hr_phone"_s) {
        return text.isEmpty() || phone.match(text).hasMatch()
                   ? std::nullopt
                   : std::optional<QString>(u"Enter a valid phone number."_s);
    }
    if (key == u"school_email"_s) {
        return text.isEmpty() || email.match(text).hasMatch()
                   ? std::nullopt
                   : std::optional<QString>(u"Enter a valid email address."_s);
    }
    if (key == u"late_time"_s) {
        return time.match(text).hasMatch() ? std::nullopt : std::optional<QString>(u"Use HH:MM:SS, e.g. 08:30:00."_s);
    }
    if (key == u"current_session"_s) {
        const QRegularExpressionMatch years = session.match(text);
        if (!years.hasMatch()) {
            return u"Use YYYY/YYYY, e.g. 2025/2026."_s;
        }
        // "2025/2026" passes since 2026 = 2025 + 1; "2025/2027" has the right shape but fails
        // here.
        return years.captured(2).toInt() == years.captured(1).toInt() + 1
                   ? std::nullopt
                   : std::optional<QString>(u"Years must be consecutive."_s);
    }
    if (key == u"times_school_opened_override"_s) {
        const std::optional<int> days = wholeNumber(text);
        // Blank is accepted before the range is looked at, since it means no override; 0 and 367
        // are refused.
        return text.isEmpty() || (days && *days >= 1 && *days <= 366)
                   ? std::nullopt
                   : std::optional<QString>(u"Leave blank, or enter 1 to 366."_s);
    }
    if (key == u"school_token"_s) {
        if (text.size() < 6) {
            return u"At least 6 characters."_s;
        }
        return text.contains(space) ? std::optional<QString>(u"No spaces allowed."_s) : std::nullopt;
    }
    if (isScoreKey(key)) {
        const std::optional<int> score = wholeNumber(text);
        // No lower bound is needed, as wholeNumber has already refused a minus sign.
        return score && *score <= 100 ? std::nullopt : std::optional<QString>(u"Enter 0 to 100."_s);
    }
    // Keys without a rule, such as school_address, accept any text.
    return std::nullopt;
}

int settingsScoreSum(const SettingsFormValues& form) {
    int sum = 0;
    for (const QString& key : settingScoreKeys()) {
        sum += wholeNumber(form.texts.value(key).trimmed()).value_or(0);
    }
    return sum;
}

// Checks the whole form, not just the changes, so an invalid stored value blocks a save of some
// other field until it is corrected.
std::optional<SettingsProblem> findSettingsProblem(const Json& changes, const SettingsFormValues& form) {
    for (const SettingKey& k : settingTextKeys()) {
        if (const std::optional<QString> message = validateSetting(k.key, form.texts.value(k.key))) {
            return SettingsProblem{k.section, k.messageLabel + u": "_s + *message};
        }
    }
    const bool scoreChanged =
        std::any_of(settingScoreKeys().begin(), settingScoreKeys().end(),
                    [&changes](const QString& key) { return changes.contains(key.toStdString()); });
    const int sum = settingsScoreSum(form);
    // The total matters just when a maximum is among the changes, so an old total other than 100
    // does not block an unrelated edit. Raising exam_max from 40 to 50 with the other six at 10
    // gives 110 and is refused.
    if (scoreChanged && sum != 100) {
        return SettingsProblem{u"score"_s, u"Score maxes must add up to 100 (now %1)."_s.arg(sum)};
    }
    return std::nullopt;
}

QStringList settingsConfirmLines(const Json& changes, const Json& stored) {
    QStringList lines;
    // An ordered_json object iterates in insertion order, so the lines follow the order in which
    // settingsChanges added the keys.
    for (const auto& [key, value] : changes.items()) {
        const QString name = QString::fromStdString(key);
        // Handled before the general line below, which would print the old and the new token.
        if (name == u"school_token"_s) {
            lines.append(u"School QR token will change. Old QR codes stop working."_s);
            continue;
        }
        const SettingKey* k = settingKey(name);
        // current_term has no row to carry a confirm flag, so it is named here and gets its label
        // below.
        const bool confirm = name == u"current_term"_s || (k && k->confirm);
        if (!confirm) {
            continue;
        }
        const QString label = k ? k->messageLabel : u"Current term"_s;
        lines.append(label + u": "_s + settingBase(stored, name) + u"  →  "_s + settingText(value));
    }
    return lines;
}

// Units step by 1024: 1023 stays in bytes and 1536 becomes 1.5 KB.
QString settingsByteSize(qint64 bytes) {
    if (bytes < 1024) {
        return QString::number(bytes) + u" B"_s;
    }
    if (bytes < 1024 * 1024) {
        return fixedDecimals(double(bytes) / 1024.0, 1) + u" KB"_s;
    }
    return fixedDecimals(double(bytes) / (1024.0 * 1024.0), 1) + u" MB"_s;
}

QString lastPathComponent(const QString& path) {
    // lastIndexOf gives -1 for a separator that is absent, so a bare name starts at 0 and comes
    // back whole. "a/b\c.png" gives "c.png"; a path ending in a separator gives empty text.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

}  // namespace zorvi
