#pragma once

// The exam authoring page's state and actions: creating a draft exam, the selected exam, its question and essay
// uploads, standalone practice uploads and the question template. The page draws the state; every action that
// waits for the server changes nothing once the page is gone (the controller is disposed with it).

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/api/api_result.h"
#include "core/providers/controller.h"
#include "shells/staff/data/teaching/cbt_models.h"

namespace zorvi {

class FileDialog;
class FileOpener;
class Folders;
class StaffRepository;
struct LocalFile;

struct ExamAuthoringState {
    // Section 1: the new draft exam.
    std::optional<QString> createSubject;
    std::optional<QString> createClass;
    bool creating = false;
    std::optional<QString> createError;
    std::optional<QString> createSuccess;

    std::optional<qint64> selectedExamId;

    bool uploadingQuestions = false;
    bool uploadingEssay = false;
    bool uploadingPractice = false;
    bool downloadingTemplate = false;

    bool changingStatus = false;
    bool togglingEssay = false;
    bool confirmingDelete = false;
    bool deleting = false;

    // The result of the last server action, shown as banners at the foot of the page.
    std::optional<QString> pageMessage;
    std::optional<QString> pageError;

    std::optional<QString> practiceSubject;
    std::optional<QString> practiceClass;

    bool operator==(const ExamAuthoringState&) const = default;
};

// The term and session exams are filed under, from the school settings.
struct ExamTermSession {
    QString term;
    QString session;

    // "current_term" ("First Term" when absent) and "current_session" (empty when absent), as text.
    static ExamTermSession fromSettings(const Json& settings);
    bool operator==(const ExamTermSession&) const = default;
};

// The create form's fields as typed.
struct ExamCreateForm {
    QString duration;
    QString total;
    QString cbtShare;
    QString essayShare;
    QString essayMax;
};

// The practice section's fields as typed.
struct PracticeForm {
    QString duration;
    QString term;
    QString session;
};

// A snack-bar flash of the page's result texts.
struct ExamFlash {
    QString text;
    bool error = false;
    bool operator==(const ExamFlash&) const = default;
};

// Flashes each new page text once. Both texts gone (an action started) forgets what was flashed, so the same
// failure repeated by a new action flashes again.
class ExamFlashMemory {
public:
    std::optional<ExamFlash> next(const std::optional<QString>& message, const std::optional<QString>& error);

private:
    std::optional<QString> m_lastMessage;
    std::optional<QString> m_lastError;
};

// One of the exam lifecycle moves.
enum class ExamStatusChange { Publish, Close, Reopen };

// Which lifecycle and upload controls an exam's status allows (each control's own busy flag aside).
struct ExamStatusControls {
    bool publish = false;
    bool close = false;
    bool reopen = false;
    bool uploads = false;

    static ExamStatusControls forExam(const CbtExam& exam);
    bool operator==(const ExamStatusControls&) const = default;
};

class ExamAuthoringController : public Controller<ExamAuthoringState>,
                                public std::enable_shared_from_this<ExamAuthoringController> {
public:
    struct Services {
        // The repository of the moment an action sends.
        std::function<std::shared_ptr<const StaffRepository>()> repository;
        std::shared_ptr<FileDialog> dialog;
        std::shared_ptr<FileOpener> opener;
        std::shared_ptr<Folders> folders;
        // The exam list changed on the server: reload it (and the questions of the exam, when given).
        std::function<void(std::optional<qint64> questionsOf)> examsChanged;
    };

    explicit ExamAuthoringController(Services services);

    // Form choices; none clears a choice.
    void setCreateSubject(std::optional<QString> subject);
    void setCreateClass(std::optional<QString> className);
    void setPracticeSubject(std::optional<QString> subject);
    void setPracticeClass(std::optional<QString> className);
    void selectExam(qint64 examId);

    QCoro::Task<> createExam(ExamCreateForm form, ExamTermSession current);
    QCoro::Task<> uploadQuestions(qint64 examId);
    QCoro::Task<> uploadEssay(qint64 examId);
    QCoro::Task<> uploadPractice(PracticeForm form, ExamTermSession current);
    QCoro::Task<> downloadTemplate();

    // Lifecycle of the selected exam; the exam list reloads after each (after a delete only when it counted).
    QCoro::Task<> changeStatus(qint64 examId, ExamStatusChange change);
    QCoro::Task<> toggleEssay(CbtExam exam);
    void askDelete();
    void cancelDelete();
    QCoro::Task<> deleteExam(qint64 examId);

    // The exam the page shows: the one with the selected id, else the first; none for an empty list.
    static std::optional<CbtExam> selectedExam(const QList<CbtExam>& exams, std::optional<qint64> selectedId);
    // The upload feedback: the reply's "message" (else the fallback), then up to five of its "errors" as
    // bullets and a count of the rest.
    static QString withWarnings(const Json& reply, const QString& fallback);
    // A form number: a real (0 when the text is not a finite number) or an integer (fallback when not one).
    static double formReal(const QString& text);
    static qint64 formInteger(const QString& text, qint64 fallback);
    // The name a picked file is sent under: the path after its last "/" or "\".
    static QString uploadName(const QString& path);
    // Why a picked file's name does not fit the allowed extensions; none when it fits.
    static std::optional<QString> fileRefusal(const QString& name, const QStringList& extensions);

    static constexpr const char* kTemplateFolder = "zorvi_docs/cbt_template";
    static constexpr const char* kTemplateName = "CBT_Questions_Template.docx";

private:
    // The file the user picks for an upload, or none (cancelled, refused, or the dialog failed: told).
    QCoro::Task<std::optional<LocalFile>> pickFile(QStringList extensions);
    // Ends an upload: the busy flag cleared, then the message or the failure shown.
    void finishSend(bool ExamAuthoringState::* busy, const ApiResult<Json>& result, const QString& fallback,
                      bool warnings);
    void update(const std::function<void(ExamAuthoringState&)>& change);
    // Clears both page texts as an action starts, with its busy flag set.
    void start(bool ExamAuthoringState::* busy);
    void examsChanged(std::optional<qint64> questionsOf = std::nullopt);

    Services m_services;
};

}  // namespace zorvi
