#pragma once

// The nine destinations of the parent workspace, one table (parent_destinations.cpp): key, label, icon and the
// screen the shell shows. The shell and the drawer both list parentDestinations(), so they always agree.

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace zorvi {

class ProviderContainer;

struct ParentDestination {
    QString key;    // "home", "fees" …: the values a navigation request's tab may carry
    QString label;  // the app bar's title and the drawer's row
    QString icon;   // a name of the icon font

    bool operator==(const ParentDestination&) const = default;
};

// Switches the shell to the destination with this key.
using SelectParentDestination = std::function<void(const QString& key)>;

// In the drawer's order.
const QList<ParentDestination>& parentDestinations();
// The destination with this key, if any.
const ParentDestination* parentDestination(const QString& key);

// A new screen for the destination (an empty widget for a key of none); select is the home screen's way to
// the others.
QWidget* buildParentDestination(ProviderContainer& container, const QString& key,
                                const SelectParentDestination& select);

}  // namespace zorvi
