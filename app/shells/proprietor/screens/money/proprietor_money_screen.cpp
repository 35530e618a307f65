/*
 * Builds the fees page from one FeesSummary: a term banner and four list sections for classes,
 * outstanding balances, payment methods and recent payments. Each section goes through
 * moneySection, which takes the list, a function that makes one row and the text for an empty
 * list. Three of the row functions assemble a left and a right layout and pass them to moneyRow,
 * while the class row builds its own card because it may carry a progress bar. The constructor
 * connects feesPage to the fees provider through the base class's follow.
 */
#include "shells/proprietor/screens/money/proprietor_money_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/ui/linear_progress.h"
#include "core/ui/theme.h"
#include "shells/proprietor/data/proprietor_figures.h"
#include "shells/proprietor/data/proprietor_providers.h"
#include "shells/proprietor/widgets/proprietor_kit.h"
#include "shells/proprietor/widgets/proprietor_report_view.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using namespace zorvi::proprietor;

namespace {

// A class without fees gets a grey of its own, which keeps it apart from one that collects badly.
// Bad shares the final return with values outside the enum.
QColor collectionColor(CollectionBand band) {
    switch (band) {
        case CollectionBand::NoFeesSet:
            return PaletteColors::kInkDisabled;
        case CollectionBand::Good:
            return ProprietorColors::kGood;
        case CollectionBand::Warning:
            return ProprietorColors::kWarning;
        case CollectionBand::Bad:
            break;
    }
    return ProprietorColors::kBad;
}

// Makes one of two shapes, chosen by the band. Without fees the card is a single line with the
// class name and "No fees set"; otherwise it has the percentage, a bar and the amounts below. Both
// shapes name the right-hand label "collectionFigure", so a lookup works either way.
InfoCard* classCollectionRow(const ClassCollection& row) {
    auto* card = new InfoCard(14);
    card->setObjectName(u"ClassCollectionRow"_s);
    const CollectionBand band = collectionBand(row);
    const QColor color = collectionColor(band);
    // Kept as a dynamic property so that the band's colour can be read from the card itself,
    // without going through its child widgets.
    card->setProperty("bandColor", color);
    auto* first = new QHBoxLayout;
    first->addWidget(weightedLabel(row.className, TextStyle::TitleSmall, PaletteColors::kInk, QFont::DemiBold), 1);
    if (band == CollectionBand::NoFeesSet) {
        first->addWidget(weightedLabel(u"No fees set"_s, TextStyle::BodySmall, PaletteColors::kInkDisabled,
                                       QFont::Normal, u"collectionFigure"_s));
        // Both paths must add this layout to the card, since that is what gives its labels a
        // parent and an owner.
        card->contentLayout()->addLayout(first);
        return card;
    }
    first->addWidget(
        weightedLabel(wholePercentText(row.percent), TextStyle::TitleSmall, color, QFont::Bold, u"collectionFigure"_s));
    card->contentLayout()->addLayout(first);
    auto* bar = new LinearProgress;
    bar->setObjectName(u"collectionBar"_s);
    bar->setColor(color);
    // The bar and the figure above it use the same percentage, so the two agree; the amounts below
    // are not used to work it out.
    bar->setValue(percentShare(row.percent));
    card->contentLayout()->addWidget(bar);
    card->contentLayout()->addWidget(weightedLabel(formatNaira(row.collected) + u" of "_s + formatNaira(row.expected),
                                                   TextStyle::BodySmall, PaletteColors::kInkMuted, QFont::Normal,
                                                   u"collectionAmounts"_s));
    return card;
}

// A row: texts at the left filling it, the amount column at the right.
InfoCard* moneyRow(const QString& name, QLayout* left, QLayout* right) {
    // Both layouts must come without a parent, as addLayout takes them over; their widgets become
    // children of the card when the finished row is added to it. Only the left side stretches, so
    // the right column keeps its natural width.
    auto* card = new InfoCard(14);
    card->setObjectName(name);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addLayout(left, 1);
    row->addLayout(right);
    card->contentLayout()->addLayout(row);
    return card;
}

// The balance is red for each student listed, whatever its size; no band is worked out here.
InfoCard* outstandingRow(const OutstandingStudent& student) {
    auto* left = new QVBoxLayout;
    left->addWidget(weightedLabel(student.name, TextStyle::TitleSmall, PaletteColors::kInk, QFont::DemiBold));
    left->addWidget(weightedLabel(student.className, TextStyle::BodySmall, PaletteColors::kInkMuted, QFont::Normal));
    auto* right = new QVBoxLayout;
    right->addWidget(weightedLabel(formatNaira(student.balance), TextStyle::TitleSmall, ProprietorColors::kBad,
                                   QFont::Bold, u"balance"_s));
    return moneyRow(u"OutstandingRow"_s, left, right);
}

InfoCard* methodRow(const MethodTotal& method) {
    auto* left = new QVBoxLayout;
    left->addWidget(weightedLabel(method.method, TextStyle::TitleSmall, PaletteColors::kInk, QFont::DemiBold));
    // Horizontal, unlike the right side of the other rows, so the count stands beside the total.
    // moneyRow accepts either kind because it takes a plain QLayout.
    auto* right = new QHBoxLayout;
    right->setSpacing(12);
    right->addWidget(weightedLabel(QString::number(method.count), TextStyle::BodyMedium, PaletteColors::kInkMuted,
                                   QFont::Normal, u"methodCount"_s));
    right->addWidget(
        weightedLabel(formatNaira(method.total), TextStyle::TitleSmall, PaletteColors::kInk, QFont::Bold, u"total"_s));
    return moneyRow(u"MethodRow"_s, left, right);
}

InfoCard* recentPaymentRow(const RecentPayment& payment) {
    auto* left = new QVBoxLayout;
    left->addWidget(weightedLabel(payment.studentName, TextStyle::TitleSmall, PaletteColors::kInk, QFont::DemiBold));
    // The separator is added only together with a payment method. Class "Basic 4" paid by "Cash"
    // reads "Basic 4 · Cash", and without a method it is just "Basic 4".
    const QString detail =
        payment.paymentMethod ? QString(payment.className + u" · "_s + *payment.paymentMethod) : payment.className;
    left->addWidget(
        weightedLabel(detail, TextStyle::BodySmall, PaletteColors::kInkMuted, QFont::Normal, u"paymentDetail"_s));
    auto* right = new QVBoxLayout;
    QLabel* amount = weightedLabel(formatNaira(payment.amountPaid), TextStyle::TitleSmall, PaletteColors::kInk,
                                   QFont::Bold, u"amount"_s);
    // The column is as wide as the wider of amount and date, so both are right-aligned to end on
    // the same edge.
    amount->setAlignment(Qt::AlignRight);
    right->addWidget(amount);
    QLabel* date =
        weightedLabel(payment.paymentDate, TextStyle::LabelSmall, PaletteColors::kInkDisabled, QFont::Normal);
    date->setAlignment(Qt::AlignRight);
    right->addWidget(date);
    return moneyRow(u"RecentPaymentRow"_s, left, right);
}

// A heading and one row per entry, in the server's order; the empty box when there is none.
template <typename T, typename Row>
void moneySection(QVBoxLayout* column, const QString& heading, const QList<T>& entries, Row row, const QString& empty) {
    // The heading goes in before the list is tested, so an empty section stays on the page with
    // its explanation.
    column->addWidget(sectionLabel(heading));
    if (entries.isEmpty()) {
        column->addWidget(emptyBox(empty));
        return;
    }
    for (const T& entry : entries) {
        // The row function is called once per entry and must return a new widget, which the column
        // then takes over.
        column->addWidget(row(entry));
    }
}

// The sections are independent: an empty list affects its own section and the rest are still
// built. The row functions must accept the entry type of the list they are paired with, which the
// compiler checks when it instantiates moneySection.
QWidget* feesPage(const FeesSummary& fees) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(new TermBanner(fees.term, fees.session, false));
    moneySection(column, u"Collection rate by class"_s, fees.byClass, &classCollectionRow,
                 u"No fee records for this term yet."_s);
    moneySection(column, u"Top outstanding balances"_s, fees.topOutstanding, &outstandingRow,
                 u"No outstanding balances. Well done."_s);
    moneySection(column, u"Payment methods"_s, fees.byMethod, &methodRow, u"No payments recorded yet."_s);
    moneySection(column, u"Recent payments"_s, fees.recentPayments, &recentPaymentRow, u"No recent payments."_s);
    column->addSpacing(24);
    // Takes up the spare height when the lists are short, so the rows keep their size and stay at
    // the top.
    column->addStretch(1);
    return scrollingPage(page);
}

}  // namespace

// The base class must be constructed before follow can be called, so the page is connected in the
// body and not in the initialiser list.
ProprietorMoneyScreen::ProprietorMoneyScreen(ProviderContainer& container, QWidget* parent)
    : ProprietorReportScreen(container, u"ProprietorMoneyScreen"_s, parent) {
    follow(proprietorFeesSummaryProvider, &feesPage);
}

}  // namespace zorvi
