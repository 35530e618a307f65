/*
 * Draws the fee records of one term and session as tiles under a filter bar and a summary card,
 * and writes them out as CSV. The period, student and status make up the key of a provider
 * subscription; a change to one of them subscribes again. Each settled answer goes into the list
 * model first, and the tiles, the summary and both exports are read from that model. The class
 * only decides which roster fills the student picker and takes part in the export names. The
 * pickers can also be driven through the public choose methods, so those bring the widgets into
 * line with the stored choice.
 */
#include "shells/staff/screens/fees/all_fees_screen.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/format/text_format.h"
#include "core/ui/async_pager.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/chip.h"
#include "core/ui/drop_down.h"
#include "core/ui/elided_label.h"
#include "core/ui/empty_state.h"
#include "core/ui/error_pane.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/theme.h"
#include "shells/staff/data/finance/fee_exports.h"
#include "shells/staff/data/staff_gates.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/fees/fee_pieces.h"
#include "shells/staff/screens/results/term_session_pages.h"
#include "shells/staff/widgets/export_file.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The first entry means no status filter and the code relies on its position: it is the starting
// choice, its chip has no colour dot, and recordsKey() turns it into an empty string. The other
// entries serve both as chip text and as the status value in the query, so rewording one changes
// what is asked for.
const QStringList& feeStatusFilters() {
    static const QStringList kFilters{u"All"_s, u"Paid"_s, u"Partially Paid"_s, u"Unpaid"_s, u"Overpaid"_s};
    return kFilters;
}

// A tile's layout: padding around, the gap before the balance column and the status pill's padding.
constexpr int kTileSide = 16;
// Despite its name this is the space above and below a tile's content; sizeHint() adds it twice
// and paint() takes it off again at the top and bottom.
constexpr int kTileEnd = 8;
constexpr int kTileGap = 12;
constexpr int kTilePillPadding = 16;
constexpr int kTileDetailLines = 2;

int tilePillWidth(const QString& status) {
    return QFontMetrics(Theme::labelSmall()).horizontalAdvance(status) + kTilePillPadding;
}

// The balance column is as wide as its balance or its status pill: every pixel it leaves goes to the details.
int tileBalanceWidth(const FeeRecord& record) {
    // The 4 extra pixels keep the balance text from filling its column edge to edge. Both the line
    // breaking and the painting take the width from here, so the details are wrapped for the same
    // column they are drawn in.
    return std::max(QFontMetrics(Theme::titleSmall()).horizontalAdvance(feeBalanceText(record).text) + 4,
                    tilePillWidth(record.status));
}

// The details of a record in at most two lines of a tile of that width. When they need more, the second line is
// cut before the amount paid, which stays whole at its end: it is what the list is read for.
QStringList tileDetailLinesAt(const FeeRecord& record, int tileWidth) {
    // This has to match the width of the left column in paint(). With a tile 400 wide and a
    // balance column of 90, both come to 400 - 32 - 90 - 12 = 266 pixels.
    const int width = tileWidth - 2 * kTileSide - tileBalanceWidth(record) - kTileGap;
    const QFont font = Theme::bodySmall();
    const QString detail = feeTileDetail(record);
    bool cut = false;
    const QStringList lines = elidedLines(detail, font, width, kTileDetailLines, &cut);
    // The plain wrapping stands when nothing was lost, when there is no payment to protect, or
    // when the text did not reach the second line.
    if (!cut || record.amountPaid <= 0 || lines.size() < kTileDetailLines) {
        return lines;
    }
    // The amount paid is the last part; what comes before it fills the first line as wrapped and what is left of
    // the second.
    const QString paid = u" · "_s + detail.section(u" · "_s, -1);
    const QString before = detail.chopped(paid.size());
    const QFontMetrics metrics(font);
    const int room = width - metrics.horizontalAdvance(paid);
    // The split below cuts before at the length of the first line, which only works if that line
    // is an unchanged prefix of it. There must also be space for at least an ellipsis beside the
    // amount; a very narrow tile fails that and keeps the ordinary lines.
    if (!before.startsWith(lines.first()) || room < metrics.horizontalAdvance(u"…"_s)) {
        return lines;
    }
    const QString rest = metrics.elidedText(before.mid(lines.first().size()).simplified(), Qt::ElideRight, room);
    // If the first line took "Term fee ·", rest is "Cash" and the second line reads "Cash · 500".
    // If nothing is left over, mid(3) drops the three characters of the leading separator and the
    // line is just "500".
    return {lines.first(), rest.isEmpty() ? paid.mid(3) : rest + paid};
}

