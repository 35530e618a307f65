/*
 * Pairs each path with a factory that builds its screen, and turns that list into the router
 * behind `routerProvider`. Building the list creates no screen: a factory makes a new widget when
 * it is called, with the container and route state handed to it then. The factories pass no
 * parent, so the caller has to take ownership of the widget.
 */
#include "app_routes.h"

#include "core/auth/router/router_builder.h"
#include "core/auth/screens/change_password_screen.h"
#include "core/auth/screens/login_screen.h"
#include "core/auth/screens/splash_screen.h"
#include "core/notifications/widgets/notifications_screen.h"
#include "shells/parent/screens/parent_shell_scaffold.h"
#include "shells/proprietor/screens/proprietor_shell_scaffold.h"
#include "shells/staff/screens/teaching/lesson_plan_detail_screen.h"
#include "shells/staff/screens/staff_shell_scaffold.h"
#include "shells/student/screens/essay_paper_screen.h"
#include "shells/student/screens/exam_list_screen.h"
#include "shells/student/screens/exam_taking_screen.h"
#include "shells/student/screens/practice_screen.h"
#include "shells/student/screens/student_login_screen.h"

namespace zorvi {

using namespace Qt::StringLiterals;

QList<Route> appRoutes() {
    // Adapts a factory that needs only the container to the signature used in the table, dropping
    // the route state. `make` is captured by copy because the returned lambda outlives this call,
    // and the explicit QWidget* gives factories of different screen types one return type.
    const auto page = [](auto make) {
        return [make](ProviderContainer& container, const RouteState&) -> QWidget* { return make(container); };
    };
    return {
        {u"/splash"_s, [](ProviderContainer&, const RouteState&) -> QWidget* { return new SplashScreen; }},
        {u"/login"_s, page([](ProviderContainer& c) { return new LoginScreen(c); })},
        {u"/change-password"_s, page([](ProviderContainer& c) { return new ChangePasswordScreen(c); })},
        {u"/notifications"_s, page([](ProviderContainer& c) {
             // The inner factory captures nothing and takes its own container, so it can be kept
             // after this call returns.
             return new NotificationsScreen(c, [](ProviderContainer& container, qint64 planId, bool review) {
                 return new LessonPlanDetailScreen(container, planId, review);
             });
         })},
        {u"/student/login"_s, page([](ProviderContainer& c) { return new StudentLoginScreen(c); })},
        {u"/student/exams"_s, page([](ProviderContainer& c) { return new ExamListScreen(c); })},
        {u"/student/attempt"_s, page([](ProviderContainer& c) { return new ExamTakingScreen(c); })},
        {u"/student/practice"_s, page([](ProviderContainer& c) { return new PracticeScreen(c); })},
        {u"/student/essay"_s,
         [](ProviderContainer& c, const RouteState& state) -> QWidget* {
             // Not wrapped in `page`, which would drop the state that carries `examId`.
             return new EssayPaperScreen(c, state.intParameter(u"examId"_s));
         }},
        {u"/staff/home"_s, page([](ProviderContainer& c) { return new StaffShellScaffold(c); })},
        {u"/parent/home"_s, page([](ProviderContainer& c) { return new ParentShellScaffold(c); })},
        {u"/proprietor/home"_s, page([](ProviderContainer& c) { return new ProprietorShellScaffold(c); })},
    };
}

std::shared_ptr<Router> makeAppRouter(Ref& ref) {
    return buildRouter(ref, appRoutes());
}

// Given as a function pointer: the routes are listed only when `makeAppRouter` runs.
const Provider<std::shared_ptr<Router>> routerProvider(&makeAppRouter);

}  // namespace zorvi
