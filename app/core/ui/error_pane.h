#pragma once

#include "core/ui/empty_state.h"

namespace zorvi {

// A full-page failure: a cloud-off icon (unless changed), the message in grey, an optional hint, and an
// outlined "Try again" button with a refresh icon that emits retryRequested().
class ErrorPane : public EmptyState {
    Q_OBJECT
public:
    explicit ErrorPane(const QString& message, QWidget* parent = nullptr);

    // A second, smaller line under the message ("Pull down to refresh, or tap Try again.").
    void setHint(const QString& hint);
    // While retrying, the button shows a spinner and is disabled.
    void setRetrying(bool retrying);

Q_SIGNALS:
    void retryRequested();

private:
    QLabel* m_hint = nullptr;
};

}  // namespace zorvi
