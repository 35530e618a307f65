/*
 * Pairs a segmented button with one page built on demand by the chosen segment's function. The
 * constructor and the button's change signal both go through showPage(), which swaps the page,
 * while resizing decides whether the segments carry icons.
 */
#include "shells/staff/widgets/segmented_pages.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/ui/segmented_button.h"

namespace zorvi {

SegmentedPages::SegmentedPages(QList<Segment> segments, int first, QWidget* parent)
    : QWidget(parent), m_segments(std::move(segments)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_tabs = new SegmentedButton;
    for (const Segment& segment : std::as_const(m_segments)) {
        m_tabs->addSegment(segment.label);
    }
    // Set before the signal is connected, so the first page is built once, by the explicit call
    // below. first must be a valid index, since showPage() does not check it.
    m_tabs->setCurrentIndex(first);
    auto* bar = new QWidget;
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(16, 12, 16, 4);
    barLayout->addWidget(m_tabs);
    column->addWidget(bar);
    connect(m_tabs, &SegmentedButton::currentChanged, this, &SegmentedPages::showPage);
    showPage(first);
}

void SegmentedPages::showPage(int index) {
    // Choosing the current segment again keeps its page and state.
    if (m_page && index == m_index) {
        return;
    }
    m_index = index;
    if (m_page) {
        // Deletion waits for the event loop, so hiding takes the old page out of the layout at
        // once.
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = m_segments[index].build();
    layout()->addWidget(m_page);
    // The cast holds because the constructor installs a QVBoxLayout; the stretch gives the page
    // the height left by the bar.
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(m_page, 1);
}

void SegmentedPages::updateIcons() {
    const bool icons = width() >= kIconWidth;
    // Segments are touched only when the threshold is crossed: going from 419 to 420 adds icons,
    // from 420 to 500 changes nothing.
    if (icons == m_icons) {
        return;
    }
    m_icons = icons;
    for (int i = 0; i < int(m_segments.size()); ++i) {
        m_tabs->setSegmentIcon(i, icons ? m_segments[i].icon : QString());
    }
}

void SegmentedPages::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateIcons();
}

}  // namespace zorvi
