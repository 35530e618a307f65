/*
 * Supplies the shared pieces of the exam pages: a scaffold with ways to leave and refresh, small
 * layout and text helpers, and a delegate for exam drop-down lists. The delegate measures and
 * paints with the same padding, marker widths and two-line limit, so the height reserved for an
 * entry fits the text drawn in it. Whether an entry's markers are ticked comes from the item roles
 * declared in the header.
 */
#include "shells/staff/screens/exams/exam_page.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "core/auth/router/router.h"
#include "core/format/text_format.h"
#include "core/ui/drop_down.h"
#include "core/ui/elided_label.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

constexpr int kEntryPadding = 12;
constexpr int kMarkerGap = 8;

class ExamEntryDelegate : public QStyledItemDelegate {
public:
    ExamEntryDelegate(DropDown* drop, bool markers) : QStyledItemDelegate(drop), m_drop(drop), m_markers(markers) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        // With the text removed, the style draws just the item's background and state; the wrapped
        // name and the markers are then painted over it by hand.
        plain.text.clear();
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, option.widget);
        const QRect area = option.rect.adjusted(kEntryPadding, 6, -kEntryPadding, -6);
        const QFontMetrics metrics(option.font);
        painter->save();
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::Text));
        const QRect text = area.adjusted(0, 0, -markersWidth(metrics), 0);
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                          elidedLines(index.data().toString(), option.font, text.width(), 2).join(u'\n'));
        if (m_markers) {
            // QRect::right() is the last pixel inside the rectangle, hence the 1 before the gap.
            int x = text.right() + 1 + kMarkerGap;
            for (const auto& [label, loaded] : {std::pair{u"Q"_s, index.data(kExamHasQuestionsRole).toBool()},
                                                std::pair{u"Essay"_s, index.data(kExamHasEssayRole).toBool()}}) {
                painter->setPen(loaded ? PaletteColors::kSuccess : PaletteColors::kCaution);
                const QString marker = (loaded ? u"✓ "_s : u"○ "_s) + label;
                painter->drawText(QRect(x, area.top(), markerWidth(metrics, label), area.height()), Qt::AlignCenter,
                                  marker);
                x += markerWidth(metrics, label) + kMarkerGap;
            }
        }
        painter->restore();
    }

    // As many lines as the entry needs in the list, as wide as the drop-down less a scroll bar.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QFontMetrics metrics(option.font);
        int listWidth = m_drop ? m_drop->width() : 480;
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        // Leaves room for the scroll bar, taken from the list itself when it is known and from the
        // application style otherwise.
        listWidth -= view ? view->verticalScrollBar()->sizeHint().width()
                          : QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // Has to subtract the same amounts as paint(), or the two could wrap a name differently.
        // The lower bound of 1 keeps the width positive in a very narrow drop-down.
        const int textWidth = std::max(1, listWidth - 2 * kEntryPadding - markersWidth(metrics));
        const int lines = std::max(1, int(elidedLines(index.data().toString(), option.font, textWidth, 2).size()));
        // With a line spacing of 18, two lines give 36 + 16 = 52, while one line gives 34 and is
        // raised to the minimum of 40.
        return {listWidth, std::max(lines * metrics.lineSpacing() + 16, 40)};
    }

private:
    // Measured with the tick whether or not the part is loaded, so markers keep their columns from
    // entry to entry; the 4 is slack around the text.
    static int markerWidth(const QFontMetrics& metrics, const QString& label) {
        return metrics.horizontalAdvance(u"✓ "_s + label) + 4;
    }
    int markersWidth(const QFontMetrics& metrics) const {
        // Three gaps: before "Q", between the two, and after "Essay". Marker widths of 20 and 50
        // reserve 20 + 50 + 24 = 94.
        return m_markers ? markerWidth(metrics, u"Q"_s) + markerWidth(metrics, u"Essay"_s) + 3 * kMarkerGap : 0;
    }

    QPointer<DropDown> m_drop;
    bool m_markers;
};

}  // namespace

PageScaffold* examPageScaffold(QWidget* page, const QString& title, PageScaffold::RefreshAction refresh) {
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scaffold = new PageScaffold(title, page);
    outer->addWidget(scaffold);
    scaffold->setBackButtonVisible(true);
    // Shared by the arrow and the Back key. The navigator is looked up at the time of use, and
    // nothing happens when there is none or no page to pop.
    const auto leave = [] {
        Navigator* navigator = rootNavigatorKey.currentNavigator();
        if (navigator && navigator->router()->canPop()) {
            navigator->router()->pop();
        }
    };
    QObject::connect(scaffold, &PageScaffold::backRequested, page, leave);
    auto* back = new QShortcut(QKeySequence(QKeySequence::Back), page);
    QObject::connect(back, &QShortcut::activated, page, leave);
    scaffold->setRefreshAction(std::move(refresh), u"Refresh"_s);
    return scaffold;
}

// Returns a widget without a parent, so the caller must place it in a layout or own it; the layout
// handed out through the pointer belongs to that widget.
QWidget* examColumn(QVBoxLayout** layout, int spacing) {
    auto* widget = new QWidget;
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return widget;
}

QLabel* examHelpText(const QString& text) {
    QLabel* label = Theme::label(text, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    label->setWordWrap(true);
    return label;
}

QString examRealText(double value) {
    return jsonValueAsText(Json(value));
}

void showExamEntriesOnTwoLines(DropDown* drop, bool markers) {
    // setItemDelegate() does not take ownership; the delegate is freed with the drop-down, which
    // its constructor makes its parent.
    drop->comboBox()->setItemDelegate(new ExamEntryDelegate(drop, markers));
    drop->setListFieldWide(true);
}

void examClearLayout(QVBoxLayout* layout) {
    // takeAt() hands the item over to the caller, so it is deleted here at once, while its widget
    // is hidden now and deleted later by the event loop.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

}  // namespace zorvi
