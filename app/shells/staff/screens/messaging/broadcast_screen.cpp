/*
 * Composes a broadcast with its target and attachments, sends it at once and shows the server's
 * counts. showTarget() fits the extra fields to the chosen target, while addFiles() and
 * removeFile() change m_files and have showFiles() redraw the cards. send() checks the form, locks
 * it through m_sending and hands everything to the repository; the end is either an error in the
 * banner or a result card drawn by showResult(). The drop-down's index doubles as the position in
 * BroadcastTarget::all(), so both must keep the same order.
 */
#include "shells/staff/screens/messaging/broadcast_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/desktop/desktop_providers.h"
#include "core/platform/file_dialog.h"
#include "core/ui/banner.h"
#include "core/ui/card.h"
#include "core/ui/drop_down.h"
#include "core/ui/elided_label.h"
#include "core/ui/icon_button.h"
#include "core/ui/icon_label.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_area.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/staff/data/messaging/broadcast_target.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/widgets/permission_gate.h"
#include "shells/staff/widgets/staff_button.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Compared with targetType both when showing the extra fields and when sending them. If a value
// here stopped matching its entry in BroadcastTarget::all(), that target's field would stay hidden
// and its text unsent.
const QString kDepartmentTarget = u"department_staff"_s;
const QString kLeadershipTarget = u"leadership_staff"_s;

QLabel* broadcastMutedText(const QString& text, TextStyle style = TextStyle::BodySmall) {
    auto* label = Theme::label(text, style, Theme::colors().onSurfaceVariant);
    label->setWordWrap(true);
    return label;
}

// One row of the result card: a label and its number.
QWidget* resultRow(const QString& label, qint64 value) {
    // The row is a widget rather than a bare layout because showResult() clears the card by
    // deleting the widget of each item; labels in a nested layout would be left behind.
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(Theme::label(label, TextStyle::BodyMedium, Theme::colors().onSurfaceVariant), 1);
    line->addWidget(Theme::label(QString::number(value), TextStyle::TitleSmall));
    return row;
}

}  // namespace

BroadcastScreen::BroadcastScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"BroadcastScreen"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(staffPagePadding());
    column->setSpacing(14);

    m_error = new Banner(Banner::Kind::Error, QString(), form);
    m_error->hide();
    column->addWidget(m_error);
    m_resultCard = new Card(Card::Style::Outlined, form);
    m_resultCard->hide();
    column->addWidget(m_resultCard);

    m_title = new TextField(u"Broadcast Title"_s, u"Enter broadcast title..."_s, form);
    m_title->setMaxLength(255);
    column->addWidget(m_title);
    m_message = new TextArea(u"Broadcast Message"_s, 5, 10, form);
    m_message->setHint(u"Enter your message here..."_s);
    column->addWidget(m_message);

    QStringList labels;
    for (const BroadcastTarget& target : BroadcastTarget::all()) {
        labels.append(target.label);
    }
    m_target = new DropDown(u"Target Type"_s, labels, form);
    m_target->setCurrentIndex(0);
    m_target->setHelperText(u"Who should receive this broadcast"_s);
    column->addWidget(m_target);
    m_classNote = new Banner(Banner::Kind::Info, QString(), form);
    column->addWidget(m_classNote);
    m_department = new TextField(u"Department"_s, u"e.g. Science"_s, form);
    column->addWidget(m_department);
    m_cadre = new TextField(u"Leadership Cadre"_s, u"e.g. HOD"_s, form);
    column->addWidget(m_cadre);
    // Connected after the first index is set, so the constructor calls showTarget() itself further
    // down.
    connect(m_target, &DropDown::currentChanged, this, [this] { showTarget(); });

    auto* heading = new QHBoxLayout;
    auto* attachments = Theme::label(u"ATTACHMENTS"_s, TextStyle::LabelLarge, Theme::colors().onSurfaceVariant);
    heading->addWidget(attachments, 1);
    m_counter = Theme::label(QString(), TextStyle::LabelLarge, Theme::colors().onSurfaceVariant);
    heading->addWidget(m_counter);
    column->addLayout(heading);
    column->addWidget(broadcastMutedText(u"Images, video, audio, PDF, Office documents, CSV. Up to 10 files."_s));
    // Starts empty and holds one card for each attachment, added by showFiles().
    m_fileList = new QVBoxLayout;
    m_fileList->setSpacing(8);
    column->addLayout(m_fileList);

    m_addFiles = new StaffButton(u"Add files"_s, u"attach_file"_s, false, form);
    // The returned task is dropped on purpose: a QCoro task starts running when called and goes on
    // without its handle. addFiles() and send() therefore report their own failures instead of
    // leaving them to a caller.
    connect(m_addFiles, &QPushButton::clicked, this, [this] { addFiles(); });
    column->addWidget(m_addFiles);
    m_send = new StaffButton(u"Send broadcast"_s, u"send"_s, true, form);
    connect(m_send, &QPushButton::clicked, this, [this] { send(); });
    column->addWidget(m_send);
    auto* note = broadcastMutedText(u"Broadcasts are sent immediately. This action cannot be cancelled or queued."_s);
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    column->addStretch(1);

    m_gate = new PermissionGate(u"Broadcast is not available for this account."_s, form);
    layout->addWidget(m_gate);

    // The listener follows later changes of the permission; the read below sets the state the
    // screen opens with.
    m_gateSubscription = container.listen(
        canSendBroadcastProvider, [this](const bool& allowed) { m_gate->setAllowed(allowed); }, true);
    m_gate->setAllowed(container.read(canSendBroadcastProvider));
    // These two bring the form to its first state: the fields that fit target 0, an empty file
    // list with its counter, and the buttons enabled to match.
    showTarget();
    showFiles();
}

