#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoroTask>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <utility>

#include "core/ui/alert_dialog.h"
#include "core/ui/button.h"
#include "core/ui/drop_down.h"
#include "core/ui/focus_order.h"
#include "core/ui/icon_button.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi::busy_focus_test {

// A page as the root view shows one: a shown, active window whose focus is kept in view, its form in a scroll area
// under a menu button; with a scaffold, the page of a workspace: the menu button in the app bar over the page's body.
struct Page {
    enum class Frame { Plain, Scaffold };
    QWidget window;
    QScrollArea* area = new QScrollArea;
    QWidget* form = new QWidget;
    QVBoxLayout* column = new QVBoxLayout(form);

    explicit Page(Frame frame = Frame::Plain) {
        window.resize(700, 420);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        area->setWidgetResizable(true);
        if (frame == Frame::Scaffold) {
            auto* scaffold = new PageScaffold(u"Exams"_s);
            layout->addWidget(scaffold);
            scaffold->addAction(u"menu"_s, u"Open navigation menu"_s)->setObjectName(u"menu"_s);
            scaffold->setBody(area);
        } else {
            layout->addWidget(new Button(u"Menu"_s));
            layout->addWidget(area);
        }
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

// A person's double press: the second press some 120 ms after the first.
constexpr int kSecondPressAfter = 120;
// A person's double-click interval.
constexpr int kInterval = 400;

// The press rules read the platform's double-click interval, which the test platform leaves at 0: a test of them
// gives it a person's while it runs.
struct PersonsInterval {
    PersonsInterval() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(kInterval); }
    ~PersonsInterval() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(0); }
    PersonsInterval(const PersonsInterval&) = delete;
    PersonsInterval& operator=(const PersonsInterval&) = delete;
};

// The ways a person presses twice, as rows of a table.
void addDoublePressRows() {
    QTest::addColumn<QString>("press");
    QTest::newRow("Return, Return") << u"return"_s;
    QTest::newRow("Space, Space") << u"space"_s;
    QTest::newRow("a double-click") << u"click"_s;
    QTest::newRow("Return held down") << u"held"_s;
}

// Return held down past the double-click interval: the key's repeats, to what has the focus.
void holdReturnDown() {
    for (int repeat = 0; repeat < 20; ++repeat) {
        QTest::qWait(30);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(QApplication::focusWidget(), &key);
    }
}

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

    // The upload of a picked file, perhaps confirmed first: busy for 300 ms.
    static QCoro::Task<> uploadPicked(Button* upload, bool confirms) {
        QPointer<Button> guard(upload);
        if (confirms && !co_await AlertDialog::confirm(upload, u"Upload this file?"_s, {}, u"Upload"_s)) {
            co_return;
        }
        if (!guard) {
            co_return;
        }
        upload->setBusy(true);
        upload->setEnabled(false);
        QTimer::singleShot(300, upload, [upload] {
            upload->setBusy(false);
            upload->setEnabled(true);
        });
    }

    // "Delete record": asks first, then counts the deletion.
    static QCoro::Task<> confirmDelete(QWidget* from, int* deleted) {
        QPointer<QWidget> guard(from);
        const bool yes =
            co_await AlertDialog::confirm(from, u"Delete record?"_s, u"This cannot be undone."_s, u"Delete"_s, true);
        if (yes && guard)
            ++*deleted;
    }

