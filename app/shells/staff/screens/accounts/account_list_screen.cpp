/*
 * Shows the entries of one account book with their count and total, and lets the user filter,
 * open, add and delete them. The two dates and the category are the state of the filter: key()
 * turns them into a query key, showKey() subscribes to it when it has changed, and every answer
 * goes through showEntries() into the summary, the model and the pager. The delegate paints each
 * row from the model's roles. Clicks reach the form through the view's signal, while keys, long
 * presses and right-clicks pass through eventFilter(), where the last two and Delete lead to
 * remove(). After a successful save or deletion, refresh() reloads the current key.
 */
#include "shells/staff/screens/accounts/account_list_screen.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRectF>
#include <QStyleHints>
#include <QTextLayout>
#include <QVBoxLayout>
#include <chrono>

#include "core/api/api_error.h"
#include "core/platform/platform_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/async_pager.h"
#include "core/ui/button.h"
#include "core/ui/date_picker_dialog.h"
#include "core/ui/drop_down.h"
#include "core/ui/focus_mark.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "core/ui/write_warning.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/accounts/account_book_texts.h"
#include "shells/staff/screens/accounts/account_form_screen.h"
#include "shells/staff/widgets/pull_refresh_error.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The category takes the display role because that is the text QListView searches when the user
// types letters. The other roles count up from Qt::UserRole + 1, clear of Qt's own.
enum AccountRole { CategoryRole = Qt::DisplayRole, SubtitleRole = Qt::UserRole + 1, AmountRole, NumberRole };

constexpr int kAmountColumn = 130;
// The pickers go back further than the initial "From" date, which the constructor sets to 1
// January 2024.
const QDate kFirstPickable(2020, 1, 1);

// Up to maxLines lines of text in the rectangle, the last one cut with an ellipsis.
void drawLines(QPainter* painter, const QRect& rect, const QString& text, int maxLines) {
    const QFontMetrics metrics(painter->font());
    // The layout is used only to find the line breaks. Each line is drawn as a string of its own,
    // which is what allows the last one to be swapped for an elided text.
    QTextLayout layout(text, painter->font());
    layout.beginLayout();
    int y = rect.top();
    for (int line = 0; line < maxLines; ++line) {
        // Once the text is used up, createLine() gives an invalid line, so a short text takes
        // fewer than maxLines lines.
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid()) {
            break;
        }
        textLine.setLineWidth(rect.width());
        QString part = text.mid(textLine.textStart(), textLine.textLength());
        // On the last permitted line everything that is left is elided, not just the part that
        // fitted. With two lines that break after characters 40 and 75 of 100, 75 < 100 holds, so
        // the text from character 40 on is cut to the width with an ellipsis; otherwise the last
        // 25 characters would vanish without a sign.
        if (line == maxLines - 1 && textLine.textStart() + textLine.textLength() < text.size()) {
            part = metrics.elidedText(text.mid(textLine.textStart()), Qt::ElideRight, rect.width());
        }
        painter->drawText(QRect(rect.left(), y, rect.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          part);
        y += metrics.height();
    }
    layout.endLayout();
}

// Keeps the bottom of the list clear for the floating button.
class AccountEntryView : public QListView {
public:
    // The class exists for this call: setViewportMargins() is protected in QAbstractScrollArea.
    AccountEntryView() { setViewportMargins(0, 0, 0, 72); }
};

}  // namespace

// ---- model and delegate ------------------------------------------------------------------------------------

void AccountEntryModel::setEntries(QList<AccountEntry> entries) {
    // The whole list is replaced without comparing rows, so the view loses its current item and
    // selection, and model indexes taken earlier are no longer valid.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int AccountEntryModel::rowCount(const QModelIndex& parent) const {
    // A flat list: entries have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant AccountEntryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size()) {
        return {};
    }
    const AccountEntry& entry = m_entries[index.row()];
    switch (role) {
        case CategoryRole:
            return entry.category;
        case SubtitleRole:
            return subtitle(entry);
        case AmountRole:
            return accountMoney(entry.amount);
        case NumberRole:
            // "1042" becomes "#1042". A missing or empty number gives an empty text, by which
            // paint() knows to leave the second line of the amount column out.
            return entry.number && !entry.number->isEmpty() ? u"#"_s + *entry.number : QString();
        case Qt::ToolTipRole:
            return u"Click or press Enter to edit. Hold the mouse button, right-click or press Delete to delete."_s;
        default:
            return {};
    }
}

