#pragma once

// The staff workspace's shared providers: the repository of the signed-in token, the reference data many
// screens share, the classes and subjects a user may pick, the two request holders a notification fills,
// and the loader rule every staff loader follows.
//
// Lifetimes: kept providers (Lifetime::KeepAlive) live as long as the container and reload when the token
// changes or a screen invalidates them; released ones (Lifetime::AutoDispose) go once no screen watches them.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/api/term_session.h"
#include "core/auth/auth_providers.h"
#include "core/providers/provider_container.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/data/staff_nav_request.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

// What every staff loader fails with when its repository call fails: the ApiError's message, unchanged, so
// that a screen shows the server's or the client's own words.
class StaffError : public std::runtime_error {
public:
    explicit StaffError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The loader rule: the result's data, or StaffError with the error's message. A parse failure the operation
// raised (StaffParseError) passes through as it is. The repository is kept alive until the call is over.
template <typename T>
QCoro::Task<T> staffLoad([[maybe_unused]] std::shared_ptr<const StaffRepository> repository,
                         QCoro::Task<ApiResult<T>> call) {
    ApiResult<T> result = co_await call;
    if (const ApiError* error = result.errorIf()) {
        throw StaffError(error->message());
    }
    co_return std::move(result).data();
}

std::shared_ptr<StaffRepository> makeStaffRepository(Ref& ref);

// A new repository over the shared client for every token: a sign-in, a sign-out or a shell switch reloads
// every staff loader that depends on it, while other changes of the session keep it.
extern const Provider<std::shared_ptr<StaffRepository>> staffRepositoryProvider;

// A loader's body: call(repository) on the repository of the current token (watched), by the loader rule.
//   return loadFromStaffRepository(ref, [](const StaffRepository& r) { return r.listDocuments(); });
template <typename Call>
auto loadFromStaffRepository(Ref& ref, Call call) {
    std::shared_ptr<const StaffRepository> repository = ref.watch(staffRepositoryProvider);
    auto running = call(*repository);
    return staffLoad(std::move(repository), std::move(running));
}

// The signed-in staff member's id, once the session has loaded: none for other shells and while loading.
std::optional<qint64> staffIdOf(const AsyncValue<AuthSession>& session);

QCoro::Task<TermSession> loadCurrentTermSession(Ref& ref);
QCoro::Task<Json> loadStaffSettings(Ref& ref);
QCoro::Task<QStringList> loadStaffClasses(Ref& ref);
QCoro::Task<QList<ClassStudent>> loadClassRoster(Ref& ref, QString className);
QCoro::Task<QList<Subject>> loadStaffSubjects(Ref& ref);
QCoro::Task<QList<MyClassTeacher>> loadMyClassTeacherRows(Ref& ref);
QCoro::Task<QList<MyClassTeacher>> loadMyTeacherClasses(Ref& ref);
QCoro::Task<QStringList> loadMyPickableClasses(Ref& ref);
QCoro::Task<QList<Subject>> loadMySubjects(Ref& ref);

// Reference data (kept).
extern const FutureProvider<TermSession> currentTermSessionProvider;
// The settings object; an empty object when the reply has none.
extern const FutureProvider<Json> staffSettingsProvider;
extern const FutureProvider<QStringList> staffClassesProvider;
// Keyed by class name.
extern const FutureProviderFamily<QList<ClassStudent>, QString> classRosterProvider;
extern const FutureProvider<QList<Subject>> staffSubjectsProvider;
extern const FutureProvider<QList<MyClassTeacher>> myClassTeacherRowsProvider;

// The caller's own class-teacher rows; empty without a staff id (the proprietor, a loading session).
extern const FutureProvider<QList<MyClassTeacher>> myTeacherClassesProvider;
// The class list, or, unless the caller may pick every class, the classes of the caller's own rows (compared
// trimmed and without case, written as the class list has them). Fails whenever the class list fails.
extern const FutureProvider<QStringList> myPickableClassesProvider;
// Every subject, or, unless the caller may pick all, those the caller teaches.
extern const FutureProvider<QList<Subject>> mySubjectsProvider;

// Reloads the class-teacher rows and the class list, so that the class lists derived from them follow.
void invalidatePickableClasses(ProviderContainer& container);

// Reloads the reference data the staff screens share: the term and session, the classes and the subjects, and
// the roster of className when that roster is in error (a roster that loaded is left alone). Completes once
// the three have settled; their failures are left to the providers, whose readers show them.
QCoro::Task<> reloadStaffReference(ProviderContainer& container, std::optional<QString> className = std::nullopt);

}  // namespace zorvi
