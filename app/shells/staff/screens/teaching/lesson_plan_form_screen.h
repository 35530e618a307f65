/*
 * Declares the lesson plan form page: its state, its widgets and the actions its buttons run. The
 * form values are plain members read through getters, and the widgets are exposed as pointers so
 * that callers can inspect them. The picking, download and save actions are coroutines that return
 * a task, while changes to the state are redrawn through the private show and render methods. The
 * page reports its end through one signal.
 */
#pragma once

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/teaching/lesson_plan_models.h"

class QLabel;
class QVBoxLayout;

namespace zorvi {

// Forward declarations are enough, because the class holds these types only through pointers and
// references.
class Banner;
class Button;
class Card;
class CircularProgress;
class DropDown;
class ElidedLabel;
class LessonPlanComposeController;
class LinearProgress;
class PageScaffold;
class PickerSlot;
class StaffButton;
class TextArea;
class TextField;
struct TermSession;

// Prepares a lesson plan in three steps (header fields and the Word template, the completed .docx, extra
// files) and saves it as a draft or submits it; given an existing plan it revises that plan. The upload and
// what a partial save already stored are the compose controller's.
class LessonPlanFormScreen : public QWidget {
    Q_OBJECT
public:
    // "First Term", "Second Term", "Third Term".
    static const QStringList& terms();

    // The container is kept by reference and must outlive the page. Passing no plan starts a new
    // one with default values.
    LessonPlanFormScreen(ProviderContainer& container, std::optional<LessonPlanDetail> existing,
                         QWidget* parent = nullptr);
    ~LessonPlanFormScreen() override;

    bool isReviseMode() const { return m_existing.has_value(); }
    const LessonPlanComposeController& controller() const { return *m_controller; }
    // Empty until a class is picked. A value is not proof that it is still offered; validate()
    // compares it with the current list.
    std::optional<QString> className() const { return m_className; }
    std::optional<QString> subject() const { return m_subject; }
    QString term() const { return m_term; }
    // Between 1 and 12, as the picker and the loading of a stored plan both keep to that range.
    int week() const { return m_week; }
    int period() const { return m_period; }
    std::optional<QDate> startDay() const { return m_start; }
    std::optional<QDate> endDay() const { return m_end; }
    const std::optional<PickedAttachment>& document() const { return m_document; }
    const QList<PickedAttachment>& extras() const { return m_extras; }

    PageScaffold* scaffold() const { return m_scaffold; }
    PickerSlot* classSlot() const { return m_classSlot; }
    PickerSlot* subjectSlot() const { return m_subjectSlot; }
    DropDown* termBox() const { return m_termBox; }
    DropDown* weekBox() const { return m_weekBox; }
    DropDown* periodBox() const { return m_periodBox; }
    TextField* sessionField() const { return m_session; }
    TextField* periodsField() const { return m_periods; }
    TextField* startField() const { return m_startField; }
    TextField* endField() const { return m_endField; }
    TextArea* topicField() const { return m_topic; }
    QWidget* setupSection() const { return m_setup; }
    QWidget* templateStep() const { return m_step1; }
    Banner* banner() const { return m_banner; }
    LinearProgress* progress() const { return m_progress; }
    StaffButton* templateButton() const { return m_templateButton; }
    StaffButton* chooseDocumentButton() const { return m_chooseDocument; }
    Card* documentCard() const { return m_documentCard; }
    Button* removeDocumentButton() const { return m_removeDocument; }
    QLabel* extrasCount() const { return m_extrasCount; }
    QList<Card*> extraCards() const { return m_extraCards; }
    StaffButton* addFilesButton() const { return m_addFiles; }
    StaffButton* draftButton() const { return m_draft; }
    StaffButton* submitButton() const { return m_submit; }
    StaffButton* retryButton() const { return m_retry; }
    Button* finishLaterButton() const { return m_finishLater; }

