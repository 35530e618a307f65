/*
 * Reaches the router through the root navigator's key, so callers need no router of their own;
 * without a current navigator pushPage does nothing, while goBackOr turns to the key's go.
 */
#include "shells/student/widgets/student_navigation.h"

#include "core/auth/router/router.h"

namespace zorvi {

void pushPage(const QString& location) {
    if (Navigator* navigator = rootNavigatorKey.currentNavigator()) {
        navigator->router()->push(location);
    }
}

void goBackOr(const QString& location) {
    Navigator* navigator = rootNavigatorKey.currentNavigator();
    if (navigator && navigator->router()->canPop()) {
        navigator->router()->pop();
    } else {
        rootNavigatorKey.go(location);
    }
}

}  // namespace zorvi
