/*
 * Drives the widgets of the core/ui kit with synthetic keys, clicks, wheel turns and focus
 * changes, and checks what a person would see: text, focus, geometry, colours and painted pixels.
 * The free helpers above the test class render parts of a window and measure contrast, while
 * Window supplies a shown window with a snack-bar host on a hand-driven clock. A slot ending in
 * _data fills the table that the slot of the same name reads row by row with QFETCH. Modal tests
 * mostly follow one path: a task is started by showModal or by a static confirm, pick or prompt,
 * the test acts on the dialog, and QCoro::waitFor collects the result. The theme is applied once
 * before the first test, and deferred deletions are flushed after each, so that closed dialogs do
 * not reach the next one.
 */
#include <qcorosignal.h>
#include <qcorotask.h>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "core/ui/alert_dialog.h"
#include "core/ui/async_pager.h"
#include "core/ui/banner.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/chip.h"
#include "core/ui/circular_progress.h"
#include "core/ui/collapsible_card.h"
#include "core/ui/count_badge.h"
#include "core/ui/date_picker_dialog.h"
#include "core/ui/date_range_picker_dialog.h"
#include "core/ui/divider.h"
#include "core/ui/drop_down.h"
#include "core/ui/elided_label.h"
#include "core/ui/empty_state.h"
#include "core/ui/error_pane.h"
#include "core/ui/focus_mark.h"
#include "core/ui/focus_order.h"
#include "core/ui/icon_button.h"
#include "core/ui/icon_label.h"
#include "core/ui/icons.h"
#include "core/ui/letter_avatar.h"
#include "core/ui/linear_progress.h"
#include "core/ui/list_tile.h"
#include "core/ui/modal_overlay.h"
#include "core/ui/month_calendar.h"
#include "core/ui/navigation_drawer.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/password_field.h"
#include "core/ui/progress_dialog.h"
#include "core/ui/progress_indicator.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/segmented_button.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/status_pill.h"
#include "core/ui/tab_view.h"
#include "core/ui/text_area.h"
#include "core/ui/text_field.h"
#include "core/ui/text_prompt_dialog.h"
#include "core/ui/theme.h"
#include "core/ui/time_picker_dialog.h"
#include "core/ui/tonal_palette.h"
#include "core/ui/wide_table.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_clock.h"
#include "tests/support/text_fit.h"
#include "tests/support/widget_helpers.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace zorvi {
namespace {

// A signal the tests fire by hand, so a coroutine can wait for "the server answered".
class Gate : public QObject {
    Q_OBJECT
public:
    // Resumes the coroutines that are waiting on the signal at this moment. An emission is not
    // remembered, so a test must have started the waiting task before it opens the gate, or the
    // task waits for the next opening.
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// The succeeding kind of refresh action: it suspends at once and completes without a value when
// the gate opens. The gate is held by plain pointer, so it has to stay alive until the coroutine
// has resumed.
QCoro::Task<> waitForGate(Gate* gate) {
    co_await qCoro(gate, &Gate::opened);
}

// The failing kind of refresh action. It throws after the suspension, so the failure comes out of
// the resumed task and not out of the call that started it, which is the way a failed network
// reply would arrive.
QCoro::Task<> failAfterGate(Gate* gate) {
    co_await qCoro(gate, &Gate::opened);
    throw std::runtime_error("refresh failed");
}

// WCAG contrast ratio of two opaque colours.
double contrast(const QColor& a, const QColor& b) {
    // Relative luminance: each channel is first made linear, with a straight line near black and a
    // power curve above it, then weighted by how bright the eye finds it. The three weights add up
    // to 1, so white gives 1 and black gives 0.
    auto lum = [](const QColor& c) {
        auto ch = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    // The 0.05 on both sides keeps the division finite for black and fixes the ends of the scale:
    // white against black is 1.05 / 0.05 = 21, and equal colours give 1. Dividing the larger by
    // the smaller makes the order of the arguments irrelevant.
    const double la = lum(a) + 0.05;
    const double lb = lum(b) + 0.05;
    return std::max(la, lb) / std::min(la, lb);
}

// The colour most pixels of the image have.
QColor commonestColor(const QImage& image) {
    // Pixels are counted by exact value, so two neighbouring shades left by smoothing are two
    // entries. On a tie the hash order decides, which is unspecified: the result is dependable for
    // pictures with one clearly dominant colour, such as a control on its background.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb best = 0;
    // Starting below zero lets the first entry win whatever its count. An image without pixels
    // leaves the table empty and the result black, since 0 is read as an opaque colour.
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            best = it.key();
            most = it.value();
        }
    }
    return QColor::fromRgb(best);
}

// How well a piece's look in a state (focused, hovered) stands out from the piece without it: the pixels the state
// changes are its mark, judged against the piece's own background (its commonest colour without the state). A
// mark must be at least a 2-px line along the piece's longer side, so the contrast of the mark is that of the
// weakest pixel among the strongest that many; 1 when fewer pixels changed.
double markContrast(const QImage& plain, const QImage& marked) {
    // Both pictures must have the same size, because the loops run over the plain one and read the
    // other at the same coordinates. The background comes from the plain picture, so a mark that
    // fills most of the piece cannot become its own reference.
    const QColor background = commonestColor(plain);
    QList<double> changed;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (marked.pixel(x, y) != plain.pixel(x, y))
                changed.append(contrast(QColor::fromRgb(marked.pixel(x, y)), background));
        }
    }
    // Twice the longer side is the area of a 2-px line along it. For a 100 x 40 piece that is 200
    // pixels: with 250 changed ones the answer is the 200th strongest, so a few bright dots or one
    // smoothed edge do not pass for a mark.
    const qsizetype needed = 2 * std::max(plain.width(), plain.height());
    // With too few changed pixels the answer is the ratio of two equal colours. That fails a check
    // for at least 3 and passes a check for less than 3, so the focus and the hover tests both
    // read it the right way.
    if (changed.size() < needed)
        return 1.0;
    std::sort(changed.begin(), changed.end(), std::greater<>());
    return changed.at(needed - 1);
}

// The kit's button variant a row of the focus mark table names, if it names one.
std::optional<Button::Variant> kitButtonVariant(const QString& piece) {
    // These names are the row names of focusMarkStandsOut_data. A button row missing here would
    // not be noticed as an error: focusMarkStandsOut would fall through to its last branch, build
    // a card and test that in place of the button.
    static const QList<std::pair<QString, Button::Variant>> variants = {
        {u"Filled button"_s, Button::Variant::Filled},
        {u"Tonal button"_s, Button::Variant::Tonal},
        {u"Outlined button"_s, Button::Variant::Outlined},
        {u"Text button"_s, Button::Variant::Text},
        {u"Danger button"_s, Button::Variant::Danger},
        {u"Success button"_s, Button::Variant::Success},
        {u"Outlined danger button"_s, Button::Variant::OutlinedDanger},
    };
    for (const auto& [name, variant] : variants) {
        if (name == piece)
            return variant;
    }
    return std::nullopt;
}

// A ring as met going in from one edge of a picture, along a column: the colour the picture starts with (what the
// ring sits on outside), the first colour that differs (the ring) and how many pixels keep it, then the colour
// right after (what it sits on inside). The column is the picture's middle one, where a rounded outline is straight.
struct RingCrossing {
    // The three colours stay invalid and the width 0 for whatever the walk did not reach: no ring
    // in a column of one colour, no inside when the ring runs on to the far edge.
    QColor outside;
    QColor ring;
    int width = 0;
    QColor inside;
};

// Walks one column from the chosen edge towards the other. A column of pixels P P R R R F F read
// from the top gives outside P, ring R, width 3 and inside F; read from the bottom, outside is F
// and inside is P.
RingCrossing crossRing(const QImage& image, bool fromTop) {
    const int x = image.width() / 2;
    const int step = fromTop ? 1 : -1;
    int y = fromTop ? 0 : image.height() - 1;
    RingCrossing crossing;
    const QRgb outside = image.pixel(x, y);
    crossing.outside = QColor::fromRgb(outside);
    // The range is tested before the pixel is read, since y can leave the picture at either end:
    // at height going down, at -1 going up.
    while (y >= 0 && y < image.height() && image.pixel(x, y) == outside)
        y += step;
    // The whole column has one colour, so there is nothing to measure. The result goes back with
    // width 0 and an invalid ring colour, which a caller comparing either of them will refuse.
    if (y < 0 || y >= image.height())
        return crossing;
    const QRgb ring = image.pixel(x, y);
    crossing.ring = QColor::fromRgb(ring);
    // Only exactly equal pixels are counted. A pixel blended between the ring and its surroundings
    // ends the run, so the width is that of the solid part of the line and the colour after it may
    // be such a blend.
    while (y >= 0 && y < image.height() && image.pixel(x, y) == ring) {
        ++crossing.width;
        y += step;
    }
    if (y >= 0 && y < image.height())
        crossing.inside = QColor::fromRgb(image.pixel(x, y));
    return crossing;
}

// The picture of a part of a window, as shown on the screen (the window's background included).
QImage rendered(QWidget* window, const QWidget* part, const QRect& area = {}) {
    // An area left out stands for the whole part. A given one is in the part's own coordinates and
    // may reach past its edges: the focus ring test asks for 6 px more on each side to get the
    // page around a button.
    const QRect inPart = area.isNull() ? part->rect() : area;
    // The window is grabbed and not the part, so whatever lies behind a see-through part or over
    // it is in the picture. Converting to a format without transparency makes pixels of two such
    // pictures comparable by value.
    return window->grab(QRect(part->mapTo(window, inPart.topLeft()), inPart.size()))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// A row that stacks its fields when narrow: its minimum is the stacked height.
class KitStackingRow : public QLabel {
public:
    // Its size answers disagree on purpose: the minimum is always 400 high, while at 300 px or
    // wider the row needs only 40. A container that trusts the minimum reserves 360 px too many at
    // a wide size, which sizedPagerFitsItsPageAtItsWidth looks for.
    KitStackingRow() : QLabel(u"fields side by side"_s) {}
    QSize minimumSizeHint() const override { return {60, 400}; }
    bool hasHeightForWidth() const override { return true; }
    // 299 px wide gives the stacked height of 400, 300 px the single row of 40. The label's own
    // text plays no part in either.
    int heightForWidth(int width) const override { return width < 300 ? 400 : 40; }
};

// A view that moves the focus with Tab and Shift+Tab in visual order, as the application's root view does.
class VisualTabView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Qt calls this for Tab and Shift+Tab. The start is the window's focus widget and not this
    // view, because the focus normally rests on some descendant.
    bool focusNextPrevChild(bool next) override {
        QWidget* target = visualFocusTarget(this, windowFocusWidget(this), next);
        // Without a target in visual order the decision is left to Qt's own chain, so that the key
        // still has an effect where the visual order offers nothing.
        if (!target)
            return QWidget::focusNextPrevChild(next);
        // The reason tells the receiving widget which way the focus came, and controls may look at
        // it, for example to select their text or to draw a keyboard focus mark.
        target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
};

// A shown, active window with a snack-bar host on a test clock.
struct Window {
    // Declared before the widget and so destroyed after it: the snack-bar host installed on the
    // widget runs on this clock. Time on it moves when a test calls advance, so the snack-bar
    // tests wait for no real seconds.
    test::TestClock clock;
    QWidget widget;
    SnackBarHost* snacks = nullptr;

    // The margins are zero so that a widget added to the layout fills the window and its
    // coordinates are those of the window. The window is shown here, before a test adds anything,
    // so later children get their place and become visible on a following turn of the event loop.
    explicit Window(QSize size = {900, 640}) {
        widget.resize(size);
        auto* layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
        snacks = SnackBarHost::install(&widget, clock);
        widget.show();
        widget.activateWindow();
    }
    // Exposure is needed before anything is painted or measured, activation before the application
    // has a focus widget. Either wait gives false when it times out, so tests wrap the call in
    // QVERIFY before they rely on focus or geometry.
    bool ready() { return QTest::qWaitForWindowExposed(&widget) && QTest::qWaitForWindowActive(&widget); }
};

// The picture of the widget, saved as kit_<name>.png among the build's screenshots.
QImage shot(QWidget* widget, const QString& name) {
    return test::saveScreenshot(widget, u"kit_"_s + name);
}

// The modal of that type on screen (closed ones linger until deleted later).
template <typename T>
T* shown(const QWidget* window) {
    // The search goes through all levels of children, so a modal hanging from a page or from
    // another modal is found too. With several visible ones of the type the first found is
    // returned, and null with none, which callers check before they use it.
    for (T* modal : window->findChildren<T*>()) {
        if (modal->isVisible())
            return modal;
    }
    return nullptr;
}

// The name of the piece that holds the focus: the closest named widget around it ("none" without one).
QString focusOwnerName(const QWidget* focus) {
    // A field hands the focus to an editor inside it that carries no name of its own, so the walk
    // goes upwards: the focus in the line edit of the field called "note" gives "note". The class
    // name is the answer when nothing on the way up is named.
    for (const QWidget* w = focus; w; w = w->parentWidget()) {
        if (!w->objectName().isEmpty())
            return w->objectName();
    }
    return focus ? QString::fromLatin1(focus->metaObject()->className()) : u"none"_s;
}

// Opaque pixels in a rendering: an icon that drew nothing has none.
int inkIn(const QPixmap& pixmap) {
    // A pixel counts when it is more than half opaque, so the faint pixels of a smoothed outline
    // are left out. The conversion gives every picture an alpha channel to read, whatever format
    // the pixmap had.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ink += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    }
    return ink;
}

}  // namespace

