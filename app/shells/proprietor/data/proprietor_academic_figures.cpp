/*
 * Stateless helpers that turn attendance, result and enrolment data into bands, texts and picker
 * entries; they depend on their arguments alone.
 */
#include "shells/proprietor/data/proprietor_academic_figures.h"

#include "core/format/text_format.h"
#include "shells/proprietor/data/proprietor_models.h"

namespace zorvi::proprietor {

using namespace Qt::StringLiterals;

AttendanceBand attendanceBand(double percent) {
    // Both limits are inclusive and tested from the top down: 85 is Good, 84.9 and 70 are Warning,
    // 69.9 is Bad.
    if (percent >= 85) {
        return AttendanceBand::Good;
    }
    if (percent >= 70) {
        return AttendanceBand::Warning;
    }
    return AttendanceBand::Bad;
}

QString oneDecimalPercentText(double percent) {
    return fixedDecimals(percent, 1) + u'%';
}

QStringList classPickerEntries(const QList<ClassCount>& byClass, const std::optional<QString>& selected) {
    QStringList entries;
    for (const ClassCount& entry : byClass) {
        if (!entry.className.isEmpty()) {
            entries.append(entry.className);
        }
    }
    // With no named classes the result stays empty even if a class is selected. Otherwise "A", "",
    // "B" with "C" selected gives "A", "B", "C".
    if (selected && !entries.isEmpty() && !entries.contains(*selected)) {
        entries.append(*selected);
    }
    return entries;
}

QString enrolmentPersonDetail(const EnrolmentPerson& person) {
    return person.admissionNumber ? QString(person.className + u" · "_s + *person.admissionNumber) : person.className;
}

}  // namespace zorvi::proprietor
