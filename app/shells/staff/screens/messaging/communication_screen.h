#pragma once

#include <QWidget>

#include "core/providers/provider_container.h"

class QVBoxLayout;

namespace zorvi {

class SegmentedButton;

// The communication book: "New note" (write a note) and "History" (a student's notes). Switching builds the
// other view afresh, so text and picks of the view left behind are dropped.
class CommunicationScreen : public QWidget {
    Q_OBJECT
public:
    explicit CommunicationScreen(ProviderContainer& container, QWidget* parent = nullptr);

    SegmentedButton* viewSwitch() const { return m_switch; }
    // The view shown: a CommunicationWriteScreen or a CommunicationHistoryScreen.
    QWidget* view() const { return m_view; }

private:
    void showView(int index);

    ProviderContainer& m_container;
    SegmentedButton* m_switch = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_view = nullptr;
};

}  // namespace zorvi