// The date is used as the entry holds it, without reformatting: "2025-11-05" with the description
// "Paper" gives "2025-11-05 · Paper", and without a description the date stands alone.
QString AccountEntryModel::subtitle(const AccountEntry& entry) {
    return entry.description && !entry.description->isEmpty() ? entry.date + u" · "_s + *entry.description : entry.date;
}

AccountEntryDelegate::AccountEntryDelegate(QColor amountColor, QObject* parent)
    : QStyledItemDelegate(parent), m_amountColor(amountColor) {}

QSize AccountEntryDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // No width of its own: a row is as wide as the list shows it (the width the view had when it first asked
    // would outlast a narrower window or the vertical scroll bar, and scroll the amounts out of sight).
    return {0, kRowHeight};
}

void AccountEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const ColorScheme& colors = Theme::colors();
    // The view paints its rows with one painter, so font and pen are put back at the end.
    painter->save();
    const QRect r = option.rect.adjusted(16, 10, -16, -10);
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
        painter->fillRect(option.rect, Theme::withAlpha(colors.primary, 0.06));
    }

    const QFont amountFont = Theme::font(TextStyle::TitleSmall);
    const QFont numberFont = Theme::bodySmall();
    const QString amount = index.data(AmountRole).toString();
    const QString number = index.data(NumberRole).toString();
    // The amount gets kAmountColumn, but no more than half of a narrow row. In a row 432 wide, r
    // runs from 16 to 415: the column is 130 wide and starts at 285, which leaves 285 - 16 - 16 =
    // 253 for the text on the left. With r only 200 wide, the column shrinks to 100.
    const int columnWidth = std::min(kAmountColumn, r.width() / 2);
    const QRect column(r.right() - columnWidth, r.top(), columnWidth, r.height());
    painter->setFont(amountFont);
    painter->setPen(m_amountColor);
    // The amount keeps the upper half and the number the lower, so amounts stand at the same
    // height in rows with and without a number.
    const int lineHeight = r.height() / 2;
    painter->drawText(QRect(column.left(), column.top(), column.width(), lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                      QFontMetrics(amountFont).elidedText(amount, Qt::ElideRight, column.width()));
    if (!number.isEmpty()) {
        painter->setFont(numberFont);
        painter->setPen(colors.onSurfaceVariant);
        painter->drawText(QRect(column.left(), column.top() + lineHeight, column.width(), lineHeight),
                          Qt::AlignRight | Qt::AlignVCenter,
                          QFontMetrics(numberFont).elidedText(number, Qt::ElideRight, column.width()));
    }

    const QRect text(r.left(), r.top(), column.left() - 16 - r.left(), r.height());
    const QFont titleFont = Theme::titleSmall();
    painter->setFont(titleFont);
    painter->setPen(colors.onSurface);
    const QFontMetrics titleMetrics(titleFont);
    painter->drawText(QRect(text.left(), text.top(), text.width(), titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data(CategoryRole).toString(), Qt::ElideRight, text.width()));
    painter->setFont(Theme::bodySmall());
    painter->setPen(colors.onSurfaceVariant);
    // Date and description start just under the title and may wrap once; what does not fit ends in
    // an ellipsis.
    drawLines(painter, QRect(text.left(), text.top() + titleMetrics.height() + 2, text.width(), text.height()),
              index.data(SubtitleRole).toString(), 2);
    painter->setPen(colors.outlineVariant);
    // QRect::bottom() is the last pixel line inside the row, so the next row does not paint over
    // the divider.
    painter->drawLine(option.rect.left(), option.rect.bottom(), option.rect.right(), option.rect.bottom());
    // Over the divider, so the ring is whole.
    if (option.state & QStyle::State_HasFocus) {
        focusMark::drawRing(*painter, QRectF(option.rect), 0);
    }
    painter->restore();
}