QLabel* BroadcastScreen::deniedText() const {
    return m_gate->deniedText();
}

void BroadcastScreen::showTarget() {
    // No selection gives -1, which is read as the first target. send() clamps in the same way, so
    // the fields on show belong to the target that is sent.
    const int index = std::max(0, m_target->currentIndex());
    const BroadcastTarget& target = BroadcastTarget::all().at(index);
    m_classNote->setVisible(target.isClass());
    m_classNote->setText(u"Sending broadcast to parents of "_s + target.label + u" students"_s);
    // Their text stays when the target changes; it is sent only for its own target.
    m_department->setVisible(target.targetType == kDepartmentTarget);
    m_cadre->setVisible(target.targetType == kLeadershipTarget);
}

// Redraws the cards from m_files instead of patching them, so it has to run after each change of
// that list. m_removeButtons is refilled along with the cards, because updateEnabled() walks it at
// the end.
void BroadcastScreen::showFiles() {
    qDeleteAll(m_fileCards);
    m_fileCards.clear();
    m_removeButtons.clear();
    for (const PickedBroadcastFile& file : std::as_const(m_files)) {
        auto* card = new Card(Card::Style::Outlined);
        card->setPadding(8);
        auto* row = new QHBoxLayout;
        row->addWidget(new IconLabel(u"attach_file"_s, Theme::colors().primary));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(new ElidedLabel(file.name));
        texts->addWidget(Theme::label(file.sizeLabel(), TextStyle::BodySmall, Theme::colors().onSurfaceVariant));
        row->addLayout(texts, 1);
        auto* remove = new IconButton(u"close"_s, u"Remove"_s);
        // Copied into the handler, because a position in m_files shifts when an earlier file is
        // removed. The path identifies one file, since addFiles() refuses a path that is already
        // listed.
        const QString path = file.path;
        connect(remove, &QToolButton::clicked, this, [this, path] { removeFile(path); });
        row->addWidget(remove);
        card->contentLayout()->addLayout(row);
        m_fileList->addWidget(card);
        m_fileCards.append(card);
        m_removeButtons.append(remove);
    }
    m_counter->setText(u"%1 / %2"_s.arg(m_files.size()).arg(kMaxFiles));
    // Needed after every redraw: new remove buttons start out enabled, and the number of files
    // decides whether more can be added.
    updateEnabled();
}

