#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <variant>

#include "core/api/api_result.h"
#include "core/providers/provider_container.h"
#include "shells/staff/data/assessment_draft.h"
#include "shells/staff/data/assessment_freeze.h"
#include "shells/staff/data/assessment_sections.h"

class QCheckBox;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace zorvi {

class Banner;
class Button;
class CollapsibleCard;
class DraftTextCell;
class DropDown;
class LinearProgress;
class PageScaffold;
struct TermSession;

// Where an administrator sets up assessment, section by section: the sections of classes, the profile of the
// selected section as an editable draft (components, grade bands, skills, report-card layout), the frozen terms
// and a preview of a report card made from the unsaved draft. Leaving, refreshing or picking another section
// with unsaved edits asks first. The page checks no permission; the server refuses what the person may not do.
class AssessmentProfileScreen : public QWidget {
    Q_OBJECT
public:
    explicit AssessmentProfileScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~AssessmentProfileScreen() override;

    // What the page shows and holds, for tests.
    PageScaffold* scaffold() const { return m_scaffold; }
    bool sectionsLoading() const { return m_sectionsLoading; }
    bool profileLoading() const { return m_profileLoading; }
    QList<AssessmentSection> sections() const { return m_sections.list(); }
    std::optional<QString> selectedSection() const { return m_selected; }
    const AssessmentDraft& draft() const { return m_draft; }
    QList<AssessmentFreeze> freezes() const { return m_freezes; }
    bool isDirty() const;
    QString actionError() const { return m_actionError; }
    QString editorNotice() const { return m_editorNotice; }
    CollapsibleCard* sectionsCard() const { return m_sectionsCard; }
    CollapsibleCard* profileCard() const { return m_profileCard; }
    CollapsibleCard* freezesCard() const { return m_freezesCard; }
    DropDown* sectionPicker() const { return m_picker; }
    QWidget* actionBar() const { return m_actionBar; }
    Button* previewButton() const { return m_previewButton; }
    Button* saveButton() const { return m_saveButton; }
    QLabel* unsavedLabel() const { return m_unsaved; }
    // The editor's band and skill-group cards, in draft order.
    QList<QWidget*> bandRows() const;
    QList<QWidget*> skillGroupRows() const;

    // The actions of the page's buttons, each ending when all it started is over.
    QCoro::Task<> refresh();
    QCoro::Task<> loadSections();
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

Q_SIGNALS:
    // A change of the draft or the page state has been shown.
    void changed();

private:
    QCoro::Task<> loadProfile(QString key);
    QCoro::Task<> saveSections(Json document);
    QCoro::Task<bool> confirm(QString confirmLabel, QString content, QString title, bool destructive = false);
    // Waits for a change and tells how it ended (the server's error, else `done`): true once it succeeded
    // with the page still shown, so that the caller reloads what it changed.
    QCoro::Task<bool> sendChange(QCoro::Task<ApiResult<std::monostate>> request, QString done);
    void message(const QString& text, bool error = false);
    QString payloadText() const;
    std::optional<TermSession> currentTermSession() const;

    // Page frame.
    void updatePage();
    void updateActionBar();
    // Shows what is wrong with the draft in the action bar; true when nothing is.
    bool checkDraft();
    void updateSectionsCard();
    void updateProfileCard();
    void updateFreezesCard();
    QWidget* buildActionBar();
    QWidget* buildErrorPane();

    // Editor (assessment_profile_editor.cpp).
    void buildEditor();
    QWidget* componentRow(int index);
    QWidget* bandRow(int rowId);
    QWidget* skillGroupRow(int rowId);
    void addBand();
    void addSkillGroup();
    void removeBand(int rowId);
    void removeSkillGroup(int rowId);
    void draftEdited();
    void updateEditorTotals();
    void updateRemoveButtons();
    QWidget* toggle(const QString& label, bool value, std::function<void(bool)> onChange);

    ProviderContainer& m_container;
    PageScaffold* m_scaffold = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_sectionsErrorText = nullptr;
    QWidget* m_content = nullptr;
    CollapsibleCard* m_sectionsCard = nullptr;
    CollapsibleCard* m_profileCard = nullptr;
    CollapsibleCard* m_freezesCard = nullptr;
    QVBoxLayout* m_sectionRows = nullptr;
    DropDown* m_picker = nullptr;
    QWidget* m_noSections = nullptr;
    QWidget* m_pickerArea = nullptr;
    QStackedWidget* m_profileStack = nullptr;
    QLabel* m_profileErrorText = nullptr;
    QWidget* m_editor = nullptr;
    QVBoxLayout* m_editorLayout = nullptr;
    QWidget* m_actionBar = nullptr;
    QScrollArea* m_actionErrorBox = nullptr;
    Banner* m_actionErrorBanner = nullptr;
    QLabel* m_unsaved = nullptr;
    Button* m_previewButton = nullptr;
    Button* m_saveButton = nullptr;
    Button* m_freezeButton = nullptr;
    Button* m_freezesRefresh = nullptr;
    QVBoxLayout* m_freezeRows = nullptr;

    // Editor pieces that follow the draft.
    LinearProgress* m_totalBar = nullptr;
    QLabel* m_totalLine = nullptr;
    QVBoxLayout* m_bandList = nullptr;
    QVBoxLayout* m_groupList = nullptr;
    QWidget* m_skillsBody = nullptr;
    Banner* m_noticeBanner = nullptr;
    QHash<int, QWidget*> m_bandCards;
    QHash<int, QWidget*> m_groupCards;
    QList<std::pair<QWidget*, QWidget*>> m_componentPieces;  // (heading, fields) per component

    // Sections.
    AssessmentSections m_sections;
    bool m_sectionsLoaded = false;
    bool m_sectionsLoading = true;
    std::optional<QString> m_sectionsError;
    std::optional<QString> m_selected;

    // Profile and draft.
    std::optional<AssessmentProfile> m_loaded;
    AssessmentDraft m_draft;
    int m_nextRowId = 0;
    QList<int> m_bandIds;
    QList<int> m_groupIds;
    QString m_snapshot;
    bool m_profileLoading = false;
    std::optional<QString> m_profileError;
    bool m_saving = false;
    bool m_previewing = false;
    QString m_actionError;
    QString m_editorNotice;

    // Freezes.
    QList<AssessmentFreeze> m_freezes;
    bool m_freezesLoading = false;
};

}  // namespace zorvi
