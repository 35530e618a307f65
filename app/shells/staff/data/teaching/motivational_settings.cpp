#include "shells/staff/data/teaching/motivational_settings.h"

#include "core/format/json_fields.h"
#include "shells/staff/data/staff_json.h"

namespace zorvi {

MotivationalSlot MotivationalSlot::fromJson(const Json& json) {
    const QString group = fieldText(json, "group");
    return MotivationalSlot{group, optionalFieldText(json, "label").value_or(group), fieldText(json, "message"),
                            localDateTimeField(json, "updated_at")};
}

MotivationalSettings MotivationalSettings::fromJson(const Json& json) {
    const Json* maxLength = presentField(json, "max_length");
    return MotivationalSettings{recordsUnder<MotivationalSlot>(json, "data"), maxLength && maxLength->is_number()
                                                                                  ? truncatedJsonNumber(*maxLength)
                                                                                  : kDefaultMaxLength};
}

}  // namespace zorvi
