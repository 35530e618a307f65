/*
 * Switches between writing a note and reading the history, with one view alive at a time. The
 * segment's index picks the view, and each view gets the same container, through which they share
 * data.
 */
#include "shells/staff/screens/messaging/communication_screen.h"

#include <QVBoxLayout>

#include "core/ui/segmented_button.h"
#include "shells/staff/screens/messaging/communication_history_screen.h"
#include "shells/staff/screens/messaging/communication_write_screen.h"

namespace zorvi {

using namespace Qt::StringLiterals;

CommunicationScreen::CommunicationScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"CommunicationScreen"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 16, 0, 0);
    m_layout->setSpacing(0);
    m_switch = new SegmentedButton(this);
    m_switch->addSegment(u"New note"_s, u"edit"_s);
    m_switch->addSegment(u"History"_s, u"history"_s);
    auto* switchRow = new QHBoxLayout;
    switchRow->setContentsMargins(16, 0, 16, 0);
    switchRow->addWidget(m_switch);
    m_layout->addLayout(switchRow);
    connect(m_switch, &SegmentedButton::currentChanged, this, [this](int index) { showView(index); });
    // The signal is connected only after the segments are added, so this call builds the first
    // view.
    showView(0);
}

void CommunicationScreen::showView(int index) {
    // On the first call the pointer is null and the delete does nothing. Later it also takes the
    // old view out of the layout, leaving room for the new one.
    delete m_view;
    if (index == 1) {
        m_view = new CommunicationHistoryScreen(m_container, this);
    } else {
        m_view = new CommunicationWriteScreen(m_container, this);
    }
    m_layout->addWidget(m_view, 1);
}

}  // namespace zorvi