// ---- the screen ----------------------------------------------------------------------------------------------

AccountListScreen::AccountListScreen(ProviderContainer& container, AccountBook book, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_book(book),
      m_texts(accountBookTexts(book)),
      m_from(2024, 1, 1),
      m_to(container.read(clockProvider)->now().date()),
      m_category(u"All"_s) {
    setObjectName(book == AccountBook::Income ? u"IncomeListScreen"_s : u"ExpenseListScreen"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* filters = new QWidget;
    filters->setObjectName(u"accountFilterBar"_s);
    auto* filterColumn = new QVBoxLayout(filters);
    filterColumn->setContentsMargins(16, 12, 16, 8);
    filterColumn->setSpacing(8);
    auto* dates = new QHBoxLayout;
    dates->setSpacing(12);
    m_fromField = new TextField(u"From"_s);
    m_fromField->setObjectName(u"accountFrom"_s);
    m_toField = new TextField(u"To"_s);
    m_toField->setObjectName(u"accountTo"_s);
    // Both fields open a picker and take their text from showDates(), so m_from and m_to remain
    // the source of the range.
    for (TextField* field : {m_fromField, m_toField}) {
        field->setLeadingIcon(u"calendar_today"_s);
        field->setClickToOpen(true);
        dates->addWidget(field, 1);
    }
    connect(m_fromField, &TextField::clicked, this, [this] { pickFrom(); });
    connect(m_toField, &TextField::clicked, this, [this] { pickTo(); });
    filterColumn->addLayout(dates);
    m_filter = new DropDown(u"Category"_s);
    m_filter->setObjectName(u"accountCategoryFilter"_s);
    connect(m_filter, &DropDown::activated, this, [this](int, const QString& text) { chooseCategory(text); });
    filterColumn->addWidget(m_filter);
    column->addWidget(filters);
    // Over the list whatever it shows: a failed reread puts its pane in the list's place, not in the warning's.
    m_warning = new WriteWarning;
    m_warning->setObjectName(u"accountWriteWarning"_s);
    column->addLayout(m_warning->inMargins({16, 0, 16, 8}));

    m_pager = new AsyncPager;
    m_pager->setObjectName(u"accountPager"_s);
    // The pane gets a callback that returns the task of refresh(), so a retry can be awaited to
    // its end.
    m_pager->setFailurePage(new PullRefreshError(QString(), [this] { return refresh(); }));
    auto* empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty);
    m_empty = Theme::label(m_texts.emptyText, TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    m_empty->setObjectName(u"accountEmpty"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    emptyColumn->addWidget(m_empty);
    m_pager->setEmptyPage(empty);

    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    // Part of the content page together with the list, so the spinner, failure and empty pages
    // replace both, and no count of an earlier query stays on show.
    auto* summary = new QWidget;
    summary->setObjectName(u"accountSummary"_s);
    auto* summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(16, 8, 16, 8);
    m_count = Theme::label(QString(), TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    m_count->setObjectName(u"accountCount"_s);
    m_total = Theme::label(QString(), TextStyle::TitleSmall, m_texts.amountColor);
    m_total->setObjectName(u"accountTotal"_s);
    QFont totalFont = m_total->font();
    totalFont.setBold(true);
    m_total->setFont(totalFont);
    // The total takes the room the count leaves, so it wraps only when the row is really too narrow for it.
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    summaryRow->addWidget(m_count);
    summaryRow->addWidget(m_total, 1);
    contentColumn->addWidget(summary);
    m_model = new AccountEntryModel(this);
    m_view = new AccountEntryView;
    m_view->setObjectName(u"accountEntries"_s);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new AccountEntryDelegate(m_texts.amountColor, m_view));
    // Every row is as high as the first: the view lays out thousands of rows without asking each.
    m_view->setUniformItemSizes(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setMouseTracking(true);
    // Two filters are needed: key presses go to the view, which has the focus, while mouse and
    // context menu events go to its viewport.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex& index) {
        // The release that ends a long press also counts as a click. Without m_held the form would
        // open on top of the question whether to delete.
        if (index.isValid() && !m_held) {
            openForm(m_model->entries().at(index.row()));
        }
    });
    // On the clock, so that a test holds the button without waiting.
    m_hold = m_container.read(clockProvider)->createTimer(this);
    // One press gives at most one deletion prompt, however long the button is held.
    m_hold->setSingleShot(true);
    connect(m_hold, &ClockTimer::timeout, this, &AccountListScreen::holdReached);
    contentColumn->addWidget(m_view, 1);
    m_pager->setContent(content);
    column->addWidget(m_pager, 1);

    // A child of the screen but in no layout, so that it floats over the list; placeNewButton()
    // positions it at every resize.
    m_new = new Button(u"add"_s, m_texts.newButton, Button::Variant::Filled, this);
    m_new->setObjectName(u"accountNew"_s);
    connect(m_new, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });

    // A book with a fixed list of filter categories needs no subscription; otherwise the filter
    // follows the categories provider.
    if (m_texts.fixedFilterCategories.isEmpty()) {
        const FutureProvider<QStringList>& categories = accountCategoriesProvider(m_book);
        m_categoriesSub =
            m_container.listen(categories, [this](const AsyncValue<QStringList>& next) { showCategories(next); });
        showCategories(m_container.read(categories));
    } else {
        m_filter->setItems(m_texts.fixedFilterCategories);
        m_filter->setCurrentText(m_category);
    }
    showDates();
    // Starts the first query. It must come after the summary, model and pager are built, since
    // showEntries() fills them straight away.
    showKey();
}

AccountListScreen::~AccountListScreen() = default;

// "All" is only a word for the drop-down: the key carries an empty category in its place. Equal
// filters give equal keys, which showKey() relies on.
AccountListKey AccountListScreen::key() const {
    return {kLimit, {accountIsoDate(m_from), accountIsoDate(m_to), m_category == u"All"_s ? QString() : m_category}};
}

// A "From" after "To" pulls "To" along, so the range is never reversed: with "To" on 10 March,
// choosing 20 March makes both 20 March. Both members are settled before showKey(), so only one
// query goes out.
void AccountListScreen::chooseFrom(const QDate& day) {
    m_from = day;
    if (m_from > m_to) {
        m_to = m_from;
    }
    showDates();
    showKey();
}

// Unlike chooseFrom(), this refuses a day that would reverse the range and leaves the old one in
// force. The same day as "From" is accepted and gives a range of one day.
void AccountListScreen::chooseTo(const QDate& day) {
    if (day < m_from) {
        if (SnackBarHost* snacks = SnackBarHost::of(this)) {
            snacks->showMessage(u"The \"To\" date cannot be earlier than the \"From\" date."_s);
        }
        return;
    }
    m_to = day;
    showDates();
    showKey();
}

// An empty choice means no filter, the same as "All".
void AccountListScreen::chooseCategory(const QString& category) {
    m_category = category.isEmpty() ? u"All"_s : category;
    showKey();
}

void AccountListScreen::showDates() {
    m_fromField->setText(accountDateText(m_from));
    m_toField->setText(accountDateText(m_to));
}

// "All" leads the list and is the sole choice until the provider has a value, so the filter can be
// used while categories load or after they failed.
void AccountListScreen::showCategories(const AsyncValue<QStringList>& categories) {
    QStringList items{u"All"_s};
    if (categories.hasValue()) {
        items += categories.value();
    }
    // Spares the drop-down a refill when the provider reports the same categories again.
    if (m_filter->items() != items) {
        m_filter->setItems(items);
    }
    m_filter->setCurrentText(items.contains(m_category) ? m_category : u"All"_s);
}

// Called after each change of a filter. An unchanged key returns early, so choosing the same day
// or category again neither subscribes anew nor disturbs the list.
void AccountListScreen::showKey() {
    const AccountListKey next = key();
    if (m_key == next) {
        return;
    }
    m_key = next;
    // Storing the new subscription over the old one leaves the screen following a single key. The
    // read after it shows the present state without waiting for the next change.
    m_entriesSub = listenAccountEntries(m_container, m_book, next,
                                        [this](const AccountEntries& entries) { showEntries(entries); });
    showEntries(readAccountEntries(m_container, m_book, next));
}

void AccountListScreen::showEntries(const AccountEntries& entries) {
    if (entries.hasValue() && !entries.isLoading()) {
        const QList<AccountEntry>& list = entries.value();
        // The total covers the entries of this answer, just like the count beside it: amounts of
        // 1500 and 250.5 add up to 1750.5.
        double total = 0;
        for (const AccountEntry& entry : list) {
            total += entry.amount;
        }
        m_count->setText(QString::number(list.size()) + u" record(s)"_s);
        m_total->setText(u"Total: "_s + accountMoney(total));
        // The model and the summary are filled before the pager switches, so the page does not
        // appear with the previous query's rows.
        m_model->setEntries(list);
        m_pager->show(entries, list.isEmpty());
    } else if (entries.hasError() && !entries.isLoading()) {
        m_pager->show(entries);
    } else {
        // A new key or a reload: the spinner until it settles.
        m_pager->showLoading();
    }
}

// Reloads the key of the current filters. The entries are not returned here; they arrive through
// the subscription made in showKey().
QCoro::Task<> AccountListScreen::refresh() {
    QCoro::Task<> reloading = reloadAccountEntries(&m_container, m_book, key());
    co_await reloading;
}

void AccountListScreen::openForm(std::optional<AccountEntry> entry) {
    // The two branches have different pointer types; the cast gives the conditional a common one,
    // to which the other form converts.
    AccountFormScreen* form = m_book == AccountBook::Income
                                  ? static_cast<AccountFormScreen*>(new IncomeFormScreen(m_container, entry))
                                  : new ExpenseFormScreen(m_container, entry);
    // With this screen as the context object, Qt drops the connection if the list is destroyed
    // before the form finishes.
    connect(form, &AccountFormScreen::finished, this, [this](bool saved) {
        if (saved) {
            refresh();
        }
    });
    openAccountPage(form);
}

// The entry is taken by value on purpose: the coroutine outlives the caller's expression, and a
// reload during the dialog or the write can replace the model's list, which would leave a
// reference dangling.
QCoro::Task<> AccountListScreen::remove(AccountEntry entry) {
    QPointer<AccountListScreen> self(this);
    const QString text = entry.date + u" · "_s + entry.category + u" · "_s + accountMoney(entry.amount);
    const bool confirmed = co_await AlertDialog::confirm(this, m_texts.deleteTitle, text, u"Delete"_s, true);
    // The screen may have gone while the dialog was open. A refusal ends here too, before an
    // earlier warning is cleared.
    if (!self || !confirmed) {
        co_return;
    }
    m_warning->clear();
    // The write reloads the book (the dashboard with it) even when this list has gone meanwhile.
    auto deleting = m_container.read(accountBookWritesProvider)->remove(m_book, entry.id);
    const ApiResult<Json> result = co_await deleting;
    if (!self) {
        co_return;
    }
    SnackBarHost* snacks = SnackBarHost::of(this);
    // Three outcomes: a success is announced and the list reloaded, an error that leaves the
    // result open becomes a lasting warning, and any other error is a passing message. A missing
    // snack bar host drops the messages but not the reload.
    if (result.isSuccess()) {
        if (snacks) {
            snacks->showMessage(m_texts.deleted);
        }
        // Nothing follows this wait, so it does no harm if the screen goes during the reload.
        co_await refresh();
    } else if (mayHaveBeenApplied(result.error())) {
        // Kept over the list, which the write reads again, until the next deletion or the page goes.
        m_warning->warn(result.error().message());
    } else if (snacks) {
        snacks->showError(result.error().message());
    }
}

QCoro::Task<> AccountListScreen::pickFrom() {
    QPointer<AccountListScreen> self(this);
    const QDate today = m_container.read(clockProvider)->now().date();
    // The dialog ends at today but does not look at "To"; chooseFrom() settles a conflict by
    // moving "To".
    const std::optional<QDate> day = co_await DatePickerDialog::pick(this, m_from, kFirstPickable, today);
    if (self && day) {
        chooseFrom(*day);
    }
}

QCoro::Task<> AccountListScreen::pickTo() {
    QPointer<AccountListScreen> self(this);
    const QDate today = m_container.read(clockProvider)->now().date();
    // Days before "From" can be picked here, and chooseTo() then turns them down with a message.
    const std::optional<QDate> day = co_await DatePickerDialog::pick(this, m_to, kFirstPickable, today);
    if (self && day) {
        chooseTo(*day);
    }
}

void AccountListScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeNewButton();
}

