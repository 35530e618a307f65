#pragma once

// What screen tests do to the widget kit: apply the application's theme once, pick a drop-down item, count how often
// the focus moves while nobody acts.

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

// How many times the keyboard focus moves while the event loop idles for `ms`: a modal or a page that keeps taking the
// focus back (from another one doing the same) moves it hundreds of times.
inline int focusMovesWhileIdle(int ms) {
    int moves = 0;
    QObject counter;
    QObject::connect(qApp, &QApplication::focusChanged, &counter, [&moves](QWidget*, QWidget*) { ++moves; });
    QTest::qWait(ms);
    return moves;
}

}  // namespace zorvi::test
