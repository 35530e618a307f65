#pragma once

#include <QWidget>

#include "core/providers/async_value.h"

namespace zorvi {

class AsyncPager;
class ErrorPane;

// Where a proprietor screen shows its one report: the loading pane before the first outcome and while a new
// token's report loads (never the previous account's); the error pane with the error's text; else the content
// the screen builds. During a refresh or retry the last outcome stays on screen.
class ProprietorReportView : public QWidget {
    Q_OBJECT
public:
    explicit ProprietorReportView(QWidget* parent = nullptr);

    template <typename T, typename Build>
    void show(const AsyncValue<T>& value, Build build) {
        if (value.isReloading() || (!value.hasValue() && !value.hasError())) {
            showLoading();
        } else if (value.isRefreshing() && m_settled) {
            if (value.hasError() && !value.hasValue()) {
                showFailure(value.error(), true);
            }
        } else if (value.hasValue()) {
            showContent(build(value.value()));
        } else {
            showFailure(value.error(), value.isLoading());
        }
    }

    AsyncPager* pager() const { return m_pager; }
    ErrorPane* errorPane() const;
    QWidget* content() const;

Q_SIGNALS:
    // "Try again" of the error pane.
    void retryRequested();

private:
    void showLoading();
    void showFailure(const QString& message, bool retrying);
    void showContent(QWidget* content);

    AsyncPager* m_pager = nullptr;
    bool m_settled = false;
};

}  // namespace zorvi
