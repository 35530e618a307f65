#pragma once

#include <QString>
#include <chrono>
#include <functional>

namespace zorvi {

// One message of the window's message area (the snack bar).
struct SnackBarMessage {
    QString text{};
    // How long it stays; 4 seconds unless given.
    std::chrono::milliseconds duration = std::chrono::seconds(4);
    // Shown on the theme's error colour instead of the default dark surface.
    bool error = false;
    // An optional action button ("Retry"); pressing it runs action and hides the message.
    QString actionLabel{};
    std::function<void()> action{};
    // A close icon that hides the message.
    bool showCloseIcon = false;
};

// The window's one message area, for code that has no page of its own (an application-wide job announcing its
// outcome over whatever page is shown). The root view attaches the window's snack-bar host while it lives;
// with none attached a message is skipped.
class AppMessenger {
public:
    using Sink = std::function<void(const SnackBarMessage&)>;

    void attach(Sink sink) { m_sink = std::move(sink); }
    void detach() { m_sink = nullptr; }
    bool isAttached() const { return static_cast<bool>(m_sink); }

    // False when no message area is attached: the message was skipped.
    bool show(const SnackBarMessage& message) const {
        if (!m_sink) {
            return false;
        }
        m_sink(message);
        return true;
    }

private:
    Sink m_sink;
};

}  // namespace zorvi
