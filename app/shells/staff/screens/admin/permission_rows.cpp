#include "shells/staff/screens/admin/permission_rows.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ui/check_box.h"
#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

QWidget* permissionCodeRow(const QString& code, const QString& subtitle, QCheckBox** box) {
    auto* row = new QWidget;
    auto* column = new QVBoxLayout(row);
    // The box keeps room for its focus ring: the margins give that back, so the box stays where it was.
    constexpr int room = CheckBox::kRingRoom;
    column->setContentsMargins(16 - room, std::max(0, 2 - room), 8, std::max(0, 2 - room));
    column->setSpacing(0);
    auto* check = new CheckBox(code);
    check->setObjectName(u"code:"_s + code);
    QFont font = check->font();
    font.setPixelSize(13);
    check->setFont(font);
    column->addWidget(check);
    if (!subtitle.isEmpty()) {
        QLabel* note = Theme::label(subtitle, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
        QFont small = note->font();
        small.setPixelSize(11);
        note->setFont(small);
        note->setWordWrap(true);
        // Lined up with the code, past the box.
        note->setContentsMargins(room + check->iconSize().width() + 10, 0, 0, 0);
        column->addWidget(note);
    }
    *box = check;
    return row;
}

QWidget* permissionGroupHeader(const QString& name, QCheckBox** box, QWidget** note) {
    auto* strip = new QFrame;
    strip->setObjectName(u"groupHeader"_s);
    strip->setAutoFillBackground(true);
    QPalette tint = strip->palette();
    tint.setColor(QPalette::Window, Theme::colors().surfaceContainerHigh);
    strip->setPalette(tint);
    auto* row = new QHBoxLayout(strip);
    // As above: the box's ring room comes out of the margins and the spacing.
    constexpr int room = CheckBox::kRingRoom;
    row->setContentsMargins(8 - room, 4 - room, 8, 4 - room);
    row->setSpacing(8 - room);
    auto* check = new CheckBox(name);
    check->setObjectName(u"group:"_s + name);
    QFont bold = check->font();
    bold.setBold(true);
    check->setFont(bold);
    row->addWidget(check);
    QLabel* partial = Theme::label(u"(partial)"_s, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    row->addWidget(partial);
    row->addStretch(1);
    *box = check;
    *note = partial;
    return strip;
}

}  // namespace zorvi