void AccountListScreen::placeNewButton() {
    // The size comes first because the position is worked out from it: on a screen of 800 by 600,
    // a button of 140 by 48 goes to (644, 536), 16 from each edge. raise() then keeps it above the
    // pager.
    m_new->adjustSize();
    m_new->move(width() - m_new->width() - 16, height() - m_new->height() - 16);
    m_new->raise();
}

// Runs at every left press. Clearing m_held here lets the next click open the form again after a
// long press, and a press on empty space stops a timer still running.
void AccountListScreen::startHold(const QPoint& pos) {
    m_held = false;
    m_pressPos = pos;
    m_heldIndex = m_view->indexAt(pos);
    if (m_heldIndex.isValid()) {
        m_hold->start(std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval()));
    } else {
        m_hold->stop();
    }
}

void AccountListScreen::holdReached() {
    // Checked at the time the timer fires, because a reload since the press may have left fewer
    // rows or none.
    if (!m_heldIndex.isValid() || m_heldIndex.row() >= m_model->entries().size()) {
        return;
    }
    // Set before the dialog opens, so that the click from the later release is already ignored.
    m_held = true;
    remove(m_model->entries().at(m_heldIndex.row()));
}

bool AccountListScreen::eventFilter(QObject* watched, QEvent* event) {
    const QModelIndex current = m_view->currentIndex();
    // Only Enter, Return and Delete on a current row are consumed; other keys, and these without a
    // current row, go on to the view.
    if (watched == m_view && event->type() == QEvent::KeyPress && current.isValid()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openForm(m_model->entries().at(current.row()));
            return true;
        }
        if (key == Qt::Key_Delete) {
            remove(m_model->entries().at(current.row()));
            return true;
        }
    }
    if (watched == m_view->viewport()) {
        const QEvent::Type type = event->type();
        // Qt reports the second press of a double click as its own event type. Without it, that
        // press would neither clear m_held nor start a new hold.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                startHold(mouse->position().toPoint());
            }
        } else if (type == QEvent::MouseMove && m_hold->isActive()) {
            // Moving away is not holding still.
            const QPoint moved = static_cast<QMouseEvent*>(event)->position().toPoint() - m_pressPos;
            // Small tremors are tolerated: with a drag distance of 10, a move by (4, 5) counts 9
            // and the hold goes on, while (6, 5) counts 11 and ends it.
            if (moved.manhattanLength() > QApplication::startDragDistance()) {
                m_hold->stop();
            }
        } else if (type == QEvent::MouseButtonRelease) {
            // Released in time, the press is an ordinary click. The mouse events are only watched,
            // not consumed, so the view still selects the row and emits clicked().
            m_hold->stop();
        }
    }
    if (watched == m_view->viewport() && event->type() == QEvent::ContextMenu) {
        // The event was sent to the viewport, so its position is already in the coordinates
        // indexAt() expects. On empty space the event passes on unhandled.
        const QModelIndex index = m_view->indexAt(static_cast<QContextMenuEvent*>(event)->pos());
        if (index.isValid()) {
            remove(m_model->entries().at(index.row()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Fixes the book and nothing else; texts, colours and the kind of form follow from it in the base
// class.
IncomeListScreen::IncomeListScreen(ProviderContainer& container, QWidget* parent)
    : AccountListScreen(container, AccountBook::Income, parent) {}

ExpenseListScreen::ExpenseListScreen(ProviderContainer& container, QWidget* parent)
    : AccountListScreen(container, AccountBook::Expense, parent) {}

}  // namespace zorvi
