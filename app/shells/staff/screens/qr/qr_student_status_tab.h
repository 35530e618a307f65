#pragma once

#include <QCoroTask>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/qr/qr_records.h"

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace zorvi {

class AsyncPager;
class Button;
class Card;
class QrStudentPicker;
class StatusPill;
class WriteWarning;

// The QR screen's per-student tab: pick a student, see that student's code record (generation, delivery,
// retries, pending failure) and resend the code, save and open its image, or delete it after a confirmation.
class QrStudentStatusTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTwoColumnWidth = 900;
    static constexpr QLatin1StringView kImageFolder{"qr_codes"};

    enum class Area { Intro, Loading, Failed, Shown };

    explicit QrStudentStatusTab(ProviderContainer& container, QWidget* parent = nullptr);

    QrStudentPicker* picker() const { return m_picker; }
    std::optional<qint64> shownStudent() const { return m_shown; }
    bool isBusy() const { return m_busy; }
    bool isDeleteConfirmationOpen() const { return m_confirming; }
    Area area() const;
    bool isSideBySide() const { return m_sideBySide; }

    Button* checkButton() const { return m_check; }
    QLabel* errorText() const { return m_errorText; }
    Button* tryAgainButton() const { return m_tryAgain; }
    Card* statusCard() const { return m_statusCard; }
    StatusPill* statusChip() const { return m_chip; }
    // The status card's value for a label ("Generated", "Sent at", "Retries", "Failure"); empty when absent.
    QString detail(const QString& label) const;
    Button* resendButton() const { return m_resend; }
    Button* downloadButton() const { return m_download; }
    Button* deleteButton() const { return m_delete; }
    Button* confirmDeleteButton() const { return m_confirmDelete; }
    Button* cancelDeleteButton() const { return m_cancelDelete; }
    // Over the record: a resend or deletion that may have been made, until the next one or another student.
    WriteWarning* writeWarning() const { return m_warning; }

    void checkStatus();
    void openDeleteConfirmation();
    void closeDeleteConfirmation();
    QCoro::Task<> resend();
    QCoro::Task<> download();
    QCoro::Task<> deleteCode();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setShown(std::optional<qint64> studentId);
    void showRecord(const AsyncValue<QrStudentStatus>& value);
    void fillCard(const QrStudentStatus& status);
    void updateControls();
    void placeColumns(bool force);

    ProviderContainer& m_container;
    std::optional<qint64> m_shown;
    bool m_busy = false;
    bool m_confirming = false;
    bool m_sideBySide = false;
    Subscription m_statusSubscription;

    QGridLayout* m_grid = nullptr;
    Card* m_pickerCard = nullptr;
    QrStudentPicker* m_picker = nullptr;
    Button* m_check = nullptr;
    QWidget* m_areaColumn = nullptr;
    WriteWarning* m_warning = nullptr;
    AsyncPager* m_area = nullptr;
    QLabel* m_errorText = nullptr;
    Button* m_tryAgain = nullptr;
    Card* m_statusCard = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_classLine = nullptr;
    StatusPill* m_chip = nullptr;
    QWidget* m_details = nullptr;
    QWidget* m_actions = nullptr;
    Button* m_resend = nullptr;
    Button* m_download = nullptr;
    Button* m_delete = nullptr;
    QWidget* m_confirmation = nullptr;
    Button* m_confirmDelete = nullptr;
    Button* m_cancelDelete = nullptr;
};

}  // namespace zorvi
