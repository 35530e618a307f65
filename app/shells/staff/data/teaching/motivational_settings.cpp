/*
 * Reads the daily-message settings reply into one slot per audience group plus a length limit, and
 * supplies the fixed texts shown beside each slot. Send times and notes are chosen by the group's
 * key, not its label, so a relabelled group keeps them.
 */
#include "shells/staff/data/teaching/motivational_settings.h"

#include "core/format/json_fields.h"
#include "shells/staff/data/staff_json.h"

namespace zorvi {

using namespace Qt::StringLiterals;

MotivationalSlot MotivationalSlot::fromJson(const Json& json) {
    const QString group = fieldText(json, "group");
    return MotivationalSlot{group, optionalFieldText(json, "label").value_or(group), fieldText(json, "message"),
                            localDateTimeField(json, "updated_at")};
}

QString MotivationalSlot::sendTime() const {
    if (group == u"student"_s) {
        return u"6:20 AM"_s;
    }
    if (group == u"parent"_s) {
        return u"6:40 AM"_s;
    }
    // These times are display text held here; nothing in the reply changes them, and an unknown
    // group gets "".
    return group == u"staff"_s ? u"7:00 AM"_s : QString();
}

QString MotivationalSlot::extraNote() const {
    return group == u"student"_s ? u"Students do not sign in on phones, so this message is delivered to all parents' "
                                   u"phones, as well as the Parents message."_s
                                 : QString();
}

QString MotivationalSlot::lastSavedText() const {
    return updatedAt ? u"Last saved "_s + updatedAt->toLocalTime().toString(u"d/M/yyyy H:mm"_s) : QString();
}

MotivationalSettings MotivationalSettings::fromJson(const Json& json) {
    // A limit sent as text, such as "1200", is not converted: the default of 1500 applies.
    const Json* maxLength = presentField(json, "max_length");
    return MotivationalSettings{recordsUnder<MotivationalSlot>(json, "data"), maxLength && maxLength->is_number()
                                                                                  ? truncatedJsonNumber(*maxLength)
                                                                                  : kDefaultMaxLength};
}

}  // namespace zorvi
