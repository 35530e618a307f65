/*
 * Fetches the report of one notification and hands its bytes to the document opener, with the
 * button itself showing the progress. A click calls open(), which switches to the busy look, waits
 * for the download and the opener, reports a failure and switches back. The m_opening flag guards
 * against a second run.
 */
#include "core/notifications/widgets/notification_report_button.h"

#include <QPointer>

#include "core/notifications/notification_providers.h"
#include "core/ui/snack_bar_host.h"
#include "shells/shared/utils/document_opener.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

const QString kLabel = u"Open appraisal report"_s;

}  // namespace

NotificationReportButton::NotificationReportButton(ProviderContainer& container, AppNotification notification,
                                                   QWidget* parent)
    : Button(u"picture_as_pdf"_s, kLabel, Variant::Filled, parent),
      m_container(container),
      m_notification(std::move(notification)) {
    setObjectName(u"reportButton"_s);
    connect(this, &QPushButton::clicked, this, [this] { open(); });
}

void NotificationReportButton::setOpening(bool opening) {
    m_opening = opening;
    setBusy(opening);
    setEnabled(!opening);
    setText(opening ? u"Opening…"_s : kLabel);
}

QCoro::Task<> NotificationReportButton::open() {
    QPointer<NotificationReportButton> self(this);
    if (m_opening) {
        co_return;
    }
    setOpening(true);
    // This pointer and the file name are copied into the coroutine, so the code after the download
    // does not need the button for them.
    ProviderContainer* container = &m_container;
    const auto repository = container->read(notificationRepositoryProvider);
    const QString fileName = m_notification.reportFile().value_or(u"appraisal_report.pdf"_s);

    std::optional<QString> failure;
    try {
        ApiResult<QByteArray> report = co_await repository->fetchReport(m_notification.id);
        if (report.hasError()) {
            failure = report.error().message();
        } else if (self && isVisible()) {
            co_await openBytes(self, container, std::move(report).data(), fileName);
        }
    } catch (const std::exception& e) {
        failure = u"Could not open the report: "_s + QString::fromUtf8(e.what());
    }
    // Asked again, since the button can also go away while the opener is being waited for.
    if (!self) {
        co_return;
    }
    if (failure && isVisible()) {
        if (SnackBarHost* host = SnackBarHost::of(this)) {
            host->hideCurrent();
            host->showMessage(*failure);
        }
    }
    setOpening(false);
    Q_EMIT finished();
}

}  // namespace zorvi
