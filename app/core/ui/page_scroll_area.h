#pragma once

#include <QScrollArea>

namespace zorvi {

// The scroll area of a page or pane: no frame, scrolls up and down only, its content as wide as the area.
// content may be set later with setWidget().
QScrollArea* pageScrollArea(QWidget* content = nullptr);

}  // namespace zorvi
