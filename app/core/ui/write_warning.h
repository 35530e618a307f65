#pragma once

#include <QMargins>

#include "core/ui/banner.h"

class QLayout;

namespace zorvi {

// How a screen tells the person that a write may have been made (its reply never came whole, or the server failed
// after it may have made the change): an error banner on the form, or the list, that the write belongs to, kept
// until the person acts there — the screen clears it when the action is pressed again, and it goes with the page.
// Never a toast: one that goes after a few seconds leaves a filled form inviting a second press, and a failing
// reread in its place says nothing of the change. Hidden until warned.
class WriteWarning : public Banner {
    Q_OBJECT
public:
    explicit WriteWarning(QWidget* parent = nullptr);

    // Shows the write's failure (its words already say that it may have been made), in place of an earlier one.
    void warn(const QString& text);
    // The person acted: the warning goes.
    void clear();
    // A layout holding the warning within margins that take no room while it is hidden.
    QLayout* inMargins(const QMargins& margins);
    // A widget holding the warning (within margins, as inMargins) over `pages`, what the write reads again: a
    // failed reread turns the pages to their failure and leaves the warning shown.
    QWidget* over(QWidget* pages, const QMargins& margins);
};

}  // namespace zorvi
