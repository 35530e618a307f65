#pragma once

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/admin/appraisal_home_controller.h"
#include "shells/staff/data/staff_models.h"
#include "shells/staff/screens/staff_destinations.h"

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace zorvi {

class Banner;
class Button;
class CircularProgress;
class DropDown;
class LinearProgress;
class TextArea;

// "Appraisal": the appraiser and appraisee pickers, one category's template and score upload at a time, the
// summary of the uploads made here, the appraiser's feedback and the report's generation, which sends it and
// opens it. Draws AppraisalHomeController's state; the app bar's refresh (and F5) reloads the staff list.
class AppraisalHomeScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    explicit AppraisalHomeScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~AppraisalHomeScreen() override;

    std::shared_ptr<AppraisalHomeController> controller() const;
    QCoro::Task<> refresh() override;
    // The buttons' actions, each ending when all it started is over.
    QCoro::Task<> upload();
    QCoro::Task<> generate();
    QCoro::Task<> downloadTemplate();
    void openFactors();

    // The centred text shown instead of the page (term loading, failed or without a session); empty with the page.
    QString placeholderText() const;
    LinearProgress* staffProgress() const { return m_staffProgress; }
    QLabel* staffNote() const { return m_staffNote; }
    DropDown* appraiserPicker() const { return m_appraiser; }
    DropDown* appraiseePicker() const { return m_appraisee; }
    DropDown* categoryPicker() const { return m_category; }
    QLabel* compulsoryNote() const { return m_compulsory; }
    QLabel* segmentScore() const { return m_segmentScore; }
    Button* templateButton() const { return m_template; }
    Button* uploadButton() const { return m_upload; }
    Button* factorsButton() const { return m_factors; }
    QWidget* summaryCard() const { return m_summary; }
    // The summary's texts, top to bottom (empty-summary note, or heading, tiles, rating and breakdown lines).
    QStringList summaryTexts() const;
    TextArea* commentField() const { return m_comment; }
    TextArea* recommendationsField() const { return m_recommendations; }
    Banner* banner() const { return m_banner; }
    Button* generateButton() const { return m_generate; }

private:
    void showTerm(const AsyncValue<TermSession>& term);
    void showStaff(const AsyncValue<QList<ActiveStaff>>& staff);
    void showState(const AppraisalHomeState& state);
    void showSummary(const AppraisalHomeState& state);
    // After an upload or report asked for: the focus to the appraiser or appraisee not chosen, if any.
    void mendPair();
    std::optional<TermSession> term() const;

    ProviderContainer& m_container;
    QStackedWidget* m_pages = nullptr;
    CircularProgress* m_termSpinner = nullptr;
    QLabel* m_termText = nullptr;
    QLabel* m_termCard = nullptr;
    Button* m_factors = nullptr;
    LinearProgress* m_staffProgress = nullptr;
    QLabel* m_staffNote = nullptr;
    QWidget* m_pickers = nullptr;
    DropDown* m_appraiser = nullptr;
    DropDown* m_appraisee = nullptr;
    QList<ActiveStaff> m_staff;
    DropDown* m_category = nullptr;
    QLabel* m_compulsory = nullptr;
    QLabel* m_sectionName = nullptr;
    QLabel* m_segmentScore = nullptr;
    Button* m_template = nullptr;
    Button* m_upload = nullptr;
    QWidget* m_summary = nullptr;
    QVBoxLayout* m_summaryLayout = nullptr;
    std::optional<AppraisalHomeState> m_summaryFor;
    TextArea* m_comment = nullptr;
    TextArea* m_recommendations = nullptr;
    Banner* m_banner = nullptr;
    int m_messagesShown = 0;
    Button* m_generate = nullptr;
    CircularProgress* m_generating = nullptr;
    Subscription m_termSub;
    Subscription m_staffSub;
    Subscription m_stateSub;
};

}  // namespace zorvi
