/*
 * Runs a permission editing screen: it loads the staff list, the catalogue and the caller's own
 * limit, then edits one selected member's codes. Selecting a member fills two lists from the
 * server, held and working; ticks change only working, and save() sends the difference as grants
 * and then revokes before reading the member again. State is changed by copying state(), altering
 * the copy and handing it to publish(); after a wait a fresh copy is taken, because other
 * coroutines may have published meanwhile. The saving flag blocks edits, reloads and new
 * selections while a write is out. Coroutines hold a shared pointer to the controller so that it
 * outlives their waits.
 */
#include "shells/staff/data/admin/permission_controller.h"

#include "core/api/readable_result.h"
#include "core/auth/auth_controller.h"
#include "core/auth/auth_providers.h"
#include "shells/staff/data/admin/permission_repository.h"
#include "shells/staff/data/admin/permission_rules.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The member's scope as the screen keeps it: their limit when they are a scoped manager, else none.
std::optional<QStringList> scopeOfManager(const StaffPermissionsSnapshot& snapshot) {
    // The dereference relies on isScopedManager() being true only when grantableScope holds a
    // value. The explicit optional type gives both branches of the conditional a common type.
    return snapshot.isScopedManager() ? std::optional<QStringList>(uniqueCodes(*snapshot.grantableScope))
                                      : std::nullopt;
}

// The selected member as a snapshot of their permissions has them: nothing edited, nothing pending.
void applyMemberSnapshot(PermissionScreenState& s, const StaffPermissionsSnapshot& snapshot) {
    // Overwrites working as well as held, so a caller that must keep unsaved ticks has to copy
    // them first and put them back afterwards, as the failure path of save() does.
    s.selectedIsBypass = snapshot.isBypassRole;
    s.selectedHoldsAssign = snapshot.permissions.contains(QString(kPermissionAssignCode));
    s.held = uniqueCodes(snapshot.permissions);
    s.working = s.held;
    s.selectedScope = scopeOfManager(snapshot);
    // An empty pending list stands for no limit; saveScope() turns it back into none before
    // sending.
    s.pendingScope = s.selectedScope.value_or(QStringList());
    // isEditable() waits for this flag, so it is set together with the lists that an edit starts
    // from.
    s.memberLoaded = true;
}

// A task that ends at once, so that the refreshSession callback still has something to return when
// its provider is no longer mounted.
QCoro::Task<> permissionSessionUnchanged() {
    co_return;
}

// What a save applied, and what the server left as it was: skipped grants the member already held, skipped
// revokes of codes already gone, and codes the server's copy does not explain (or that could not be read).
struct SkippedCodes {
    QStringList alreadyHeld;
    QStringList alreadyRemoved;
    QStringList notApplied;
};

// Explains each skipped code by the server's copy. With grants a and b skipped and the server
// holding only a, a is already held and b is not applied; a skipped revoke of a would be not
// applied, since it is still there. Without a server copy nothing can be explained and each code
// lands in notApplied.
SkippedCodes sortSkipped(const QStringList& grants, const QStringList& revokes,
                         const std::optional<StaffPermissionsSnapshot>& onServer) {
    SkippedCodes sorted;
    const QStringList held = onServer ? uniqueCodes(onServer->permissions) : QStringList();
    for (const QString& code : grants) {
        (onServer && held.contains(code) ? sorted.alreadyHeld : sorted.notApplied).append(code);
    }
    for (const QString& code : revokes) {
        (onServer && !held.contains(code) ? sorted.alreadyRemoved : sorted.notApplied).append(code);
    }
    return sorted;
}

