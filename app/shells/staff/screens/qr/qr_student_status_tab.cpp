/*
 * Shows one student's QR code record and runs three actions on it: resend, download and delete.
 * checkStatus hands the picker's student to setShown, which subscribes to that student's record;
 * showRecord then picks the page and fillCard fills the card. m_shown, m_busy and m_confirming are
 * the shared state, and updateControls derives the controls from the last two and the pick, so it
 * must run after a change to any of these. The actions are coroutines that refuse to start while
 * m_busy is set or nothing is shown, and each checks after a wait that the tab still exists.
 */
#include "shells/staff/screens/qr/qr_student_status_tab.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/api/api_result.h"
#include "core/api/readable_result.h"
#include "core/desktop/desktop_providers.h"
#include "core/platform/platform_providers.h"
#include "core/ui/async_pager.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/divider.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/status_pill.h"
#include "core/ui/theme.h"
#include "core/ui/write_warning.h"
#include "shells/shared/utils/document_opener.h"
#include "shells/staff/data/qr/qr_summaries.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/qr/qr_pieces.h"
#include "shells/staff/screens/qr/qr_student_picker.h"
#include "shells/staff/widgets/staff_button.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

StatusPill::Tone toneOf(const QString& sentStatus) {
    if (sentStatus == u"sent"_s) {
        return StatusPill::Tone::Success;
    }
    if (sentStatus == u"pending"_s) {
        return StatusPill::Tone::Warning;
    }
    if (sentStatus == u"failed"_s) {
        return StatusPill::Tone::Error;
    }
    return StatusPill::Tone::Neutral;
}

QString chipText(const QString& sentStatus) {
    // Only the three known words are capitalised, so "sent" becomes "Sent", while an unknown or
    // empty status passes through unchanged. The test also ensures that at(0) has a character to
    // read.
    if (sentStatus == u"sent"_s || sentStatus == u"pending"_s || sentStatus == u"failed"_s) {
        return sentStatus.at(0).toUpper() + sentStatus.mid(1);
    }
    return sentStatus;
}

// A downloaded code must be a PNG image before it is saved under a .png name and opened.
bool isPng(const QByteArray& bytes) {
    // startsWith is false for an empty or shorter array, so an empty reply is turned away as well.
    return bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n"));
}

}  // namespace

