#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <utility>

#include "core/ui/button.h"
#include "core/ui/drop_down.h"
#include "core/ui/focus_order.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi::busy_focus_test {

// A page as the root view shows one: a shown, active window whose focus is kept in view.
struct Page {
    QWidget window;
    QScrollArea* area = new QScrollArea;
    QWidget* form = new QWidget;
    QVBoxLayout* column = new QVBoxLayout(form);

    Page() {
        window.resize(700, 420);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new Button(u"Menu"_s));
        area->setWidgetResizable(true);
        layout->addWidget(area);
        keepFocusInView(&window);
    }
    bool show() {
        area->setWidget(form);
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowExposed(&window) && QTest::qWaitForWindowActive(&window);
    }
    // As typed: to whatever has the focus.
    void type(Qt::Key key) { QTest::keyClick(window.windowHandle(), key); }
    // Text committed by an input method, to the widget it goes to (the focused one, else the window).
    void commit(const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QObject* target = QGuiApplication::focusObject();
        QCoreApplication::sendEvent(target ? target : &window, &event);
    }
};

// The name of the piece that holds the focus of the window: the closest named widget around it.
QString focusName(const QWidget* inWindow) {
    const QWidget* focus = windowFocusWidget(inWindow);
    for (const QWidget* w = focus; w; w = w->parentWidget()) {
        if (!w->objectName().isEmpty())
            return w->objectName();
    }
    return focus ? QString::fromLatin1(focus->metaObject()->className()) : u"none"_s;
}

