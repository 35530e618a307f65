#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zorvi {

// One audience of a broadcast: what the picker shows and what is sent as "target_type".
struct BroadcastTarget {
    QString label;
    QString targetType;

    // The parents of one class: the class travels in "target_type".
    bool isClass() const;

    bool operator==(const BroadcastTarget&) const = default;

    // Every target in picker order; the first is the default.
    static const QList<BroadcastTarget>& all();
    // The school's classes, in order.
    static const QStringList& classNames();
};

}  // namespace zorvi