// Empties the card and fills it again from m_result; without a result the card is hidden.
void BroadcastScreen::showResult() {
    QLayout* content = m_resultCard->contentLayout();
    // takeAt() hands the item over to the caller, so the item is deleted as well as the widget it
    // holds.
    while (QLayoutItem* item = content->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_resultCard->setVisible(m_result.has_value());
    if (!m_result) {
        return;
    }
    // A missing count is treated like 0. With 40 recipients the card is headed "Broadcast sent";
    // with 0 it reads "No recipients matched" and still lists the 0 below. Figures the server left
    // out get no row.
    const bool reached = m_result->recipients.value_or(0) != 0;
    auto* heading = new QHBoxLayout;
    heading->addWidget(new IconLabel(reached ? u"check_circle"_s : u"info"_s,
                                     reached ? Theme::colors().primary : Theme::colors().onSurfaceVariant));
    heading->addWidget(Theme::label(reached ? u"Broadcast sent"_s : u"No recipients matched"_s, TextStyle::TitleMedium),
                       1);
    // Wrapped in a widget for the same reason as the result rows: the clearing loop above deletes
    // widgets, not nested layouts.
    auto* head = new QWidget;
    head->setLayout(heading);
    heading->setContentsMargins(0, 0, 0, 0);
    content->addWidget(head);
    if (m_result->broadcastId) {
        content->addWidget(resultRow(u"Broadcast ID"_s, *m_result->broadcastId));
    }
    if (m_result->recipients) {
        content->addWidget(resultRow(u"Recipients found"_s, *m_result->recipients));
    }
    if (m_result->sent) {
        content->addWidget(resultRow(u"Successfully sent"_s, *m_result->sent));
    }
}

// An empty text hides the banner, so showError(QString()) is the way to clear it.
void BroadcastScreen::showError(const QString& text) {
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void BroadcastScreen::updateEnabled() {
    const bool idle = !m_sending;
    // The element type is spelled out because the fields are pointers to different classes, from
    // which no common type would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{m_title, m_message, m_target, m_department, m_cadre}) {
        w->setEnabled(idle);
    }
    for (IconButton* remove : std::as_const(m_removeButtons)) {
        remove->setEnabled(idle);
    }
    // Two conditions meet here: no send is running and there is room for at least one more file.
    // The other controls depend on the send alone.
    m_addFiles->setEnabled(idle && m_files.size() < kMaxFiles);
    m_send->setEnabled(idle);
    m_send->setBusy(m_sending);
}

void BroadcastScreen::removeFile(const QString& path) {
    if (m_sending) {
        return;
    }
    m_files.removeIf([&path](const PickedBroadcastFile& file) { return file.path == path; });
    showFiles();
}

// Lets the user pick files and adds those that are new, up to the limit. With a full list or
// during a send the dialog does not open at all.
QCoro::Task<> BroadcastScreen::addFiles() {
    const qsizetype room = kMaxFiles - m_files.size();
    if (room <= 0 || m_sending) {
        co_return;
    }
    std::shared_ptr<FileDialog> dialog = m_container.read(fileDialogProvider);
    // The dialog may outlive the screen, so nothing of this object is used after the wait until
    // self has been checked.
    QPointer<BroadcastScreen> self(this);
    QList<PickedFile> picked;
    QString failure;
    try {
        QCoro::Task<QList<PickedFile>> picking = dialog->openFiles(u"Add files"_s, {});
        picked = co_await picking;
    } catch (const std::exception& error) {
        failure = QString::fromStdString(error.what());
    }
    if (!self) {
        co_return;
    }
    // Tests for null rather than empty, so that an exception without a text still counts as a
    // failure.
    if (!failure.isNull()) {
        if (SnackBarHost* snacks = SnackBarHost::of(this)) {
            snacks->showMessage(u"Could not open the file picker: "_s + failure);
        }
        co_return;
    }
    // The room is counted again: files may have been removed while the dialog was open.
    const qsizetype space = kMaxFiles - m_files.size();
    QList<PickedBroadcastFile> batch;
    // Example: with room for 3 and five picks of which the first is already listed, that one is
    // skipped without taking a place, the next three are added and the fifth is dropped without a
    // message. With no room left the loop ends at once.
    for (const PickedFile& file : std::as_const(picked)) {
        if (batch.size() >= space) {
            break;
        }
        const auto samePath = [&file](const PickedBroadcastFile& f) { return f.path == file.path; };
        // Looks through the batch too, since the pick itself could name one path twice.
        if (std::any_of(m_files.cbegin(), m_files.cend(), samePath) ||
            std::any_of(batch.cbegin(), batch.cend(), samePath)) {
            continue;
        }
        batch.append({file.path, file.name, file.size});
    }
    // Reached when nothing was picked, when all picks were listed already or when no room was
    // left; the cards need no redraw then.
    if (batch.isEmpty()) {
        co_return;
    }
    m_files.append(batch);
    showFiles();
}

// Checks the form, sends the broadcast and shows how it ended. A refused form changes only the
// banner, the scroll position and the focus, and nothing is sent.
QCoro::Task<> BroadcastScreen::send() {
    if (m_sending) {
        co_return;
    }
    const QString title = m_title->text().trimmed();
    const QString message = m_message->text().trimmed();
    const BroadcastTarget target = BroadcastTarget::all().at(std::max(0, m_target->currentIndex()));
    const QString department = m_department->text().trimmed();
    const QString cadre = m_cadre->text().trimmed();
    // Only the first problem is reported, in the order of the fields on the form. Department and
    // cadre are required only for their own target, so an empty hidden field does not block the
    // send.
    QString invalid;
    QWidget* toMend = nullptr;
    if (title.isEmpty()) {
        invalid = u"Title is required."_s;
        toMend = m_title;
    } else if (message.isEmpty()) {
        invalid = u"Message is required."_s;
        toMend = m_message;
    } else if (target.targetType == kDepartmentTarget && department.isEmpty()) {
        invalid = u"Department is required for \"department_staff\"."_s;
        toMend = m_department;
    } else if (target.targetType == kLeadershipTarget && cadre.isEmpty()) {
        invalid = u"Leadership cadre is required for \"leadership_staff\"."_s;
        toMend = m_cadre;
    }
    if (!invalid.isEmpty()) {
        showError(invalid);  // the last report stays
        // The message at the form's top, then the field it names, so both show when they fit.
        scrollIntoView(m_error);
        focusToMend(toMend);
        co_return;
    }
    // The flag is set before updateEnabled() reads it. The previous report goes now, so that its
    // figures cannot be taken for those of this send.
    m_sending = true;
    showError(QString());
    m_result.reset();
    showResult();
    updateEnabled();
    std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    QPointer<BroadcastScreen> self(this);
    ApiResult<BroadcastResult> result;
    try {
        QCoro::Task<ApiResult<BroadcastResult>> sending = repository->sendBroadcast(
            title, message, target.targetType,
            target.targetType == kDepartmentTarget ? std::optional<QString>(department) : std::nullopt,
            target.targetType == kLeadershipTarget ? std::optional<QString>(cadre) : std::nullopt, m_files);
        result = co_await sending;
    } catch (const std::exception& error) {
        // A report that cannot be read still ends the send, with its reason.
        result = ApiResult<BroadcastResult>(ClientError{QString::fromStdString(error.what())});
    }
    // The catch above fills only a local, so this check comes before any use of the screen on both
    // paths.
    if (!self) {
        co_return;
    }
    m_sending = false;
    // Texts and files stay on the form after a failure, ready for another press. This path unlocks
    // the form itself, as it does not reach showFiles().
    if (const ApiError* error = result.errorIf()) {
        showError(error->message().isEmpty() ? u"Broadcast failed."_s : error->message());
        updateEnabled();
        co_return;
    }
    m_result = result.data();
    showResult();
    // Emptied only after success, so the same broadcast is not sent again by a stray press. The
    // chosen target stays.
    m_title->setText(QString());
    m_message->setText(QString());
    m_department->setText(QString());
    m_cadre->setText(QString());
    m_files.clear();
    // Also unlocks the form, because showFiles() ends in updateEnabled(); this works only with
    // m_sending already false.
    showFiles();
}

}  // namespace zorvi
