#pragma once

class QWidget;

namespace zorvi {

// The lesson-plan pages open on top of the page that asks for them and close themselves: through the root
// navigator's router when one is bound; otherwise (a page shown on its own) nothing moves.
void pushLessonPlanPage(QWidget* page);
// Takes the page off the stack when it is the top one.
void popLessonPlanPage(QWidget* page);

}  // namespace zorvi
