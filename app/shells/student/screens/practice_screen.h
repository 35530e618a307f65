#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <utility>

#include "core/providers/provider_container.h"
#include "shells/student/data/student_records.h"

namespace zorvi {

class LoaderSlot;
class PageScaffold;
class StartTile;

// Practice ("/student/practice", over the exam list): practice on closed exams and standalone practice sets of
// the student's class. Starting one opens the exam page on top. Every start sends a new request id: each
// practice is a fresh attempt.
class PracticeScreen : public QWidget {
    Q_OBJECT
public:
    explicit PracticeScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~PracticeScreen() override;

    PageScaffold* scaffold() const { return m_scaffold; }
    LoaderSlot* optionsSlot() const { return m_slot; }
    // The option tiles in the order shown: practice on closed exams first, then the standalone sets.
    QList<StartTile*> tiles() const;
    // The exam id, or the hash of the subject, of the option being started.
    std::optional<qint64> startingKey() const { return m_starting; }

    // The key an option counts as started under: its exam id, or the hash of its subject.
    static qint64 subjectKey(const QString& subject);

    // Starts a practice: on a closed exam (an exam id), or on a standalone set (a subject and a class name).
    QCoro::Task<> start(qint64 studentId, std::optional<qint64> examId, QString subject, QString className);

private:
    void showStudent(const std::optional<Student>& student);
    void showOptions(const AsyncValue<PracticeOptions>& value);
    QWidget* buildOptions(const PracticeOptions& options);
    StartTile* addTile(qint64 key, const QString& title, const QString& subtitle, qint64 minutes);
    void updateStarting();
    void reload();
    void goBack();

    static QCoro::Task<> runStart(QPointer<PracticeScreen> self, qint64 studentId, std::optional<qint64> examId,
                                  QString subject, QString className);
    static QCoro::Task<> refreshOptions(ProviderContainer* container, qint64 studentId);

    ProviderContainer& m_container;
    std::optional<qint64> m_studentId;
    std::optional<qint64> m_starting;
    std::optional<PracticeOptions> m_shown;
    Subscription m_studentSubscription;
    Subscription m_optionsSubscription;

    PageScaffold* m_scaffold = nullptr;
    LoaderSlot* m_slot = nullptr;
    QList<std::pair<qint64, StartTile*>> m_tiles;
};

}  // namespace zorvi
