#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "core/providers/async_value.h"

namespace zorvi {

class AsyncPager;
class Clock;
class RefreshableLoading;
class RefreshableMessage;

// Where a student screen shows what its loader gives: the kit's pager with the student panes (a spinner or the
// loading pane that admits a slow connection, the failure pane, the empty pane, or the screen's content).
// Showing the kind already shown updates it in place, so a reload keeps the content or failure on screen and
// only marks the pane's button busy; another kind gets a new pane.
class LoaderSlot : public QWidget {
    Q_OBJECT
public:
    enum class Kind { None, Spinner, Loading, Failure, Empty, Content };

    struct Panes {
        std::function<void()> reload;  // runs the loader again
        QString emptyIcon;
        QString emptyMessage;
        // An outlined button under the loading and failure panes ("Go back"); none without both.
        QString secondaryLabel;
        std::function<void()> secondary;
    };

    LoaderSlot(Clock& clock, Panes panes, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    void showSpinner();
    void showLoading();
    void showFailure(const QString& message, bool busy);
    void showEmpty(bool busy);
    // Takes the content (the previous content is deleted).
    void showContent(QWidget* content);
    // A loader's value that gives no content: its failure or the empty pane (busy while it reloads), or loading.
    template <typename T>
    void showWithoutContent(const AsyncValue<T>& value) {
        if (value.hasError()) {
            showFailure(value.error(), value.isLoading());
        } else if (value.hasValue()) {
            showEmpty(value.isLoading());
        } else {
            showLoading();
        }
    }

    RefreshableLoading* loadingPane() const;
    RefreshableMessage* messagePane() const;
    QWidget* content() const;

private:
    QWidget* shown() const;

    Clock& m_clock;
    Panes m_panes;
    AsyncPager* m_pager = nullptr;
    Kind m_kind = Kind::None;
};

}  // namespace zorvi
