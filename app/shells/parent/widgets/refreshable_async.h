#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/providers/async_value.h"
#include "core/ui/refreshable.h"

namespace zorvi {

class AsyncPager;
class ErrorPane;
class ProviderContainer;

// How a read-only parent screen shows one loaded value: a spinner only before the first outcome; a failure as
// its text (parentErrorText) with "Pull down to refresh, or tap Try again." and "Try again"; a value as the
// screen's content. While a reload or refresh runs, the last value or failure stays on screen.
//
// Pull-to-refresh is the page's refresh action (the app-bar button and F5): the screen's refresh() runs this
// one's, or the content's own when the content is Refreshable (it brings its own pull-to-refresh). Both it and "Try
// again", shown on a failure, first recreate the parent repository (every parent loader with it, and the payment
// controller) unless an online payment is being started or confirmed.
class RefreshableAsync : public QWidget, public Refreshable {
    Q_OBJECT
public:
    using RefreshAction = std::function<QCoro::Task<>()>;

    // refresh: the screen's pull-to-refresh work (waited for; its failure is swallowed); retry: its
    // "Try again" work (not waited for).
    RefreshableAsync(ProviderContainer& container, RefreshAction refresh, std::function<void()> retry,
                     const QString& errorIcon = QStringLiteral("cloud_off"), QWidget* parent = nullptr);
    ~RefreshableAsync() override;

    // Shows the value; build makes the content from a loaded value.
    template <typename T, typename Build>
    void setValue(const AsyncValue<T>& value, Build build) {
        m_failed = value.hasError();
        if (value.isRefreshing()) {
            if (m_settled) {
                if (m_failed) {
                    showFailure(value.error(), true);
                }
                return;
            }
            // Carried over from other inputs (another account's data): never what a new view starts with.
            if (value.isReloading()) {
                showLoading();
                return;
            }
        }
        if (value.hasValue()) {
            showContent(build(value.value()));
        } else if (value.hasError()) {
            showFailure(value.error(), value.isLoading());
        } else {
            showLoading();
        }
    }

    // Shows the value for other inputs of the content's own (another child): content on screen is built again at
    // once from the value held, even while that value reloads; anything else as setValue.
    template <typename T, typename Build>
    void rebuild(const AsyncValue<T>& value, Build build) {
        if (m_settled && !m_failed && value.hasValue()) {
            showContent(build(value.value()));
            return;
        }
        setValue(value, build);
    }

    // The pull-to-refresh step: the reset after a failure, then the screen's refresh, its failure swallowed; while
    // content that is Refreshable itself is shown, that content's refresh instead.
    QCoro::Task<> refresh() override;
    // "Try again": the reset after a failure, then the screen's retry.
    void retry();

    AsyncPager* pager() const { return m_pager; }
    ErrorPane* errorPane() const;
    QWidget* content() const;

private:
    void showLoading();
    void showFailure(const QString& error, bool retrying);
    void showContent(QWidget* content);
    void resetAfterFailure();

    ProviderContainer& m_container;
    RefreshAction m_refresh;
    std::function<void()> m_retry;
    AsyncPager* m_pager = nullptr;
    bool m_failed = false;
    bool m_settled = false;
};

}  // namespace zorvi
