#pragma once

// The destinations of the staff workspace: one table (staff_destinations.cpp) says, per destination, its id,
// label and icon, when it is shown, whether a notification may ask for it and which screen the shell shows for
// it. The shell, the drawer and the home grid all list visibleStaffDestinations, so they always agree.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>

#include "core/providers/provider_container.h"
#include "core/ui/refreshable.h"

class QWidget;

namespace zorvi {

struct StaffDestination {
    QString id;     // "home", "lesson_plans", "qr_management" …
    QString label;  // shown in the app bar, the drawer and the home grid
    QString icon;   // a name of the icon font

    bool operator==(const StaffDestination&) const = default;
};

// Switches the shell to the destination with this id.
using SelectDestination = std::function<void(const QString& id)>;

// The destinations the signed-in user may reach, in the table's order. Watches every gate of the table (the
// teaching gate included), so a provider built from it follows every permission change.
QList<StaffDestination> visibleStaffDestinations(Ref& ref);
extern const Provider<QList<StaffDestination>> visibleStaffDestinationsProvider;

// Whether the destination belongs to the teaching set (the table's teaching column: "attendance", "results",
// "communication", "lesson_plans", "report_card", "exams").
bool isTeachingDestination(const QString& id);
// Whether a notification may ask for the destination (the table's notification column: the ungated ones and
// the teaching ones among "attendance", "results", "communication" and "lesson_plans").
bool isRequestableDestination(const QString& id);

// The screen of a destination, from the table; an empty widget for an id that matches no row.
QWidget* buildStaffDestination(ProviderContainer& container, const QString& id, const SelectDestination& select);

// A destination body that the shell's app-bar refresh (and F5) reloads.
using StaffRefreshable = Refreshable;

}  // namespace zorvi
