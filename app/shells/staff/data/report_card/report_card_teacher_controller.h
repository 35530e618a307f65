#pragma once

// The class teacher's stage of a report card: the class and student picked, their results and attendance for
// the current term, the skill ratings, comment, teacher's name and next term's date typed in, a PDF preview and
// the submission for the head's approval. The page that shows it reads the term, the classes, the roster and
// the class's assessment profile from their providers and hands them to the actions.

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/assessment/assessment_profile.h"
#include "shells/staff/data/report_card/report_card_records.h"
#include "shells/staff/data/results/result_row.h"
#include "shells/staff/data/staff_models.h"

namespace zorvi {

class ApiClient;
class StaffRepository;
struct TermSession;

struct ReportCardTeacherState {
    // The student whose results and attendance were loaded, as picked.
    struct Loaded {
        QString name;
        QString className;
        std::optional<QString> admissionNumber;
        bool operator==(const Loaded&) const = default;
    };

    std::optional<QString> className;
    std::optional<ClassStudent> student;
    std::optional<Loaded> loaded;
    QList<ResultRow> rows;
    double average = 0;
    qint64 timesPresent = 0;
    qint64 timesOpened = 0;
    qint64 numberInClass = 0;

    QDate nextTerm;
    SkillRatings ratings;
    QString comment;      // as typed
    QString teacherName;  // as typed

    bool loading = false;
    bool submitting = false;
    bool previewing = false;
    std::optional<QString> error;
    std::optional<QString> info;
    std::optional<QByteArray> preview;  // the last preview stays after a submission
    std::optional<QString> previewName;

    // A load, submission or preview runs.
    bool busy() const { return loading || submitting || previewing; }
    // A submission or preview runs: the form's fields wait.
    bool writing() const { return submitting || previewing; }
    double attendance() const;
    bool canSubmit() const;

    bool operator==(const ReportCardTeacherState&) const = default;
};

class ReportCardTeacherController : public Controller<ReportCardTeacherState>,
                                    public std::enable_shared_from_this<ReportCardTeacherController> {
public:
    // POST path with the JSON body; the reply's bytes, none when anything failed.
    using RenderPdf = std::function<QCoro::Task<std::optional<QByteArray>>(Json body, QString path)>;

    struct Collaborators {
        std::shared_ptr<const StaffRepository> staff;
        std::shared_ptr<ApiClient> api;
        QDate today;  // the next term's date until one is picked
    };

    explicit ReportCardTeacherController(Collaborators collaborators);

    // A new class forgets the student and the ratings.
    void chooseClass(const QString& className);
    void chooseStudent(const ClassStudent& student);
    void chooseNextTerm(const QDate& date);
    void rate(const QString& skill, qint64 rating);
    void setComment(const QString& comment);
    void setTeacherName(const QString& name);
    void signatureUploaded();

    // Loads the picked student's results and attendance for the term; `profile` is the class's profile as it
    // stands now (the ratings are seeded from it and the average worked out under it).
    QCoro::Task<> loadStudent(std::optional<TermSession> term, AssessmentProfile profile);
    // Sends the form for approval; true once the server took it (the form is then cleared for the next
    // student, the ratings back to the default of `profile`'s scale).
    QCoro::Task<bool> submit(TermSession term, std::optional<qint64> staffId, AssessmentProfile profile);
    // Has the server render the form as a PDF, kept as the state's preview.
    QCoro::Task<> makePreview(TermSession term, std::optional<qint64> staffId, RenderPdf render);

    // What a submission or preview sends.
    ReportCardSubmitInput payload(const TermSession& term, std::optional<qint64> staffId) const;

private:
    void publish(ReportCardTeacherState next);

    Collaborators m_c;
    quint64 m_loadRun = 0;
};

std::shared_ptr<ReportCardTeacherController> makeReportCardTeacherController(Ref& ref);
// One per page that shows it; released with the page.
extern const ControllerProvider<ReportCardTeacherController> reportCardTeacherControllerProvider;

}  // namespace zorvi
