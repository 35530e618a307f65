/*
 * Shows the activity log as a filtered list that grows as the user scrolls, with a dialog for the
 * details of one entry. The controller holds the filters, entries and loading state: edits on the
 * screen are passed to it, and its new state comes back through showState(), which updates the
 * filter widgets, the model and the footer. The model adds one row after the entries, and a Footer
 * widget laid over that row shows progress, errors and the end of the log. Scrolling reports the
 * distance to the end to the controller, and the first load waits until the gate allows viewing.
 */
#include "shells/staff/screens/admin/activity_log/activity_log_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/platform/platform_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/button.h"
#include "core/ui/chip.h"
#include "core/ui/circular_progress.h"
#include "core/ui/date_range_picker_dialog.h"
#include "core/ui/drop_down.h"
#include "core/ui/focus_heir.h"
#include "core/ui/icon_button.h"
#include "core/ui/icons.h"
#include "core/ui/palette_colors.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/staff/data/staff_gates.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The drop-down's items and the status each sends.
const QList<std::pair<QString, QString>>& activityStatusItems() {
    // One shared list, built on first use. Its order is the order of the drop-down, so the index
    // picked there finds the status to send: index 2 sends "failed". The search in showState()
    // also relies on getting the same list for its begin and its end.
    static const QList<std::pair<QString, QString>> items = {
        {u"All"_s, u"all"_s}, {u"Succeeded"_s, u"success"_s}, {u"Failed"_s, u"failed"_s}};
    return items;
}

// Gives "5 Mar 2024", with no leading zero on the day.
QString activityDay(const QDate& day) {
    return day.toString(u"d MMM yyyy"_s);
}

