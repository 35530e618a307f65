#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/assessment/assessment_profile_controller.h"

class QCheckBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zorvi {

class AsyncPager;
class Banner;
class Button;
class CollapsibleCard;
class DraftTextCell;
class DropDown;
class LinearProgress;
class PageScaffold;
class WriteWarning;

// Where an administrator sets up assessment, section by section: the sections of classes, the profile of the
// selected section as an editable draft (components, grade bands, skills, report-card layout), the frozen terms
// and a preview of a report card made from the unsaved draft. The page shows AssessmentProfileController's
// state and owns the dialogs: leaving, refreshing or picking another section with unsaved edits asks first.
// The page checks no permission; the server refuses what the person may not do.
class AssessmentProfileScreen : public QWidget {
    Q_OBJECT
public:
    explicit AssessmentProfileScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~AssessmentProfileScreen() override;

    // The actions of the page's buttons, each ending when all it started is over.
    QCoro::Task<> refresh();
    QCoro::Task<> loadFreezes();
    QCoro::Task<> saveProfile();
    QCoro::Task<> preview();
    QCoro::Task<> freezeCurrentTerm();
    QCoro::Task<> removeFreeze(AssessmentFreeze freeze);
    QCoro::Task<> addSection();
    QCoro::Task<> editSection(AssessmentSection section, bool isDefault);
    QCoro::Task<> deleteSection(QString key, QString label);
    // Picking a section in the drop-down.
    QCoro::Task<> pickSection(QString key);
    // The back button and the system's back action: closes the page, asking first when edits are unsaved.
    QCoro::Task<> leave();
    // True when nothing is unsaved or the person chose to discard it.
    QCoro::Task<bool> okToDiscard();

private:
    std::shared_ptr<AssessmentProfileController> controller() const;
    const AssessmentDraft& draft() const;
    QCoro::Task<bool> confirm(QString confirmLabel, QString content, QString title, bool destructive = false);
    void tell(const AssessmentNotice& notice);
    void tell(const std::optional<AssessmentNotice>& notice);
    // A change that may have been made on its warning, kept until the next change of its kind; any other notice in
    // the snack bar.
    void tellChange(WriteWarning* warning, const AssessmentNotice& notice);

    // Redraws what changed between the state last shown and `next`.
    void showState(const AssessmentProfileState& next);
    void updateActionBar();
    void updateSectionsCard();
    void updateProfileCard();
    void updateFreezesCard();
    QWidget* buildActionBar();

    // Editor (assessment_profile_editor.cpp).
    void buildEditor();
    QWidget* componentRow(int index);
    QWidget* bandRow(int rowId);
    QWidget* skillGroupRow(int rowId);
    void addBand();
    void addSkillGroup();
    void removeBand(int rowId);
    void removeSkillGroup(int rowId);
    void updateEditorTotals();
    void updateRemoveButtons();
    QWidget* toggle(const QString& label, bool value, std::function<void(bool)> onChange);

    ProviderContainer& m_container;
    AssessmentProfileState m_shown;  // the state the widgets show
    Subscription m_subscription;

    PageScaffold* m_scaffold = nullptr;
    WriteWarning* m_sectionsWarning = nullptr;
    AsyncPager* m_pager = nullptr;
    CollapsibleCard* m_sectionsCard = nullptr;
    CollapsibleCard* m_profileCard = nullptr;
    CollapsibleCard* m_freezesCard = nullptr;
    QVBoxLayout* m_sectionRows = nullptr;
    DropDown* m_picker = nullptr;
    QWidget* m_noSections = nullptr;
    QWidget* m_pickerArea = nullptr;
    AsyncPager* m_profilePager = nullptr;
    QVBoxLayout* m_editorLayout = nullptr;
    QWidget* m_actionBar = nullptr;
    WriteWarning* m_saveWarning = nullptr;
    QScrollArea* m_actionErrorBox = nullptr;
    Banner* m_actionErrorBanner = nullptr;
    QLabel* m_unsaved = nullptr;
    Button* m_previewButton = nullptr;
    Button* m_saveButton = nullptr;
    Button* m_freezeButton = nullptr;
    Button* m_freezesRefresh = nullptr;
    WriteWarning* m_freezesWarning = nullptr;
    QVBoxLayout* m_freezeRows = nullptr;

    // Editor pieces that follow the draft; the band and group cards by a row id that stays with the row.
    LinearProgress* m_totalBar = nullptr;
    QLabel* m_totalLine = nullptr;
    QVBoxLayout* m_bandList = nullptr;
    QVBoxLayout* m_groupList = nullptr;
    QWidget* m_skillsBody = nullptr;
    Banner* m_noticeBanner = nullptr;
    QHash<int, QWidget*> m_bandCards;
    QHash<int, QWidget*> m_groupCards;
    int m_nextRowId = 0;
    QList<int> m_bandIds;
    QList<int> m_groupIds;
};

}  // namespace zorvi
