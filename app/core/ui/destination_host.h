#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace zorvi {

class PageScaffold;

// The body of a workspace page, which shows one destination's screen at a time. A new screen replaces the
// old one, which is deleted after the current event (it may be what asked for the change), and takes the
// focus, so that Tab goes to its first control and its own shortcuts work at once; the page's refresh action
// reloads the screen when it is Refreshable and is removed otherwise.
class DestinationHost : public QWidget {
    Q_OBJECT
public:
    // Becomes scaffold's body.
    explicit DestinationHost(PageScaffold* scaffold);

    void setScreen(QWidget* screen);
    QWidget* screen() const { return m_screen; }

private:
    PageScaffold* m_scaffold = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_screen;
};

}  // namespace zorvi
