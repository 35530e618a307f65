#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "core/notifications/app_notification.h"
#include "core/ui/bottom_sheet.h"

class QLabel;

namespace zorvi {

class Button;
class NotificationAttachments;
class NotificationReportButton;
class ProviderContainer;

// One notification in full, in a bottom sheet (at most 85 % of the window's height, scrolling when longer):
// the category icon, the title ("Notification" when empty) and its time; the text ("No further details."
// when empty); the attachments of a broadcast (with a broadcast id and at least one file); the report
// button of an appraisal report; the deep link's button when there is one; and "Close".
class NotificationDetailSheet : public BottomSheet {
    Q_OBJECT
public:
    // The result the sheet closes with when its action button was pressed.
    static constexpr int kActionResult = 2;

    // actionLabel: the text of the action button, or nothing for no button.
    NotificationDetailSheet(QWidget* parent, ProviderContainer& container, const AppNotification& notification,
                            std::optional<QString> actionLabel);

    QString titleText() const;
    QString timeText() const;
    QString bodyText() const;
    NotificationAttachments* attachments() const { return m_attachments; }
    NotificationReportButton* reportButton() const { return m_report; }
    Button* actionButton() const { return m_action; }
    Button* closeButton() const { return m_close; }

private:
    QLabel* m_title = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_body = nullptr;
    NotificationAttachments* m_attachments = nullptr;
    NotificationReportButton* m_report = nullptr;
    Button* m_action = nullptr;
    Button* m_close = nullptr;
};

// Opens the sheet over context's window and completes when it closes. When action is given, its button
// (label, or "Open" without one) closes the sheet and then runs it.
QCoro::Task<> showNotificationDetail(QWidget* context, ProviderContainer* container, AppNotification notification,
                                     std::function<void()> action = {}, std::optional<QString> label = std::nullopt);

}  // namespace zorvi
