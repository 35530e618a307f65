#include "core/ui/text_prompt_dialog.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "core/ui/text_field.h"

namespace zorvi {

TextPromptDialog::TextPromptDialog(QWidget* parent, const QString& title, const QString& message, const QString& hint,
                                   const QString& confirmLabel, bool destructive)
    : AlertDialog(parent, title, message) {
    m_field = new TextField(QString(), hint, panel());
    contentLayout()->addWidget(m_field);
    addAction(tr("Cancel"), QDialog::Rejected);
    Button* confirm = addButton(confirmLabel, destructive ? Button::Variant::Danger : Button::Variant::Filled);
    connect(confirm, &QPushButton::clicked, this, &TextPromptDialog::tryConfirm);
    connect(m_field, &TextField::textChanged, this, [this] { m_field->setErrorText({}); });
    // Enter in the field confirms through the default button.
    setPanelWidth(320, 480);
}

void TextPromptDialog::open() {
    AlertDialog::open();
    m_field->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void TextPromptDialog::tryConfirm() {
    const QString text = m_field->text().trimmed();
    if (text.isEmpty()) {
        m_field->setErrorText(tr("Required"));
        relayout();
        return;
    }
    m_value = text;
    accept();
}

QCoro::Task<std::optional<QString>> TextPromptDialog::prompt(QWidget* parent, QString title, QString message,
                                                             QString hint, QString confirmLabel, bool destructive) {
    auto* dialog = new TextPromptDialog(parent, title, message, hint, confirmLabel, destructive);
    // The dialog is deleted later, after the result is in: read the value before that.
    QString value;
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, &value] { value = dialog->value(); });
    const int result = co_await showModal(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return value;
}

}  // namespace zorvi