// Builds the line shown after a save. Two grants, one revoke and a skipped code x that the member
// already held give "Saved 2 grant(s) and 1 revoke(s); already held: x." For the caller's own
// permissions the grant count is left out and the note on self-grants follows.
QString savedMessage(bool isSelf, qsizetype grants, qsizetype revokes, const SkippedCodes& skipped) {
    const QString revoked = QString::number(revokes) + u" revoke(s)"_s;
    QString text =
        isSelf ? u"Saved "_s + revoked : QString(u"Saved "_s + QString::number(grants) + u" grant(s) and "_s + revoked);
    // Appends to text through the reference, so the order of the calls below is the order in the
    // message; an empty list adds nothing.
    const auto name = [&text](const QString& what, const QStringList& codes) {
        if (!codes.isEmpty()) {
            text += u"; "_s + what + u": "_s + codes.join(u", "_s);
        }
    };
    name(u"already held"_s, skipped.alreadyHeld);
    name(u"already removed"_s, skipped.alreadyRemoved);
    name(u"not applied"_s, skipped.notApplied);
    text += u'.';
    if (isSelf) {
        text += u" Self-grants are not allowed."_s;
    }
    return text;
}

}  // namespace

PermissionController::PermissionController(Collaborators collaborators) : m_c(std::move(collaborators)) {}

// Drops the state once the controller is disposed, so a coroutine that resumes late cannot write
// to it.
void PermissionController::publish(PermissionScreenState next) {
    if (!isDisposed()) {
        setState(std::move(next));
    }
}

QCoro::Task<> PermissionController::start() {
    const std::shared_ptr<PermissionController> self = shared_from_this();
    // QCoro tasks start running when called, so the three requests are under way together before
    // the first wait; awaiting each call in turn would make them run one after another.
    QCoro::Task<> staff = loadStaff();
    QCoro::Task<> catalogue = loadCatalogue();
    QCoro::Task<> scope = loadCallerScope();
    co_await staff;
    co_await catalogue;
    co_await scope;
}

// Loads the lists again and selects the same member again, which discards unsaved ticks. It does
// nothing during a save, whose result would otherwise meet a freshly loaded member.
QCoro::Task<> PermissionController::reload() {
    const std::shared_ptr<PermissionController> self = shared_from_this();
    if (state().saving) {
        co_return;
    }
    // The member is looked up in the list shown now, before the new one arrives.
    std::optional<ActiveStaff> again;
    if (state().selectedId) {
        for (const ActiveStaff& member : state().staff) {
            if (member.id == *state().selectedId) {
                again = member;
                break;
            }
        }
    }
    QCoro::Task<> staff = loadStaff();
    QCoro::Task<> catalogue = loadCatalogue();
    QCoro::Task<> scope = loadCallerScope();
    // When the selected member is not in the list shown, no new selection is made and their rows
    // stay as they are.
    if (again) {
        QCoro::Task<> selecting = selectStaff(*again);
        co_await selecting;
    }
    co_await staff;
    co_await catalogue;
    co_await scope;
}

QCoro::Task<> PermissionController::loadStaff() {
    const std::shared_ptr<PermissionController> self = shared_from_this();
    // Each call takes a new number. If two loads overlap, the first holds 1 and the second raises
    // the counter to 2, so the first answer finds a mismatch and is dropped, whichever arrives
    // first.
    const quint64 run = ++m_staffRun;
    PermissionScreenState next = state();
    next.staffLoading = true;
    next.staffError.reset();
    publish(std::move(next));
    QCoro::Task<ApiResult<QList<ActiveStaff>>> call = readableResult(m_c.staff->listActiveStaffForPermissions());
    const ApiResult<QList<ActiveStaff>> result = co_await call;
    if (isDisposed() || run != m_staffRun) {
        co_return;
    }
    // Taken again rather than reusing the copy from before the wait, which would undo what the
    // other loaders or a selection published meanwhile.
    next = state();
    next.staffLoading = false;
    if (const ApiError* error = result.errorIf()) {
        // The list from an earlier load stays in place beside the error.
        next.staffError = error->message();
    } else {
        next.staff = result.data();
    }
    publish(std::move(next));
}

