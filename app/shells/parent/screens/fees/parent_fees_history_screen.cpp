/*
 * Lists the selected child's recorded payments under their sum. ChildLoaderTab follows the history
 * loader and uses the static content function to draw a loaded list, which becomes either a
 * message or a column of cards. The cards hold copies of the texts as labels, so a changed list is
 * shown by building the content again.
 */
#include "shells/parent/screens/fees/parent_fees_history_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include "core/ui/card.h"
#include "core/ui/icon_label.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/parent/data/parent_providers.h"
#include "shells/parent/screens/parent_screen_text.h"
#include "shells/parent/widgets/parent_ui.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The sum is taken from the same list that content turns into cards, so the two match: payments of
// 15000 and 5000 give 20000. No total is read from the server here.
QWidget* totalStrip(const QList<FeePayment>& payments) {
    double total = 0;
    for (const FeePayment& payment : payments) {
        total += payment.amountPaid;
    }
    auto* strip = new Card(Card::Style::Filled);
    strip->setObjectName(u"historyTotal"_s);
    strip->setBackground(PaletteColors::kSuccessFill);
    strip->setPadding(14);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new IconLabel(u"receipt_long"_s, PaletteColors::kSuccess, 22));
    row->addWidget(Theme::label(u"Total recorded"_s, TextStyle::TitleSmall, PaletteColors::kSuccessStrong), 1);
    QLabel* amount = Theme::label(formatNaira(total), TextStyle::TitleMedium, PaletteColors::kSuccessStrong);
    amount->setObjectName(u"historyTotalAmount"_s);
    row->addWidget(amount);
    strip->contentLayout()->addLayout(row);
    return strip;
}

QWidget* paymentCard(const FeePayment& payment) {
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new IconLabel(u"check_circle"_s, PaletteColors::kSuccess, 24), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* amount = Theme::label(formatNaira(payment.amountPaid), TextStyle::TitleMedium, PaletteColors::kInk);
    amount->setObjectName(u"paymentAmount"_s);
    texts->addWidget(amount);
    // Date, method and purpose keep this order. A missing one becomes an empty string and is
    // dropped, which avoids a stray separator: with the method "Cash" and no purpose, the line is
    // the date, one dot and "Cash".
    QStringList details;
    for (const QString& part : {prettyDate(payment.paymentDate), payment.paymentMethod.value_or(QString()),
                                payment.paymentPurpose.value_or(QString())}) {
        if (!part.isEmpty()) {
            details.append(part);
        }
    }
    QLabel* line = Theme::label(details.join(u" · "_s), TextStyle::BodySmall, PaletteColors::kInkMuted);
    line->setObjectName(u"paymentDetails"_s);
    line->setWordWrap(true);
    texts->addWidget(line);
    // A payment without a receipt number has no receipt line, so its card is shorter.
    if (payment.receiptNumber) {
        QLabel* receipt =
            Theme::label(u"Receipt "_s + *payment.receiptNumber, TextStyle::LabelSmall, PaletteColors::kInkMuted);
        receipt->setObjectName(u"paymentReceipt"_s);
        texts->addWidget(receipt);
    }
    row->addLayout(texts, 1);
    return new ParentCard(body);
}

}  // namespace

ParentFeesHistoryScreen::ParentFeesHistoryScreen(ProviderContainer& container, QWidget* parent)
    : ChildLoaderTab(container, u"receipt_long"_s, parent) {
    setObjectName(u"ParentFeesHistoryScreen"_s);
    follow(childFeeHistoryProvider, &ParentFeesHistoryScreen::content);
}

QWidget* ParentFeesHistoryScreen::content(const QList<FeePayment>& payments) {
    // Returning here keeps a zero total from standing over an empty list.
    if (payments.isEmpty()) {
        return scrollableMessage(u"receipt_long"_s, u"No payments recorded yet."_s);
    }
    // The total must be the first card. The payments follow in the order of the list; nothing here
    // sorts them, so newest first depends on the loader.
    QList<QWidget*> cards{totalStrip(payments)};
    for (const FeePayment& payment : payments) {
        cards.append(paymentCard(payment));
    }
    return cardColumn(cards);
}

}  // namespace zorvi
