#pragma once

// The figures and lists of the proprietor's people and academics screens: the attendance band of a class, the
// one-decimal percentages of a class's results, the class picker's entries and a person's detail line.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zorvi::proprietor {

struct ClassCount;
struct EnrolmentPerson;

enum class AttendanceBand { Good, Warning, Bad };
// By the unrounded percentage: 85 and up good, 70 and up warning, else bad (84.6 shows 85% yet warns).
AttendanceBand attendanceBand(double percent);
// "72.5%": one decimal, halves away from zero.
QString oneDecimalPercentText(double percent);

// The enrolment's class names in the reply's order without the empty ones, neither sorted nor de-duplicated.
// A selected class the list no longer holds is added last, so the picker still shows what is selected.
QStringList classPickerEntries(const QList<ClassCount>& byClass, const std::optional<QString>& selected);

// The line under a joiner's or leaver's name: the class, then " · " and the admission number when there is one.
QString enrolmentPersonDetail(const EnrolmentPerson& person);

}  // namespace zorvi::proprietor
