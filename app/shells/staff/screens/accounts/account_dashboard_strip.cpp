/*
 * Shows the month's income, expense and net in one row, which opens a panel with the year's
 * figures and the recent transactions. Everything passes through refreshFigures(), which runs at
 * construction, on opening or closing, and when a watched query reports. It first brings the
 * subscriptions in line with the day and the open state, then reads the entries and writes the
 * labels. The value labels are made once and found again in m_values by their label text.
 */
#include "shells/staff/screens/accounts/account_dashboard_strip.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/platform/platform_providers.h"
#include "core/ui/click_surface.h"
#include "core/ui/divider.h"
#include "core/ui/fit_scroll_area.h"
#include "core/ui/focus_mark.h"
#include "core/ui/icon_label.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/staff/screens/accounts/account_book_texts.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// These texts are also the keys of m_values and part of the object names, so the six must stay
// different from each other.
const QString kMonthIncome = u"Income (mo)"_s;
const QString kMonthExpense = u"Expense (mo)"_s;
const QString kMonthNet = u"Net"_s;
const QString kYearIncome = u"YTD Income"_s;
const QString kYearExpense = u"YTD Expense"_s;
const QString kYearNet = u"YTD Net"_s;

// A sum that is not available shows as a dash, so it cannot be mistaken for a real zero, which is
// formatted as money.
QString figureText(std::optional<double> value) {
    return value ? accountMoney(*value) : u"—"_s;
}

}  // namespace

AccountDashboardStrip::AccountDashboardStrip(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"accountDashboardStrip"_s);
    // With Maximum the size hint is the upper limit, so the strip does not stretch into spare
    // height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_row = new QWidget;
    m_row->setObjectName(u"accountDashboardRow"_s);
    // A plain widget takes no keyboard focus by default. This lets Tab and a click focus the row,
    // while the event filter adds the focus mark and the toggling.
    m_row->setFocusPolicy(Qt::StrongFocus);
    m_row->setCursor(Qt::PointingHandCursor);
    m_row->setAccessibleName(u"Accounts dashboard"_s);
    m_row->installEventFilter(this);
    auto* rowLayout = new QHBoxLayout(m_row);
    rowLayout->setContentsMargins(16, 10, 16, 10);
    rowLayout->setSpacing(16);
    for (const QString& label : {kMonthIncome, kMonthExpense, kMonthNet}) {
        rowLayout->addWidget(figureBox(label, label), 1);
    }
    m_arrow = new IconLabel(u"keyboard_arrow_down"_s, Theme::colors().onSurfaceVariant, 24);
    rowLayout->addWidget(m_arrow);
    column->addWidget(m_row);

    auto* panelBody = new QWidget;
    auto* panelColumn = new QVBoxLayout(panelBody);
    panelColumn->setContentsMargins(16, 0, 16, 8);
    panelColumn->setSpacing(6);
    panelColumn->addWidget(new Divider);
    panelColumn->addWidget(Theme::label(u"YEAR-TO-DATE"_s, TextStyle::LabelMedium, Theme::colors().onSurfaceVariant));
    auto* yearRow = new QHBoxLayout;
    yearRow->setSpacing(16);
    for (const QString& label : {kYearIncome, kYearExpense, kYearNet}) {
        // Only the shown text is in capitals; the key stays as written, because refreshFigures()
        // looks the label up under that form.
        yearRow->addWidget(figureBox(label, label.toUpper()), 1);
    }
    panelColumn->addLayout(yearRow);
    m_recentHeading = Theme::label(u"RECENT TRANSACTIONS"_s, TextStyle::LabelMedium, Theme::colors().onSurfaceVariant);
    m_recentHeading->setObjectName(u"accountRecentHeading"_s);
    panelColumn->addWidget(m_recentHeading);
    m_recentBox = new QWidget;
    m_recentLayout = new QVBoxLayout(m_recentBox);
    m_recentLayout->setContentsMargins(0, 0, 0, 0);
    m_recentLayout->setSpacing(2);
    panelColumn->addWidget(m_recentBox);
    m_panel = new FitScrollArea(panelBody);
    m_panel->setFrameShape(QFrame::NoFrame);
    m_panel->setObjectName(u"accountDashboardPanel"_s);
    // Caps the open panel; longer content scrolls inside it.
    m_panel->setMaximumHeight(kPanelHeight);
    m_panel->hide();
    column->addWidget(m_panel);
    column->addWidget(new Divider);

    // Comes last because it writes to the labels that figureBox() registered and to the recent
    // list's layout.
    refreshFigures();
}

