#pragma once

#include <optional>

#include "core/providers/provider_container.h"
#include "core/ui/async_pager.h"
#include "shells/staff/data/staff_providers.h"

namespace zorvi {

class PickerSlot;

// The pages of a results pane that needs the current term and session: a spinner while they load, their failure
// with a retry that reloads the staff reference lists, and the pane's own content once they are known.
class TermSessionPages : public AsyncPager {
    Q_OBJECT
public:
    explicit TermSessionPages(ProviderContainer& container, QWidget* parent = nullptr);

    // Turns to the page for the value; the term and session when they are known.
    std::optional<TermSession> showTermSession(const AsyncValue<TermSession>& value);
};

// Keep a picker on the staff member's classes or the teacher's subjects, the chosen entry selected; its retry
// reloads the list. `chosen` is the pane's own member and outlives the subscription.
Subscription listStaffClasses(ProviderContainer& container, PickerSlot* slot, const std::optional<QString>& chosen);
Subscription listMySubjects(ProviderContainer& container, PickerSlot* slot, const std::optional<QString>& chosen);

}  // namespace zorvi
