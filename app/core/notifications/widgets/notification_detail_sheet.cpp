/*
 * Builds the sheet for one notification from top to bottom in the constructor, leaving out the
 * parts the notification has no data for, and offers a coroutine that shows it and waits for its
 * end. The sheet never runs the action itself: its button only closes it with a special result
 * code, and showNotificationDetail() compares that code and calls the action afterwards. The
 * attachment list and the report button do their own loading.
 */
#include "core/notifications/widgets/notification_detail_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/notifications/notification_texts.h"
#include "core/notifications/widgets/notification_attachments.h"
#include "core/notifications/widgets/notification_report_button.h"
#include "core/notifications/widgets/notification_style.h"
#include "core/ui/button.h"
#include "core/ui/fit_scroll_area.h"
#include "core/ui/icon_label.h"
#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Plain text is forced because a QLabel otherwise guesses the format: a body such as "<b>Hi</b>"
// would be drawn as bold text instead of being shown as it was written.
QLabel* selectable(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

}  // namespace

NotificationDetailSheet::NotificationDetailSheet(QWidget* parent, ProviderContainer& container,
                                                 const AppNotification& notification,
                                                 std::optional<QString> actionLabel)
    : BottomSheet(parent) {
    setObjectName(u"NotificationDetailSheet"_s);
    setMaxHeightFraction(0.85);
    setDraggable(true);
    const ColorScheme& c = Theme::colors();

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    const NotificationStyle style = notificationStyleFor(notification.category);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* icon = new IconLabel(style.iconName, style.color, 22);
    icon->setBackground(Theme::withAlpha(style.color, 0.12), 40, 10);
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(2);
    m_title = selectable(Theme::label(notification.title.isEmpty() ? u"Notification"_s : notification.title,
                                      TextStyle::TitleMedium, c.onSurface));
    // Starts from the label's own font, so only the weight changes and the size of the text style
    // is kept.
    QFont bold = m_title->font();
    bold.setWeight(QFont::Bold);
    m_title->setFont(bold);
    m_title->setObjectName(u"sheetTitle"_s);
    heading->addWidget(m_title);
    m_time = Theme::label(notificationFullTimeText(notification.createdAt), TextStyle::BodySmall, c.onSurfaceVariant);
    m_time->setObjectName(u"sheetTime"_s);
    // Hidden when the notification has no usable time, so that no blank line is left under the
    // title.
    m_time->setVisible(!m_time->text().isEmpty());
    heading->addWidget(m_time);
    header->addLayout(heading, 1);
    column->addLayout(header);

    // Trimmed before the test, so a body of only spaces or line breaks counts as empty. The
    // placeholder that replaces it is not selectable.
    const QString body = notification.body.value_or(QString()).trimmed();
    m_body = body.isEmpty() ? Theme::label(u"No further details."_s, TextStyle::BodyMedium, c.onSurfaceVariant)
                            : selectable(Theme::label(body, TextStyle::BodyMedium, c.onSurface));
    m_body->setObjectName(u"sheetBody"_s);
    column->addWidget(m_body);

    // The attachments, the report button and the action button are created only under their
    // conditions; otherwise the member stays null and so does what its getter returns.
    if (const std::optional<qint64> broadcast = notification.broadcastId();
        broadcast && notification.mediaCount() >= 1) {
        column->addWidget(Theme::label(u"Attachments"_s, TextStyle::TitleSmall, c.onSurface));
        m_attachments = new NotificationAttachments(container, *broadcast);
        column->addWidget(m_attachments);
    }
    if (notification.reportFile()) {
        m_report = new NotificationReportButton(container, notification);
        column->addWidget(m_report);
    }
    if (actionLabel) {
        m_action = new Button(u"open_in_new"_s, *actionLabel, Button::Variant::Tonal);
        m_action->setObjectName(u"actionButton"_s);
        // The code 2 differs from QDialog's own Rejected (0) and Accepted (1), so closing the
        // sheet in another way is not mistaken for the action.
        connect(m_action, &QPushButton::clicked, this, [this] { done(kActionResult); });
        column->addWidget(m_action);
    }
    // Only the content scrolls. The close button is added to the outer layout below it and stays
    // in reach however long the body is.
    contentLayout()->addWidget(new FitScrollArea(content), 1);

    m_close = new Button(u"Close"_s, Button::Variant::Text);
    m_close->setObjectName(u"closeButton"_s);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    contentLayout()->addWidget(m_close, 0, Qt::AlignRight);
}

QString NotificationDetailSheet::titleText() const {
    return m_title->text();
}

QString NotificationDetailSheet::timeText() const {
    return m_time->text();
}

QString NotificationDetailSheet::bodyText() const {
    return m_body->text();
}

// The notification, action and label are taken by value, as the coroutine lives on after the
// caller has returned. The two pointers are used only before the wait.
QCoro::Task<> showNotificationDetail(QWidget* context, ProviderContainer* container, AppNotification notification,
                                     std::function<void()> action, std::optional<QString> label) {
    if (!context || !container) {
        co_return;
    }
    std::optional<QString> actionLabel;
    // A label given without an action is ignored: the sheet then gets no button.
    if (action) {
        actionLabel = label.value_or(u"Open"_s);
    }
    auto* sheet = new NotificationDetailSheet(context, *container, notification, std::move(actionLabel));
    const int result = co_await showModal(sheet);
    // Runs after the wait, when the sheet has closed, so an action that changes the page does not
    // do so beneath an open sheet.
    if (result == NotificationDetailSheet::kActionResult && action) {
        action();
    }
}

}  // namespace zorvi
