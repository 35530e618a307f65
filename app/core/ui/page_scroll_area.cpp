/*
 * Builds a frameless scroll area whose content follows its width; content with a wider minimum is
 * cut off, not scrolled sideways.
 */
#include "core/ui/page_scroll_area.h"

namespace zorvi {

QScrollArea* pageScrollArea(QWidget* content) {
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (content)
        area->setWidget(content);
    return area;
}

}  // namespace zorvi