QLabel* activityCentredText(const QString& text = {}) {
    auto* label = Theme::label(text, TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// ---- the model ---------------------------------------------------------------------------------------------

void ActivityLogModel::show(const QList<ActivityLogEntry>& entries, quint64 generation) {
    const qsizetype shown = m_entries.size();
    // Within a generation the controller only appends.
    const bool extends = generation == m_generation && entries.size() >= shown;
    m_generation = generation;
    // Another generation, or a shorter list, cannot be told to the view as added rows, so the
    // model is reset. A reset also makes the view drop its index widgets, which is why
    // showFooter() checks for the footer afterwards.
    if (!extends) {
        beginResetModel();
        m_entries = entries;
        endResetModel();
        return;
    }
    // Within a generation an equal count means nothing was added, as when just the loading flag
    // changed, so the view is left alone.
    if (entries.size() == shown) {
        return;
    }
    // The footer row comes with the first entries and stays after the last.
    const int first = int(shown);
    // With nothing shown and 50 entries arriving, rows 0 to 50 are inserted: the entries and the
    // footer. With 50 shown and 80 arriving, rows 50 to 79 go in before the footer, which moves
    // from row 50 to row 80 and keeps its widget.
    const int last = int(entries.size()) - (shown == 0 ? 0 : 1);
    beginInsertRows({}, first, last);
    // The list must change between the begin and end calls, since rowCount() is computed from it.
    m_entries = entries;
    endInsertRows();
}

QModelIndex ActivityLogModel::footerIndex() const {
    // The footer's row number equals the number of entries. An empty log has no footer row, hence
    // the invalid index.
    return m_entries.isEmpty() ? QModelIndex() : index(int(m_entries.size()));
}

int ActivityLogModel::rowCount(const QModelIndex& parent) const {
    // Fifty entries make 51 rows, while an empty log makes none. A valid parent gets 0 because the
    // rows of a list have no children.
    return parent.isValid() || m_entries.isEmpty() ? 0 : int(m_entries.size()) + 1;
}

QString ActivityLogModel::title(const ActivityLogEntry& entry) {
    // Falls back from the name to the phone number, and then to "Unknown".
    const QString who = entry.actorName.value_or(entry.actorPhone.value_or(u"Unknown"_s));
    return who + u": "_s + describeActivityAction(entry.action);
}

QString ActivityLogModel::subtitle(const ActivityLogEntry& entry) {
    const QString when = activityTimeText(entry.occurredAt);
    // Without a role the time stands alone, with no separating dot before it.
    return entry.actorRole ? *entry.actorRole + u"  \u00B7  "_s + when : when;
}

QVariant ActivityLogModel::data(const QModelIndex& index, int role) const {
    // The test is "greater than" so that the footer, whose row equals the entry count, gets past
    // it.
    if (!index.isValid() || index.row() > m_entries.size()) {
        return {};
    }
    // Must come before the lookup below, because the footer row has no entry behind it.
    if (index.row() == m_entries.size()) {
        return role == FooterRole ? QVariant(true) : QVariant();
    }
    const ActivityLogEntry& entry = m_entries.at(index.row());
    switch (role) {
        case TitleRole:
            return title(entry);
        case SubtitleRole:
            return subtitle(entry);
        case FailedRole:
            return entry.isFailure();
        case FooterRole:
            return false;
        // The standard roles, such as the display text, yield nothing; the delegate draws from the
        // roles above.
        default:
            return {};
    }
}

// ---- the delegate ------------------------------------------------------------------------------------------

ActivityLogDelegate::ActivityLogDelegate(QObject* parent)
    : QStyledItemDelegate(parent),
      m_titleFont(Theme::titleSmall()),
      m_subtitleFont(Theme::bodySmall()),
      m_titleMetrics(m_titleFont),
      m_subtitleMetrics(m_subtitleFont) {}

QSize ActivityLogDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // A fixed height for the footer too, which the view's uniform item sizes depend on.
    return {option.rect.width(), kRowHeight};
}

void ActivityLogDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.data(ActivityLogModel::FooterRole).toBool()) {
        return;  // its index widget draws it
    }
    const ColorScheme& colors = Theme::colors();
    // The painter is shared with the other rows, so its pen and font are put back at the end.
    painter->save();
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
        painter->fillRect(option.rect, Theme::withAlpha(colors.primary, 0.06));
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(colors.primary);
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
        // height; the adjustment keeps it inside the row.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    const QRect r = option.rect.adjusted(16, 0, -16, 0);
    const bool failed = index.data(ActivityLogModel::FailedRole).toBool();
    painter->setPen(failed ? PaletteColors::kDangerStrong : PaletteColors::kAccentLeafGreen);
    Icons::draw(*painter, QRectF(r.left(), r.top(), 24, r.height()),
                failed ? u"error_outline"_s : u"check_circle_outline"_s, 24);
    painter->setPen(colors.onSurfaceVariant);
    Icons::draw(*painter, QRectF(r.right() - 24, r.top(), 24, r.height()), u"chevron_right"_s, 24);

    // The 40 on the left cover the 24-pixel status icon and a gap of 16, the 32 on the right the
    // chevron and its gap. In a row 400 wide starting at 0, r starts at 16 and is 368 wide, so the
    // text starts at 56 and is 296 wide. The title takes the upper half and the subtitle the
    // lower.
    const QRect text(r.left() + 40, r.top() + 10, r.width() - 40 - 32, r.height() - 20);
    painter->setFont(m_titleFont);
    painter->setPen(colors.onSurface);
    painter->drawText(
        QRect(text.left(), text.top(), text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
        m_titleMetrics.elidedText(index.data(ActivityLogModel::TitleRole).toString(), Qt::ElideRight, text.width()));
    painter->setFont(m_subtitleFont);
    painter->setPen(colors.onSurfaceVariant);
    painter->drawText(QRect(text.left(), text.top() + text.height() / 2, text.width(), text.height() / 2),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      m_subtitleMetrics.elidedText(index.data(ActivityLogModel::SubtitleRole).toString(),
                                                   Qt::ElideRight, text.width()));
    painter->setPen(colors.outlineVariant);
    // The separator lies on the row's own last pixel line, so the next row does not paint over it.
    painter->drawLine(option.rect.left(), option.rect.bottom(), option.rect.right(), option.rect.bottom());
    painter->restore();
}

// ---- the footer --------------------------------------------------------------------------------------------

// Under the last row: a spinner while loading, else the error over "Try again", else "End of the log", else
// nothing.
class ActivityLogScreen::Footer : public QWidget {
public:
    // The child widgets are public because the screen connects the retry button and reads the text
    // directly.
    explicit Footer(QWidget* parent = nullptr) : QWidget(parent) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 4, 16, 4);
        column->setSpacing(2);
        spinner = new CircularProgress(20, 2.5);
        column->addWidget(spinner, 0, Qt::AlignCenter);
        text = activityCentredText();
        column->addWidget(text);
        retry = new Button(u"Try again"_s, Button::Variant::Text);
        retry->setObjectName(u"activityLogRetry"_s);
        column->addWidget(retry, 0, Qt::AlignHCenter);
    }

    // Loading comes before an error, and an error before the end of the log: during a retry the
    // old message gives way to the spinner, and the button goes too.
    void showState(const ActivityLogState& state) {
        spinner->setVisible(state.loading);
        retry->setVisible(!state.loading && state.error);
        if (state.loading) {
            text->clear();
        } else if (state.error) {
            text->setText(*state.error);
        } else {
            text->setText(state.endReached ? u"End of the log"_s : QString());
        }
        // An empty label is hidden so that it takes no room in the column, and footerText() reads
        // its visibility.
        text->setVisible(!text->text().isEmpty());
        const QColor color = state.error ? Theme::colors().onSurface : PaletteColors::kInkMuted;
        // Setting a palette makes the label update itself, so it is done just when the colour
        // differs.
        if (text->palette().color(QPalette::WindowText) != color) {
            QPalette colors = text->palette();
            colors.setColor(QPalette::WindowText, color);
            text->setPalette(colors);
        }
    }

    CircularProgress* spinner = nullptr;
    QLabel* text = nullptr;
    Button* retry = nullptr;
};