QrStudentStatusTab::QrStudentStatusTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"QrStudentStatusTab"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    m_grid = new QGridLayout(content);
    m_grid->setContentsMargins(staffPagePadding());
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(16);
    // Row 2 holds no widget; its stretch takes the spare height, so the cards in rows 0 and 1 stay
    // at the top.
    m_grid->setRowStretch(2, 1);
    outer->addWidget(pageScrollArea(content));

    m_pickerCard = new Card(Card::Style::Outlined);
    m_pickerCard->setObjectName(u"pickerCard"_s);
    m_pickerCard->setSpacing(12);
    m_pickerCard->contentLayout()->addWidget(Theme::label(u"Pick a student"_s, TextStyle::TitleSmall));
    m_picker = new QrStudentPicker(container, m_pickerCard);
    m_pickerCard->contentLayout()->addWidget(m_picker->classField());
    m_pickerCard->contentLayout()->addWidget(m_picker->studentField());
    m_check = new Button(u"search"_s, u"Check status"_s, Button::Variant::Filled);
    m_check->setObjectName(u"checkStatusButton"_s);
    connect(m_check, &QPushButton::clicked, this, &QrStudentStatusTab::checkStatus);
    m_pickerCard->contentLayout()->addWidget(m_check);
    // Another class or student hides the shown record until "Check status" is pressed again.
    connect(m_picker, &QrStudentPicker::classChosen, this, [this] { setShown(std::nullopt); });
    connect(m_picker, &QrStudentPicker::studentChosen, this, [this] { setShown(std::nullopt); });

    // The warning sits over the record area, so a failed reread of the record takes the area, not the warning.
    m_areaColumn = new QWidget;
    auto* areaColumn = new QVBoxLayout(m_areaColumn);
    areaColumn->setContentsMargins(0, 0, 0, 0);
    areaColumn->setSpacing(12);
    m_warning = new WriteWarning;
    m_warning->setObjectName(u"qrWriteWarning"_s);
    areaColumn->addWidget(m_warning);
    m_area = new AsyncPager;
    m_area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    areaColumn->addWidget(m_area);
    auto* intro = new Card(Card::Style::Filled);
    intro->setObjectName(u"statusIntro"_s);
    intro->contentLayout()->addWidget(Theme::label(
        u"Select a class and student, then tap Check Status to see their QR code state, delivery history, and any "
        u"pending failure. From there you can resend, download, or delete the QR code."_s,
        TextStyle::BodyMedium, Theme::colors().onSurfaceVariant));
    m_area->setEmptyPage(intro);

    auto* failed = new Card(Card::Style::Filled);
    failed->setObjectName(u"statusError"_s);
    failed->setBackground(Theme::colors().errorContainer);
    m_errorText = Theme::label(QString(), TextStyle::BodyMedium, Theme::colors().onErrorContainer);
    failed->contentLayout()->addWidget(m_errorText);
    m_tryAgain = new Button(u"refresh"_s, u"Try again"_s, Button::Variant::Text);
    m_tryAgain->setObjectName(u"tryAgainButton"_s);
    connect(m_tryAgain, &QPushButton::clicked, this, [this] {
        if (m_shown) {
            m_container.invalidate(qrStudentStatusProvider(*m_shown));
        }
    });
    failed->contentLayout()->addWidget(m_tryAgain, 0, Qt::AlignLeft);
    m_area->setFailurePage(failed, [text = m_errorText](const QString& message, bool) { text->setText(message); });

    m_statusCard = new Card(Card::Style::Outlined);
    m_statusCard->setObjectName(u"statusCard"_s);
    m_statusCard->setSpacing(10);
    auto* top = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    m_name = Theme::label(QString(), TextStyle::TitleMedium);
    m_name->setObjectName(u"studentName"_s);
    names->addWidget(m_name);
    m_classLine = Theme::label(QString(), TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    m_classLine->setObjectName(u"classLine"_s);
    names->addWidget(m_classLine);
    top->addLayout(names, 1);
    m_chip = new StatusPill(QString());
    m_chip->setObjectName(u"statusChip"_s);
    top->addWidget(m_chip, 0, Qt::AlignTop);
    m_statusCard->contentLayout()->addLayout(top);
    m_statusCard->contentLayout()->addWidget(new Divider);
    m_details = new QWidget;
    // fillCard casts this layout back to QGridLayout, so it must remain a grid.
    m_details->setLayout(detailGrid());
    m_statusCard->contentLayout()->addWidget(m_details);

    m_actions = new QWidget;
    auto* actions = new QVBoxLayout(m_actions);
    actions->setContentsMargins(0, 4, 0, 0);
    actions->setSpacing(10);
    m_resend = new StaffButton(u"Resend QR code"_s, u"send"_s, true);
    m_resend->setObjectName(u"resendButton"_s);
    connect(m_resend, &QPushButton::clicked, this, [this] { resend(); });
    actions->addWidget(m_resend);
    m_download = new StaffButton(u"Download QR image"_s, u"download"_s, false);
    m_download->setObjectName(u"downloadButton"_s);
    connect(m_download, &QPushButton::clicked, this, [this] { download(); });
    actions->addWidget(m_download);
    m_delete = new StaffButton(u"Delete QR code"_s, u"delete"_s, false);
    m_delete->setVariant(Button::Variant::OutlinedDanger);
    m_delete->setObjectName(u"deleteButton"_s);
    connect(m_delete, &QPushButton::clicked, this, &QrStudentStatusTab::openDeleteConfirmation);
    actions->addWidget(m_delete);
    m_statusCard->contentLayout()->addWidget(m_actions);

    m_confirmation = new QWidget;
    m_confirmation->setObjectName(u"deleteConfirmation"_s);
    auto* confirmation = new QVBoxLayout(m_confirmation);
    confirmation->setContentsMargins(0, 4, 0, 0);
    confirmation->setSpacing(8);
    confirmation->addWidget(Theme::label(u"Delete this student's QR code?"_s, TextStyle::TitleSmall));
    confirmation->addWidget(Theme::label(
        u"The QR image on disk, the student_qr_codes row, and any related failed-delivery records will be removed. "
        u"This cannot be undone."_s,
        TextStyle::BodyMedium, Theme::colors().onSurfaceVariant));
    auto* choice = new QHBoxLayout;
    choice->setSpacing(10);
    m_confirmDelete = new Button(u"Confirm delete"_s, Button::Variant::Danger);
    m_confirmDelete->setObjectName(u"confirmDeleteButton"_s);
    connect(m_confirmDelete, &QPushButton::clicked, this, [this] { deleteCode(); });
    choice->addWidget(m_confirmDelete, 1);
    m_cancelDelete = new Button(u"Cancel"_s, Button::Variant::Outlined);
    m_cancelDelete->setObjectName(u"cancelDeleteButton"_s);
    connect(m_cancelDelete, &QPushButton::clicked, this, &QrStudentStatusTab::closeDeleteConfirmation);
    choice->addWidget(m_cancelDelete, 1);
    confirmation->addLayout(choice);
    m_statusCard->contentLayout()->addWidget(m_confirmation);
    m_area->setContent(m_statusCard);
    // The area is as tall as the page it shows, not as its tallest page.
    connect(m_area, &QStackedWidget::currentChanged, this, [this](int current) {
        // A stacked widget's size hint covers all its pages, and an Ignored policy takes a page
        // out of that reckoning. Only the current page keeps Preferred, so the area shrinks when a
        // short page follows a tall one.
        for (int i = 0; i < m_area->count(); ++i) {
            m_area->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                             i == current ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        }
        m_area->adjustSize();
    });

    // Forced because m_sideBySide starts as false: on a narrow tab an unforced call would see no
    // change and leave both columns out of the grid.
    placeColumns(true);
    setShown(std::nullopt);
}

