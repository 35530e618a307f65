#pragma once

#include <QString>

class QCheckBox;
class QWidget;

namespace zorvi {

// A dense row of one permission code: its box at the leading side with the code in 13 px text, and the
// subtitle (when not empty) in 11 px text under it. The box is returned through box.
QWidget* permissionCodeRow(const QString& code, const QString& subtitle, QCheckBox** box);

// A group's header: its box with the name in bold, then the note (such as "(partial)") in small text.
QWidget* permissionGroupHeader(const QString& name, QCheckBox** box, QWidget** note);

}  // namespace zorvi