AccountDashboardStrip::~AccountDashboardStrip() = default;

// Registers the value label under label and shows shownLabel above it. The value stays empty until
// refreshFigures() fills it, and the box has no parent until the caller adds it to a layout.
QWidget* AccountDashboardStrip::figureBox(const QString& label, const QString& shownLabel) {
    auto* box = new QWidget;
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->setSpacing(2);
    boxColumn->addWidget(Theme::label(shownLabel, TextStyle::LabelSmall, Theme::colors().onSurfaceVariant));
    QLabel* value = Theme::label(QString(), TextStyle::TitleSmall);
    value->setObjectName(u"accountFigure:"_s + label);
    QFont font = value->font();
    font.setBold(true);
    value->setFont(font);
    boxColumn->addWidget(value);
    m_values.insert(label, value);
    return box;
}

void AccountDashboardStrip::setExpanded(bool expanded) {
    if (expanded == m_expanded) {
        return;
    }
    // Set before refreshFigures(), which reads it to decide whether the year and recent queries
    // are watched.
    m_expanded = expanded;
    m_arrow->setIconName(expanded ? u"keyboard_arrow_up"_s : u"keyboard_arrow_down"_s);
    m_panel->setVisible(expanded);
    refreshFigures();
}

void AccountDashboardStrip::follow(std::vector<Subscription>& subs, const QList<AccountListKey>& keys) {
    // Drops the old subscriptions first, so a change of day leaves no watch on the previous keys.
    // Each key is then watched for both books: the month key gives two subscriptions, and the year
    // and recent keys together give four.
    subs.clear();
    for (const AccountBook book : {AccountBook::Income, AccountBook::Expense}) {
        for (const AccountListKey& key : keys) {
            subs.push_back(
                listenAccountEntries(m_container, book, key, [this](const AccountEntries&) { refreshFigures(); }));
        }
    }
}

void AccountDashboardStrip::refreshFigures() {
    const QDate today = m_container.read(clockProvider)->now().date();
    if (today != m_today) {
        // Stored before follow(), so a refresh that arrives while subscribing finds the day
        // already handled and does not subscribe again.
        m_today = today;
        follow(m_monthSubs, {monthAccountKey(today)});
    }
    if (!m_expanded) {
        // Closing stops watching the year and recent queries; they are released when nothing else watches.
        m_extraSubs.clear();
        // The cleared day differs from any real date, so opening the panel again on the same day
        // subscribes afresh.
        m_extraDay = QDate();
    } else if (m_extraDay != today) {
        m_extraDay = today;
        // The recent key takes no date, but it shares a vector with the year key, and follow()
        // empties that vector, so both are renewed together.
        follow(m_extraSubs, {yearAccountKey(today), recentAccountKey()});
    }

    const auto sumOf = [this](AccountBook book, const AccountListKey& key) {
        return accountSum(readAccountEntries(m_container, book, key));
    };
    const std::optional<double> income = sumOf(AccountBook::Income, monthAccountKey(today));
    const std::optional<double> expense = sumOf(AccountBook::Expense, monthAccountKey(today));
    showFigure(kMonthIncome, income, PaletteColors::kSuccess);
    showFigure(kMonthExpense, expense, PaletteColors::kDanger);
    showNet(kMonthNet, accountNet(income, expense));
    // While the panel is closed its labels and lines keep their old content out of sight;
    // setExpanded() refreshes them on opening.
    if (!m_expanded) {
        return;
    }
    const std::optional<double> yearIncome = sumOf(AccountBook::Income, yearAccountKey(today));
    const std::optional<double> yearExpense = sumOf(AccountBook::Expense, yearAccountKey(today));
    showFigure(kYearIncome, yearIncome, PaletteColors::kSuccess);
    showFigure(kYearExpense, yearExpense, PaletteColors::kDanger);
    showNet(kYearNet, accountNet(yearIncome, yearExpense));
    showRecent(recentTransactions(readAccountEntries(m_container, AccountBook::Income, recentAccountKey()),
                                  readAccountEntries(m_container, AccountBook::Expense, recentAccountKey())));
}