// ---- the screen --------------------------------------------------------------------------------------------

ActivityLogScreen::ActivityLogScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ActivityLogScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Page 0 is the log and page 1 the refusal; the gate's callback below selects them by these
    // numbers, so the order of adding matters.
    m_pages = new QStackedWidget;
    outer->addWidget(m_pages);

    auto* log = new QWidget;
    auto* column = new QVBoxLayout(log);
    column->setContentsMargins(12, 12, 12, 0);
    column->setSpacing(8);

    auto* filters = new QHBoxLayout;
    filters->setSpacing(8);
    m_phone = new TextField(QString(), u"Filter by phone number"_s);
    m_phone->setObjectName(u"activityLogPhone"_s);
    m_phone->setLeadingIcon(u"search"_s);
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_clearPhone = m_phone->addTrailingAction(u"clear"_s, u"Clear"_s);
    m_clearPhone->setVisible(false);
    filters->addWidget(m_phone, 1);
    m_status = new DropDown(QString());
    m_status->setObjectName(u"activityLogStatus"_s);
    QStringList labels;
    for (const auto& item : activityStatusItems()) {
        labels.append(item.first);
    }
    m_status->setItems(labels);
    m_status->setCurrentText(u"All"_s);
    m_status->fitWidthToItems();
    filters->addWidget(m_status);
    m_rangeButton = new IconButton(u"date_range"_s, u"Date range"_s);
    m_rangeButton->setObjectName(u"activityLogRange"_s);
    filters->addWidget(m_rangeButton);
    column->addLayout(filters);

    m_chipRow = new QWidget;
    auto* chipLayout = new QHBoxLayout(m_chipRow);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    m_rangeChip = new Chip(QString(), Chip::Kind::Assist);
    m_rangeChip->setObjectName(u"activityLogRangeChip"_s);
    m_rangeChip->setDeletable(true);
    chipLayout->addWidget(m_rangeChip);
    chipLayout->addStretch(1);
    m_chipRow->setVisible(false);
    column->addWidget(m_chipRow);
    // The range deleted from its chip, the chip goes: the focus goes back to the range's own button.
    passFocusOnHide(m_chipRow, m_rangeButton);

    // Page 0 is the placeholder with spinner and text, page 1 the list; showState() selects by
    // these numbers.
    m_listPages = new QStackedWidget;
    auto* empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    m_emptySpinner = new CircularProgress;
    emptyColumn->addWidget(m_emptySpinner, 0, Qt::AlignCenter);
    m_emptyText = activityCentredText();
    m_emptyText->setObjectName(u"activityLogEmpty"_s);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch(1);
    m_listPages->addWidget(empty);
    m_view = new QListView;
    m_view->setObjectName(u"activityLogList"_s);
    // The view is the parent of model and delegate because setting them on a view does not hand
    // over ownership.
    m_model = new ActivityLogModel(m_view);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new ActivityLogDelegate(m_view));
    // Every row is as high as the first: thousands of rows are laid out without asking each, and only the
    // visible ones are painted.
    m_view->setUniformItemSizes(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setMouseTracking(true);
    // Lets eventFilter() see the view's key presses first, so that Enter opens an entry.
    m_view->installEventFilter(this);
    m_listPages->addWidget(m_view);
    column->addWidget(m_listPages, 1);
    m_pages->addWidget(log);

    m_refusal = activityCentredText(u"Not available for your role."_s);
    m_refusal->setObjectName(u"activityLogRefusal"_s);
    m_pages->addWidget(m_refusal);

    connect(m_phone, &TextField::textChanged, this, [this](const QString& text) {
        m_clearPhone->setVisible(!text.isEmpty());
        controller()->setPhone(text);
    });
    connect(m_phone, &TextField::submitted, this, [this] { controller()->applyPhone(); });
    connect(m_clearPhone, &IconButton::clicked, this, [this] {
        m_phone->setText(QString());
        controller()->clearPhone();
    });
    connect(m_status, &DropDown::activated, this,
            [this](int index, const QString&) { controller()->setStatus(activityStatusItems().value(index).second); });
    connect(m_rangeButton, &IconButton::clicked, this, [this] { pickRange(); });
    // Just the controller's state is changed here; the chip is hidden when that state comes back
    // through showState().
    connect(m_rangeChip, &Chip::deleteRequested, this, [this] { controller()->setRange(std::nullopt); });
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex& index) {
        // The footer is a valid row without an entry, so the row is compared with the entries and
        // not with the model's row count.
        if (index.isValid() && index.row() < m_model->entries().size()) {
            showDetails(m_model->entries().at(index.row()));
        }
    });
    QScrollBar* bar = m_view->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] { checkNearEnd(); });
    // New rows or a resized window change the range while the position may stay the same, so
    // listening to the value alone would miss them.
    connect(bar, &QScrollBar::rangeChanged, this, [this] { checkNearEnd(); });

    m_subscription = m_container.listen(
        activityLogControllerProvider, [this](const ActivityLogState& next) { showState(next); }, true);
    m_gate = m_container.listen(
        canViewActivityLogProvider,
        [this](bool, bool allowed) {
            m_pages->setCurrentIndex(allowed ? 0 : 1);
            // The first load is started once. If permission is withdrawn and given back, the page
            // returns with the entries it had.
            if (allowed && !m_started) {
                m_started = true;
                // Puts the load off until control is back in the event loop, so it does not run
                // inside this callback. With the screen as its context, the timer does nothing
                // once the screen is gone.
                QTimer::singleShot(0, this, [this] { controller()->load(true); });
            }
        },
        true);
}

