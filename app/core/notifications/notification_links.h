#pragma once

#include <QString>
#include <optional>
#include <variant>

#include "core/notifications/app_notification.h"
#include "shells/parent/data/parent_nav_request.h"
#include "shells/staff/data/staff_nav_request.h"

namespace zorvi {

// A lesson plan to open on top of the notification list.
struct LessonPlanLink {
    qint64 planId = 0;
    bool review = false;

    bool operator==(const LessonPlanLink&) const = default;
};

// Any other in-app location, pushed through the router.
struct LocationLink {
    QString location;

    bool operator==(const LocationLink&) const = default;
};

// Where a notification's deep link leads: a parent tab, a staff tab, a lesson plan, or a location.
using NotificationLink = std::variant<ParentNavRequest, StaffNavRequest, LessonPlanLink, LocationLink>;

// The deep link of a notification for the session's active shell, or nothing. Announcements, broadcasts and
// appraisal reports have none (the sheet shows all they hold); nor has a route that is empty, does not
// begin with "/", or is "/notifications". "/parent/home?tab=…&child=…" leads to a parent tab only in the
// parent shell, "/staff/home?tab=…&plan=…&review=1" to a staff tab or lesson plan only in the staff shell;
// any other route is a location.
std::optional<NotificationLink> notificationLinkFor(const AppNotification& notification, const QString& activeShell);

// The label of the link's button by category: "View QR code", "Open fees" … and "Open" for the others.
QString openLabelFor(const std::optional<QString>& category);

}  // namespace zorvi