// One record as a tile: the name, the details in up to two lines under it, the balance and the status at the
// right.
class FeeTileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height ignores the record and reserves both detail lines even when one is used. The list
    // is set to uniform item sizes and takes the first tile's height for the whole list, so a
    // height that varied with the content would not be honoured.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        const int height = QFontMetrics(Theme::titleSmall()).height() + 2 +
                           kTileDetailLines * QFontMetrics(Theme::bodySmall()).height();
        return {option.rect.width(), kTileEnd + height + kTileEnd};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The records are read straight from the model instead of through data(). The cast is
        // unchecked, so this delegate may only serve a view whose model is a FeeRecordListModel
        // itself, not a proxy around one.
        const auto* model = static_cast<const FeeRecordListModel*>(index.model());
        const FeeRecord& record = model->records().at(index.row());
        const QRect area = option.rect.adjusted(kTileSide, kTileEnd, -kTileSide, -kTileEnd);
        // The painter is shared with the tiles drawn after this one; restore() at the end takes
        // back the font, pen, brush and antialiasing set on the way.
        painter->save();
        if (option.state & QStyle::State_MouseOver) {
            painter->fillRect(option.rect, Theme::colors().surfaceContainerLow);
        }
        const FeeBalanceText balance = feeBalanceText(record);
        const QFont money = Theme::titleSmall();
        const int rightWidth = tileBalanceWidth(record);
        const QRect left = area.adjusted(0, 0, -rightWidth - kTileGap, 0);
        painter->setFont(Theme::titleSmall());
        painter->setPen(Theme::colors().onSurface);
        const QFontMetrics nameMetrics(painter->font());
        painter->drawText(QRect(left.left(), left.top(), left.width(), nameMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          nameMetrics.elidedText(feeStudentLabel(record), Qt::ElideRight, left.width()));
        painter->setFont(Theme::bodySmall());
        painter->setPen(Theme::colors().onSurfaceVariant);
        const QFontMetrics detailMetrics(painter->font());
        int y = left.top() + nameMetrics.height() + 2;
        // The full tile width goes in, not the width of the left column, because the function
        // takes off the margins and the balance column itself.
        for (const QString& line : tileDetailLinesAt(record, option.rect.width())) {
            painter->drawText(QRect(left.left(), y, left.width(), detailMetrics.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, line);
            y += detailMetrics.height();
        }
        // QRect::right() is the last pixel inside the rectangle, hence the + 1. For a tile
        // starting at 0 and 400 wide, area ends at pixel 383; a column of 90 then starts at 294
        // and also ends at 383, twelve pixels clear of the details, which end at 281.
        const QRect right(area.right() - rightWidth + 1, area.top(), rightWidth, area.height());
        painter->setFont(money);
        painter->setPen(feeBalanceColor(balance.kind));
        painter->drawText(QRect(right.left(), right.top(), right.width(), nameMetrics.height()),
                          Qt::AlignRight | Qt::AlignVCenter, balance.text);
        // The status in a small tinted pill.
        const QColor tint = feeListStatusColor(record.status);
        painter->setFont(Theme::labelSmall());
        const QFontMetrics pillMetrics(painter->font());
        const int pillWidth = tilePillWidth(record.status);
        const QRect pill(right.right() - pillWidth + 1, right.top() + nameMetrics.height() + 4, pillWidth,
                         pillMetrics.height() + 4);
        // The pill is filled with the status colour at an alpha of 30 out of 255, and the text is
        // drawn over it in the same colour at full strength. The pen is off during the fill so
        // that the pill gets no outline.
        QColor fill = tint;
        fill.setAlpha(30);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
        painter->setPen(tint);
        painter->drawText(pill, Qt::AlignCenter, record.status);
        painter->setPen(Theme::colors().outlineVariant);
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

// Adds one captioned figure to the grid and returns its value label, empty for now, for
// showSummary() to fill. The caption is handed out through labelOut only where it has to change
// later. The style sheet selects by object name, so the background and rounded corners apply to
// the frame and not to the labels inside it.
QLabel* summaryBox(QGridLayout* grid, int row, int column, const QString& label, const QColor& color,
                   QLabel** labelOut = nullptr) {
    auto* box = new QFrame;
    box->setObjectName(u"feeSummaryBox"_s);
    box->setStyleSheet(
        u"#feeSummaryBox { background: %1; border-radius: 10px; }"_s.arg(Theme::colors().surfaceContainerLow.name()));
    auto* column_ = new QVBoxLayout(box);
    column_->setContentsMargins(12, 8, 12, 8);
    column_->setSpacing(2);
    QLabel* caption = Theme::label(label.toUpper(), TextStyle::LabelSmall, Theme::colors().onSurfaceVariant);
    column_->addWidget(caption);
    QLabel* value = Theme::label(QString(), TextStyle::TitleMedium, color);
    column_->addWidget(value);
    grid->addWidget(box, row, column);
    if (labelOut) {
        *labelOut = caption;
    }
    return value;
}

}  // namespace

// The whole list is replaced inside a model reset, so the view drops its old indexes and lays out
// again. References obtained from records() refer to the new content afterwards, so row numbers or
// records must not be kept across this call.
void FeeRecordListModel::setRecords(QList<FeeRecord> records) {
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

int FeeRecordListModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no children: only the invalid root index reports rows.
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant FeeRecordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_records.size()) {
        return {};
    }
    const FeeRecord& record = m_records.at(index.row());
    // The delegate paints without asking for this text. It gives assistive tools and other readers
    // of the display role the same facts as the tile, with the details unshortened.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        return QString(feeStudentLabel(record) + u" · "_s + feeTileDetail(record) + u" · "_s +
                       feeBalanceText(record).text + u" · "_s + record.status);
    }
    return {};
}

