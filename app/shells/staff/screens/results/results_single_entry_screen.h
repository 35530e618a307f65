/*
 * Declares a pane whose state is a set of independent optionals: the chosen class, student and
 * subject, the term and session, and the loaded row can each be absent while others are known.
 * Loading, saving and exporting are coroutines, with one busy flag apiece. Provider watches are
 * held as members, next to the choices and widgets they serve.
 */
#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/assessment/assessment_profile.h"
#include "shells/staff/data/results/result_row.h"
#include "shells/staff/data/results/result_single_controller.h"
#include "shells/staff/data/staff_providers.h"

class QLabel;
class QVBoxLayout;

namespace zorvi {

class Banner;
class Button;
class Card;
class DropDown;
class InlineRetry;
class PickerSlot;
class ProfileFallbackBanner;
class ScoreFieldsPublic;
class TermSessionPages;

// The "Single" pane: one student's scores in one subject for the current term and session, loaded on request,
// edited with the score fields and saved through the outbox; and the CSV report of the student's subjects.
class ResultsSingleEntryScreen : public QWidget {
    Q_OBJECT
public:
    explicit ResultsSingleEntryScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void chooseClass(const QString& className);
    void chooseStudent(qint64 studentId);
    void chooseSubject(const QString& subject);
    // A QCoro task starts running when called and returns to the caller at its first real
    // suspension, so a return from these three does not mean the work is done; await the task for
    // that.
    QCoro::Task<> loadRow();
    QCoro::Task<> save();
    QCoro::Task<> exportStudentReport();

    PickerSlot* classSlot() const { return m_classSlot; }
    PickerSlot* studentSlot() const { return m_studentSlot; }
    PickerSlot* subjectSlot() const { return m_subjectSlot; }
    Button* loadButton() const { return m_load; }
    Button* saveButton() const { return m_save; }
    Button* exportButton() const { return m_export; }
    Card* entryCard() const { return m_entryCard; }
    QString entrySubtitle() const;
    ScoreFieldsPublic* scoreFields() const { return m_fields; }
    Banner* sessionBanner() const { return m_sessionBanner; }
    // Refers to the member itself, so it follows later changes of the row; copy it to keep a
    // state.
    const std::optional<ResultRow>& loadedRow() const { return m_row; }
    bool isExporting() const { return m_exporting; }

private:
    void showTermSession(const AsyncValue<TermSession>& value);
    void showRoster(const AsyncValue<QList<ClassStudent>>& roster);
    void watchClass();
    void setRow(std::optional<ResultRow> row);
    void updateActions();
    AssessmentProfile profile() const;
    QString session() const;
    QString term() const;
    std::optional<ClassStudent> student() const;

    // Held by reference: the container must outlive the screen.
    ProviderContainer& m_container;
    std::optional<QString> m_className;
    std::optional<QString> m_subject;
    std::optional<qint64> m_studentId;
    QList<ClassStudent> m_roster;
    std::optional<TermSession> m_termSession;
    std::optional<ResultRow> m_row;
    bool m_loading = false;
    bool m_exporting = false;
    bool m_saving = false;

    TermSessionPages* m_pages = nullptr;
    Banner* m_sessionBanner = nullptr;
    PickerSlot* m_classSlot = nullptr;
    PickerSlot* m_studentSlot = nullptr;
    PickerSlot* m_subjectSlot = nullptr;
    Button* m_load = nullptr;
    Card* m_entryCard = nullptr;
    QLabel* m_entrySubtitle = nullptr;
    QVBoxLayout* m_entryFields = nullptr;
    ScoreFieldsPublic* m_fields = nullptr;
    // A QPointer turns null by itself when the banner is deleted, so test it before use.
    QPointer<ProfileFallbackBanner> m_profileFallback;
    Button* m_save = nullptr;
    Button* m_export = nullptr;
    // Members are destroyed in reverse order, so the watches go before the choices above. Keep
    // them below: listStaffClasses and listMySubjects capture the optional they are given by
    // reference.
    Subscription m_termWatch;
    Subscription m_classesWatch;
    Subscription m_subjectsWatch;
    Subscription m_rosterWatch;
    Subscription m_profileWatch;
    Subscription m_phaseWatch;
};

}  // namespace zorvi
