// The shared staff layout pieces: where the flows put their children at a width, the button pair's switch
// between side by side and stacked, the buttons, the inline retry, the refreshable error pane and the wide
// text; and pictures of them together at a wide and a narrow width.

#include <QLabel>
#include <QSet>
#include <QVBoxLayout>
#include <QtTest>

#include "core/ui/card.h"
#include "core/ui/circular_progress.h"
#include "core/ui/icon_button.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "core/ui/wide_table.h"
#include "shells/staff/widgets/inline_retry.h"
#include "shells/staff/widgets/pull_refresh_error.h"
#include "shells/staff/widgets/staff_button.h"
#include "shells/staff/widgets/staff_button_pair.h"
#include "shells/staff/widgets/staff_field_row.h"
#include "shells/staff/widgets/staff_page_padding.h"
#include "shells/staff/widgets/wide_columns.h"
#include "shells/staff/widgets/wide_text.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_gate.h"

using namespace Qt::StringLiterals;

namespace zorvi {
namespace {

using test::TestGate;
using test::waitForGate;

// A coroutine with nothing to wait for: it finishes without suspending. It serves as the refresh
// of a pane that is only shown and photographed, where the callback has to return a task but its
// result doesn't matter.
QCoro::Task<> nothing() {
    co_return;
}

// A child of a fixed height that takes whatever width it is given.
QWidget* block() {
    auto* widget = new QWidget;
    // The 40 is the height in every expected rectangle of flowPlacesChildren, so a second row
    // starts at 40 plus the vertical gap: 50 for the fields, 54 for the columns. Changing it means
    // recomputing those tables.
    widget->setFixedHeight(40);
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return widget;
}

// Lays the holder out at the width and returns the children's rectangles in the order of the list,
// in the holder's own coordinates. The height comes from heightForWidth(), so the holder gets the
// height it asks for itself. activate() runs the layout now instead of on a later event, so the
// rectangles can be read without spinning the event loop.
QList<QRect> geometriesAt(QWidget& holder, const QList<QWidget*>& children, int width) {
    holder.resize(width, holder.heightForWidth(width));
    holder.show();
    holder.layout()->activate();
    QList<QRect> rects;
    for (QWidget* child : children) {
        rects.append(child->geometry());
    }
    return rects;
}

// The picture of the widget, saved as staff_<name>.png among the build's screenshots.
QImage shot(QWidget* widget, const QString& name) {
    return test::saveScreenshot(widget, u"staff_"_s + name);
}

}  // namespace

// Each slot builds its own widgets on its own holder, so the slots share no state but the theme
// that initTestCase applies, and they can run alone or in another order. A slot with a partner
// ending in _data runs once for each row of it, reading the columns by name with QFETCH.
class TestStaffWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before the other slots, so the widgets they build are created under the theme. The
    // dereferenced cast needs the application to be a QApplication, which QTEST_MAIN creates when
    // Qt Widgets is in use.
    void initTestCase() { Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance())); }

    void flowPlacesChildren_data() {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QRect>>("rects");
        // Fields stand 10 apart: 195 + 10 + 195 = 400. Three in a row would get (400 - 20) / 3,
        // under 127 each, and the flow goes to two instead. The third field is alone in its row
        // and takes all 400.
        QTest::newRow("fields: two to a row, the last one stretched")
            << u"fields"_s << 3 << 400 << QList<QRect>{{0, 0, 195, 40}, {205, 0, 195, 40}, {0, 50, 400, 40}};
        QTest::newRow("fields: full rows only")
            << u"fields"_s << 4 << 400
            << QList<QRect>{{0, 0, 195, 40}, {205, 0, 195, 40}, {0, 50, 195, 40}, {205, 50, 195, 40}};
        // 4 × 145 + 3 × 10 = 610, so 145 is still wide enough for a field. The fifth is alone in
        // the second row and spans it.
        QTest::newRow("fields: four to a row")
            << u"fields"_s << 5 << 610
            << QList<QRect>{{0, 0, 145, 40}, {155, 0, 145, 40}, {310, 0, 145, 40}, {465, 0, 145, 40}, {0, 50, 610, 40}};
        QTest::newRow("fields: narrower than one field")
            << u"fields"_s << 2 << 100 << QList<QRect>{{0, 0, 100, 40}, {0, 50, 100, 40}};
        QTest::newRow("columns: one child takes the width")
            << u"columns"_s << 1 << 900 << QList<QRect>{{0, 0, 900, 40}};
        // Columns stand 16 apart and their rows 14: 292 + 16 + 292 = 600, and the second row
        // starts at 40 + 14 = 54. Unlike a lone last field, the third child keeps its column's
        // width of 292.
        QTest::newRow("columns: the last row is not stretched")
            << u"columns"_s << 3 << 600 << QList<QRect>{{0, 0, 292, 40}, {308, 0, 292, 40}, {0, 54, 292, 40}};
        // Two columns would get (535 - 16) / 2 = 259.5 each, which is too little, so each child
        // takes a full row.
        QTest::newRow("columns: too narrow for two")
            << u"columns"_s << 2 << 535 << QList<QRect>{{0, 0, 535, 40}, {0, 54, 535, 40}};
    }
    void flowPlacesChildren() {
        QFETCH(QString, piece);
        QFETCH(int, count);
        QFETCH(int, width);
        QFETCH(QList<QRect>, rects);
        QList<QWidget*> children;
        for (int i = 0; i < count; ++i) {
            children.append(block());
        }
        std::unique_ptr<QWidget> holder;
        if (piece == u"fields"_s) {
            holder = std::make_unique<StaffFieldRow>(children);
        } else {
            holder = std::make_unique<WideColumns>(children);
        }
        QCOMPARE(geometriesAt(*holder, children, width), rects);
        // QRect::bottom() is top + height - 1, hence the + 1: a last row at 50 with height 40 has
        // bottom 89 and ends at 90. The flow's heightForWidth() must give exactly that, with no
        // gap left after the last row.
        const int bottom = rects.last().bottom() + 1;
        QCOMPARE(holder->heightForWidth(width), bottom);
    }

    // With no children the height is 0, not a leftover gap and not the -1 a plain QWidget without
    // a layout returns.
    void emptyFlowsShowNothing() {
        StaffFieldRow fields({});
        WideColumns columns({});
        QCOMPARE(fields.heightForWidth(400), 0);
        QCOMPARE(columns.heightForWidth(400), 0);
    }

    void buttonPairSwitchesAtTheThreshold_data() {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<bool>("secondOnTop");
        QTest::addColumn<int>("width");
        QTest::addColumn<QRect>("first");
        QTest::addColumn<QRect>("second");
        // The threshold itself still counts as wide enough: 145 + 10 + 145 = 300. One pixel less
        // stacks the buttons, the lower one at 48 + 10 = 58.
        QTest::newRow("exactly the threshold: side by side")
            << 300 << false << 300 << QRect(0, 0, 145, 48) << QRect(155, 0, 145, 48);
        QTest::newRow("the order flag does not matter side by side")
            << 300 << true << 420 << QRect(0, 0, 205, 48) << QRect(215, 0, 205, 48);
        QTest::newRow("narrower: stacked, first on top")
            << 300 << false << 299 << QRect(0, 0, 299, 48) << QRect(0, 58, 299, 48);
        // The flag changes only the positions in the stack. The rectangles are listed as first and
        // second button, so here the first one has the lower place.
        QTest::newRow("narrower with the order flag: second on top")
            << 450 << true << 449 << QRect(0, 58, 449, 48) << QRect(0, 0, 449, 48);
    }
    void buttonPairSwitchesAtTheThreshold() {
        QFETCH(int, threshold);
        QFETCH(bool, secondOnTop);
        QFETCH(int, width);
        QFETCH(QRect, first);
        QFETCH(QRect, second);
        auto* ok = new StaffButton(u"Save"_s, u"save"_s);
        auto* cancel = new StaffButton(u"Cancel"_s, QString(), false);
        StaffButtonPair pair(ok, cancel, threshold, secondOnTop);
        QCOMPARE(geometriesAt(pair, {ok, cancel}, width), (QList<QRect>{first, second}));
    }

    // StaffButton::text() gives the whole label, while the text of the QPushButton base is what is
    // drawn, with line breaks and an ellipsis put in. The qualified calls below are therefore
    // needed to see the wrapping.
    void staffButtonWrapsItsLabel() {
        QWidget holder;
        auto* column = new QVBoxLayout(&holder);
        column->setContentsMargins(0, 0, 0, 0);
        const QString label = u"Download every student's QR code as one archive for printing at the gate"_s;
        auto* button = new StaffButton(label, u"download"_s);
        column->addWidget(button);
        holder.resize(220, 120);
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));

        QCOMPARE(button->width(), 220);
        QVERIFY(button->height() >= StaffButton::kMinimumHeight);
        QCOMPARE(button->text(), label);
        const QStringList shown = button->QPushButton::text().split(u'\n');
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown.last().endsWith(u"…"_s));
        // The tooltip carries the full label only while the drawn one is cut; the accessible name
        // has it in full as well.
        QCOMPARE(button->toolTip(), label);
        QCOMPARE(button->accessibleName(), label);

        holder.resize(900, 120);
        // The new width reaches the button through the event loop, so the text is polled. At 900
        // the label fits uncut, and the tooltip goes.
        QTRY_COMPARE(button->QPushButton::text(), label);
        QVERIFY(button->toolTip().isEmpty());
    }

    void staffButtonBusyKeepsItEnabled() {
        StaffButton button(u"Submit"_s, u"send"_s);
        QVERIFY(button.isFilled());
        button.setBusy(true);
        QVERIFY(button.isBusy());
        QVERIFY(button.isEnabled());
        // The button is never shown, so isVisible() would be false whatever the spinner's state;
        // isHidden() asks about the spinner itself.
        QVERIFY(!button.spinner()->isHidden());
        button.setFilled(false);
        QCOMPARE(button.variant(), Button::Variant::Outlined);
    }

    void inlineRetryAsksForARetry() {
        InlineRetry retry(u"Could not load classes."_s);
        QSignalSpy asked(&retry, &InlineRetry::retryRequested);
        QCOMPARE(retry.message(), u"Could not load classes."_s);
        QCOMPARE(retry.retryButton()->toolTip(), u"Try again"_s);
        QTest::mouseClick(retry.retryButton(), Qt::LeftButton);
        QCOMPARE(asked.count(), 1);
    }

    // The gate keeps the refresh suspended, so the state in the middle of it can be checked at
    // leisure. The gate and the counter are captured by reference and declared before the pane, so
    // they outlive it.
    void pullRefreshErrorRunsTheRefreshOnce() {
        TestGate gate;
        int runs = 0;
        PullRefreshError pane(u"Could not load attendance."_s, [&gate, &runs] {
            ++runs;
            return waitForGate(&gate);
        });
        pane.resize(400, 400);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QCOMPARE(pane.title(), u"Could not load attendance."_s);
        Button* button = pane.actionButton();
        QCOMPARE(button->text(), u"Try again"_s);

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(pane.isRefreshing());
        QVERIFY(button->isBusy());
        QVERIFY(!button->isEnabled());
        // A second refresh while one is running is dropped: the callback isn't called again and
        // the count stays at 1.
        pane.refresh();
        QCOMPARE(runs, 1);

        // Connected before the gate opens, so the signal can't slip past the spy.
        QSignalSpy finished(&pane, &PullRefreshError::refreshFinished);
        gate.open();
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!pane.isRefreshing());
        QVERIFY(button->isEnabled());
        QVERIFY(!button->isBusy());
    }

    void wideTextIsCutAfterItsLines() {
        WideText text(u"Chukwuemeka Adebayo-Okonkwo of Primary 6 Gold"_s);
        // The size is given in pixels at 96 to the inch and compared in points: 13.5 × 72 / 96 =
        // 10.125.
        QCOMPARE(text.font().pointSizeF(), 13.5 * 72.0 / 96.0);
        QCOMPARE(text.maxLines(), 1);
        text.resize(80, 20);
        QVERIFY(text.isElided());
        QCOMPARE(staffPagePadding(), QMargins(16, 16, 16, 16));
    }

    // The pieces together on a staff page, wide and narrow.
    void layoutPieces_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        QTest::addColumn<int>("fieldRows");
        QTest::newRow("wide") << 900 << true << 1;
        // The padding leaves 300 - 32 = 268. Two fields side by side would get (268 - 10) / 2 =
        // 129 each, which is too narrow, so the three fields take three rows. At 900 there are 868
        // to share, enough for all three in one.
        QTest::newRow("narrow") << 300 << false << 3;
    }
    void layoutPieces() {
        QFETCH(int, width);
        QFETCH(bool, sideBySide);
        QFETCH(int, fieldRows);
        QWidget page;
        page.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(staffPagePadding());
        column->setSpacing(14);

        auto* className = new TextField(u"Class"_s);
        className->setText(u"JS 1"_s);
        auto* term = new TextField(u"Term"_s);
        term->setText(u"First Term"_s);
        auto* session = new TextField(u"Session"_s);
        session->setText(u"2025/2026"_s);
        auto* fields = new StaffFieldRow({className, term, session});
        column->addWidget(fields);

        auto* retry = new InlineRetry(u"Could not load classes. Check your connection and try again."_s);
        column->addWidget(retry);

        auto* saveButton = new StaffButton(u"Save attendance"_s, u"save"_s);
        auto* exportButton = new StaffButton(u"Export records as CSV for the whole term"_s, u"download"_s, false);
        auto* pair = new StaffButtonPair(saveButton, exportButton);
        column->addWidget(pair);
        auto* busy = new StaffButton(u"Generating QR codes…"_s, u"qr_code_2"_s);
        busy->setBusy(true);
        // Being busy doesn't disable a StaffButton, so it is done separately; the check below that
        // the primary colour is gone from this button depends on it.
        busy->setEnabled(false);
        column->addWidget(busy);

        QList<QWidget*> cards;
        for (const QString& title : {u"Present"_s, u"Late"_s, u"Absent"_s}) {
            auto* card = new Card;
            card->contentLayout()->addWidget(Theme::label(title, TextStyle::TitleMedium));
            cards.append(card);
        }
        column->addWidget(new WideColumns(cards));

        auto* table = new WideTable(
            {WideCol{u"Student"_s, 3}, WideCol{u"Class"_s, 1, 90}, WideCol{u"Status"_s, 1, 110, Qt::AlignRight}});
        const QList<QStringList> rows = {{u"Adaeze Okafor"_s, u"JS 1"_s, u"Present"_s},
                                         {u"Chukwuemeka Adebayo-Okonkwo of the long name"_s, u"JS 1"_s, u"Late"_s}};
        for (const QStringList& row : rows) {
            auto* status = new WideText(row[2]);
            status->setAlignment(Qt::AlignRight);
            table->addRow({new WideText(row[0]), new WideText(row[1]), status});
        }
        table->setMinimumHeight(140);
        // The only item with a stretch factor, so the table takes up the height left over on the
        // page.
        column->addWidget(table, 1);

        page.resize(width, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Polled until the page's layout has settled, since the checks after it read positions
        // once without waiting. Wide, each button gets (868 - 10) / 2 = 429; narrow, the full 268.
        QTRY_COMPARE(saveButton->width(), sideBySide ? (pair->width() - StaffButtonPair::kGap) / 2 : pair->width());

        QCOMPARE(saveButton->y() == exportButton->y(), sideBySide);
        // Fields in one row share a top, so the number of different tops is the number of rows.
        QSet<int> rowTops;
        for (QWidget* field :
             {static_cast<QWidget*>(className), static_cast<QWidget*>(term), static_cast<QWidget*>(session)}) {
            rowTops.insert(field->y());
        }
        QCOMPARE(int(rowTops.size()), fieldRows);
        QCOMPARE(session->width() == fields->width(), fieldRows > 1);  // a last row of one spans the row
        QVERIFY(retry->isVisible());
        QCOMPARE(table->rowCount(), 2);
        // The cast relies on the cells being the WideText objects handed to addRow() above;
        // another widget in that place would make it undefined behaviour.
        QCOMPARE(static_cast<WideText*>(table->cell(1, 0))->isElided(), !sideBySide);  // the long name, narrow
        const ColorScheme& c = Theme::colors();
        // The row's tag goes into the file name, so the wide and narrow pictures don't overwrite
        // each other.
        const QImage picture = shot(&page, u"layout_"_s + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(!picture.isNull());
        QVERIFY(test::showsColor(picture, &page, saveButton, c.primary));  // filled
        QVERIFY(!test::showsColor(picture, &page, busy, c.primary));       // disabled while busy
        QVERIFY(busy->spinner()->isVisible());

        PullRefreshError error(u"Could not reach the server. Check your connection and try again."_s,
                               [] { return nothing(); });
        error.resize(width, 420);
        error.show();
        QVERIFY(QTest::qWaitForWindowExposed(&error));
        QVERIFY(!shot(&error, u"pull_refresh_error_"_s + QString::fromLatin1(QTest::currentDataTag())).isNull());
        QVERIFY(error.isVisible());
    }
};

}  // namespace zorvi

QTEST_MAIN(zorvi::TestStaffWidgets)
#include "tst_staff_widgets.moc"
