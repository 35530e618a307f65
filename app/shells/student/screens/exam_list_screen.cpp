#include "exam_list_screen.h"

#include "core/auth/auth_providers.h"
#include "shells/shared/widgets/placeholder_page.h"

namespace zorvi {

using namespace Qt::StringLiterals;

ExamListScreen::ExamListScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    // Leaving student mode is all the sign-out needs until the workspace keeps a student of its own.
    fillPlaceholderPage(this, u"ExamListScreen"_s, u"Exams"_s, studentLogOut(container));
}

}  // namespace zorvi
