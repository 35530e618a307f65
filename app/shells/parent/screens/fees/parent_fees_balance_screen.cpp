/*
 * Draws the selected child's fee position from one loaded balance. The constructor hands the
 * static content function to ChildLoaderTab, which uses it to draw a loaded value; it keeps no
 * state and builds a fresh page at each call. Without a bill the page stops at a notice. Otherwise
 * one paid-up decision sets the wording and colours of both cards, and a credit banner or a
 * payment hint follows when it applies.
 */
#include "shells/parent/screens/fees/parent_fees_balance_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>
#include <cmath>

#include "core/ui/banner.h"
#include "core/ui/card.h"
#include "core/ui/divider.h"
#include "core/ui/icon_label.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/parent/data/fee_pay_rules.h"
#include "shells/parent/data/parent_providers.h"
#include "shells/parent/screens/parent_screen_text.h"
#include "shells/parent/widgets/parent_ui.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The label has stretch 1 and the amount has none, so the label takes the spare width and the
// amounts of all rows end at the right edge.
QWidget* amountRow(const QString& label, const QString& amount, TextStyle style, const QColor& color) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Theme::label(label, style, color), 1);
    layout->addWidget(Theme::label(amount, style, color));
    return row;
}

// The caller passes paidUp in, so this card can't disagree with the colour of the outstanding row
// that content builds from the same decision.
QWidget* summaryCard(const parent::FeeBalance& balance, bool paidUp) {
    const QColor ink = paidUp ? PaletteColors::kSuccess : PaletteColors::kDanger;
    auto* card = new Card(Card::Style::Filled);
    card->setObjectName(u"balanceSummary"_s);
    card->setBackground(paidUp ? PaletteColors::kSuccessFill : PaletteColors::kDangerFill);
    card->setPadding(16);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new IconLabel(paidUp ? u"check_circle"_s : u"warning_amber"_s, ink, 22));
    heading->addWidget(boldLabel(paidUp ? u"Fees fully paid"_s : u"Fees outstanding"_s, TextStyle::TitleMedium, ink),
                       1);
    card->contentLayout()->addLayout(heading);
    card->contentLayout()->addWidget(Theme::label(u"BALANCE"_s, TextStyle::LabelSmall, PaletteColors::kInkMuted));
    // A negative balance is an overpayment and is shown as zero: -2500 gives 0 here, and the 2500
    // is left to the credit banner in content.
    QLabel* amount = boldLabel(formatNaira(balance.balance > 0 ? balance.balance : 0), TextStyle::HeadlineSmall, ink);
    amount->setObjectName(u"balanceAmount"_s);
    card->contentLayout()->addWidget(amount);
    const QStringList period = feePeriodParts(balance);
    // A balance without period parts gets no line at all, not an empty label that would still take
    // up space.
    if (!period.isEmpty()) {
        card->contentLayout()->addWidget(
            Theme::label(period.join(u" · "_s), TextStyle::BodySmall, PaletteColors::kInkSecondary));
    }
    return card;
}

}  // namespace

ParentFeesBalanceScreen::ParentFeesBalanceScreen(ProviderContainer& container, QWidget* parent)
    : ChildLoaderTab(container, u"account_balance_wallet"_s, parent) {
    setObjectName(u"ParentFeesBalanceScreen"_s);
    follow(childFeeBalanceProvider, &ParentFeesBalanceScreen::content);
}

QWidget* ParentFeesBalanceScreen::content(const parent::FeeBalance& balance) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // This comes before any amount is used, so a child without a bill doesn't see zeros that look
    // like a settled account.
    if (!balance.hasRecord) {
        auto* banner = new Banner(Banner::Kind::Info, u"No fee bill has been generated for "_s +
                                                          feePeriodParts(balance).join(u' ') + u" yet."_s);
        banner->setObjectName(u"noBillBanner"_s);
        column->addWidget(banner);
        column->addStretch(1);
        return pageScrollArea(page);
    }

    // The pay screen chooses its banners with the same function, so both tabs agree on whether
    // something is owed. A plain comparison with zero here could make them differ on a tiny
    // remainder.
    const bool paidUp = !owesToTheKobo(balance.balance);
    const QColor ink = paidUp ? PaletteColors::kSuccess : PaletteColors::kDanger;
    column->addWidget(summaryCard(balance, paidUp));
    column->addWidget(sectionLabel(u"This term"_s));
    auto* rows = new Card(Card::Style::Outlined);
    rows->setPadding(16);
    rows->setSpacing(10);
    rows->contentLayout()->addWidget(
        amountRow(u"Expected"_s, formatNaira(balance.expected), TextStyle::BodyMedium, PaletteColors::kInkSecondary));
    rows->contentLayout()->addWidget(
        amountRow(u"Paid so far"_s, formatNaira(balance.paid), TextStyle::BodyMedium, PaletteColors::kInkSecondary));
    rows->contentLayout()->addWidget(new Divider);
    QWidget* outstanding = amountRow(u"Outstanding"_s, formatNaira(balance.balance > 0 ? balance.balance : 0),
                                     TextStyle::TitleMedium, ink);
    outstanding->setObjectName(u"outstandingRow"_s);
    rows->contentLayout()->addWidget(outstanding);
    column->addWidget(rows);

    // The same test with the sign turned: for a balance of -2500 it is asked about 2500, and
    // std::abs then drops the minus for the text. An overpayment too small for the test gets no
    // banner.
    if (owesToTheKobo(-balance.balance)) {
        Banner* credit = infoBanner(
            u"savings"_s, u"You have a credit of "_s + formatNaira(std::abs(balance.balance)) + u" on this account."_s,
            PaletteColors::kSuccess, PaletteColors::kSuccessFill);
        credit->setObjectName(u"creditBanner"_s);
        column->addWidget(credit);
    }
    if (!paidUp) {
        auto* hint = new Banner(Banner::Kind::Info,
                                u"Open the Pay tab to make a payment. Payments are processed securely by Paystack."_s);
        hint->setObjectName(u"payHintBanner"_s);
        column->addWidget(hint);
    }
    // The stretch takes the spare height, so the cards stay at the top of a tall window.
    column->addStretch(1);
    return pageScrollArea(page);
}

}  // namespace zorvi
