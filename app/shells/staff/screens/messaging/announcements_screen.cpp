/*
 * Runs one form that either publishes an announcement or changes a listed one. The permission
 * provider drives showGate(), which starts or drops the watch on the announcement list; each list
 * state goes through showList() into the picker, and pick() copies the chosen entry into the text
 * fields. submit() sends the texts according to m_mode and then invalidates the list provider if
 * the result may have changed something, which brings fresh data back through showList().
 * m_submitting locks the form during a request, and m_pendingRequestId ties repeated publish
 * attempts together.
 */
#include "shells/staff/screens/messaging/announcements_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QUuid>
#include <QVBoxLayout>

#include "core/api/api_error.h"
#include "core/api/api_result.h"
#include "core/ui/drop_down.h"
#include "core/ui/linear_progress.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/segmented_button.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_area.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "core/ui/write_warning.h"
#include "shells/staff/data/messaging/announcement_repository.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/widgets/inline_retry.h"
#include "shells/staff/widgets/permission_gate.h"
#include "shells/staff/widgets/staff_button.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Shared by the field's limit and the counter below it, so the two cannot drift apart.
constexpr int kTitleMax = 255;

QLabel* mutedText(const QString& text) {
    auto* label = Theme::label(text, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// One line in the picker.
QString pickerLine(const StaffAnnouncement& announcement) {
    // simplified() turns line breaks and runs of spaces into single spaces, so a title stays on
    // one line. A title of nothing but spaces ends up empty and shows as "(untitled)".
    const QString title = announcement.title.simplified();
    return title.isEmpty() ? u"(untitled)"_s : title;
}

}  // namespace

AnnouncementsScreen::AnnouncementsScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"AnnouncementsScreen"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(staffPagePadding());
    column->setSpacing(16);

    m_modeSwitch = new SegmentedButton(form);
    m_modeSwitch->addSegment(u"New"_s, u"add"_s);
    m_modeSwitch->addSegment(u"Edit"_s, u"edit"_s);
    column->addWidget(m_modeSwitch);
    // setMode() sets the switch in turn, which may signal back here; its early return for an
    // unchanged mode ends that round trip.
    connect(m_modeSwitch, &SegmentedButton::currentChanged, this,
            [this](int index) { setMode(index == 1 ? Mode::Edit : Mode::Create); });

    m_pickerBox = new QWidget(form);
    auto* pickerColumn = new QVBoxLayout(m_pickerBox);
    pickerColumn->setContentsMargins(0, 0, 0, 0);
    m_pickerLoading = new LinearProgress(m_pickerBox);
    m_pickerError = new InlineRetry(QString(), m_pickerBox);
    m_pickerEmpty = mutedText(u"No announcements yet."_s);
    m_pickerEmpty->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_picker = new DropDown(u"Announcement to edit"_s, {}, m_pickerBox);
    for (QWidget* w : {static_cast<QWidget*>(m_pickerLoading), static_cast<QWidget*>(m_pickerError),
                       static_cast<QWidget*>(m_pickerEmpty), static_cast<QWidget*>(m_picker)}) {
        pickerColumn->addWidget(w);
    }
    // Sizes the box by its minimum contents length instead of its longest entry, so a long title
    // does not widen the form.
    m_picker->comboBox()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // pick() overwrites both texts, so it belongs to a choice made by the user, not to the index
    // that showList() sets again after each refresh.
    connect(m_picker, &DropDown::activated, this, [this](int index, const QString&) { pick(index); });
    connect(m_pickerError, &InlineRetry::retryRequested, this,
            [this] { m_container.invalidate(staffAnnouncementsProvider); });
    m_pickerBox->hide();
    column->addWidget(m_pickerBox);

    m_title = new TextField(u"Title"_s, QString(), form);
    m_title->setMaxLength(kTitleMax);
    m_title->setHelperText(u"0 / %1"_s.arg(kTitleMax));
    column->addWidget(m_title);
    m_message = new TextArea(u"Message"_s, 6, 12, form);
    column->addWidget(m_message);
    // Any change of the texts, a cursor move included, makes the next publish a new request.
    const auto dropPending = [this] { m_pendingRequestId.reset(); };
    // The counter counts UTF-16 units, as size() does: "Hello" gives "5 / 255", while a single
    // emoji can count as 2.
    connect(m_title, &TextField::textChanged, this, [this, dropPending](const QString& text) {
        m_title->setHelperText(u"%1 / %2"_s.arg(text.size()).arg(kTitleMax));
        dropPending();
    });
    connect(m_title->lineEdit(), &QLineEdit::cursorPositionChanged, this, dropPending);
    connect(m_message, &TextArea::textChanged, this, dropPending);
    connect(m_message->editor(), &QPlainTextEdit::cursorPositionChanged, this, dropPending);

    m_warning = new WriteWarning(form);
    m_warning->setObjectName(u"announcementWarning"_s);
    column->addWidget(m_warning);
    m_submit = new StaffButton(u"Publish"_s, u"campaign"_s, true, form);
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
    column->addWidget(m_submit);
    column->addWidget(mutedText(
        u"Announcements appear on every parent and staff home screen. Publishing needs a network connection."_s));
    column->addStretch(1);

    m_gate = new PermissionGate(u"Only administrators can publish or edit announcements."_s, form);
    layout->addWidget(m_gate);

    // Comes after the widgets are built, because showGate() can go straight on to showList(),
    // which touches the picker and its neighbours. The read below sets the first state and the
    // listener handles later changes.
    m_gateSubscription = container.listen(
        canManageAnnouncementsProvider, [this](const bool& allowed) { showGate(allowed); }, true);
    showGate(container.read(canManageAnnouncementsProvider));
    updateEnabled();
}

