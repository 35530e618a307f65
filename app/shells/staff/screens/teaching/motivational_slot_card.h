#pragma once

#include <QCoroTask>

#include "core/providers/provider_container.h"
#include "core/ui/card.h"
#include "shells/staff/data/teaching/motivational_settings.h"

class QLabel;

namespace zorvi {

class Button;
class IconLabel;
class TextArea;

// One audience group's daily message: its state, send time and note, the text field with its counter, and
// "Clear" and "Save". Identified by the group, so a reload hands each card its own slot again.
class MotivationalSlotCard : public Card {
    Q_OBJECT
public:
    MotivationalSlotCard(ProviderContainer& container, const MotivationalSlot& slot, qint64 maxLength,
                         QWidget* parent = nullptr);

    // A reloaded slot: the field follows a new message only while it still holds the previous one unchanged.
    void setSlot(const MotivationalSlot& slot, qint64 maxLength);

    QString group() const { return m_slot.group; }
    bool isChanged() const;
    bool isSaving() const { return m_saving; }
    TextArea* field() const { return m_field; }
    int maxLength() const { return m_cap; }
    Button* clearButton() const { return m_clear; }
    Button* saveButton() const { return m_save; }
    QLabel* stateLabel() const { return m_state; }
    QLabel* lastSavedLabel() const { return m_lastSaved; }
    QLabel* unsavedLabel() const { return m_unsaved; }

    // Saves the field's text as typed.
    QCoro::Task<> save();
    // Asks first; then saves the empty text.
    QCoro::Task<> clear();

Q_SIGNALS:
    // A save starts; one that may have been made is told by the page that holds the card, over its list.
    void saveStarted();
    void saveMayHaveBeenMade(const QString& text);

private:
    QCoro::Task<> saveText(QString text);
    void redraw();

    ProviderContainer& m_container;
    MotivationalSlot m_slot;
    int m_cap = 0;
    bool m_saving = false;
    QLabel* m_title = nullptr;
    IconLabel* m_stateIcon = nullptr;
    QLabel* m_state = nullptr;
    QLabel* m_sendTime = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_lastSaved = nullptr;
    TextArea* m_field = nullptr;
    QLabel* m_unsaved = nullptr;
    Button* m_clear = nullptr;
    Button* m_save = nullptr;
};

}  // namespace zorvi
