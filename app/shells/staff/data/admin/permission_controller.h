#pragma once

// The state and actions of the permission screen: the active staff, the catalogue, the caller's own grantable
// scope, the selected member's permissions as held on the server and as edited, and the saves of permissions
// and of a manager's grantable scope. The screen draws the state and owns its dialogs; every rule is here.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/admin/permission_records.h"
#include "shells/staff/data/staff_models.h"

namespace zorvi {

class ApiClient;
class StaffRepository;

struct PermissionScreenState {
    QList<ActiveStaff> staff;  // in reply order
    bool staffLoading = false;
    std::optional<QString> staffError;
    QString searchQuery;  // trimmed, lower case

    std::optional<PermissionCatalogue> catalogue;
    bool catalogueLoading = false;
    std::optional<QString> catalogueError;

    std::optional<qint64> selectedId;
    std::optional<QString> selectedName;
    bool selectedIsBypass = false;
    bool selectedIsSelf = false;
    bool selectedHoldsAssign = false;          // as last loaded or saved
    bool memberLoading = false;                // the selected member's permissions are being read
    bool memberLoaded = false;                 // they have arrived (nothing can be edited before)
    QStringList held;                          // as last read from or saved to the server
    QStringList working;                       // as edited
    std::optional<QStringList> selectedScope;  // the member's limit when a scoped manager
    QStringList pendingScope;                  // empty: unrestricted

    std::optional<QStringList> callerScope;  // none: the caller may grant any code
    bool callerScopeLoading = true;

    bool saving = false;
    std::optional<QString> errorMessage;
    std::optional<QString> infoMessage;

    bool operator==(const PermissionScreenState&) const = default;
};

class PermissionController : public Controller<PermissionScreenState>,
                             public std::enable_shared_from_this<PermissionController> {
public:
    struct Collaborators {
        std::shared_ptr<ApiClient> api;  // a PermissionRepository over it for each call
        std::shared_ptr<const StaffRepository> staff;
        std::function<std::optional<qint64>()> sessionStaffId;  // the signed-in member, read when needed
        std::function<QCoro::Task<>()> refreshSession;          // reloads the session's own permissions
    };

    explicit PermissionController(Collaborators collaborators);

    // The three loads side by side (staff, catalogue, the caller's own scope); completes when all are over.
    QCoro::Task<> start();
    // Loads the staff and the catalogue again, then selects the selected member again when the staff list held
    // before still lists them. Does nothing while saving.
    QCoro::Task<> reload();

    void setSearch(const QString& text);
    QList<ActiveStaff> filteredStaff() const;

    // Selects the member and loads their permissions; an answer for a member selected earlier is dropped.
    // Does nothing while saving.
    QCoro::Task<> selectStaff(ActiveStaff member);
    // The selected member's permissions have been asked for and not answered yet (the screen shows no progress
    // for it; the rows stay disabled meanwhile, as an edit would be replaced by the answer).
    bool isReadingMember() const { return state().memberLoading; }

    // The catalogue as display groups (empty without a catalogue).
    QList<PermissionModule> displayGroups() const;
    bool mayGrant(const QString& code) const;
    // What the rows allow: refused (false) until both the member's permissions and the caller's own scope have
    // arrived, for a bypass member, while saving, for codes the caller may not grant, and for ticks on the
    // signed-in member's own rows.
    bool setCode(const QString& code, bool ticked);
    bool setGroup(const QString& group, bool ticked);
    void selectAll();
    void clear();
    // The rows' and headers' enabled states.
    bool isCodeEnabled(const QString& code) const;
    bool isGroupEnabled(const PermissionModule& group) const;

    // Select all, clear and save may be used (the same conditions as the rows, apart from the code's own).
    bool isEditable() const;
    // Sends the grants, then the revokes; once both are through, the member's permissions are read again and
    // shown as the server holds them (as the replies tell, skipped codes as before the save, when that read
    // fails). The info message names the skipped codes: grants already held, revokes already removed, and any
    // the server's copy does not explain as not applied. Nothing is sent or read without a change. True when
    // the caller should be asked whether to limit the member who is now a manager.
    QCoro::Task<bool> save();

    // The selected member's grantable scope may be edited here.
    bool canEditScope() const;
    // Stores the scope the editor returned (empty: unrestricted) and sends it unless it changes nothing.
    QCoro::Task<> saveScope(QStringList pending);

private:
    QCoro::Task<> loadStaff();
    QCoro::Task<> loadCatalogue();
    QCoro::Task<> loadCallerScope();
    // The member's permissions as the server holds them after a change that may have been made (and the session's
    // own when the member is the signed-in one); none when they cannot be read.
    QCoro::Task<std::optional<StaffPermissionsSnapshot>> readAfterSave(qint64 id);
    void publish(PermissionScreenState next);

    Collaborators m_c;
    quint64 m_staffRun = 0;
    quint64 m_catalogueRun = 0;
    quint64 m_selectRun = 0;
};

std::shared_ptr<PermissionController> makePermissionController(Ref& ref);
// One per open permission screen; its state goes with the screen.
extern const ControllerProvider<PermissionController> permissionControllerProvider;

}  // namespace zorvi
