/*
 * Builds a dialog around one of two inputs, chosen by minLines, and returns what was typed.
 * prompt() creates the dialog and waits on showModal(); the confirm button runs tryConfirm(),
 * which stores the trimmed text in m_value and then accepts, and the accepted handler copies it
 * out. The constructor sets exactly one of m_field and m_area, and input(), text() and open() test
 * m_area to pick the right one.
 */
#include "core/ui/text_prompt_dialog.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/ui/text_area.h"
#include "core/ui/text_field.h"

namespace zorvi {

TextPromptDialog::TextPromptDialog(QWidget* parent, const QString& title, const QString& message, const QString& hint,
                                   const QString& confirmLabel, bool destructive, int minLines)
    : AlertDialog(parent, title, message) {
    // A minLines of 3 gives an area created with 3 and 5; 1, 0 or a negative number gives the
    // one-line field.
    if (minLines > 1) {
        m_area = new TextArea(QString(), minLines, minLines + 2, panel());
        m_area->setHint(hint);
        contentLayout()->addWidget(m_area);
        connect(m_area, &TextArea::textChanged, this, [this] { m_area->setErrorText({}); });
    } else {
        m_field = new TextField(QString(), hint, panel());
        contentLayout()->addWidget(m_field);
        // Enter in the field confirms through the default button.
        connect(m_field, &TextField::textChanged, this, [this] { m_field->setErrorText({}); });
    }
    addAction(tr("Cancel"), QDialog::Rejected);
    Button* confirm = addButton(confirmLabel, destructive ? Button::Variant::Danger : Button::Variant::Filled);
    // The button runs the check instead of closing with a result as "Cancel" does, so a blank text
    // can keep the dialog open.
    connect(confirm, &QPushButton::clicked, this, &TextPromptDialog::tryConfirm);
    setPanelWidth(320, 480);
}

FieldFrame* TextPromptDialog::input() const {
    // The cast gives both branches a common type; the two pointer types do not convert to each
    // other.
    return m_area ? static_cast<FieldFrame*>(m_area) : m_field;
}

QString TextPromptDialog::text() const {
    return m_area ? m_area->text() : m_field->text();
}

void TextPromptDialog::open() {
    AlertDialog::open();
    if (m_area) {
        m_area->editor()->setFocus(Qt::OtherFocusReason);
    } else {
        m_field->lineEdit()->setFocus(Qt::OtherFocusReason);
    }
}

void TextPromptDialog::tryConfirm() {
    const QString trimmed = text().trimmed();
    if (trimmed.isEmpty()) {
        input()->setErrorText(tr("Required"));
        relayout();
        return;
    }
    // Set before accept(), since the accepted handler in prompt() reads value().
    m_value = trimmed;
    accept();
}

QCoro::Task<std::optional<QString>> TextPromptDialog::prompt(QWidget* parent, QString title, QString message,
                                                             QString hint, QString confirmLabel, bool destructive,
                                                             int minLines) {
    auto* dialog = new TextPromptDialog(parent, title, message, hint, confirmLabel, destructive, minLines);
    // The dialog is deleted later, after the result is in: read the value before that.
    QString value;
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, &value] { value = dialog->value(); });
    const int result = co_await showModal(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return value;
}

}  // namespace zorvi
