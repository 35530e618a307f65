/*
 * Lists the QR deliveries that failed and offers three actions on the queue: retry, generate anew
 * and clear. Values from qrFailedDeliveriesProvider reach show() and then showQueue(), which keeps
 * the rows in m_queue, recounts them, rewrites the texts and rebuilds the cards. The actions share
 * the m_busy lock and run through runQrBulkAction, which invalidates the provider when something
 * may have changed, so the list is renewed by the listener and not by the actions. Clearing asks
 * for confirmation first, and the state has to be tested again after that wait.
 */
#include "shells/staff/screens/qr/qr_failed_tab.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ui/alert_dialog.h"
#include "core/ui/card.h"
#include "core/ui/empty_state.h"
#include "core/ui/icon_label.h"
#include "core/ui/status_pill.h"
#include "core/ui/theme.h"
#include "core/ui/write_warning.h"
#include "shells/staff/data/qr/qr_summaries.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/qr/qr_bulk_action.h"
#include "shells/staff/screens/qr/qr_pieces.h"
#include "shells/staff/widgets/staff_button.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Just 1 takes the singular: 1 gives "1 delivery", while 0 and 2 give "0 deliveries" and "2
// deliveries".
QString plural(qsizetype n, const QString& one, const QString& many) {
    return QString::number(n) + u' ' + (n == 1 ? one : many);
}

// Trimmed server time, or "—" when nothing is left.
QString timeText(const QString& stamp) {
    const QString trimmed = stamp.trimmed();
    return trimmed.isEmpty() ? u"—"_s : trimmed;
}

// The chip uses the same isRetryable() test as the count in showQueue(), so the number on the
// retry button agrees with the number of "Retryable" chips.
Card* rowCard(const QrFailedDelivery& row) {
    auto* card = new Card(Card::Style::Outlined);
    card->setObjectName(u"failedRow"_s);
    auto* top = new QHBoxLayout;
    auto* name = Theme::label(row.studentName, TextStyle::TitleSmall);
    name->setObjectName(u"studentName"_s);
    top->addWidget(name, 1);
    auto* chip = isRetryable(row) ? new StatusPill(u"Retryable"_s, StatusPill::Tone::Primary)
                                  : new StatusPill(u"No parent"_s, StatusPill::Tone::Neutral);
    chip->setObjectName(u"rowChip"_s);
    // Aligned to the top so that the chip stays beside the first line when a long name takes
    // several.
    top->addWidget(chip, 0, Qt::AlignTop);
    card->contentLayout()->addLayout(top);
    card->contentLayout()->addWidget(Theme::label(row.className + u" · ID "_s + QString::number(row.studentId),
                                                  TextStyle::BodySmall, Theme::colors().onSurfaceVariant));
    QGridLayout* details = detailGrid();
    addDetailLine(details, u"Parent"_s, parentLabel(row));
    addDetailLine(details, u"Reason"_s, row.failureReason);
    addDetailLine(details, u"Failed at"_s, timeText(row.failedAt));
    // The line is left out for a row that was never retried. The time of the last retry is
    // optional on its own, so 2 retries read either "2" or "2 · last " followed by the time.
    if (row.retryCount > 0) {
        QString retries = QString::number(row.retryCount);
        if (row.lastRetryAt) {
            retries += u" · last "_s + timeText(*row.lastRetryAt);
        }
        addDetailLine(details, u"Retries"_s, retries);
    }
    card->contentLayout()->addLayout(details);
    return card;
}

}  // namespace

