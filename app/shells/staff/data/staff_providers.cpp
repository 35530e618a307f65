/*
 * Loads the reference data of the staff workspace and narrows it to what the signed-in user may
 * pick. The plain loaders each run one repository call through loadFromStaffRepository and so
 * start again when the token changes. The derived ones watch those results and pass them as tasks
 * to the small coroutines at the top, which await and filter them. All watching is done in the
 * loader before its coroutine starts, since the coroutines are not given the Ref.
 */
#include "shells/staff/data/staff_providers.h"

#include <QSet>

#include "shells/staff/data/subject_providers.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

// Used only to compare names: " JSS 1A " and "jss 1a" match, but blanks inside a name still count.
QString normalisedClass(const QString& name) {
    return name.trimmed().toLower();
}

QCoro::Task<TermSession> termSessionOf(QCoro::Task<Json> settings) {
    co_return TermSession::fromSettings(co_await settings);
}

QCoro::Task<QList<MyClassTeacher>> rowsOfStaff(QCoro::Task<QList<MyClassTeacher>> rows, qint64 staffId) {
    QList<MyClassTeacher> own;
    for (const MyClassTeacher& row : co_await rows) {
        if (row.staffId == staffId) {
            own.append(row);
        }
    }
    co_return own;
}

// No task in mine means no restriction, whereas a task that yields no rows leaves nothing to pick.
// The class list is awaited first, so its failure surfaces in both cases. The result keeps the
// order and spelling of the class list, and an assigned class that is not in that list is dropped.
QCoro::Task<QStringList> classesOfTeacher(QCoro::Task<QStringList> classes,
                                          std::optional<QCoro::Task<QList<MyClassTeacher>>> mine) {
    const QStringList all = co_await classes;
    if (!mine) {
        co_return all;
    }
    QSet<QString> assigned;
    for (const MyClassTeacher& row : co_await *mine) {
        assigned.insert(normalisedClass(row.className));
    }
    QStringList pickable;
    for (const QString& name : all) {
        if (assigned.contains(normalisedClass(name))) {
            pickable.append(name);
        }
    }
    co_return pickable;
}

// The right to pick all wins over a missing staff id; without either the result is empty, though a
// failed subject load still comes through as an error.
QCoro::Task<QList<Subject>> subjectsOfTeacher(QCoro::Task<QList<Subject>> subjects, bool pickAll,
                                              std::optional<qint64> staffId) {
    const QList<Subject> all = co_await subjects;
    if (pickAll) {
        co_return all;
    }
    QList<Subject> taught;
    if (staffId) {
        for (const Subject& subject : all) {
            if (subject.isTaughtBy(*staffId)) {
                taught.append(subject);
            }
        }
    }
    co_return taught;
}

}  // namespace

// A session that holds a value together with an error counts as having no id.
std::optional<qint64> staffIdOf(const AsyncValue<AuthSession>& session) {
    return session.hasValue() && !session.hasError() ? session.value().staffId() : std::nullopt;
}

// The watched token is not used as a value: watching it is what replaces the repository when the
// token changes. The selector keeps other session changes from doing so.
std::shared_ptr<StaffRepository> makeStaffRepository(Ref& ref) {
    ref.watch(authSessionProvider, &sessionTokenOf);
    return std::make_shared<StaffRepository>(ref.watch(apiClientProvider));
}

// Fetches the settings itself instead of watching staffSettingsProvider, so invalidating one of
// the two providers does not reload the other.
QCoro::Task<TermSession> loadCurrentTermSession(Ref& ref) {
    return termSessionOf(loadStaffSettings(ref));
}

QCoro::Task<Json> loadStaffSettings(Ref& ref) {
    return loadFromStaffRepository(ref, [](const StaffRepository& repository) { return repository.fetchSettings(); });
}

QCoro::Task<QStringList> loadStaffClasses(Ref& ref) {
    return loadFromStaffRepository(ref, [](const StaffRepository& repository) { return repository.listClasses(); });
}

