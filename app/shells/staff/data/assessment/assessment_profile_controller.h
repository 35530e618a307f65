#pragma once

// Assessment set-up, section by section: the sections document, the selected section's profile as an editable
// draft, the frozen terms and the preview of a report card made from the unsaved draft. The page that shows it
// asks the person (discard, confirm) and shows the notices; everything it changes goes through here.

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "core/api/api_result.h"
#include "core/providers/provider_container.h"
#include "shells/staff/data/assessment/assessment_draft.h"
#include "shells/staff/data/assessment/assessment_freeze.h"
#include "shells/staff/data/assessment/assessment_sections.h"

namespace zorvi {

class StaffRepository;
struct TermSession;

struct AssessmentProfileState {
    // The sections document.
    bool sectionsLoading = true;
    std::optional<QString> sectionsError;
    bool sectionsLoaded = false;
    AssessmentSections sections;
    std::optional<QString> selected;  // the section whose profile is edited

    // The selected section's profile and its draft.
    bool profileLoading = false;
    std::optional<QString> profileError;
    std::optional<AssessmentProfile> loaded;
    AssessmentDraft draft;
    QString snapshot;      // the draft's payload as loaded
    quint64 draftRun = 0;  // counts the drafts loaded: a new one replaces the editor
    bool saving = false;
    bool previewing = false;
    QString actionError;  // why the draft cannot be saved or previewed, or the server's refusal
    QString saveWarning;  // a save that may have been made: told until the next save or another section
    QString editorNotice;

    // The frozen terms.
    QList<AssessmentFreeze> freezes;
    bool freezesLoading = false;

    // A profile is loaded and its draft differs from it.
    bool isDirty() const;
    // The draft can be edited, saved and previewed.
    bool showsEditor() const;

    bool operator==(const AssessmentProfileState&) const = default;
};

// What the page tells in its snack bar.
struct AssessmentNotice {
    QString text;
    bool error = false;
    bool mayHaveBeenMade = false;  // an error of a write whose reply never came: read again what it changes

    bool operator==(const AssessmentNotice&) const = default;
};

// A report card the server rendered from the draft, and the name it is opened under.
struct AssessmentPreview {
    QByteArray pdf;
    QString fileName;
};

class AssessmentProfileController : public Controller<AssessmentProfileState>,
                                    public std::enable_shared_from_this<AssessmentProfileController> {
public:
    // POST path with the JSON body; the reply's bytes, none when anything failed.
    using RenderPdf = std::function<QCoro::Task<std::optional<QByteArray>>(Json body, QString path)>;

    explicit AssessmentProfileController(std::shared_ptr<const StaffRepository> staff);

    // Loads the sections; the selected section (else the default, else the first) then loads its profile,
    // unless its draft holds unsaved edits.
    QCoro::Task<> loadSections();
    // Loads the frozen terms; a failure keeps the list and is told.
    QCoro::Task<std::optional<AssessmentNotice>> loadFreezes();
    // Forgets the loaded profile and loads the sections and the frozen terms again.
    QCoro::Task<std::optional<AssessmentNotice>> reload();

    // Sections: each answers what to tell; the sections are loaded again after a change the server took.
    QCoro::Task<AssessmentNotice> addSection(QString key, QString label, QStringList classes);
    QCoro::Task<AssessmentNotice> editSection(QString key, QString label, QStringList classes, bool makeDefault);
    // Why no section may be deleted now; none when one may.
    std::optional<QString> deleteProblem() const;
    QCoro::Task<AssessmentNotice> deleteSection(QString key);

    // Selects another section and loads its profile (the page has asked about unsaved edits).
    QCoro::Task<> pickSection(QString key);

    // Draft edits. The rows keep at least one band and one skill group.
    void editDraft(const std::function<void(AssessmentDraft&)>& change);
    void addBand();
    void addSkillGroup();
    bool removeBand(qsizetype index);
    bool removeSkillGroup(qsizetype index);
    // Shows what is wrong with the draft as the action error; true when nothing is.
    bool checkDraft();
    // Saves the draft (when it has no problems) and loads the saved profile again. A save that may have been made
    // is told as the save warning and the profile is read again under it, the draft kept as typed: what it still
    // holds beyond the server's profile is what is unsaved.
    QCoro::Task<> saveProfile();
    // Renders a report card of a sample student from the draft; a notice when the fields are incomplete or
    // no PDF came back.
    QCoro::Task<std::variant<AssessmentPreview, AssessmentNotice>> preview(QString studentId, QString term,
                                                                           QString session, RenderPdf render);

    // Freezes: why the current term cannot be frozen (none when it can), and whether an entry is complete
    // enough to be removed. The changes answer what to tell; after one the server took, the page loads the
    // frozen terms again (their notice comes after the change's).
    static std::optional<QString> freezeProblem(const std::optional<TermSession>& current);
    static bool canRemove(const AssessmentFreeze& freeze);
    QCoro::Task<AssessmentNotice> freeze(QString section, QString term, QString session);
    QCoro::Task<AssessmentNotice> removeFreeze(AssessmentFreeze freeze);

private:
    QCoro::Task<> loadProfile(QString key);
    // Reads the profile the draft is compared with, keeping the draft; a failure is the action error.
    QCoro::Task<> rereadProfile(QString key);
    // Sends a change and answers what to tell: the server's error, else `done`.
    static QCoro::Task<AssessmentNotice> send(QCoro::Task<ApiResult<std::monostate>> request, QString done);
    QCoro::Task<AssessmentNotice> saveSections(Json document);
    void publish(AssessmentProfileState next);

    std::shared_ptr<const StaffRepository> m_staff;
    quint64 m_sectionsRun = 0;
    quint64 m_freezesRun = 0;
};

std::shared_ptr<AssessmentProfileController> makeAssessmentProfileController(Ref& ref);
// One per page that shows it; released with the page.
extern const ControllerProvider<AssessmentProfileController> assessmentProfileControllerProvider;

}  // namespace zorvi
