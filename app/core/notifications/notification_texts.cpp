/*
 * Turns a notification's raw values into the short texts of the list row, the detail sheet and the
 * attachment rows. Both time texts convert the stored moment to local time first and write the
 * date through one shared helper, so they agree on the day. A missing or invalid input gives an
 * empty string.
 */
#include "core/notifications/notification_texts.h"

#include <cmath>

#include "core/format/text_format.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QString dateText(const QDate& date) {
    return u"%1/%2/%3"_s.arg(date.day()).arg(date.month()).arg(date.year());
}

}  // namespace

QString notificationAgeText(const std::optional<QDateTime>& createdAt, const QDateTime& now) {
    if (!createdAt || !createdAt->isValid()) {
        return {};
    }
    const QDateTime local = createdAt->toLocalTime();
    // Negative when createdAt lies after now, which the first test below takes in as well. The
    // divisions drop the remainder: 119 s gives "1 min ago".
    const qint64 seconds = local.secsTo(now);
    if (seconds < 60) {
        return u"just now"_s;
    }
    if (seconds < 3600) {
        return QString::number(seconds / 60) + u" min ago"_s;
    }
    if (seconds < 24 * 3600) {
        return QString::number(seconds / 3600) + u" h ago"_s;
    }
    if (seconds < 7 * 24 * 3600) {
        return QString::number(seconds / (24 * 3600)) + u" d ago"_s;
    }
    return dateText(local.date());
}

QString notificationFullTimeText(const std::optional<QDateTime>& createdAt) {
    if (!createdAt || !createdAt->isValid()) {
        return {};
    }
    const QDateTime local = createdAt->toLocalTime();
    const int hour = local.time().hour();
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    return dateText(local.date()) + u"  "_s + QString::number(hour12) + u':' +
           u"%1"_s.arg(local.time().minute(), 2, 10, QLatin1Char('0')) + (hour < 12 ? u" AM"_s : u" PM"_s);
}

QString attachmentSizeText(const std::optional<qint64>& bytes) {
    if (!bytes || *bytes <= 0) {
        return {};
    }
    if (*bytes < 1024) {
        return QString::number(*bytes) + u" B"_s;
    }
    if (*bytes < 1024 * 1024) {
        // Rounds to the nearest: 1,535 bytes are 1.499 and give "1 KB", 1,536 are 1.5 and give "2
        // KB".
        return QString::number(std::llround(static_cast<double>(*bytes) / 1024.0)) + u" KB"_s;
    }
    return fixedDecimals(static_cast<double>(*bytes) / (1024.0 * 1024.0), 1) + u" MB"_s;
}

}  // namespace zorvi
