#pragma once

// What screen tests do to the widget kit: apply the application's theme once, pick a drop-down item.

#include <QApplication>
#include <QComboBox>
#include <QtTest>

#include "core/ui/drop_down.h"
#include "core/ui/theme.h"

namespace zorvi::test {

inline void applyThemeOnce() {
    static bool done = false;
    if (!done) {
        Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        done = true;
    }
}

// Picks an item of a drop-down as a person does (the combo box reports it activated), once its list has it:
// lists fill when their load replies, which may come after the page shows.
inline void pick(DropDown* dropDown, const QString& text) {
    QComboBox* combo = dropDown->comboBox();
    QTRY_VERIFY2(combo->findText(text) >= 0, qPrintable(text));
    const int index = combo->findText(text);
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

}  // namespace zorvi::test
