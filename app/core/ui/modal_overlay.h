#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>

namespace zorvi {

class ModalReturnWatch;

// The base of the kit's dialogs and bottom sheets.
//
// A modal is a QDialog laid over the whole window it belongs to (a child widget of that window, not a
// separate native window; the window is the one its parent lies in when it opens): it dims the page with a scrim, takes
// every click on it, keeps the keyboard focus inside itself (Tab cycles through its own controls) and gives the focus
// back when it closes. While it is the top-most open modal of its window the focus never rests outside it: when the
// focused widget is disabled, hidden or deleted, or code or a click moves the focus out, it comes back to the widget
// that had it if that can still take it, else to the first field, else to the panel; once the widget that lost it can
// take it again (a busy state ended), it gets it back. Keys meant for the page beneath are dropped, and Escape closes
// the top-most modal wherever the focus is. A modal closes (rejected) when the widget it was opened from is deleted: a
// page that goes away takes its modals with it. Escape or a click on the scrim closes it with reject() unless it is not
// dismissible. While a text box in it holds text typed since it opened, a click on the scrim leaves it open (a stray
// click must not throw the text away); Escape and its own buttons still close it. A search box (markAsSearch) does not
// count: what is typed there only filters what the modal offers. No dialog takes a key or a click within the
// double-click interval of its showing (the rest of the double press that opened it), nor Return held down.
//
// Closing everything at once (the inactivity sign-out): closeAll(window) closes every open QDialog of the
// window, the kit's modals and any other, top-most first, dismissible or not. A modal hidden by other code
// (hide(), a navigator that hides what refuses to close) counts as rejected, so whoever awaits it goes on.
// While a modal is open the page's own window shortcuts still exist; pieces that react to keys of the
// whole window check hasOpen(window) (the scaffold's F5 does).
class ModalOverlay : public QDialog {
    Q_OBJECT
public:
    // parent: any widget of the window; the modal attaches itself to that widget's window.
    explicit ModalOverlay(QWidget* parent);
    ~ModalOverlay() override;

    // Whether Escape and a click on the scrim close it (true by default).
    void setDismissible(bool dismissible);
    bool isDismissible() const { return m_dismissible; }
    // Whether a text box of its panel holds text (not only blanks) other than what it held when the modal opened;
    // search boxes aside.
    bool holdsTypedText() const;
    // Marks a text box (or a widget holding one, such as a TextField) as a search, which holdsTypedText ignores.
    static void markAsSearch(QWidget* box);
    // Marks a piece of the window laid over every modal (the inactivity warning): while it is shown, the focus may
    // rest in it and its keys reach it, Escape included.
    static void markAboveModals(QWidget* piece);

    // How dark the scrim over the page is: 0.32 by default (0.54 for the inactivity warning).
    void setScrimOpacity(qreal opacity);

    // The panel that holds the content.
    QWidget* panel() const { return m_panel; }

    // Shows the modal over its window and moves the focus into it (no nested event loop).
    void open() override;
    void reject() override;
    void done(int result) override;

    // Every QDialog shown in the window or opened from it as a window of its own (a file dialog), the last shown
    // first. Kept as they show and hide, so that asking is safe while a dialog is being destroyed.
    static QList<QDialog*> openDialogs(const QWidget* window);
    static bool hasOpen(const QWidget* window);
    // Starts keeping the list of shown dialogs (and the gate on their first moments), once for the application.
    static void watchDialogs();
    // Closes them all with QDialog::Rejected, top-most first; returns how many were closed.
    static int closeAll(const QWidget* window);

protected:
    // Where the panel goes inside the overlay's rectangle.
    virtual QRect panelGeometry(const QRect& area) const = 0;
    void relayout();

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

    // The panel's background and corner radii (top and bottom).
    void setPanelShape(const QColor& background, int topRadius, int bottomRadius);

private:
    friend class ModalKeyGate;

    // Moves the modal into the window its parent now lies in.
    void attachToWindow();
    bool isTopMost() const;
    void followFocus(QWidget* old, QWidget* now);
    // Brings the focus back inside on the next turn of the event loop, once whatever moved it has finished.
    void queueFocusBack();
    void focusBack();
    // Where the focus goes when the widget that had it cannot take it: the first field, else the panel.
    QWidget* fallbackFocus() const;
    void openerGone();

    QWidget* m_panel = nullptr;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focusBefore;
    // The widget of the modal that last had the focus by the person's or the program's choice, and where the modal
    // put the focus while that one could not take it.
    QPointer<QWidget> m_lastFocus;
    QPointer<QWidget> m_fallback;
    // Tells the modal when the widget that lost the focus can take it again.
    ModalReturnWatch* m_returnWatch = nullptr;
    bool m_focusBackQueued = false;
    // Dropped first thing in the destructor: the widget's own teardown moves the focus.
    QMetaObject::Connection m_focusConnection;
    // The text of each of the panel's text boxes as the modal opened.
    QHash<const QWidget*, QString> m_textsAtOpen;
    bool m_dismissible = true;
    bool m_inDone = false;
    bool m_ownedByOpener = false;
    qreal m_scrimOpacity = 0.32;
};

// Opens a dialog (the kit's or any QDialog) and completes with its result when it closes; with
// QDialog::Rejected when it is destroyed first (its window went away). The dialog is deleted after it
// closes. Await it from a coroutine: `const int r = co_await showModal(dialog);`.
QCoro::Task<int> showModal(QDialog* dialog);

}  // namespace zorvi