QCoro::Task<> PermissionController::loadCatalogue() {
    const std::shared_ptr<PermissionController> self = shared_from_this();
    // Has its own counter, so a newer staff load does not make a catalogue answer stale.
    const quint64 run = ++m_catalogueRun;
    PermissionScreenState next = state();
    next.catalogueLoading = true;
    next.catalogueError.reset();
    publish(std::move(next));
    QCoro::Task<ApiResult<PermissionCatalogue>> call = readableResult(PermissionRepository(m_c.api).fetchCatalogue());
    const ApiResult<PermissionCatalogue> result = co_await call;
    if (isDisposed() || run != m_catalogueRun) {
        co_return;
    }
    next = state();
    next.catalogueLoading = false;
    if (const ApiError* error = result.errorIf()) {
        next.catalogueError = error->message();
    } else {
        next.catalogue = result.data();
    }
    publish(std::move(next));
}

// Finds the limit on what the signed-in person may grant. Without a session no request is sent and
// the scope stays none.
QCoro::Task<> PermissionController::loadCallerScope() {
    const std::shared_ptr<PermissionController> self = shared_from_this();
    const std::optional<qint64> me = m_c.sessionStaffId();
    std::optional<QStringList> scope;
    if (me) {
        QCoro::Task<ApiResult<StaffPermissionsSnapshot>> call =
            readableResult(PermissionRepository(m_c.api).fetchStaffPermissions(*me));
        const ApiResult<StaffPermissionsSnapshot> result = co_await call;
        if (isDisposed()) {
            co_return;
        }
        // A failure counts as no limit: the server still refuses what the caller may not grant.
        if (const StaffPermissionsSnapshot* snapshot = result.dataIf()) {
            scope = scopeOfManager(*snapshot);
        }
    }
    PermissionScreenState next = state();
    next.callerScope = std::move(scope);
    // Cleared after a failure too, since isEditable() stays false while it is set and the screen
    // would otherwise remain locked.
    next.callerScopeLoading = false;
    publish(std::move(next));
}

void PermissionController::setSearch(const QString& text) {
    PermissionScreenState next = state();
    // Stored trimmed and in lower case, because filteredStaff() compares it with lower-case text
    // and does not convert the query itself.
    next.searchQuery = text.trimmed().toLower();
    publish(std::move(next));
}

// Matches the query anywhere in the name, department or role title. A missing department or title
// reads as empty text, which cannot contain a non-empty query.
QList<ActiveStaff> PermissionController::filteredStaff() const {
    const QString& query = state().searchQuery;
    if (query.isEmpty()) {
        return state().staff;
    }
    QList<ActiveStaff> found;
    for (const ActiveStaff& member : state().staff) {
        if (member.fullName.toLower().contains(query) ||
            member.department.value_or(QString()).toLower().contains(query) ||
            member.roleTitle.value_or(QString()).toLower().contains(query)) {
            found.append(member);
        }
    }
    return found;
}

// Shows the new name at once with the former member's data cleared, then fills in the permissions
// when they arrive. On failure memberLoaded stays false, so the member can be seen but not edited.
QCoro::Task<> PermissionController::selectStaff(ActiveStaff member) {
    const std::shared_ptr<PermissionController> self = shared_from_this();
    if (state().saving) {
        co_return;
    }
    // Answers are not ordered: only the answer for the latest selection is shown.
    const quint64 run = ++m_selectRun;
    const std::optional<qint64> me = m_c.sessionStaffId();
    PermissionScreenState next = state();
    next.selectedId = member.id;
    next.selectedName = member.fullName;
    next.selectedIsBypass = false;
    next.selectedHoldsAssign = false;
    next.memberLoading = true;
    next.memberLoaded = false;
    next.selectedIsSelf = me && *me == member.id;
    next.held.clear();
    next.working.clear();
    next.pendingScope.clear();
    next.selectedScope.reset();
    next.errorMessage.reset();
    next.infoMessage.reset();
    publish(std::move(next));

    QCoro::Task<ApiResult<StaffPermissionsSnapshot>> call =
        readableResult(PermissionRepository(m_c.api).fetchStaffPermissions(member.id));
    const ApiResult<StaffPermissionsSnapshot> result = co_await call;
    if (isDisposed() || run != m_selectRun) {
        co_return;
    }
    next = state();
    next.memberLoading = false;
    if (const ApiError* error = result.errorIf()) {
        next.errorMessage = error->message();
        publish(std::move(next));
        co_return;
    }
    applyMemberSnapshot(next, result.data());
    publish(std::move(next));
}

