#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/student/data/student_records.h"

class QLabel;

namespace zorvi {

class Button;
class IconButton;
class LinearProgress;
class LoaderSlot;
class PageScaffold;
class StartTile;

// The student's home ("/student/exams"): who is signed in, the exams of the class, and the way to practice,
// to an exam's essay paper and out. Starting an exam opens the exam page on top; every start of the same
// exam from this page sends the same request id, so the server resumes rather than starts twice.
class ExamListScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExamListScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~ExamListScreen() override;

    PageScaffold* scaffold() const { return m_scaffold; }
    IconButton* practiceAction() const { return m_practiceAction; }
    IconButton* logOutAction() const { return m_logOut; }
    Button* practiceButton() const { return m_practiceButton; }
    LinearProgress* startProgress() const { return m_progress; }
    LoaderSlot* listSlot() const { return m_slot; }
    // The tile of the exam, while the list shows it.
    StartTile* tile(qint64 examId) const { return m_tiles.value(examId); }
    std::optional<qint64> startingExamId() const { return m_starting; }

    // Starts the exam (nothing while another start runs or without a student).
    QCoro::Task<> startExam(StudentExam exam);
    // Asks "Log out?" and signs the student out on "Log out".
    QCoro::Task<> confirmLogout();

private:
    void showStudent(const std::optional<Student>& student);
    void showExams(const AsyncValue<QList<StudentExam>>& value);
    QWidget* buildList(const QList<StudentExam>& exams);
    void updateStarting();
    void reload();

    static QCoro::Task<> runStart(QPointer<ExamListScreen> self, StudentExam exam);
    static QCoro::Task<> runLogout(QPointer<ExamListScreen> self);
    static QCoro::Task<> refreshExams(ProviderContainer* container, qint64 studentId);

    ProviderContainer& m_container;
    std::optional<Student> m_student;
    // One request id per exam for as long as this page lives.
    QHash<qint64, QString> m_requestIds;
    std::optional<qint64> m_starting;
    std::optional<QList<StudentExam>> m_shownExams;
    Subscription m_studentSubscription;
    Subscription m_examsSubscription;

    PageScaffold* m_scaffold = nullptr;
    IconButton* m_practiceAction = nullptr;
    IconButton* m_logOut = nullptr;
    QWidget* m_header = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_details = nullptr;
    QWidget* m_practiceBox = nullptr;
    Button* m_practiceButton = nullptr;
    LinearProgress* m_progress = nullptr;
    LoaderSlot* m_slot = nullptr;
    QHash<qint64, StartTile*> m_tiles;
};

}  // namespace zorvi