QrFailedTab::QrFailedTab(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container) {
    setObjectName(u"QrFailedTab"_s);
    m_error = new EmptyState(u"error_outline"_s, u"Could not load failed deliveries."_s);
    m_error->setAction(u"Retry"_s);
    connect(m_error, &EmptyState::actionTriggered, this,
            [this] { m_container.invalidate(qrFailedDeliveriesProvider); });
    // The error view sits in a scroll area so that it can still be reached in a low window. Being
    // resizable lets it fill the area when there is room. m_error stays the view itself, for the
    // pager and errorView().
    auto* errorScroll = new QScrollArea;
    errorScroll->setWidgetResizable(true);
    errorScroll->setFrameShape(QFrame::NoFrame);
    errorScroll->setWidget(m_error);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(staffPagePadding());
    column->setSpacing(12);

    auto* intro = new Card(Card::Style::Filled);
    m_introTitle = Theme::label(QString(), TextStyle::TitleMedium);
    m_introTitle->setObjectName(u"introTitle"_s);
    intro->contentLayout()->addWidget(m_introTitle);
    intro->contentLayout()->addWidget(Theme::label(
        u"These QR codes could not be delivered to a parent. Rows without a parent recorded cannot be retried until "
        u"a parent is registered for the student. A parent who has not signed in to the app on any phone can be "
        u"retried once they sign in."_s,
        TextStyle::BodyMedium, Theme::colors().onSurfaceVariant));
    column->addWidget(intro);

    // This block and m_actions below are both built once; showQueue() then shows exactly one of
    // them, depending on whether the queue has rows.
    m_nothing = new QWidget;
    auto* nothing = new QVBoxLayout(m_nothing);
    nothing->setContentsMargins(0, 24, 0, 24);
    nothing->setSpacing(8);
    nothing->addWidget(new IconLabel(u"check_circle"_s, Theme::colors().success, 48), 0, Qt::AlignHCenter);
    auto* nothingTitle = Theme::label(u"Nothing to retry"_s, TextStyle::TitleMedium);
    nothingTitle->setAlignment(Qt::AlignCenter);
    nothing->addWidget(nothingTitle);
    auto* nothingLine = Theme::label(u"Every QR code that was sent reached its parent."_s, TextStyle::BodyMedium,
                                     Theme::colors().onSurfaceVariant);
    nothingLine->setAlignment(Qt::AlignCenter);
    nothing->addWidget(nothingLine);
    column->addWidget(m_nothing);

    m_actions = new QWidget;
    auto* actions = new QVBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(10);
    // Made without a text, because the text holds the number of retryable rows and is written by
    // showQueue().
    m_retry = new StaffButton(QString(), u"refresh"_s, true);
    m_retry->setObjectName(u"retryDeliveriesButton"_s);
    connect(m_retry, &QPushButton::clicked, this, [this] { retryDeliveries(); });
    actions->addWidget(m_retry);
    m_noParent = Theme::label(QString(), TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    m_noParent->setObjectName(u"noParentLine"_s);
    actions->addWidget(m_noParent);
    m_generate = new StaffButton(u"Generate new QR for failed students"_s, u"qr_code"_s, false);
    m_generate->setObjectName(u"generateForQueueButton"_s);
    connect(m_generate, &QPushButton::clicked, this, [this] { generateForQueue(); });
    actions->addWidget(m_generate);
    m_clear = new StaffButton(u"Clear all failed records"_s, u"cleaning_services"_s, false);
    m_clear->setObjectName(u"clearQueueButton"_s);
    m_clear->setVariant(Button::Variant::OutlinedDanger);
    connect(m_clear, &QPushButton::clicked, this, [this] { clearQueue(); });
    actions->addWidget(m_clear);
    column->addWidget(m_actions);

    auto* rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(10);
    column->addWidget(rows);
    column->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = qrPager(m_error, errorScroll, content);
    // Over the pages whatever they show: an action that may have been made reads them again.
    m_warning = new WriteWarning;
    m_warning->setObjectName(u"qrWriteWarning"_s);
    outer->addWidget(m_warning->over(m_pages, {16, 16, 16, 0}));

    // Listening comes last because show() reaches the labels, sections, rows layout and pager made
    // above.
    m_subscription = container.listen(
        qrFailedDeliveriesProvider, [this](const AsyncValue<QList<QrFailedDelivery>>& next) { show(next); }, true);
}

// The queue is laid out before the pager gets the value, so the page is ready when it is turned
// to. Without a value the former rows and m_queue are kept.
void QrFailedTab::show(const AsyncValue<QList<QrFailedDelivery>>& value) {
    if (value.hasValue()) {
        showQueue(value.value());
    }
    m_pages->show(value);
}

void QrFailedTab::showQueue(const QList<QrFailedDelivery>& rows) {
    // Kept for generateForQueue(), which takes its student ids from here.
    m_queue = rows;
    const qsizetype n = rows.size();
    // k counts the retryable rows and m the rest. With 5 rows of which 3 are retryable, the title
    // says "5 pending failed deliveries", the button "Retry 3 deliveries" and the line below it "2
    // of these have no parent registered…".
    const qsizetype k =
        std::count_if(rows.cbegin(), rows.cend(), [](const QrFailedDelivery& row) { return isRetryable(row); });
    const qsizetype m = n - k;
    m_introTitle->setText(n == 0 ? u"No failed deliveries"_s
                                 : plural(n, u"pending failed delivery"_s, u"pending failed deliveries"_s));
    m_nothing->setVisible(n == 0);
    m_actions->setVisible(n > 0);
    m_retry->setText(k == 0 ? u"No retryable deliveries"_s : u"Retry "_s + plural(k, u"delivery"_s, u"deliveries"_s));
    // Hidden when m is 0, so the text written next is not seen in that case.
    m_noParent->setVisible(m > 0);
    m_noParent->setText(QString::number(m) + (m == 1 ? u" of these has"_s : u" of these have"_s) +
                        u" no parent registered and cannot be retried until one is added."_s);
    // Deleting a widget also takes it out of its layout, so m_rowsLayout needs no clearing of its
    // own. The list must be cleared with it, or rowCards() would hand out deleted cards.
    qDeleteAll(m_rows);
    m_rows.clear();
    // The sorting is for display; m_queue keeps the order in which the rows arrived.
    for (const QrFailedDelivery& row : newestFirst(rows)) {
        Card* card = rowCard(row);
        m_rowsLayout->addWidget(card);
        m_rows.append(card);
    }
}

// All three buttons are locked together, because the actions work on the same queue. The busy mark
// appears on the retry button whichever action is running.
void QrFailedTab::setBusy(bool busy) {
    m_busy = busy;
    for (StaffButton* button : {m_retry, m_generate, m_clear}) {
        button->setEnabled(!busy);
    }
    m_retry->setBusy(busy);
}

// The request names no rows, so the server settles what is retried; the count on the button is
// just what the last read showed. The m_busy test also covers direct calls that do not come from
// the button.
QCoro::Task<> QrFailedTab::retryDeliveries() {
    if (m_busy) {
        co_return;
    }
    const std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    QCoro::Task<> acting = runQrBulkAction<QrRetryResult>(
        this, &m_container, m_warning, [this](bool busy) { setBusy(busy); }, repository->qrRetryFailed(),
        [](const QrRetryResult& result) { return qrRetrySummary(result, u"skipped (no parent registered)."_s); });
    co_await acting;
}

// Uses the rows last shown, not a fresh read, so a student who has joined the queue since then is
// not included. The ids are taken before the request is sent, so a reload during the wait does not
// alter them.
QCoro::Task<> QrFailedTab::generateForQueue() {
    if (m_busy) {
        co_return;
    }
    const std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    QCoro::Task<> acting = runQrBulkAction<QrGenerateResult>(
        this, &m_container, m_warning, [this](bool busy) { setBusy(busy); },
        repository->qrGenerate({.studentIds = distinctStudentIds(m_queue)}), qrGenerateSummary);
    co_await acting;
}

QCoro::Task<> QrFailedTab::clearQueue() {
    if (m_busy) {
        co_return;
    }
    // The tab can be destroyed while the dialog is open, and this guarded pointer then turns null.
    QPointer<QrFailedTab> self(this);
    auto* dialog = new AlertDialog(this, u"Clear all failed records?"_s,
                                   u"This marks every pending failed-delivery row as resolved. The QR codes themselves "
                                   u"are not deleted, and this cannot be undone."_s);
    dialog->setObjectName(u"clearFailedDialog"_s);
    dialog->setDismissible(false);
    dialog->addAction(u"Cancel"_s, QDialog::Rejected);
    dialog->addAction(u"Clear all"_s, QDialog::Accepted, Button::Variant::Danger);
    QCoro::Task<int> asking = showModal(dialog);
    const int answer = co_await asking;
    // The order matters: self is tested first because m_busy is a member of the tab. m_busy is
    // tested a second time because another action may have started while the dialog was open. An
    // answer other than Accepted ends here, before a request is made.
    if (!self || answer != QDialog::Accepted || m_busy) {
        co_return;
    }
    const std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    QCoro::Task<> acting = runQrBulkAction<QrClearResult>(
        this, &m_container, m_warning, [this](bool busy) { setBusy(busy); }, repository->qrClearFailed(),
        qrClearSummary);
    co_await acting;
}

// Completes once the provider has reloaded. The value is not used here, since the listener passes
// it to show().
QCoro::Task<> QrFailedTab::refresh() {
    QCoro::Task<AsyncValue<QList<QrFailedDelivery>>> reloading = m_container.refresh(qrFailedDeliveriesProvider);
    co_await reloading;
}

}  // namespace zorvi
