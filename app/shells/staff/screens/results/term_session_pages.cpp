/*
 * Connects shared staff data to widgets: the pager shows the term and session or a failure page
 * that can reload, and two helpers feed picker slots with classes and subjects. Each helper wires
 * the slot's retry and returns the subscription, which the caller has to hold.
 */
#include "shells/staff/screens/results/term_session_pages.h"

#include "shells/staff/widgets/picker_slot.h"
#include "shells/staff/widgets/pull_refresh_error.h"

namespace zorvi {

namespace {

// The names of the teacher's subjects, for a subject picker.
AsyncValue<QStringList> subjectNamesOf(const AsyncValue<QList<Subject>>& subjects) {
    // The error is tested first, so it wins over any value held beside it.
    if (subjects.hasError()) {
        return AsyncValue<QStringList>::error(subjects.error());
    }
    if (!subjects.hasValue()) {
        return AsyncValue<QStringList>::loading();
    }
    QStringList names;
    for (const Subject& subject : subjects.value()) {
        names.append(subject.subjectName);
    }
    return AsyncValue<QStringList>::data(names);
}

}  // namespace

TermSessionPages::TermSessionPages(ProviderContainer& container, QWidget* parent) : AsyncPager(parent) {
    auto* error = new PullRefreshError(QString(), [&container] { return reloadStaffReference(container); });
    setFailurePage(error, [error](const QString& message, bool) { error->setMessage(message); });
}

// The pager is updated before the return, and the caller may get an earlier term and session.
std::optional<TermSession> TermSessionPages::showTermSession(const AsyncValue<TermSession>& value) {
    show(value);
    return value.valueOrPrevious();
}

// The choice is captured by reference and read at each update, so it and the slot must outlive the
// subscription. Call once per slot, as each call adds another retry connection.
Subscription listStaffClasses(ProviderContainer& container, PickerSlot* slot, const std::optional<QString>& chosen) {
    QObject::connect(slot, &PickerSlot::retryRequested, slot,
                     [&container] { container.invalidate(staffClassesProvider); });
    return container.listen(
        staffClassesProvider, [slot, &chosen](const AsyncValue<QStringList>& next) { slot->showList(next, chosen); },
        true);
}

Subscription listMySubjects(ProviderContainer& container, PickerSlot* slot, const std::optional<QString>& chosen) {
    // Retry invalidates staffSubjectsProvider, while the list comes from mySubjectsProvider.
    QObject::connect(slot, &PickerSlot::retryRequested, slot,
                     [&container] { container.invalidate(staffSubjectsProvider); });
    return container.listen(
        mySubjectsProvider,
        [slot, &chosen](const AsyncValue<QList<Subject>>& next) { slot->showList(subjectNamesOf(next), chosen); },
        true);
}

}  // namespace zorvi