QCoro::Task<QList<ClassStudent>> loadClassRoster(Ref& ref, QString className) {
    return loadFromStaffRepository(
        ref, [&className](const StaffRepository& repository) { return repository.listClassStudents(className); });
}

QCoro::Task<QList<Subject>> loadStaffSubjects(Ref& ref) {
    return loadFromStaffRepository(ref, [](const StaffRepository& repository) { return repository.listSubjects(); });
}

QCoro::Task<QList<MyClassTeacher>> loadMyClassTeacherRows(Ref& ref) {
    return loadFromStaffRepository(ref,
                                   [](const StaffRepository& repository) { return repository.listMyClassTeachers(); });
}

// Without a staff id the shared rows are not watched, so this loader causes no request for them.
QCoro::Task<QList<MyClassTeacher>> loadMyTeacherClasses(Ref& ref) {
    const std::optional<qint64> staffId = ref.watch(authSessionProvider, &staffIdOf);
    if (!staffId) {
        return readyTask(QList<MyClassTeacher>());
    }
    return rowsOfStaff(ref.watchFuture(myClassTeacherRowsProvider), *staffId);
}

QCoro::Task<QStringList> loadMyPickableClasses(Ref& ref) {
    const bool pickAll = ref.watch(canPickAllClassesProvider);
    QCoro::Task<QStringList> classes = ref.watchFuture(staffClassesProvider);
    // Stays empty for a user who may pick every class, so the class-teacher rows are neither
    // awaited nor able to fail the list.
    std::optional<QCoro::Task<QList<MyClassTeacher>>> mine;
    if (!pickAll) {
        mine = ref.watchFuture(myTeacherClassesProvider);
    }
    return classesOfTeacher(std::move(classes), std::move(mine));
}

QCoro::Task<QList<Subject>> loadMySubjects(Ref& ref) {
    const bool pickAll = ref.watch(canPickAllSubjectsProvider);
    const std::optional<qint64> staffId = ref.watch(authSessionProvider, &staffIdOf);
    return subjectsOfTeacher(ref.watchFuture(staffSubjectsProvider), pickAll, staffId);
}

// Only the two sources are invalidated; myTeacherClassesProvider and myPickableClassesProvider
// watch them and follow.
void invalidatePickableClasses(ProviderContainer& container) {
    container.invalidate(myClassTeacherRowsProvider);
    container.invalidate(staffClassesProvider);
}

QCoro::Task<> reloadStaffReference(ProviderContainer& container, std::optional<QString> className) {
    // The exists check comes first so that reading the state does not create, and thereby load, a
    // roster nobody has asked for.
    if (className && container.exists(classRosterProvider(*className)) &&
        container.read(classRosterProvider(*className)).hasError()) {
        container.invalidate(classRosterProvider(*className));
    }
    // refreshAll invalidates the three, starts them at once and completes when all have settled, failed or not.
    return container.refreshAll(currentTermSessionProvider, staffClassesProvider, staffSubjectsProvider);
}

const Provider<std::shared_ptr<StaffRepository>> staffRepositoryProvider(&makeStaffRepository);

const FutureProvider<TermSession> currentTermSessionProvider(&loadCurrentTermSession);

const FutureProvider<Json> staffSettingsProvider(&loadStaffSettings);

const FutureProvider<QStringList> staffClassesProvider(&loadStaffClasses);

// Entries are told apart by the exact class name, without the trimming and lower-casing used for
// matching assignments.
const FutureProviderFamily<QList<ClassStudent>, QString> classRosterProvider(&loadClassRoster);

const FutureProvider<QList<Subject>> staffSubjectsProvider(&loadStaffSubjects);

const FutureProvider<QList<MyClassTeacher>> myClassTeacherRowsProvider(&loadMyClassTeacherRows);

const FutureProvider<QList<MyClassTeacher>> myTeacherClassesProvider(&loadMyTeacherClasses);

const FutureProvider<QStringList> myPickableClassesProvider(&loadMyPickableClasses);

const FutureProvider<QList<Subject>> mySubjectsProvider(&loadMySubjects);

}  // namespace zorvi
