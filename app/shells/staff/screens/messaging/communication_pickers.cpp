/*
 * Runs two dependent pickers, where the class decides which roster is loaded and the roster
 * decides which students can be picked. Both sides turn an asynchronous value into one of three
 * looks: bar, error text or picker. The chosen class and student are kept here and not read back
 * from the drop-downs, so a reload can refill the lists and restore the selection. Listeners get
 * one signal for a pick and for a clear, and ask for the student themselves.
 */
#include "shells/staff/screens/messaging/communication_pickers.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/drop_down.h"
#include "core/ui/linear_progress.h"
#include "core/ui/theme.h"
#include "shells/staff/data/staff_providers.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Starts hidden, as there is no error until a load has failed.
QLabel* errorText(QWidget* parent) {
    auto* label = Theme::label(QString(), TextStyle::BodyMedium, Theme::colors().error, parent);
    label->setWordWrap(true);
    label->hide();
    return label;
}

}  // namespace

CommunicationPickers::CommunicationPickers(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_classLoading = new LinearProgress(this);
    m_classError = errorText(this);
    m_classPicker = new DropDown(u"Class"_s, {}, this);
    column->addWidget(m_classLoading);
    column->addWidget(m_classError);
    column->addWidget(m_classPicker);

    m_studentBox = new QWidget(this);
    auto* studentColumn = new QVBoxLayout(m_studentBox);
    studentColumn->setContentsMargins(0, 0, 0, 0);
    m_studentLoading = new LinearProgress(m_studentBox);
    m_studentError = errorText(m_studentBox);
    m_studentPicker = new DropDown(u"Student"_s, {}, m_studentBox);
    studentColumn->addWidget(m_studentLoading);
    studentColumn->addWidget(m_studentError);
    studentColumn->addWidget(m_studentPicker);
    m_studentBox->hide();
    column->addWidget(m_studentBox);

    connect(m_classPicker, &DropDown::activated, this, [this](int, const QString& text) { pickClass(text); });
    connect(m_studentPicker, &DropDown::activated, this, [this](int index, const QString&) {
        // The index points into m_roster, which showRoster() fills in the same order as the names.
        // Going by index keeps two students with the same name apart.
        if (index >= 0 && index < m_roster.size()) {
            m_student = m_roster.at(index);
            Q_EMIT studentChanged();
        }
    });

    m_classesSubscription = container.listen(
        staffClassesProvider, [this](const AsyncValue<QStringList>& next) { showClasses(next); }, true);
    showClasses(container.read(staffClassesProvider));
}

// Exactly one of bar, error and picker is visible. An error during a reload counts as loading, and
// a value wins over both.
void CommunicationPickers::showClasses(const AsyncValue<QStringList>& classes) {
    const bool ready = classes.hasValue();
    const bool failed = !ready && classes.hasError() && !classes.isLoading();
    m_classLoading->setVisible(!ready && !failed);
    m_classError->setVisible(failed);
    m_classError->setText(failed ? classes.error() : QString());
    m_classPicker->setVisible(ready);
    if (ready) {
        m_classPicker->setItems(classes.value());
        // Refilling the items must not lose the pick, so the class is selected again by its text.
        m_classPicker->setCurrentText(m_class);
    }
}

void CommunicationPickers::pickClass(const QString& className) {
    // Picking the same class again keeps the student and the roster subscription.
    if (className == m_class) {
        return;
    }
    m_class = className;
    // The student is reset before the new roster is shown, so showRoster() can't select the old
    // one in the new class.
    m_student.reset();
    m_roster.clear();
    m_studentPicker->setItems({});
    m_studentBox->setVisible(!className.isEmpty());
    // Ends updates from the former class, which could otherwise fill the list with the wrong
    // students.
    m_rosterSubscription = {};
    if (!className.isEmpty()) {
        const auto roster = classRosterProvider(className);
        m_rosterSubscription = m_container.listen(
            roster, [this](const AsyncValue<QList<ClassStudent>>& next) { showRoster(next); }, true);
        showRoster(m_container.read(roster));
    }
    // Sent last, when class, student and roster already agree, because listeners call
    // chosenStudent() from their handlers.
    Q_EMIT studentChanged();
}

void CommunicationPickers::showRoster(const AsyncValue<QList<ClassStudent>>& roster) {
    const bool ready = roster.hasValue();
    const bool failed = !ready && roster.hasError() && !roster.isLoading();
    m_studentLoading->setVisible(!ready && !failed);
    m_studentError->setVisible(failed);
    m_studentError->setText(failed ? roster.error() : QString());
    m_studentPicker->setVisible(ready);
    // Emptied while there is no value, so that an index can't pick from an outdated roster.
    m_roster = ready ? roster.value() : QList<ClassStudent>();
    QStringList names;
    int chosen = -1;
    for (const ClassStudent& student : std::as_const(m_roster)) {
        // Only the first match counts. If the chosen student is second of three, names holds one
        // entry at that moment and chosen becomes 1; with no match it stays -1, meaning no
        // selection.
        if (m_student && m_student->id == student.id && chosen < 0) {
            chosen = int(names.size());
        }
        names.append(student.name);
    }
    m_studentPicker->setItems(names);
    // Must follow setItems(), since the index refers to the new list.
    m_studentPicker->setCurrentIndex(chosen);
}

// Class and roster stay, so the next student of the same class can be picked without a reload.
void CommunicationPickers::clearStudent() {
    m_student.reset();
    m_studentPicker->setCurrentIndex(-1);
    Q_EMIT studentChanged();
}

void CommunicationPickers::setPickersEnabled(bool enabled) {
    m_classPicker->setEnabled(enabled);
    m_studentPicker->setEnabled(enabled);
}

}  // namespace zorvi
