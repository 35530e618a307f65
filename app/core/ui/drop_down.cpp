#include "core/ui/drop_down.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QMouseEvent>
#include <QScreen>
#include <QStyledItemDelegate>
#include <algorithm>

#include "core/ui/icon_label.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

// The editor inside the outlined box. Its list uses a styled delegate: the menu-like one the style gives a
// plain combo box ignores the sheet's item rules, so the row the arrow keys are on went unmarked. The list
// opens under the whole box (the editor sits inside the box's padding, beside the arrow), at least as wide.
class DropDownCombo : public QComboBox {
public:
    explicit DropDownCombo(QWidget* parent) : QComboBox(parent) { setItemDelegate(new QStyledItemDelegate(this)); }

    void showPopup() override {
        QComboBox::showPopup();
        QWidget* popup = view()->window();
        const QWidget* box = parentWidget();
        if (!popup->isVisible() || !box)
            return;
        QRect at = popup->geometry();
        at.setWidth(std::max(at.width(), box->width()));
        at.moveLeft(box->mapToGlobal(QPoint(0, 0)).x());
        if (const QScreen* screen = box->screen()) {
            const QRect room = screen->availableGeometry();
            if (at.right() > room.right())
                at.moveRight(room.right());
            if (at.left() < room.left())
                at.moveLeft(room.left());
        }
        popup->setGeometry(at);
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

void DropDown::setHint(const QString& hint) {
    m_combo->setPlaceholderText(hint);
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