QrStudentStatusTab::Area QrStudentStatusTab::area() const {
    switch (m_area->page()) {
        case AsyncPager::Page::Loading:
            return Area::Loading;
        case AsyncPager::Page::Failure:
            return Area::Failed;
        case AsyncPager::Page::Empty:
            return Area::Intro;
        case AsyncPager::Page::Content:
            break;
    }
    return Area::Shown;
}

QString QrStudentStatusTab::detail(const QString& label) const {
    // The lookup goes by object name, so it depends on the value label being named after its
    // line's label.
    auto* value = m_details->findChild<QLabel*>(label);
    return value ? value->text() : QString();
}

void QrStudentStatusTab::checkStatus() {
    const std::optional<qint64> picked = m_picker->pickedStudent();
    if (m_busy || !picked) {
        return;
    }
    // Pressing the button again for the shown student closes an open confirmation but reads
    // nothing anew, since setShown keeps the subscription when the id is unchanged.
    m_confirming = false;
    setShown(picked);
}

void QrStudentStatusTab::setShown(std::optional<qint64> studentId) {
    // An empty id passes even when m_shown is already empty, which is how the constructor's first
    // call brings up the intro page.
    if (studentId != m_shown || !studentId) {
        // The record of a student no longer shown is released, so showing it again reads it anew; a warning about
        // it goes with it.
        m_warning->clear();
        m_statusSubscription = {};
        m_shown = studentId;
        if (studentId) {
            m_statusSubscription = m_container.listen(
                qrStudentStatusProvider(*studentId),
                [this](const AsyncValue<QrStudentStatus>& next) { showRecord(next); }, true);
        } else {
            // With no subscription left, no callback will change the page, so it is switched here.
            m_area->showEmpty();
        }
    }
    // Runs even when the student is unchanged, because checkStatus may just have reset
    // m_confirming.
    updateControls();
}

void QrStudentStatusTab::showRecord(const AsyncValue<QrStudentStatus>& value) {
    // A value is drawn even if the state is also loading or failed, so a record still held during
    // a reread stays on show. An error that is loading again shows the spinner, not the failure
    // page.
    if (value.hasValue()) {
        fillCard(value.value());
        m_area->showContent();
    } else if (value.hasError() && !value.isLoading()) {
        m_area->showFailure(value.error());
    } else {
        m_area->showLoading();
    }
}