    // The page's actions, as its buttons run them.
    void pickStart(QDate day);
    // Stores the day as given; callers that skip the dialog must keep it on or after the start.
    void pickEnd(QDate day);
    QCoro::Task<> chooseStart();
    QCoro::Task<> chooseEnd();
    // Replaces the document only with a file that is not empty and within the size limit.
    QCoro::Task<> chooseDocument();
    QCoro::Task<> addFiles();
    // A path that is not in the list changes nothing.
    void removeExtra(const QString& path);
    QCoro::Task<> downloadTemplate();
    // Starts only if no save is running and the form is complete. The flag chooses between
    // submitting and keeping a draft.
    QCoro::Task<> save(bool submit);
    // Runs the back action; refused while a save runs.
    void goBack();

Q_SIGNALS:
    // The page closed itself: true after a successful save or "Close and finish later".
    void closed(bool result);

private:
    void fillFromExisting();
    // Takes effect once; later calls are ignored.
    void applyTermSession(const TermSession& current);
    void showClasses();
    void showSubjects();
    // Also writes the error texts and reveals the first failing field, so it is more than a query.
    bool validate();
    void showMessage(const QString& text);
    void showDays();
    void showDocument();
    void showExtras();
    // Needs every widget to exist, so it must not run before the constructor has built them all.
    void render();
    void finish(bool result);
    QDate today() const;

    ProviderContainer& m_container;
    std::optional<LessonPlanDetail> m_existing;
    // Shared because a running save holds a second reference beyond the life of the page.
    std::shared_ptr<LessonPlanComposeController> m_controller;

    std::optional<QString> m_className;
    std::optional<QString> m_subject;
    QString m_term;
    int m_week = 1;
    int m_period = 1;
    // Start and end are either missing or valid dates, as unreadable stored text is dropped on
    // loading.
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    std::optional<PickedAttachment> m_document;
    QList<PickedAttachment> m_extras;
    // Set once the term and session have been filled, from a stored plan or from the school's
    // current term.
    bool m_defaultsApplied = false;
    // Guards finish() against closing twice.
    bool m_closed = false;

    PageScaffold* m_scaffold = nullptr;
    LinearProgress* m_progress = nullptr;
    Banner* m_banner = nullptr;
    QWidget* m_setup = nullptr;
    PickerSlot* m_classSlot = nullptr;
    PickerSlot* m_subjectSlot = nullptr;
    DropDown* m_termBox = nullptr;
    DropDown* m_weekBox = nullptr;
    DropDown* m_periodBox = nullptr;
    TextField* m_session = nullptr;
    TextField* m_periods = nullptr;
    TextField* m_startField = nullptr;
    TextField* m_endField = nullptr;
    TextArea* m_topic = nullptr;
    QWidget* m_step1 = nullptr;
    StaffButton* m_templateButton = nullptr;
    StaffButton* m_chooseDocument = nullptr;
    Card* m_documentCard = nullptr;
    ElidedLabel* m_documentName = nullptr;
    QLabel* m_documentSize = nullptr;
    CircularProgress* m_documentSpinner = nullptr;
    Button* m_removeDocument = nullptr;
    QLabel* m_extrasCount = nullptr;
    QVBoxLayout* m_extraList = nullptr;
    // Matches m_extras one to one and is rebuilt with it in showExtras(), so pointers taken from
    // here do not survive a change to the extras.
    QList<Card*> m_extraCards;
    QList<Button*> m_extraRemoves;
    StaffButton* m_addFiles = nullptr;
    QWidget* m_saveActions = nullptr;
    StaffButton* m_draft = nullptr;
    StaffButton* m_submit = nullptr;
    QWidget* m_partialActions = nullptr;
    StaffButton* m_retry = nullptr;
    Button* m_finishLater = nullptr;

    // The subscriptions must be held as members, since their callbacks use the page and should end
    // with it. The third is released early, after the defaults are applied.
    Subscription m_classes;
    Subscription m_subjects;
    Subscription m_termSession;
};

}  // namespace zorvi