private Q_SLOTS:
    void initTestCase() { Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance())); }

    // A button whose action is over in 20 ms, pressed twice 120 ms apart, acts once: two keys, a double-click, or a key
    // held down. A deliberate press after the double-click interval acts again (a form kept for another payment).
    void doublePressActsOnce_data() { addDoublePressRows(); }
    void doublePressActsOnce() {
        QFETCH(QString, press);
        const PersonsInterval interval;
        Page page;
        auto* record = new Button(u"Record payment"_s);
        page.column->addWidget(record);
        page.column->addStretch(1);
        QVERIFY(page.show());
        QSignalSpy recorded(record, &QPushButton::clicked);
        connect(record, &QPushButton::clicked, this, [record] {
            record->setBusy(true);
            record->setEnabled(false);
            QTimer::singleShot(20, record, [record] {
                record->setBusy(false);
                record->setEnabled(true);
            });
        });
        record->setFocus(Qt::TabFocusReason);
        const auto pressOnce = [&] {
            if (press == u"click"_s)
                QTest::mouseClick(record, Qt::LeftButton);
            else
                page.type(press == u"space"_s ? Qt::Key_Space : Qt::Key_Return);
        };

        pressOnce();
        QCOMPARE(recorded.size(), 1);
        if (press == u"held"_s) {
            holdReturnDown();
        } else {
            QTest::qWait(kSecondPressAfter);
            QVERIFY(record->isEnabled());
            pressOnce();
        }
        QCOMPARE(recorded.size(), 1);
        // A deliberate press, once the interval is over.
        QTest::qWait(kInterval);
        QTRY_VERIFY(record->isEnabled());
        pressOnce();
        QCOMPARE(recorded.size(), 2);
    }

    // What a press opens takes nothing typed or clicked before it could be seen: the second key of a double press on
    // "Delete record" leaves "Delete …?" open and nothing deleted; a key pressed after that answers it.
    void confirmationTakesNothingBeforeItIsSeen_data() { addDoublePressRows(); }
    void confirmationTakesNothingBeforeItIsSeen() {
        QFETCH(QString, press);
        const PersonsInterval interval;
        Page page;
        auto* remove = new Button(u"Delete record"_s, Button::Variant::OutlinedDanger);
        page.column->addWidget(remove, 0, Qt::AlignCenter);
        QVERIFY(page.show());
        int deleted = 0;
        connect(remove, &QPushButton::clicked, this, [&deleted, remove] { confirmDelete(remove, &deleted); });
        remove->setFocus(Qt::TabFocusReason);

        if (press == u"click"_s) {
            QTest::mouseClick(remove, Qt::LeftButton);
            QTRY_VERIFY(ModalOverlay::hasOpen(&page.window));
            QTest::qWait(kSecondPressAfter);
            // The second click lands where the button was: on the confirmation laid over the page.
            QTest::mouseClick(&page.window, Qt::LeftButton, {}, remove->mapTo(&page.window, remove->rect().center()));
        } else if (press == u"held"_s) {
            page.type(Qt::Key_Return);
            QTRY_VERIFY(ModalOverlay::hasOpen(&page.window));
            holdReturnDown();
        } else {
            const Qt::Key key = press == u"space"_s ? Qt::Key_Space : Qt::Key_Return;
            page.type(key);
            QTRY_VERIFY(ModalOverlay::hasOpen(&page.window));
            QTest::qWait(kSecondPressAfter);
            page.type(key);
        }
        QCoreApplication::processEvents();
        QVERIFY(ModalOverlay::hasOpen(&page.window));
        QCOMPARE(deleted, 0);
        // Read, then answered.
        QTest::qWait(kInterval);
        page.type(Qt::Key_Return);
        QTRY_COMPARE(deleted, 1);
        QTRY_VERIFY(!ModalOverlay::hasOpen(&page.window));
    }

    // Once an action is over, the keyboard works where the focus is: the pressed button disabled for good (an exam
    // closed), disabled once its busy state ended (published), hidden (a load that showed the form), or rebuilt with
    // its form by a reload hands the focus to the nearest control of its form, shown — never the app bar's menu, never
    // a control that drops keys. The page then scrolls with Page Down, and a key acts where the focus is.
    void keyboardLivesOnAfterTheAction_data() {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("focused");
        QTest::newRow("disabled for good") << u"disabled"_s << u"reopen"_s;
        QTest::newRow("busy, then disabled for good") << u"busy"_s << u"reopen"_s;
        QTest::newRow("hidden, a form shown in its place") << u"hidden"_s << u"score"_s;
        QTest::newRow("rebuilt with its form") << u"rebuilt"_s << u"close"_s;
    }
    void keyboardLivesOnAfterTheAction() {
        QFETCH(QString, ending);
        const PersonsInterval interval;
        Page page(Page::Frame::Scaffold);
        // Made first, so that in Qt's own order of the window the app bar follows the button.
        auto* revealed = new QWidget;
        auto* score = new TextField(u"Score"_s);
        score->setObjectName(u"score"_s);
        (new QVBoxLayout(revealed))->addWidget(score);
        revealed->hide();
        auto* rows = new QWidget;
        auto* rowLayout = new QVBoxLayout(rows);
        auto* title = new TextField(u"Title"_s);
        title->setText(u"First term test"_s);
        rowLayout->addWidget(title);
        auto* gap = new QLabel(u"Questions"_s);
        gap->setFixedHeight(900);
        QPointer<QWidget> buttons;
        QPointer<Button> close;
        Button* reopen = nullptr;
        const auto makeButtons = [&](bool closed) {
            buttons = new QWidget;
            auto* row = new QHBoxLayout(buttons);
            close = new Button(u"Close"_s);
            close->setObjectName(u"close"_s);
            close->setEnabled(!closed);
            reopen = new Button(u"Reopen"_s);
            reopen->setObjectName(u"reopen"_s);
            reopen->setEnabled(closed);
            row->addWidget(close);
            row->addWidget(reopen);
            rowLayout->insertWidget(2, buttons);
        };
        rowLayout->addWidget(gap);
        makeButtons(false);
        rowLayout->insertWidget(3, revealed);
        page.column->addWidget(rows);
        page.column->addWidget(new QLabel(u"Below"_s));
        page.column->addStretch(1);
        QVERIFY(page.show());
        connect(close, &QPushButton::clicked, &page.window, [&] {
            close->setEnabled(false);
            if (ending == u"busy"_s)
                close->setBusy(true);
            QTimer::singleShot(20, &page.window, [&] {
                if (ending == u"hidden"_s) {
                    revealed->show();
                    close->hide();
                } else if (ending == u"rebuilt"_s) {
                    buttons->deleteLater();
                    makeButtons(false);
                } else {
                    close->setBusy(false);
                    reopen->setEnabled(true);
                }
            });
        });
        close->setFocus(Qt::TabFocusReason);
        QScrollBar* scroll = page.area->verticalScrollBar();
        QTRY_VERIFY(scroll->value() > 0);

        page.type(Qt::Key_Space);
        QFETCH(QString, focused);
        // Once the action is over: on a control that takes keys.
        const auto focusTakesKeys = [&page] {
            const QWidget* focus = windowFocusWidget(&page.window);
            return focus && focus->isEnabled() && focus->isVisible();
        };
        QTRY_VERIFY(focusTakesKeys());
        QCOMPARE(focusName(&page.window), focused);
        QWidget* focus = windowFocusWidget(&page.window);
        // Shown.
        QTRY_VERIFY(
            page.area->viewport()->rect().contains(focus->mapTo(page.area->viewport(), focus->rect().center())));
        // A key acts where the focus is.
        if (focused == u"score"_s) {
            page.type(Qt::Key_7);
            QCOMPARE(score->text(), u"7"_s);
        } else {
            QSignalSpy pressed(qobject_cast<QPushButton*>(focus), &QPushButton::clicked);
            QTest::qWait(kInterval);
            page.type(Qt::Key_Space);
            QCOMPARE(pressed.size(), 1);
        }
        // Page Down still scrolls the page.
        const int before = scroll->value();
        page.type(Qt::Key_PageDown);
        QVERIFY(scroll->value() != before || scroll->value() == scroll->maximum());
    }

    // An action that opens a file dialog first, and then perhaps asks to confirm: after the pick, the busy button keeps
    // the focus as it does without a dialog, so a key typed during the upload presses nothing (not the template's
    // download beside it), and once the upload is over the button has the focus back.
    void fileDialogLeavesTheFocusOnTheBusyButton_data() {
        QTest::addColumn<bool>("confirms");
        QTest::newRow("the upload straight after the pick") << false;
        QTest::newRow("the upload once confirmed") << true;
    }
    void fileDialogLeavesTheFocusOnTheBusyButton() {
        QFETCH(bool, confirms);
        const PersonsInterval interval;
        Page page;
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        auto* upload = new Button(u"Upload filled CSV"_s);
        upload->setObjectName(u"upload"_s);
        auto* templ = new Button(u"Download template"_s);
        templ->setObjectName(u"template"_s);
        rowLayout->addWidget(upload);
        rowLayout->addWidget(templ);
        page.column->addWidget(row);
        page.column->addStretch(1);
        QVERIFY(page.show());
        QSignalSpy downloads(templ, &QPushButton::clicked);
        QPointer<QDialog> picker;
        connect(upload, &QPushButton::clicked, this, [&] {
            // A file dialog: a window of its own over the page's.
            picker = new QDialog(&page.window);
            picker->setAttribute(Qt::WA_DeleteOnClose);
            auto* layout = new QVBoxLayout(picker);
            layout->addWidget(new QLineEdit);
            auto* open = new QPushButton(u"Open"_s);
            open->setDefault(true);
            layout->addWidget(open);
            connect(open, &QPushButton::clicked, picker.data(), &QDialog::accept);
            connect(picker.data(), &QDialog::accepted, upload, [upload, confirms] { uploadPicked(upload, confirms); });
            picker->open();
        });
        upload->setFocus(Qt::TabFocusReason);
        page.type(Qt::Key_Space);
        QTRY_VERIFY(picker && picker->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(picker.data()));
        QTest::qWait(kInterval);
        QTest::keyClicks(picker->focusWidget(), u"stu"_s);
        {
            // Its list of completions, a pop-up of no control, takes the next keys.
            QListView completions;
            completions.setWindowFlags(Qt::Popup);
            completions.show();
            QTRY_COMPARE(QApplication::activePopupWidget(), &completions);
            QTest::keyClicks(&completions, u"dents.csv"_s);
            completions.close();
        }
        QTest::keyClick(picker->windowHandle(), Qt::Key_Return);
        QTRY_VERIFY(!picker);
        if (confirms) {
            QTRY_VERIFY(ModalOverlay::hasOpen(&page.window));
            QTest::qWait(kInterval);
            page.type(Qt::Key_Return);
            QTRY_VERIFY(!ModalOverlay::hasOpen(&page.window));
            QTest::qWait(kSecondPressAfter);
        }
        QTRY_VERIFY(upload->isBusy());
        QCOMPARE(focusName(&page.window), u"upload"_s);
        // Typed during the upload.
        page.type(Qt::Key_Space);
        page.type(Qt::Key_Return);
        QCOMPARE(downloads.size(), 0);
        QCOMPARE(focusName(&page.window), u"upload"_s);
        QTRY_VERIFY(upload->isEnabled());
        QTRY_COMPARE(windowFocusWidget(&page.window), upload);
    }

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