ActivityLogScreen::~ActivityLogScreen() = default;

std::shared_ptr<ActivityLogController> ActivityLogScreen::controller() const {
    // Looked up at each use instead of being stored, so the handlers work with whatever controller
    // the container holds at that moment.
    return m_container.read(activityLogControllerProvider.controller());
}

QCoro::Task<> ActivityLogScreen::refresh() {
    return controller()->load(true);
}

QCoro::Task<> ActivityLogScreen::pickRange() {
    QPointer<ActivityLogScreen> self(this);
    const QDate today = m_container.read(clockProvider)->now().date();
    // The earliest day offered is 1 January three years back: on 14 May 2025 that is 1 January
    // 2022.
    const QDate first(today.year() - 3, 1, 1);
    // A copy, so it does not depend on the temporary controller pointer this line reads it
    // through.
    const std::optional<ActivityLogRange> current = controller()->state().range;
    QCoro::Task<std::optional<std::pair<QDate, QDate>>> picking = DateRangePickerDialog::pick(
        this, current ? current->first : QDate(), current ? current->last : QDate(), first, today);
    const std::optional<std::pair<QDate, QDate>> picked = co_await picking;
    // A cancelled dialog leaves the range filter as it was. The pointer is tested first because
    // the screen may have been destroyed while the dialog was open.
    if (!self || !picked) {
        co_return;
    }
    QCoro::Task<> loading = controller()->setRange(ActivityLogRange{picked->first, picked->second});
    co_await loading;
}

// Takes its own copy of the entry, and the labels get their texts before the dialog opens, so a
// reload of the log underneath does not affect it.
QCoro::Task<> ActivityLogScreen::showDetails(ActivityLogEntry entry) {
    auto* dialog = new AlertDialog(this, describeActivityAction(entry.action));
    dialog->setObjectName(u"activityLogDetails"_s);
    auto* lines = new QWidget;
    auto* grid = new QGridLayout(lines);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setColumnMinimumWidth(0, 92);
    grid->setColumnStretch(1, 1);
    // The order here is the order in the dialog. Values are optional, and those that are absent or
    // empty are left out below.
    QList<std::pair<QString, std::optional<QString>>> rows = {
        {u"When"_s, activityTimeText(entry.occurredAt)},
        {u"Who"_s, entry.actorName},
        {u"Role"_s, entry.actorRole},
        {u"Phone"_s, entry.actorPhone},
        {u"View"_s, entry.shell},
        {u"Result"_s, entry.isFailure() ? u"Failed"_s : u"Succeeded"_s},
        {u"HTTP status"_s,
         entry.statusCode ? std::optional<QString>(QString::number(*entry.statusCode)) : std::nullopt},
        {u"Request"_s, entry.summary},
        {u"Action code"_s, entry.action},
        {u"IP address"_s, entry.ip},
    };
    // Counts the rows placed, not the items looped over, so a skipped one leaves no gap: without a
    // name, "Role" moves up to grid row 1.
    int row = 0;
    for (const auto& [label, value] : rows) {
        if (!value || value->isEmpty()) {
            continue;
        }
        auto* name = Theme::label(label, TextStyle::BodySmall, PaletteColors::kInkMuted);
        name->setFixedWidth(92);
        name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* text = Theme::label(*value, TextStyle::BodyMedium, Theme::colors().onSurface);
        text->setWordWrap(true);
        // Lets the user select and copy a value such as the IP address.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setObjectName(u"activityDetail:"_s + label);
        grid->addWidget(name, row, 0);
        grid->addWidget(text, row, 1);
        ++row;
    }
    dialog->contentLayout()->addWidget(lines);
    dialog->addAction(u"Close"_s, QDialog::Rejected, Button::Variant::Text);
    QCoro::Task<int> shown = showModal(dialog);
    co_await shown;
}

