/*
 * Collects one stock movement for one item and passes it on by signal, sending nothing itself. A
 * press on the button runs submit(), which has stockChangeFrom() check the typed texts against
 * m_item.currentQuantity, sets the sheet busy and emits changeRequested(). The receiver must
 * answer with finish(), the one place that takes the sheet out of busy again. finish() also
 * refreshes the count and m_countKnown, and these decide what the next press does.
 */
#include "shells/staff/screens/inventory/inventory_stock_sheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/ui/banner.h"
#include "core/ui/fit_scroll_area.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/text_area.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/staff/data/admin/inventory_rules.h"
#include "shells/staff/screens/inventory/inventory_kit.h"
#include "shells/staff/widgets/staff_button.h"

namespace zorvi {

using namespace Qt::StringLiterals;

InventoryStockSheet::InventoryStockSheet(QWidget* parent, Item item) : BottomSheet(parent), m_item(std::move(item)) {
    setObjectName(u"InventoryStockSheet"_s);
    setShowDragHandle(true);
    setDraggable(true);
    // Room for every field, the banner and the button; a short window scrolls the content.
    setHeightFraction(0.8);
    const QString title = m_item.mode == StockMode::Add ? u"Add stock"_s : u"Remove stock"_s;

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(12);
    QLabel* heading = Theme::label(title, TextStyle::TitleLarge);
    heading->setObjectName(u"sheetTitle"_s);
    column->addWidget(heading);
    QLabel* name = Theme::label(m_item.name, TextStyle::BodyLarge);
    name->setObjectName(u"sheetItemName"_s);
    name->setWordWrap(true);
    // Wraps a long name but caps it at two lines: with a line spacing of 20 the label is at most 2
    // * 20 + 2 = 42 pixels high.
    name->setMaximumHeight(2 * name->fontMetrics().lineSpacing() + 2);
    column->addWidget(name);
    m_current = Theme::label(u"Current: "_s + inventoryQuantityText(m_item.currentQuantity, m_item.unit),
                             TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    m_current->setObjectName(u"sheetCurrent"_s);
    column->addWidget(m_current);
    m_quantity = new TextField(u"Quantity"_s);
    m_quantity->setObjectName(u"stockQuantity"_s);
    // The point stays, so that 1.5 is refused as such rather than read as 15.
    static const QRegularExpression digitOrPoint(u"[0-9.]"_s);
    m_quantity->setAllowedCharacters(digitOrPoint);
    column->addWidget(m_quantity);
    m_performer = new TextField(u"Performed by"_s);
    m_performer->setObjectName(u"stockPerformer"_s);
    m_performer->setText(m_item.defaultPerformer);
    column->addWidget(m_performer);
    m_reason = new TextArea(u"Reason (optional)"_s, 2, 3);
    m_reason->setObjectName(u"stockReason"_s);
    column->addWidget(m_reason);
    m_error = new Banner(Banner::Kind::Error, QString());
    m_error->setObjectName(u"stockError"_s);
    m_error->hide();
    column->addWidget(m_error);
    m_submit = new StaffButton(title, QString(), true);
    m_submit->setObjectName(u"stockSubmit"_s);
    column->addWidget(m_submit);
    column->addStretch(1);
    contentLayout()->addWidget(new FitScrollArea(content));

    // Submitting a field moves the focus one field on, from quantity to performer to reason. In
    // this sheet only the button's click calls submit(), so finishing a field does not send a
    // half-filled form.
    connect(m_quantity, &TextField::submitted, this, [this] { m_performer->lineEdit()->setFocus(); });
    connect(m_performer, &TextField::submitted, this, [this] { m_reason->editor()->setFocus(); });
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
}

void InventoryStockSheet::open() {
    BottomSheet::open();
    m_quantity->lineEdit()->setFocus();
}

// The flag, the dismissal lock and the fields change together here. Setting m_busy alone would
// leave the sheet dismissible and the fields editable while a request is open.
void InventoryStockSheet::setBusy(bool busy) {
    m_busy = busy;
    // Escape, a click on the scrim and a drag of the handle leave the sheet open while its change is sent.
    setDismissible(!busy);
    m_quantity->setEnabled(!busy);
    m_performer->setEnabled(!busy);
    m_reason->setEnabled(!busy);
    m_submit->setBusy(busy);
    m_submit->setEnabled(!busy);
}

// No value clears and hides the banner. A value shows it, even when the text is empty.
void InventoryStockSheet::setError(const std::optional<QString>& error) {
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

void InventoryStockSheet::submit() {
    if (m_busy) {
        return;
    }
    // Without a known count a removal would be checked against a stale number, so the press asks
    // for the count and leaves the fields unchecked. The answer arrives through finish() as well,
    // and the typed change needs another press.
    if (!m_countKnown) {
        setBusy(true);
        setError(std::nullopt);
        Q_EMIT countRequested();
        return;
    }
    // The result holds either a refusal text or a finished StockChange, so std::get below cannot
    // fail once the refusal has been ruled out.
    const auto checked = stockChangeFrom(
        {m_item.mode, m_item.id, m_item.currentQuantity, m_quantity->text(), m_performer->text(), m_reason->text()});
    if (const QString* refusal = std::get_if<QString>(&checked)) {
        setError(*refusal);
        // Every check is on the quantity.
        focusToMend(m_quantity);
        return;
    }
    // Busy comes before the signal: a directly connected receiver may call finish() during the
    // emit, and setting busy afterwards would then lock the sheet for good.
    setBusy(true);
    setError(std::nullopt);
    Q_EMIT changeRequested(std::get<StockChange>(checked));
}

void InventoryStockSheet::finish(const StockChangeOutcome& outcome) {
    setBusy(false);
    if (outcome.kind == StockChangeOutcome::Kind::Done) {
        accept();
        return;
    }
    setError(outcome.message);
    // Example: the count was 12, a removal of 5 got no reply, and the server now reports 7. The
    // flag stays true and the next removal is checked against 7. Had no count come back, the flag
    // would turn false and the next press would ask for it.
    if (outcome.kind == StockChangeOutcome::Kind::Unknown) {
        m_countKnown = outcome.serverQuantity.has_value();
    }
    // The count read again after the change: the next check is against it.
    if (outcome.serverQuantity) {
        m_item.currentQuantity = *outcome.serverQuantity;
        m_current->setText(u"Current: "_s + inventoryQuantityText(m_item.currentQuantity, m_item.unit));
    }
}

}  // namespace zorvi