AllFeesScreen::AllFeesScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_status(feeStatusFilters().first()) {
    setObjectName(u"AllFeesScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new TermSessionPages(container);
    outer->addWidget(m_pages);

    // One page scrolls: the filter bar goes up with the summary and the tiles, so a short window shows more than
    // a sliver of the list.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(staffPagePadding());
    column->setSpacing(12);
    column->addWidget(buildFilters());
    m_records = new AsyncPager;
    m_records->setObjectName(u"feeRecordsPager"_s);
    m_records->setSizedToPage(true);
    m_records->setFailurePage(new ErrorPane(QString()));
    // Naming the provider without a key invalidates the fee records for whatever filter they were
    // loaded under, not just the one on screen.
    connect(m_records, &AsyncPager::retryRequested, this, [this] { m_container.invalidate(feeRecordsProvider); });
    m_records->setEmptyPage(new EmptyState(u"receipt_long"_s, u"No fee records match this filter."_s));
    auto* shown = new QWidget;
    auto* shownColumn = new QVBoxLayout(shown);
    shownColumn->setContentsMargins(0, 0, 0, 0);
    shownColumn->setSpacing(8);
    // The summary and the list share the pager's content page, so they are shown together and give
    // way together to the loading, empty and failure pages.
    shownColumn->addWidget(buildSummary());
    m_model = new FeeRecordListModel(this);
    m_list = new QListView;
    m_list->setObjectName(u"feeRecordList"_s);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new FeeTileDelegate(m_list));
    // Every tile as high as the first, so thousands are laid out without asking each; the list is as tall as its
    // tiles and the page scrolls it, painting only the tiles in view. The tiles are information only: no focus.
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setMouseTracking(true);
    shownColumn->addWidget(m_list);
    shownColumn->addStretch(1);
    m_records->setContent(shown);
    column->addWidget(m_records, 1);
    m_pages->setContent(pageScrollArea(content));

    // The shortcut works while the focus is on this screen or on a widget inside it, so another
    // screen with its own refresh key is not triggered.
    auto* f5 = new QShortcut(QKeySequence::Refresh, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { refresh(); });
    // The subscriptions come last because their callbacks write to the pickers, the export button,
    // the pager and the model, all of which have to exist by then.
    m_classes = m_container.listen(staffClassesProvider, [this](const AsyncValue<QStringList>&) { showClasses(); });
    m_canExport = m_container.listen(canExportCsvProvider, [this](bool) { updateExport(); });
    m_termSession = m_container.listen(
        currentTermSessionProvider,
        [this](const AsyncValue<TermSession>& next) {
            const std::optional<TermSession> period = showFeeTermSession(m_pages, next);
            // The provider can report again without a change of term or session. Comparing first
            // keeps the current records subscription in such a case instead of starting another.
            if (period != m_period) {
                m_period = period;
                listenRecords();
            }
        },
        true);
    // The pickers are filled by hand once, so they show a loading text or a prompt before the
    // first change arrives.
    showClasses();
    showRoster();
}

