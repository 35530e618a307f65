#pragma once

// The staff workspace's navigation requests, apart from its other providers so that the notification list,
// which writes them, needs none of the staff data.

#include <QString>
#include <optional>

#include "core/providers/provider_container.h"

namespace zorvi {

// A staff destination a tapped notification asks for; `tab` is a destination id ("lesson_plans").
struct StaffNavRequest {
    std::optional<qint64> planId;
    bool review = false;
    QString tab;

    bool operator==(const StaffNavRequest&) const = default;
};

// A lesson plan the staff shell passes on to the lesson plan screen.
struct LessonPlanOpenRequest {
    qint64 planId = 0;
    bool review = false;

    bool operator==(const LessonPlanOpenRequest&) const = default;
};

// Set by the notification list; applied and cleared by the staff shell.
extern const StateProvider<std::optional<StaffNavRequest>> staffNavRequestProvider;
// Set by the staff shell; read and cleared by the lesson plan screen.
extern const StateProvider<std::optional<LessonPlanOpenRequest>> lessonPlanOpenRequestProvider;

}  // namespace zorvi