QString ActivityLogScreen::emptyText() const {
    // Visibility is asked relative to the stack, so the answer does not depend on the window being
    // shown. While the list page is current the placeholder page is hidden, and the result is
    // empty.
    return m_emptyText->isVisibleTo(m_listPages) ? m_emptyText->text() : QString();
}

QString ActivityLogScreen::footerText() const {
    return m_footer && m_footer->text->isVisibleTo(m_footer) ? m_footer->text->text() : QString();
}

Button* ActivityLogScreen::footerRetryButton() const {
    // Null until the first entries have brought a footer.
    return m_footer ? m_footer->retry : nullptr;
}

void ActivityLogScreen::showState(const ActivityLogState& state) {
    // Typing reaches the controller and returns here as state. Writing the text back just when it
    // differs leaves the cursor alone and keeps the two from triggering each other without end.
    if (m_phone->text() != state.phone) {
        m_phone->setText(state.phone);
    }
    const auto item = std::find_if(activityStatusItems().cbegin(), activityStatusItems().cend(),
                                   [&state](const auto& i) { return i.second == state.status; });
    // A status missing from the list leaves the drop-down as it is.
    if (item != activityStatusItems().cend() && m_status->currentText() != item->first) {
        m_status->setCurrentText(item->first);
    }
    m_chipRow->setVisible(state.range.has_value());
    if (state.range) {
        m_rangeChip->setText(activityDay(state.range->first) + u" to "_s + activityDay(state.range->last));
        // The new text can be wider or narrower, so the layout is told to ask the chip for its
        // size again.
        m_rangeChip->updateGeometry();
    }

    // The model comes first: showFooter() needs the footer's index, which depends on the entries
    // just stored.
    m_model->show(state.entries, state.generation);
    // With no entries there is no footer row either, so loading and errors are shown on the
    // placeholder page instead.
    if (state.entries.isEmpty()) {
        m_emptySpinner->setVisible(state.loading);
        m_emptyText->setVisible(!state.loading);
        m_emptyText->setText(state.error.value_or(u"No activity matches these filters."_s));
        m_listPages->setCurrentIndex(0);
    } else {
        m_listPages->setCurrentIndex(1);
        showFooter(state);
    }
}

void ActivityLogScreen::showFooter(const ActivityLogState& state) {
    const QModelIndex index = m_model->footerIndex();
    // After a model reset the footer's index has no widget, so a new one is made and connected.
    // After an append the view still has the old widget on the moved row, and it is reused.
    if (!m_footer || m_view->indexWidget(index) != m_footer) {
        m_footer = new Footer;
        m_footer->setObjectName(u"activityLogFooter"_s);
        // Calls load() without the argument that refresh() and the first load pass.
        connect(m_footer->retry, &Button::clicked, this, [this] { controller()->load(); });
        m_view->setIndexWidget(index, m_footer);
    }
    m_footer->showState(state);
}

void ActivityLogScreen::checkNearEnd() {
    if (m_model->entries().isEmpty()) {
        return;
    }
    const QScrollBar* bar = m_view->verticalScrollBar();
    // The view scrolls by pixels, so this is the number of pixels left below: a maximum of 4000
    // and a value of 3700 give 300. Whether that is near enough to fetch more is left to the
    // controller.
    controller()->scrolled(bar->maximum() - bar->value());
}

bool ActivityLogScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = m_view->currentIndex();
        // Enter does what a click does. On the footer row the test fails and the key goes on to
        // the view as usual.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && current.isValid() &&
            current.row() < m_model->entries().size()) {
            showDetails(m_model->entries().at(current.row()));
            // Marks the key as handled, so the view does not act on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zorvi