// Builds the groups anew from the catalogue on each call; until one has loaded the result is
// empty, so setGroup() finds no match and returns false.
QList<PermissionModule> PermissionController::displayGroups() const {
    return state().catalogue ? buildUiGroups(state().catalogue->modules) : QList<PermissionModule>();
}

bool PermissionController::mayGrant(const QString& code) const {
    return mayGrantCode(state().callerScope, code);
}

bool PermissionController::isEditable() const {
    const PermissionScreenState& s = state();
    // Until the caller's own scope is known every code would look grantable; until the member's permissions
    // are known an edit would be replaced by them, and a save would be undone.
    return s.selectedId && s.memberLoaded && !s.callerScopeLoading && !s.selectedIsBypass && !s.saving;
}

// On the caller's own rows only codes still ticked are enabled. Unticking one therefore locks it:
// setCode() cannot put it back, and selecting the member again brings back what the server holds.
bool PermissionController::isCodeEnabled(const QString& code) const {
    const PermissionScreenState& s = state();
    return isEditable() && !(s.selectedIsSelf && !s.working.contains(code)) && mayGrant(code);
}

// On the caller's own rows a group needs at least one ticked code, since removing is the only
// change allowed there.
bool PermissionController::isGroupEnabled(const PermissionModule& group) const {
    const PermissionScreenState& s = state();
    return isEditable() && (!s.selectedIsSelf || countIn(s.working, codesOf(group)) > 0);
}

// Changes working only; nothing is sent before save(). Returns false when the change is refused.
// The extra self test covers a code that is already ticked, which isCodeEnabled() lets through so
// that it can be removed.
bool PermissionController::setCode(const QString& code, bool ticked) {
    if (!isCodeEnabled(code) || (ticked && state().selectedIsSelf)) {
        return false;
    }
    PermissionScreenState next = state();
    if (ticked) {
        next.working = uniqueCodes(next.working << code);
    } else {
        next.working.removeAll(code);
    }
    publish(std::move(next));
    return true;
}

// Finds the group by its module name among the groups displayed and lets withGroup() work out the
// new list from the caller's limit and the self flag. False means that the group is unknown or
// disabled.
bool PermissionController::setGroup(const QString& group, bool ticked) {
    for (const PermissionModule& shown : displayGroups()) {
        if (shown.module != group) {
            continue;
        }
        if (!isGroupEnabled(shown)) {
            return false;
        }
        PermissionScreenState next = state();
        next.working = withGroup(next.working, shown, ticked, next.callerScope, next.selectedIsSelf);
        publish(std::move(next));
        return true;
    }
    return false;
}

// Does nothing on the caller's own rows, where adding codes is not allowed.
void PermissionController::selectAll() {
    if (!isEditable() || state().selectedIsSelf) {
        return;
    }
    PermissionScreenState next = state();
    next.working = withAllGrantable(next.working, displayGroups(), next.callerScope);
    publish(std::move(next));
}

// Passes the caller's limit along, so the outcome depends on it and working need not end up empty.
void PermissionController::clear() {
    if (!isEditable() || state().selectedIsSelf) {
        return;
    }
    PermissionScreenState next = state();
    next.working = clearedCodes(next.working, next.callerScope);
    publish(std::move(next));
}

