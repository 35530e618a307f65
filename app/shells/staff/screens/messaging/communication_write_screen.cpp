/*
 * Collects a note for one student and hands it to the controller that queues it. The button
 * follows two inputs, the pickers' student and the controller's saving flag, and both lead to the
 * same update. Queueing checks the input, waits for the controller, and then either clears the
 * form or leaves it as it is. The view may be deleted during that wait, so nothing of it is
 * touched afterwards until its existence is confirmed.
 */
#include "shells/staff/screens/messaging/communication_write_screen.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/auth/auth_providers.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_area.h"
#include "core/ui/theme.h"
#include "shells/staff/data/messaging/communication_controller.h"
#include "shells/staff/screens/messaging/communication_pickers.h"
#include "shells/staff/widgets/staff_button.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

CommunicationWriteScreen::CommunicationWriteScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"CommunicationWriteScreen"_s);
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(staffPagePadding());
    column->setSpacing(16);
    m_pickers = new CommunicationPickers(container, form);
    column->addWidget(m_pickers);
    m_assignment = new TextArea(u"Assignment (optional)"_s, 2, 2, form);
    m_assignment->setHint(u"e.g. \"Read chapter 4\""_s);
    column->addWidget(m_assignment);
    m_comment = new TextArea(u"Comment (optional)"_s, 5, 5, form);
    m_comment->setHint(u"e.g. \"Kemi did well in today's test.\""_s);
    column->addWidget(m_comment);
    m_queue = new StaffButton(u"Queue note"_s, u"save"_s, true, form);
    column->addWidget(m_queue);
    auto* note = Theme::label(
        u"Notes are queued and sent when the network is available. You can keep writing without waiting."_s,
        TextStyle::BodySmall, Theme::colors().onSurfaceVariant, form);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    column->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pageScrollArea(form));

    connect(m_queue, &QPushButton::clicked, this, [this] { queueNote(); });
    connect(m_pickers, &CommunicationPickers::studentChanged, this, [this] { updateButton(); });
    // Watching the controller keeps it for as long as this view is shown.
    m_controllerSubscription = container.listen(
        communicationControllerProvider,
        [this](const bool& saving) {
            m_saving = saving;
            updateButton();
        },
        true);
    // Takes the present flag, so a view opened while a save is still running starts with its
    // button busy.
    m_saving = container.read(communicationControllerProvider);
    updateButton();
}

// Needs a student and no save under way. Text is not considered here; queueNote() checks it and
// tells the user what is missing.
void CommunicationWriteScreen::updateButton() {
    m_queue->setEnabled(m_pickers->chosenStudent().has_value() && !m_saving);
    m_queue->setBusy(m_saving);
}

void CommunicationWriteScreen::showSnack(const QString& text) {
    // There may be no host around this widget, in which case the message is dropped.
    if (SnackBarHost* snacks = SnackBarHost::of(this)) {
        snacks->showMessage(text);
    }
}

QCoro::Task<> CommunicationWriteScreen::queueNote() {
    const std::optional<ClassStudent> student = m_pickers->chosenStudent();
    // The button is disabled without a student, but this action is public and can be called
    // directly.
    if (!student) {
        co_return;
    }
    const QString assignment = m_assignment->text();
    const QString comment = m_comment->text();
    // One of the two texts is enough. Trimming serves this test only: spaces alone count as empty,
    // yet the note is passed on as typed.
    if (assignment.trimmed().isEmpty() && comment.trimmed().isEmpty()) {
        showSnack(u"Enter an assignment or a comment before saving."_s);
        focusToMend(m_assignment);
        co_return;
    }
    const AsyncValue<AuthSession> session = m_container.read(authSessionProvider);
    // A session without a value, a missing name and a blank name all end as an empty string, for
    // which "Teacher" is sent instead.
    const QString name = session.hasValue() ? session.value().name.value_or(QString()).trimmed() : QString();
    // This shared pointer lives in the coroutine's frame, so the controller outlasts the wait even
    // if the view and its subscription are gone.
    std::shared_ptr<CommunicationController> controller =
        m_container.read(communicationControllerProvider.controller());
    // Becomes null when the view is deleted, as happens when the user switches to the history
    // during the wait.
    QPointer<CommunicationWriteScreen> self(this);
    QCoro::Task<bool> saving = CommunicationController::saveNote(controller, assignment, student->id, comment,
                                                                 name.isEmpty() ? u"Teacher"_s : name);
    const bool queued = co_await saving;
    // Must come before any use of a member, as the code below works on the view's widgets.
    if (!self) {
        co_return;
    }
    // The text and the student stay in place, so the user can try again without retyping.
    if (!queued) {
        showSnack(u"Could not queue the note. Please try again."_s);
        co_return;
    }
    m_assignment->setText(QString());
    m_comment->setText(QString());
    // This emits studentChanged, which disables the button until a student is picked again.
    m_pickers->clearStudent();
    showSnack(u"Note queued for sending."_s);
}

}  // namespace zorvi
