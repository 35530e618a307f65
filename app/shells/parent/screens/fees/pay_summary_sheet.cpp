/*
 * Builds a bottom sheet that sums up a payment in a two-column grid, lets the parent pick a
 * purpose and reports that purpose when the continue button is clicked. The child and the amount
 * are only read while the sheet is built, so later changes to them don't reach it. The sheet
 * starts no payment itself; whoever opened it acts on the signal or the accepted result.
 */
#include "shells/parent/screens/fees/pay_summary_sheet.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/button.h"
#include "core/ui/drop_down.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/parent/data/fee_pay_rules.h"
#include "shells/parent/data/parent_models.h"
#include "shells/parent/widgets/parent_ui.h"

namespace zorvi {

using namespace Qt::StringLiterals;

PaySummarySheet::PaySummarySheet(const Child& child, double amount, QWidget* parent) : BottomSheet(parent) {
    setObjectName(u"PaySummarySheet"_s);
    setShowDragHandle(true);
    QVBoxLayout* column = contentLayout();
    column->setSpacing(12);
    column->addWidget(Theme::label(u"Confirm payment"_s, TextStyle::TitleLarge));

    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(16);
    rows->setVerticalSpacing(8);
    rows->setColumnStretch(1, 1);
    const auto addRow = [rows](const QString& label, const QString& value) {
        // Read once for both cells: adding the label already raises rowCount(), so a second call
        // would put the value one row lower.
        const int row = rows->rowCount();
        rows->addWidget(Theme::label(label, TextStyle::BodyMedium, PaletteColors::kInkMuted), row, 0);
        QLabel* shown = Theme::label(value, TextStyle::BodyMedium, PaletteColors::kInk);
        shown->setWordWrap(true);
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rows->addWidget(shown, row, 1);
    };
    addRow(u"Student"_s, child.name);
    if (!child.className.isEmpty()) {
        addRow(u"Class"_s, child.className);
    }
    addRow(u"Amount"_s, formatNaira(amount));
    addRow(u"Payment method"_s, u"Online (Paystack)"_s);
    addRow(u"Date & time"_s, u"Recorded automatically once Paystack confirms"_s);
    column->addLayout(rows);

    m_purpose = new DropDown(u"Payment purpose"_s, paymentPurposes());
    m_purpose->setObjectName(u"purposePicker"_s);
    m_purpose->setCurrentIndex(0);
    column->addWidget(m_purpose);

    m_continue = new Button(u"lock"_s, u"Continue to Paystack"_s, Button::Variant::Filled);
    m_continue->setObjectName(u"continueButton"_s);
    // The purpose goes out before accept() closes the sheet, so a directly connected receiver has
    // it before the sheet reports its end.
    connect(m_continue, &QPushButton::clicked, this, [this] {
        Q_EMIT confirmed(purpose());
        accept();
    });
    column->addWidget(m_continue);
}

// The picker's current text, not an index, so the wording in paymentPurposes() is what receivers
// get.
QString PaySummarySheet::purpose() const {
    return m_purpose->currentText();
}

}  // namespace zorvi
