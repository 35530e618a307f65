#include "core/ui/drop_down.h"

#include <QComboBox>
#include <QMouseEvent>

#include "core/ui/icon_label.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

DropDown::DropDown(const QString& label, const QStringList& items, QWidget* parent) : FieldFrame(label, parent) {
    m_combo = new QComboBox(this);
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
