#pragma once

#include "core/ui/status_pill.h"

namespace zorvi {

// A lesson plan's status as the server sent it, unchanged, in its colour: approved green, pending amber,
// rejected red, anything else (draft included) grey.
class LessonPlanStatusChip : public StatusPill {
    Q_OBJECT
public:
    explicit LessonPlanStatusChip(const QString& status, QWidget* parent = nullptr);

    static QColor colorFor(const QString& status);
};

}  // namespace zorvi