// The class has no data members: every test builds its own widgets and leaves nothing for the
// next, so a single test or data row can be run by name. What the tests do share is the
// application itself, with its theme, fonts and palette.
class TestWidgetKit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test. The cast cannot give null, because the main
    // function generated at the end of the file creates a QApplication and not a plain core
    // application.
    void initTestCase() { Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance())); }

    // Runs after every test and after each data row. Naming the event type matters: an ordinary
    // processEvents call does not carry out deletions asked for with deleteLater, so they would
    // pile up until an event loop returned.
    void cleanup() {
        // Modals are deleted later; flush them between tests.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ---- theme ----

    // The pager: the page for each state of a value, the failure's text and busy retry, the empty page only
    // where given, and a replaced page gone with its button.
    void pagerShowsEachState_data() {
        // The number is an index into the list of values built in the test, so the two have to be
        // kept in the same order. The page is stored as an int, which the table can hold and print
        // without registering the enum.
        QTest::addColumn<int>("kind");  // 0 loading, 1 refreshing error, 2 settled error, 3 data, 4 empty data
        QTest::addColumn<bool>("withEmptyPage");
        QTest::addColumn<int>("page");
        QTest::newRow("loading") << 0 << true << int(AsyncPager::Page::Loading);
        QTest::newRow("error, retrying") << 1 << true << int(AsyncPager::Page::Failure);
        QTest::newRow("error") << 2 << true << int(AsyncPager::Page::Failure);
        QTest::newRow("data") << 3 << true << int(AsyncPager::Page::Content);
        QTest::newRow("empty data") << 4 << true << int(AsyncPager::Page::Empty);
        QTest::newRow("empty data, no empty page") << 4 << false << int(AsyncPager::Page::Content);
    }
    void pagerShowsEachState() {
        QFETCH(int, kind);
        QFETCH(bool, withEmptyPage);
        AsyncPager pager;
        auto* content = new QLabel(u"content"_s);
        // Set before any value is shown. The rows without an empty page prove that empty data then
        // counts as content, so a screen that gives no such page still shows its own body.
        pager.setContent(content);
        if (withEmptyPage) {
            pager.setEmptyPage(new QLabel(u"empty"_s));
        }
        QSignalSpy retries(&pager, &AsyncPager::retryRequested);
        const AsyncValue<QStringList> error = AsyncValue<QStringList>::error(u"No connection"_s);
        // The order here is what the kind column refers to: 0 loading, 1 an error being retried, 2
        // the error, 3 one entry, 4 an empty list. The second is made from the error itself, so it
        // carries the error's text while it loads.
        const QList<AsyncValue<QStringList>> values{AsyncValue<QStringList>::loading(), error.toLoading(false), error,
                                                    AsyncValue<QStringList>::data({u"a"_s}),
                                                    AsyncValue<QStringList>::data({})};
        const AsyncValue<QStringList>& value = values[kind];
        // Whether the data is empty is worked out by the caller, as the pager is given any type of
        // value. Asking hasValue first keeps value() from being called on a loading or failed one.
        // For kind 4 the argument is true, for kind 3 false.
        pager.show(value, value.hasValue() && value.value().isEmpty());
        QTEST(int(pager.page()), "page");
        QCOMPARE(pager.currentWidget(), pager.pageWidget(pager.page()));
        if (pager.page() == AsyncPager::Page::Failure) {
            ErrorPane* pane = pager.errorPane();
            QCOMPARE(pane->title(), u"No connection"_s);
            // While the retry runs the pane stays on screen with its text, and its button is
            // disabled: kind 1 expects the failure page and a button that cannot be pressed a
            // second time.
            QCOMPARE(pane->actionButton()->isEnabled(), kind != 1);
            if (kind != 1) {
                // Pressed only where it is enabled, since a click on a disabled button sends no
                // signal. One press must reach the outside as exactly one retry request.
                pane->actionButton()->click();
                QCOMPARE(retries.size(), 1);
            }
        }
        // A content given later replaces the old one, which goes.
        QPointer<QLabel> old(content);
        pager.setContent(new QLabel(u"new"_s));
        // The old content is watched through a guarded pointer and waited for, so it may be
        // deleted on a later turn of the event loop; what must not happen is that it stays behind.
        QTRY_VERIFY(!old);
    }

    // A pager sized to its page, among other rows of a scrolled page, is exactly as tall as its page at its width:
    // a page of wrapped text is far taller at its narrowest, and that must not open a band of empty space.
    void sizedPagerFitsItsPageAtItsWidth() {
        Window window({900, 640});
        auto* column = new QWidget;
        auto* rows = new QVBoxLayout(column);
        rows->addWidget(new QLabel(u"above"_s));
        auto* pager = new AsyncPager;
        // Sized to its page, the pager has to answer for its height at a given width. The rows
        // after it and the final stretch take up leftover room, so a pager that is too tall cannot
        // be explained by the column stretching it.
        pager->setSizedToPage(true);
        auto* page = new QWidget;
        auto* pageRows = new QVBoxLayout(page);
        pageRows->setContentsMargins(0, 0, 0, 0);
        auto* heading = new QLabel(u"heading"_s);
        pageRows->addWidget(heading);
        // Eighty words in one wrapped label: one or two lines at 900 px or so, but a tall column
        // at the label's narrowest. Together with the stacking row this makes the page's minimum
        // much taller than its real height.
        auto* text = new QLabel(QStringList(40, u"wrapped words"_s).join(u' '));
        text->setWordWrap(true);
        pageRows->addWidget(text);
        pageRows->addWidget(new KitStackingRow);
        pager->setContent(page);
        pager->showContent();
        rows->addWidget(pager);
        rows->addWidget(new QLabel(u"below"_s));
        rows->addStretch(1);
        window.widget.layout()->addWidget(pageScrollArea(column));
        QVERIFY(window.ready());
        // Checks that the trap is set: the minimum must exceed the true height by more than 100
        // px. The stacking row alone accounts for 360 of that (400 against 40). Without the
        // difference the next comparison would pass for a pager that simply used the minimum.
        QVERIFY(page->minimumSizeHint().height() > page->layout()->totalHeightForWidth(pager->width()) + 100);
        QTRY_COMPARE(pager->height(), page->layout()->totalHeightForWidth(pager->width()));
        // The height could be right while the rows are spread out inside it. The heading at 0
        // shows that the page starts at the very top of the pager.
        QCOMPARE(heading->y(), 0);
    }

    // A pager sized to its page, stretched among the rows of a scrolled page, after a long list: each other page is
    // as tall as itself or the visible room, never as the list was, so its text sits in view.
    void sizedPagerLeavesNoRoomOfAnotherPage_data() {
        QTest::addColumn<int>("page");
        QTest::newRow("failure") << int(AsyncPager::Page::Failure);
        QTest::newRow("empty") << int(AsyncPager::Page::Empty);
        QTest::newRow("loading") << int(AsyncPager::Page::Loading);
    }
    void sizedPagerLeavesNoRoomOfAnotherPage() {
        QFETCH(int, page);
        Window window({400, 600});
        auto* column = new QWidget;
        auto* rows = new QVBoxLayout(column);
        rows->addWidget(new QLabel(u"above"_s));
        auto* pager = new AsyncPager;
        // The pager is added with a stretch this time, so it also takes the free room of a window
        // taller than the column. A short page may therefore be as tall as the visible room, but
        // not taller.
        pager->setSizedToPage(true);
        pager->setEmptyPage(new EmptyState(u"inbox"_s, u"Nothing here"_s));
        auto* list = new QLabel(QStringList(400, u"wrapped words"_s).join(u' '));
        list->setWordWrap(true);
        pager->setContent(list);
        pager->showContent();
        rows->addWidget(pager, 1);
        auto* area = pageScrollArea(column);
        window.widget.layout()->addWidget(area);
        QVERIFY(window.ready());
        // The list has to overflow by more than a whole viewport first. Only then would a page
        // that kept the list's height be pushed out of sight, which is what the next steps look
        // for.
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > area->viewport()->height());

        switch (AsyncPager::Page(page)) {
            case AsyncPager::Page::Failure:
                pager->showFailure(u"No connection"_s);
                break;
            case AsyncPager::Page::Empty:
                pager->showEmpty();
                break;
            default:
                pager->showLoading();
        }
        // A maximum of 0 means the whole column fits the viewport. It is waited for, because the
        // new height passes through several layouts before the scroll bar learns of it.
        QTRY_COMPARE(area->verticalScrollBar()->maximum(), 0);
        QWidget* shown = pager->currentWidget();
        QCOMPARE(shown, pager->pageWidget(AsyncPager::Page(page)));
        // The page's rectangle in viewport coordinates. Lying fully inside the visible area is a
        // stronger claim than no scrolling: it also rules out a page placed partly above or beside
        // what is seen.
        const QRect placed(shown->mapTo(area->viewport(), QPoint(0, 0)), shown->size());
        QVERIFY(area->viewport()->rect().contains(placed));
        // Back to the list: as tall as it is again.
        pager->showContent();
        // The way back matters as well: a height limit left over from the short page would keep
        // the list cut off.
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > area->viewport()->height());
    }

    void tonalPaletteTones_data() {
        QTest::addColumn<double>("tone");
        for (double tone : {10.0, 30.0, 40.0, 50.0, 80.0, 90.0, 95.0, 99.0})
            QTest::addRow("tone %d", int(tone)) << tone;
    }
    // Asks the palette for a colour of a given tone and measures the tone of what comes back, so
    // the search for a colour is checked against an independent reading. A difference below 1 is
    // allowed, as colours come in whole steps of each channel.
    void tonalPaletteTones() {
        QFETCH(double, tone);
        const TonalPalette palette = TonalPalette::fromColor(Theme::kSeedColor);
        const QColor color = palette.tone(tone);
        // A tone is a lightness: the colour found for it has that CIE L*.
        QVERIFY2(std::abs(TonalPalette::toneOf(color) - tone) < 1.0,
                 qPrintable(u"%1 has tone %2"_s.arg(color.name()).arg(TonalPalette::toneOf(color))));
        // Hue survives (greys near the ends have no hue to keep).
        if (tone >= 20 && tone <= 90) {
            // Of the rows, 30, 40, 50, 80 and 90 get here; 10, 95 and 99 are too close to black or
            // white. Eight degrees of hue are allowed for what is lost in fitting the colour into
            // what a screen can show.
            const double hue = TonalPalette::toOklch(color).hue;
            QVERIFY2(std::abs(hue - palette.hue()) < 8.0, qPrintable(u"hue %1 vs %2"_s.arg(hue).arg(palette.hue())));
        }
    }

    // The two ends are exact and not approximations, and tones outside 0 to 100 are held at the
    // nearer end: -5 gives black as 0 does, 140 gives white as 100 does.
    void tonalPaletteEnds() {
        const TonalPalette palette = TonalPalette::fromColor(Theme::kSeedColor);
        QCOMPARE(palette.tone(0), QColor(0, 0, 0));
        QCOMPARE(palette.tone(100), QColor(255, 255, 255));
        QCOMPARE(palette.tone(-5), QColor(0, 0, 0));
        QCOMPARE(palette.tone(140), QColor(255, 255, 255));
    }

    void schemeContrast_data() {
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<QColor>("background");
        // Each row is a text colour and then the surface it is written on. The last row is the
        // primary colour itself used as text on the page, a pairing without an "on" colour of its
        // own. A colour added to the scheme for text needs a row here to be covered.
        const ColorScheme& c = Theme::colors();
        QTest::newRow("primary") << c.onPrimary << c.primary;
        QTest::newRow("primary container") << c.onPrimaryContainer << c.primaryContainer;
        QTest::newRow("secondary container") << c.onSecondaryContainer << c.secondaryContainer;
        QTest::newRow("tertiary container") << c.onTertiaryContainer << c.tertiaryContainer;
        QTest::newRow("error") << c.onError << c.error;
        QTest::newRow("error container") << c.onErrorContainer << c.errorContainer;
        QTest::newRow("success container") << c.onSuccessContainer << c.successContainer;
        QTest::newRow("warning container") << c.onWarningContainer << c.warningContainer;
        QTest::newRow("surface") << c.onSurface << c.surface;
        QTest::newRow("surface variant text") << c.onSurfaceVariant << c.surfaceContainerHigh;
        QTest::newRow("page") << c.onBackground << c.background;
        QTest::newRow("snack bar") << c.onInverseSurface << c.inverseSurface;
        QTest::newRow("primary on page") << c.primary << c.background;
    }
    void schemeContrast() {
        QFETCH(QColor, foreground);
        QFETCH(QColor, background);
        // 4.5 is the WCAG AA minimum for text of normal size. The larger text sizes could do with
        // 3, but the same colours are used for small text, so every pair is held to the stricter
        // number.
        const double ratio = contrast(foreground, background);
        QVERIFY2(ratio >= 4.5, qPrintable(u"%1 on %2: %3"_s.arg(foreground.name(), background.name()).arg(ratio)));
    }

    // Ties the scheme to the seed colour: the primary colours keep its hue within eight degrees.
    // The page background is the exception, a fixed near-white compared literally.
    void schemeFollowsSeed() {
        const ColorScheme& c = Theme::colors();
        QCOMPARE(c.background, QColor(0xF8, 0xF9, 0xFA));
        const double seedHue = TonalPalette::toOklch(Theme::kSeedColor).hue;
        QVERIFY(std::abs(TonalPalette::toOklch(c.primary).hue - seedHue) < 8);
        QVERIFY(std::abs(TonalPalette::toOklch(c.primaryContainer).hue - seedHue) < 8);
        // Containers are light, their contents dark: a light theme.
        QVERIFY(TonalPalette::toneOf(c.primaryContainer) > 85);
        QVERIFY(TonalPalette::toneOf(c.onPrimaryContainer) < 15);
        // The surfaces grow darker from lowest to highest, which is the order to keep in a light
        // theme when one of them is changed: a raised piece is told from the page by being darker.
        QVERIFY(TonalPalette::toneOf(c.surfaceContainerLowest) > TonalPalette::toneOf(c.surfaceContainerHighest));
    }

    void themeAppliedToApplication() {
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0xF8, 0xF9, 0xFA));
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), Theme::colors().primary);
        // The font checks run only where the font file is installed, so a machine without it still
        // tests the colours and sizes. The sizes below are set in pixels and do not depend on the
        // family found.
        if (QFile::exists(u"/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf"_s)) {
            QCOMPARE(Theme::fontFamily(), u"Roboto"_s);
            QCOMPARE(QFontInfo(Theme::body()).family(), u"Roboto"_s);
        }
        QCOMPARE(Theme::titleLarge().pixelSize(), 22);
        QCOMPARE(Theme::titleMedium().weight(), QFont::Medium);
        // The label comes without a parent, so whoever asks for it has to own it. Here that is the
        // smart pointer; in the gallery it is the layout the label is added to.
        const std::unique_ptr<QLabel> label(Theme::label(u"x"_s, TextStyle::BodySmall));
        QCOMPARE(label->font().pixelSize(), 12);
    }

    void iconsDrawnFromTheFont() {
        // Without the icon font there is nothing to draw, and the test reports itself as skipped
        // rather than failed. The name lookups below are skipped with it.
        if (!Icons::isAvailable())
            QSKIP("Material icon font not installed");
        QCOMPARE(Icons::codePoint(u"error_outline"_s), char32_t(0xe001));
        QCOMPARE(Icons::codePoint(u"cloud_upload"_s), char32_t(0xe2c3));
        QCOMPARE(QFontInfo(Icons::font(24)).family(), u"Material Icons"_s);
        // Every icon the kit and the screens name draws a shape, and unknown names draw nothing.
        for (const QString& name : {u"error_outline"_s, u"cloud_upload"_s, u"cloud_off"_s, u"menu"_s,
                                    u"notifications_none"_s, u"account_balance_wallet"_s, u"lock"_s}) {
            // More than 40 solid pixels out of 48 x 48 = 2304 is a low bar, passed by any real
            // shape but not by an empty glyph. The name goes into the message, since the loop
            // would otherwise not say which icon failed.
            QVERIFY2(inkIn(Icons::pixmap(name, Qt::black, 48)) > 40, qPrintable(name));
        }
        QCOMPARE(inkIn(Icons::pixmap(u"no_such_icon_name"_s, Qt::black, 48)), 0);
    }

    // ---- small pieces ----

    void countBadgeText_data() {
        // The table holds the borders of the rule: 0 and below hide the badge, 99 is still written
        // out and 100 is the first to become "99+".
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << 0 << QString() << false;
        QTest::newRow("negative") << -3 << QString() << false;
        QTest::newRow("one") << 1 << u"1"_s << true;
        QTest::newRow("99") << 99 << u"99"_s << true;
        QTest::newRow("100") << 100 << u"99+"_s << true;
        QTest::newRow("2500") << 2500 << u"99+"_s << true;
    }
    void countBadgeText() {
        QFETCH(int, count);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        QWidget host;
        auto* badge = new CountBadge(&host);
        badge->setCount(count);
        QCOMPARE(badge->text(), text);
        // The host is not shown, so plain visibility would be false for every row. Asking relative
        // to the host tells whether the badge would appear once the host does.
        QCOMPARE(badge->isVisibleTo(&host), shown);
        QCOMPARE(CountBadge::textFor(count), text);
        IconButton bell(u"notifications_none"_s, u"Notifications"_s);
        bell.setBadgeCount(count);
        // A negative count becomes 0 on the button, but a large one is kept: 2500 reads back as
        // 2500 although the badge says "99+". Only the text is capped, not the number.
        QCOMPARE(bell.badgeCount(), std::max(0, count));
    }

    void letterAvatar_data() {
        // The initial is the first character as a reader sees it and not the first code unit. "e"
        // followed by a combining accent keeps the accent, and a flag made of two symbols, four
        // units in all, stays whole. Blanks in front are skipped, and a name of blanks alone gives
        // "?".
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::newRow("plain") << u"ada obi"_s << u"A"_s;
        QTest::newRow("empty") << QString() << u"?"_s;
        QTest::newRow("blank") << u"   "_s << u"?"_s;
        QTest::newRow("leading blanks") << u"  chidi"_s << u"C"_s;
        QTest::newRow("accented") << u"émile"_s << u"É"_s;
        QTest::newRow("combining mark") << u"e\u0301mile"_s << u"E\u0301"_s;
        QTest::newRow("flag") << u"\U0001F1F3\U0001F1EC team"_s << u"\U0001F1F3\U0001F1EC"_s;
    }
    void letterAvatar() {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QCOMPARE(LetterAvatar::initialFor(name), letter);
        LetterAvatar avatar(name);
        QCOMPARE(avatar.letters(), letter);
    }

    void progressAnimatesOnlyWhileShownAndUnknown_data() {
        QTest::addColumn<bool>("circular");
        QTest::newRow("circular") << true;
        QTest::newRow("linear") << false;
    }
    void progressAnimatesOnlyWhileShownAndUnknown() {
        QFETCH(bool, circular);
        QWidget host;
        // The cast gives both branches of the conditional the same type. Either indicator is a
        // child of the host, which deletes it, so it needs no cleaning up here.
        ProgressIndicator* progress =
            circular ? static_cast<ProgressIndicator*>(new CircularProgress(&host)) : new LinearProgress(&host);
        QVERIFY(!progress->isAnimating());  // not shown yet
        host.show();
        QVERIFY(progress->isAnimating());

        // Values outside 0 to 1 are held at the ends, 1.7 at 1.0 and -0.2 at 0.0. Any known value
        // stops the animation; taking the value away starts it again, as an unknown progress has
        // to move to show that work goes on.
        progress->setValue(1.7);
        QCOMPARE(progress->value(), std::optional<double>(1.0));
        QVERIFY(!progress->isAnimating());
        progress->setValue(-0.2);
        QCOMPARE(progress->value(), std::optional<double>(0.0));
        progress->setValue(std::nullopt);
        QVERIFY(progress->isAnimating());

        progress->hide();
        QVERIFY(!progress->isAnimating());
        progress->show();
        QVERIFY(progress->isAnimating());
        // Hiding the host and not the indicator: it has to notice that it is no longer on screen
        // although nobody hid it directly. An animation that ran on would keep waking the program
        // for something unseen.
        host.hide();
        QVERIFY(!progress->isAnimating());
    }

    void elidedLabelCutsAtMaxLines() {
        ElidedLabel label(u"Fee alerts, absence notices and school announcements will appear here."_s, 2);
        label.resize(120, 100);
        label.show();
        QVERIFY(label.isElided());
        // The text needs more than two lines at 120 px, yet the label asks for exactly two. Its
        // height answer must apply the same limit as its painting, or a layout would leave empty
        // room below the cut.
        QCOMPARE(label.heightForWidth(120), 2 * QFontMetrics(label.font()).lineSpacing());
        QVERIFY(label.toolTip().contains(label.text()));
        // At 2000 px the whole text fits on one line: the cut disappears and the height falls back
        // to a single line, so the state follows a resize and is not fixed when the text is set.
        label.resize(2000, 100);
        QVERIFY(!label.isElided());
        QCOMPARE(label.heightForWidth(2000), QFontMetrics(label.font()).lineSpacing());
    }

    void elidedLabelWrapsAgainAfterAChangeAtTheSameWidth() {
        // The wrapping is remembered per width; every change of text, line count or font must forget it.
        const QString longText = u"Fee alerts, absence notices and school announcements will appear here."_s;
        // The short text at 120 px fills the remembered wrapping with one line. Every later
        // question is asked for the same 120 px, so an answer that was not forgotten would show up
        // as the old height.
        ElidedLabel label(u"Fees"_s, 3);
        label.resize(120, 100);
        label.show();
        const int line = QFontMetrics(label.font()).lineSpacing();
        QCOMPARE(label.heightForWidth(120), line);
        QVERIFY(!label.isElided());
        label.setText(longText);
        QCOMPARE(label.heightForWidth(120), 3 * line);
        QVERIFY(label.isElided());
        label.setMaxLines(2);
        QCOMPARE(label.heightForWidth(120), 2 * line);
        QFont big = label.font();
        // A font three times the old line height, so the new line spacing is surely different. The
        // check on the spacing comes before the check on the height, which would mean nothing if
        // the font had not changed.
        big.setPixelSize(3 * line);
        label.setFont(big);
        QVERIFY(QFontMetrics(label.font()).lineSpacing() > line);
        QCOMPARE(label.heightForWidth(120), 2 * QFontMetrics(label.font()).lineSpacing());
        label.setText(u"Fees"_s);
        QVERIFY(!label.isElided());
    }

    void serverTextIsNeverMarkup() {
        // Messages come from the server: markup in them must show as typed, not be interpreted.
        const QString hostile = u"<img src=\"http://evil/x.png\"><b>Fees</b> & more"_s;
        // A label set to plain text shows the tags as characters. The format is checked and not
        // the picture, because a label left to guess would interpret exactly the texts that look
        // like markup.
        Banner banner(Banner::Kind::Error, hostile);
        QCOMPARE(banner.findChild<QLabel*>()->textFormat(), Qt::PlainText);
        const std::unique_ptr<QLabel> label(Theme::label(hostile, TextStyle::BodyMedium));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // The text three times over in 80 px is certain to be cut, and a cut label offers its full
        // text as a tooltip, the second place where markup could be interpreted.
        ElidedLabel elided(hostile + hostile + hostile, 1);
        elided.resize(80, 20);
        elided.show();
        // Tooltips are rendered as rich text, so they need escaping and not a format flag. Reading
        // the tooltip as HTML and taking its plain text must give back the original characters,
        // tags included.
        QTextDocument tip;
        tip.setHtml(elided.toolTip());
        QCOMPARE(tip.toPlainText(), elided.text());
        Window window;
        QVERIFY(window.ready());
        window.snacks->showMessage(hostile);
        QCOMPARE(window.snacks->findChild<QLabel*>()->textFormat(), Qt::PlainText);
        // The dialog is never opened: its labels exist once it is built. Title and message are
        // both given the markup, and the loop covers any label inside, so one added later is
        // checked too.
        auto* dialog = new AlertDialog(&window.widget, hostile, hostile);
        for (QLabel* l : dialog->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
        delete dialog;
    }

    void ampersandLabelsShownAsWritten() {
        // Labels such as "Generate & send QR codes" must not lose their "&" to Qt's mnemonic rule.
        const QString label = u"Generate & send QR codes"_s;
        Button button(label);
        QCOMPARE(button.text(), label);
        // The same label without the "&". If the sign were taken as a mnemonic marker it would not
        // be drawn and both buttons would ask for the same width, so being wider shows that room
        // is kept for it.
        const QSize plain = Button(u"Generate  send QR codes"_s).sizeHint();
        QVERIFY(button.sizeHint().width() > plain.width());
        TabView tabs;
        const int index = tabs.addPage(new QWidget, u"Import & Export"_s);
        QCOMPARE(tabs.pageLabel(index), u"Import & Export"_s);
        // The tab bar underneath does apply the mnemonic rule, so it is given the sign doubled.
        // The label handed back by the view is the text as it was passed in, not what the bar
        // holds.
        QCOMPARE(tabs.tabBar()->tabText(index), u"Import && Export"_s);
    }

    void chipsToggleAndDelete() {
        Chip filter(u"Unread"_s, Chip::Kind::Filter);
        filter.show();
        QSignalSpy toggled(&filter, &QAbstractButton::toggled);
        // Clicked near the left end, away from the right end where a deletable chip carries its
        // mark. Click and Space both toggle, so the signal count is 2 and the chip ends unchecked.
        QTest::mouseClick(&filter, Qt::LeftButton, {}, QPoint(10, 16));
        QVERIFY(filter.isChecked());
        QTest::keyClick(&filter, Qt::Key_Space);
        QVERIFY(!filter.isChecked());
        QCOMPARE(toggled.size(), 2);

        Chip input(u"JS1"_s, Chip::Kind::Choice);
        input.setDeletable(true);
        // No layout gives the chip a size here, so it takes its own. The click on the close mark
        // is placed from the right edge, 14 px in, and would miss at any other width.
        input.resize(input.sizeHint());
        input.show();
        QSignalSpy deleted(&input, &Chip::deleteRequested);
        // The close mark deletes without selecting; the rest of the chip selects.
        QTest::mouseClick(&input, Qt::LeftButton, {}, QPoint(input.width() - 14, 16));
        QCOMPARE(deleted.size(), 1);
        QVERIFY(!input.isChecked());
        QTest::mouseClick(&input, Qt::LeftButton, {}, QPoint(12, 16));
        QVERIFY(input.isChecked());
        QTest::keyClick(&input, Qt::Key_Delete);
        QTest::keyClick(&input, Qt::Key_Backspace);
        // One deletion by the mouse, one by Delete and one by Backspace. The chip only asks to be
        // deleted; it is still there after each request, which is why the same one can be asked
        // three times.
        QCOMPARE(deleted.size(), 3);
    }

    void segmentedButtonKeyboard() {
        SegmentedButton segments;
        segments.addSegment(u"Balance"_s, u"account_balance_wallet"_s);
        segments.addSegment(u"History"_s, u"receipt"_s);
        segments.addSegment(u"Pay"_s, u"payment"_s);
        segments.resize(420, 40);
        segments.show();
        // The first segment added is chosen without anyone asking, so the control is never without
        // a choice once it has segments.
        QCOMPARE(segments.currentIndex(), 0);
        QSignalSpy changed(&segments, &SegmentedButton::currentChanged);
        segments.segment(0)->setFocus();
        QTest::keyClick(segments.segment(0), Qt::Key_Right);
        QCOMPARE(segments.currentIndex(), 0);  // moving the focus does not choose
        QTest::keyClick(segments.segment(1), Qt::Key_Space);
        QCOMPARE(segments.currentIndex(), 1);
        QTest::keyClick(segments.segment(1), Qt::Key_Left);
        // From segment 1 one press of Left reaches 0 and the next wraps round to 2. The keys are
        // sent to the segment that should have the focus, and a choice is made only when Return is
        // pressed on it.
        QTest::keyClick(segments.segment(0), Qt::Key_Left);  // wraps to the last
        QTest::keyClick(segments.segment(2), Qt::Key_Return);
        QCOMPARE(segments.currentIndex(), 2);
        QTest::mouseClick(segments.segment(0), Qt::LeftButton);
        // Three choices so far: segment 1 by Space, 2 by Return and 0 by the mouse. The moves with
        // the arrow keys add nothing, as they change the focus and not the choice.
        QCOMPARE(changed.size(), 3);
        QCOMPARE(changed.last().first().toInt(), 0);
        segments.setSegmentBusy(2, true);
        QVERIFY(segments.isSegmentBusy(2));
        segments.setSegmentEnabled(1, false);
        // A disabled segment ignores the mouse, so the choice stays where the last click put it.
        // The busy state set just before is on another segment and does not disturb that.
        QTest::mouseClick(segments.segment(1), Qt::LeftButton);
        QCOMPARE(segments.currentIndex(), 0);
    }

    // The focused tab of a bar carries a mark that stands out from the bar (3:1 at least) while the bar has the
    // keyboard focus, and that the mouse passing over it does not make.
    void tabBarShowsWhereTheFocusIs() {
        Window window;
        auto* tabs = new TabView;
        tabs->addPage(new QLabel(u"Items"_s), u"Items"_s, u"inventory_2"_s);
        tabs->addPage(new QLabel(u"Low stock"_s), u"Low stock"_s);
        tabs->addPage(new QLabel(u"History"_s), u"History"_s);
        window.widget.layout()->addWidget(tabs);
        QVERIFY(window.ready());
        QTabBar* bar = tabs->tabBar();
        // The window gave the bar the focus as it became active.
        bar->clearFocus();
        // The rectangles of two tabs are taken once: nothing in the test changes the width of a
        // tab, so every later picture of a tab covers the same area and can be compared pixel by
        // pixel.
        const QRect current = bar->tabRect(0);
        const QRect other = bar->tabRect(1);
        const QImage plain = rendered(&window.widget, bar, current);
        const QImage otherPlain = rendered(&window.widget, bar, other);

        // The mouse over a tab tints it, no more.
        QTest::mouseMove(bar, other.center());
        // The tint may appear gradually, so the picture is taken again until it differs. That it
        // differs at all is required: a hover test with no hover look would pass for the wrong
        // reason.
        QTRY_VERIFY(rendered(&window.widget, bar, other) != otherPlain);
        const double hoverContrast = markContrast(otherPlain, rendered(&window.widget, bar, other));
        QVERIFY2(hoverContrast < 3.0, qPrintable(u"hover contrast %1"_s.arg(hoverContrast)));
        // The pointer is parked in the far corner and the tab must look exactly as before. A tint
        // left behind would be counted as part of the focus mark in the pictures that follow.
        QTest::mouseMove(&window.widget, QPoint(window.widget.width() - 2, window.widget.height() - 2));
        QTRY_COMPARE(rendered(&window.widget, bar, other), otherPlain);

        bar->setFocus(Qt::TabFocusReason);
        QVERIFY(bar->hasFocus());
        const QImage focused = rendered(&window.widget, bar, current);
        shot(tabs, u"tab_bar_focused"_s);
        // 3 is the minimum WCAG sets for parts that are not text, such as a focus mark. The same
        // tab without the focus is the reference, so the line under the chosen tab does not count
        // as a mark.
        const double focusContrast = markContrast(plain, focused);
        QVERIFY2(focusContrast >= 3.0, qPrintable(u"focus mark contrast %1"_s.arg(focusContrast)));

        // The arrow keys carry the mark to the tab they choose; without the focus it is gone.
        QTest::keyClick(bar, Qt::Key_Right);
        // Moving along the bar chooses the tab at once, unlike the segmented button, where the
        // arrows move only the focus.
        QCOMPARE(tabs->currentIndex(), 1);
        // The tab is now both focused and chosen. Comparing it with the earlier picture would
        // count the look of a chosen tab as well, so a fresh picture without the focus is taken
        // first and used as the reference.
        const QImage otherFocused = rendered(&window.widget, bar, other);
        bar->clearFocus();
        QVERIFY(markContrast(rendered(&window.widget, bar, other), otherFocused) >= 3.0);
    }

    // Every piece of the kit that Tab reaches marks the focus against its own background at 3:1 at least.
    void focusMarkStandsOut_data() {
        // The text decides in the test what is built. Words at the end pick the kind of piece
        // ("chip", "segment") and words at the start its state ("selected", "chosen"), so a new
        // row has to follow that pattern.
        QTest::addColumn<QString>("piece");
        QTest::newRow("filter chip") << u"chip"_s;
        QTest::newRow("selected filter chip") << u"selected chip"_s;
        QTest::newRow("list tile") << u"tile"_s;
        QTest::newRow("icon button") << u"icon button"_s;
        QTest::newRow("segment") << u"segment"_s;
        QTest::newRow("chosen segment") << u"chosen segment"_s;
        QTest::newRow("drop-down") << u"drop-down"_s;
        QTest::newRow("card") << u"card"_s;
        // Every variant the same ring, a fill of the ring's own colour included.
        for (const QString& button : {u"Filled button"_s, u"Tonal button"_s, u"Outlined button"_s, u"Text button"_s,
                                      u"Danger button"_s, u"Success button"_s, u"Outlined danger button"_s}) {
            QTest::newRow(qPrintable(button)) << button;
        }
    }
    void focusMarkStandsOut() {
        QFETCH(QString, piece);
        Window window;
        QWidget* widget = nullptr;
        QWidget* focus = nullptr;
        if (piece.endsWith(u"chip"_s)) {
            auto* chip = new Chip(u"Unread"_s, Chip::Kind::Filter);
            chip->setChecked(piece.startsWith(u"selected"_s));
            widget = chip;
        } else if (piece == u"tile"_s) {
            widget = new ListTile(u"Sync now"_s, u"3 waiting"_s);
        } else if (piece == u"icon button"_s) {
            widget = new IconButton(u"refresh"_s, u"Refresh"_s);
        } else if (piece.endsWith(u"segment"_s)) {
            auto* segments = new SegmentedButton;
            segments->addSegment(u"Balance"_s);
            segments->addSegment(u"History"_s);
            segments->addSegment(u"Pay"_s);
            // Added to the layout here because the piece under test is one segment and not the
            // whole control. The segment then has a parent, so the common step below that adds
            // parentless pieces leaves it alone.
            window.widget.layout()->addWidget(segments);
            widget = segments->segment(1);
            if (piece.startsWith(u"chosen"_s))
                segments->setCurrentIndex(1);
        } else if (piece == u"drop-down"_s) {
            auto* drop = new DropDown(u"Status"_s, {u"All"_s, u"Succeeded"_s, u"Failed"_s});
            // Tab lands on the combo box inside, but the mark may be drawn by the outlined box
            // around it. The focus goes to the one and the picture is taken of the other.
            focus = drop->comboBox();
            widget = drop;
        } else if (const std::optional<Button::Variant> variant = kitButtonVariant(piece)) {
            // At its own size on the page, with the page around it.
            auto* holder = new QWidget;
            auto* row = new QHBoxLayout(holder);
            // The margin leaves 12 px of page on every side. The ring check further down looks 6
            // px beyond the button and needs to find plain page there, not the edge of the window.
            row->setContentsMargins(12, 12, 12, 12);
            widget = new Button(u"save"_s, u"Save changes"_s, *variant);
            row->addWidget(widget);
            row->addStretch(1);
            window.widget.layout()->addWidget(holder);
        } else {
            // Everything not matched above ends here, so a misspelt row name would quietly test a
            // card.
            auto* card = new Card;
            card->setClickable(true);
            card->setMinimumHeight(80);
            widget = card;
        }
        if (!widget->parentWidget())
            window.widget.layout()->addWidget(widget);
        if (!focus)
            focus = widget;
        QVERIFY(window.ready());
        // The window gave its first control the focus as it became active.
        if (QWidget* first = window.widget.focusWidget())
            first->clearFocus();
        // Taken after the focus was cleared. If the piece already had it, as the window's first
        // control does, both pictures would carry the mark, nothing would differ and the contrast
        // would come out as 1.
        const QImage plain = rendered(&window.widget, widget);
        focus->setFocus(Qt::TabFocusReason);
        QVERIFY(focus->hasFocus());
        const double markedContrast = markContrast(plain, rendered(&window.widget, widget));
        QVERIFY2(markedContrast >= 3.0, qPrintable(u"focus mark contrast %1"_s.arg(markedContrast)));
        // The other pieces are done after the overall contrast. What follows measures a ring along
        // the outline, which is asked of the kit's buttons.
        if (!kitButtonVariant(piece))
            return;
        // A button's ring is the shared mark, and stands out from what it sits on at both sides: the page around
        // the button and, inside, whatever it meets before the fill (a fill of its own colour would swallow it).
        const QImage around = rendered(&window.widget, widget, widget->rect().adjusted(-6, -6, 6, 6));
        shot(widget->parentWidget(), u"focused_"_s + QString(piece).replace(u' ', u'_').toLower());
        // Both edges are walked, because a ring can be cut off or covered on one side only. The
        // messages name the edge for the same reason.
        for (const bool fromTop : {true, false}) {
            const RingCrossing crossing = crossRing(around, fromTop);
            const QString edge = fromTop ? u"top"_s : u"bottom"_s;
            QVERIFY2(crossing.ring.rgb() == focusMark::color().rgb(),
                     qPrintable(edge + u": ring "_s + crossing.ring.name() + u", not the shared mark"_s));
            // The walk counts solid pixels of one colour, so a ring smoothed down to less than the
            // shared width fails here even if its colour is right.
            QVERIFY2(crossing.width >= focusMark::kWidth, qPrintable(edge + u": %1 px"_s.arg(crossing.width)));
            const double outside = contrast(crossing.ring, crossing.outside);
            const double inside = contrast(crossing.ring, crossing.inside);
            QVERIFY2(outside >= 3.0, qPrintable(edge + u": %1 against the page"_s.arg(outside)));
            // The colour met right after the ring must differ from it clearly. On a filled button
            // this asks for a gap between ring and fill: a ring drawn straight on a fill of the
            // same colour would have no visible inner edge.
            QVERIFY2(inside >= 3.0, qPrintable(edge + u": %1 against what is inside it"_s.arg(inside)));
        }
    }

    void collapsibleCardToggles() {
        Window window;
        QVERIFY(window.ready());
        auto* card = new CollapsibleCard(u"people"_s, u"Staff records"_s, u"Search, update and export"_s);
        auto* body = new QLabel(u"Body"_s);
        card->setBody(body);
        window.widget.layout()->addWidget(card);
        QVERIFY(!card->isExpanded());
        QVERIFY(!body->isVisible());
        QSignalSpy changed(card, &CollapsibleCard::expandedChanged);
        card->header()->setFocus();
        QTest::keyClick(card->header(), Qt::Key_Space);
        QVERIFY(card->isExpanded());
        // The card reports itself expanded at once, while the body may still be opening. State is
        // therefore checked directly and visibility is waited for, here and again when the card
        // closes.
        QTRY_VERIFY(body->isVisible());
        // While opening, the container's height is limited. Once open, no limit may be left, or a
        // body that grew later would be cut at the height it had at first.
        QTRY_COMPARE(body->parentWidget()->maximumHeight(), QWIDGETSIZE_MAX);
        QTest::mouseClick(card->header(), Qt::LeftButton);
        QVERIFY(!card->isExpanded());
        QTRY_VERIFY(!body->isVisible());
        // One change by Space and one by the mouse: each toggle is reported once, not again when
        // the movement ends.
        QCOMPARE(changed.size(), 2);
    }

    void clickableCardAndTile() {
        Card card;
        card.setClickable(true);
        card.resize(200, 80);
        card.show();
        QSignalSpy cardClicks(&card, &Card::clicked);
        QTest::mouseClick(&card, Qt::LeftButton);
        QTest::keyClick(&card, Qt::Key_Return);
        // A card made clickable answers the mouse and Return alike, and each gives one click.
        QCOMPARE(cardClicks.size(), 2);

        ListTile tile(u"Sync now"_s, u"3 waiting"_s);
        tile.resize(300, 64);
        tile.show();
        QSignalSpy tileClicks(&tile, &ListTile::clicked);
        QTest::keyClick(&tile, Qt::Key_Space);
        tile.setEnabled(false);
        QTest::mouseClick(&tile, Qt::LeftButton);
        QTest::keyClick(&tile, Qt::Key_Space);
        // The one click is the Space pressed while the tile was enabled. Once disabled, neither
        // the mouse nor the key adds to it.
        QCOMPARE(tileClicks.size(), 1);
        tile.setSubtitle(QString());
        QCOMPARE(tile.subtitle(), QString());
    }

    // Tab walks what is seen, whatever order the widgets were made in: rows top to bottom, left to right,
    // one panel before the panel beside it. A control hidden or disabled while focused hands on to the next.
    void focusOrderFollowsTheLayout() {
        QWidget root;
        auto* column = new QVBoxLayout(&root);
        auto* top = new QHBoxLayout;
        auto* panels = new QHBoxLayout;
        column->addLayout(top);
        column->addLayout(panels);
        auto* left = new QWidget;
        auto* right = new QWidget;
        auto* leftColumn = new QVBoxLayout(left);
        auto* rightColumn = new QVBoxLayout(right);
        panels->addWidget(left);
        panels->addWidget(right);
        // Made in the reverse of the order they are seen in.
        auto* r2 = new QLineEdit;
        auto* r1 = new QLineEdit;
        auto* l2 = new QLineEdit;
        auto* l1 = new QLineEdit;
        auto* b = new Button(u"B"_s);
        auto* a = new Button(u"A"_s);
        auto* label = new QLabel(u"not a stop"_s);
        auto* hidden = new QLineEdit;
        top->addWidget(a);
        top->addWidget(label);
        top->addWidget(b);
        leftColumn->addWidget(l1);
        leftColumn->addWidget(l2);
        leftColumn->addWidget(hidden);
        rightColumn->addWidget(r1);
        rightColumn->addWidget(r2);
        hidden->hide();
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));

        // The label is laid out between the two buttons and the hidden field stands last in the
        // left panel, yet neither is in the chain. The left panel comes out whole before the right
        // one starts, although l1 and r1 stand side by side.
        QCOMPARE(visualFocusChain(&root), (QList<QWidget*>{a, b, l1, l2, r1, r2}));
        QCOMPARE(visualFocusTarget(&root, l2, true), r1);
        QCOMPARE(visualFocusTarget(&root, r1, false), l2);
        QCOMPARE(visualFocusTarget(&root, r2, true), a);  // wraps around
        QCOMPARE(visualFocusTarget(&root, a, false), r2);
        // Without a starting point the search begins at an end: the first stop going forward, the
        // last going back.
        QCOMPARE(visualFocusTarget(&root, nullptr, true), a);
        QCOMPARE(visualFocusTarget(&root, nullptr, false), r2);

        l2->setEnabled(false);
        // The starting widget can no longer take the focus and so is not in the chain itself, but
        // its place still counts: the next after it is r1, not the first of the window.
        QCOMPARE(visualFocusTarget(&root, l2, true), r1);
        l2->setEnabled(true);
        left->hide();  // the panel holding the focus is being replaced
        // The same with a whole hidden panel: from l1 the neighbours are r1 on one side and b on
        // the other. A page being swapped out can thus still tell where the focus should go.
        QCOMPARE(visualFocusTarget(&root, l1, true), r1);
        QCOMPARE(visualFocusTarget(&root, l1, false), b);
        right->hide();
        b->setEnabled(false);
        // Only a is left able to take the focus. The answer is null and not a itself, so a caller
        // can tell that there is nowhere else to go.
        QCOMPARE(visualFocusTarget(&root, a, true), nullptr);
    }

    // Scrolling a form with the wheel must not change the sliders and drop-downs it passes over: they leave the
    // wheel to the scroll area around them (the window system's events go on to the parents a widget leaves
    // them to).
    void wheelPassesOverValueWidgets() {
        Window w;
        auto* slider = new QSlider(Qt::Horizontal);
        // The slider starts in the middle of 1 to 5 and the drop-down on the second of three
        // items, so a step in either direction would show. At an end, a step outwards would go
        // unnoticed.
        slider->setRange(1, 5);
        slider->setValue(3);
        auto* dropDown = new DropDown(u"Class"_s, {u"JS1"_s, u"JS2"_s, u"SS1"_s});
        dropDown->setCurrentIndex(1);
        auto* field = new QLineEdit;
        w.widget.layout()->addWidget(field);
        w.widget.layout()->addWidget(slider);
        w.widget.layout()->addWidget(dropDown);
        QVERIFY(w.ready());
        // Another control takes the focus first, since the slider treats the wheel differently
        // when it is focused itself.
        field->setFocus();
        // True when the widget left the wheel to its parents.
        const auto wheel = [](QWidget* target) {
            // The event is built by hand: one notch of a wheel, -120, turned towards the user, at
            // the middle of the widget. A widget that ignores the event leaves it unaccepted, and
            // that is what the result reports.
            const QPointF at(target->width() / 2.0, target->height() / 2.0);
            QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &event);
            return !event.isAccepted();
        };
        auto* combo = dropDown->findChild<QComboBox*>();
        QVERIFY(wheel(slider));
        QCOMPARE(slider->value(), 3);
        QVERIFY(wheel(combo));
        QCOMPARE(dropDown->currentIndex(), 1);

        // A focused slider accepts the wheel and moves; a drop-down refuses it even then. The
        // difference is deliberate and both halves are checked, so that one rule is not applied to
        // both by mistake.
        slider->setFocus(Qt::MouseFocusReason);
        QVERIFY(!wheel(slider));
        QVERIFY(slider->value() != 3);  // a slider the user took up follows the wheel
        combo->setFocus(Qt::MouseFocusReason);
        QVERIFY(wheel(combo));  // even a focused drop-down lets the page scroll
        QCOMPARE(dropDown->currentIndex(), 1);
    }

    // ---- text entry ----

    void textFieldTyping_data() {
        QTest::addColumn<QString>("allowed");
        QTest::addColumn<QString>("leading");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        const QString phone = uR"([0-9+\s])"_s;
        // Digits, at most one point and at most two digits after it, matched from the start of the
        // text. The longest start that fits is what may stay, so "12.345" is held at "12.34".
        const QString amount = uR"(^\d*\.?\d{0,2})"_s;
        QTest::newRow("phone keeps digits, plus and spaces")
            << phone << QString() << 18 << u"+234 803 123"_s << u"+234 803 123"_s;
        QTest::newRow("phone drops letters and hyphens") << phone << QString() << 18 << u"0803-12a3"_s << u"0803123"_s;
        QTest::newRow("phone refuses the 19th character")
            << phone << QString() << 18 << u"1234567890123456789"_s << u"123456789012345678"_s;
        QTest::newRow("amount two decimals") << QString() << amount << 0 << u"12.345"_s << u"12.34"_s;
        // Typed key by key: after "1.2" a second point does not fit and is dropped, then the 3
        // still fits as second decimal, giving "1.23". A refused key leaves the text before it
        // alone and does not block the keys after it.
        QTest::newRow("amount second point dropped") << QString() << amount << 0 << u"1.2.3"_s << u"1.23"_s;
        QTest::newRow("amount letter dropped") << QString() << amount << 0 << u"15000a"_s << u"15000"_s;
        // The letter is refused while the field is still empty, so the field stays empty and the 5
        // becomes its first character.
        QTest::newRow("amount leading letter") << QString() << amount << 0 << u"x5"_s << u"5"_s;
        // With neither rule set the length alone limits the text. In the amount rows above the
        // length is 0, which stands for no limit.
        QTest::newRow("cap only") << QString() << QString() << 5 << u"abcdefg"_s << u"abcde"_s;
    }
    void textFieldTyping() {
        QFETCH(QString, allowed);
        QFETCH(QString, leading);
        QFETCH(int, maxLength);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        TextField field(u"Phone number"_s, u"0803 123 4567"_s);
        if (!allowed.isEmpty())
            field.setAllowedCharacters(QRegularExpression(allowed));
        if (!leading.isEmpty())
            field.setLeadingMatch(QRegularExpression(leading));
        // Rules are given to the field only where the row has one: an empty pattern would match
        // the empty text and is not the same as having no rule.
        field.setMaxLength(maxLength);
        // Every text reported is put through the field's own filter again and must come out
        // unchanged. "<refused>" stands in for a filter that gives nothing, so such a case fails
        // with a readable message. A text corrected only after being announced would be caught
        // here.
        QSignalSpy changes(&field, &TextField::textChanged);
        field.show();
        QTest::keyClicks(field.lineEdit(), typed);
        QCOMPARE(field.text(), expected);
        // Listeners never see a text the rules would not allow.
        for (const auto& args : changes)
            QCOMPARE(field.filtered(args.first().toString(), QString()).value_or(u"<refused>"_s),
                     args.first().toString());
    }

    void textFieldPasteAndFullField() {
        TextField field(u"Phone number"_s);
        field.setAllowedCharacters(QRegularExpression(uR"([0-9+\s])"_s));
        field.setMaxLength(18);
        field.show();
        // The whole text arrives in one change. The hyphens go first, which leaves 19 digits, and
        // then the length cuts the last one: cutting before cleaning would have kept fewer digits.
        field.lineEdit()->insert(u"080-3123-4567-8901-2345"_s);  // a paste
        QCOMPARE(field.text(), u"080312345678901234"_s);
        // Typing into a full field is refused wherever the cursor is.
        field.lineEdit()->setCursorPosition(0);
        // With the cursor at the front a plain insertion would push the last digit out. The key is
        // refused instead and the text stays as it was.
        QTest::keyClick(field.lineEdit(), Qt::Key_9);
        QCOMPARE(field.text(), u"080312345678901234"_s);
        // At the very start Backspace has nothing to delete. After End it removes the final 4,
        // which makes room for the 7, so the text ends in ...1237 and has 18 characters again.
        QTest::keyClick(field.lineEdit(), Qt::Key_Backspace, Qt::NoModifier);
        QTest::keyClick(field.lineEdit(), Qt::Key_End);
        QTest::keyClick(field.lineEdit(), Qt::Key_Backspace);
        QTest::keyClick(field.lineEdit(), Qt::Key_7);
        QCOMPARE(field.text(), u"080312345678901237"_s);
        // Rules set after text was there clean it up.
        TextField amount(u"Amount"_s);
        amount.setText(u"12.3456"_s);
        amount.setLeadingMatch(QRegularExpression(uR"(^\d*\.?\d{0,2})"_s));
        // The text was there before the rule, so setting the rule has to filter it at once:
        // "12.3456" becomes "12.34" without a key being pressed.
        QCOMPARE(amount.text(), u"12.34"_s);
    }

    // The eye is reached with the mouse and with its own key inside the field, never with Tab.
    void textFieldPasswordErrorAndClick() {
        PasswordField password(u"Password"_s);
        password.setLeadingIcon(u"lock"_s);
        IconButton* eye = password.visibilityButton();
        QCOMPARE(eye->focusPolicy(), Qt::NoFocus);
        password.show();
        QVERIFY(QTest::qWaitForWindowActive(&password));
        password.setFocus();
        QTest::keyClicks(password.lineEdit(), u"secret"_s);
        QCOMPARE(password.text(), u"secret"_s);
        // Six bullets for six letters. The hidden form is only what is shown; text() returns the
        // real password in either mode, as the checks after each toggle confirm.
        QCOMPARE(password.lineEdit()->displayText(), QString(6, QChar(0x2022)));
        QCOMPARE(eye->toolTip(), u"Show password"_s);
        QSignalSpy toggled(&password, &PasswordField::passwordHiddenChanged);
        // The button is pressed with the mouse here and the same switch is made by Alt+F8 in the
        // editor below. Tooltip, action text and mode must agree after each, since all three
        // describe the same state.
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(password.lineEdit()->displayText(), u"secret"_s);
        QCOMPARE(eye->toolTip(), u"Hide password"_s);
        QCOMPARE(password.visibilityAction()->text(), u"Hide password"_s);
        QTest::keyClick(password.lineEdit(), Qt::Key_F8, Qt::AltModifier);
        QVERIFY(password.isPasswordMode());
        QCOMPARE(eye->toolTip(), u"Show password"_s);
        QCOMPARE(toggled.size(), 2);
        QCOMPARE(password.text(), u"secret"_s);
        password.setEnabled(false);
        // The eye follows the field: a disabled field must not reveal what it holds.
        QVERIFY(!eye->isEnabled());
        password.setEnabled(true);

        QSignalSpy submitted(&password, &TextField::submitted);
        QTest::keyClick(password.lineEdit(), Qt::Key_Return);
        QCOMPARE(submitted.size(), 1);

        password.setErrorText(u"Required"_s);
        QVERIFY(password.hasError());
        // The message is the first label found inside the field. It appears with an error text and
        // disappears with an empty one, so the field takes no room for a message it does not have.
        auto* message = password.findChild<QLabel*>();
        QVERIFY(message && message->isVisible());
        QCOMPARE(message->text(), u"Required"_s);
        password.setErrorText({});
        QVERIFY(!message->isVisible());

        TextField date(u"Date of birth"_s, u"Tap to choose"_s);
        // In this mode the field only opens something: typed digits are refused and the text stays
        // empty. A click and Space each ask for the opening, which makes two, and a disabled field
        // asks for none.
        date.setClickToOpen(true);
        date.show();
        QSignalSpy clicked(&date, &TextField::clicked);
        QTest::keyClicks(date.lineEdit(), u"2010"_s);
        QCOMPARE(date.text(), QString());
        QTest::mouseClick(date.lineEdit(), Qt::LeftButton);
        QTest::keyClick(date.lineEdit(), Qt::Key_Space);
        QCOMPARE(clicked.size(), 2);
        date.setEnabled(false);
        QTest::mouseClick(date.lineEdit(), Qt::LeftButton);
        QCOMPARE(clicked.size(), 2);
    }

    // The label rests inside an empty field and floats with the focus or a text; the hint shows only then. The
    // outline follows the focus out of the box, also when it leaves from a trailing button (which the eye of a
    // password is not: Tab passes it by).
    void textFieldLabelHintAndFocus() {
        Window w;
        auto* phone = new TextField(u"Phone number"_s, u"0803 123 4567"_s);
        auto* password = new PasswordField(u"Password"_s);
        // Two trailing buttons in one field: the eye, which Tab passes by, and this one, which is
        // a stop. The field must count as focused while the focus is on this button.
        auto* clear = password->addTrailingAction(u"close"_s, u"Clear"_s);
        auto* after = new Button(u"Sign in"_s);
        for (QWidget* widget : std::initializer_list<QWidget*>{phone, password, after})
            w.widget.layout()->addWidget(widget);
        QVERIFY(w.ready());
        // Lets the layout finish, so the heights compared next are the final ones and not those
        // from before the fields were placed.
        QCoreApplication::processEvents();
        // A field with a trailing button is as tall as one without.
        QCOMPARE(phone->height(), password->height());

        // Puts the focus somewhere else first. The window gives it to its first control when it
        // becomes active, and a focused field floats its label.
        after->setFocus();
        QVERIFY(!phone->isLabelFloating());
        QVERIFY(phone->lineEdit()->placeholderText().isEmpty());
        phone->setFocus();
        QVERIFY(phone->isLabelFloating());
        QCOMPARE(phone->lineEdit()->placeholderText(), u"0803 123 4567"_s);
        QVERIFY(phone->hasFocusWithin());

        // The key goes to whatever has the focus at that moment, so each step starts where the
        // last one ended: phone, then the password's editor, then its clear button, then the
        // sign-in button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), password->lineEdit());
        QVERIFY(!phone->hasFocusWithin());
        QVERIFY(!phone->isLabelFloating());
        // Gives the field a text before the focus leaves. The empty phone field dropped its label
        // when it lost the focus; this one has to keep it up.
        QTest::keyClicks(password->lineEdit(), u"x"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), clear);
        QVERIFY(password->hasFocusWithin());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        QVERIFY(!password->hasFocusWithin());
        QVERIFY(password->isLabelFloating());  // it holds a text
        QVERIFY(!shot(&w.widget, u"fields_focus_left"_s).isNull());

        // A click on the eye leaves the focus in the field being typed in.
        password->setFocus();
        QTest::mouseClick(password->visibilityButton(), Qt::LeftButton);
        QVERIFY(!password->isPasswordMode());
        QCOMPARE(QApplication::focusWidget(), password->lineEdit());
    }

    // Outside a dialog Qt presses a push or tool button with Space only; the kit's buttons take Return and Enter.
    void enterPressesTheFocusedButton_data() {
        QTest::addColumn<bool>("iconButton");
        QTest::newRow("button") << false;
        QTest::newRow("icon button") << true;
    }

    void enterPressesTheFocusedButton() {
        QFETCH(bool, iconButton);
        Window w;
        QAbstractButton* button = iconButton ? static_cast<QAbstractButton*>(new IconButton(u"logout"_s, u"Sign out"_s))
                                             : new Button(u"Forgot your password?"_s, Button::Variant::Text);
        w.widget.layout()->addWidget(button);
        QVERIFY(w.ready());
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Return);
        // The Enter key of the number pad arrives as a different key and with a modifier set. A
        // test for "no modifiers at all" would refuse it, so the button has to allow this one.
        QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(clicked.size(), 3);
        // Return with Shift is not a press: the count stays at 3. The same count after disabling
        // shows that the key handling looks at the enabled state too.
        QTest::keyClick(button, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(clicked.size(), 3);
        button->setEnabled(false);
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(clicked.size(), 3);
    }

    // A scroll area is no Tab stop of its own; what takes the focus inside it is scrolled into view, and with the
    // focus outside any scroll area the page's keys scroll its main one.
    void scrollAreaFollowsTheFocus() {
        // A page as the application builds it: keys that no child used arrive here and are offered
        // to the scrolling first. What that does not take goes on to the base class, so other keys
        // keep their usual way up.
        struct Page : QWidget {
            void keyPressEvent(QKeyEvent* event) override {
                if (!scrollPageByKey(this, event)) {
                    QWidget::keyPressEvent(event);
                }
            }
        } page;
        page.resize(400, 300);
        auto* column = new QVBoxLayout(&page);
        auto* above = new Button(u"Above"_s);
        column->addWidget(above);
        auto* content = new QWidget;
        auto* rows = new QVBoxLayout(content);
        QList<QLineEdit*> fields;
        // Thirty fields in a window 300 px high, far more than can be seen at once, so moving from
        // one end to the other has to scroll.
        for (int i = 0; i < 30; ++i) {
            fields.append(new QLineEdit);
            rows->addWidget(fields.last());
        }
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setWidget(content);
        column->addWidget(area);
        keepFocusInView(&page);
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));

        QVERIFY(!visualFocusChain(&page).contains(area));
        QCOMPARE(visualFocusTarget(&page, above, true), fields.first());
        QScrollBar* bar = area->verticalScrollBar();
        // A field counts as in view only if all of it lies inside the viewport, so one cut off at
        // the edge does not pass.
        const auto inView = [area](const QWidget* field) {
            return area->viewport()->rect().contains(QRect(field->mapTo(area->viewport(), QPoint()), field->size()));
        };
        // The last field must be out of sight at the start, or the check after focusing it would
        // pass without any scrolling.
        QVERIFY(!inView(fields.last()));
        fields.last()->setFocus(Qt::TabFocusReason);
        QVERIFY(inView(fields.last()));
        QVERIFY(!inView(fields.first()));
        fields.first()->setFocus(Qt::BacktabFocusReason);
        QVERIFY(inView(fields.first()));

        above->setFocus(Qt::TabFocusReason);
        // Scrolled to the top after the focus moved out of the area, so the page-down below starts
        // from 0 and must end at exactly one page step.
        bar->setValue(0);
        QTest::keyClick(above, Qt::Key_PageDown);
        QCOMPARE(bar->value(), bar->pageStep());
        QTest::keyClick(above, Qt::Key_End);
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(above, Qt::Key_Home);
        QCOMPARE(bar->value(), 0);
        // With a modifier held the key means something else and the page stays where it is.
        QTest::keyClick(above, Qt::Key_PageDown, Qt::AltModifier);
        QCOMPARE(bar->value(), 0);

        bar->setValue(bar->maximum());
        // Scrolls to a widget without giving it the focus. The effect is waited for, since it may
        // come on a later turn of the event loop.
        scrollIntoView(fields.at(1));  // an outcome shown far from where the user is
        QTRY_VERIFY(inView(fields.at(1)));
    }

    // A focused button that disables itself hands the focus to the nearest control that can take it.
    void disabledButtonKeepsFocusNearby_data() {
        // The marks are taken off the name before the button gets it: "-a" is a disabled button
        // called "a" and "~b" a hidden one called "b". Exactly one entry per row has to be "busy",
        // the one that is disabled during the test.
        QTest::addColumn<QString>("group");  // buttons beside "busy"; "-" disabled, "~" hidden
        QTest::addColumn<bool>("pageTakesFocus");
        QTest::addColumn<QString>("focused");
        QTest::newRow("next in its group") << u"a,busy,b"_s << true << u"b"_s;
        QTest::newRow("wraps inside its group") << u"a,busy"_s << true << u"a"_s;
        // b is hidden and a is disabled, so going forward the first that can take the focus is c.
        // The page takes none in this row, which leaves no other answer nearby.
        QTest::newRow("skips disabled and hidden") << u"-a,busy,~b,c"_s << false << u"c"_s;
        QTest::newRow("the page once its group has none") << u"busy,-b"_s << true << u"page"_s;
        // Neither the group nor the page can take the focus, so the search widens to the window,
        // where only the menu button is left.
        QTest::newRow("the window's next when nothing is near") << u"busy"_s << false << u"menu"_s;
    }
    void disabledButtonKeepsFocusNearby() {
        QFETCH(QString, group);
        QFETCH(bool, pageTakesFocus);
        Window w;
        auto* menu = new Button(u"Menu"_s);
        menu->setObjectName(u"menu"_s);
        w.widget.layout()->addWidget(menu);
        auto* page = new QWidget;
        page->setObjectName(u"page"_s);
        page->setFocusPolicy(pageTakesFocus ? Qt::StrongFocus : Qt::NoFocus);
        auto* pageLayout = new QVBoxLayout(page);
        auto* buttons = new QWidget;
        auto* row = new QHBoxLayout(buttons);
        Button* busy = nullptr;
        for (QString name : group.split(u',')) {
            const bool disabled = name.startsWith(u'-');
            const bool hidden = name.startsWith(u'~');
            name.remove(u'-').remove(u'~');
            auto* button = new Button(name);
            button->setObjectName(name);
            // Placed in the row before it is shown: by then the button has a parent, so making it
            // visible cannot open it as a window of its own for a moment.
            row->addWidget(button);
            button->setEnabled(!disabled);
            button->setVisible(!hidden);
            if (name == u"busy") {
                busy = button;
            }
        }
        pageLayout->addWidget(buttons);
        w.widget.layout()->addWidget(page);
        QVERIFY(w.ready());
        busy->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), busy);
        busy->setEnabled(false);
        // Checked before the name is read. Qt on its own may leave the window with no focus widget
        // when the focused one is disabled, and that is the case to exclude.
        QVERIFY(QApplication::focusWidget());
        QTEST(QApplication::focusWidget()->objectName(), "focused");
    }

    // A button laid by hand over a page (the floating "New …" of a list, a close button over a picture) is in the Tab
    // order: after what it floats over, reached by Tab and by Shift+Tab.
    void floatingButtonIsReachedByTab_data() {
        QTest::addColumn<QString>("over");
        QTest::addColumn<QPoint>("corner");  // where it floats: 1 is the far edge, 0 the near one
        QTest::newRow("a list, lower right") << u"list"_s << QPoint(1, 1);
        QTest::newRow("a scroll area, lower right") << u"scroll area"_s << QPoint(1, 1);
        QTest::newRow("a panel, upper right") << u"panel"_s << QPoint(1, 0);
    }
    void floatingButtonIsReachedByTab() {
        QFETCH(QString, over);
        QFETCH(QPoint, corner);
        Window w;
        // Tab needs a view that follows the visual order. In a plain window Qt would walk the
        // widgets in the order of its own chain and the test would say nothing about the kit.
        auto* view = new VisualTabView;
        w.widget.layout()->addWidget(view);
        auto* column = new QVBoxLayout(view);
        auto* menu = new Button(u"Menu"_s);
        column->addWidget(menu);
        auto* page = new QWidget;
        column->addWidget(page, 1);
        auto* pageColumn = new QVBoxLayout(page);
        auto* filter = new TextField(u"Filter"_s);
        pageColumn->addWidget(filter);
        QWidget* under = nullptr;
        QWidget* last = nullptr;
        if (over == u"list"_s) {
            auto* list = new QListWidget;
            list->addItems({u"One"_s, u"Two"_s});
            // For the list it is the list itself that comes before the floating button, as its
            // rows are no stops of their own. For the other two rows it is the last button inside
            // the scrolled content.
            under = last = list;
        } else {
            auto* area = new QScrollArea;
            area->setWidgetResizable(true);
            auto* content = new QWidget;
            auto* rows = new QVBoxLayout(content);
            for (int i = 0; i < 12; ++i)
                rows->addWidget(last = new Button(u"Row %1"_s.arg(i), Button::Variant::Text));
            area->setWidget(content);
            under = area;
        }
        pageColumn->addWidget(under, 1);
        // Given the page as its parent but put in no layout, so nothing but its position says
        // where it belongs in the order.
        auto* floating = new Button(u"add"_s, u"New entry"_s, Button::Variant::Filled, page);
        QVERIFY(w.ready());
        floating->adjustSize();
        // Read after the window is ready, because the geometry of what lies beneath is not settled
        // before. The button is placed 16 px in from the far edges, or 8 px below the upper one.
        const QRect room = under->geometry();
        floating->move(corner.x() ? room.right() - floating->width() - 16 : room.left() + 16,
                       corner.y() ? room.bottom() - floating->height() - 16 : room.top() + 8);
        floating->raise();

        const QList<QWidget*> chain = visualFocusChain(view);
        QVERIFY(chain.contains(floating));
        // Directly after the last stop of what it floats over. Being the topmost or the last
        // created must not move it elsewhere.
        QCOMPARE(chain.indexOf(floating), chain.indexOf(last) + 1);
        const auto reach = [&](QWidget* from, Qt::Key key) {
            from->setFocus(Qt::OtherFocusReason);
            // At most one press per stop of the chain. Should the button not be reachable, the
            // loop ends after one full round and the result is false, so the test fails and does
            // not hang.
            for (qsizetype i = 0; i < chain.size() && QApplication::focusWidget() != floating; ++i)
                QTest::keyClick(QApplication::focusWidget(), key);
            return QApplication::focusWidget() == floating;
        };
        QVERIFY(reach(filter->lineEdit(), Qt::Key_Tab));
        // The menu button is the first stop and the floating one the last, so going backwards from
        // the menu wraps round to it.
        QVERIFY(reach(menu, Qt::Key_Backtab));
    }

    // A page form whose submit is refused, by its own checks or by the server, leaves the focus on the button that was
    // pressed, whatever its busy state disabled meanwhile (the busy button keeps it, or it rests nowhere, while it is
    // disabled); never nowhere. A key typed meanwhile is dropped. It stays where the person or the page moved it.
    void refusedPageSubmitKeepsTheFocus_data() {
        // The text picks one branch of setBusy in the test. "nothing" matches none of them: the
        // refusal then comes without anything having been disabled.
        QTest::addColumn<QString>("busy");       // what the submit disables until the reply
        QTest::addColumn<QString>("meanwhile");  // what happens while it waits
        QTest::addColumn<QString>("focused");    // where the focus is once the refusal is shown; "*" where it was
        QTest::newRow("refused by its own checks") << u"nothing"_s << u""_s << u"save"_s;
        QTest::newRow("busy button") << u"button"_s << u""_s << u"save"_s;
        QTest::newRow("busy button, pushed down by the refusal's message")
            << u"button"_s << u"tall message"_s << u"save"_s;
        // The same two calls in the other order. Disabling is what takes the focus away, so
        // whether the button already knows that it is busy at that moment makes this a case of its
        // own.
        QTest::newRow("busy button, disabled before busy") << u"button, then busy"_s << u""_s << u"save"_s;
        QTest::newRow("fields and button") << u"fields and button"_s << u""_s << u"save"_s;
        QTest::newRow("the whole form") << u"form"_s << u""_s << u"save"_s;
        QTest::newRow("button and its neighbour") << u"save and discard"_s << u""_s << u"save"_s;
        QTest::newRow("button and its neighbour, enabled the other way")
            << u"save and discard, enabled the other way"_s << u""_s << u"save"_s;
        QTest::newRow("a confirmation answered") << u"button"_s << u"confirm"_s << u"save"_s;
        QTest::newRow("the person tabs on") << u"button"_s << u"tab"_s << u"*"_s;
        QTest::newRow("the person presses a key while it waits") << u"button"_s << u"key"_s << u"save"_s;
        QTest::newRow("the page puts the focus on a field") << u"button"_s << u"field"_s << u"note"_s;
    }
    void refusedPageSubmitKeepsTheFocus() {
        QFETCH(QString, busy);
        QFETCH(QString, meanwhile);
        Window w;
        w.widget.layout()->addWidget(new Button(u"Menu"_s));
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        auto* form = new QWidget;
        auto* column = new QVBoxLayout(form);
        auto* message = new QLabel(u"Refused"_s);
        // Tall enough to push the buttons out of the viewport when the message appears. It starts
        // hidden and is shown with the refusal in the one row that asks for it.
        message->setFixedHeight(1500);
        message->hide();
        column->addWidget(message);
        auto* name = new TextField(u"Name"_s);
        name->setObjectName(u"name"_s);
        auto* note = new TextField(u"Note"_s);
        note->setObjectName(u"note"_s);
        column->addWidget(name);
        column->addWidget(note);
        auto* bar = new QWidget;
        auto* row = new QHBoxLayout(bar);
        auto* save = new Button(u"Save"_s);
        save->setObjectName(u"save"_s);
        auto* discard = new Button(u"Discard"_s, Button::Variant::Outlined);
        discard->setObjectName(u"discard"_s);
        row->addWidget(save);
        row->addWidget(discard);
        column->addWidget(bar);
        area->setWidget(form);
        w.widget.layout()->addWidget(area);
        QVERIFY(w.ready());

        // The busy state as the page forms set it, and undone as they undo it.
        const auto setBusy = [&](bool on) {
            if (busy == u"button"_s) {
                save->setBusy(on);
                save->setEnabled(!on);
            } else if (busy == u"button, then busy"_s) {
                save->setEnabled(!on);
                save->setBusy(on);
            } else if (busy == u"fields and button"_s) {
                // The fields go first and the button last, so by the time the focused button is
                // disabled no field is left to take the focus.
                name->setEnabled(!on);
                note->setEnabled(!on);
                save->setEnabled(!on);
                save->setBusy(on);
            } else if (busy == u"form"_s) {
                form->setEnabled(!on);
            } else if (busy == u"save and discard"_s || (on && busy.startsWith(u"save and discard"_s))) {
                // Both variants with the neighbour disable in the same order; they part on the way
                // back. The longer name is caught here while the busy state is being set and by
                // the next branch when it is undone.
                save->setEnabled(!on);
                discard->setEnabled(!on);
            } else if (busy.startsWith(u"save and discard"_s)) {
                // The neighbour can take the focus an instant before the pressed button can. The
                // focus has to wait for the button and not settle on the first one enabled.
                discard->setEnabled(true);
                save->setEnabled(true);
            }
        };
        connect(save, &QPushButton::clicked, this, [&] { setBusy(true); });
        const auto focusName = [] {
            const QWidget* focus = QApplication::focusWidget();
            for (const QWidget* w = focus; w; w = w->parentWidget()) {
                if (!w->objectName().isEmpty())
                    return w->objectName();
            }
            return focus ? QString::fromLatin1(focus->metaObject()->className()) : u"none"_s;
        };

        save->setFocus(Qt::TabFocusReason);
        QTest::keyClick(save, Qt::Key_Space);
        QCoreApplication::processEvents();
        if (meanwhile == u"tab"_s) {
            // The focus may rest nowhere while the form is busy. The key is then sent to the
            // window itself, as the window system would deliver it.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w.widget, Qt::Key_Tab);
        } else if (meanwhile == u"key"_s) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
        } else if (meanwhile == u"field"_s) {
            note->lineEdit()->setFocus(Qt::OtherFocusReason);
        } else if (meanwhile == u"confirm"_s) {
            // Stands for a question the page asks after the press. It must take the focus, answer
            // to Return with yes, and on closing leave the way free for the focus to return to the
            // button.
            auto asking = AlertDialog::confirm(area, u"Create this record?"_s, QString(), u"Create"_s);
            QVERIFY(shown<AlertDialog>(&w.widget)->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(QCoro::waitFor(asking));
        }
        // Remembered before the reply: rows marked "*" expect the focus exactly here afterwards,
        // wherever the person's own Tab took it.
        const QString during = focusName();
        // The reply: refused.
        message->setVisible(meanwhile == u"tall message"_s);
        setBusy(false);
        QCoreApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        // Both are required: a focus widget that is hidden would leave the keyboard as dead as
        // none. The message says where the focus was before the reply.
        QVERIFY2(focus && focus->isVisible(), qPrintable(during));
        QFETCH(QString, focused);
        QCOMPARE(focusName(), focused == u"*"_s ? during : focused);
        // Guards the rows marked "*". If Tab had not moved the focus at all, it would be on the
        // save button before and after and the comparison above would hold for the wrong reason.
        const QStringList movedAway{u"tab"_s, u"field"_s};
        QVERIFY(focusName() != u"save"_s || !movedAway.contains(meanwhile));
        // In view once the page has grown with the refusal.
        if (area->isAncestorOf(focus))
            QTRY_VERIFY(
                area->viewport()->rect().contains(QRect(focus->mapTo(area->viewport(), QPoint()), focus->size())));
    }

    // A focus waits to be given back only to the control the person pressed with the keyboard (the button, or the
    // field Return was pressed in), never to a field that merely held the focus while the person clicked the button;
    // never while another window is open or once the person acted there; and the page stays where the person left it
    // meanwhile, and when another window (a file dialog opened further down the page) closes afterwards.
    void parkedFocusGoesBackOnlyToWhatTheKeyboardPressed_data() {
        QTest::addColumn<QString>("start");      // "space": on the button; "return": in a field; "click": the button
        QTest::addColumn<QString>("busy");       // what the action disables: "button" or "form"
        QTest::addColumn<QString>("meanwhile");  // what happens before the reply
        QTest::addColumn<QString>("focused");    // where the focus is once the form is back; "*" where it rested
        QTest::newRow("Space on the button") << u"space"_s << u"button"_s << u""_s << u"save"_s;
        QTest::newRow("Return in a field, the form busy") << u"return"_s << u"form"_s << u""_s << u"note"_s;
        QTest::newRow("a field focused, the button clicked, the form busy")
            << u"click"_s << u"form"_s << u""_s << u"*"_s;
        // Only the button is disabled and it did not have the focus, as a click gives it none. The
        // field keeps the focus all along, so nothing waits to be given back.
        QTest::newRow("a field focused, the button clicked, the button busy")
            << u"click"_s << u"button"_s << u""_s << u"name"_s;
        QTest::newRow("a file dialog open as the form comes back")
            << u"space"_s << u"button"_s << u"file dialog open"_s << u"*"_s;
        // The form becomes usable again while another window is the active one. The focus is not
        // moved under the person's hands, and stays where it rested after that window closes too.
        QTest::newRow("another window open as the form comes back")
            << u"space"_s << u"form"_s << u"window open"_s << u"*"_s;
        QTest::newRow("a click inside a file dialog, closed since")
            << u"space"_s << u"button"_s << u"file dialog clicked"_s << u"*"_s;
        // A confirmation lives inside the same window and belongs to the action itself. A click on
        // it is not the person moving on, unlike a click in a file dialog, so the focus still
        // returns to the button.
        QTest::newRow("a click in the confirmation it opened")
            << u"space"_s << u"button"_s << u"confirmation clicked"_s << u"save"_s;
        QTest::newRow("the page scrolled by the wheel") << u"space"_s << u"button"_s << u"wheel"_s << u"*"_s;
    }
    void parkedFocusGoesBackOnlyToWhatTheKeyboardPressed() {
        QFETCH(QString, start);
        QFETCH(QString, busy);
        QFETCH(QString, meanwhile);
        Window w;
        keepFocusInView(&w.widget);  // as the root view does
        w.widget.layout()->addWidget(new Button(u"Menu"_s));
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        auto* form = new QWidget;
        auto* column = new QVBoxLayout(form);
        auto* name = new TextField(u"Name"_s);
        name->setObjectName(u"name"_s);
        name->setText(u"Tomi Ade"_s);
        auto* note = new TextField(u"Note"_s);
        note->setObjectName(u"note"_s);
        column->addWidget(name);
        column->addWidget(note);
        auto* gap = new QLabel(u"Much in between"_s);
        // Puts 1500 px between the fields and the button, so any focus that lands on the wrong one
        // also scrolls the page visibly.
        gap->setFixedHeight(1500);
        column->addWidget(gap);
        auto* bar = new QWidget;
        auto* row = new QHBoxLayout(bar);
        auto* save = new Button(u"Save"_s);
        save->setObjectName(u"save"_s);
        auto* discard = new Button(u"Discard"_s, Button::Variant::Outlined);
        discard->setObjectName(u"discard"_s);
        row->addWidget(save);
        row->addWidget(discard);
        column->addWidget(bar);
        area->setWidget(form);
        w.widget.layout()->addWidget(area);
        QVERIFY(w.ready());
        QScrollBar* scroll = area->verticalScrollBar();

        const auto setBusy = [&](bool on) {
            // Set in both cases; only what is disabled differs, the whole form or just the button.
            save->setBusy(on);
            if (busy == u"form"_s) {
                form->setEnabled(!on);
            } else {
                save->setEnabled(!on);
            }
        };
        connect(save, &QPushButton::clicked, this, [&] { setBusy(true); });
        connect(note, &TextField::submitted, this, [&] { setBusy(true); });
        // Another window of the application, as the person's file dialog is.
        const auto openFileDialog = [&w] {
            // Qt's own dialog is asked for, so its parts are widgets of this program that can be
            // found and clicked. It deletes itself on closing, which is why the test holds it by a
            // guarded pointer.
            auto* dialog = new QFileDialog(&w.widget, u"Choose a file"_s);
            dialog->setOption(QFileDialog::DontUseNativeDialog);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
            return dialog;
        };
        const auto backToTheWindow = [&w] {
            // Window activation is answered by the window system later, so the result is waited
            // for. The focus checks after it depend on this window being the active one again.
            w.widget.activateWindow();
            return QTest::qWaitForWindowActive(&w.widget);
        };

        if (start == u"space"_s) {
            save->setFocus(Qt::TabFocusReason);
        } else if (start == u"return"_s) {
            note->lineEdit()->setFocus(Qt::TabFocusReason);
        } else {
            // Typed in "Name", then scrolled down to the button.
            QTest::mouseClick(name->lineEdit(), Qt::LeftButton);
            // Leaves a trace of where the focus really was: at the end of the test the name must
            // read "Tomi Ade Jr", and no later key may have added to it.
            QTest::keyClicks(name->lineEdit(), u" Jr"_s);
            scroll->setValue(scroll->maximum());
        }
        // The position after the focus moved, so any change measured below comes from the form
        // going busy.
        const int left = scroll->value();
        if (start == u"click"_s) {
            QTest::mouseClick(save, Qt::LeftButton);  // the kit's buttons take no focus from a click
        } else {
            // Sent to the window and not to a widget, so it goes to whatever has the focus, as a
            // real key does.
            QTest::keyClick(w.widget.windowHandle(), start == u"space"_s ? Qt::Key_Space : Qt::Key_Return);
        }
        // Confirms that the press or the click reached the action, in the three ways of starting
        // it. Without it the later checks would describe an idle form.
        QVERIFY(!save->isEnabled());
        QCoreApplication::processEvents();
        // Nothing scrolls as the form goes busy.
        QCOMPARE(scroll->value(), left);
        QPointer<QFileDialog> dialog;
        // Without a parent it is a window of its own, separate from the one under test. It stays
        // unused and unshown in the other rows.
        QWidget other;
        if (meanwhile == u"file dialog open"_s || meanwhile == u"file dialog clicked"_s) {
            dialog = openFileDialog();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            if (meanwhile == u"file dialog clicked"_s) {
                QLineEdit* fileName = nullptr;
                // A file dialog contains several line edits, among them hidden ones, so the
                // visible one is looked for. A click at its middle is what counts as the person
                // acting in that window.
                for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
                    if (edit->isVisible())
                        fileName = edit;
                }
                QVERIFY(fileName);
                QTest::mouseClick(fileName, Qt::LeftButton);
                dialog->reject();
                QVERIFY(backToTheWindow());
            }
        } else if (meanwhile == u"window open"_s) {
            other.resize(300, 200);
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        } else if (meanwhile == u"confirmation clicked"_s) {
            auto asking = AlertDialog::confirm(area, u"Create this record?"_s, QString(), u"Create"_s);
            AlertDialog* confirm = shown<AlertDialog>(&w.widget);
            QVERIFY(confirm);
            Button* yes = nullptr;
            for (Button* button : confirm->findChildren<Button*>()) {
                if (button->text() == u"Create"_s)
                    yes = button;
            }
            QVERIFY(yes);
            QTest::mouseClick(yes, Qt::LeftButton);
            QVERIFY(QCoro::waitFor(asking));
        } else if (meanwhile == u"wheel"_s) {
            // One notch away from the user, +120, which scrolls the page up from the button at the
            // bottom. It is sent to the viewport, where the real event would arrive.
            QWheelEvent wheel(QPointF(10, 10), area->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(area->viewport(), &wheel);
        }
        // Asked of the window and not of the application: with a second window open, the
        // application's focus widget is in that one.
        QWidget* resting = windowFocusWidget(save);
        const int before = scroll->value();
        // The reply: refused.
        setBusy(false);
        QCoreApplication::processEvents();
        QFETCH(QString, focused);
        if (focused == u"*"_s) {
            QCOMPARE(windowFocusWidget(save), resting);
            // The name field is the first stop of the form, where the focus would end up if Qt
            // moved it on from a disabled widget. Resting there would let a stray key edit it.
            QVERIFY(!name->isAncestorOf(windowFocusWidget(save)));
        } else {
            QCOMPARE(focusOwnerName(windowFocusWidget(save)), focused);
        }
        if (dialog) {
            dialog->reject();
        } else if (other.isVisible()) {
            other.close();
        }
        QVERIFY(backToTheWindow());
        QCoreApplication::processEvents();
        if (focused == u"*"_s) {
            // Rows in which the focus goes back to a control may scroll to show it. Where it stays
            // put, the page may not move, also not as the window becomes active again.
            QCOMPARE(scroll->value(), before);
        }
        // The person opens a file dialog from further down the page and closes it: the page stays.
        const QWidget* afterReply = QApplication::focusWidget();
        // Half way down, where neither the fields nor the button are. Getting the window's focus
        // back must not be taken for the focus moving, which would scroll to the focused control.
        scroll->setValue(scroll->maximum() / 2);
        dialog = openFileDialog();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        dialog->reject();
        QVERIFY(backToTheWindow());
        QCoreApplication::processEvents();
        if (afterReply) {  // with nothing focused the window's first control takes it
            QCOMPARE(QApplication::focusWidget(), afterReply);
        }
        QCOMPARE(scroll->value(), scroll->maximum() / 2);
        // Nothing was typed into the field in any row beyond what the person entered at the start.
        QCOMPARE(name->text(), start == u"click"_s ? u"Tomi Ade Jr"_s : u"Tomi Ade"_s);
    }

    // A page form pressed again while busy (Space or Return, once more on the key that pressed it) edits nothing and
    // does not lose the focus: the second press lands where the focus only waits, on the busy button or nowhere, and
    // the focus is back on the button once the reply is in. The person's own moves keep it.
    void repeatedPressWhileBusyEditsNothing_data() {
        QTest::addColumn<QString>("busy");  // "button": only the button is disabled; "form": all of it
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("then");     // what the person does after the second press
        QTest::addColumn<QString>("focused");  // where the focus is once the reply is in
        QTest::newRow("button busy, Space") << u"button"_s << Qt::Key_Space << u""_s << u"save"_s;
        QTest::newRow("button busy, Return") << u"button"_s << Qt::Key_Return << u""_s << u"save"_s;
        QTest::newRow("form busy, Space") << u"form"_s << Qt::Key_Space << u""_s << u"save"_s;
        QTest::newRow("form busy, Return") << u"form"_s << Qt::Key_Return << u""_s << u"save"_s;
        // The focus waits for the button, and then the person moves it. The move ends the waiting:
        // once the reply is in, the focus is still on the note field.
        QTest::newRow("button busy, Space, then Tab") << u"button"_s << Qt::Key_Space << u"tab"_s << u"note"_s;
        QTest::newRow("button busy, Space, then typing in a field clicked")
            << u"button"_s << Qt::Key_Space << u"type"_s << u"note"_s;
    }
    void repeatedPressWhileBusyEditsNothing() {
        QFETCH(QString, busy);
        QFETCH(Qt::Key, key);
        QFETCH(QString, then);
        Window w;
        w.widget.layout()->addWidget(new Button(u"Menu"_s));
        // A card as the records forms lay it out: the fields, then the button alone below them.
        auto* form = new QWidget;
        auto* column = new QVBoxLayout(form);
        auto* name = new TextField(u"Full name"_s);
        name->setObjectName(u"name"_s);
        name->setText(u"Tomi Ade"_s);
        auto* note = new TextField(u"Note"_s);
        note->setObjectName(u"note"_s);
        auto* save = new Button(u"Create"_s);
        save->setObjectName(u"save"_s);
        column->addWidget(name);
        column->addWidget(note);
        column->addWidget(save);
        w.widget.layout()->addWidget(form);
        QVERIFY(w.ready());
        // Counts presses over the whole test. The second key must not reach the button, so the
        // count is 1 after it and still 1 when the form is usable again.
        QSignalSpy pressed(save, &QPushButton::clicked);
        connect(save, &QPushButton::clicked, this, [&] {
            save->setBusy(true);
            (busy == u"form"_s ? static_cast<QWidget*>(form) : save)->setEnabled(false);
        });

        save->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w.widget.windowHandle(), key);  // as typed: to whatever has the focus
        QCOMPARE(pressed.size(), 1);
        QCoreApplication::processEvents();
        // The dangerous press: if disabling the button had let the focus slip to the name field,
        // Space would add a blank to it and Return would submit from there.
        QTest::keyClick(w.widget.windowHandle(), key);
        QCoreApplication::processEvents();
        QCOMPARE(name->text(), u"Tomi Ade"_s);
        QCOMPARE(note->text(), QString());
        if (then == u"tab"_s) {
            // Set directly, because the starting point of a Tab depends on where the waiting focus
            // rests. The reason given is that of the key, so it is taken as the person's own move.
            note->lineEdit()->setFocus(Qt::TabFocusReason);  // where Tab takes it from "Full name"
        } else if (then == u"type"_s) {
            QTest::mouseClick(note->lineEdit(), Qt::LeftButton);
            // Typed through the window: the letter arriving in the note field shows that the click
            // gave it the real focus and not only a mark.
            QTest::keyClick(w.widget.windowHandle(), Qt::Key_X);
            QCOMPARE(note->text(), u"x"_s);
        }
        // The reply: refused.
        save->setBusy(false);
        (busy == u"form"_s ? static_cast<QWidget*>(form) : save)->setEnabled(true);
        QCoreApplication::processEvents();
        QTEST(focusOwnerName(QApplication::focusWidget()), "focused");
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(name->text(), u"Tomi Ade"_s);
    }

    void textAreaCapsLength() {
        // Four lines are the least and eight the most the editor grows to.
        TextArea area(u"Teacher's comment"_s, 4, 8);
        area.setMaxLength(10);
        area.show();
        QTest::keyClicks(area.editor(), u"Good work this term"_s);
        // Nineteen characters are typed and the first ten stay. The tenth is the blank after
        // "work", so the cut is made by count and the text is not trimmed.
        QCOMPARE(area.text(), u"Good work "_s);
        const int fourLines = area.editor()->height();
        area.setMaxLength(0);
        area.setText(u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10"_s);
        QVERIFY(area.editor()->height() > fourLines);
        // Ten lines of text ask for more than the maximum, so the editor stops at eight lines of
        // its font plus 10 px, and scrolls for the rest. Setting the length to 0 above lifted the
        // limit that would have cut the text.
        QCOMPARE(area.editor()->height(), 8 * QFontMetrics(area.editor()->font()).lineSpacing() + 10);
    }

    void dropDownSelection() {
        DropDown purpose(u"Payment purpose"_s, {u"School Fees"_s, u"PTA Levy"_s, u"ICT Fee"_s});
        // Starts without a choice, -1 and an empty text, and not on the first item as a plain
        // combo box would. A form can so tell an untouched field from a chosen first item.
        QCOMPARE(purpose.currentIndex(), -1);
        QCOMPARE(purpose.currentText(), QString());
        purpose.setCurrentText(u"PTA Levy"_s);
        QCOMPARE(purpose.currentIndex(), 1);
        purpose.setCurrentText(u"Sports Fee"_s);  // not an item: nothing selected
        QCOMPARE(purpose.currentIndex(), -1);
        // A text differing only in case selects nothing. Values that come from elsewhere therefore
        // have to match an item exactly or leave the field empty.
        purpose.setCurrentText(u"school fees"_s);  // exact match only
        QCOMPARE(purpose.currentIndex(), -1);
        QSignalSpy changed(&purpose, &DropDown::currentChanged);
        purpose.setCurrentIndex(2);
        // One change, one signal. The index is its first argument and the text its second, which
        // is the one read below.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(1).toString(), u"ICT Fee"_s);
    }

    // Closed, a drop-down steps through its choices with Up and Down, as a desktop combo box does: each step is a
    // choice made, the list stays closed, the focus stays on it and the ends hold; in a page and in a sheet.
    void dropDownArrowsStepTheChoice_data() {
        QTest::addColumn<bool>("inSheet");
        QTest::newRow("page") << false;
        QTest::newRow("sheet") << true;
    }
    void dropDownArrowsStepTheChoice() {
        QFETCH(bool, inSheet);
        Window w({560, 360});
        auto* classes = new DropDown(u"Class"_s, {u"JSS 1"_s, u"JSS 2"_s, u"JSS 3"_s});
        auto* note = new TextField(u"Note"_s);
        auto* sheet = inSheet ? new BottomSheet(&w.widget) : nullptr;
        // Sheet and page both offer a box layout, so the rest of the test is the same for either.
        // The cast relies on Window having installed one.
        QBoxLayout* column = sheet ? sheet->contentLayout() : qobject_cast<QBoxLayout*>(w.widget.layout());
        column->addWidget(classes);
        column->addWidget(note);
        QVERIFY(w.ready());
        // On a page there is nothing to await, and the variable holds an empty task to give both
        // branches one type. It must not be waited for, which the check at the end takes care of.
        auto shown = sheet ? showModal(sheet) : QCoro::Task<int>();
        QTRY_VERIFY(classes->isVisible());
        classes->comboBox()->setFocus();
        QSignalSpy picked(classes, &DropDown::activated);
        // Each pair is a key and the index after it, starting without a choice: Down gives 0, 1
        // and 2, a fourth Down holds at the last item, and Up goes back to 1.
        for (const auto& [key, index] :
             {std::pair{Qt::Key_Down, 0}, std::pair{Qt::Key_Down, 1}, std::pair{Qt::Key_Down, 2},
              std::pair{Qt::Key_Down, 2}, std::pair{Qt::Key_Up, 1}}) {
            QTest::keyClick(w.widget.windowHandle(), key);  // as typed: to whatever has the focus
            QCOMPARE(classes->currentIndex(), index);
            QCOMPARE(QApplication::focusWidget(), classes->comboBox());
            QVERIFY(!classes->comboBox()->view()->isVisible());
        }
        // Five keys but four choices: the Down that found itself at the end changed nothing and
        // must not be reported as a choice.
        QCOMPARE(picked.size(), 4);
        if (sheet) {
            ModalOverlay::closeAll(&w.widget);
            QCoro::waitFor(shown);
        }
    }

    // A keyboard user sees the row Return will pick: the arrows move a marked row through the open list, Return
    // picks it, Escape leaves the choice as it was. The list lies under the whole outlined box, not only the
    // editor inside it.
    void dropDownListFollowsKeys() {
        Window w({560, 360});  // the list stays on the test's screen
        w.widget.layout()->setContentsMargins(40, 40, 40, 40);
        auto* classes = new DropDown(u"Class"_s, {u"JSS 1"_s, u"JSS 2"_s, u"JSS 3"_s, u"SS 1"_s});
        classes->setCurrentIndex(0);
        w.widget.layout()->addWidget(classes);
        qobject_cast<QBoxLayout*>(w.widget.layout())->addStretch(1);
        QVERIFY(w.ready());
        classes->setFocus();
        QComboBox* combo = classes->comboBox();
        QAbstractItemView* list = combo->view();
        QSignalSpy picked(classes, &DropDown::activated);
        // Whether the row is painted in the marked colour (looked at in its padding, left of the text).
        const auto marked = [list](int row) {
            // The painted row is looked at, not the selection model, because a row can be current
            // without being drawn so. Three steps of difference per channel are allowed for
            // rounding in the colours.
            const QImage picture = list->viewport()->grab().toImage();
            const QRect rect = list->visualRect(list->model()->index(row, 0));
            const QColor seen = picture.pixelColor(rect.left() + 4, rect.center().y());
            const QColor want = Theme::colors().secondaryContainer;
            return std::abs(seen.red() - want.red()) <= 3 && std::abs(seen.green() - want.green()) <= 3 &&
                   std::abs(seen.blue() - want.blue()) <= 3;
        };

        QTest::keyClick(combo, Qt::Key_Space);
        QTRY_VERIFY(list->isVisible());
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        // From row 0 two steps down give row 2. The keys go to the list, which holds the keyboard
        // while it is open.
        QCOMPARE(list->currentIndex().row(), 2);
        QVERIFY(marked(2));
        QVERIFY(!marked(0));
        QVERIFY(list->visualRect(list->currentIndex()).height() >= 36);
        const QRect popup = list->window()->geometry();
        // The popup starts at the left edge of the whole control and is at least as wide. Placed
        // by the inner combo box it would begin further in.
        QCOMPARE(popup.left(), classes->mapToGlobal(QPoint(0, 0)).x());
        QVERIFY(popup.width() >= classes->width());
        QVERIFY(!shot(list->window(), u"drop_down_open"_s).isNull());
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(classes->currentText(), u"JSS 3"_s);
        QCOMPARE(picked.size(), 1);

        // The two other keys that open the list. Each time the choice is the third item, Up marks
        // the second, and Escape closes without taking it, so text and count stay as the first
        // round left them.
        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_F4, Qt::NoModifier}, std::pair{Qt::Key_Down, Qt::AltModifier}}) {
            QTest::keyClick(combo, key, modifiers);
            QTRY_VERIFY(list->isVisible());
            QTest::keyClick(list, Qt::Key_Up);
            QVERIFY(marked(1));
            QTest::keyClick(list, Qt::Key_Escape);
            QTRY_VERIFY(!list->isVisible());
            QCOMPARE(classes->currentText(), u"JSS 3"_s);
            QCOMPARE(picked.size(), 1);
        }
    }

    // ---- snack bar ----

    void snackBarReplacesAndTimesOut() {
        Window window;
        QVERIFY(window.ready());
        auto* inner = new QWidget;
        window.widget.layout()->addWidget(inner);
        // The host is found from any widget of the window, so a page deep inside needs no
        // reference to it. Installing a second time gives back the same host and does not stack
        // another.
        QCOMPARE(SnackBarHost::of(inner), window.snacks);
        QCOMPARE(SnackBarHost::install(&window.widget, window.clock), window.snacks);
        QSignalSpy hidden(window.snacks, &SnackBarHost::messageHidden);

        window.snacks->showMessage(u"Sync triggered."_s, 4s);
        QVERIFY(window.snacks->isShowing());
        // Three seconds of the first message's four have passed when the second replaces it. Three
        // more make six, past the first deadline, and the bar must still be there; it goes at
        // seven, four after the second began.
        window.clock.advance(3s);
        window.snacks->showError(u"Could not mark as read. Try again."_s, 4s);
        QCOMPARE(window.snacks->currentText(), u"Could not mark as read. Try again."_s);
        QVERIFY(window.snacks->isErrorShown());
        // The new message has its own four seconds.
        window.clock.advance(3s);
        QVERIFY(window.snacks->isShowing());
        window.clock.advance(1s);
        QVERIFY(!window.snacks->isShowing());
        // A replaced message is not reported as hidden. The single report carries the text that
        // was on screen when the time ran out.
        QCOMPARE(hidden.size(), 1);
        QCOMPARE(hidden.first().first().toString(), u"Could not mark as read. Try again."_s);

        // Bottom centre of the window, inside it.
        window.snacks->showMessage(u"Password updated."_s);
        const QRect bar = window.snacks->geometry();
        QVERIFY(window.widget.rect().contains(bar));
        // The bottom of a rectangle is its last pixel row, so the height less that less 1 is the
        // gap below: 16 px. After the resize to 400 the same rule gives 400 - 16 - 1 = 383.
        QCOMPARE(window.widget.height() - bar.bottom() - 1, 16);
        // One pixel of difference is allowed, since a bar and a window of unequal parity cannot
        // share a centre exactly.
        QVERIFY(std::abs(bar.center().x() - window.widget.rect().center().x()) <= 1);
        window.widget.resize(500, 400);
        QTRY_COMPARE(window.snacks->geometry().bottom(), 400 - 16 - 1);
        window.snacks->hideCurrent();
        QVERIFY(!window.snacks->isShowing());
        // A timer left from the hidden message must not hide the next one early.
        window.snacks->showMessage(u"All marked as read."_s, 6s);
        window.clock.advance(5s);
        QVERIFY(window.snacks->isShowing());
    }

    void snackBarAction() {
        Window window;
        QVERIFY(window.ready());
        int retries = 0;
        SnackBarMessage message;
        message.text = u"Could not reach the server. Check your connection and try again."_s;
        message.duration = 8s;
        message.actionLabel = u"Retry"_s;
        message.action = [&retries] { ++retries; };
        message.showCloseIcon = true;
        window.snacks->showMessage(message);
        QVERIFY(window.snacks->actionButton()->isVisible());
        QVERIFY(window.snacks->closeButton()->isVisible());
        // Pressing the action runs the callback and takes the bar away in one step, so the same
        // message cannot be acted on twice.
        QTest::mouseClick(window.snacks->actionButton(), Qt::LeftButton);
        QCOMPARE(retries, 1);
        QVERIFY(!window.snacks->isShowing());
        // The message is used a second time, which shows that showing it did not use it up. The
        // close mark hides the bar without running the action: the count stays at 1.
        window.snacks->showMessage(message);
        QTest::mouseClick(window.snacks->closeButton(), Qt::LeftButton);
        QVERIFY(!window.snacks->isShowing());
        QCOMPARE(retries, 1);
        // A plain message after an action message has no button and no stale action.
        window.snacks->showMessage(u"Saved to /tmp/x.csv"_s);
        QVERIFY(!window.snacks->actionButton()->isVisible());
        QVERIFY(!window.snacks->closeButton()->isVisible());
    }

    // ---- dialogs and sheets ----

    void confirmDialogResults_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("expected");
        QTest::newRow("confirm button") << u"confirm"_s << true;
        QTest::newRow("enter") << u"enter"_s << true;
        QTest::newRow("cancel button") << u"cancel"_s << false;
        QTest::newRow("escape") << u"escape"_s << false;
        QTest::newRow("click outside") << u"outside"_s << false;
    }
    void confirmDialogResults() {
        QFETCH(QString, how);
        QFETCH(bool, expected);
        Window window;
        QVERIFY(window.ready());
        // The confirmation is on screen as soon as this returns, before anything awaits the task,
        // so the dialog can be looked up directly. The task gives the answer later.
        auto task = AlertDialog::confirm(&window.widget, u"Upload this file?"_s, u"staff.csv  •  1.5 KB"_s, u"Upload"_s,
                                         how == u"destructive"_s);
        auto* dialog = shown<AlertDialog>(&window.widget);
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(ModalOverlay::hasOpen(&window.widget));
        // The modal covers the whole window, with its panel somewhere in the middle. That is why a
        // click on the dialog object itself at (5, 5) counts as a click outside the panel.
        QCOMPARE(dialog->geometry(), window.widget.rect());
        QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        if (how == u"confirm"_s)
            QTest::mouseClick(dialog->action(u"Upload"_s), Qt::LeftButton);
        else if (how == u"cancel"_s)
            QTest::mouseClick(dialog->action(u"Cancel"_s), Qt::LeftButton);
        else if (how == u"enter"_s)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else if (how == u"escape"_s)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        // Waits for the answer and so also for a dialog that closes on a later turn. Only the
        // confirm button and Return give true; the three ways of backing out give false.
        QCOMPARE(QCoro::waitFor(task), expected);
        QVERIFY(!ModalOverlay::hasOpen(&window.widget));
    }

    void dialogKeepsFocusInside() {
        Window window;
        auto* pageButton = new Button(u"Page"_s);
        window.widget.layout()->addWidget(pageButton);
        QVERIFY(window.ready());
        pageButton->setFocus();
        auto* dialog = new AlertDialog(&window.widget, u"Forgot your password?"_s,
                                       u"Please contact the school office to have your password reset."_s);
        Button* close = dialog->addAction(u"Close"_s, QDialog::Rejected);
        Button* other = dialog->addButton(u"Call"_s, Button::Variant::Filled);
        auto task = showModal(dialog);
        // Five presses for two buttons go round more than once, so the step from the last back to
        // the first is covered. That is where the focus would escape to the page.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(QApplication::focusWidget() == close || QApplication::focusWidget() == other);
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(QCoro::waitFor(task), int(QDialog::Rejected));
        // Closing gives the focus back to the page's button, which had it when the dialog opened.
        QCOMPARE(QApplication::focusWidget(), pageButton);
    }

    // While a sheet is open the focus never rests outside it, whatever takes it away: it comes back to the widget that
    // had it where that one can still take it, else into the panel, and returns to that widget once it can again (a
    // busy state ended). Tab stays inside, the page beneath takes no key, and Escape closes the sheet wherever the
    // focus is.
    void modalKeepsTheFocus_data() {
        // "*" accepts any place inside the sheet: where it is not important which control gets the
        // focus, the rule is only that it does not leave.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("during");  // where the focus is meanwhile: a field's name, "submit" or "panel"
        QTest::addColumn<QString>("after");   // and once the change is undone
        QTest::newRow("focused field disabled") << u"disable field"_s << u"performer"_s << u"quantity"_s;
        QTest::newRow("focused button disabled") << u"disable button"_s << u"*"_s << u"submit"_s;
        QTest::newRow("busy: fields and focused button disabled") << u"busy"_s << u"panel"_s << u"submit"_s;
        QTest::newRow("focused field hidden") << u"hide field"_s << u"*"_s << u"quantity"_s;
        QTest::newRow("focused field deleted") << u"delete field"_s << u"performer"_s << u"performer"_s;
        QTest::newRow("focus cleared by the program") << u"clear"_s << u"quantity"_s << u"quantity"_s;
        QTest::newRow("focus moved out by the program") << u"move out"_s << u"quantity"_s << u"quantity"_s;
        QTest::newRow("click on the page beneath") << u"click out"_s << u"quantity"_s << u"quantity"_s;
    }
    void modalKeepsTheFocus() {
        QFETCH(QString, how);
        QFETCH(QString, during);
        QFETCH(QString, after);
        Window window;
        auto* back = new Button(u"Back"_s);
        window.widget.layout()->addWidget(back);
        int backPresses = 0;
        connect(back, &QPushButton::clicked, this, [&backPresses] { ++backPresses; });
        QVERIFY(window.ready());
        // Built with a button of the page as parent and not with the window: a sheet covers the
        // window its parent is in.
        auto* sheet = new BottomSheet(back);
        // Watched, because one row deletes the field while the sheet is open. The names below are
        // looked up through this pointer and must not touch a deleted field.
        QPointer<TextField> quantity = new TextField(u"Quantity"_s);
        auto* performer = new TextField(u"Performed by"_s);
        auto* submit = new Button(u"Remove stock"_s, Button::Variant::Filled);
        sheet->contentLayout()->addWidget(quantity);
        sheet->contentLayout()->addWidget(performer);
        sheet->contentLayout()->addWidget(submit);
        auto task = showModal(sheet);
        QCOMPARE(QApplication::focusWidget(), quantity->lineEdit());
        const auto focusName = [&]() -> QString {
            const QWidget* focus = QApplication::focusWidget();
            // Null is dealt with first, then anything outside the sheet, whose class goes into the
            // message. A failure then says whether the focus was lost or went to the wrong place.
            if (!focus || !sheet->isAncestorOf(focus))
                return focus ? u"outside: "_s + QString::fromLatin1(focus->metaObject()->className()) : u"none"_s;
            if (quantity && focus == quantity->lineEdit())
                return u"quantity"_s;
            if (focus == performer->lineEdit())
                return u"performer"_s;
            return focus == submit ? u"submit"_s : focus == sheet->panel() ? u"panel"_s : u"inside"_s;
        };
        const auto settle = [&](const QString& wanted) {
            // The focus comes back on the next turn of the event loop.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            const QString name = focusName();
            return wanted == u"*"_s ? sheet->isAncestorOf(QApplication::focusWidget()) : name == wanted;
        };

        if (how == u"disable field"_s) {
            quantity->setEnabled(false);
            QVERIFY2(settle(during), qPrintable(focusName()));
            quantity->setEnabled(true);
        } else if (how == u"disable button"_s || how == u"busy"_s) {
            submit->setFocus(Qt::TabFocusReason);
            const bool busy = how == u"busy"_s;
            // In the busy row the fields are disabled before the button, so when the focused
            // button follows, the panel is all that is left. In the other row the fields stay
            // enabled and one of them may take the focus.
            for (QWidget* w : QList<QWidget*>{quantity.data(), performer})
                w->setEnabled(!busy);
            submit->setEnabled(false);
            QVERIFY2(settle(during), qPrintable(focusName()));
            // The fields can take the focus again before the button can. It has to return to the
            // button nevertheless, as that had it when the busy state began.
            for (QWidget* w : QList<QWidget*>{quantity.data(), performer, submit})
                w->setEnabled(true);
        } else if (how == u"hide field"_s) {
            quantity->hide();
            QVERIFY2(settle(during), qPrintable(focusName()));
            quantity->show();
        } else if (how == u"delete field"_s) {
            // There is nothing to go back to in this row, so where the focus went is also where it
            // stays: both columns name the other field.
            delete quantity.data();
        } else if (how == u"clear"_s) {
            quantity->lineEdit()->clearFocus();
        } else if (how == u"move out"_s) {
            back->setFocus(Qt::OtherFocusReason);
        } else {
            QTest::mouseClick(back, Qt::LeftButton);
            // The click was sent to the covered button directly, which a real pointer could not
            // do, so whether it counted as a press is of no interest. The count starts afresh for
            // the key sent below.
            backPresses = 0;
        }
        QVERIFY2(settle(after), qPrintable(focusName()));

        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(sheet->isAncestorOf(QApplication::focusWidget()), qPrintable(focusName()));
        }
        // A key that still reaches the page (sent there just as the focus left) does nothing there; Escape closes.
        QTest::keyClick(back, Qt::Key_Space);
        // The key was delivered to the button beneath and still pressed nothing. Escape sent the
        // same way does act, on the sheet, so the two are not simply swallowed together.
        QCOMPARE(backPresses, 0);
        QVERIFY(sheet->isVisible());
        QTest::keyClick(back, Qt::Key_Escape);
        QVERIFY(!sheet->isVisible());
        QCOMPARE(QCoro::waitFor(task), int(QDialog::Rejected));
    }

    // A page that goes away closes the modals it opened, busy or not, and only those.
    void modalClosesWithThePageThatOpenedIt_data() {
        QTest::addColumn<bool>("dismissible");
        QTest::newRow("idle") << true;
        QTest::newRow("busy") << false;
    }
    void modalClosesWithThePageThatOpenedIt() {
        QFETCH(bool, dismissible);
        Window window;
        auto* page = new QWidget;
        auto* row = new QHBoxLayout(page);
        auto* opener = new Button(u"Remove stock"_s);
        row->addWidget(opener);
        window.widget.layout()->addWidget(page);
        QVERIFY(window.ready());
        auto* fromWindow = new BottomSheet(&window.widget);
        // The first of two sheets, opened from the window itself. It is the control: deleting the
        // page may not touch it.
        auto windowTask = showModal(fromWindow);
        // Watched: once closed it is deleted, maybe within the same wait.
        QPointer<BottomSheet> sheet = new BottomSheet(opener);
        // A sheet that cannot be dismissed ignores the person's attempts to close it. The page
        // going away is not such an attempt, so it has to close all the same.
        sheet->setDismissible(dismissible);
        sheet->contentLayout()->addWidget(new TextField(u"Quantity"_s));
        auto task = showModal(sheet);
        QCOMPARE(ModalOverlay::openDialogs(&window.widget).size(), 2);
        // The layout drops the page as it is deleted, and with the page goes the button the sheet
        // was opened from.
        delete page;
        QTRY_VERIFY(!sheet || !sheet->isVisible());
        // The waiting code is told that the sheet was rejected, although nobody pressed anything,
        // so a screen awaiting a result does not wait for ever.
        QCOMPARE(QCoro::waitFor(task), int(QDialog::Rejected));
        // The sheet opened from the window stays, and has the focus again.
        QVERIFY(fromWindow->isVisible());
        QTRY_VERIFY(fromWindow->isAncestorOf(QApplication::focusWidget()));
        fromWindow->accept();
        QCOMPARE(QCoro::waitFor(windowTask), int(QDialog::Accepted));
    }

    // Two modals open at once, the lower one possibly built before the page it hangs from was placed in the window
    // (a shell's drawer): only the top one holds the focus, the program stays idle, the keys act on the top one,
    // and Escape closes only the top one and gives the focus back to what opened it.
    void stackedModalsShareTheFocus_data() {
        QTest::addColumn<QString>("lower");  // "drawer" or "sheet"
        QTest::addColumn<bool>("builtOffWindow");
        QTest::addColumn<QString>("upper");  // "confirm" or "date picker"
        QTest::addColumn<int>("key");
        QTest::newRow("drawer built off the window, confirm, Return")
            << u"drawer"_s << true << u"confirm"_s << int(Qt::Key_Return);
        QTest::newRow("drawer built off the window, confirm, Space")
            << u"drawer"_s << true << u"confirm"_s << int(Qt::Key_Space);
        QTest::newRow("drawer built off the window, confirm, Escape")
            << u"drawer"_s << true << u"confirm"_s << int(Qt::Key_Escape);
        QTest::newRow("drawer, confirm, Return") << u"drawer"_s << false << u"confirm"_s << int(Qt::Key_Return);
        QTest::newRow("sheet, confirm, Return") << u"sheet"_s << false << u"confirm"_s << int(Qt::Key_Return);
        QTest::newRow("sheet built off the window, date picker, Escape")
            << u"sheet"_s << true << u"date picker"_s << int(Qt::Key_Escape);
        QTest::newRow("sheet built off the window, date picker, Return")
            << u"sheet"_s << true << u"date picker"_s << int(Qt::Key_Return);
    }
    void stackedModalsShareTheFocus() {
        QFETCH(QString, lower);
        QFETCH(bool, builtOffWindow);
        QFETCH(QString, upper);
        QFETCH(int, key);
        Window window;
        QVERIFY(window.ready());
        // The page the lower modal hangs from, a window of its own until it is placed (as a shell is).
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        auto* menu = new Button(u"Menu"_s);
        pageLayout->addWidget(menu);
        // Until it is added to the window the page is a window of its own. Built at that time, the
        // lower modal has the page as its window and has to find the real one later.
        if (!builtOffWindow)
            window.widget.layout()->addWidget(page);
        ModalOverlay* bottom = nullptr;
        QWidget* opener = nullptr;
        if (lower == u"drawer"_s) {
            auto* drawer = new NavigationDrawer(page);
            auto* logOut = new ListTile(u"Log out"_s);
            // The tile has to take the focus by itself here, since it stands for the drawer entry
            // that opens the confirmation and later gets the focus back.
            logOut->setFocusPolicy(Qt::StrongFocus);
            drawer->addWidget(logOut);
            bottom = drawer;
            opener = logOut;
        } else {
            auto* sheet = new BottomSheet(page);
            auto* due = new Button(u"Due date"_s);
            sheet->contentLayout()->addWidget(due);
            bottom = sheet;
            opener = due;
        }
        if (builtOffWindow)
            window.widget.layout()->addWidget(page);
        QVERIFY(page->window() == &window.widget);
        QTRY_VERIFY(page->isVisible());
        // The focus starts on the page's button. It is the last stop on the way back: top modal
        // closed, then the lower one, then the page.
        menu->setFocus();
        auto lowerTask = showModal(bottom);
        QVERIFY(bottom->isVisible());
        opener->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), opener);

        ModalOverlay* top = nullptr;
        // The two kinds of upper modal give different results, so there is a task for each and
        // only one is filled. Which one it is decides later what is waited for.
        std::optional<QCoro::Task<bool>> confirmTask;
        std::optional<QCoro::Task<std::optional<QDate>>> pickTask;
        const QDate day(2026, 3, 10);
        if (upper == u"confirm"_s) {
            confirmTask.emplace(
                AlertDialog::confirm(opener, u"Log out?"_s, u"Sign out of this computer."_s, u"Log out"_s));
            top = shown<AlertDialog>(&window.widget);
        } else {
            pickTask.emplace(DatePickerDialog::pick(opener, day, day.addDays(-30), day.addDays(30)));
            top = shown<DatePickerDialog>(&window.widget);
        }
        QVERIFY(top);
        // The open dialogs are listed from the top down, so the first is the one that was opened
        // last.
        QCOMPARE(ModalOverlay::openDialogs(&window.widget).first(), top);

        // Two modals that each pull the focus back to themselves would pass it to and fro without
        // end. Counting moves while nothing happens finds that; two are allowed for the focus
        // settling after the opening.
        const int focusMoves = test::focusMovesWhileIdle(500);
        QVERIFY2(focusMoves <= 2, qPrintable(u"the focus moved %1 times while idle"_s.arg(focusMoves)));
        QVERIFY(top->isAncestorOf(QApplication::focusWidget()));

        if (upper == u"confirm"_s && key != Qt::Key_Escape) {
            // The confirm's own button is the one the key acts on.
            Button* confirmButton = qobject_cast<AlertDialog*>(top)->action(u"Log out"_s);
            QVERIFY(confirmButton);
            // Set explicitly so that Space and Return act on the same button. In the Escape rows
            // the focus is left where the dialog put it, as Escape must work from anywhere.
            confirmButton->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), confirmButton);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // Return and Space confirm, Escape does not. The date picker answers Return with the day
        // it was opened on and Escape with no date at all.
        if (confirmTask)
            QCOMPARE(QCoro::waitFor(*confirmTask), key != Qt::Key_Escape);
        else
            QCOMPARE(QCoro::waitFor(*pickTask), key == Qt::Key_Escape ? std::nullopt : std::optional<QDate>(day));

        // Only the top one closed; the lower one has the focus again, on what opened the top one.
        QVERIFY(bottom->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), opener);
        QCOMPARE(test::focusMovesWhileIdle(200), 0);
        // The same key again, now with one modal left. It closes the lower one, which the first
        // Escape had to leave open.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(QCoro::waitFor(lowerTask), int(QDialog::Rejected));
        QCOMPARE(QApplication::focusWidget(), menu);
    }

    // A modal built on a page before the page was placed moves to the window as it opens, and still goes with the
    // page.
    void modalMovedToItsWindowGoesWithItsPage() {
        Window window;
        QVERIFY(window.ready());
        auto* page = new QWidget;
        // The layout belongs to the page it is built on, so no variable is kept for it.
        new QVBoxLayout(page);
        QPointer<NavigationDrawer> drawer = new NavigationDrawer(page);
        window.widget.layout()->addWidget(page);
        QTRY_VERIFY(page->isVisible());
        drawer->open();
        // After opening, the drawer is a child of the window and not of the page, so it can cover
        // the whole window.
        QCOMPARE(drawer->parentWidget(), &window.widget);
        QCOMPARE(drawer->geometry(), window.widget.rect());
        delete page;
        // Since the page is no longer its parent, deleting the page does not delete the drawer by
        // itself: it has to follow the page's end on its own account.
        QTRY_VERIFY(!drawer);
        QVERIFY(!ModalOverlay::hasOpen(&window.widget));
    }

    // The page's shortcuts stay quiet under an open modal and work again once it has closed.
    void dialogHoldsShortcutsOfThePageBeneath() {
        Window window;
        auto* pageButton = new Button(u"Page"_s);
        window.widget.layout()->addWidget(pageButton);
        int backs = 0;
        // Bound to a button of the page but active for the whole window, as shortcuts are by
        // default. Without the modal holding it back it would fire with the focus inside the
        // dialog.
        auto* back = new QShortcut(QKeySequence(QKeySequence::Back), pageButton);
        connect(back, &QShortcut::activated, this, [&backs] { ++backs; });
        QVERIFY(window.ready());
        pageButton->setFocus();
        auto* dialog = new AlertDialog(&window.widget, u"Add stock"_s, u"Sending…"_s);
        dialog->addAction(u"Close"_s, QDialog::Rejected);
        auto task = showModal(dialog);
        // The platform's own key for "back" is sent, whatever it is. The dialog staying open shows
        // that the key was not read as a dismissal either.
        QTest::keySequence(QApplication::focusWidget(), QKeySequence::Back);
        QCOMPARE(backs, 0);
        QVERIFY(dialog->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(QCoro::waitFor(task), int(QDialog::Rejected));
        QTest::keySequence(QApplication::focusWidget(), QKeySequence::Back);
        QCOMPARE(backs, 1);
    }

    void progressDialogCannotBeDismissed() {
        Window window;
        QVERIFY(window.ready());
        auto* progress = new ProgressDialog(&window.widget, u"Uploading…"_s);
        auto task = showModal(progress);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : progress, Qt::Key_Escape);
        // A click at (3, 3) falls outside the panel. Together with Escape and the direct call of
        // reject() below, the three usual ways out are tried, and none closes the dialog.
        QTest::mouseClick(progress, Qt::LeftButton, {}, QPoint(3, 3));
        progress->reject();
        QVERIFY(progress->isVisible());
        progress->setMessage(u"Almost done…"_s);
        QCOMPARE(progress->message(), u"Almost done…"_s);
        // The one way out for the code that opened it. The result is that of an accepted dialog,
        // which tells it from the rejection that closeAll gives.
        progress->finish();
        QCOMPARE(QCoro::waitFor(task), int(QDialog::Accepted));
    }

    void textPromptRequiresText() {
        Window window;
        QVERIFY(window.ready());
        auto task = TextPromptDialog::prompt(&window.widget, u"Return for correction"_s, u"Tell the teacher why."_s,
                                             u"Feedback"_s, u"Return"_s, true);
        auto* dialog = shown<TextPromptDialog>(&window.widget);
        QVERIFY(dialog);
        QCOMPARE(QApplication::focusWidget(), dialog->field()->lineEdit());
        QTest::keyClicks(dialog->field()->lineEdit(), u"   "_s);
        // Three blanks count as no text: the button leaves the dialog open and puts the error on
        // the field.
        QTest::mouseClick(dialog->action(u"Return"_s), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->field()->errorText(), u"Required"_s);
        // Typing takes the error away at once, before the text is submitted again. The field now
        // holds four blanks, the words and one blank more; the result comes back trimmed.
        QTest::keyClicks(dialog->field()->lineEdit(), u" Scores missing "_s);
        QCOMPARE(dialog->field()->errorText(), QString());
        QTest::keyClick(dialog->field()->lineEdit(), Qt::Key_Return);
        const auto value = QCoro::waitFor(task);
        QVERIFY(value.has_value());
        QCOMPARE(*value, u"Scores missing"_s);

        // Escape gives no value, which is different from an empty text: a caller can tell a
        // cancelled prompt from one left blank.
        auto cancelled = TextPromptDialog::prompt(&window.widget, u"Title"_s, QString(), QString(), u"OK"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!QCoro::waitFor(cancelled).has_value());
    }

    // A click beside a prompt (or above a sheet) that holds typed text leaves it open with the text: only Escape
    // and its own "Cancel" close it then. Empty, or with only the text it was given, a click beside still closes it.
    void typedTextSurvivesAClickBeside_data() {
        // "line" or "area" prompt (four lines, as a rejection's), "sheet", or a sheet with a search box and the text
        // typed there ("search") or in a field beside it ("search and field")
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        // Five lines, one more than the area shows, so the text that would be lost is also longer
        // than what can be seen.
        const QStringList feedback = {u"Objectives do not match the topic."_s, u"Evaluation is missing."_s,
                                      u"Board summary too short."_s, u"Key vocabulary is blank."_s,
                                      u"Please use the new template."_s};
        QTest::newRow("five typed lines, click beside") << u"area"_s << QString() << feedback << u"outside"_s << false;
        QTest::newRow("typed reason, click beside")
            << u"line"_s << QString() << QStringList{u"Wrong file"_s} << u"outside"_s << false;
        QTest::newRow("typed, click above a sheet")
            << u"sheet"_s << QString() << QStringList{u"12"_s} << u"outside"_s << false;
        QTest::newRow("typed after given text, click beside")
            << u"line"_s << u"Given"_s << QStringList{u" and more"_s} << u"outside"_s << false;
        QTest::newRow("empty, click beside") << u"area"_s << QString() << QStringList() << u"outside"_s << true;
        // Blanks are no text worth keeping, as in the check for required text, so the click beside
        // closes the prompt.
        QTest::newRow("only blanks, click beside")
            << u"line"_s << QString() << QStringList{u"   "_s} << u"outside"_s << true;
        // The given text does not count as typed: the modal compares with what it was opened with,
        // not with an empty field. The row further up with " and more" behind the given text stays
        // open.
        QTest::newRow("given text only, click beside")
            << u"area"_s << u"As it came"_s << QStringList() << u"outside"_s << true;
        QTest::newRow("empty sheet, click above") << u"sheet"_s << QString() << QStringList() << u"outside"_s << true;
        QTest::newRow("five typed lines, escape") << u"area"_s << QString() << feedback << u"escape"_s << true;
        QTest::newRow("five typed lines, cancel") << u"area"_s << QString() << feedback << u"cancel"_s << true;
        QTest::newRow("typed reason, escape")
            << u"line"_s << QString() << QStringList{u"Wrong file"_s} << u"escape"_s << true;
        QTest::newRow("typed, escape on a sheet")
            << u"sheet"_s << QString() << QStringList{u"12"_s} << u"escape"_s << true;
        // A search only narrows what a picker offers: typed or not, a click beside closes it. A field beside it
        // still counts.
        QTest::newRow("typed search, click above a picker")
            << u"search"_s << QString() << QStringList{u"Musa"_s} << u"outside"_s << true;
        QTest::newRow("typed field beside a search, click above")
            << u"search and field"_s << QString() << QStringList{u"12"_s} << u"outside"_s << false;
    }
    void typedTextSurvivesAClickBeside() {
        QFETCH(QString, kind);
        QFETCH(QString, given);
        QFETCH(QStringList, typed);
        QFETCH(QString, how);
        QFETCH(bool, closes);
        Window window;
        QVERIFY(window.ready());
        ModalOverlay* modal = nullptr;
        QWidget* editor = nullptr;
        // The kinds of editor have no common way to read their text, so each branch stores its
        // own. The checks further down can then ask without knowing the kind.
        std::function<QString()> text;
        Button* cancel = nullptr;
        TextField* search = nullptr;
        if (kind != u"line"_s && kind != u"area"_s) {
            auto* sheet = new BottomSheet(&window.widget);
            if (kind.startsWith(u"search"_s)) {
                search = new TextField(QString(), u"Search"_s);
                // Marks the box so that its text is left out when the modal decides whether
                // something was typed. In the row with a field beside it both get text, and only
                // the field's keeps the sheet open.
                ModalOverlay::markAsSearch(search);
                sheet->contentLayout()->addWidget(search);
            }
            auto* field = kind == u"search"_s ? search : new TextField(u"Quantity"_s);
            sheet->contentLayout()->addWidget(field);
            field->setText(given);
            modal = sheet;
            editor = field->lineEdit();
            text = [field] { return field->text(); };
        } else {
            auto* prompt =
                new TextPromptDialog(&window.widget, u"Reject this plan?"_s, u"Tell the teacher what to fix."_s,
                                     u"Feedback"_s, u"Reject"_s, true, kind == u"area"_s ? 4 : 1);
            // A prompt with one line has a field and one with four has an area; the other of the
            // two is null, and the branch is chosen by that.
            if (prompt->area()) {
                prompt->area()->setText(given);
                editor = prompt->area()->editor();
                text = [area = prompt->area()] { return area->text(); };
            } else {
                prompt->field()->setText(given);
                editor = prompt->field()->lineEdit();
                text = [field = prompt->field()] { return field->text(); };
            }
            cancel = prompt->action(u"Cancel"_s);
            modal = prompt;
        }
        QPointer<ModalOverlay> alive(modal);
        auto task = showModal(modal);
        // True only when the search box is not the editor under test, which is the row with both.
        if (search && search->lineEdit() != editor)
            QTest::keyClicks(search->lineEdit(), u"Ada"_s);
        editor->setFocus(Qt::OtherFocusReason);
        // Moves behind the given text, so what is typed is added to it. The comparison below
        // expects the given text first.
        QTest::keyClick(editor, Qt::Key_End);
        for (qsizetype i = 0; i < typed.size(); ++i) {
            if (i > 0)
                QTest::keyClick(editor, Qt::Key_Return);
            // The lines are typed with Return between them: in the area that makes a new line and
            // does not submit. One-line rows have a single entry and press no Return here.
            QTest::keyClicks(editor, typed.at(i));
        }
        const QString before = text();
        QCOMPARE(before, given + typed.join(u'\n'));

        if (how == u"outside"_s)
            QTest::mouseClick(modal, Qt::LeftButton, {}, QPoint(5, 5));
        else if (how == u"escape"_s)
            QTest::keyClick(editor, Qt::Key_Escape);
        else
            QTest::mouseClick(cancel, Qt::LeftButton);

        // A closed modal may be deleted while the task is awaited, so after this branch nothing of
        // it is touched.
        if (closes) {
            QCOMPARE(QCoro::waitFor(task), int(QDialog::Rejected));
            QVERIFY(!ModalOverlay::hasOpen(&window.widget));
            return;
        }
        QCoreApplication::processEvents();
        // The guarded pointer is asked first. If the click had closed the modal wrongly, it might
        // be gone by now and the plain pointer would be dangling.
        QVERIFY(alive && alive->isVisible());
        QCOMPARE(text(), before);
        // A second stray click changes nothing either; Escape still closes it.
        QTest::mouseClick(modal, Qt::LeftButton, {}, QPoint(window.widget.width() - 5, 5));
        QVERIFY(alive->isVisible());
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(QCoro::waitFor(task), int(QDialog::Rejected));
    }

    // In a window that is not the active one, a prompt still gives its field the focus and Tab moves on from it.
    void modalInAWindowInTheBackground() {
        Window window;
        QVERIFY(window.ready());
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!window.widget.isActiveWindow());
        auto* prompt = new TextPromptDialog(&window.widget, u"Remove \"notes.pdf\"?"_s,
                                            u"The teacher will see this reason."_s, u"Reason"_s, u"Remove"_s, true, 2);
        auto task = showModal(prompt);
        // Asked of the window, since the application's focus widget is in the other one. A window
        // remembers its own focus widget and gives it the keyboard when it becomes active.
        QCOMPARE(window.widget.focusWidget(), prompt->area()->editor());
        // Tab leaves the text area for the next control and does not put a tab into the text. From
        // there the order is Cancel and then the confirming button.
        QTest::keyClick(prompt->area()->editor(), Qt::Key_Tab);
        QCOMPARE(window.widget.focusWidget(), prompt->action(u"Cancel"_s));
        QTest::keyClick(prompt->action(u"Cancel"_s), Qt::Key_Tab);
        QCOMPARE(window.widget.focusWidget(), prompt->action(u"Remove"_s));
        QTest::mouseClick(prompt->action(u"Cancel"_s), Qt::LeftButton);
        QCOMPARE(QCoro::waitFor(task), int(QDialog::Rejected));
    }

    void bottomSheetCloses_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        QTest::newRow("escape") << u"escape"_s << true;
        QTest::newRow("click above") << u"above"_s << true;
        QTest::newRow("long drag") << u"long drag"_s << true;
        QTest::newRow("short drag") << u"short drag"_s << false;
        QTest::newRow("click inside") << u"inside"_s << false;
    }
    void bottomSheetCloses() {
        QFETCH(QString, how);
        QFETCH(bool, closes);
        Window window({800, 600});
        QVERIFY(window.ready());
        auto* sheet = new BottomSheet(&window.widget);
        sheet->setHeightFraction(0.75);
        sheet->setDraggable(true);
        sheet->contentLayout()->addWidget(new QLabel(u"Choose staff member"_s));
        auto task = showModal(sheet);
        // 0.75 of 600 is 450, so the panel runs from 150 to 599, the last pixel row. It is 640
        // wide in a window of 800, so its width has a limit of its own. The positions clicked
        // below follow from these numbers.
        QCOMPARE(sheet->panel()->height(), 450);
        QCOMPARE(sheet->panel()->geometry().bottom(), 599);
        QCOMPARE(sheet->panel()->width(), 640);
        QWidget* handle = sheet->dragHandle();
        if (how == u"escape"_s) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet, Qt::Key_Escape);
        } else if (how == u"above"_s) {
            // At 50 the point is above the panel's top edge of 150. The other click, at 500, falls
            // inside it and has to be ignored although it is sent to the same object.
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(400, 50));
        } else if (how == u"inside"_s) {
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(400, 500));
        } else {
            // 200 px are far enough to let the sheet go, 100 are not, out of a height of 450. The
            // distance that decides lies between the two.
            const int distance = how == u"long drag"_s ? 200 : 100;
            const QPoint start = handle->rect().center();
            QTest::mousePress(handle, Qt::LeftButton, {}, start);
            // Moved in two steps as a hand would do it, so the sheet has to follow and not only
            // judge the end point. Its top is checked before the button is released.
            QTest::mouseMove(handle, start + QPoint(0, distance / 2));
            QTest::mouseMove(handle, start + QPoint(0, distance));
            QVERIFY(sheet->panel()->geometry().top() > 150);  // follows the pointer
            QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(0, distance));
        }
        if (closes) {
            QCOMPARE(QCoro::waitFor(task), int(QDialog::Rejected));
        } else {
            QVERIFY(sheet->isVisible());
            // After a short drag the sheet springs back to exactly where it was, and it can still
            // be accepted as usual.
            QCOMPARE(sheet->panel()->geometry().top(), 150);
            sheet->accept();
            QCOMPARE(QCoro::waitFor(task), int(QDialog::Accepted));
        }
    }

    // With a drag range the handle resizes the sheet between the two shares of the window's height; let go
    // below the smaller one, it closes.
    void bottomSheetResizesWithinItsDragRange_data() {
        QTest::addColumn<int>("by");
        QTest::addColumn<int>("height");  // 0: closed
        // From 450 with 600 px of window: 200 up would be 650 and is held at 0.95 x 600 = 570; 100
        // down is 350 and stays; 200 down is 250, below 0.5 x 600 = 300, so the sheet closes.
        QTest::newRow("up, held at the largest") << -200 << 570;
        QTest::newRow("down, within") << 100 << 350;
        QTest::newRow("down, below the smallest") << 200 << 0;
    }
    void bottomSheetResizesWithinItsDragRange() {
        QFETCH(int, by);
        QFETCH(int, height);
        Window window({800, 600});
        QVERIFY(window.ready());
        auto* sheet = new BottomSheet(&window.widget);
        sheet->setHeightFraction(0.75);
        sheet->setDragRange(0.5, 0.95);
        auto task = showModal(sheet);
        QCOMPARE(sheet->panel()->height(), 450);
        QWidget* handle = sheet->dragHandle();
        // The handle moves with the sheet: the points are taken where the drag began.
        const QPoint start = handle->mapTo(sheet, handle->rect().center());
        // The handle shifts under the pointer with every move, so a fixed point in its own
        // coordinates would add each shift to the next. Each position is worked out from the
        // sheet, which stays put, at the moment it is sent.
        const auto at = [&](int dy) { return handle->mapFrom(sheet, start + QPoint(0, dy)); };
        QTest::mousePress(handle, Qt::LeftButton, {}, at(0));
        QTest::mouseMove(handle, at(by / 2));
        QTest::mouseMove(handle, at(by));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at(by));
        if (height == 0) {
            QCOMPARE(QCoro::waitFor(task), int(QDialog::Rejected));
            return;
        }
        QCOMPARE(sheet->panel()->height(), height);
        QCOMPARE(sheet->panel()->geometry().bottom(), 599);
        sheet->accept();
        QCOMPARE(QCoro::waitFor(task), int(QDialog::Accepted));
    }

    void bottomSheetFitsContentUpToShare() {
        Window window({800, 600});
        QVERIFY(window.ready());
        auto* sheet = new BottomSheet(&window.widget);
        sheet->setMaxHeightFraction(0.85);
        sheet->contentLayout()->addWidget(new QLabel(u"No further details."_s));
        sheet->open();
        // A single line of text needs far less than the allowed share, so the sheet takes only the
        // height of its content.
        QVERIFY(sheet->panel()->height() < 200);
        auto* tall = new QWidget;
        tall->setMinimumHeight(900);
        sheet->contentLayout()->addWidget(tall);
        // With 900 px of content the limit takes over: 0.85 x 600 = 510. The content was added
        // while the sheet was open, so it has to measure itself again.
        QTRY_COMPARE(sheet->panel()->height(), int(600 * 0.85));
        // Opened without a task, so nobody waits for the result and the test closes and deletes
        // the sheet itself.
        sheet->done(QDialog::Accepted);
        sheet->deleteLater();
    }

    void closeAllClosesEveryModal() {
        Window window;
        QVERIFY(window.ready());
        auto* sheet = new BottomSheet(&window.widget);
        auto sheetTask = showModal(sheet);
        // This confirmation hangs from the sheet and the progress dialog from the window, so the
        // dialogs to close are of different kinds and at different levels of the tree.
        auto confirmTask = AlertDialog::confirm(sheet, u"Delete?"_s, QString(), u"Delete"_s, true);
        auto* progress = new ProgressDialog(&window.widget, u"Signing out…"_s);
        auto progressTask = showModal(progress);
        QCOMPARE(ModalOverlay::openDialogs(&window.widget).size(), 3);
        QCOMPARE(ModalOverlay::openDialogs(&window.widget).first(), progress);
        // The number returned counts what was closed. The progress dialog is among them although
        // it ignores Escape, clicks and reject(): clearing the window goes past that protection.
        QCOMPARE(ModalOverlay::closeAll(&window.widget), 3);
        QVERIFY(!ModalOverlay::hasOpen(&window.widget));
        QCOMPARE(QCoro::waitFor(sheetTask), int(QDialog::Rejected));
        QCOMPARE(QCoro::waitFor(confirmTask), false);
        QCOMPARE(QCoro::waitFor(progressTask), int(QDialog::Rejected));
    }

    void modalHiddenOrDestroyedStillEnds() {
        Window window;
        QVERIFY(window.ready());
        auto* hiddenSheet = new BottomSheet(&window.widget);
        auto hiddenTask = showModal(hiddenSheet);
        // Hidden without accept or reject, so no result was ever set. Whoever awaits it still has
        // to be released, with a rejection.
        hiddenSheet->hide();  // another piece of code hid it without a result
        QCOMPARE(QCoro::waitFor(hiddenTask), int(QDialog::Rejected));

        auto* doomed = new AlertDialog(&window.widget, u"Gone"_s);
        auto doomedTask = showModal(doomed);
        // Deleted while a task waits on it. The task may not touch the dialog afterwards and ends
        // as rejected.
        delete doomed;
        QCOMPARE(QCoro::waitFor(doomedTask), int(QDialog::Rejected));
    }

    // ---- modals beside a file dialog ----

    // Qt's own file dialog (another window of the application) picked from or cancelled, a confirmation opened at
    // once, and the dialog deleted later while that confirmation shows. The window system reports the dialog active
    // once more after it was hidden (its activation was still on the way), so the focus is in one of its parts as they
    // are torn down: the modal following that focus change must not look through the half-destroyed dialog. The
    // confirmation then answers the keyboard as usual, and the next pick works alike.
    void fileDialogDeletedUnderAConfirmation_data() {
        QTest::addColumn<QList<int>>("results");  // how each file dialog ends, one after another
        QTest::newRow("picked") << QList<int>{QDialog::Accepted};
        QTest::newRow("cancelled, then picked") << QList<int>{QDialog::Rejected, QDialog::Accepted};
        QTest::newRow("picked twice") << QList<int>{QDialog::Accepted, QDialog::Accepted};
    }
    void fileDialogDeletedUnderAConfirmation() {
        QFETCH(QList<int>, results);
        Window window;
        auto* choose = new Button(u"Choose and upload logo"_s);
        window.widget.layout()->addWidget(choose);
        QVERIFY(window.ready());
        choose->setFocus(Qt::TabFocusReason);
        // A sheet opened and closed before: a modal of the window that is not shown.
        auto* earlier = new BottomSheet(&window.widget);
        // Closed without being deleted at once, so it is still a child of the window while the
        // file dialog is used. The list of open dialogs checked below must not contain it.
        auto earlierTask = showModal(earlier);
        earlier->reject();
        QCoro::waitFor(earlierTask);

        for (const int result : results) {
            QPointer<QFileDialog> dialog = new QFileDialog(&window.widget, u"Choose and upload logo"_s);
            dialog->setOption(QFileDialog::DontUseNativeDialog);
            dialog->open();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QCOMPARE(ModalOverlay::openDialogs(&window.widget), QList<QDialog*>{dialog});
            // As a pick or a cancel ends it (QFileDialog keeps done() to itself).
            static_cast<QDialog*>(dialog.data())->done(result);
            // Filled only after a pick. The question has to be on screen before the file dialog is
            // deleted, as that is the overlap under test.
            std::optional<QCoro::Task<bool>> asking;
            if (result == QDialog::Accepted)
                asking.emplace(
                    AlertDialog::confirm(&window.widget, u"Upload this logo?"_s, u"logo.png"_s, u"Upload"_s));
            // The window system's late report, as Qt takes it.
            QApplication::setActiveWindow(dialog);
            QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
            dialog->deleteLater();
            // Deletes the file dialog now, while one of its parts has the focus. The focus changes
            // that this causes are what the open confirmation has to get through.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!dialog);

            window.widget.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window.widget));
            if (!asking) {
                // A cancelled pick leads to no question. The focus returns to the button and the
                // loop goes on to the next dialog in the same window.
                QTRY_COMPARE(QApplication::focusWidget(), choose);
                continue;
            }
            AlertDialog* confirm = shown<AlertDialog>(&window.widget);
            QVERIFY(confirm);
            QTRY_VERIFY(confirm->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(confirm->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            // One step forward and one back ends where the focus began, so this also shows that
            // the dialog opened with its confirming button focused.
            QCOMPARE(QApplication::focusWidget(), confirm->action(u"Upload"_s));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QCoro::waitFor(*asking), true);
            // The button has the focus again, so the next round starts like the first. That is why
            // the rows with two results are worth having.
            QTRY_COMPARE(QApplication::focusWidget(), choose);
        }
    }

    // ---- pickers ----

    void datePickerLimits() {
        Window window;
        QVERIFY(window.ready());
        // The range is given explicitly and includes both ends: each of the two days can itself be
        // the selected one, as the checks show.
        const QDate first(2020, 1, 1);
        const QDate last(2026, 3, 10);
        // A start after the range opens on the last offered day; Enter picks it.
        auto task = DatePickerDialog::pick(&window.widget, QDate(2027, 5, 1), first, last);
        auto* dialog = shown<DatePickerDialog>(&window.widget);
        QVERIFY(dialog);
        // The wanted day lies more than a year after the range and is moved to its last day. The
        // second picker below starts before the range and opens on its first.
        QCOMPARE(dialog->selectedDate(), last);
        QCalendarWidget* calendar = dialog->monthCalendar()->calendar();
        QCOMPARE(calendar->minimumDate(), first);
        QCOMPARE(calendar->maximumDate(), last);
        calendar->setSelectedDate(QDate(2030, 1, 1));  // outside: refused by the calendar
        QCOMPARE(dialog->selectedDate(), last);
        calendar->setSelectedDate(QDate(2024, 2, 29));
        QTest::mouseClick(dialog->action(u"OK"_s), Qt::LeftButton);
        // The leap day is a valid choice and comes back unchanged. The refused day tried before it
        // leaves no trace in the result.
        QCOMPARE(QCoro::waitFor(task), std::optional<QDate>(QDate(2024, 2, 29)));

        auto before = DatePickerDialog::pick(&window.widget, QDate(1999, 1, 1), first, last);
        dialog = shown<DatePickerDialog>(&window.widget);
        QCOMPARE(dialog->selectedDate(), first);
        QTest::mouseClick(dialog->action(u"Cancel"_s), Qt::LeftButton);
        QCOMPARE(QCoro::waitFor(before), std::nullopt);
    }

    // Every picker draws the days it refuses (before a start date, after today) greyed out, as a disabled
    // control's text; the days it offers in the text colour.
    void datePickersGreyOutRefusedDays_data() {
        QTest::addColumn<bool>("range");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QList<int>>("refused");  // days of March 2026
        QTest::addColumn<QList<int>>("offered");
        QTest::newRow("not before a start date")
            << false << QDate(2026, 3, 10) << QDate(2026, 6, 30) << QList<int>{1, 9} << QList<int>{11, 31};
        QTest::newRow("not after today") << false << QDate(2020, 1, 1) << QDate(2026, 3, 10) << QList<int>{11, 31}
                                         << QList<int>{1, 9};
        QTest::newRow("range") << true << QDate(2026, 3, 3) << QDate(2026, 3, 20) << QList<int>{2, 21}
                               << QList<int>{3, 20};
    }
    void datePickersGreyOutRefusedDays() {
        QFETCH(bool, range);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QList<int>, refused);
        QFETCH(QList<int>, offered);
        Window window;
        QVERIFY(window.ready());
        const QDate start(2026, 3, 10);  // shown selected
        // A check that fails in here leaves only this function, not the test. The test is marked
        // as failed, and the code after the call still closes the picker and awaits its task.
        const auto check = [&] {
            auto* dialog = shown<CalendarDialog>(&window.widget);
            QVERIFY(dialog);
            auto* grid = dialog->monthCalendar()->calendar()->findChild<QTableView*>();
            const QImage picture =
                shot(grid->viewport(), u"date_picker_refused_"_s + QString::fromLatin1(QTest::currentDataTag()));
            // Each day of the month shown, by its cell: the month runs from the first "1" to the next.
            QMap<int, QModelIndex> days;
            // The grid shows the end of the month before and the start of the next one as well.
            // The first "1" switches to inside and the second back to outside, so the same number
            // from a neighbouring month cannot overwrite a day.
            bool inMonth = false;
            // Row 0 holds the names of the weekdays, so the days start at row 1.
            for (int row = 1; row < grid->model()->rowCount(); ++row) {
                for (int column = 0; column < grid->model()->columnCount(); ++column) {
                    const QModelIndex cell = grid->model()->index(row, column);
                    const int day = cell.data().toInt();
                    inMonth = day == 1 ? !inMonth : inMonth;
                    if (inMonth) {
                        days.insert(day, cell);
                    }
                }
            }
            // March has 31 days. A smaller number would mean that the grid is built differently
            // from what the search assumes, and the colours would then be read from the wrong
            // cells.
            QCOMPARE(days.size(), 31);
            // The darkest pixel of a day's number.
            const auto ink = [&](int day) {
                // The darkest pixel is taken because most of a cell is background and the edges of
                // a digit are blended. The core of a stroke has the text colour itself.
                const QRect rect = grid->visualRect(days.value(day));
                int darkest = 255;
                for (int y = rect.top(); y <= rect.bottom(); ++y) {
                    for (int x = rect.left(); x <= rect.right(); ++x) {
                        darkest = std::min(darkest, qGray(picture.pixel(x, y)));
                    }
                }
                return darkest;
            };
            const ColorScheme& c = Theme::colors();
            // The colour of disabled text: the normal one at 38 per cent over the surface of the
            // dialog, turned into a grey value to be compared with the picture.
            const int disabled = qGray(Theme::blend(c.surfaceContainerHigh, c.onSurface, 0.38).rgb());
            for (int day : refused) {
                // Within 24 grey steps of the disabled colour, either way, since thin strokes do
                // not always reach their full colour. An offered day has to be more than 60 steps
                // darker, so the two groups cannot overlap.
                QVERIFY2(std::abs(ink(day) - disabled) <= 24, qPrintable(u"day %1: %2"_s.arg(day).arg(ink(day))));
            }
            for (int day : offered) {
                QVERIFY2(ink(day) < disabled - 60, qPrintable(u"day %1: %2"_s.arg(day).arg(ink(day))));
            }
        };
        if (range) {
            auto task = DateRangePickerDialog::pick(&window.widget, start, start, first, last);
            check();
            // Closed from outside without a choice, so the picker has to give no date. Awaiting
            // the task here also makes sure it has ended before its window goes.
            ModalOverlay::closeAll(&window.widget);
            QCOMPARE(QCoro::waitFor(task), std::nullopt);
        } else {
            auto task = DatePickerDialog::pick(&window.widget, start, first, last);
            check();
            ModalOverlay::closeAll(&window.widget);
            QCOMPARE(QCoro::waitFor(task), std::nullopt);
        }
    }

    void datePickerYearList() {
        Window window;
        QVERIFY(window.ready());
        const QDate first(1940, 1, 1);
        const QDate last(2026, 3, 10);
        auto task =
            DatePickerDialog::pick(&window.widget, QDate(2009, 12, 25), first, last, u"Select date of birth"_s, true);
        auto* dialog = shown<DatePickerDialog>(&window.widget);
        MonthCalendar* calendar = dialog->monthCalendar();
        // Opened with the list of years in front, as asked by the last argument: for a birth date
        // the year is far away and the month view would need many steps.
        QVERIFY(calendar->isYearListShown());
        // Both end years are offered, which makes 87 entries.
        QCOMPARE(calendar->yearList()->count(), 2026 - 1940 + 1);
        QCOMPARE(calendar->yearList()->currentItem()->text(), u"2009"_s);
        // Choosing the last year keeps the day within the range.
        QListWidgetItem* lastYear = calendar->yearList()->item(calendar->yearList()->count() - 1);
        QTest::mouseClick(calendar->yearList()->viewport(), Qt::LeftButton, {},
                          calendar->yearList()->visualItemRect(lastYear).center());
        QVERIFY(!calendar->isYearListShown());
        // 25 December 2026 would lie after the last offered day, so the selection moves to 10
        // March. Choosing a year also returns to the month view.
        QCOMPARE(dialog->selectedDate(), last);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QCoro::waitFor(task), std::optional<QDate>(last));
    }

    void dateRangePicker() {
        Window window;
        QVERIFY(window.ready());
        const QDate first(2023, 1, 1);
        const QDate last(2026, 3, 10);
        auto task = DateRangePickerDialog::pick(&window.widget, QDate(2026, 1, 1), QDate(2026, 1, 31), first, last);
        auto* dialog = shown<DateRangePickerDialog>(&window.widget);
        QCOMPARE(dialog->start(), QDate(2026, 1, 1));
        QVERIFY(dialog->action(u"OK"_s)->isEnabled());
        // With a full range already chosen, the next day starts a new one. Until its end is chosen
        // as well there is no range to return and OK stays disabled.
        dialog->choose(QDate(2026, 2, 10));
        QVERIFY(!dialog->action(u"OK"_s)->isEnabled());
        dialog->choose(QDate(2026, 2, 1));  // before the start: begins again
        QCOMPARE(dialog->start(), QDate(2026, 2, 1));
        QVERIFY(!dialog->end().isValid());
        // A day outside the offered range changes nothing: the start stays, and the next valid day
        // still completes the range.
        dialog->choose(QDate(2026, 4, 1));  // after the range: ignored
        QVERIFY(!dialog->end().isValid());
        dialog->choose(QDate(2026, 2, 14));
        QCOMPARE(dialog->end(), QDate(2026, 2, 14));
        QTest::mouseClick(dialog->action(u"OK"_s), Qt::LeftButton);
        const auto range = QCoro::waitFor(task);
        QVERIFY(range.has_value());
        // The result is the last completed pair. Neither the range it was opened with nor the
        // abandoned start of 10 February is in it.
        QCOMPARE(range->first, QDate(2026, 2, 1));
        QCOMPARE(range->second, QDate(2026, 2, 14));
    }

    void timePickerLimits() {
        Window window;
        QVERIFY(window.ready());
        auto task =
            TimePickerDialog::pick(&window.widget, QTime(9, 5, 42), u"Arrival time"_s, QTime(0, 0), QTime(14, 30));
        auto* dialog = shown<TimePickerDialog>(&window.widget);
        QCOMPARE(dialog->selectedTime(), QTime(9, 5));  // seconds are dropped
        dialog->setSelectedTime(QTime(18, 0));
        // The latest time allowed is 14:30, so 18:00 is held there.
        QCOMPARE(dialog->selectedTime(), QTime(14, 30));
        dialog->setSelectedTime(QTime(7, 0));
        // The field starts with its hours selected, so Up adds an hour and 7:00 becomes 8:00. That
        // the result is 8:00 shows that typed changes and set ones end up in the same place.
        QTest::keyClick(dialog->timeEdit(), Qt::Key_Up);  // hours section
        QCOMPARE(dialog->selectedTime(), QTime(8, 0));
        QTest::mouseClick(dialog->action(u"OK"_s), Qt::LeftButton);
        QCOMPARE(QCoro::waitFor(task), std::optional<QTime>(QTime(8, 0)));
    }

    // ---- navigation ----

    void drawerClosesOnSelectionAndEscape() {
        Window window;
        auto* scaffold = new PageScaffold(u"Home"_s);
        window.widget.layout()->addWidget(scaffold);
        QVERIFY(window.ready());
        auto* drawer = new NavigationDrawer(&window.widget);
        drawer->setHeader(new QLabel(u"Zorvi Academy"_s));
        drawer->addItem(u"home"_s, u"home"_s, u"Home"_s);
        drawer->addItem(u"attendance"_s, u"fact_check"_s, u"Attendance"_s);
        drawer->addItem(u"report_card"_s, u"assignment"_s, u"Report cards"_s);
        drawer->addDivider();
        drawer->addWidget(new ListTile(u"Log out"_s));
        drawer->setSelectedId(u"attendance"_s);
        drawer->setItemCount(u"home"_s, 3);
        drawer->setItemCount(u"report_card"_s, 140);
        scaffold->setDrawer(drawer);
        QCOMPARE(drawer->itemCount(u"home"_s), 3);
        // The badge is read by its accessible name, which must say the same as is drawn: 140 is
        // "99+". The count itself is asked for separately.
        QCOMPARE(drawer->item(u"report_card"_s)->trailingWidget()->accessibleName(), u"99+"_s);
        QVERIFY(drawer->item(u"attendance"_s)->isSelected());
        QVERIFY(!drawer->item(u"home"_s)->isSelected());

        scaffold->openDrawer();
        QVERIFY(drawer->isOpen());
        QCOMPARE(drawer->panel()->geometry().left(), 0);
        QVERIFY(drawer->panel()->width() <= 360);
        // The drawer opens with the focus on the entry of the current screen, not on the first
        // one, so the arrows start from where the person is.
        QCOMPARE(QApplication::focusWidget(), drawer->item(u"attendance"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!drawer->isOpen());

        // Choosing closes the drawer before the screen hears of it.
        bool closedFirst = false;
        // Records the state of the drawer at the moment the signal arrives. A screen that opens a
        // dialog or changes the page in response must not find the drawer still in the way.
        QString chosen;
        connect(drawer, &NavigationDrawer::itemActivated, drawer, [&](const QString& id) {
            closedFirst = !drawer->isOpen();
            chosen = id;
        });
        scaffold->openDrawer();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // One step down from the selected entry. Only the focus moves: nothing is chosen until
        // Return.
        QCOMPARE(QApplication::focusWidget(), drawer->item(u"report_card"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(chosen, u"report_card"_s);
        QVERIFY(closedFirst);

        scaffold->openDrawer();
        // 10 px from the right edge, well outside a panel of at most 360 px that sits on the left.
        QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(window.widget.width() - 10, 200));
        QVERIFY(!drawer->isOpen());
        drawer->clear();
        QVERIFY(drawer->itemIds().isEmpty());
        // After clearing, an id that existed gives null, so code holding on to ids has to check
        // before it uses the tile.
        QCOMPARE(drawer->item(u"home"_s), nullptr);
    }

    // Up and Down walk every tile of the drawer, those inside a section (a header tile that opens a list of more
    // tiles, as "Switch view" does) included, and Up walks back the same way; in a window too short for the list, the
    // list scrolls to show the tile that has the focus.
    void drawerArrowsWalkEveryTile_data() {
        QTest::addColumn<bool>("sectionOpen");
        QTest::newRow("section closed") << false;
        QTest::newRow("section open") << true;
    }
    void drawerArrowsWalkEveryTile() {
        QFETCH(bool, sectionOpen);
        Window window(QSize(900, 360));
        auto* scaffold = new PageScaffold(u"Home"_s);
        window.widget.layout()->addWidget(scaffold);
        QVERIFY(window.ready());
        auto* drawer = new NavigationDrawer(&window.widget);
        scaffold->setDrawer(drawer);
        // Built up in the order the tiles are seen in, along with the drawer itself. The two inner
        // tiles are added only when their section is open, as hidden ones must be passed over.
        QList<QWidget*> expected;
        for (const QString& id : {u"home"_s, u"attendance"_s, u"results"_s, u"documents"_s})
            expected << drawer->addItem(id, u"home"_s, id);
        auto* section = new QWidget;
        auto* sectionLayout = new QVBoxLayout(section);
        auto* header = new ListTile(u"Switch view"_s, {}, section);
        sectionLayout->addWidget(header);
        auto* list = new QWidget(section);
        auto* listLayout = new QVBoxLayout(list);
        auto* parentView = new ListTile(u"My children (parent view)"_s, {}, list);
        auto* proprietorView = new ListTile(u"School (proprietor view)"_s, {}, list);
        listLayout->addWidget(parentView);
        listLayout->addWidget(proprietorView);
        sectionLayout->addWidget(list);
        // Set while the list already sits inside the section, so it is merely shown or hidden
        // there and does not become a window.
        list->setVisible(sectionOpen);
        drawer->addWidget(section);
        expected << header;
        if (sectionOpen)
            expected << parentView << proprietorView;
        drawer->addDivider();
        for (const QString& title : {u"Sync now"_s, u"Change password"_s, u"Log out"_s}) {
            auto* tile = new ListTile(title);
            drawer->addWidget(tile);
            expected << tile;
        }
        drawer->setSelectedId(u"home"_s);

        scaffold->openDrawer();
        QCOMPARE(QApplication::focusWidget(), expected.first());
        auto* scroll = drawer->findChild<QScrollArea*>();
        // The window must be too short for the tiles, or the checks for scrolling would hold
        // without anything having scrolled.
        QVERIFY(scroll && scroll->verticalScrollBar()->maximum() > 0);
        const auto inView = [scroll](QWidget* tile) {
            // The whole tile has to be visible. Scrolling that leaves it cut at the edge counts as
            // a failure.
            const QRect at(tile->mapTo(scroll->viewport(), QPoint(0, 0)), tile->size());
            return scroll->viewport()->rect().contains(at);
        };
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QVERIFY2(QApplication::focusWidget() == expected.at(i), qPrintable(u"Down to tile %1"_s.arg(i)));
            QVERIFY2(inView(expected.at(i)), qPrintable(u"tile %1 in view"_s.arg(i)));
        }
        // The focus is on the last tile after the way down, so the way up starts with the one
        // before it and ends at the first.
        for (int i = expected.size() - 2; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            QVERIFY2(QApplication::focusWidget() == expected.at(i), qPrintable(u"Up to tile %1"_s.arg(i)));
            QVERIFY2(inView(expected.at(i)), qPrintable(u"tile %1 in view"_s.arg(i)));
        }
        QVERIFY(drawer->isOpen());
    }

    // In a narrow window the app bar keeps every action whole; a title that no longer fits ends in "…" and
    // says the whole of it in its tooltip. A drop-down's long choice ends in "…" too, never cut in the middle.
    void narrowAppBarAndDropDown() {
        Window window(QSize(360, 520));
        auto* scaffold = new PageScaffold(u"Second term examination timetable"_s);
        scaffold->setDrawer(new NavigationDrawer(&window.widget));
        QList<QWidget*> actions;
        for (const QString& icon : {u"notifications"_s, u"logout"_s, u"search"_s})
            actions << scaffold->addAction(icon, icon);
        // A refresh that is over at once: it is only there to make the refresh button appear and
        // take its share of the narrow bar.
        scaffold->setRefreshAction([]() -> QCoro::Task<> { co_return; });
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        auto* subject = new DropDown(u"Subject"_s, {u"English Language and Literature in English"_s, u"Maths"_s});
        subject->setCurrentIndex(0);
        column->addWidget(subject);
        column->addStretch(1);
        scaffold->setBody(body);
        window.widget.layout()->addWidget(scaffold);
        QVERIFY(window.ready());
        QCoreApplication::processEvents();
        actions << scaffold->refreshButton();
        for (QWidget* action : std::as_const(actions)) {
            const QRect at(action->mapTo(&window.widget, QPoint(0, 0)), action->size());
            QVERIFY(window.widget.rect().contains(at));
            // Inside the window is not enough: a button squeezed to fit would pass that. Having
            // its full wished size shows that the title gave up the room and not the actions.
            QCOMPARE(action->size(), action->sizeHint());
        }
        auto* title = scaffold->findChild<QLabel*>(u"appBarTitle"_s);
        // Makes sure that the title really is too long for its place. Otherwise the tooltip and
        // the ending would not be put to the test.
        QVERIFY(title->width() < title->fontMetrics().horizontalAdvance(title->text()));
        QVERIFY(title->toolTip().contains(u"Second term examination timetable"_s));
        QCOMPARE(scaffold->title(), u"Second term examination timetable"_s);
        QCOMPARE(subject->comboBox()->toolTip(), u"English Language and Literature in English"_s);
        QCOMPARE(subject->comboBox()->view()->textElideMode(), Qt::ElideRight);
        QCOMPARE(subject->comboBox()->itemData(0, Qt::ToolTipRole).toString(),
                 u"English Language and Literature in English"_s);
        QVERIFY(!shot(&window.widget, u"narrow_app_bar"_s).isNull());
        // A search over all texts of the window, so a text cut off elsewhere on the page is found
        // as well. The list goes into the message and names each one.
        const QStringList cut = test::textsCutWithoutEllipsis(&window.widget);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    void scaffoldRefreshWithF5() {
        Window window;
        auto* scaffold = new PageScaffold(u"Notifications"_s);
        scaffold->setBody(new QLabel(u"List"_s));
        window.widget.layout()->addWidget(scaffold);
        QVERIFY(window.ready());
        // No action: F5 does nothing and no button shows.
        QVERIFY(!scaffold->refreshButton()->isVisible());
        QTest::keyClick(&window.widget, Qt::Key_F5);
        // Without an action there is nothing to run, and the key must not start an empty refresh
        // that would never end.
        QVERIFY(!scaffold->isRefreshing());

        Gate gate;
        int runs = 0;
        // Each run is counted when the action is called. It then hangs on the gate, so the test
        // decides how long the refresh lasts and can look at the state in between.
        scaffold->setRefreshAction([&gate, &runs] {
            ++runs;
            return waitForGate(&gate);
        });
        QVERIFY(scaffold->refreshButton()->isVisible());
        QSignalSpy finished(scaffold, &PageScaffold::refreshFinished);
        QTest::keyClick(&window.widget, Qt::Key_F5);
        QCOMPARE(runs, 1);
        QVERIFY(scaffold->isRefreshing());
        // While it runs, the button gives way to the bar. Both come and go together, and the same
        // is checked the other way round after the end.
        QVERIFY(!scaffold->refreshButton()->isVisible());
        QVERIFY(scaffold->findChild<LinearProgress*>()->isVisible());
        // A second request while it runs is ignored.
        QTest::keyClick(&window.widget, Qt::Key_F5);
        // The click is sent to the hidden button directly, so it is the scaffold that has to
        // refuse a second run, not only the missing button.
        QTest::mouseClick(scaffold->refreshButton(), Qt::LeftButton);
        QCOMPARE(runs, 1);
        gate.open();
        QTRY_VERIFY(!scaffold->isRefreshing());
        QCOMPARE(finished.size(), 1);
        QVERIFY(scaffold->refreshButton()->isVisible());
        QVERIFY(!scaffold->findChild<LinearProgress*>()->isVisible());

        // The button runs the same action; a failing action still ends the refresh.
        scaffold->setRefreshAction([&gate, &runs] {
            ++runs;
            return failAfterGate(&gate);
        });
        // The new action replaces the old one. It ends by throwing, and the refresh has to be over
        // after that as well: a busy state left behind would refuse every later try.
        QTest::mouseClick(scaffold->refreshButton(), Qt::LeftButton);
        QCOMPARE(runs, 2);
        gate.open();
        QTRY_VERIFY(!scaffold->isRefreshing());

        // Not while a dialog is open.
        auto dialogTask = AlertDialog::inform(&window.widget, u"Title"_s, u"Text"_s, u"Close"_s);
        // F5 goes to the dialog's focused control, from where the page would normally hear of it.
        // The number of runs stays at 2, and it rises again once the dialog is closed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QCOMPARE(runs, 2);
        ModalOverlay::closeAll(&window.widget);
        QCoro::waitFor(dialogTask);
        QTest::keyClick(&window.widget, Qt::Key_F5);
        QCOMPARE(runs, 3);
        gate.open();
        QTRY_VERIFY(!scaffold->isRefreshing());
    }

    void scaffoldGoneDuringRefresh() {
        Window window;
        auto* scaffold = new PageScaffold(u"Fees"_s);
        window.widget.layout()->addWidget(scaffold);
        QVERIFY(window.ready());
        Gate gate;
        scaffold->setRefreshAction([&gate] { return waitForGate(&gate); });
        scaffold->refresh();
        // The coroutine of the refresh is still suspended here. When the gate opens it resumes
        // without its scaffold, and the test is passed if nothing crashes on the next turn of the
        // event loop.
        delete scaffold;
        gate.open();  // the refresh ends after its page went away: nothing to touch
        QCoreApplication::processEvents();
    }

    // ---- wide table ----

    void wideTableColumnWidths_data() {
        // A column is written as its title, its share of the free width and, where there is one,
        // its fixed width. A fixed width wins over the share: "#" with a share of 1 and 48 gets
        // 48.
        QTest::addColumn<QList<TableColumn>>("columns");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("flex shares") << QList<TableColumn>{{u"A"_s, 1}, {u"B"_s, 2}, {u"C"_s, 1}} << 400
                                     << QList<int>{100, 200, 100};
        // 448 less the fixed 48 leaves 400, split 3 to 1 into 300 and 100. The fixed columns are
        // taken off first and the rest is shared out.
        QTest::newRow("fixed first") << QList<TableColumn>{{u"#"_s, 1, 48}, {u"Name"_s, 3}, {u"Class"_s, 1}} << 448
                                     << QList<int>{48, 300, 100};
        // 100 in three equal parts is 33 each with 1 left over, and the last column takes it.
        // Without that the row would end a pixel short of its header or frame.
        QTest::newRow("rounding keeps the total")
            << QList<TableColumn>{{u"A"_s, 1}, {u"B"_s, 1}, {u"C"_s, 1}} << 100 << QList<int>{33, 33, 34};
        // The fixed column alone is wider than the table. It keeps its 200, and the flexible one
        // gets 0 and not a negative width.
        QTest::newRow("narrower than the fixed")
            << QList<TableColumn>{{u"A"_s, 1, 200}, {u"B"_s, 1}} << 150 << QList<int>{200, 0};
        // With nothing to stretch, the widths stay at 80 and 90 and the remaining 230 are left
        // empty.
        QTest::newRow("no flexible") << QList<TableColumn>{{u"A"_s, 1, 80}, {u"B"_s, 0, 90}} << 400
                                     << QList<int>{80, 90};
    }
    void wideTableColumnWidths() {
        QFETCH(QList<TableColumn>, columns);
        QFETCH(int, width);
        QFETCH(QList<int>, expected);
        QCOMPARE(WideTable::columnWidths(columns, width), expected);
    }

    void wideTableScrollsAndClicks() {
        Window window({500, 400});
        auto* table = new WideTable({{u"Student"_s, 3}, {u"Class"_s, 1, 90}, {u"Amount"_s, 1, 120, Qt::AlignRight}});
        // Wider than the window of 500, so the table has to scroll sideways instead of squeezing
        // its columns.
        table->setMinimumTableWidth(800);
        window.widget.layout()->addWidget(table);
        for (int i = 0; i < 5; ++i)
            table->addTextRow({u"Student %1"_s.arg(i), u"JS1"_s, u"₦15,000.00"_s});
        QVERIFY(window.ready());
        QCOMPARE(table->rowCount(), 5);
        QTRY_VERIFY(table->horizontalScrollBar()->maximum() > 0);
        // Cells follow the column rules: 24 padding, fixed widths, right alignment, 12 gap.
        QWidget* amount = table->cell(0, 2);
        // The right edge of the last cell: 800 less 24 of padding and 12 of gap is 764. The 1 is
        // added because a rectangle's right side is its last pixel.
        QCOMPARE(amount->geometry().right() + 1, 800 - 24 - 12);
        // 800 less 48 of padding and 210 of fixed columns leaves 542 for the student's name, so
        // the second column starts at 24 + 542 = 566.
        QCOMPARE(table->cell(0, 1)->geometry().left(), 24 + (800 - 48 - 210));
        QSignalSpy clicked(table, &WideTable::rowClicked);
        QTest::mouseClick(table->rowWidget(3), Qt::LeftButton, {}, QPoint(30, 10));
        table->rowWidget(1)->setFocus();
        QTest::keyClick(table->rowWidget(1), Qt::Key_Down);
        // Down moves the focus to the next row without clicking it: the two clicks counted below
        // are the mouse on row 3 and Return on row 2.
        QCOMPARE(QApplication::focusWidget(), table->rowWidget(2));
        QTest::keyClick(table->rowWidget(2), Qt::Key_Return);
        QCOMPARE(clicked.size(), 2);
        QCOMPARE(clicked.at(0).first().toInt(), 3);
        QCOMPARE(clicked.at(1).first().toInt(), 2);
        window.widget.resize(1000, 400);
        // At 1000 px the minimum of 800 is exceeded, the table fills the window and there is
        // nothing to scroll any more.
        QTRY_COMPARE(table->horizontalScrollBar()->maximum(), 0);
        table->clearRows();
        QCOMPARE(table->rowCount(), 0);
    }

    // ---- gallery ----

    void gallery() {
        // Each block below builds one picture of related pieces, saves it for a person to look at
        // and checks a few colours and states in it. The blocks have their own scope, so the
        // widgets of one are gone before the next is built.
        const ColorScheme& c = Theme::colors();
        using test::showsColor;

        {  // buttons
            QWidget w;
            auto* grid = new QVBoxLayout(&w);
            grid->setContentsMargins(16, 16, 16, 16);
            auto* row1 = new QHBoxLayout;
            auto* signIn = new Button(u"login"_s, u"Sign in"_s, Button::Variant::Filled);
            row1->addWidget(signIn);
            row1->addWidget(new Button(u"open_in_new"_s, u"Open fees"_s, Button::Variant::Tonal));
            row1->addWidget(new Button(u"refresh"_s, u"Try again"_s, Button::Variant::Outlined));
            row1->addWidget(new Button(u"Forgot your password?"_s, Button::Variant::Text));
            grid->addLayout(row1);
            auto* row2 = new QHBoxLayout;
            auto* busy = new Button(u"payment"_s, u"Processing…"_s, Button::Variant::Filled);
            busy->setBusy(true);
            // Busy and disabled are two separate settings, and the page forms use both. The
            // spinner has to be visible although the button is disabled.
            busy->setEnabled(false);
            row2->addWidget(busy);
            auto* danger = new Button(u"delete"_s, u"Delete"_s, Button::Variant::Danger);
            row2->addWidget(danger);
            row2->addWidget(new Button(u"check"_s, u"Done"_s, Button::Variant::Success));
            auto* disabled = new Button(u"Export CSV"_s, Button::Variant::Filled);
            disabled->setEnabled(false);
            row2->addWidget(disabled);
            grid->addLayout(row2);
            auto* row3 = new QHBoxLayout;
            auto* bell = new IconButton(u"notifications_none"_s, u"Notifications"_s);
            bell->setBadgeCount(7);
            row3->addWidget(bell);
            auto* bell2 = new IconButton(u"notifications_none"_s, u"Notifications"_s);
            bell2->setBadgeCount(120);
            row3->addWidget(bell2);
            row3->addWidget(new IconButton(u"visibility"_s, u"Show password"_s));
            row3->addWidget(new IconButton(u"sync"_s, u"Sync now"_s));
            row3->addStretch(1);
            grid->addLayout(row3);
            w.resize(720, 200);
            w.show();
            const QImage picture = shot(&w, u"buttons"_s);
            QVERIFY(!picture.isNull());
            QVERIFY(showsColor(picture, &w, signIn, c.primary));
            QVERIFY(showsColor(picture, &w, danger, c.error));
            // The disabled button is of the filled kind, so finding the primary colour in it would
            // mean that it still looks as if it could be pressed.
            QVERIFY(!showsColor(picture, &w, disabled, c.primary));
            QVERIFY(busy->spinner()->isVisible());
            QVERIFY(showsColor(picture, &w, bell, c.error));  // the badge
        }
        {  // badges, pills, chips, avatars
            QWidget w;
            auto* column = new QVBoxLayout(&w);
            column->setContentsMargins(16, 16, 16, 16);
            auto* pills = new QHBoxLayout;
            auto* failed = new StatusPill(u"2  ·  5"_s, c.error);
            failed->setIconName(u"error_outline"_s);
            pills->addWidget(failed);
            auto* pending = new StatusPill(u"5"_s, QColor(0xEF, 0x6C, 0x00));
            pending->setIconName(u"cloud_upload"_s);
            pills->addWidget(pending);
            pills->addWidget(new StatusPill(u"Active"_s, StatusPill::Tone::Success));
            pills->addWidget(new StatusPill(u"Inactive"_s, StatusPill::Tone::Error));
            pills->addWidget(new StatusPill(u"School Portal"_s, StatusPill::Tone::Primary));
            for (int n : {3, 42, 100}) {
                // The first badge has a colour of its own; the others are given an invalid colour,
                // which leaves them the standard one.
                auto* badge = new CountBadge(n == 3 ? c.warning : QColor());
                badge->setCount(n);
                pills->addWidget(badge);
            }
            pills->addStretch(1);
            column->addLayout(pills);
            auto* chips = new QHBoxLayout;
            auto* selectedFilter = new Chip(u"Unread"_s, Chip::Kind::Filter);
            selectedFilter->setChecked(true);
            chips->addWidget(selectedFilter);
            chips->addWidget(new Chip(u"All"_s, Chip::Kind::Filter));
            auto* choice = new Chip(u"This term"_s, Chip::Kind::Choice);
            choice->setChecked(true);
            chips->addWidget(choice);
            auto* deletable = new Chip(u"JS1"_s, Chip::Kind::Choice);
            deletable->setDeletable(true);
            chips->addWidget(deletable);
            auto* assist = new Chip(u"Income this month"_s, Chip::Kind::Assist);
            assist->setIconName(u"insights"_s);
            chips->addWidget(assist);
            chips->addStretch(1);
            column->addLayout(chips);
            auto* avatars = new QHBoxLayout;
            avatars->addWidget(new LetterAvatar(u"Ada Obi"_s));
            avatars->addWidget(new LetterAvatar(u"émile"_s));
            auto* square = new LetterAvatar(QString(), 48);
            // Two letters set by hand on an avatar without a name, which would otherwise show "?".
            // The next avatar but one has neither and shows just that.
            square->setLetters(u"CO"_s);
            square->setShape(LetterAvatar::Shape::RoundedSquare);
            square->setColors(QColor(0x0D, 0x47, 0xA1), Qt::white);
            avatars->addWidget(square);
            avatars->addWidget(new LetterAvatar(QString()));
            auto* tinted = new IconLabel(u"account_balance_wallet"_s, QColor(0xEF, 0x6C, 0x00), 22);
            tinted->setBackground(Theme::withAlpha(QColor(0xEF, 0x6C, 0x00), 0.14), 40, 10);
            avatars->addWidget(tinted);
            avatars->addStretch(1);
            column->addLayout(avatars);
            w.resize(720, 180);
            w.show();
            const QImage picture = shot(&w, u"badges_chips_avatars"_s);
            QVERIFY(!picture.isNull());
            QVERIFY(showsColor(picture, &w, failed, c.error));
            QVERIFY(showsColor(picture, &w, pending, QColor(0xEF, 0x6C, 0x00)));
            QVERIFY(showsColor(picture, &w, square, QColor(0x0D, 0x47, 0xA1)));
            QVERIFY(selectedFilter->isChecked());
        }
        {  // banners and cards
            QWidget w;
            QPalette p = w.palette();
            w.setAutoFillBackground(true);
            w.setPalette(p);
            auto* column = new QVBoxLayout(&w);
            column->setContentsMargins(16, 16, 16, 16);
            column->addWidget(new Banner(Banner::Kind::Info,
                                         u"You were signed out because the app was inactive. Please sign in again."_s));
            auto* errorBanner = new Banner(Banner::Kind::Error, u"Could not reach the school server."_s);
            column->addWidget(errorBanner);
            column->addWidget(new Banner(Banner::Kind::Success,
                                         u"Fees are fully paid. You can still make an extra "
                                         u"payment if the school has asked for one."_s));
            auto* warning = new Banner(Banner::Kind::Warning, u"Something went wrong. Please try again."_s);
            warning->setCompact(true);
            warning->setAction(u"Retry"_s);
            column->addWidget(warning);
            auto* summary = new Card();
            summary->setBackground(c.errorContainer);
            summary->setBorderColor(Qt::transparent);
            summary->contentLayout()->addWidget(
                Theme::label(u"Fees outstanding"_s, TextStyle::TitleMedium, c.onErrorContainer));
            summary->contentLayout()->addWidget(Theme::label(u"BALANCE"_s, TextStyle::LabelSmall, c.onErrorContainer));
            summary->contentLayout()->addWidget(
                Theme::label(u"₦15,000.00"_s, TextStyle::HeadlineSmall, c.onErrorContainer));
            summary->contentLayout()->addWidget(
                Theme::label(u"First Term · 2025/2026"_s, TextStyle::BodySmall, c.onErrorContainer));
            column->addWidget(summary);
            auto* outlined = new Card();
            outlined->setClickable(true);
            outlined->contentLayout()->addWidget(
                Theme::label(u"Mid-term break"_s, TextStyle::TitleMedium, c.onSurface));
            outlined->contentLayout()->addWidget(
                Theme::label(u"School closes on Friday and resumes on Monday the 24th."_s, TextStyle::BodyMedium,
                             c.onSurfaceVariant));
            column->addWidget(outlined);
            auto* tile = new ListTile(u"Sync now"_s, u"3 waiting"_s);
            tile->setLeadingIcon(u"sync"_s);
            auto* badge = new CountBadge(c.warning);
            badge->setCount(3);
            tile->setTrailingWidget(badge);
            column->addWidget(tile);
            auto* collapsed = new CollapsibleCard(u"people"_s, u"Staff records"_s, u"Search, update and export"_s);
            collapsed->setBody(new QLabel(u"Body"_s));
            column->addWidget(collapsed);
            auto* open = new CollapsibleCard(u"upload_file"_s, u"Bulk upload"_s, u"CSV / Excel upload and template"_s);
            open->setBody(Theme::label(u"Columns: full_name, phone. CSV or Excel, first row = headers."_s,
                                       TextStyle::BodySmall, c.onSurfaceVariant));
            // Opened before the window is shown, so the picture has one card closed and one open.
            // The picture is taken right away, and the states are checked after it.
            open->setExpanded(true);
            column->addWidget(open);
            column->addStretch(1);
            w.resize(560, 860);
            w.show();
            const QImage picture = shot(&w, u"banners_cards"_s);
            QVERIFY(!picture.isNull());
            QVERIFY(showsColor(picture, &w, errorBanner, c.errorContainer));
            QVERIFY(showsColor(picture, &w, summary, c.errorContainer));
            QVERIFY(open->isExpanded());
            QVERIFY(!collapsed->isExpanded());
        }
        {  // fields
            QWidget w;
            w.setAutoFillBackground(true);
            auto* column = new QVBoxLayout(&w);
            column->setContentsMargins(16, 16, 16, 16);
            column->setSpacing(14);
            auto* phone = new TextField(u"Phone number"_s, u"0803 123 4567"_s);
            phone->setLeadingIcon(u"phone"_s);
            column->addWidget(phone);
            auto* password = new PasswordField(u"Password"_s);
            password->setLeadingIcon(u"lock"_s);
            password->setText(u"secret12"_s);
            column->addWidget(password);
            auto* amount = new TextField(u"Amount"_s, u"e.g. 15000"_s);
            amount->setPrefix(u"₦ "_s);
            amount->setText(u"15000.00"_s);
            column->addWidget(amount);
            auto* required = new TextField(u"Full name"_s);
            required->setErrorText(u"Full name is required."_s);
            column->addWidget(required);
            auto* date = new TextField(u"Date of birth"_s, u"Tap to choose"_s);
            date->setClickToOpen(true);
            date->addTrailingAction(u"calendar_today"_s, u"Choose date"_s);
            date->setHelperText(u"Use YYYY-MM-DD."_s);
            column->addWidget(date);
            auto* purpose = new DropDown(u"Payment purpose"_s, {u"School Fees"_s, u"PTA Levy"_s});
            purpose->setCurrentText(u"School Fees"_s);
            column->addWidget(purpose);
            auto* comment = new TextArea(u"Teacher's comment"_s, 3, 6);
            comment->setText(u"A hard-working pupil who should keep reading every day."_s);
            column->addWidget(comment);
            auto* segments = new SegmentedButton;
            segments->addSegment(u"Balance"_s, u"account_balance_wallet"_s);
            segments->addSegment(u"History"_s, u"receipt"_s);
            segments->addSegment(u"Pay"_s, u"payment"_s);
            segments->setSegmentBusy(2, true);
            column->addWidget(segments);
            auto* progress = new QHBoxLayout;
            progress->addWidget(new CircularProgress);
            auto* determinate = new CircularProgress;
            determinate->setValue(0.65);
            progress->addWidget(determinate);
            auto* linear = new LinearProgress;
            linear->setValue(0.4);
            progress->addWidget(linear, 1);
            column->addLayout(progress);
            column->addWidget(new LinearProgress);
            column->addStretch(1);
            w.resize(480, 820);
            w.show();
            // Focused after the window is shown, so the picture includes a field with its focused
            // outline next to others at rest.
            password->lineEdit()->setFocus();
            const QImage picture = shot(&w, u"fields"_s);
            QVERIFY(!picture.isNull());
            QVERIFY(showsColor(picture, &w, required, c.error));
            // The counterpart to the check before it: the error colour belongs to the field with
            // the error and must not spread to the one beside it.
            QVERIFY(!showsColor(picture, &w, phone, c.error));
            QCOMPARE(password->lineEdit()->echoMode(), QLineEdit::Password);
        }
        {  // tabs, empty state, error pane, table
            QWidget w;
            w.setAutoFillBackground(true);
            auto* column = new QVBoxLayout(&w);
            column->setContentsMargins(0, 0, 0, 0);
            auto* tabs = new TabView;
            tabs->addPage(new EmptyState(u"notifications_none"_s, u"No notifications yet."_s,
                                         u"Fee alerts, absence notices and school announcements will appear here."_s),
                          u"Generate"_s, u"qr_code_2"_s);
            auto* error = new ErrorPane(u"Could not reach the server. Check your connection and try again."_s);
            error->setHint(u"Pull down to refresh, or tap Try again."_s);
            tabs->addPage(error, u"Failed deliveries"_s, u"error_outline"_s);
            tabs->addPage(new QWidget, u"Per student"_s, u"person_search"_s);
            column->addWidget(tabs, 1);
            auto* table =
                new WideTable({{u"Student"_s, 3}, {u"Class"_s, 1, 90}, {u"Amount"_s, 1, 130, Qt::AlignRight}});
            table->addTextRow({u"Adaeze Okafor"_s, u"JS1"_s, u"₦15,000.00"_s});
            table->addTextRow({u"Chinedu Eze"_s, u"SS2"_s, u"₦1,234,567.89"_s});
            table->addTextRow({u"Fatima Bello with a very long name that does not fit"_s, u"Primary 4"_s, u"₦0.00"_s});
            column->addWidget(table, 1);
            w.resize(640, 720);
            w.show();
            QVERIFY(!shot(&w, u"tabs_states_table"_s).isNull());
            QCOMPARE(table->rowCount(), 3);
            QVERIFY(table->isVisible());
            // Switched after the first picture, so that the same tabs appear once with the empty
            // state and once with the error pane, the second time without the table.
            tabs->setCurrentIndex(1);
            QVERIFY(!shot(tabs, u"error_pane"_s).isNull());
            QVERIFY(error->isVisible());
        }
        {  // a page with the drawer and a snack bar
            Window window({900, 600});
            auto* scaffold = new PageScaffold(u"Staff home"_s);
            window.widget.layout()->addWidget(scaffold);
            auto* bell = scaffold->addAction(u"notifications_none"_s, u"Notifications"_s);
            bell->setBadgeCount(4);
            auto* sync = new StatusPill(u"5"_s, QColor(0xEF, 0x6C, 0x00));
            sync->setIconName(u"cloud_upload"_s);
            scaffold->addActionWidget(sync);
            Gate gate;
            // The refresh waits on the gate, so the progress bar is certain to be running while
            // the pictures are taken. An action that finished by itself might be over before.
            scaffold->setRefreshAction([&gate] { return waitForGate(&gate); });
            auto* body = new QWidget;
            auto* bodyLayout = new QVBoxLayout(body);
            bodyLayout->setContentsMargins(16, 16, 16, 16);
            bodyLayout->addWidget(new Banner(Banner::Kind::Info,
                                             u"Open the Pay tab to make a payment. Payments are "
                                             u"processed securely by Paystack."_s));
            auto* card = new Card;
            card->contentLayout()->addWidget(Theme::label(u"Attendance"_s, TextStyle::TitleMedium));
            card->contentLayout()->addWidget(
                Theme::label(u"Mark today's register • 32 students"_s, TextStyle::BodyMedium, c.onSurfaceVariant));
            bodyLayout->addWidget(card);
            bodyLayout->addStretch(1);
            scaffold->setBody(body);
            auto* drawer = new NavigationDrawer(&window.widget);
            auto* header = new QWidget;
            header->setAutoFillBackground(true);
            QPalette hp = header->palette();
            hp.setColor(QPalette::Window, Theme::kSeedColor);
            header->setPalette(hp);
            auto* hl = new QVBoxLayout(header);
            hl->setContentsMargins(20, 28, 20, 16);
            hl->addWidget(Theme::label(u"Zorvi Academy"_s, TextStyle::TitleLarge, Qt::white));
            hl->addWidget(Theme::label(u"Staff · 0803 123 4567"_s, TextStyle::BodyMedium, Qt::white));
            drawer->setHeader(header);
            drawer->addItem(u"home"_s, u"home"_s, u"Home"_s);
            drawer->addItem(u"attendance"_s, u"fact_check"_s, u"Attendance"_s);
            drawer->addItem(u"inventory"_s, u"inventory_2"_s, u"Inventory"_s);
            drawer->addItem(u"report_card"_s, u"assignment"_s, u"Report cards"_s);
            drawer->setItemCount(u"home"_s, 3);
            drawer->setItemCount(u"inventory"_s, 12, c.error);
            drawer->setSelectedId(u"attendance"_s);
            drawer->addDivider();
            auto* syncTile = new ListTile(u"Sync now"_s, u"3 waiting"_s);
            syncTile->setLeadingIcon(u"sync"_s);
            syncTile->setPillShape(true);
            drawer->addWidget(syncTile);
            auto* logout = new ListTile(u"Log out"_s);
            logout->setLeadingIcon(u"logout"_s);
            logout->setPillShape(true);
            drawer->addWidget(logout);
            scaffold->setDrawer(drawer);
            QVERIFY(window.ready());
            scaffold->refresh();
            // Shown during the refresh on purpose: bar and message have to get along on one page.
            // The error message that follows replaces it and is photographed alone.
            window.snacks->showMessage(u"Sync triggered."_s);
            const QImage withSnack = shot(&window.widget, u"scaffold_snackbar"_s);
            QVERIFY(showsColor(withSnack, &window.widget, window.snacks, c.inverseSurface));
            QCOMPARE(window.snacks->currentText(), u"Sync triggered."_s);
            QVERIFY(scaffold->isRefreshing());
            window.snacks->showError(u"Could not mark as read. Try again."_s);
            const QImage errorSnack = shot(window.snacks, u"snackbar_error"_s);
            QVERIFY(showsColor(errorSnack, window.snacks, window.snacks, c.error));
            // Ends the refresh before the drawer and the dialogs are opened, so their pictures
            // show a page at rest.
            gate.open();
            QTRY_VERIFY(!scaffold->isRefreshing());
            window.snacks->hideCurrent();
            scaffold->openDrawer();
            QVERIFY(!shot(&window.widget, u"drawer"_s).isNull());
            QVERIFY(drawer->isOpen());
            QCOMPARE(drawer->selectedId(), u"attendance"_s);
            drawer->done(QDialog::Rejected);

            auto confirm = AlertDialog::confirm(&window.widget, u"Upload this file?"_s,
                                                u"staff.csv  •  1.5 KB\n\nValid rows are created immediately. Rows "
                                                u"with errors are skipped and listed afterwards."_s,
                                                u"Upload"_s);
            QVERIFY(!shot(&window.widget, u"dialog_confirm"_s).isNull());
            QVERIFY(shown<AlertDialog>(&window.widget));
            ModalOverlay::closeAll(&window.widget);
            QCoro::waitFor(confirm);

            auto prompt =
                TextPromptDialog::prompt(&window.widget, u"Return for correction"_s, u"Tell the teacher what to fix."_s,
                                         u"Feedback"_s, u"Return"_s, true);
            auto* promptDialog = shown<TextPromptDialog>(&window.widget);
            // Pressed with nothing typed, so the picture shows the prompt with its error. The
            // prompt staying open is checked after the picture.
            QTest::mouseClick(promptDialog->action(u"Return"_s), Qt::LeftButton);
            QVERIFY(!shot(&window.widget, u"dialog_prompt_required"_s).isNull());
            QVERIFY(promptDialog->isVisible());  // the required text is missing
            ModalOverlay::closeAll(&window.widget);
            QCoro::waitFor(prompt);

            auto* progress = new ProgressDialog(&window.widget, u"Generating QR codes…"_s);
            auto progressTask = showModal(progress);
            QVERIFY(!shot(&window.widget, u"dialog_progress"_s).isNull());
            QVERIFY(progress->isVisible());
            progress->finish();
            QCoro::waitFor(progressTask);

            auto* sheet = new BottomSheet(&window.widget);
            sheet->setMaxHeightFraction(0.85);
            sheet->setDraggable(true);
            auto* title = Theme::label(u"Confirm payment"_s, TextStyle::TitleLarge);
            sheet->contentLayout()->addWidget(title);
            for (const auto& [label, value] :
                 {std::pair{u"Student"_s, u"Adaeze Okafor"_s}, std::pair{u"Amount"_s, u"₦15,000.00"_s},
                  std::pair{u"Payment method"_s, u"Online (Paystack)"_s}}) {
                auto* row = new QHBoxLayout;
                row->addWidget(Theme::label(label, TextStyle::BodyMedium, c.onSurfaceVariant));
                auto* v = Theme::label(value, TextStyle::BodyMedium);
                // The values are set against the right edge and the labels against the left, so
                // each row reads as a small table without a grid.
                v->setAlignment(Qt::AlignRight);
                row->addWidget(v);
                sheet->contentLayout()->addLayout(row);
            }
            auto* purpose = new DropDown(u"Payment purpose"_s, {u"School Fees"_s, u"PTA Levy"_s});
            purpose->setCurrentText(u"School Fees"_s);
            sheet->contentLayout()->addWidget(purpose);
            sheet->contentLayout()->addWidget(
                new Button(u"lock"_s, u"Continue to Paystack"_s, Button::Variant::Filled));
            auto sheetTask = showModal(sheet);
            QVERIFY(!shot(&window.widget, u"bottom_sheet"_s).isNull());
            QVERIFY(title->isVisible());
            // The share is worked out from the window's height at this moment and cut to whole
            // pixels, as in the test of the share above. The content may need less, so only the
            // upper limit is checked.
            QVERIFY(sheet->panel()->height() <= int(window.widget.height() * 0.85));
            ModalOverlay::closeAll(&window.widget);
            QCoro::waitFor(sheetTask);

            auto datePick =
                DatePickerDialog::pick(&window.widget, QDate(2026, 3, 5), QDate(2025, 1, 1), QDate(2026, 3, 10));
            QVERIFY(!shot(&window.widget, u"date_picker"_s).isNull());
            QVERIFY(shown<DatePickerDialog>(&window.widget));
            // Every picker is closed and its task awaited before the next one opens. Two open at
            // once would leave the lookup by type with more than one visible candidate.
            ModalOverlay::closeAll(&window.widget);
            QCoro::waitFor(datePick);
            auto yearPick = DatePickerDialog::pick(&window.widget, QDate(2009, 3, 5), QDate(1940, 1, 1),
                                                   QDate(2026, 3, 10), u"Select date of birth"_s, true);
            QVERIFY(!shot(&window.widget, u"date_picker_years"_s).isNull());
            QVERIFY(shown<DatePickerDialog>(&window.widget));
            ModalOverlay::closeAll(&window.widget);
            QCoro::waitFor(yearPick);
            auto rangePick = DateRangePickerDialog::pick(&window.widget, QDate(2026, 3, 2), QDate(2026, 3, 6),
                                                         QDate(2023, 1, 1), QDate(2026, 3, 10));
            QVERIFY(!shot(&window.widget, u"date_range_picker"_s).isNull());
            QVERIFY(shown<DateRangePickerDialog>(&window.widget));
            ModalOverlay::closeAll(&window.widget);
            QCoro::waitFor(rangePick);
            auto timePick = TimePickerDialog::pick(&window.widget, QTime(7, 45), u"Arrival time"_s);
            QVERIFY(!shot(&window.widget, u"time_picker"_s).isNull());
            QVERIFY(shown<TimePickerDialog>(&window.widget));
            ModalOverlay::closeAll(&window.widget);
            QCoro::waitFor(timePick);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

}  // namespace zorvi

// Makes the main function with a QApplication, which the widgets and initTestCase need. The moc
// output is included after it because the classes with Q_OBJECT are declared in this source file
// and not in a header.
QTEST_MAIN(zorvi::TestWidgetKit)
#include "tst_widget_kit.moc"
