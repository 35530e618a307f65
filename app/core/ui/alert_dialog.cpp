/*
 * Builds a modal panel as one column (icon, title, text, the caller's content, buttons) and works
 * out its place within the area it covers. A button from addAction() ends the dialog through
 * done() with its own number, and confirm() and inform() add such buttons and then wait on
 * showModal(). Empty parts are hidden, not removed, so the setters can bring them back later.
 */
#include "core/ui/alert_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/icon_label.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

AlertDialog::AlertDialog(QWidget* parent, const QString& title, const QString& text) : ModalOverlay(parent) {
    const ColorScheme& c = Theme::colors();
    setPanelShape(c.surfaceContainerHigh, Theme::kCornerExtraLarge, Theme::kCornerExtraLarge);
    auto* column = new QVBoxLayout(panel());
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(16);
    m_icon = new IconLabel(QString(), c.secondary, 24, panel());
    m_icon->hide();
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_title = Theme::label(title, TextStyle::HeadlineSmall, c.onSurface, panel());
    m_title->setVisible(!title.isEmpty());
    column->addWidget(m_title);
    m_text = Theme::label(text, TextStyle::BodyMedium, c.onSurfaceVariant, panel());
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setVisible(!text.isEmpty());
    column->addWidget(m_text);
    m_content = new QVBoxLayout;
    m_content->setSpacing(12);
    column->addLayout(m_content);
    m_actionRow = new QHBoxLayout;
    m_actionRow->setSpacing(8);
    // The stretch comes first and takes the spare width, so buttons added after it line up at the
    // right in the order of the calls.
    m_actionRow->addStretch(1);
    column->addSpacing(4);
    column->addLayout(m_actionRow);
    setAccessibleName(title);
}

void AlertDialog::setTitle(const QString& title) {
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
    setAccessibleName(title);
}

QString AlertDialog::title() const {
    return m_title->text();
}

void AlertDialog::setText(const QString& text) {
    m_text->setText(text);
    m_text->setVisible(!text.isEmpty());
    // A new text can wrap to a different number of lines, so the panel has to be measured again.
    relayout();
}

QString AlertDialog::text() const {
    return m_text->text();
}

void AlertDialog::setIconName(const QString& name) {
    m_icon->setIconName(name);
    m_icon->setVisible(!name.isEmpty());
    m_title->setAlignment(name.isEmpty() ? Qt::AlignLeft : Qt::AlignHCenter);
}

Button* AlertDialog::addButton(const QString& label, Button::Variant variant) {
    auto* button = new Button(label, variant, panel());
    // Danger counts here as well as Filled, so in a destructive confirm() the default is the
    // confirm button, not "Cancel".
    if (variant != Button::Variant::Text)
        button->setDefault(true);
    m_actionRow->addWidget(button);
    m_actions.append(button);
    return button;
}

Button* AlertDialog::addAction(const QString& label, int result, Button::Variant variant) {
    Button* button = addButton(label, variant);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    return button;
}

Button* AlertDialog::action(const QString& label) const {
    // Compares with the text the button has now, which may differ from the label it was added
    // with. Of two equal labels the one added first is found.
    for (Button* b : m_actions) {
        if (b->text() == label)
            return b;
    }
    return nullptr;
}

void AlertDialog::setPanelWidth(int minimum, int maximum) {
    m_minWidth = minimum;
    m_maxWidth = maximum;
    relayout();
}

QRect AlertDialog::panelGeometry(const QRect& area) const {
    const int margin = 24;
    const int available = std::max(0, area.width() - 2 * margin);
    const int hint = panel()->sizeHint().width();
    // The inner max keeps the clamp valid when the maximum is set below the minimum. With the
    // default bounds, a hint of 700 becomes 560, and in an area 400 wide it is cut to the 352 left
    // between the margins; the area wins even over the minimum width.
    const int w = std::min(available, std::clamp(hint, m_minWidth, std::max(m_minWidth, m_maxWidth)));
    const QLayout* layout = panel()->layout();
    // Wrapped text grows taller as the panel gets narrower, so the height is asked for at the
    // width just chosen, and is not allowed below the layout's own minimum.
    const int wanted =
        std::max(layout->hasHeightForWidth() ? layout->totalHeightForWidth(w) : layout->sizeHint().height(),
                 layout->totalMinimumSize().height());
    // An area 500 high limits a wanted 600 to 452. One only 40 high gives -8, which the return
    // turns into 0.
    const int h = std::min(wanted, area.height() - 2 * margin);
    return {area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2, w, std::max(0, h)};
}

QCoro::Task<bool> AlertDialog::confirm(QWidget* parent, QString title, QString text, QString confirmLabel,
                                       bool destructive) {
    auto* dialog = new AlertDialog(parent, title, text);
    // Added first to stand left of the confirm button, and left as a Text button so that it does
    // not become the default.
    dialog->addAction(tr("Cancel"), QDialog::Rejected);
    dialog->addAction(confirmLabel, QDialog::Accepted, destructive ? Button::Variant::Danger : Button::Variant::Filled);
    const int result = co_await showModal(dialog);
    co_return result == QDialog::Accepted;
}

QCoro::Task<> AlertDialog::inform(QWidget* parent, QString title, QString text, QString closeLabel) {
    auto* dialog = new AlertDialog(parent, title, text);
    // The result is not looked at, so the button and any other way of closing end the wait alike.
    dialog->addAction(closeLabel, QDialog::Rejected);
    co_await showModal(dialog);
}

}  // namespace zorvi