// The result does not tell whether the save worked: true only asks the screen to offer limiting a
// member who has just gained the assign code. Failures, empty saves and ordinary successes all
// give false.
QCoro::Task<bool> PermissionController::save() {
    const std::shared_ptr<PermissionController> self = shared_from_this();
    if (!isEditable()) {
        co_return false;
    }
    // Safe to dereference because isEditable() requires a selected member. The id, the selection
    // number and the former assign flag are copied before the waits, since the state is replaced
    // during the save.
    const qint64 id = *state().selectedId;
    const quint64 selection = m_selectRun;
    const bool isSelf = state().selectedIsSelf;
    const bool heldAssign = state().selectedHoldsAssign;
    const PermissionChanges changes = planPermissionSave(state().callerScope, isSelf, state().held, state().working);
    PermissionScreenState next = state();
    if (changes.isEmpty()) {
        // Pressed again: a warning that the last save may have been made has had its answer.
        next.errorMessage.reset();
        next.infoMessage = isSelf ? u"You cannot grant permissions to yourself."_s : u"No changes to save."_s;
        publish(std::move(next));
        co_return false;
    }
    // From here each way out must clear the flag again, or the screen stays locked; only the exits
    // after disposal leave it, as no state is shown any more.
    next.saving = true;
    next.errorMessage.reset();
    next.infoMessage.reset();
    publish(std::move(next));

    const PermissionRepository repository(m_c.api);
    // What the server applied: the codes it lists as skipped keep their former state.
    QStringList granted = changes.grants;
    // Both lists start as what is sent and shrink to what took effect. If a, b and c are sent and
    // the reply lists b as skipped, a and c remain and the message counts 2.
    QStringList revoked = changes.revokes;
    QStringList skippedGrants;
    QStringList skippedRevokes;
    // A failed grant stops the save before the revokes; the held set stays, so a second save sends both again.
    for (const bool granting : {true, false}) {
        QStringList& codes = granting ? granted : revoked;
        if (codes.isEmpty()) {
            continue;
        }
        QCoro::Task<ApiResult<PermissionMutationResult>> call =
            readableResult(granting ? repository.grant(id, codes) : repository.revoke(id, codes));
        const ApiResult<PermissionMutationResult> result = co_await call;
        if (isDisposed()) {
            co_return false;
        }
        if (const ApiError* error = result.errorIf()) {
            const QString message = error->message();
            // A change that may have been made: what the server holds now is read again, so that the boxes'
            // edits stay and a second save sends only what the server does not hold yet.
            std::optional<StaffPermissionsSnapshot> onServer;
            // Only an error that leaves the outcome open is worth another read; after a plain
            // refusal the copy on screen still stands.
            if (mayHaveBeenApplied(*error)) {
                QCoro::Task<std::optional<StaffPermissionsSnapshot>> reading = readAfterSave(id);
                onServer = co_await reading;
                if (isDisposed()) {
                    co_return false;
                }
            }
            next = state();
            next.saving = false;
            next.errorMessage = message;
            if (m_selectRun != selection || next.selectedId != id) {
                publish(std::move(next));
                co_return false;
            }
            if (onServer) {
                // applyMemberSnapshot() sets working to the server's list, so the edits are put
                // aside and restored. With a held, b ticked and the reply to the grant lost after
                // it took effect, held becomes a and b, the same as working.
                const QStringList edited = next.working;
                applyMemberSnapshot(next, *onServer);
                next.working = edited;
            } else if (!granting) {
                // Grants the server applied before a failed revoke are held; the edits stay for the next save.
                next.held = heldAfterSave(next.held, next.working, granted, {});
                next.selectedHoldsAssign = next.held.contains(QString(kPermissionAssignCode));
            }
            publish(std::move(next));
            co_return false;
        }
        for (const QString& code : result.data().skipped) {
            // The count keeps the lists right: a code the server names twice is recorded once, and
            // a code that was not sent is ignored.
            if (codes.removeAll(code) > 0) {
                (granting ? skippedGrants : skippedRevokes).append(code);
            }
        }
    }
    // The screen's copy may be older than the server's (another manager changed the member meanwhile): what
    // the server holds now is read again rather than guessed from the replies.
    std::optional<StaffPermissionsSnapshot> onServer;
    std::optional<QString> rereadError;
    QCoro::Task<ApiResult<StaffPermissionsSnapshot>> reading = readableResult(repository.fetchStaffPermissions(id));
    const ApiResult<StaffPermissionsSnapshot> reread = co_await reading;
    if (isDisposed()) {
        co_return false;
    }
    if (const ApiError* error = reread.errorIf()) {
        rereadError = error->message();
    } else {
        onServer = reread.data();
    }
    // An empty session id never equals id, so this runs only when the caller changed their own
    // permissions. It runs even when the read above failed, as the change itself went through.
    if (m_c.sessionStaffId() == id) {
        QCoro::Task<> refreshing = m_c.refreshSession();
        co_await refreshing;
        if (isDisposed()) {
            co_return false;
        }
    }

    next = state();
    next.saving = false;
    if (m_selectRun != selection || next.selectedId != id) {
        // Another member is shown now: nothing of this save belongs on their rows.
        publish(std::move(next));
        co_return false;
    }
    // The boxes show what the server holds now: as read again, else as the replies tell.
    if (onServer) {
        applyMemberSnapshot(next, *onServer);
    } else {
        // Without a server copy the new held set is worked out from the codes that took effect,
        // and working follows it so that no edit looks unsaved.
        next.held = heldAfterSave(next.held, next.working, granted, revoked);
        next.working = next.held;
        next.selectedHoldsAssign = next.held.contains(QString(kPermissionAssignCode));
        // A limit belongs to a member who holds the assign code; once that is gone the old limit
        // is dropped from the screen.
        if (!next.selectedHoldsAssign) {
            next.selectedScope.reset();
            next.pendingScope.clear();
        }
    }
    const bool holdsAssign = next.selectedHoldsAssign;
    // May stand beside the success message: the save went through but the read after it failed. It
    // is none when that read worked, which clears the error.
    next.errorMessage = rereadError;
    next.infoMessage =
        savedMessage(isSelf, granted.size(), revoked.size(), sortSkipped(skippedGrants, skippedRevokes, onServer));
    // Asks only when the assign code is new (not held before, held now), the member is neither a
    // bypass role nor the caller, the caller has no limit of their own, and the catalogue is there
    // to choose from.
    const bool askToLimit = holdsAssign && !heldAssign && !next.selectedIsBypass && !isSelf && !next.callerScope &&
                            !next.callerScopeLoading && next.catalogue.has_value();
    publish(std::move(next));
    co_return askToLimit;
}

