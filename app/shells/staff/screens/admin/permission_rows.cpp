#include "shells/staff/screens/admin/permission_rows.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

QWidget* permissionCodeRow(const QString& code, const QString& subtitle, QCheckBox** box) {
    auto* row = new QWidget;
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(16, 2, 8, 2);
    column->setSpacing(0);
    auto* check = new QCheckBox(code);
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
        note->setContentsMargins(check->iconSize().width() + 10, 0, 0, 0);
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
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);
    auto* check = new QCheckBox(name);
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
