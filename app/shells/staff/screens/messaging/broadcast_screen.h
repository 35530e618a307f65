/*
 * Declares the screen that holds a broadcast's form, its picked files and the outcome of a send.
 * The getters hand out child widgets as plain pointers, while the picked files and the last result
 * are handed out as copies, so a caller changes them only through the screen's own actions. Both
 * actions that may take time return tasks, which lets a caller await their end.
 */
#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/messaging/broadcast_records.h"

class QLabel;
class QVBoxLayout;

namespace zorvi {

class Banner;
class Card;
class DropDown;
class IconButton;
class PermissionGate;
class StaffButton;
class TextArea;
class TextField;

// Composes a broadcast (title, message, audience, up to ten files) and sends it at once in one upload; the
// server's report shows in a card. Nothing is queued: without a network the send fails with its message.
class BroadcastScreen : public QWidget {
    Q_OBJECT
public:
    // The limit is public and compile-time, so code outside the class can use the same number.
    static constexpr int kMaxFiles = 10;

    explicit BroadcastScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QList<PickedBroadcastFile> files() const { return m_files; }
    bool isSending() const { return m_sending; }
    // Empty until a result has been stored; test it before reading.
    std::optional<BroadcastResult> lastResult() const { return m_result; }

    TextField* titleField() const { return m_title; }
    TextArea* messageField() const { return m_message; }
    DropDown* targetPicker() const { return m_target; }
    TextField* departmentField() const { return m_department; }
    TextField* cadreField() const { return m_cadre; }
    Banner* errorBanner() const { return m_error; }
    Banner* classBanner() const { return m_classNote; }
    Card* resultCard() const { return m_resultCard; }
    QLabel* fileCounter() const { return m_counter; }
    QList<IconButton*> removeButtons() const { return m_removeButtons; }
    StaffButton* addFilesButton() const { return m_addFiles; }
    StaffButton* sendButton() const { return m_send; }
    QLabel* deniedText() const;

    // The "Add files" and "Send broadcast" actions.
    QCoro::Task<> addFiles();
    QCoro::Task<> send();
    // The path is the key that names the file to drop.
    void removeFile(const QString& path);

private:
    void showTarget();
    void showFiles();
    void showResult();
    void showError(const QString& text);
    void updateEnabled();

    // Held by reference, so the container must outlive the screen.
    ProviderContainer& m_container;
    QList<PickedBroadcastFile> m_files;
    bool m_sending = false;
    std::optional<BroadcastResult> m_result;

    PermissionGate* m_gate = nullptr;
    Banner* m_error = nullptr;
    Card* m_resultCard = nullptr;
    TextField* m_title = nullptr;
    TextArea* m_message = nullptr;
    DropDown* m_target = nullptr;
    Banner* m_classNote = nullptr;
    TextField* m_department = nullptr;
    TextField* m_cadre = nullptr;
    QLabel* m_counter = nullptr;
    QVBoxLayout* m_fileList = nullptr;
    QList<QWidget*> m_fileCards;
    QList<IconButton*> m_removeButtons;
    StaffButton* m_addFiles = nullptr;
    StaffButton* m_send = nullptr;
    // Declared last and so destroyed first, before the fields above and before QWidget deletes its
    // child widgets.
    Subscription m_gateSubscription;
};

}  // namespace zorvi
