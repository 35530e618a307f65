#pragma once

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <optional>

#include "core/ui/bottom_sheet.h"
#include "shells/staff/data/admin/permission_rules.h"

class QCheckBox;
class QLabel;
class QScrollArea;

namespace zorvi {

class Button;
class SegmentedButton;

// The editor of a manager's grantable scope: "Unrestricted", or "Limited" to codes chosen group by group.
// "Save scope" closes it with the chosen codes (an empty list for unrestricted); "Cancel" or a dismissal
// closes it with nothing.
class ScopeEditorSheet : public BottomSheet {
    Q_OBJECT
public:
    // groups: display groups (buildUiGroups); initialScope: the manager's scope, empty when unrestricted.
    ScopeEditorSheet(QWidget* parent, const QList<PermissionModule>& groups, const QStringList& initialScope,
                     const QString& managerName);

    // Opens the sheet and completes with what "Save scope" returned, or none.
    static QCoro::Task<std::optional<QStringList>> ask(QWidget* parent, QList<PermissionModule> groups,
                                                       QStringList initialScope, QString managerName);

    const ScopeDraft& draft() const { return m_draft; }
    std::optional<QStringList> result() const { return m_result; }

    SegmentedButton* modeSelector() const { return m_mode; }
    QLabel* countLine() const { return m_count; }
    Button* saveButton() const { return m_save; }
    Button* cancelButton() const { return m_cancel; }
    QWidget* groupList() const { return m_list; }
    QCheckBox* groupBox(const QString& group) const;
    QLabel* groupTitle(const QString& group) const;
    QLabel* groupSubtitle(const QString& group) const;
    QCheckBox* codeBox(const QString& code) const;
    // Opens or closes a group's section.
    void setGroupExpanded(const QString& group, bool expanded);

private:
    struct Section {
        PermissionModule group;
        QCheckBox* box = nullptr;
        QLabel* title = nullptr;
        QLabel* subtitle = nullptr;
        QWidget* body = nullptr;
        QList<QCheckBox*> codes;
    };

    QWidget* buildSection(const PermissionModule& group);
    void sync();

    QList<PermissionModule> m_groups;
    ScopeDraft m_draft;
    std::optional<QStringList> m_result;
    SegmentedButton* m_mode = nullptr;
    QLabel* m_count = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    Button* m_save = nullptr;
    Button* m_cancel = nullptr;
    QList<Section> m_sections;
};

}  // namespace zorvi
