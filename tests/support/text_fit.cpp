#include "tests/support/text_fit.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace zorvi::test {

namespace {

QRect inWindow(const QWidget* widget) {
    return {widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()};
}

// A parent between widget and root (root included) whose area does not hold the widget's; content that a
// scroll area can scroll to counts as held.
const QWidget* clippingParent(const QWidget* widget, const QWidget* root) {
    const QRect area = inWindow(widget).adjusted(1, 1, -1, -1);
    for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        const auto* scroll = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
        if (scroll && scroll->viewport() == parent) {
            return nullptr;
        }
        if (!inWindow(parent).contains(area)) {
            return parent;
        }
        if (parent == root) {
            break;
        }
    }
    return nullptr;
}

QString describe(const QWidget* widget, const QString& text, const QString& how) {
    return QString::fromLatin1(widget->metaObject()->className()) + u" '"_s + text.left(60) + u"': "_s + how;
}

// What the widget needs to show its text whole, at its present width for text that wraps.
QSize needed(const QWidget* widget) {
    if (widget->hasHeightForWidth()) {
        return {widget->minimumSizeHint().width(), widget->heightForWidth(widget->width())};
    }
    return widget->minimumSizeHint();
}

// Whether the widget says the whole text in its tooltip (a widget that draws its text cut with "…" does).
bool toolTipSaysAll(const QWidget* widget, const QString& text) {
    const QString tip = widget->toolTip();
    return tip == text || tip.contains(text.toHtmlEscaped());
}

void check(const QWidget* widget, const QString& text, const QWidget* root, QStringList& cut) {
    if (text.isEmpty() || !widget->isVisibleTo(root) || text.endsWith(u'…')) {
        return;
    }
    const QSize need = needed(widget);
    if (widget->width() + 1 < need.width() && !toolTipSaysAll(widget, text)) {
        cut << describe(widget, text, u"%1 px wide, needs %2"_s.arg(widget->width()).arg(need.width()));
    } else if (widget->height() + 1 < need.height()) {
        cut << describe(widget, text, u"%1 px high, needs %2"_s.arg(widget->height()).arg(need.height()));
    } else if (const QWidget* parent = clippingParent(widget, root)) {
        cut << describe(widget, text,
                        u"sticks out of its parent %1"_s.arg(QString::fromLatin1(parent->metaObject()->className())));
    }
}

}  // namespace

void runPendingLayouts() {
    for (int turn = 0; turn < 10; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

QStringList textsCutWithoutEllipsis(const QWidget* root) {
    QStringList cut;
    if (!root) {
        return cut;
    }
    // The texts as the page shows them.
    runPendingLayouts();
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        check(label, label->text(), root, cut);
    }
    for (const QPushButton* button : root->findChildren<QPushButton*>()) {
        check(button, button->text(), root, cut);
    }
    // A drop-down may draw its choice cut with "…" when it says the whole of it in its tooltip.
    for (const QComboBox* combo : root->findChildren<QComboBox*>()) {
        const QString text = combo->currentText();
        if (text.isEmpty() || !combo->isVisibleTo(root) || toolTipSaysAll(combo, text)) {
            continue;
        }
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.currentText = text;
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        if (combo->fontMetrics().horizontalAdvance(text) > field.width() - 2) {
            cut << describe(combo, text, u"its choice is wider than its box"_s);
        }
    }
    return cut;
}

}  // namespace zorvi::test
