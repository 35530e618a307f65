#pragma once

#include <QStackedWidget>

#include "core/providers/async_value.h"

namespace zorvi {

class EmptyState;

// The pages of a QR tab over one loaded value: a spinner, the failure with "Retry" (kept on screen, its button
// disabled, while a retry runs), and the tab's content in a scroll area.
class QrLoadPages : public QStackedWidget {
    Q_OBJECT
public:
    enum class State { Loading, Failed, Shown };

    // errorPage: the error view itself or what holds it.
    QrLoadPages(EmptyState* error, QWidget* errorPage, QWidget* content, QWidget* parent = nullptr);

    State state() const { return m_state; }

    // Turns to the page for the value; the tab shows a value in its content first.
    template <typename T>
    void showState(const AsyncValue<T>& value) {
        if (value.hasValue()) {
            setState(State::Shown);
        } else if (value.hasError()) {
            showFailure(value.error(), value.isLoading());
        } else {
            setState(State::Loading);
        }
    }

private:
    void setState(State state);
    void showFailure(const QString& message, bool retrying);

    EmptyState* m_error = nullptr;
    State m_state = State::Loading;
};

}  // namespace zorvi
