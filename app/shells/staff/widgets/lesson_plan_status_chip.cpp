/*
 * Turns a status string into a pill whose text, fill and border share one base colour.
 */
#include "shells/staff/widgets/lesson_plan_status_chip.h"

#include "core/ui/palette_colors.h"

namespace zorvi {

using namespace Qt::StringLiterals;

// The match is exact and case-sensitive: "approved" gives kSuccess, but "Approved" falls through
// to kInkDisabled.
QColor LessonPlanStatusChip::colorFor(const QString& status) {
    if (status == u"approved"_s) {
        return PaletteColors::kSuccess;
    }
    if (status == u"pending"_s) {
        return PaletteColors::kPlanPending;
    }
    if (status == u"rejected"_s) {
        return PaletteColors::kDanger;
    }
    return PaletteColors::kInkDisabled;
}

LessonPlanStatusChip::LessonPlanStatusChip(const QString& status, QWidget* parent)
    : StatusPill(status, QColor(), QColor(), parent) {
    setObjectName(u"lessonPlanStatusChip"_s);
    const QColor color = colorFor(status);
    QColor fill = color;
    // Alpha runs to 255, so 30 is a tint of about 12% and the border's 120 about 47%.
    fill.setAlpha(30);
    QColor border = color;
    border.setAlpha(120);
    setColors(color, fill);
    setBorderColor(border);
}

}  // namespace zorvi
