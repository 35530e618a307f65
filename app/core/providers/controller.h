#pragma once

#include <functional>
#include <utility>

namespace zorvi {

namespace detail {
template <typename C>
class ControllerElement;
}

// Base of the objects that controller providers own: a state plus actions that change it through setState().
// The container tells the provider's listeners and watchers when the state really changes (== where S has it).
// When the provider is rebuilt or disposed the container calls dispose() once; from then on changes reach no one.
// The object itself lives on while someone still holds its shared_ptr (e.g. an action that is still running).
template <typename S>
class Controller {
public:
    using State = S;

    virtual ~Controller() = default;
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    const S& state() const { return m_state; }
    bool isDisposed() const { return m_disposed; }

    // The provider that owns this controller is rebuilt or disposed. May still start work (e.g. save pending
    // edits); must not expect listeners.
    virtual void dispose() {}

protected:
    explicit Controller(S initial = S()) : m_state(std::move(initial)) {}

    void setState(S next) {
        S previous = std::exchange(m_state, std::move(next));
        if (m_onChange && !m_disposed) {
            // Copy: the callback may end this controller's provider.
            auto onChange = m_onChange;
            onChange(previous, m_state);
        }
    }

private:
    template <typename C>
    friend class detail::ControllerElement;

    S m_state;
    std::function<void(const S&, const S&)> m_onChange;
    bool m_disposed = false;
};

// The controller of a StateProvider: a value that code sets.
template <typename T>
class StateController final : public Controller<T> {
public:
    explicit StateController(T initial) : Controller<T>(std::move(initial)) {}

    void set(T value) { this->setState(std::move(value)); }
    template <typename F>
    void update(F&& fn) {
        this->setState(std::forward<F>(fn)(this->state()));
    }
};

}  // namespace zorvi
