/*
 * Sets up a Button with the staff screens' weight, wrapping and size rules, and maps a filled flag
 * to the base class's variants.
 */
#include "shells/staff/widgets/staff_button.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace zorvi {

StaffButton::StaffButton(const QString& label, const QString& iconName, bool filled, QWidget* parent)
    : Button(iconName, label, filled ? Variant::Filled : Variant::Outlined, parent) {
    // The application style sheet gives buttons medium weight; these labels are semi-bold.
    setStyleSheet(u"font-weight: 600;"_s);
    setMaxLines(2);
    setMinimumHeight(kMinimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize StaffButton::sizeHint() const {
    QSize size = Button::sizeHint();
    // The Fixed vertical policy makes layouts use this hint as the height, so the minimum is
    // applied here too: 40 becomes 48, while 60 stays.
    size.setHeight(std::max(size.height(), kMinimumHeight));
    return size;
}

void StaffButton::setFilled(bool filled) {
    setVariant(filled ? Variant::Filled : Variant::Outlined);
}

}  // namespace zorvi
