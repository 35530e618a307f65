/*
 * Wraps a one-line or multi-line editor and keeps it in step with a value held elsewhere, read
 * through one callback and written through another. Edits flow out through edited(); the value
 * flows back through setShown(), on refresh() or when the editor loses focus. Exactly one of
 * m_line and m_area is set, for the life of the cell.
 */
#include "shells/staff/screens/assessment/draft_text_cell.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/ui/text_area.h"
#include "core/ui/text_field.h"

namespace zorvi {

DraftTextCell::DraftTextCell(const QString& label, ValueFn value, ChangeFn onChange, int lines, QWidget* parent)
    : QWidget(parent), m_value(std::move(value)), m_onChange(std::move(onChange)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (lines > 1) {
        m_area = new TextArea(label, 1, lines, this);
        layout->addWidget(m_area);
        // The filter sits on the inner editor because that widget, not the cell, gets the focus
        // events.
        m_area->editor()->installEventFilter(this);
        connect(m_area, &TextArea::textChanged, this, &DraftTextCell::edited);
    } else {
        m_line = new TextField(label, {}, this);
        layout->addWidget(m_line);
        m_line->lineEdit()->installEventFilter(this);
        connect(m_line, &TextField::textChanged, this, &DraftTextCell::edited);
    }
    // Calls the value callback during construction, so what it reads must already exist.
    setShown(m_value());
}

FieldFrame* DraftTextCell::frame() const {
    return m_line ? static_cast<FieldFrame*>(m_line) : static_cast<FieldFrame*>(m_area);
}

void DraftTextCell::setHint(const QString& hint) {
    m_line ? m_line->setHint(hint) : m_area->setHint(hint);
}

void DraftTextCell::setAllowedCharacters(const QRegularExpression& characterClass) {
    if (m_line) {
        m_line->setAllowedCharacters(characterClass);
    }
}

QString DraftTextCell::text() const {
    return m_line ? m_line->text() : m_area->text();
}

void DraftTextCell::refresh() {
    const QWidget* editor = m_line ? static_cast<QWidget*>(m_line->lineEdit()) : m_area->editor();
    if (!editor->hasFocus()) {
        setShown(m_value());
    }
}

void DraftTextCell::setShown(const QString& text) {
    if (text == this->text()) {
        return;
    }
    // Marks the change as the cell's own, so that a textChanged raised by setText is not reported
    // back as typing.
    m_updating = true;
    m_line ? m_line->setText(text) : m_area->setText(text);
    m_updating = false;
}

void DraftTextCell::edited(const QString& text) {
    if (!m_updating) {
        m_onChange(text);
    }
}

bool DraftTextCell::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // If "5." was typed and the value callback now gives "5", the field changes to "5" here.
        setShown(m_value());
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zorvi
