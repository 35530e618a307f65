/*
 * Opens and closes lesson-plan pages through the router of the root navigator, which is looked up
 * afresh on each call.
 */
#include "shells/staff/screens/teaching/lesson_plan_pages.h"

#include "core/auth/router/router.h"

namespace zorvi {

// Without a navigator the page is deleted here, so callers must not use the pointer afterwards.
void pushLessonPlanPage(QWidget* page) {
    Navigator* navigator = rootNavigatorKey.currentNavigator();
    if (!navigator) {
        // No router to own it.
        delete page;
        return;
    }
    navigator->router()->pushPage(page);
}

void popLessonPlanPage(QWidget* page) {
    Navigator* navigator = rootNavigatorKey.currentNavigator();
    if (!navigator) {
        return;
    }
    Router* router = navigator->router();
    if (!router->entries().isEmpty() && router->entries().last().page == page) {
        router->pop();
    }
}

}  // namespace zorvi