QLabel* AnnouncementsScreen::deniedText() const {
    return m_gate->deniedText();
}

// Losing the permission ends the list watch, and gaining it again starts a new one. The isActive()
// check keeps a repeated "allowed" from subscribing twice.
void AnnouncementsScreen::showGate(bool allowed) {
    m_gate->setAllowed(allowed);
    if (!allowed) {
        m_listSubscription = {};
        return;
    }
    if (!m_listSubscription.isActive()) {
        // Watched in both modes, so the list is ready when the user switches to "Edit".
        m_listSubscription = m_container.listen(
            staffAnnouncementsProvider, [this](const AsyncValue<QList<StaffAnnouncement>>& next) { showList(next); },
            true);
        showList(m_container.read(staffAnnouncementsProvider));
    }
}

// Exactly one of the four picker widgets is visible. An error counts only once loading has ended,
// so a retry without a value shows the progress bar instead of the old error. A value that is
// still held during a reload keeps the picker on show.
void AnnouncementsScreen::showList(const AsyncValue<QList<StaffAnnouncement>>& list) {
    const bool failed = list.hasError() && !list.isLoading();
    const bool loading = !failed && !list.hasValue();
    m_listed = list.hasValue() ? list.value() : QList<StaffAnnouncement>();
    m_pickerLoading->setVisible(loading);
    m_pickerError->setVisible(failed);
    if (failed) {
        m_pickerError->setMessage(list.error());
    }
    m_pickerEmpty->setVisible(!loading && !failed && m_listed.isEmpty());
    m_picker->setVisible(!loading && !failed && !m_listed.isEmpty());
    QStringList lines;
    int chosenIndex = -1;
    for (const StaffAnnouncement& announcement : std::as_const(m_listed)) {
        // An empty m_chosenId equals no id, so with nothing chosen the index stays -1. With a
        // repeated id the first entry wins.
        if (m_chosenId == announcement.id && chosenIndex < 0) {
            chosenIndex = int(lines.size());
        }
        lines.append(pickerLine(announcement));
    }
    // The items go in before the index, since the index refers to the new lines. m_chosenId is
    // left alone, so a choice missing from this list is selected again when a later list holds it.
    m_picker->setItems(lines);
    m_picker->setCurrentIndex(chosenIndex);  // the choice shows only while it is listed
}

// Switching starts from an empty form: choice, texts, warning and request id all go, so an edited
// text cannot be published as a new announcement by mistake.
void AnnouncementsScreen::setMode(Mode mode) {
    if (mode == m_mode) {
        return;
    }
    // Set before the switch is moved below, so that a signal from it finds the mode unchanged and
    // returns at once.
    m_mode = mode;
    m_warning->clear();
    m_chosenId.reset();
    m_title->setText(QString());
    m_message->setText(QString());
    // Needed beside the text handlers, which may not run when the fields were already empty.
    m_pendingRequestId.reset();
    m_modeSwitch->setCurrentIndex(mode == Mode::Edit ? 1 : 0);
    m_pickerBox->setVisible(mode == Mode::Edit);
    m_picker->setCurrentIndex(-1);
    m_submit->setText(mode == Mode::Edit ? u"Save changes"_s : u"Publish"_s);
    m_submit->setIconName(mode == Mode::Edit ? u"save"_s : u"campaign"_s);
}