// Reads the member again after a change whose outcome is unknown. None covers both a failed read
// and a disposed controller, so callers test isDisposed() themselves; the read's own error is
// dropped because they show the failure that led here.
QCoro::Task<std::optional<StaffPermissionsSnapshot>> PermissionController::readAfterSave(qint64 id) {
    const std::shared_ptr<PermissionController> self = shared_from_this();
    QCoro::Task<ApiResult<StaffPermissionsSnapshot>> reading =
        readableResult(PermissionRepository(m_c.api).fetchStaffPermissions(id));
    const ApiResult<StaffPermissionsSnapshot> reread = co_await reading;
    if (isDisposed()) {
        co_return std::nullopt;
    }
    // The signed-in member's own permissions may have changed with them.
    if (m_c.sessionStaffId() == id) {
        QCoro::Task<> refreshing = m_c.refreshSession();
        co_await refreshing;
    }
    if (const StaffPermissionsSnapshot* snapshot = reread.dataIf()) {
        co_return *snapshot;
    }
    co_return std::nullopt;
}

// Needs no test of memberLoaded: selectStaff() clears selectedHoldsAssign, and it is set again
// only from loaded permissions.
bool PermissionController::canEditScope() const {
    const PermissionScreenState& s = state();
    return s.selectedId && s.selectedHoldsAssign && !s.selectedIsBypass && !s.selectedIsSelf && !s.callerScope &&
           !s.callerScopeLoading;
}

