#include "shells/staff/screens/fees/fee_pieces.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/drop_down.h"
#include "core/ui/icon_label.h"
#include "core/ui/theme.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/results/term_session_pages.h"
#include "shells/staff/widgets/picker_slot.h"

namespace zorvi {

using namespace Qt::StringLiterals;

FeeStudentPicker::FeeStudentPicker(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_classSlot = new PickerSlot(u"Class"_s);
    m_classSlot->dropDown()->setObjectName(u"feeClassPicker"_s);
    connect(m_classSlot, &PickerSlot::picked, this, &FeeStudentPicker::chooseClass);
    connect(m_classSlot, &PickerSlot::retryRequested, this, [this] { m_container.invalidate(staffClassesProvider); });
    column->addWidget(m_classSlot);

    m_studentSlot = new PickerSlot(u"Student"_s);
    m_studentSlot->dropDown()->setObjectName(u"feeStudentPicker"_s);
    connect(m_studentSlot, &PickerSlot::retryRequested, this, [this] {
        if (m_class) {
            m_container.invalidate(classRosterProvider(*m_class));
        }
    });
    connect(m_studentSlot->dropDown(), &DropDown::activated, this, [this](int index, const QString&) {
        // By position: two students may share a name.
        if (index >= 0 && index < m_roster.size()) {
            chooseStudent(m_roster.at(index));
        }
    });
    m_studentSlot->hide();
    column->addWidget(m_studentSlot);

    m_classes = m_container.listen(
        staffClassesProvider, [this](const AsyncValue<QStringList>& next) { m_classSlot->showList(next, m_class); },
        true);
}

void FeeStudentPicker::chooseClass(const QString& className) {
    m_class = className;
    m_classSlot->dropDown()->setCurrentText(className);
    m_student.reset();
    m_roster.clear();
    m_studentSlot->clear();
    m_studentSlot->show();
    m_rosterSubscription = m_container.listen(
        classRosterProvider(className), [this](const AsyncValue<QList<ClassStudent>>& next) { showRoster(next); },
        true);
    Q_EMIT classChosen(className);
}

void FeeStudentPicker::chooseStudent(const ClassStudent& student) {
    m_student = student;
    showChosenStudent();
    Q_EMIT studentChosen(student);
}

void FeeStudentPicker::clearStudent() {
    m_student.reset();
    showChosenStudent();
}

void FeeStudentPicker::setPickersEnabled(bool enabled) {
    m_classSlot->dropDown()->setEnabled(enabled);
    m_studentSlot->dropDown()->setEnabled(enabled);
}

QCoro::Task<> FeeStudentPicker::reloadClasses() {
    if (m_class && m_container.exists(classRosterProvider(*m_class)) &&
        m_container.read(classRosterProvider(*m_class)).hasError()) {
        m_container.invalidate(classRosterProvider(*m_class));
    }
    return m_container.refreshAll(staffClassesProvider);
}

void FeeStudentPicker::showRoster(const AsyncValue<QList<ClassStudent>>& roster) {
    if (roster.hasValue()) {
        m_roster = roster.value();
        QStringList names;
        for (const ClassStudent& student : std::as_const(m_roster)) {
            names.append(student.name);
        }
        m_studentSlot->showItems(names, std::nullopt);
        showChosenStudent();
    } else if (roster.hasError()) {
        m_studentSlot->showError(roster.error());
    } else {
        m_studentSlot->showLoading();
    }
}

void FeeStudentPicker::showChosenStudent() {
    const auto at = m_student ? std::find(m_roster.cbegin(), m_roster.cend(), *m_student) : m_roster.cend();
    m_studentSlot->dropDown()->setCurrentIndex(at == m_roster.cend() ? -1 : int(at - m_roster.cbegin()));
}

QWidget* feeTermBadge(QLabel** text) {
    auto* badge = new QFrame;
    badge->setObjectName(u"feeTermBadge"_s);
    const QColor background = Theme::colors().secondaryContainer;
    badge->setStyleSheet(u"#feeTermBadge { background: %1; border-radius: 16px; }"_s.arg(background.name()));
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(12, 6, 14, 6);
    row->setSpacing(8);
    row->addWidget(new IconLabel(u"calendar_today"_s, Theme::colors().onSecondaryContainer, 18));
    QLabel* label = Theme::label(QString(), TextStyle::LabelLarge, Theme::colors().onSecondaryContainer);
    label->setObjectName(u"feeTermText"_s);
    label->setWordWrap(false);
    row->addWidget(label);
    if (text) {
        *text = label;
    }
    return badge;
}

QString feeTermText(const TermSession& period) {
    return period.term + u" · "_s + period.session;
}

std::optional<TermSession> showFeeTermSession(TermSessionPages* pages, const AsyncValue<TermSession>& value) {
    const std::optional<TermSession> period = pages->showTermSession(value);
    if (value.hasValue() && period && period->session.isEmpty()) {
        pages->showFailure(QString(kFeeNoSession));
        return std::nullopt;
    }
    return value.hasValue() ? period : std::nullopt;
}

}  // namespace zorvi