// The index counts into m_listed, which showList() fills in the same order as the picker lines. An
// index outside the list, such as -1 for no choice, leaves the form as it was.
void AnnouncementsScreen::pick(int index) {
    if (index < 0 || index >= m_listed.size()) {
        return;
    }
    const StaffAnnouncement& chosen = m_listed.at(index);
    m_chosenId = chosen.id;
    m_title->setText(chosen.title);
    m_message->setText(chosen.message);
}

// Derives the whole form's state from m_submitting, so it has to run after every change of that
// flag.
void AnnouncementsScreen::updateEnabled() {
    m_modeSwitch->setEnabled(!m_submitting);
    m_picker->setEnabled(!m_submitting);
    m_title->setEnabled(!m_submitting);
    m_message->setEnabled(!m_submitting);
    m_submit->setEnabled(!m_submitting);
    m_submit->setBusy(m_submitting);
}

void AnnouncementsScreen::showSnack(const QString& text) {
    if (SnackBarHost* snacks = SnackBarHost::of(this)) {
        // Takes down the message on show first, so the newest one does not wait behind it.
        snacks->hideCurrent();
        snacks->showMessage(text);
    }
}

// Checks the form, sends it and reports the end. The fields and the button are locked while the
// reply is awaited, and the check of m_submitting also stops a direct second call.
QCoro::Task<> AnnouncementsScreen::submit() {
    if (m_submitting) {
        co_return;
    }
    m_warning->clear();
    const QString title = m_title->text().trimmed();
    const QString message = m_message->text().trimmed();
    if (title.isEmpty() || message.isEmpty()) {
        showSnack(u"Enter both a title and a message."_s);
        focusToMend(title.isEmpty() ? static_cast<QWidget*>(m_title) : m_message);
        co_return;
    }
    if (m_mode == Mode::Edit && !m_chosenId) {
        showSnack(u"Choose the announcement to edit."_s);
        focusToMend(m_picker);
        co_return;
    }
    // Kept in a local because setMode() is public and could run during the wait; the reply has to
    // be handled in the mode it was sent in.
    const Mode mode = m_mode;
    m_submitting = true;
    updateEnabled();
    std::shared_ptr<AnnouncementRepository> repository = m_container.read(announcementRepositoryProvider);
    // The screen may be destroyed while the request runs. The shared pointer keeps the repository
    // alive meanwhile, and self tells afterwards whether the members may still be touched.
    QPointer<AnnouncementsScreen> self(this);
    ApiResult<Json> result;
    if (mode == Mode::Create) {
        // A press after a failure finds the earlier id and sends it again; after an edit there is
        // none, so a new one is made. An update needs no such id, as it names the announcement by
        // its own.
        if (!m_pendingRequestId) {
            m_pendingRequestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        }
        QCoro::Task<ApiResult<Json>> creating = repository->create(*m_pendingRequestId, message, title);
        result = co_await creating;
    } else {
        QCoro::Task<ApiResult<Json>> updating = repository->update(*m_chosenId, message, title);
        result = co_await updating;
    }
    if (!self) {
        co_return;
    }
    m_submitting = false;
    updateEnabled();
    // Stands ahead of the error branch, so a failed result for which mayHaveChanged() holds
    // reloads the list too.
    if (mayHaveChanged(result)) {
        m_container.invalidate(staffAnnouncementsProvider);
    }
    if (const ApiError* error = result.errorIf()) {
        const QString text = error->message();
        if (mayHaveBeenApplied(*error)) {
            // Kept on the form, with the texts and the request id, until the next press.
            m_warning->warn(text);
        } else {
            showSnack(text.isEmpty() ? u"Something went wrong. Please try again."_s : text);
        }
        co_return;
    }
    // Only publishing empties the form. Dropping the id here keeps the next announcement from
    // going out under the one just used. After an edit the choice and texts stay, ready for
    // further changes.
    if (mode == Mode::Create) {
        m_title->setText(QString());
        m_message->setText(QString());
        m_pendingRequestId.reset();
        showSnack(u"Announcement published."_s);
    } else {
        showSnack(u"Announcement updated."_s);
    }
}

}  // namespace zorvi