// Keeps the chosen codes in the state before any check, so they stay on screen when nothing is
// sent or the request fails.
QCoro::Task<> PermissionController::saveScope(QStringList pending) {
    const std::shared_ptr<PermissionController> self = shared_from_this();
    PermissionScreenState next = state();
    next.pendingScope = uniqueCodes(pending);
    // Passes a copy, because next is still read by the checks below and reused for the saving
    // state.
    publish(next);
    if (!next.selectedId || next.saving || next.selectedIsBypass || !next.selectedHoldsAssign) {
        co_return;
    }
    if (isScopeUnchanged(next.selectedScope, next.pendingScope)) {
        next.infoMessage = u"No scope change to save."_s;
        publish(std::move(next));
        co_return;
    }
    // An empty choice is sent as none, which removes the limit, and not as a limit to zero codes.
    const std::optional<QStringList> codes =
        next.pendingScope.isEmpty() ? std::nullopt : std::optional<QStringList>(next.pendingScope);
    const qint64 id = *next.selectedId;
    next.saving = true;
    next.errorMessage.reset();
    next.infoMessage.reset();
    publish(std::move(next));

    QCoro::Task<ApiResult<PermissionScopeResult>> call =
        readableResult(PermissionRepository(m_c.api).setScope(id, codes));
    const ApiResult<PermissionScopeResult> result = co_await call;
    if (isDisposed()) {
        co_return;
    }
    std::optional<StaffPermissionsSnapshot> onServer;
    // The error is tested once here for an open outcome and again below for its message, because
    // the wait between them needs a fresh copy of the state.
    if (const ApiError* error = result.errorIf(); error && mayHaveBeenApplied(*error)) {
        // The scope the server holds now, not the one the screen last saw.
        QCoro::Task<std::optional<StaffPermissionsSnapshot>> reading = readAfterSave(id);
        onServer = co_await reading;
        if (isDisposed()) {
            co_return;
        }
    }
    next = state();
    next.saving = false;
    if (const ApiError* error = result.errorIf()) {
        next.errorMessage = error->message();
        if (onServer && next.selectedId == id) {
            // Only the stored limit is replaced; pendingScope keeps the person's choice, so saving
            // again compares it with what the server really holds.
            next.selectedScope = scopeOfManager(*onServer);
        }
    } else {
        // Takes the codes that were sent as the new limit, without another read. Three codes give
        // "Scope saved (3 leaf/leaves)."; none gives the cleared message.
        next.selectedScope = codes;
        next.infoMessage = codes ? QString(u"Scope saved ("_s + QString::number(codes->size()) + u" leaf/leaves)."_s)
                                 : u"Scope cleared (unrestricted)."_s;
    }
    publish(std::move(next));
}

// Wires the controller to its providers. The callbacks keep their own copy of ref and test
// mounted() on each call, since a coroutine that holds the controller may call them after the
// provider is gone.
std::shared_ptr<PermissionController> makePermissionController(Ref& ref) {
    PermissionController::Collaborators c;
    c.api = ref.watch(apiClientProvider);
    c.staff = ref.watch(staffRepositoryProvider);
    // The session is read when needed, not watched: a refresh of the caller's own permissions must not
    // discard the screen's edits.
    c.sessionStaffId = [ref]() mutable -> std::optional<qint64> {
        // An unmounted provider reads as no session, so the comparisons with a member's id fail
        // and no refresh is started.
        return ref.mounted() ? staffIdOf(ref.read(authSessionProvider)) : std::nullopt;
    };
    c.refreshSession = [ref]() mutable -> QCoro::Task<> {
        return ref.mounted() ? ref.read(authControllerProvider)->refreshPermissions() : permissionSessionUnchanged();
    };
    return std::make_shared<PermissionController>(std::move(c));
}

const ControllerProvider<PermissionController> permissionControllerProvider(&makePermissionController,
                                                                            Lifetime::AutoDispose);

}  // namespace zorvi
