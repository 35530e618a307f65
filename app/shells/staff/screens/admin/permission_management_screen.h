#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/admin/permission_controller.h"
#include "shells/staff/data/admin/permission_rules.h"

class QCheckBox;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace zorvi {

class Banner;
class Button;
class Card;
class IconLabel;
class ListTile;
class PageScaffold;
class TabView;
class TextField;

// "User Permissions": the staff pane (search and the active staff) and the catalogue pane (the selected
// member's permissions by display group, with the save), side by side from 900 px of window width and as two
// tabs below. It draws PermissionController's state and owns the dialog that offers to limit a new manager and
// the scope editor.
class PermissionManagementScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTwoPaneWidth = 900;

    explicit PermissionManagementScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~PermissionManagementScreen() override;

    std::shared_ptr<PermissionController> controller() const;
    bool showsTwoPanes() const { return m_twoPanes; }

    PageScaffold* scaffold() const { return m_scaffold; }
    TabView* tabs() const { return m_tabs; }
    TextField* searchField() const { return m_search; }
    QList<ListTile*> staffRows() const;
    ListTile* staffRow(qint64 id) const { return m_rows.value(id); }
    Banner* staffErrorBanner() const { return m_staffError; }
    QLabel* headline() const { return m_headline; }
    QLabel* pickMessage() const { return m_pick; }
    Banner* catalogueErrorBanner() const { return m_catalogueError; }
    QCheckBox* codeBox(const QString& code) const;
    QCheckBox* groupBox(const QString& group) const;
    QWidget* partialNote(const QString& group) const;
    QStringList shownGroups() const;
    Button* selectAllButton() const { return m_selectAll; }
    Button* clearButton() const { return m_clear; }
    Card* scopeCard() const { return m_scopeCard; }
    QLabel* scopeSubtitle() const { return m_scopeSubtitle; }
    Button* editScopeButton() const { return m_editScope; }
    Banner* errorBanner() const { return m_error; }
    Banner* infoBanner() const { return m_info; }
    Button* saveButton() const { return m_save; }
    QLabel* readOnlyNote() const { return m_readOnly; }

    // The save button: saves, then offers to limit a new manager and opens the scope editor on a yes.
    QCoro::Task<> save();
    // The "Edit" button of the scope card: the editor on these groups, then the save of what it returns.
    QCoro::Task<> editScope(QList<PermissionModule> groups);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct GroupRow {
        PermissionModule group;
        QCheckBox* box = nullptr;
        QWidget* partial = nullptr;
        QList<QCheckBox*> codes;
    };

    QWidget* buildStaffPane();
    QWidget* buildCataloguePane();
    void placePanes();
    void showState(const PermissionScreenState& state);
    void showStaff(const PermissionScreenState& state);
    void showCatalogue(const PermissionScreenState& state);
    void rebuildGroups(const PermissionScreenState& state);
    void syncGroups(const PermissionScreenState& state);

    ProviderContainer& m_container;
    bool m_twoPanes = false;
    bool m_panesPlaced = false;
    PageScaffold* m_scaffold = nullptr;
    QStackedWidget* m_layouts = nullptr;
    QWidget* m_sideBySide = nullptr;
    TabView* m_tabs = nullptr;
    QWidget* m_staffPane = nullptr;
    QWidget* m_cataloguePane = nullptr;

    TextField* m_search = nullptr;
    QStackedWidget* m_staffPages = nullptr;
    Banner* m_staffError = nullptr;
    QVBoxLayout* m_rowList = nullptr;
    QHash<qint64, ListTile*> m_rows;
    QList<ActiveStaff> m_shownStaff;
    std::optional<qint64> m_shownSelf;  // the member the rows were badged "You" for
    std::optional<qint64> m_me;         // the signed-in member

    QStackedWidget* m_cataloguePages = nullptr;
    QLabel* m_pick = nullptr;
    Banner* m_catalogueError = nullptr;
    QLabel* m_headline = nullptr;
    Card* m_scopeCard = nullptr;
    IconLabel* m_scopeIcon = nullptr;
    QLabel* m_scopeSubtitle = nullptr;
    Button* m_editScope = nullptr;
    QWidget* m_bulkRow = nullptr;
    Button* m_selectAll = nullptr;
    Button* m_clear = nullptr;
    QWidget* m_groupHolder = nullptr;
    QVBoxLayout* m_groupList = nullptr;
    QList<GroupRow> m_groups;
    std::optional<PermissionScreenState> m_groupsFor;  // the state the group rows were built for
    Banner* m_error = nullptr;
    Banner* m_info = nullptr;
    QLabel* m_readOnly = nullptr;
    Button* m_save = nullptr;

    Subscription m_session;
    Subscription m_subscription;
};

}  // namespace zorvi
