#pragma once

#include <QWidget>
#include <optional>

#include "core/api/term_session.h"
#include "core/providers/provider_container.h"
#include "shells/staff/data/finance/fee_records.h"
#include "shells/staff/screens/staff_destinations.h"

class QGridLayout;
class QLabel;

namespace zorvi {

class Banner;
class Button;
class FeePaymentFields;
class FeeStudentPicker;
class LinearProgress;
class StaffButton;
class StatusPill;
class TermSessionPages;

// The "Update Fee" tab: loads the chosen student's last fee record of the current term and session and sends
// only the fields changed on it, or deletes it. A failed load shows its own message, so a lost connection is
// never taken for "no payment yet"; only an empty list says no record was found.
class UpdateFeeScreen : public QWidget, public StaffRefreshable {
    Q_OBJECT
public:
    static constexpr int kTwoColumnWidth = 900;
    static constexpr int kFigureRowWidth = 640;
    static constexpr QLatin1StringView kNoRecord{"No fee record found for this student in the current term."};

    explicit UpdateFeeScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~UpdateFeeScreen() override;

    // Reloads the class list (and a failed roster) and the payment methods.
    QCoro::Task<> refresh() override;
    // Reads the chosen student's record. A notice given (a write that may have been made) stays in the banner whatever
    // the read finds, and the record shown stays on screen, its form disabled, until the read brings the server's: a
    // read that fails keeps it with what was typed. With keepTyped the fields keep what was typed over the record read.
    QCoro::Task<> load(QString notice = {}, bool keepTyped = false);
    QCoro::Task<> save();
    QCoro::Task<> remove();

    std::optional<FeeRecord> record() const { return m_record; }
    bool isBusy() const { return m_saving || m_deleting; }

    FeeStudentPicker* picker() const { return m_picker; }
    LinearProgress* loadingBar() const { return m_loadingBar; }
    Button* loadButton() const { return m_load; }
    QWidget* recordCards() const { return m_cards; }
    QLabel* figure(int index) const { return m_figures.value(index); }
    StatusPill* statusChip() const { return m_status; }
    FeePaymentFields* payment() const { return m_payment; }
    Banner* errorBanner() const { return m_error; }
    Button* deleteButton() const { return m_delete; }
    StaffButton* saveButton() const { return m_save; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildSelection();
    QWidget* buildCards();
    QCoro::Task<> reloadUnderWarning(bool keepTyped);
    void showRecord();
    void fillFrom(const FeeRecord& record);
    void updateControls();
    void setError(const QString& text);
    void placeColumns();
    void placeFigures();

    ProviderContainer& m_container;
    std::optional<TermSession> m_period;
    std::optional<FeeRecord> m_record;
    bool m_loading = false;
    bool m_saving = false;
    bool m_deleting = false;
    quint64 m_read = 0;  // the latest load; older replies are dropped
    bool m_twoColumns = false;
    bool m_figuresInRow = false;

    TermSessionPages* m_pages = nullptr;
    QGridLayout* m_grid = nullptr;
    QWidget* m_selection = nullptr;
    FeeStudentPicker* m_picker = nullptr;
    LinearProgress* m_loadingBar = nullptr;
    Button* m_load = nullptr;
    QWidget* m_cards = nullptr;
    QGridLayout* m_figureGrid = nullptr;
    QList<QWidget*> m_figureBoxes;
    QList<QLabel*> m_figures;
    StatusPill* m_status = nullptr;
    FeePaymentFields* m_payment = nullptr;
    Banner* m_error = nullptr;
    QWidget* m_actions = nullptr;
    Button* m_delete = nullptr;
    StaffButton* m_save = nullptr;
    Subscription m_termSession;
};

}  // namespace zorvi
