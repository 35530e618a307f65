#pragma once

#include <QCoroTask>
#include <QWidget>

#include "core/providers/provider_container.h"

namespace zorvi {

class CommunicationPickers;
class StaffButton;
class TextArea;

// Writes a note about one student: it is queued in the outbox at once and sent when the network allows.
class CommunicationWriteScreen : public QWidget {
    Q_OBJECT
public:
    explicit CommunicationWriteScreen(ProviderContainer& container, QWidget* parent = nullptr);

    CommunicationPickers* pickers() const { return m_pickers; }
    TextArea* assignmentField() const { return m_assignment; }
    TextArea* commentField() const { return m_comment; }
    StaffButton* queueButton() const { return m_queue; }

    // The "Queue note" button's action.
    QCoro::Task<> queueNote();

private:
    void updateButton();
    void showSnack(const QString& text);

    ProviderContainer& m_container;
    CommunicationPickers* m_pickers = nullptr;
    TextArea* m_assignment = nullptr;
    TextArea* m_comment = nullptr;
    StaffButton* m_queue = nullptr;
    bool m_saving = false;
    Subscription m_controllerSubscription;
};

}  // namespace zorvi
