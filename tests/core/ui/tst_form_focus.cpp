// Where the keyboard focus goes when a form's own pieces move it: a clear button that hides itself hands the focus
// to its field, and a submit refused by the form's checks hands it to the first field in error, brought into view.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "core/ui/field_frame.h"
#include "core/ui/focus_heir.h"
#include "core/ui/icon_button.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/text_field.h"
#include "tests/support/widget_helpers.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using namespace zorvi::test;

namespace {

// A filled-in field whose clear button shows while it holds text, followed by the form's submit button.
struct ClearableForm {
    QWidget window;
    TextField* field = new TextField(u"Phone"_s);
    IconButton* clear = field->addTrailingAction(u"close"_s, u"Clear"_s);
    QPushButton* submit = new QPushButton(u"Submit"_s);

    ClearableForm() {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(field);
        column->addWidget(submit);
        QObject::connect(clear, &QAbstractButton::clicked, field, [this] { field->setText(QString()); });
        QObject::connect(field, &TextField::textChanged, clear,
                         [this] { clear->setVisible(!field->text().isEmpty()); });
        field->setText(u"0803"_s);
        window.show();
        window.activateWindow();
    }
};

// A page of eight fields over a submit button in a window too short for all of them: once the button is in view the
// first fields are out of sight. The button marks the fields in `failing` as in error and reveals the first.
struct LongForm {
    QWidget window;
    QScrollArea* area = nullptr;
    QList<TextField*> fields;
    QPushButton* submit = new QPushButton(u"Submit"_s);
    QList<int> failing;

    LongForm() {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        for (int i = 0; i < 8; ++i) {
            fields.append(new TextField(u"Field "_s + QString::number(i)));
            fields.last()->setObjectName(u"field"_s + QString::number(i));
            fields.last()->setText(u"typed"_s);
            column->addWidget(fields.last());
        }
        column->addWidget(submit);
        area = pageScrollArea(content);
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(area);
        window.resize(480, 300);
        QObject::connect(submit, &QPushButton::clicked, &window, [this] {
            QList<FieldFrame*> all;
            for (int i = 0; i < fields.size(); ++i) {
                fields[i]->setErrorText(failing.contains(i) ? u"Required."_s : QString());
                all.prepend(fields[i]);  // in no order: the reveal goes by where they sit
            }
            revealFirstError(all);
        });
        window.show();
        window.activateWindow();
    }
};

}  // namespace

class TstFormFocus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyThemeOnce(); }

    // Return or Space on a field's clear button empties the field and hides the button: the focus stays in the field,
    // so the same key pressed again presses nothing after it.
    void hiddenClearButtonLeavesTheFocusInItsField_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("Return") << Qt::Key_Return;
        QTest::newRow("Space") << Qt::Key_Space;
    }
    void hiddenClearButtonLeavesTheFocusInItsField() {
        QFETCH(Qt::Key, key);
        ClearableForm form;
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        QSignalSpy submitted(form.submit, &QPushButton::clicked);
        form.clear->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form.window.windowHandle(), key);
        QCOMPARE(form.field->text(), QString());
        QVERIFY(form.clear->isHidden());
        QCOMPARE(QApplication::focusWidget(), form.field->lineEdit());
        QTest::keyClick(form.window.windowHandle(), key);
        QCOMPARE(submitted.count(), 0);
        QCOMPARE(QApplication::focusWidget(), form.field->lineEdit());
    }

    // A box that goes away while its own button has the focus (a picked file dismissed) hands the focus to the button
    // shown in its place, not to the next one of the form.
    void hiddenBoxHandsTheFocusToItsHeir() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* choose = new QPushButton(u"Choose file"_s);
        auto* box = new QWidget;
        auto* dismiss = new IconButton(u"close"_s, u"Clear"_s, box);
        auto* next = new QPushButton(u"Save"_s);
        column->addWidget(choose);
        column->addWidget(box);
        column->addWidget(next);
        choose->hide();
        passFocusOnHide(box, choose);
        QObject::connect(dismiss, &QAbstractButton::clicked, box, [box, choose] {
            choose->show();
            box->hide();
        });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        dismiss->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window.windowHandle(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), choose);
    }

    // A submit refused by the form's checks: the first field in error on screen (whatever the order it was given in)
    // takes the focus, its text not selected, and is scrolled into sight; without an error the focus stays on the
    // button and nothing scrolls.
    void refusedSubmitRevealsTheFirstFieldInError_data() {
        QTest::addColumn<QList<int>>("failing");
        QTest::addColumn<QList<int>>("hidden");
        QTest::addColumn<int>("focused");  // -1: the button keeps it
        QTest::newRow("first two") << QList<int>{1, 0} << QList<int>{} << 0;
        QTest::newRow("one further down") << QList<int>{5, 3} << QList<int>{} << 3;
        QTest::newRow("a hidden one passed over") << QList<int>{1, 4} << QList<int>{1} << 4;
        QTest::newRow("none") << QList<int>{} << QList<int>{} << -1;
    }
    void refusedSubmitRevealsTheFirstFieldInError() {
        QFETCH(QList<int>, failing);
        QFETCH(QList<int>, hidden);
        QFETCH(int, focused);
        LongForm form;
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        form.failing = failing;
        for (int i : hidden) {
            form.fields[i]->hide();
        }
        form.submit->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(scrollIntoSight(form.submit) && !inScrollSight(form.fields[0]));
        const int scrolled = form.area->verticalScrollBar()->value();
        QTest::keyClick(form.window.windowHandle(), Qt::Key_Space);
        if (focused < 0) {
            QTest::qWait(20);
            QCOMPARE(QApplication::focusWidget(), form.submit);
            QCOMPARE(form.area->verticalScrollBar()->value(), scrolled);
            return;
        }
        TextField* expected = form.fields[focused];
        QTRY_COMPARE(QApplication::focusWidget(), expected->lineEdit());
        QTRY_VERIFY(inScrollSight(expected));
        QCOMPARE(expected->lineEdit()->selectedText(), QString());
        // Typed where the person can mend it.
        QTest::keyClick(form.window.windowHandle(), 'x');
        QCOMPARE(expected->text(), u"typedx"_s);
    }
};

QTEST_MAIN(TstFormFocus)
#include "tst_form_focus.moc"
