#include "core/ui/async_pager.h"

#include <QVBoxLayout>

#include "core/ui/button.h"
#include "core/ui/circular_progress.h"
#include "core/ui/empty_state.h"
#include "core/ui/error_pane.h"

namespace zorvi {

namespace {

// The stacked layout gives every page it holds a say in its height for a width, hidden or not, so a pager sized to
// its page holds only the page it shows: a failure after a long list is then as tall as its pane, not the list.
void keepOnlyCurrentPage(QStackedWidget* stack, const std::array<QPointer<QWidget>, 4>& pages) {
    for (const QPointer<QWidget>& page : pages) {
        if (page && page != stack->currentWidget() && stack->indexOf(page) >= 0) {
            stack->removeWidget(page);
            page->hide();
        }
    }
}

QWidget* centredSpinner() {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->addStretch(1);
    column->addWidget(new CircularProgress, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return holder;
}

}  // namespace

AsyncPager::AsyncPager(QWidget* parent) : QStackedWidget(parent) {
    setLoadingPage(centredSpinner());
    setFailurePage(new ErrorPane(QString()));
    showPage(Page::Loading);
}

void AsyncPager::place(Page page, QWidget* widget) {
    QPointer<QWidget>& slot = m_pages[std::size_t(page)];
    if (slot == widget) {
        return;
    }
    if (slot) {
        removeWidget(slot);
        slot->hide();
        slot->deleteLater();
    }
    slot = widget;
    if (widget) {
        if (m_sizedToPage) {
            ignorePageMinimumHeight(widget);
        }
        if (!m_sizedToPage || m_page == page) {
            addWidget(widget);
        } else {
            widget->setParent(this);
            widget->hide();
        }
        if (m_page == page) {
            setCurrentWidget(widget);
        }
    }
}

void AsyncPager::showPage(Page page) {
    m_page = page;
    QWidget* widget = pageWidget(page);
    if (!widget) {
        return;
    }
    if (indexOf(widget) < 0) {
        addWidget(widget);
    }
    setCurrentWidget(widget);
    if (m_sizedToPage) {
        keepOnlyCurrentPage(this, m_pages);
    }
}

void AsyncPager::setLoadingPage(QWidget* page) {
    place(Page::Loading, page);
}

void AsyncPager::setFailurePage(ErrorPane* pane) {
    connect(pane, &ErrorPane::retryRequested, this, &AsyncPager::retryRequested);
    setFailurePage(pane, [pane](const QString& message, bool retrying) {
        pane->setTitle(message);
        pane->setRetrying(retrying);
    });
}

void AsyncPager::setFailurePage(EmptyState* state) {
    setFailurePage(static_cast<QWidget*>(state), [state](const QString& message, bool retrying) {
        state->setMessage(message);
        if (Button* action = state->actionButton()) {
            action->setEnabled(!retrying);
        }
    });
}

void AsyncPager::setFailurePage(QWidget* page, ShowFailure show) {
    place(Page::Failure, page);
    m_showFailure = std::move(show);
}

void AsyncPager::setEmptyPage(QWidget* page) {
    place(Page::Empty, page);
}

void AsyncPager::setContent(QWidget* content) {
    place(Page::Content, content);
}

// QStackedLayout takes the largest minimum height of its pages into its height for a width, and a page of
// word-wrapped text and responsive rows reports the minimum of its narrowest layout: far taller than it is at
// its real width. Ignoring page minimums lets the height for the width decide, so no band of empty space opens.
void AsyncPager::ignorePageMinimumHeight(QWidget* page) {
    QSizePolicy policy = page->sizePolicy();
    policy.setVerticalPolicy(QSizePolicy::Ignored);
    page->setSizePolicy(policy);
}

void AsyncPager::setSizedToPage(bool sized) {
    if (sized && !m_sizedToPage) {
        connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
        for (const QPointer<QWidget>& page : m_pages) {
            if (page) {
                ignorePageMinimumHeight(page);
            }
        }
    }
    m_sizedToPage = sized;
    if (sized) {
        keepOnlyCurrentPage(this, m_pages);
    } else {
        for (const QPointer<QWidget>& page : m_pages) {
            if (page && indexOf(page) < 0) {
                addWidget(page);
            }
        }
    }
    updateGeometry();
}

QSize AsyncPager::sizeHint() const {
    return m_sizedToPage && currentWidget() ? currentWidget()->sizeHint() : QStackedWidget::sizeHint();
}

QSize AsyncPager::minimumSizeHint() const {
    if (!m_sizedToPage || !currentWidget()) {
        return QStackedWidget::minimumSizeHint();
    }
    const QWidget* page = currentWidget();
    // A page whose height follows its width gets that height from the layout; its own minimum is the narrowest one.
    return page->hasHeightForWidth() ? QSize(page->minimumSizeHint().width(), 0) : page->minimumSizeHint();
}

ErrorPane* AsyncPager::errorPane() const {
    return qobject_cast<ErrorPane*>(pageWidget(Page::Failure));
}

void AsyncPager::showLoading() {
    showPage(Page::Loading);
}

void AsyncPager::showFailure(const QString& message, bool retrying) {
    if (m_showFailure) {
        m_showFailure(message, retrying);
    }
    showPage(Page::Failure);
}

void AsyncPager::showEmpty() {
    showPage(pageWidget(Page::Empty) ? Page::Empty : Page::Content);
}

void AsyncPager::showContent() {
    showPage(Page::Content);
}

}  // namespace zorvi
