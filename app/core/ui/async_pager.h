#pragma once

#include <QPointer>
#include <QStackedWidget>
#include <array>
#include <functional>

#include "core/providers/async_value.h"

namespace zorvi {

class EmptyState;
class ErrorPane;

// Where a screen shows a loaded value, one page at a time: loading (a centred spinner unless replaced), failure
// (the failure's text and "Try again": the kit's error pane unless replaced), empty (where the screen has one)
// and the content. A page keeps its widget while shown again, so a reload leaves typed text and focus alone.
class AsyncPager : public QStackedWidget {
    Q_OBJECT
public:
    enum class Page { Loading, Failure, Empty, Content };
    // Shows a failure's text on a failure page of the screen's own, and whether its retry is running.
    using ShowFailure = std::function<void(const QString& message, bool retrying)>;

    explicit AsyncPager(QWidget* parent = nullptr);

    // Each replaces the page it names; the old one is deleted later (its own button may be what asked).
    void setLoadingPage(QWidget* page);
    // An error pane: the failure's text is its title, its "Try again" emits retryRequested() too.
    void setFailurePage(ErrorPane* pane);
    // An empty state: the failure's text is its message, its button (if any) disabled while a retry runs.
    void setFailurePage(EmptyState* state);
    void setFailurePage(QWidget* page, ShowFailure show);
    void setEmptyPage(QWidget* page);
    void setContent(QWidget* content);

    // As tall as the page it shows rather than as its tallest page (a field whose pages differ in height).
    void setSizedToPage(bool sized);

    Page page() const { return m_page; }
    QWidget* pageWidget(Page page) const { return m_pages[std::size_t(page)]; }
    // The failure page when it is an error pane.
    ErrorPane* errorPane() const;

    // Turns to the page as it stands (a failure page keeps its last text).
    void showPage(Page page);
    void showLoading();
    void showFailure(const QString& message, bool retrying = false);
    // The content where no empty page was given.
    void showEmpty();
    void showContent();

    // The page for a value: its content (the empty page when `empty`), its failure (the retry busy while it
    // is computed again), else loading.
    template <typename T>
    void show(const AsyncValue<T>& value, bool empty = false) {
        if (value.hasValue()) {
            empty ? showEmpty() : showContent();
        } else if (value.hasError()) {
            showFailure(value.error(), value.isLoading());
        } else {
            showLoading();
        }
    }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // "Try again" of the failure page, when it is an error pane.
    void retryRequested();

private:
    void place(Page page, QWidget* widget);
    static void ignorePageMinimumHeight(QWidget* page);

    std::array<QPointer<QWidget>, 4> m_pages;
    ShowFailure m_showFailure;
    Page m_page = Page::Loading;
    bool m_sizedToPage = false;
};

}  // namespace zorvi
