/*
 * Fills a class field and a student field from two providers and keeps the choice made in them.
 * The class list is listened to from construction on; chooseClass then swaps the roster
 * subscription, and showRoster turns each roster state into a page of the student slot. m_class
 * and m_picked hold the choice, while the drop-downs mirror it and are set from it again when a
 * list arrives. chooseClass and chooseStudent emit their signals after the state is updated, so a
 * listener can read the new choice at once.
 */
#include "shells/staff/screens/qr/qr_student_picker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <algorithm>

#include "core/ui/async_pager.h"
#include "core/ui/circular_progress.h"
#include "core/ui/drop_down.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/widgets/inline_retry.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QWidget* spinner() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 8, 0, 8);
    row->addWidget(new CircularProgress(24, 3), 0, Qt::AlignCenter);
    return box;
}

// As tall as the page it shows: the student slot's "Pick a class first" page, with its helper line, is taller
// than the picker that replaces it, which must not stretch to that height.
AsyncPager* slot(QWidget* owner, InlineRetry* retry) {
    auto* pager = new AsyncPager(owner);
    pager->setSizedToPage(true);
    pager->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    pager->setLoadingPage(spinner());
    pager->setFailurePage(retry, [retry](const QString& message, bool) { retry->setMessage(message); });
    return pager;
}

}  // namespace

QrStudentPicker::QrStudentPicker(ProviderContainer& container, QWidget* owner)
    : QObject(owner), m_container(container) {
    m_classRetry = new InlineRetry(QString());
    connect(m_classRetry, &InlineRetry::retryRequested, this, [this] { m_container.invalidate(staffClassesProvider); });
    m_classSlot = slot(owner, m_classRetry);
    m_classPicker = new DropDown(u"Class"_s);
    m_classPicker->setObjectName(u"qrClassPicker"_s);
    connect(m_classPicker, &DropDown::activated, this, [this](int, const QString& text) { chooseClass(text); });
    m_classSlot->setContent(m_classPicker);

    m_studentRetry = new InlineRetry(QString());
    connect(m_studentRetry, &InlineRetry::retryRequested, this, [this] {
        if (m_class) {
            m_container.invalidate(classRosterProvider(*m_class));
        }
    });
    m_studentSlot = slot(owner, m_studentRetry);
    m_studentPicker = new DropDown(u"Student"_s);
    m_studentPicker->setObjectName(u"qrStudentPicker"_s);
    m_studentPicker->comboBox()->setMinimumContentsLength(12);
    connect(m_studentPicker, &DropDown::activated, this, [this](int index, const QString&) {
        // The index counts into m_roster because showRoster adds one entry per student in roster
        // order. The range check drops -1 and an index past the current roster.
        if (index >= 0 && index < m_roster.size()) {
            chooseStudent(m_roster.at(index).id);
        }
    });
    m_studentSlot->setContent(m_studentPicker);
    // setEnabled leaves this placeholder field alone, so enabling the picker cannot make it usable
    // before a class is chosen.
    m_noClass = new DropDown(u"Student"_s);
    m_noClass->setHelperText(u"Pick a class first"_s);
    m_noClass->setEnabled(false);
    m_studentSlot->setEmptyPage(m_noClass);
    m_studentSlot->showEmpty();

    // Listening comes last because showClasses uses m_classPicker and m_classSlot, which must
    // exist should the callback run during this call.
    m_classes = m_container.listen(
        staffClassesProvider, [this](const AsyncValue<QStringList>& next) { showClasses(next); }, true);
}

QWidget* QrStudentPicker::classField() const {
    return m_classSlot;
}

QWidget* QrStudentPicker::studentField() const {
    return m_studentSlot;
}

void QrStudentPicker::showClasses(const AsyncValue<QStringList>& classes) {
    // A value wins over loading and error, so a list that is still held stays on show during a
    // reload; an error counts only once no load is running.
    if (classes.hasValue()) {
        m_classPicker->setItems(classes.value());
        m_classPicker->setCurrentText(m_class.value_or(QString()));
        m_classSlot->showContent();
    } else if (classes.hasError() && !classes.isLoading()) {
        m_classSlot->showFailure(classes.error());
    } else {
        m_classSlot->showLoading();
    }
}

void QrStudentPicker::chooseClass(const QString& className) {
    m_class = className;
    m_classPicker->setCurrentText(className);
    // The old pick and roster go before the new subscription starts, so an id from the previous
    // class cannot be matched while the new roster loads.
    m_picked.reset();
    m_roster.clear();
    m_studentPicker->setItems({});
    const auto roster = classRosterProvider(className);
    m_rosterSubscription = m_container.listen(
        roster, [this](const AsyncValue<QList<ClassStudent>>& next) { showRoster(next); }, true);
    Q_EMIT classChosen();
}

void QrStudentPicker::showRoster(const AsyncValue<QList<ClassStudent>>& roster) {
    if (roster.hasValue()) {
        m_roster = roster.value();
        QStringList entries;
        for (const ClassStudent& student : std::as_const(m_roster)) {
            entries.append(student.name + u" (ID: "_s + QString::number(student.id) + u')');
        }
        m_studentPicker->setItems(entries);
        showPicked();
        m_studentSlot->showContent();
    } else if (roster.hasError() && !roster.isLoading()) {
        // With the roster emptied, chooseStudent refuses every id until a load succeeds.
        m_roster.clear();
        m_studentSlot->showFailure(roster.error());
    } else {
        m_studentSlot->showLoading();
    }
}

void QrStudentPicker::chooseStudent(qint64 studentId) {
    const bool known = std::any_of(m_roster.cbegin(), m_roster.cend(),
                                   [studentId](const ClassStudent& s) { return s.id == studentId; });
    if (!known) {
        return;
    }
    m_picked = studentId;
    showPicked();
    Q_EMIT studentChosen();
}

void QrStudentPicker::clearPickedStudent() {
    // No signal is emitted here, so the caller must refresh whatever depends on the pick.
    m_picked.reset();
    showPicked();
}

void QrStudentPicker::showPicked() {
    // Stays -1, for no selection, when no student is picked or the roster lacks the id. With
    // roster ids 7, 9, 12 and pick 9 the loop stops at index 1.
    int index = -1;
    for (int i = 0; m_picked && i < m_roster.size(); ++i) {
        if (m_roster.at(i).id == *m_picked) {
            index = i;
            break;
        }
    }
    m_studentPicker->setCurrentIndex(index);
}

void QrStudentPicker::setEnabled(bool enabled) {
    m_classPicker->setEnabled(enabled);
    m_studentPicker->setEnabled(enabled);
}

}  // namespace zorvi
