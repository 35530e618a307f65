#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace zorvi {

// The icon (a name of the icon font) and colour of a notification category, shared by the list tiles and
// the detail sheet.
struct NotificationStyle {
    QString iconName;
    QColor color;

    bool operator==(const NotificationStyle&) const = default;
};

// By category, compared without regard to case; a missing or unknown one gets the grey bell.
NotificationStyle notificationStyleFor(const std::optional<QString>& category);

}  // namespace zorvi
