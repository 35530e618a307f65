#pragma once

#include <QCoroTask>

#include "core/notifications/app_notification.h"
#include "core/ui/button.h"

namespace zorvi {

class ProviderContainer;

// "Open appraisal report" in the sheet of an appraisal-report notification: fetches the report's PDF and
// opens it through the document opener (saved under the notification's report file name, or
// "appraisal_report.pdf"). One download at a time: meanwhile it reads "Opening…", spins and is disabled.
class NotificationReportButton : public Button {
    Q_OBJECT
public:
    NotificationReportButton(ProviderContainer& container, AppNotification notification, QWidget* parent = nullptr);

    bool isOpening() const { return m_opening; }
    QCoro::Task<> open();

Q_SIGNALS:
    void finished();

private:
    void setOpening(bool opening);

    ProviderContainer& m_container;
    AppNotification m_notification;
    bool m_opening = false;
};

}  // namespace zorvi
