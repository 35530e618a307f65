#pragma once

// One composition of a lesson plan on its way to the server: the plan document with its fields is stored once,
// then the extra attachments one at a time. What is stored is remembered across saves, so a save after a lost
// connection sends neither the plan again nor an attachment that in fact arrived.

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "shells/staff/data/teaching/lesson_plan_models.h"

namespace zorvi {

class FileDialog;
class StaffRepository;

enum class LessonPlanComposePhase {
    Editing,  // nothing stored yet, or the plan upload failed
    Saving,
    Partial,  // the plan is stored, some extra attachment is not
    Done,
};

// Observable: changed() is emitted when a save starts, when the plan upload starts, before each extra upload
// and when a save ends.
class LessonPlanComposeController : public QObject {
    Q_OBJECT
public:
    LessonPlanComposeController(std::optional<LessonPlanDetail> existing,
                                std::shared_ptr<const StaffRepository> repository);

    // True when the plan and every extra are stored; otherwise false with the reason in message(). A second
    // save while one runs returns false at once. Held by the shared pointer until it ends, so the owner may
    // dispose and drop the controller meanwhile: the save then finishes its current call and returns false
    // without notifying.
    static QCoro::Task<bool> save(std::shared_ptr<LessonPlanComposeController> self, PickedAttachment document,
                                  QList<PickedAttachment> extras, LessonPlanUploadInput input, qint64 staffId);

    const QString& clientRequestId() const { return m_clientRequestId; }
    const std::optional<LessonPlanDetail>& existing() const { return m_existing; }
    LessonPlanComposePhase phase() const { return m_phase; }
    std::optional<qint64> planId() const { return m_planId; }
    bool planUploaded() const { return m_planUploaded; }
    // The plan's upload failed without a reply: the server may hold the plan.
    bool planMayBeStored() const { return m_planMayBeStored; }
    // The submit flag of the upload that stored the plan; none until one did.
    std::optional<bool> storedAsSubmitted() const { return m_storedAsSubmitted; }
    const std::optional<QString>& message() const { return m_message; }
    bool uploadingPlan() const { return m_uploadingPlan; }
    const QSet<QString>& uploadedExtras() const { return m_uploadedExtras; }
    const QSet<QString>& unconfirmedExtras() const { return m_unconfirmedExtras; }
    // Why the extra at that path failed in the last save.
    std::optional<QString> failureForExtra(const QString& path) const;

    // The owning screen has gone: nothing is notified any more.
    void dispose();
    bool isDisposed() const { return m_disposed; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<bool> run(PickedAttachment document, QList<PickedAttachment> extras, LessonPlanUploadInput input,
                          qint64 staffId);
    QCoro::Task<> reconcile(QList<PickedAttachment> extras);
    bool endWith(LessonPlanComposePhase phase, std::optional<QString> message);
    void notify();

    std::shared_ptr<const StaffRepository> m_repository;
    QString m_clientRequestId;
    std::optional<LessonPlanDetail> m_existing;
    LessonPlanComposePhase m_phase = LessonPlanComposePhase::Editing;
    std::optional<qint64> m_planId;
    bool m_planUploaded = false;
    bool m_planMayBeStored = false;
    std::optional<bool> m_storedAsSubmitted;
    std::optional<QString> m_message;
    bool m_uploadingPlan = false;
    QSet<QString> m_uploadedExtras;
    QHash<QString, QString> m_extraFailures;
    QSet<QString> m_unconfirmedExtras;
    bool m_disposed = false;
};

// The files chosen for extra attachments: accepted ones in the order chosen, one problem per refused file.
struct AttachmentPickOutcome {
    QList<PickedAttachment> files;
    QStringList problems;

    bool operator==(const AttachmentPickOutcome&) const = default;
};

// Lets the user choose extra attachments for a plan that already has `attached` of them; none when the dialog
// was closed without a choice. With no room left no dialog opens.
QCoro::Task<std::optional<AttachmentPickOutcome>> pickLessonPlanAttachments(std::shared_ptr<FileDialog> dialog,
                                                                            qsizetype attached);

}  // namespace zorvi