class TestBusyFocus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance())); }

    // A key typed, or text from an input method, while a form is busy with the submit pressed by the keyboard edits no
    // field: the focus waits on the busy button or where no key edits anything (never on a field, its text selected),
    // the page does not move, and once the refusal is in the focus is back on the button, the form as it was typed.
    // The form as the records forms lay it out: the fields in a column, the button alone below them, the first field
    // far above, out of view.
    void keyTypedWhileBusyEditsNoField_data() {
        QTest::addColumn<QString>("busy");    // what the submit disables until the reply
        QTest::addColumn<QString>("button");  // "kit": the kit's button; "plain": Qt's own, handing the focus on
        QTest::newRow("the button alone") << u"button"_s << u"kit"_s;
        QTest::newRow("the fields, then the button") << u"fields, then button"_s << u"kit"_s;
        QTest::newRow("the button, then the fields") << u"button, then fields"_s << u"kit"_s;
        QTest::newRow("the whole form") << u"form"_s << u"kit"_s;
        QTest::newRow("Qt's own button, alone") << u"button"_s << u"plain"_s;
    }
    void keyTypedWhileBusyEditsNoField() {
        QFETCH(QString, busy);
        QFETCH(QString, button);
        Page page;
        auto* name = new TextField(u"Full name *"_s);
        name->setObjectName(u"name"_s);
        name->setText(u"Tomi Ade"_s);
        auto* gap = new QLabel(u"Much in between"_s);
        gap->setFixedHeight(1200);
        auto* phone = new TextField(u"Phone number *"_s);
        phone->setObjectName(u"phone"_s);
        phone->setText(u"08031234567"_s);
        QPushButton* create = button == u"kit"_s ? new Button(u"Create staff"_s) : new QPushButton(u"Create staff"_s);
        create->setObjectName(u"create"_s);
        create->setFocusPolicy(Qt::StrongFocus);
        // Qt's own button hands the focus on to what follows it: a field, here.
        const bool plain = button == u"plain"_s;
        const QList<QWidget*> order =
            plain ? QList<QWidget*>{name, gap, create, phone} : QList<QWidget*>{name, gap, phone, create};
        for (QWidget* w : order)
            page.column->addWidget(w);
        QVERIFY(page.show());
        const auto setBusy = [&](bool on) {
            if (busy == u"form"_s) {
                page.form->setEnabled(!on);
                return;
            }
            if (busy == u"fields, then button"_s) {
                name->setEnabled(!on);
                phone->setEnabled(!on);
            }
            create->setEnabled(!on);
            if (busy == u"button, then fields"_s) {
                name->setEnabled(!on);
                phone->setEnabled(!on);
            }
        };
        QSignalSpy pressed(create, &QPushButton::clicked);
        connect(create, &QPushButton::clicked, this, [&] { setBusy(true); });
        QScrollBar* scroll = page.area->verticalScrollBar();

        create->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(scroll->value() > 0);
        QCoreApplication::processEvents();
        const int left = scroll->value();
        page.type(Qt::Key_Space);
        QCOMPARE(pressed.size(), 1);
        QCoreApplication::processEvents();
        const QList<std::pair<QString, std::function<void()>>> typing = {
            {u"x"_s, [&] { page.type(Qt::Key_X); }},
            {u"Backspace"_s, [&] { page.type(Qt::Key_Backspace); }},
            {u"Delete"_s, [&] { page.type(Qt::Key_Delete); }},
            {u"Space"_s, [&] { page.type(Qt::Key_Space); }},
            {u"Return"_s, [&] { page.type(Qt::Key_Return); }},
            {u"text from an input method"_s, [&] { page.commit(u"Ngozi"_s); }},
        };
        for (const auto& [what, type] : typing) {
            type();
            QCoreApplication::processEvents();
            const QWidget* focus = windowFocusWidget(create);
            QVERIFY2(!focus || focus == create || !focus->testAttribute(Qt::WA_InputMethodEnabled),
                     qPrintable(what + u" with the focus on "_s + focusName(create)));
            QVERIFY2(!name->lineEdit()->hasSelectedText() && !phone->lineEdit()->hasSelectedText(), qPrintable(what));
            QCOMPARE(name->text(), u"Tomi Ade"_s);
            QCOMPARE(phone->text(), u"08031234567"_s);
            QCOMPARE(scroll->value(), left);
        }
        QCOMPARE(pressed.size(), 1);
        // The reply: refused.
        setBusy(false);
        QCoreApplication::processEvents();
        QCOMPARE(focusName(create), u"create"_s);
        QVERIFY(create->hasFocus());
        QCOMPARE(name->text(), u"Tomi Ade"_s);
        // Pressed again, it submits again.
        page.type(Qt::Key_Space);
        QCOMPARE(pressed.size(), 2);
    }

    // Another window over the page while the button is busy (another program, a file dialog) ends the wait; the
    // button keeps the focus of its window, and holds it again once enabled, whether the reply came before or after
    // the page's window was back on top: a key then goes to the button that shows the focus.
    void busyButtonKeepsItsFocusPastAnotherWindow_data() {
        QTest::addColumn<bool>("replyWhileAway");
        QTest::newRow("the reply after the window is back") << false;
        QTest::newRow("the reply while the other window is open") << true;
    }
    void busyButtonKeepsItsFocusPastAnotherWindow() {
        QFETCH(bool, replyWhileAway);
        Page page;
        auto* name = new TextField(u"Full name *"_s);
        name->setText(u"Tomi Ade"_s);
        auto* create = new Button(u"Create staff"_s);
        page.column->addWidget(name);
        page.column->addWidget(create);
        page.column->addStretch(1);
        QVERIFY(page.show());
        QSignalSpy pressed(create, &QPushButton::clicked);
        connect(create, &QPushButton::clicked, this, [create] { create->setEnabled(false); });

        create->setFocus(Qt::TabFocusReason);
        page.type(Qt::Key_Space);
        QCOMPARE(pressed.size(), 1);
        QCoreApplication::processEvents();
        QWidget other;
        other.resize(300, 200);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        if (replyWhileAway)
            create->setEnabled(true);
        other.close();
        page.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page.window));
        create->setEnabled(true);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), create);
        page.type(Qt::Key_Space);
        QCOMPARE(pressed.size(), 2);
        QCOMPARE(name->text(), u"Tomi Ade"_s);
    }

    // A drop-down whose choice loads something disables it meanwhile; chosen with the keyboard, in its open list or
    // with the arrow keys on it closed, it has the focus back once the load is done. Chosen with the mouse it is left.
    void dropDownChosenByKeyboardHasTheFocusBack_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("focused");  // once the load is done
        QTest::newRow("Space, Down, Return in its list") << u"space down return"_s << u"section"_s;
        QTest::newRow("F4, Down, Enter in its list") << u"f4 down enter"_s << u"section"_s;
        QTest::newRow("Down on it closed") << u"down"_s << u"section"_s;
        QTest::newRow("opened by Space, clicked in its list") << u"click"_s << u"none"_s;
    }
    void dropDownChosenByKeyboardHasTheFocusBack() {
        QFETCH(QString, how);
        Page page;
        auto* section = new DropDown(u"Section"_s, {u"Junior"_s, u"Senior"_s, u"Nursery"_s});
        section->setObjectName(u"section"_s);
        section->setCurrentIndex(0);
        auto* note = new TextField(u"Note"_s);
        note->setObjectName(u"note"_s);
        note->setText(u"Term one"_s);
        page.column->addWidget(section);
        page.column->addWidget(note);
        page.column->addStretch(1);
        QVERIFY(page.show());
        // The choice loads the section's profile; the drop-down waits meanwhile.
        connect(section, &DropDown::activated, this, [section] { section->setEnabled(false); });
        QComboBox* combo = section->comboBox();
        QAbstractItemView* list = combo->view();
        const auto typeInList = [&](Qt::Key key) {
            QTRY_VERIFY(list->isVisible());
            QTest::keyClick(list->window()->windowHandle(), key);
        };

        combo->setFocus(Qt::TabFocusReason);
        if (how == u"space down return"_s || how == u"f4 down enter"_s) {
            page.type(how.startsWith(u"f4"_s) ? Qt::Key_F4 : Qt::Key_Space);
            typeInList(Qt::Key_Down);
            typeInList(how.endsWith(u"enter"_s) ? Qt::Key_Enter : Qt::Key_Return);
        } else if (how == u"down"_s) {
            page.type(Qt::Key_Down);
        } else {
            page.type(Qt::Key_Space);
            QTRY_VERIFY(list->isVisible());
            const QModelIndex senior = list->model()->index(1, 0);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(senior).center());
        }
        QTRY_VERIFY(!section->isEnabled());
        QVERIFY(!list->isVisible());
        QCOMPARE(section->currentText(), u"Senior"_s);
        // Typed while it loads: edits nothing.
        page.type(Qt::Key_X);
        QCOMPARE(note->text(), u"Term one"_s);
        // The load is done.
        QCoreApplication::processEvents();
        section->setEnabled(true);
        QCoreApplication::processEvents();
        QTEST(focusName(section), "focused");
        QCOMPARE(section->currentText(), u"Senior"_s);
    }

    // Text from an input method is typing, as keys are: a field it went to (after a click) that its text disables for
    // a moment (a search that loads) has the focus back, as it has after a typed key.
    void inputMethodTextIsTyping_data() {
        QTest::addColumn<bool>("inputMethod");
        QTest::newRow("a typed key") << false;
        QTest::newRow("text from an input method") << true;
    }
    void inputMethodTextIsTyping() {
        QFETCH(bool, inputMethod);
        Page page;
        auto* search = new TextField(u"Search"_s);
        search->setObjectName(u"search"_s);
        auto* other = new TextField(u"Other"_s);
        other->setObjectName(u"other"_s);
        page.column->addWidget(search);
        page.column->addWidget(other);
        page.column->addStretch(1);
        QVERIFY(page.show());
        connect(search->lineEdit(), &QLineEdit::textChanged, this, [search] { search->setEnabled(false); });

        QTest::mouseClick(search->lineEdit(), Qt::LeftButton);
        QCOMPARE(focusName(search), u"search"_s);
        if (inputMethod) {
            page.commit(u"Ade"_s);
        } else {
            page.type(Qt::Key_A);
        }
        QVERIFY(!search->isEnabled());
        QCoreApplication::processEvents();
        search->setEnabled(true);
        QCoreApplication::processEvents();
        QCOMPARE(focusName(search), u"search"_s);
        QCOMPARE(search->text(), inputMethod ? u"Ade"_s : u"a"_s);
    }
};

}  // namespace zorvi::busy_focus_test

QTEST_MAIN(zorvi::busy_focus_test::TestBusyFocus)
#include "tst_busy_focus.moc"
