/*
 * Maps the app mode and current path to the page the user belongs on, or to nothing when the path
 * already fits. The router feeds each answer back in until it gets nothing, so a target returned
 * for a mode must itself be accepted in that mode, or navigation is refused as a loop.
 */
#include "router_redirect.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> stayOn(const QString& location, const QString& target) {
    if (location == target) {
        return std::nullopt;
    }
    return target;
}

}  // namespace

QString RouterRedirect::homeFor(const std::optional<QString>& shell) {
    QString name = u"staff"_s;
    // A missing shell or "student" falls back to "/staff/home"; the comparison is exact, so
    // "Parent" does too.
    if (shell && (*shell == u"staff"_s || *shell == u"parent"_s || *shell == u"proprietor"_s)) {
        name = *shell;
    }
    return u"/"_s + name + u"/home"_s;
}

std::optional<QString> RouterRedirect::operator()(AppMode mode, const QString& location,
                                                  const std::optional<QString>& shell) {
    // Loading leaves the flag alone, so a session that reloads during a forced change still counts
    // as forced.
    if (mode == AppMode::None || mode == AppMode::Student) {
        m_forcedChange = false;
    }
    switch (mode) {
        case AppMode::Loading:
            return stayOn(location, u"/splash"_s);
        case AppMode::None:
            if (location == u"/login"_s || location == u"/student/login"_s) {
                return std::nullopt;
            }
            return u"/login"_s;
        case AppMode::MustChangePassword:
            m_forcedChange = true;
            return stayOn(location, u"/change-password"_s);
        case AppMode::Student:
            if (location == u"/notifications"_s) {
                return std::nullopt;
            }
            // The student login also begins with "/student/", so it needs its own test to send a
            // signed-in student on to the exams.
            if (location == u"/student/login"_s || !location.startsWith(u"/student/"_s)) {
                return u"/student/exams"_s;
            }
            return std::nullopt;
        case AppMode::Adult:
            break;
    }

    const QString home = homeFor(shell);
    if (location == u"/change-password"_s) {
        // Reaching Adult with the flag set means the demanded change is over, so the user goes
        // home once. With the flag cleared, a later visit by choice may stay.
        if (m_forcedChange) {
            m_forcedChange = false;
            return home;
        }
        return std::nullopt;
    }
    if (location == u"/notifications"_s) {
        return std::nullopt;
    }
    if (location.startsWith(u"/student/"_s) || location == u"/login"_s || location == u"/splash"_s ||
        location == u"/"_s) {
        return home;
    }
    // Compares first path segments: for the shell "parent", "/parent/children/3" gives "parent",
    // which matches "/parent/home", so the user stays. "/staff/home" gives "staff" and leads back
    // to the parent home.
    const QString rest = location.startsWith(u'/') ? location.mid(1) : location;
    const QString segment = rest.section(u'/', 0, 0);
    const QString homeShell = home.section(u'/', 1, 1);
    if (!segment.isEmpty() && segment == homeShell) {
        return std::nullopt;
    }
    return home;
}

}  // namespace zorvi
