#pragma once

// What screen tests do to the widget kit: apply the application's theme once, pick a drop-down item, press a button by
// keyboard, see where the focus is and count how often it moves while nobody acts, see whether a widget is in sight in
// its scroll area.

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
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

// Presses a button as a keyboard user does: Tab to it, then Space.
inline void pressWithKeyboard(QWidget* button) {
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
}

// Whether the keyboard focus is on widget or inside it (the combo box of a drop-down, the line edit of a field).
inline bool holdsFocus(const QWidget* widget) {
    const QWidget* focus = QApplication::focusWidget();
    return widget && focus && (focus == widget || widget->isAncestorOf(focus));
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

// The innermost scroll area whose content holds widget, or null.
inline QScrollArea* scrollAreaAround(const QWidget* widget) {
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w);
            area && area->widget() && area->widget()->isAncestorOf(widget)) {
            return area;
        }
    }
    return nullptr;
}

// Wholly inside the viewport of the scroll area around it: the person sees it without scrolling.
inline bool inScrollSight(const QWidget* widget) {
    const QScrollArea* area = scrollAreaAround(widget);
    if (!area) {
        return false;
    }
    const QRect at(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
    return area->viewport()->rect().contains(at);
}

// Scrolls the scroll area around widget to show it (as Tab to it would); true once it is in sight. A layout still
// settling may move it again: wait with QTRY_VERIFY.
inline bool scrollIntoSight(QWidget* widget) {
    if (QScrollArea* area = scrollAreaAround(widget)) {
        area->ensureWidgetVisible(widget);
    }
    return inScrollSight(widget);
}

}  // namespace zorvi::test