void QrStudentStatusTab::fillCard(const QrStudentStatus& status) {
    m_name->setText(status.studentName);
    m_classLine->setText(status.className + u" · ID "_s + QString::number(status.studentId));
    m_chip->setText(chipText(status.sentStatus));
    m_chip->setTone(toneOf(status.sentStatus));
    auto* grid = static_cast<QGridLayout*>(m_details->layout());
    // takeAt hands over only the layout item, so its widget has to be deleted as well. Deleting at
    // once rather than later keeps detail() from finding a label of the previous record under the
    // same name.
    while (QLayoutItem* item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    addDetailLine(grid, u"Generated"_s, status.generatedAt.isEmpty() ? u"—"_s : status.generatedAt);
    addDetailLine(grid, u"Sent at"_s, status.sentAt.value_or(u"Not sent"_s));
    addDetailLine(grid, u"Retries"_s, QString::number(status.retryCount));
    if (status.failedStatus) {
        addDetailLine(grid, u"Failure"_s, *status.failedStatus);
    }
}

void QrStudentStatusTab::openDeleteConfirmation() {
    if (m_busy || !m_shown) {
        return;
    }
    m_confirming = true;
    updateControls();
}

void QrStudentStatusTab::closeDeleteConfirmation() {
    m_confirming = false;
    updateControls();
}

void QrStudentStatusTab::updateControls() {
    const bool idle = !m_busy;
    m_picker->setEnabled(idle);
    // Needs both an idle tab and a picked student, so the button is disabled as soon as a newly
    // chosen class resets the pick.
    m_check->setEnabled(idle && m_picker->pickedStudent().has_value());
    m_check->setBusy(m_busy);
    m_actions->setVisible(!m_confirming);
    m_confirmation->setVisible(m_confirming);
    for (Button* button : {m_resend, m_download, m_delete, m_confirmDelete, m_cancelDelete}) {
        button->setEnabled(idle);
    }
    m_resend->setBusy(m_busy);
    m_confirmDelete->setText(m_busy ? QString() : u"Confirm delete"_s);
    // m_busy is shared by all three actions, so the confirm button also asks for m_confirming
    // before it shows itself as working.
    m_confirmDelete->setBusy(m_busy && m_confirming);
}

// Sends the code again for the shown student, then refreshes what the write may have altered, then
// reports. The busy flag is set before the first wait, so a second press returns at the guard.
QCoro::Task<> QrStudentStatusTab::resend() {
    if (m_busy || !m_shown) {
        co_return;
    }
    // Copied now, because m_shown may differ by the time the reply arrives, and the reread must be
    // of the student that was sent.
    const qint64 studentId = *m_shown;
    // The tab can be destroyed while the coroutine waits; the guarded pointer is null then, and no
    // member may be touched before it is checked.
    QPointer<QrStudentStatusTab> self(this);
    const std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    m_warning->clear();
    m_busy = true;
    updateControls();
    QCoro::Task<ApiResult<QrResendResult>> resending = readableResult(repository->qrResend({studentId}));
    const ApiResult<QrResendResult> result = co_await resending;
    if (!self) {
        co_return;
    }
    m_busy = false;
    updateControls();
    // The test can hold for a failure as well as a success: a write whose outcome is unknown may
    // have changed the record, the status data and the failed deliveries, so all three are read
    // again.
    if (mayHaveChanged(result)) {
        m_container.invalidate(qrStudentStatusProvider(studentId));
        m_container.invalidate(qrStatusProvider);
        m_container.invalidate(qrFailedDeliveriesProvider);
    }
    if (const ApiError* error = result.errorIf()) {
        tellWriteFailure(this, m_warning, *error);
        co_return;
    }
    tellLater(this, qrResendSummary(result.data()));
}

// Fetches the image, checks it, writes it to a documents subfolder and opens it. It invalidates no
// provider and leaves a warning from an earlier resend or deletion in place; its own failures go
// to the snack bar.
QCoro::Task<> QrStudentStatusTab::download() {
    if (m_busy || !m_shown) {
        co_return;
    }
    const qint64 studentId = *m_shown;
    QPointer<QrStudentStatusTab> self(this);
    const std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    const std::shared_ptr<Folders> folders = m_container.read(foldersProvider);
    const std::shared_ptr<FileOpener> opener = m_container.read(fileOpenerProvider);
    m_busy = true;
    updateControls();
    QCoro::Task<ApiResult<QByteArray>> downloading = repository->qrDownloadBytes(studentId);
    ApiResult<QByteArray> reply = co_await downloading;
    if (!self) {
        co_return;
    }
    // Busy covers the transfer only. The folder and file steps below run after the controls are
    // enabled again.
    m_busy = false;
    updateControls();
    if (const ApiError* error = reply.errorIf()) {
        tellLater(this, error->message(), true);
        co_return;
    }
    const QString failed = u"Could not save the QR image: "_s;
    // Moves the image out of the reply, which is why reply is not const. This relies on the error
    // check above, and reply is not read again.
    QByteArray bytes = std::move(reply).data();
    // Checked before the folder is asked for, so a wrong reply writes no file.
    if (!isPng(bytes)) {
        tellLater(this, failed + u"the server did not send a PNG image."_s, true);
        co_return;
    }
    const std::optional<QString> folder = folders->documentsSubfolder(QString(kImageFolder));
    if (!folder) {
        tellLater(this, failed + u"the folder \"qr_codes\" cannot be made in the documents folder."_s, true);
        co_return;
    }
    // The name depends on the id alone: student 42 gives QR_42.png, and a later download for that
    // student goes to the same path.
    const QString path = QDir(*folder).filePath(u"QR_"_s + QString::number(studentId) + u".png"_s);
    QCoro::Task<std::optional<QString>> writing = writeFileInBackground(path, std::move(bytes));
    const std::optional<QString> failure = co_await writing;
    if (!self) {
        co_return;
    }
    if (failure) {
        tellLater(this, failed + *failure, true);
        co_return;
    }
    const QString shown = QDir::toNativeSeparators(path);
    // The file is kept whether or not it opens, so the second message is not flagged as an error
    // and still gives the path.
    if (openSavedFile(*opener, path) == OpenOutcome::Opened) {
        tellLater(this, u"Saved to "_s + shown);
    } else {
        tellLater(this, u"Saved, but could not open: there are some errors when open "_s + shown);
    }
}

// Deletes the shown student's code and closes the confirmation whatever the outcome. On success
// the pick and the record are cleared; on failure the student stays shown and the reason is told.
QCoro::Task<> QrStudentStatusTab::deleteCode() {
    if (m_busy || !m_shown) {
        co_return;
    }
    const qint64 studentId = *m_shown;
    QPointer<QrStudentStatusTab> self(this);
    const std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    m_warning->clear();
    m_busy = true;
    updateControls();
    QCoro::Task<ApiResult<QrDeleteResult>> deleting = readableResult(repository->qrDelete(studentId));
    const ApiResult<QrDeleteResult> result = co_await deleting;
    if (!self) {
        co_return;
    }
    m_busy = false;
    m_confirming = false;
    // On success the student's own record is not invalidated, as setShown below drops its
    // subscription; only the failure path, which keeps the record on show, reads it again.
    if (mayHaveChanged(result)) {
        m_container.invalidate(qrStatusProvider);
        m_container.invalidate(qrFailedDeliveriesProvider);
    }
    if (const ApiError* error = result.errorIf()) {
        // The code shown may be gone.
        if (mayHaveChanged(result)) {
            m_container.invalidate(qrStudentStatusProvider(studentId));
        }
        updateControls();
        tellWriteFailure(this, m_warning, *error);
        co_return;
    }
    // The pick goes first: setShown ends in updateControls, which then finds no student and
    // disables "Check status". That call is also the one that releases the other controls on this
    // path.
    m_picker->clearPickedStudent();
    setShown(std::nullopt);
    const QString message = result.data().message;
    tellLater(this, message.isEmpty() ? u"QR code deleted."_s : message);
}

void QrStudentStatusTab::placeColumns(bool force) {
    // At a width of 900 the cards stand side by side; at 899 they are stacked.
    const bool side = width() >= kTwoColumnWidth;
    if (side == m_sideBySide && !force) {
        return;
    }
    m_sideBySide = side;
    // removeWidget takes a card out of the layout but neither deletes nor hides it, so both can be
    // placed again at once.
    m_grid->removeWidget(m_pickerCard);
    m_grid->removeWidget(m_areaColumn);
    if (side) {
        m_grid->addWidget(m_pickerCard, 0, 0, Qt::AlignTop);
        m_grid->addWidget(m_areaColumn, 0, 1, Qt::AlignTop);
        m_grid->setColumnStretch(0, 2);
        m_grid->setColumnStretch(1, 3);
    } else {
        m_grid->addWidget(m_pickerCard, 0, 0);
        m_grid->addWidget(m_areaColumn, 1, 0);
        m_grid->setColumnStretch(0, 1);
        // A grid keeps its stretch factors after widgets leave, so column 1 must go back to 0 or
        // it would still claim width beside the stacked cards.
        m_grid->setColumnStretch(1, 0);
    }
}

void QrStudentStatusTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeColumns(false);
}

}  // namespace zorvi
