/*
 * Edits and saves one group's daily message. The stored slot is what the server last gave and the
 * field is what the user has typed; redraw() derives the labels, the counter and the enabled state
 * of the controls from these two and the saving flag. Save and Clear both end in saveText(), which
 * admits one save at a time, reports the outcome and invalidates the slots provider when the
 * server's data may differ. The reloaded slot then comes back through setSlot().
 */
#include "shells/staff/screens/teaching/motivational_slot_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <exception>
#include <limits>

#include "core/api/api_error.h"
#include "core/api/api_result.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/button.h"
#include "core/ui/icon_label.h"
#include "core/ui/palette_colors.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_area.h"
#include "core/ui/theme.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/data/staff_repository.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The orange of an unsaved edit (the palette's EF6C00).
constexpr QColor kMotivationalUnsaved = PaletteColors::kReportGradeD;

// Narrows the 64-bit limit to an int without wrapping: -5 becomes 0 and 5000000000 becomes
// 2147483647.
int motivationalCap(qint64 maxLength) {
    return int(std::clamp<qint64>(maxLength, 0, std::numeric_limits<int>::max()));
}

// Without a snack bar host around the card the text is dropped silently.
void showMotivationalSnack(const QWidget* card, const QString& text) {
    if (SnackBarHost* host = SnackBarHost::of(card)) {
        host->showMessage(text);
    }
}

}  // namespace

