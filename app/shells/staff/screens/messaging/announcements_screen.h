#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/messaging/staff_announcement.h"

class QLabel;

namespace zorvi {

class DropDown;
class InlineRetry;
class LinearProgress;
class SegmentedButton;
class PermissionGate;
class StaffButton;
class TextArea;
class TextField;
class WriteWarning;

// Publishing a new school announcement or editing one. Anyone holding either announcement permission may use
// both modes (the server decides). A failed publish keeps its request id until the texts change, so pressing
// "Publish" again sends the same "client_request_id". One that may have been made is told on the form until the
// next press or another mode.
class AnnouncementsScreen : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Create, Edit };

    explicit AnnouncementsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    std::optional<qint64> chosenId() const { return m_chosenId; }
    bool isSubmitting() const { return m_submitting; }
    std::optional<QString> pendingRequestId() const { return m_pendingRequestId; }

    SegmentedButton* modeSwitch() const { return m_modeSwitch; }
    DropDown* picker() const { return m_picker; }
    InlineRetry* pickerError() const { return m_pickerError; }
    QLabel* pickerEmpty() const { return m_pickerEmpty; }
    TextField* titleField() const { return m_title; }
    TextArea* messageField() const { return m_message; }
    StaffButton* submitButton() const { return m_submit; }
    WriteWarning* writeWarning() const { return m_warning; }
    QLabel* deniedText() const;

    // The main button's action.
    QCoro::Task<> submit();

private:
    void showGate(bool allowed);
    void showList(const AsyncValue<QList<StaffAnnouncement>>& list);
    void pick(int index);
    void updateEnabled();
    void showSnack(const QString& text);

    ProviderContainer& m_container;
    Mode m_mode = Mode::Create;
    std::optional<qint64> m_chosenId;
    std::optional<QString> m_pendingRequestId;
    bool m_submitting = false;
    QList<StaffAnnouncement> m_listed;

    PermissionGate* m_gate = nullptr;
    SegmentedButton* m_modeSwitch = nullptr;
    QWidget* m_pickerBox = nullptr;
    LinearProgress* m_pickerLoading = nullptr;
    InlineRetry* m_pickerError = nullptr;
    QLabel* m_pickerEmpty = nullptr;
    DropDown* m_picker = nullptr;
    TextField* m_title = nullptr;
    TextArea* m_message = nullptr;
    WriteWarning* m_warning = nullptr;
    StaffButton* m_submit = nullptr;
    Subscription m_gateSubscription;
    Subscription m_listSubscription;
};

}  // namespace zorvi
