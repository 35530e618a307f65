#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace zorvi {

// How long ago, from now (both in local time): "just now" (under a minute, or in the future), "5 min ago",
// "3 h ago", "2 d ago", and from 7 days on the date as day/month/year without leading zeros. No time: "".
QString notificationAgeText(const std::optional<QDateTime>& createdAt, const QDateTime& now);

// The local date and time in full: "3/5/2025  9:07 AM" (two spaces; 12-hour clock, 0 and 12 shown as 12).
// No time: "".
QString notificationFullTimeText(const std::optional<QDateTime>& createdAt);

// An attachment's size: "" for none or not above 0, "1023 B", "1 KB" (whole kilobytes) up to 1,048,575
// bytes, then megabytes with one decimal ("1.0 MB").
QString attachmentSizeText(const std::optional<qint64>& bytes);

}  // namespace zorvi