MotivationalSlotCard::MotivationalSlotCard(ProviderContainer& container, const MotivationalSlot& slot, qint64 maxLength,
                                           QWidget* parent)
    : Card(Style::Outlined, parent), m_container(container), m_slot(slot) {
    setObjectName(u"motivationalCard"_s);
    QVBoxLayout* column = contentLayout();
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    m_title = Theme::label(QString(), TextStyle::TitleMedium);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    head->addWidget(m_title, 1);
    m_stateIcon = new IconLabel(QString(), {}, 18);
    head->addWidget(m_stateIcon);
    m_state = Theme::label(QString(), TextStyle::BodySmall);
    m_state->setObjectName(u"slotState"_s);
    head->addWidget(m_state);
    column->addLayout(head);
    m_sendTime = Theme::label(QString(), TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    column->addWidget(m_sendTime);
    m_note = Theme::label(QString(), TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    m_note->setWordWrap(true);
    column->addWidget(m_note);
    m_lastSaved = Theme::label(QString(), TextStyle::BodySmall, PaletteColors::kInkMuted);
    m_lastSaved->setObjectName(u"lastSaved"_s);
    column->addWidget(m_lastSaved);

    m_field = new TextArea(QString(), 4, 10);
    m_field->setObjectName(u"messageField"_s);
    // Filled before textChanged is connected, because redraw() uses the buttons, which are created
    // further down.
    m_field->setText(slot.message);
    connect(m_field, &TextArea::textChanged, this, [this] { redraw(); });
    column->addWidget(m_field);

    auto* actions = new QHBoxLayout;
    m_unsaved = Theme::label(u"Unsaved changes"_s, TextStyle::BodySmall, kMotivationalUnsaved);
    actions->addWidget(m_unsaved);
    actions->addStretch(1);
    m_clear = new Button(u"Clear"_s, Button::Variant::Text);
    m_clear->setObjectName(u"clearButton"_s);
    connect(m_clear, &QPushButton::clicked, this, [this] { clear(); });
    actions->addWidget(m_clear);
    m_save = new Button(u"Save"_s);
    m_save->setObjectName(u"saveButton"_s);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    actions->addWidget(m_save);
    column->addLayout(actions);
    // Runs once all the widgets exist. The field already holds this slot's message, so the call
    // fills in the labels and the limit without touching the text.
    setSlot(slot, maxLength);
}

void MotivationalSlotCard::setSlot(const MotivationalSlot& slot, qint64 maxLength) {
    // Has to run before m_slot is replaced, as it compares the field with the previous message. If
    // the slot goes from "Hi" to "Hello", a field still reading "Hi" becomes "Hello", while one
    // reading "Hi all" keeps the user's text.
    if (slot.message != m_slot.message && m_field->text() == m_slot.message) {
        m_field->setText(slot.message);
    }
    m_slot = slot;
    m_title->setText(slot.label);
    m_field->setHint(u"Write the daily message for "_s + slot.label.toLower() + u"…"_s);
    m_cap = motivationalCap(maxLength);
    m_field->setMaxLength(m_cap);
    m_sendTime->setText(slot.sendTime().isEmpty() ? QString() : u"Sent daily at "_s + slot.sendTime());
    m_sendTime->setVisible(!slot.sendTime().isEmpty());
    m_note->setText(slot.extraNote());
    m_note->setVisible(!slot.extraNote().isEmpty());
    m_lastSaved->setText(slot.lastSavedText());
    m_lastSaved->setVisible(!slot.lastSavedText().isEmpty());
    redraw();
}

bool MotivationalSlotCard::isChanged() const {
    return m_slot.isChangedBy(m_field->text());
}

void MotivationalSlotCard::redraw() {
    // The state line follows the stored slot, not the field: text typed into an empty slot still
    // reads as nothing sent until it is saved and reloaded.
    const bool empty = m_slot.isEmpty();
    m_stateIcon->setIconName(empty ? u"block"_s : u"send"_s);
    const QColor color = empty ? PaletteColors::kInkMuted : PaletteColors::kSuccess;
    m_stateIcon->setColor(color);
    m_state->setText(empty ? u"Empty: nothing sent"_s : u"Will be sent"_s);
    QPalette palette = m_state->palette();
    palette.setColor(QPalette::WindowText, color);
    m_state->setPalette(palette);
    // Counts UTF-16 units, as QString does, so an emoji outside the basic plane adds two to the
    // counter.
    m_field->setHelperText(u"%1/%2"_s.arg(m_field->text().size()).arg(m_cap));
    m_field->setEnabled(!m_saving);
    m_unsaved->setVisible(isChanged());
    // Clear depends on the stored message, so it stays disabled while there is just unsaved text
    // in an empty slot.
    m_clear->setEnabled(!m_saving && !empty);
    m_save->setEnabled(!m_saving && isChanged());
    m_save->setBusy(m_saving);
}

QCoro::Task<> MotivationalSlotCard::save() {
    QCoro::Task<> saving = saveText(m_field->text());
    co_await saving;
}

QCoro::Task<> MotivationalSlotCard::clear() {
    // A reload can delete this card while the dialog is open, so the pointer is checked after the
    // wait before any member is used.
    QPointer<MotivationalSlotCard> self(this);
    QCoro::Task<bool> asking = AlertDialog::confirm(
        this, u"Clear "_s + m_slot.label + u" message?"_s,
        u"The message is removed. Nothing will be sent to this group until you write a new one."_s, u"Clear"_s);
    const bool cleared = co_await asking;
    if (!self || !cleared) {
        co_return;
    }
    m_field->setText(QString());
    QCoro::Task<> saving = saveText(QString());
    co_await saving;
}

// The text is taken by value because the coroutine goes on using it after the wait, when a
// caller's string may be gone.
QCoro::Task<> MotivationalSlotCard::saveText(QString text) {
    // A second call during a save returns without doing anything, so two requests from one card
    // cannot overlap.
    if (m_saving) {
        co_return;
    }
    m_saving = true;
    // Disables the field and both buttons, which keeps the text on screen the same as the text
    // being sent.
    redraw();
    Q_EMIT saveStarted();
    QPointer<MotivationalSlotCard> self(this);
    ProviderContainer& container = m_container;
    // The shared pointer lives in the coroutine, so the repository outlasts the request even if
    // the card does not.
    const std::shared_ptr<StaffRepository> repository = container.read(staffRepositoryProvider);
    QCoro::Task<ApiResult<Json>> saving = repository->saveMotivational(m_slot.group, text);
    std::optional<ApiResult<Json>> result;
    QString failure;
    try {
        result = co_await saving;
    } catch (const std::exception& e) {
        // An exception leaves result empty and puts its text in failure; control still reaches the
        // code below, which resets the saving flag.
        failure = QString::fromUtf8(e.what());
    }
    // The request is not undone when the card has gone; there is just nothing left here to update.
    if (!self) {
        co_return;
    }
    m_saving = false;
    if (result && !result->errorIf()) {
        const Json& reply = result->data();
        const auto said = reply.is_object() ? reply.find("message") : reply.end();
        // The server's own message is shown when it is a non-empty string; a reply that is no
        // object, or lacks such a message, gives "Saved."
        showMotivationalSnack(this, said != reply.end() && said->is_string() && !said->get<std::string>().empty()
                                        ? QString::fromStdString(said->get<std::string>())
                                        : u"Saved."_s);
        // The field takes the trimmed form, so "  Hi " becomes "Hi". The stored slot is left as it
        // is and changes when the invalidated provider delivers the reloaded one.
        m_field->setText(text.trimmed());
        container.invalidate(motivationalSlotsProvider);
    } else {
        // Reached with a result, this branch means that errorIf() is set, so it can be
        // dereferenced. After an exception there is no result and the failure is told in the snack
        // bar.
        const bool mayHaveBeenMade = result && mayHaveBeenApplied(*result->errorIf());
        if (result) {
            failure = result->errorIf()->message();
            // Typed text survives the reload.
            if (mayHaveChanged(*result)) {
                container.invalidate(motivationalSlotsProvider);
            }
        }
        // An uncertain outcome goes to the page as a signal, where the warning lasts longer than a
        // snack bar and survives the removal of this card.
        if (mayHaveBeenMade) {
            Q_EMIT saveMayHaveBeenMade(failure);
        } else {
            showMotivationalSnack(this, failure.isEmpty() ? u"Could not save the message."_s : failure);
        }
    }
    redraw();
}

}  // namespace zorvi
