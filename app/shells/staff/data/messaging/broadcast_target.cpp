/*
 * Holds the fixed audiences of a broadcast. Both lists are built once, on first use, and handed
 * out by reference; all() takes its class entries from classNames(), so a class added there also
 * appears in the picker and is recognised by isClass().
 */
#include "shells/staff/data/messaging/broadcast_target.h"

namespace zorvi {

using namespace Qt::StringLiterals;

const QStringList& BroadcastTarget::classNames() {
    static const QStringList names = {
        u"Creche"_s,    u"Nursery 1"_s, u"Nursery 2"_s, u"Reception"_s, u"Primary 1"_s, u"Primary 2"_s,
        u"Primary 3"_s, u"Primary 4"_s, u"Primary 5"_s, u"Primary 6"_s, u"JS1"_s,       u"JS2"_s,
        u"JS3"_s,       u"SS1"_s,       u"SS2"_s,       u"SS3"_s,
    };
    return names;
}

const QList<BroadcastTarget>& BroadcastTarget::all() {
    // Eleven fixed audiences come first, then the sixteen classes, 27 in all. The order matters,
    // because the first entry is the default.
    static const QList<BroadcastTarget> targets = [] {
        QList<BroadcastTarget> list = {
            {u"all_parents"_s, u"all"_s},
            {u"unpaid"_s, u"unpaid"_s},
            {u"partially_paid"_s, u"partially_paid"_s},
            {u"paid"_s, u"paid"_s},
            {u"absent"_s, u"absent"_s},
            {u"all_staff"_s, u"all_staff"_s},
            {u"full_time_staff"_s, u"full_time_staff"_s},
            {u"part_time_staff"_s, u"part_time_staff"_s},
            {u"contract_staff"_s, u"contract_staff"_s},
            {u"department_staff"_s, u"department_staff"_s},
            {u"leadership_staff"_s, u"leadership_staff"_s},
        };
        for (const QString& name : classNames()) {
            // Label and target type are the same text for a class, which isClass() relies on.
            list.append({name, name});
        }
        return list;
    }();
    return targets;
}

bool BroadcastTarget::isClass() const {
    // The equality alone is not enough: "unpaid" has equal texts too but is no class name.
    // "all_parents" already fails the first test, its type being "all".
    return label == targetType && classNames().contains(label);
}

}  // namespace zorvi
