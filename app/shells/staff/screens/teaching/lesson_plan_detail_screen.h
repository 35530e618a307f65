#pragma once

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/teaching/lesson_plan_models.h"
#include "shells/staff/data/teaching/lesson_plan_roles.h"
#include "shells/staff/widgets/focus_across_rebuild.h"

class QStackedWidget;
class QVBoxLayout;

namespace zorvi {

class ApiError;
class PageScaffold;
class WriteWarning;

// One lesson plan in full, pushed on top of the page that opened it. The owner submits a draft, replaces or
// resubmits its file, adds files and deletes it; a reviewer (review true) approves or rejects a pending plan
// and removes attachments with a reason. One action of the block runs at a time. One that may have been made is
// told over the plan, whatever its reread shows, until the next action.
class LessonPlanDetailScreen : public QWidget {
    Q_OBJECT
public:
    LessonPlanDetailScreen(ProviderContainer& container, qint64 planId, bool review, QWidget* parent = nullptr);

    qint64 planId() const { return m_planId; }
    bool isReview() const { return m_review; }
    bool isBusy() const { return m_busy; }
    // The plan on screen (the last one loaded), and who may do what on it.
    const std::optional<LessonPlanDetail>& plan() const { return m_plan; }
    LessonPlanRoles roles() const;
    PageScaffold* scaffold() const { return m_scaffold; }
    QWidget* content() const { return m_content; }
    WriteWarning* writeWarning() const { return m_warning; }

    // The page's actions, as its buttons run them.
    QCoro::Task<> submit();
    void edit();
    QCoro::Task<> addFiles();
    QCoro::Task<> deletePlan();
    QCoro::Task<> approve();
    QCoro::Task<> reject();
    QCoro::Task<> removeAttachment(QString fileName);
    QCoro::Task<> download(LessonPlanAttachment attachment);

Q_SIGNALS:
    // The page closed itself: true after a delete, an approval or a rejection.
    void closed(bool result);

private:
    void showPlan();
    void rebuild();
    QWidget* buildContent(const LessonPlanDetail& plan);
    void addHeader(QVBoxLayout* column, const LessonPlanDetail& plan);
    void addActions(QVBoxLayout* column, const LessonPlanDetail& plan, const LessonPlanRoles& roles);
    void addDocument(QVBoxLayout* column, const LessonPlanDetail& plan);
    void addSections(QVBoxLayout* column, const LessonPlanDetail& plan);
    void addAttachments(QVBoxLayout* column, const LessonPlanDetail& plan, const LessonPlanRoles& roles);
    // Approves (no feedback) or rejects the pending plan; closes the page when the server agrees.
    QCoro::Task<> decide(std::optional<QString> feedback);
    void setBusy(bool busy, const QString& message = {});
    void reload();
    void afterDecision();
    void report(const QString& text);
    // An action's failure: one that may have been made on the warning, any other reported.
    void reportFailure(const ApiError& error);
    void finish(bool result);
    std::optional<qint64> staffId() const;

    ProviderContainer& m_container;
    qint64 m_planId;
    bool m_review;
    std::optional<LessonPlanDetail> m_plan;
    bool m_busy = false;
    QString m_busyMessage;
    QSet<QString> m_removing;
    bool m_closed = false;

    PageScaffold* m_scaffold = nullptr;
    WriteWarning* m_warning = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_failure = nullptr;
    QWidget* m_content = nullptr;
    // The control of the content that had the focus before a rebuild, until the new content gives it back.
    FocusAcrossRebuild m_focusAcrossRebuild;
    Subscription m_detail;
};

}  // namespace zorvi
