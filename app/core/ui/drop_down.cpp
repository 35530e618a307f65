#include "core/ui/drop_down.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

#include "core/ui/icon_label.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

// The editor inside the outlined box. Its list uses a styled delegate: the menu-like one the style gives a
// plain combo box ignores the sheet's item rules, so the row the arrow keys are on went unmarked. The list
// opens under the whole box (the editor sits inside the box's padding, beside the arrow), at least as wide.
//
// A choice longer than the box ends in "…" (never cut in the middle, as a plain combo box's list does), with the
// whole text as the tooltip.
class DropDownCombo : public QComboBox {
public:
    explicit DropDownCombo(QWidget* parent) : QComboBox(parent) {
        setItemDelegate(new QStyledItemDelegate(this));
        view()->setTextElideMode(Qt::ElideRight);
        connect(this, &QComboBox::currentIndexChanged, this, [this] { updateToolTip(); });
    }

    // Where the chosen text is drawn, and that text as it fits there.
    QRect textRect() const {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        return style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
            .adjusted(1, 0, -1, 0);
    }
    QString shownText(const QString& text) const {
        return fontMetrics().elidedText(text, Qt::ElideRight, textRect().width());
    }

    // Sized to its contents, the box holds its widest choice whole: Qt measures the choices' ink, narrower than
    // the advance that textRect() must hold.
    QSize sizeHint() const override {
        QSize size = QComboBox::sizeHint();
        if (sizeAdjustPolicy() != AdjustToContents)
            return size;
        const QFontMetricsF metrics(font());
        int widest = 0;
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, int(std::ceil(metrics.horizontalAdvance(itemText(i)))));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.rect = QRect(QPoint(0, 0), size);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        size.setWidth(std::max(size.width(), widest + size.width() - field.width() + 2));
        return size;
    }

    void setMaxPopupHeight(int pixels) { m_maxPopupHeight = std::max(0, pixels); }
    // The list is as wide as the box, not as the longest choice.
    bool fieldWide = false;

    void showPopup() override {
        // The style sizes the list to hold every row, bounded by the list window's greatest size; capping it there
        // (rather than shrinking the open list) keeps its scroll arrows in their own strips, off the rows.
        QWidget* popup = view()->window();
        popup->setMaximumHeight(m_maxPopupHeight > 0 ? m_maxPopupHeight : QWIDGETSIZE_MAX);
        QComboBox::showPopup();
        // The scroll arrows' strips take the list's colour: in the page's colour an arrow looks drawn on the page,
        // over the text the list covers.
        for (QWidget* strip : popup->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (strip == view())
                continue;
            QPalette fill = strip->palette();
            fill.setColor(QPalette::Window, Theme::colors().surfaceContainer);
            strip->setPalette(fill);
        }
        const QWidget* box = parentWidget();
        if (!popup->isVisible() || !box)
            return;
        QRect at = popup->geometry();
        at.setWidth(fieldWide ? box->width() : std::max(at.width(), box->width()));
        at.moveLeft(box->mapToGlobal(QPoint(0, 0)).x());
        const QRect boxAt(box->mapToGlobal(QPoint(0, 0)), box->size());
        const QScreen* screen = box->screen();
        const QRect room = screen ? screen->availableGeometry() : QRect();
        // The style lays the whole list out; a capped one goes under the box, or above it without room below.
        if (m_maxPopupHeight > 0 && at.height() >= m_maxPopupHeight) {
            at.moveTop(boxAt.bottom() + 1);
            if (screen && at.bottom() > room.bottom() && boxAt.top() - room.top() > room.bottom() - boxAt.bottom())
                at.moveBottom(boxAt.top() - 1);
        }
        if (screen) {
            if (at.right() > room.right())
                at.moveRight(room.right());
            if (at.left() < room.left())
                at.moveLeft(room.left());
            if (m_maxPopupHeight > 0)
                at = at.intersected(room);
        }
        popup->setGeometry(at);
        view()->scrollTo(view()->currentIndex());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        if (currentIndex() < 0 && !placeholderText().isEmpty()) {
            option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
            option.currentText = placeholderText();
        }
        option.currentText = shownText(option.currentText);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }

    void resizeEvent(QResizeEvent* event) override {
        QComboBox::resizeEvent(event);
        updateToolTip();
    }

private:
    int m_maxPopupHeight = 0;

    void updateToolTip() {
        const QString text = currentText();
        setToolTip(shownText(text) != text ? text : QString());
    }
};

}  // namespace

DropDown::DropDown(const QString& label, const QStringList& items, QWidget* parent) : FieldFrame(label, parent) {
    m_combo = new DropDownCombo(this);
    m_combo->setFont(Theme::bodyLarge());
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(6);
    m_combo->setMinimumHeight(36);
    setEditor(m_combo);
    addTrailingIcon(u"arrow_drop_down"_s);
    setItems(items);
    connect(m_combo, &QComboBox::activated, this,
            [this](int index) { Q_EMIT activated(index, m_combo->itemText(index)); });
    connect(m_combo, &QComboBox::currentIndexChanged, this,
            [this](int index) { Q_EMIT currentChanged(index, index < 0 ? QString() : m_combo->itemText(index)); });
}

void DropDown::setItems(const QStringList& items) {
    const QSignalBlocker block(m_combo);
    m_combo->clear();
    m_combo->addItems(items);
    // A long item, cut in the list, shows whole as the row's tooltip.
    for (int i = 0; i < items.size(); ++i)
        m_combo->setItemData(i, items.at(i), Qt::ToolTipRole);
    m_combo->setCurrentIndex(-1);
}

QStringList DropDown::items() const {
    QStringList result;
    for (int i = 0; i < m_combo->count(); ++i)
        result.append(m_combo->itemText(i));
    return result;
}

void DropDown::setCurrentText(const QString& text) {
    m_combo->setCurrentIndex(m_combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

QString DropDown::currentText() const {
    return m_combo->currentIndex() < 0 ? QString() : m_combo->currentText();
}

int DropDown::currentIndex() const {
    return m_combo->currentIndex();
}

void DropDown::setCurrentIndex(int index) {
    m_combo->setCurrentIndex(index >= 0 && index < m_combo->count() ? index : -1);
}

void DropDown::fitWidthToItems() {
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setSizePolicy(QSizePolicy::Fixed, sizePolicy().verticalPolicy());
}

void DropDown::setListFieldWide(bool fieldWide) {
    static_cast<DropDownCombo*>(m_combo)->fieldWide = fieldWide;
}

void DropDown::setHint(const QString& hint) {
    m_combo->setPlaceholderText(hint);
}

void DropDown::setMaxPopupHeight(int pixels) {
    static_cast<DropDownCombo*>(m_combo)->setMaxPopupHeight(pixels);
}

void DropDown::mousePressEvent(QMouseEvent* event) {
    if (isEnabled() && event->button() == Qt::LeftButton) {
        m_combo->setFocus(Qt::MouseFocusReason);
        m_combo->showPopup();
        event->accept();
        return;
    }
    FieldFrame::mousePressEvent(event);
}

}  // namespace zorvi
