/*
 * Decides where a notification's button leads and what it says, and defines the state through
 * which navigation requests reach the workspaces. The decision narrows in steps: category, then
 * the raw route, then the parsed path, and last the shell and query parameters. Nothing is opened
 * here; the caller gets a value to act on.
 */
#include "core/notifications/notification_links.h"

#include <QHash>
#include <QUrl>
#include <QUrlQuery>

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Missing or non-numeric text fails the conversion and gives nothing, so "child=abc" counts as no
// child, while "child=0" gives 0.
std::optional<qint64> intParameter(const QUrlQuery& query, const QString& name) {
    bool ok = false;
    const qint64 value = query.queryItemValue(name, QUrl::FullyDecoded).trimmed().toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

}  // namespace

std::optional<NotificationLink> notificationLinkFor(const AppNotification& notification, const QString& activeShell) {
    const QString category = notification.category.value_or(QString()).toLower();
    if (category == u"announcement"_s || category == u"broadcast"_s || category == u"appraisal_report"_s) {
        return std::nullopt;
    }
    const QString route = notification.route.value_or(QString());
    if (route.isEmpty() || !route.startsWith(u'/') || route == u"/notifications"_s) {
        return std::nullopt;
    }
    const QUrl url(route, QUrl::StrictMode);
    if (!url.isValid()) {
        // A route that strict parsing rejects is still passed on, as the raw text.
        return LocationLink{route};
    }
    const QString path = url.path(QUrl::FullyDecoded);
    const QUrlQuery query(url);
    const QString tab = query.queryItemValue(u"tab"_s, QUrl::FullyDecoded);
    if (path == u"/parent/home"_s) {
        // A parent link in another shell ends here with no link; it does not fall through to a
        // LocationLink.
        if (activeShell != u"parent"_s || tab.isEmpty()) {
            return std::nullopt;
        }
        return ParentNavRequest{intParameter(query, u"child"_s), tab};
    }
    if (path != u"/staff/home"_s) {
        return LocationLink{route};
    }
    if (activeShell != u"staff"_s || tab.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<qint64> plan = intParameter(query, u"plan"_s);
    const bool review = query.queryItemValue(u"review"_s, QUrl::FullyDecoded) == u"1"_s;
    // "/staff/home?tab=lesson_plans&plan=7&review=1" gives LessonPlanLink{7, true}. Without a
    // numeric plan the same tab becomes a StaffNavRequest with an empty plan.
    if (tab == u"lesson_plans"_s && plan) {
        return LessonPlanLink{*plan, review};
    }
    return StaffNavRequest{plan, review, tab};
}

QString openLabelFor(const std::optional<QString>& category) {
    // Keys must be lower case, since the category is lowered before the lookup; a mixed-case key
    // would never match.
    static const QHash<QString, QString> labels = {
        {u"qr"_s, u"View QR code"_s},
        {u"fee"_s, u"Open fees"_s},
        {u"attendance"_s, u"Open attendance"_s},
        {u"result"_s, u"Open results"_s},
        {u"communication"_s, u"Open communication"_s},
        {u"lesson_plan"_s, u"Open lesson plan"_s},
    };
    return labels.value(category.value_or(QString()).toLower(), u"Open"_s);
}

// The workspaces' navigation requests are defined here, in the module of the notification list that sets them
// and that both workspaces link; their headers stay with the workspaces' data.
const StateProvider<std::optional<ParentNavRequest>> parentNavRequestProvider(std::nullopt);

const StateProvider<std::optional<StaffNavRequest>> staffNavRequestProvider(std::nullopt);

const StateProvider<std::optional<LessonPlanOpenRequest>> lessonPlanOpenRequestProvider(std::nullopt);

}  // namespace zorvi