void AccountDashboardStrip::showFigure(const QString& label, std::optional<double> value, const QColor& color) {
    QLabel* shown = m_values.value(label);
    shown->setText(figureText(value));
    QPalette palette = shown->palette();
    palette.setColor(QPalette::WindowText, color);
    shown->setPalette(palette);
}

void AccountDashboardStrip::showNet(const QString& label, std::optional<double> value) {
    // The value is tested before it is read. Only a net below zero takes the negative colour; zero
    // and a missing net both stay blue.
    showFigure(label, value, value && *value < 0 ? kAccountNegativeNet : PaletteColors::kStaffBlue);
}

void AccountDashboardStrip::showRecent(const QList<RecentTransaction>& recent) {
    // Painting is held back until the lines are rebuilt, so a half-filled list is not drawn.
    m_recentBox->setUpdatesEnabled(false);
    // takeAt() only detaches the item, so the widget and the item must both be deleted here. The
    // widget goes first because it is reached through the item.
    while (QLayoutItem* item = m_recentLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The heading is hidden along with the box, so no title stands over an empty list.
    m_recentHeading->setVisible(!recent.isEmpty());
    m_recentBox->setVisible(!recent.isEmpty());
    for (const RecentTransaction& txn : recent) {
        const QColor color = txn.income ? PaletteColors::kSuccess : PaletteColors::kDanger;
        auto* line = new QWidget;
        line->setObjectName(u"accountRecentLine"_s);
        auto* lineRow = new QHBoxLayout(line);
        lineRow->setContentsMargins(0, 2, 0, 2);
        lineRow->setSpacing(8);
        lineRow->addWidget(new IconLabel(u"circle"_s, color, 8));
        lineRow->addWidget(Theme::label(txn.date, TextStyle::BodySmall, Theme::colors().onSurfaceVariant));
        QLabel* category = Theme::label(txn.category, TextStyle::BodySmall);
        category->setObjectName(u"accountRecentCategory"_s);
        lineRow->addWidget(category, 1);
        // The sign follows the kind of entry, not the amount: an expense of 500 is shown as a
        // minus followed by its money text.
        QLabel* amount =
            Theme::label((txn.income ? u"+"_s : u"-"_s) + accountMoney(txn.amount), TextStyle::LabelLarge, color);
        amount->setObjectName(u"accountRecentAmount"_s);
        lineRow->addWidget(amount);
        m_recentLayout->addWidget(line);
    }
    m_recentBox->setUpdatesEnabled(true);
}

// Gives the line widgets from top to bottom. The next showRecent() deletes them, so the pointers
// must not be kept past a refresh.
QList<QWidget*> AccountDashboardStrip::recentLines() const {
    QList<QWidget*> lines;
    for (int i = 0; i < m_recentLayout->count(); ++i) {
        lines.append(m_recentLayout->itemAt(i)->widget());
    }
    return lines;
}

bool AccountDashboardStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_row) {
        // The focus mark sees the row's events before the toggle check, and they travel on from
        // here unless they toggle the panel.
        focusMark::paintOnto(m_row, event);
    }
    if (watched == m_row && clickSurface::togglesHeader(event)) {
        toggle();
        // Returning true ends the event here, so the row does not handle the same click or key
        // press again.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zorvi