AllFeesScreen::~AllFeesScreen() = default;

QWidget* AllFeesScreen::buildFilters() {
    auto* bar = new QWidget;
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(12);
    m_classPicker = new DropDown(u"Class"_s);
    m_classPicker->setObjectName(u"allFeesClassPicker"_s);
    // Entry 0 is "All classes" and stands for no class; other entries are passed on by their text,
    // which is the class name itself.
    connect(m_classPicker, &DropDown::activated, this,
            [this](int index, const QString& text) { chooseClass(index <= 0 ? std::nullopt : std::optional(text)); });
    pickers->addWidget(m_classPicker, 1);
    m_studentPicker = new DropDown(u"Student"_s);
    m_studentPicker->setObjectName(u"allFeesStudentPicker"_s);
    connect(m_studentPicker, &DropDown::activated, this, [this](int index, const QString&) {
        // The picker has one entry more than the roster, "All students" at 0, so entry 3 is
        // m_rosterIds.at(2). The upper bound covers the placeholder texts, which are shown while
        // the id list is empty.
        chooseStudent(index <= 0 || index > m_rosterIds.size() ? std::nullopt
                                                               : std::optional(m_rosterIds.at(index - 1)));
    });
    pickers->addWidget(m_studentPicker, 1);
    column->addLayout(pickers);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    auto* group = new QButtonGroup(this);
    // Exclusive means that a click on the chip already chosen leaves it on, so there is no state
    // without a status.
    group->setExclusive(true);
    for (const QString& status : feeStatusFilters()) {
        auto* chip = new Chip(status, Chip::Kind::Choice);
        chip->setCheckable(true);
        chip->setChecked(status == m_status);
        if (status != feeStatusFilters().first()) {
            chip->setDotColor(feeListStatusColor(status));
        }
        group->addButton(chip);
        // The status is captured by value, as the loop variable is gone by the time a chip is
        // clicked.
        connect(chip, &QAbstractButton::clicked, this, [this, status] { chooseStatus(status); });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    chips->addStretch(1);
    auto* chipRow = new QScrollArea;
    auto* chipHolder = new QWidget;
    chipHolder->setLayout(chips);
    chipRow->setWidget(chipHolder);
    chipRow->setWidgetResizable(true);
    chipRow->setFrameShape(QFrame::NoFrame);
    chipRow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipRow->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The height is measured once the chips are in their layout; an earlier size hint would be
    // that of an empty row.
    chipRow->setFixedHeight(chipHolder->sizeHint().height() + 14);
    column->addWidget(chipRow);
    return bar;
}

// Builds the card with its labels and the export button, empty until showSummary() runs. It has to
// be called before anything that may reach updateExport(), which uses m_export without a check.
QWidget* AllFeesScreen::buildSummary() {
    auto* card = new Card;
    card->setObjectName(u"feeSummaryPanel"_s);
    card->setPadding(14);
    auto* head = new QHBoxLayout;
    m_title = Theme::label(QString(), TextStyle::TitleMedium);
    m_title->setObjectName(u"feeSummaryTitle"_s);
    head->addWidget(m_title, 1);
    m_export = new Button(u"download"_s, u"Export"_s, Button::Variant::Outlined);
    m_export->setObjectName(u"feeExportButton"_s);
    m_export->setToolTip(u"Export CSV"_s);
    connect(m_export, &QPushButton::clicked, this, &AllFeesScreen::openExportMenu);
    head->addWidget(m_export);
    card->contentLayout()->addLayout(head);
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    m_owed = summaryBox(grid, 0, 0, u"Owed"_s, feeBalanceColor(FeeBalanceText::Owed));
    m_paid = summaryBox(grid, 0, 1, u"Paid"_s, feeBalanceColor(FeeBalanceText::Settled));
    m_credit = summaryBox(grid, 1, 0, u"Credit"_s, feeBalanceColor(FeeBalanceText::Credit));
    // This caption is kept as well, because the figure counts students in some cases and records
    // in others.
    m_count = summaryBox(grid, 1, 1, u"Records"_s, Theme::colors().onSurface, &m_countLabel);
    card->contentLayout()->addLayout(grid);
    return card;
}

// Everything the records depend on, and so what listenRecords() has to follow: a change to one of
// these values needs a new subscription. The class is left out on purpose, since it does not
// narrow the records. A missing period gives empty term and session texts, and "All" an empty
// status.
FeeRecordsQuery AllFeesScreen::recordsKey() const {
    return {m_student, m_period ? m_period->term : QString(), m_period ? m_period->session : QString(),
            m_status == feeStatusFilters().first() ? QString() : m_status};
}

void AllFeesScreen::chooseClass(std::optional<QString> className) {
    m_class = std::move(className);
    // A student belongs to the roster of the old class, so the choice is dropped with it. Whether
    // there was one is noted before the reset: with a student chosen the query changes and the
    // records are loaded again, without one the query is the same as before and the list is left
    // alone.
    const bool studentChanges = m_student.has_value();
    m_student.reset();
    showClasses();
    showRoster();
    if (studentChanges) {
        listenRecords();
    }
}

void AllFeesScreen::chooseStudent(std::optional<qint64> studentId) {
    if (studentId == m_student) {
        return;
    }
    m_student = studentId;
    // Puts the picker on the new student when the call did not come from the picker itself.
    showRoster();
    listenRecords();
}

void AllFeesScreen::chooseStatus(const QString& status) {
    // The chips are set before the early return, so they match the status even if it has not
    // changed. In an exclusive group a checked button cannot be switched off directly; switching
    // the matching chip on is what releases the old one.
    for (Chip* chip : std::as_const(m_chips)) {
        chip->setChecked(chip->text() == status);
    }
    if (status == m_status) {
        return;
    }
    m_status = status;
    listenRecords();
}

void AllFeesScreen::showClasses() {
    const AsyncValue<QStringList> classes = m_container.read(staffClassesProvider);
    // The value is asked for first, so a class list that is already there stays usable. Only
    // without one does the picker show a single placeholder, disabled so that it cannot be chosen
    // as a class.
    if (!classes.hasValue()) {
        m_classPicker->setItems({classes.hasError() ? u"Could not load"_s : u"Loading…"_s});
        m_classPicker->setCurrentIndex(0);
        m_classPicker->setEnabled(false);
        return;
    }
    QStringList entries{QString(kAllClasses)};
    entries.append(classes.value());
    m_classPicker->setItems(entries);
    m_classPicker->setCurrentText(m_class.value_or(QString(kAllClasses)));
    m_classPicker->setEnabled(true);
}

void AllFeesScreen::showRoster() {
    if (!m_class) {
        m_roster = {};
        // Forgetting the class along with its subscription matters: picking the same class again
        // would otherwise look already subscribed below, and no updates would arrive.
        m_rosterClass.reset();
        m_rosterIds.clear();
        m_studentPicker->setItems({u"Pick a class first"_s});
        m_studentPicker->setCurrentIndex(0);
        m_studentPicker->setEnabled(false);
        return;
    }
    // This method is also the callback of the subscription it makes here. The check stops each
    // roster update from subscribing anew, and the class is stored before listen() so that a
    // callback during that call already finds it.
    if (m_rosterClass != m_class) {
        m_rosterClass = m_class;
        m_roster = m_container.listen(classRosterProvider(*m_class),
                                      [this](const AsyncValue<QList<ClassStudent>>&) { showRoster(); });
    }
    const AsyncValue<QList<ClassStudent>> roster = m_container.read(classRosterProvider(*m_class));
    if (!roster.hasValue()) {
        m_rosterIds.clear();
        m_studentPicker->setItems({roster.hasError() ? u"Could not load"_s : u"Loading…"_s});
        m_studentPicker->setCurrentIndex(0);
        m_studentPicker->setEnabled(false);
        return;
    }
    QStringList entries{QString(kAllStudents)};
    m_rosterIds.clear();
    int chosen = 0;
    for (const ClassStudent& student : roster.value()) {
        entries.append(student.name);
        m_rosterIds.append(student.id);
        if (m_student == student.id) {
            // The size after appending is the student's entry number, because entry 0 is "All
            // students": the third student makes it 3. With no student chosen, or one who is not
            // on the roster, it stays at 0.
            chosen = int(m_rosterIds.size());
        }
    }
    m_studentPicker->setItems(entries);
    m_studentPicker->setCurrentIndex(chosen);
    m_studentPicker->setEnabled(true);
}

// Follows the records of the current key. Assigning to m_recordList gives up the subscription to
// the previous key, so late answers for an old filter do not reach the list. Without a period
// there is nothing to ask for, and the subscription is simply dropped.
void AllFeesScreen::listenRecords() {
    if (!m_period) {
        m_recordList = {};
        return;
    }
    m_recordList = m_container.listen(
        feeRecordsProvider(recordsKey()), [this](const AsyncValue<QList<FeeRecord>>& next) { showRecords(next); },
        true);
}

void AllFeesScreen::showRecords(const AsyncValue<QList<FeeRecord>>& records) {
    // While a load is running the loading page is shown even if older records are still at hand,
    // so the list does not present them as the answer to the new filter.
    if (records.hasValue() && !records.isLoading()) {
        m_model->setRecords(records.value());
        // The summary is worked out from the model, so the model has to be filled first.
        showSummary();
        m_records->show(records, records.value().isEmpty());
    } else if (records.hasError() && !records.isLoading()) {
        m_records->showFailure(records.error());
    } else {
        m_records->showLoading();
    }
}

void AllFeesScreen::showSummary() {
    const FeeSummary summary = summarizeFees(m_model->records(), m_status);
    QStringList titleParts;
    // Empty parts are skipped so that no stray separator appears: "First Term" and "2024/2025"
    // give "First Term · 2024/2025", the term alone gives "First Term", and neither gives "Fees".
    for (const QString& part : {m_period ? m_period->term : QString(), m_period ? m_period->session : QString()}) {
        if (!part.isEmpty()) {
            titleParts.append(part);
        }
    }
    m_title->setText(titleParts.isEmpty() ? u"Fees"_s : titleParts.join(u" · "_s));
    m_owed->setText(u"₦"_s + feeListAmount(summary.owed));
    m_paid->setText(u"₦"_s + feeListAmount(summary.paid));
    m_credit->setText(u"₦"_s + feeListAmount(summary.credit));
    m_countLabel->setText(summary.countsStudents ? u"STUDENTS"_s : u"RECORDS"_s);
    m_count->setText(QString::number(summary.count));
    updateExport();
}

// Derives the whole state of the button from the permission and the two export flags. It has to
// run after each change to either flag and whenever the permission changes.
void AllFeesScreen::updateExport() {
    m_export->setVisible(m_container.read(canExportCsvProvider));
    m_export->setEnabled(!isExporting());
    m_export->setBusy(isExporting());
    m_export->setText(isExporting() ? u"Exporting…"_s : u"Export"_s);
}

void AllFeesScreen::openExportMenu() {
    if (isExporting()) {
        return;
    }
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu cannot be a local object; it deletes itself when it
    // closes. In the entries below, QMenu sets the text after the tab apart in the column used for
    // shortcuts.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* summary = menu->addAction(u"Student summary\tOne row per student"_s);
    QAction* transactions = menu->addAction(u"Transactions\tOne row per payment"_s);
    connect(summary, &QAction::triggered, this, [this] { exportStudentSummary(); });
    connect(transactions, &QAction::triggered, this, [this] { exportTransactions(); });
    menu->popup(m_export->mapToGlobal(QPoint(0, m_export->height())));
}

QStringList AllFeesScreen::tileDetailLines(int row) const {
    // The width comes from the row's rectangle in the view, which is also what paint() is given,
    // so both break the lines alike. The row must exist in the model.
    return tileDetailLinesAt(m_model->records().at(row), m_list->visualRect(m_model->index(row)).width());
}

QString AllFeesScreen::exportSuffix() const {
    return feeExportSuffix(m_class, m_status, m_period ? m_period->term : QString(),
                           m_period ? m_period->session : QString());
}

QCoro::Task<> AllFeesScreen::exportTransactions() {
    // One export at a time, of either kind. There is no suspension between this check and the
    // setting of the flag, so a second call cannot slip in between.
    if (isExporting()) {
        co_return;
    }
    // The rows come from the records already loaded, so the file holds what the current filter
    // shows; nothing is fetched for it. No writer means there was nothing to put in the file, and
    // the user is told so before the button turns busy.
    const std::optional<CsvWriter> csv = feeTransactionsCsv(m_model->records());
    if (!csv) {
        if (SnackBarHost* host = SnackBarHost::of(this)) {
            host->hideCurrent();
            host->showMessage(u"No payments to export for this filter."_s);
        }
        co_return;
    }
    m_exportingTransactions = true;
    updateExport();
    // The screen may be destroyed while the file is being saved. Everything needed from it is
    // collected before the await, and afterwards members are touched only if the guarded pointer
    // is still set.
    QPointer<AllFeesScreen> self(this);
    const QString done = u"Exported %1 payment(s) as transactions CSV."_s.arg(csv->rowCount());
    auto saving = saveAndOpenExport(this, &m_container, QString(kFeeExportFolder),
                                    u"fees_transactions_"_s + exportSuffix() + u".csv"_s, csv->toUtf8(), done);
    co_await saving;
    if (self) {
        m_exportingTransactions = false;
        updateExport();
    }
}

QCoro::Task<> AllFeesScreen::exportStudentSummary() {
    if (isExporting()) {
        co_return;
    }
    // Runs the same course as exportTransactions() with its own flag and file name; here a row
    // stands for a student, so the message counts students.
    const std::optional<CsvWriter> csv = feeStudentSummaryCsv(m_model->records());
    if (!csv) {
        if (SnackBarHost* host = SnackBarHost::of(this)) {
            host->hideCurrent();
            host->showMessage(u"Nothing to export for this filter."_s);
        }
        co_return;
    }
    m_exportingSummary = true;
    updateExport();
    QPointer<AllFeesScreen> self(this);
    const QString done = u"Exported %1 student(s) as summary CSV."_s.arg(csv->rowCount());
    auto saving = saveAndOpenExport(this, &m_container, QString(kFeeExportFolder),
                                    u"fees_summary_"_s + exportSuffix() + u".csv"_s, csv->toUtf8(), done);
    co_await saving;
    if (self) {
        m_exportingSummary = false;
        updateExport();
    }
}

QCoro::Task<> AllFeesScreen::refresh() {
    m_container.invalidate(feeRecordsProvider);
    m_container.invalidate(staffClassesProvider);
    // A roster that loaded properly is kept; only a failed one is asked for again, and only if a
    // class is chosen and its provider exists.
    if (m_class && m_container.exists(classRosterProvider(*m_class)) &&
        m_container.read(classRosterProvider(*m_class)).hasError()) {
        m_container.invalidate(classRosterProvider(*m_class));
    }
    if (!m_period) {
        co_return;
    }
    try {
        // Waits for the records of the current key alone; the class list reloads on its own time.
        // Nothing after this await uses the screen, so it may be gone by then.
        co_await m_container.readFuture(feeRecordsProvider(recordsKey()));
    } catch (const std::exception&) {
        // The list shows the failure.
    }
}

}  // namespace zorvi
