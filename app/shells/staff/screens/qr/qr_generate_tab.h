#pragma once

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/qr/qr_records.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class QVBoxLayout;

namespace zorvi {

class Banner;
class Button;
class Card;
class Chip;
class IconButton;
class QrStudentPicker;
class StaffButton;

// Which students a generate request is for.
enum class QrGenerateScope { all, specific };

// The QR screen's generate tab: asks the server to generate codes and send each to the parent, for every
// active student or for a hand-picked list, optionally only where an earlier delivery failed; then shows the
// counts and each student's outcome, which can be copied as CSV. Its state lives only while it is shown.
class QrGenerateTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTwoColumnWidth = 900;

    struct PickedStudent {
        qint64 id = 0;
        QString name;
        // The same student, whatever the name.
        bool operator==(const PickedStudent& other) const { return id == other.id; }
    };

    explicit QrGenerateTab(ProviderContainer& container, QWidget* parent = nullptr);

    void setScope(QrGenerateScope scope);
    QrGenerateScope scope() const { return m_scope; }
    QList<PickedStudent> pickedList() const { return m_picked; }
    bool isBusy() const { return m_busy; }
    std::optional<QrGenerateResult> lastResult() const { return m_result; }
    bool isSideBySide() const { return m_sideBySide; }

    // Adds the student picked in the picker to the list.
    void addPicked();
    void removePicked(qint64 studentId);
    void clearPicked();
    QCoro::Task<> generate();
    void copyCsv();
    void dismissResult();

    QrStudentPicker* picker() const { return m_picker; }
    QRadioButton* allOption() const { return m_all; }
    QRadioButton* specificOption() const { return m_specific; }
    Card* pickerCard() const { return m_pickerCard; }
    Button* addButton() const { return m_add; }
    Button* clearAllButton() const { return m_clearAll; }
    QLabel* selectedLine() const { return m_selectedLine; }
    QList<Chip*> chips() const { return m_chips; }
    Banner* pickerError() const { return m_pickerError; }
    QCheckBox* resendFailedSwitch() const { return m_resendFailed; }
    StaffButton* generateButton() const { return m_generate; }
    Banner* generateError() const { return m_generateError; }
    Card* resultCard() const { return m_resultCard; }
    IconButton* dismissButton() const { return m_dismiss; }
    Button* csvButton() const;
    // The result card's per-student rows, each as "<name>|<second line>|<error>|<status icon>".
    QStringList resultRows() const;
    // The figure and colour of the result tile with this label ("Generated", "Sent", "Failed").
    QString resultTileValue(const QString& label) const;
    QColor resultTileColor(const QString& label) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPicked();
    void showPickerError(const std::optional<QString>& error);
    void showGenerateError(const std::optional<QString>& error);
    void showResult();
    void updateControls();
    // Form and result card side by side when there is room for both, else the card below the form.
    void placeColumns(bool force);

    ProviderContainer& m_container;
    QrGenerateScope m_scope = QrGenerateScope::all;
    QList<PickedStudent> m_picked;
    bool m_busy = false;
    std::optional<QrGenerateResult> m_result;
    bool m_sideBySide = false;

    QGridLayout* m_grid = nullptr;
    QWidget* m_form = nullptr;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_specific = nullptr;
    Card* m_pickerCard = nullptr;
    QrStudentPicker* m_picker = nullptr;
    Button* m_add = nullptr;
    QWidget* m_pickedSection = nullptr;
    QLabel* m_selectedLine = nullptr;
    Button* m_clearAll = nullptr;
    QWidget* m_chipBox = nullptr;
    QList<Chip*> m_chips;
    Banner* m_pickerError = nullptr;
    QCheckBox* m_resendFailed = nullptr;
    StaffButton* m_generate = nullptr;
    Banner* m_generateError = nullptr;
    Card* m_resultCard = nullptr;
    IconButton* m_dismiss = nullptr;
};

}  // namespace zorvi
