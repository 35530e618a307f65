/*
 * Shows the saved results of a class for the current term, either as a score table for one subject
 * or as the class analysis, and exports the class ranking as CSV. The screen's pickers, its switch
 * and the term listener all end in updateBody, which keeps at most one of the two views and
 * replaces it when its key changes. The table view listens to the results controller of its key
 * and passes roster, rows and profile to the model; the delegate then paints the cells from the
 * model's roles. A change of the class's profile regrades the view in place without loading again.
 * The export runs as a coroutine beside all this and has to allow for the screen closing while it
 * waits.
 */
#include "shells/staff/screens/results/results_class_view_screen.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "core/api/api_client.h"
#include "core/auth/auth_providers.h"
#include "core/desktop/desktop_providers.h"
#include "core/format/text_format.h"
#include "core/platform/platform_providers.h"
#include "core/ui/async_pager.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/palette_colors.h"
#include "core/ui/circular_progress.h"
#include "core/ui/drop_down.h"
#include "core/ui/empty_state.h"
#include "core/ui/icon_label.h"
#include "core/ui/segmented_button.h"
#include "core/ui/theme.h"
#include "shells/shared/utils/document_opener.h"
#include "shells/staff/data/results/results_analysis.h"
#include "shells/staff/data/results/results_exports.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/screens/results/ranking_analysis_view.h"
#include "shells/staff/screens/results/results_batch_entry_screen.h"
#include "shells/staff/screens/results/results_single_entry_screen.h"
#include "shells/staff/screens/results/term_session_pages.h"
#include "shells/staff/widgets/picker_slot.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Stands for "nothing to show" in score, total and grade cells and in the average tile.
const QString kDash = u"–"_s;

QString wholeOrDash(double value) {
    // 45 reads "45" and 0 reads as the dash, so a score saved as 0 and one not entered look the
    // same in the table.
    return value == 0 ? kDash : fixedDecimals(value, 0);
}

}  // namespace

// ---- stat tile ---------------------------------------------------------------------------------------------

StatTile::StatTile(const QString& label, const QString& value, QWidget* parent) : QFrame(parent) {
    // The style sheet below selects by this name. Without the selector the border would also be
    // drawn around the labels inside the tile, as they inherit the style.
    setObjectName(u"statTile"_s);
    // As tall as its two lines: the table below takes the rest of the page.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setStyleSheet(u"#statTile { border: 1px solid %1; border-radius: 12px; background: %2; }"_s.arg(
        Theme::colors().outlineVariant.name(), Theme::colors().surface.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(2);
    m_value = Theme::label(value, TextStyle::TitleLarge);
    column->addWidget(m_value);
    column->addWidget(Theme::label(label, TextStyle::LabelSmall, Theme::colors().onSurfaceVariant));
}

void StatTile::setValue(const QString& value) {
    m_value->setText(value);
}

QString StatTile::value() const {
    return m_value->text();
}

// ---- model -------------------------------------------------------------------------------------------------

QString ClassScoresModel::abbrevLabel(const AssessmentComponent& component) {
    const QString label = component.label.trimmed();
    // Trimmed labels of up to six characters fit a narrow column and are used as they are,
    // whatever their slot.
    if (label.size() <= 6) {
        return label;
    }
    // These slots keep even a long label: they have no fixed short word as the others do, and
    // cutting might leave several of them with the same heading.
    if (component.slot == u"ca1" || component.slot == u"ca2" || component.slot == u"ca3") {
        return label;
    }
    // From here the slot decides and not the label: a component labelled "Practical" in the exam
    // slot is headed "Exam". The header's tooltip still gives the full label.
    if (component.slot == u"project") {
        return u"Proj"_s;
    }
    if (component.slot == u"assignment") {
        return u"Assg"_s;
    }
    if (component.slot == u"attendance_score") {
        return u"Att"_s;
    }
    if (component.slot == u"exam") {
        return u"Exam"_s;
    }
    // A slot not named above is cut to its first six characters, so "Homework" becomes "Homewo".
    return label.left(6);
}

QColor ClassScoresModel::gradeColor(const QString& grade) {
    // Letters are compared whole and in capitals. What is not A to D, such as E or F, falls
    // through to the danger colour at the end.
    if (grade == u"A" || grade == u"B") {
        return PaletteColors::kSuccess;
    }
    if (grade == u"C") {
        return PaletteColors::kGradeMiddle;
    }
    if (grade == u"D") {
        return PaletteColors::kCaution;
    }
    return PaletteColors::kDanger;
}

void ClassScoresModel::setSheet(QList<ClassStudent> roster, QList<ResultRow> rows, AssessmentProfile profile,
                                QString subject, QString term, QString session) {
    // A full reset and not a dataChanged, because a new profile can change the number of columns
    // and a new roster the number of rows.
    beginResetModel();
    m_roster = std::move(roster);
    m_profile = std::move(profile);
    // Taken from m_profile, since the parameter has just been moved from. This list sets which
    // component each score column shows, for the headings and the cells alike.
    m_active = m_profile.activeOrdered();
    m_rows.clear();
    for (const ClassStudent& student : m_roster) {
        // Rows are matched by student id and not by position, so the saved rows may come in any
        // order. The first match counts, and a row whose student is not on the roster is left out.
        const auto saved =
            std::find_if(rows.cbegin(), rows.cend(), [&](const ResultRow& row) { return row.studentId == student.id; });
        // A student without a saved row gets one that holds just the id, subject, term and
        // session. This keeps m_rows as long as m_roster and in its order, so data() can use one
        // index for both.
        m_rows.append(saved != rows.cend()
                          ? *saved
                          : ResultRow{.studentId = student.id, .subject = subject, .term = term, .session = session});
    }
    endResetModel();
}

int ClassScoresModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and Qt expects a cell of a table model to have
    // no children.
    return parent.isValid() ? 0 : int(m_roster.size());
}

int ClassScoresModel::columnCount(const QModelIndex& parent) const {
    // The three extra columns are the student, the total and the grade. With 4 active components
    // there are 7 columns: 0 is the student, 1 to 4 the scores, 5 the total and 6 the grade.
    return parent.isValid() ? 0 : int(m_active.size()) + 3;
}

QVariant ClassScoresModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    const int components = int(m_active.size());
    if (role == Qt::DisplayRole) {
        if (section == 0) {
            return u"Student"_s;
        }
        if (section <= components) {
            // Score columns start at 1, after the student, hence the shift by one into m_active.
            return abbrevLabel(m_active[section - 1]);
        }
        return section == components + 1 ? u"Total"_s : u"Grade"_s;
    }
    // The tooltip carries the full label, which the visible heading may have shortened.
    if (role == Qt::ToolTipRole && section >= 1 && section <= components) {
        return m_active[section - 1].label;
    }
    if (role == Qt::TextAlignmentRole) {
        // The score columns and the total, aligned right like their cells so that the headings
        // stand above the numbers.
        const bool number = section >= 1 && section <= components + 1;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    return {};
}

QVariant ClassScoresModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_roster.size()) {
        return {};
    }
    const int components = int(m_active.size());
    const int column = index.column();
    const ResultRow& row = m_rows[index.row()];
    // Worked out on each call and not stored, so total and grade cannot disagree with the rows and
    // the profile set last.
    const double total = m_profile.totalOf(row);
    if (column == 0) {
        switch (role) {
            case Qt::DisplayRole:
                return m_roster[index.row()].name;
            // Counts from 1 and follows the roster's order; the delegate draws it in front of the
            // name.
            case SerialRole:
                return index.row() + 1;
            default:
                return {};
        }
    }
    if (column <= components) {
        const double score = row.valueForSlot(m_active[column - 1].slot);
        switch (role) {
            case Qt::DisplayRole:
                return wholeOrDash(score);
            case MutedRole:
                // The cells that read as a dash are the muted ones, and the delegate paints them
                // in the weaker colour.
                return score == 0;
            case Qt::TextAlignmentRole:
                return QVariant::fromValue(Qt::AlignVCenter | Qt::AlignRight);
            default:
                return {};
        }
    }
    if (column == components + 1) {
        switch (role) {
            case Qt::DisplayRole:
                return wholeOrDash(total);
            // The bold font is used twice: the base delegate measures the column with it, and
            // paint() draws with it. Bold only in the painting could make the text wider than its
            // column.
            case Qt::FontRole: {
                QFont bold = Theme::body();
                bold.setBold(true);
                return bold;
            }
            case Qt::TextAlignmentRole:
                return QVariant::fromValue(Qt::AlignVCenter | Qt::AlignRight);
            default:
                return {};
        }
    }
    switch (role) {
        case Qt::DisplayRole:
            return total == 0 ? kDash : m_profile.gradeFor(total).letter;
        case GradeRole:
            // An invalid value for a total of 0 is what makes the delegate draw the plain dash
            // instead of a coloured chip.
            return total == 0 ? QVariant() : QVariant(m_profile.gradeFor(total).letter);
        case MutedRole:
            return total == 0;
        default:
            return {};
    }
}

// ---- delegate ----------------------------------------------------------------------------------------------

QSize ClassScoresDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The same height as the row size set on the table's vertical header; the two should change
    // together.
    size.setHeight(44);
    if (index.column() == 0) {
        // The 28 pixels are the room paint() gives the serial number before the name. A measured
        // width of 120 becomes 148 and is raised to 180, while 200 becomes 228.
        size.setWidth(std::max(size.width() + 28, 180));
    } else {
        // The 16 pixels are the two margins of 8 in paint(). A measured width of 30 becomes 46 and
        // is raised to 56, while 50 becomes 66.
        size.setWidth(std::max(size.width() + 16, 56));
    }
    return size;
}

void ClassScoresDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ColorScheme& colors = Theme::colors();
    // The cell is drawn entirely here and the base class is not called, so the style adds no
    // selection, hover or focus look. The painter is shared between cells, so its state has to be
    // put back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Rows count from 0, so the second, fourth and further even rows on screen are tinted.
    if (index.row() % 2 == 1) {
        painter->fillRect(option.rect, colors.surfaceContainerLow);
    }
    // The text keeps 8 pixels from each side, while the tint and the line below use the full
    // rectangle so that they join up across the columns.
    const QRect r = option.rect.adjusted(8, 0, -8, 0);
    const bool muted = index.data(ClassScoresModel::MutedRole).toBool();
    if (index.column() == 0) {
        painter->setFont(Theme::labelSmall());
        painter->setPen(colors.onSurfaceVariant);
        const QString serial = index.data(ClassScoresModel::SerialRole).toString();
        // The number has 24 pixels and the name starts at 28, which leaves a gap of 4.
        painter->drawText(QRect(r.left(), r.top(), 24, r.height()), Qt::AlignLeft | Qt::AlignVCenter, serial);
        painter->setFont(Theme::body());
        painter->setPen(colors.onSurface);
        // Its width is also the limit for the elided text below, so a long name ends in an
        // ellipsis inside its own column.
        const QRect name(r.left() + 28, r.top(), r.width() - 28, r.height());
        painter->drawText(
            name, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(Theme::body()).elidedText(index.data().toString(), Qt::ElideRight, name.width()));
    } else if (const QVariant grade = index.data(ClassScoresModel::GradeRole); grade.isValid()) {
        // Only a grade cell with a total above or below 0 gets here; the dash of an empty one goes
        // through the last branch like any other text.
        const QString letter = grade.toString();
        const QColor color = ClassScoresModel::gradeColor(letter);
        QFont bold = Theme::labelLarge();
        bold.setBold(true);
        // The 20 pixels leave 10 on each side of the letter, so a longer grade widens the chip.
        // Its height of 24 with corners of 12 makes the ends round.
        const int chipWidth = QFontMetrics(bold).horizontalAdvance(letter) + 20;
        const QRect chip(r.left(), r.center().y() - 12, chipWidth, 24);
        painter->setPen(Qt::NoPen);
        // The same colour serves twice, faint for the chip and full for the letter.
        painter->setBrush(Theme::withAlpha(color, 0.12));
        painter->drawRoundedRect(chip, 12, 12);
        painter->setPen(color);
        painter->setFont(bold);
        painter->drawText(chip, Qt::AlignCenter, letter);
    } else {
        const QVariant font = index.data(Qt::FontRole);
        // Columns without a font of their own use the body font; the total supplies its bold one.
        painter->setFont(font.isValid() ? font.value<QFont>() : Theme::body());
        painter->setPen(muted ? colors.onSurfaceVariant : colors.onSurface);
        const QVariant alignment = index.data(Qt::TextAlignmentRole);
        painter->drawText(r,
                          alignment.isValid() ? Qt::Alignment(alignment.toInt()) : (Qt::AlignLeft | Qt::AlignVCenter),
                          index.data().toString());
    }
    // Drawn last, because the tint of the row would otherwise cover it.
    painter->setPen(colors.outlineVariant);
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

// ---- table view --------------------------------------------------------------------------------------------

ResultsTableView::ResultsTableView(ProviderContainer& container, ClassScoresKey key, AssessmentProfile profile,
                                   QWidget* parent)
    : QWidget(parent), m_container(container), m_key(std::move(key)), m_profile(std::move(profile)) {
    setObjectName(u"ResultsTableView"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new AsyncPager;
    outer->addWidget(m_pages);
    auto* failure = new EmptyState(u"error_outline"_s, u"Could not load scores"_s);
    failure->setAction(u"Try again"_s, u"refresh"_s);
    connect(failure, &EmptyState::actionTriggered, this, &ResultsTableView::reload);
    m_pages->setFailurePage(failure);
    m_empty = new EmptyState(u"group_off"_s, u"No students"_s);
    m_pages->setEmptyPage(m_empty);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    for (const QString& label : {u"Students"_s, u"Scored"_s, u"Average"_s}) {
        auto* tile = new StatTile(label, QString());
        // The order of these tiles matters: showState() fills them by index as students, scored
        // and average.
        m_tiles.append(tile);
        tiles->addWidget(tile, 1);
    }
    column->addLayout(tiles);
    auto* card = new Card;
    card->setPadding(0);
    m_model = new ClassScoresModel(this);
    m_table = new QTableView;
    m_table->setObjectName(u"classScoresTable"_s);
    m_table->setModel(m_model);
    // The view does not take ownership of a delegate, so the table is made its parent to have it
    // deleted along with it.
    m_table->setItemDelegate(new ClassScoresDelegate(m_table));
    m_table->setShowGrid(false);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->verticalHeader()->hide();
    // The hidden vertical header still sets the height of the rows.
    m_table->verticalHeader()->setDefaultSectionSize(44);
    // The widths come from the delegate's sizeHint() and the headings. The last column, the grade,
    // then takes what is left over.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    card->contentLayout()->addWidget(m_table);
    column->addWidget(card, 1);
    m_pages->setContent(content);

    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    // The refresh key works while the focus is in this view or one of its children, so it does not
    // reload a sheet from elsewhere in the window.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, &ResultsTableView::reload);

    // Comes after the pages, tiles and model, all of which showState() uses.
    m_watch = m_container.listen(
        resultsControllerProvider(m_key), [this](const ResultsState& next) { showState(next); }, true);
}

void ResultsTableView::reload() {
    // Nothing is taken from the call itself: loading, failure and new rows arrive as states
    // through the listener.
    m_container.read(resultsControllerProvider(m_key).controller())->load();
}

bool ResultsTableView::showsTable() const {
    return m_pages->page() == AsyncPager::Page::Content;
}

QString ResultsTableView::statValue(int tile) const {
    // value() gives null for an index outside the list, so a wrong tile number yields an empty
    // text instead of a crash.
    return m_tiles.value(tile) ? m_tiles[tile]->value() : QString();
}

void ResultsTableView::setProfile(const AssessmentProfile& profile) {
    if (profile == m_profile) {
        return;
    }
    m_profile = profile;
    // Runs the last state through again with the new profile: columns, totals, grades and the
    // average are redone without a request.
    showState(m_state);
}

void ResultsTableView::showState(const ResultsState& state) {
    // Kept in every phase, including those that return early, so that setProfile() can repeat
    // whatever is on screen.
    m_state = state;
    switch (state.phase) {
        case ResultsPhase::idle:
        case ResultsPhase::loading:
            m_pages->showLoading();
            return;
        case ResultsPhase::failed:
            m_pages->showFailure(state.failureMessage.value_or(u"Please try again."_s));
            return;
        case ResultsPhase::ready:
        case ResultsPhase::saving:
            break;
    }
    // A class without students has its own page, so the tiles and the table are filled only for a
    // roster with at least one student.
    if (state.roster.isEmpty()) {
        m_empty->setMessage(u"No students were found in "_s + m_key.className + u'.');
        m_pages->showEmpty();
        return;
    }
    // Has to come before the loop below, which reads the rows back from the model. There each
    // student has exactly one row, so someone without saved scores is looked at too.
    m_model->setSheet(state.roster, state.rows, m_profile, m_key.subject, m_key.term, m_key.session);
    int scored = 0;
    double sum = 0;
    for (int i = 0; i < m_model->rowCount(); ++i) {
        const double total = m_profile.totalOf(m_model->rowAt(i));
        // The average is over the students with a total, not the whole class: totals of 60, 40 and
        // 0 give 3 students, 2 scored and an average of 50.0.
        if (total > 0) {
            ++scored;
            sum += total;
        }
    }
    m_tiles[0]->setValue(QString::number(state.roster.size()));
    m_tiles[1]->setValue(QString::number(scored));
    // With nobody scored the dash also avoids dividing by zero.
    m_tiles[2]->setValue(scored > 0 ? fixedDecimals(sum / scored, 1) : kDash);
    m_pages->showContent();
}

// ---- the pane ----------------------------------------------------------------------------------------------

ResultsClassViewScreen::ResultsClassViewScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ResultsClassViewScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new TermSessionPages(m_container);
    outer->addWidget(m_pages);

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget;
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 8, 16, 8);
    headerColumn->setSpacing(10);

    m_termRow = new QWidget;
    auto* termRow = new QHBoxLayout(m_termRow);
    termRow->setContentsMargins(0, 0, 0, 0);
    termRow->addWidget(new IconLabel(u"calendar_today"_s, Theme::colors().primary, 18));
    m_termLine = Theme::label(QString(), TextStyle::TitleSmall);
    m_termLine->setObjectName(u"termLine"_s);
    termRow->addWidget(m_termLine, 1);
    headerColumn->addWidget(m_termRow);

    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(12);
    m_classSlot = new PickerSlot(u"Class"_s);
    m_classSlot->setObjectName(u"classSlot"_s);
    connect(m_classSlot, &PickerSlot::picked, this, &ResultsClassViewScreen::chooseClass);
    pickers->addWidget(m_classSlot, 1);
    m_subjectSlot = new PickerSlot(u"Subject"_s);
    m_subjectSlot->setObjectName(u"subjectSlot"_s);
    connect(m_subjectSlot, &PickerSlot::picked, this, &ResultsClassViewScreen::chooseSubject);
    pickers->addWidget(m_subjectSlot, 1);
    headerColumn->addLayout(pickers);

    auto* tile = new Card;
    tile->setObjectName(u"rankingTile"_s);
    tile->setPadding(12);
    auto* tileRow = new QHBoxLayout;
    auto* icon = new IconLabel(u"leaderboard"_s, Theme::colors().primary, 22);
    icon->setBackground(Theme::colors().primaryContainer, 40, 20);
    tileRow->addWidget(icon);
    auto* tileTexts = new QVBoxLayout;
    tileTexts->setSpacing(2);
    tileTexts->addWidget(Theme::label(u"Class ranking"_s, TextStyle::TitleSmall));
    tileTexts->addWidget(
        Theme::label(u"Across all subjects this term (CSV)"_s, TextStyle::BodySmall, Theme::colors().onSurfaceVariant));
    tileRow->addLayout(tileTexts, 1);
    m_export = new Button(u"download"_s, u"Export"_s, Button::Variant::Tonal);
    m_export->setObjectName(u"exportRankingButton"_s);
    // The task is not waited for; exportRanking() guards itself against a second click and against
    // the screen closing.
    connect(m_export, &QPushButton::clicked, this, [this] { exportRanking(); });
    tileRow->addWidget(m_export);
    m_exportSpinner = new CircularProgress(22, 2.5);
    m_exportSpinner->hide();
    tileRow->addWidget(m_exportSpinner);
    tile->contentLayout()->addLayout(tileRow);
    m_rankingTile = tile;
    headerColumn->addWidget(tile);

    m_switch = new SegmentedButton;
    m_switch->setObjectName(u"classViewSwitch"_s);
    // The order of the segments gives the numbers used for m_view: 0 is the score table and 1 the
    // class analysis.
    m_switch->addSegment(u"Scores"_s, u"table_chart"_s);
    m_switch->addSegment(u"Class analysis"_s, u"insights"_s);
    connect(m_switch, &SegmentedButton::currentChanged, this, &ResultsClassViewScreen::setView);
    headerColumn->addWidget(m_switch);
    column->addWidget(header);

    m_body = new QStackedWidget;
    m_empty = new EmptyState(u"table_chart"_s, QString());
    m_empty->setObjectName(u"classViewEmpty"_s);
    // The empty page is made once and stays in the stack; updateBody() changes its icon and texts
    // to fit what is still to be chosen.
    m_body->addWidget(m_empty);
    column->addWidget(m_body, 1);
    m_pages->setContent(page);

    m_exportWatch = m_container.listen(
        canExportCsvProvider,
        [this](bool allowed) {
            // Remembered because updateHeader() is also called for other reasons and decides there
            // whether the ranking tile shows.
            m_canExport = allowed;
            updateHeader();
        },
        true);
    m_classesWatch = listStaffClasses(m_container, m_classSlot, m_className);
    m_subjectsWatch = listMySubjects(m_container, m_subjectSlot, m_subject);
    // The listeners come last in the constructor, as their callbacks update the header and the
    // body and need the widgets of both.
    m_termWatch = m_container.listen(
        currentTermSessionProvider, [this](const AsyncValue<TermSession>& next) { showTermSession(next); }, true);
}

AssessmentProfile ResultsClassViewScreen::profile() const {
    if (!m_className) {
        return defaultAssessmentProfile();
    }
    // Read at each call and not kept, so a view made now gets the current profile: the default
    // until the class's own has loaded, then that one.
    return profileOf(m_container.read(assessmentProfileProvider(*m_className)));
}

QString ResultsClassViewScreen::termLine() const {
    // isVisibleTo() asks whether the row itself is hidden within this screen, so the answer is
    // also right while the screen is not on display.
    return m_termRow->isVisibleTo(this) ? m_termLine->text() : QString();
}

void ResultsClassViewScreen::showTermSession(const AsyncValue<TermSession>& value) {
    // Gives nothing while the term is loading or has failed. The header and the body are then
    // updated from that, which hides the term line and removes the open view.
    m_termSession = m_pages->showTermSession(value);
    updateHeader();
    updateBody();
}

void ResultsClassViewScreen::updateHeader() {
    const bool sessionSet = m_termSession && !m_termSession->session.isEmpty();
    QStringList parts;
    if (m_termSession) {
        for (const QString& part : {m_termSession->term, m_termSession->session}) {
            // Leaves out an empty part, so that no lone separator appears beside the other one.
            if (!part.isEmpty()) {
                parts.append(part);
            }
        }
    }
    m_termLine->setText(parts.join(u" · "_s));
    m_termRow->setVisible(sessionSet);
    m_switch->setVisible(sessionSet);
    // Depends on the right to export alone; a missing class or session leaves the tile in place
    // and disables its button.
    m_rankingTile->setVisible(m_canExport);
    // The button and the spinner take turns in the same place, according to whether an export is
    // running.
    m_export->setVisible(!m_exporting);
    m_exportSpinner->setVisible(m_exporting);
    m_export->setEnabled(m_className && sessionSet && !m_exporting);
}

void ResultsClassViewScreen::chooseClass(const QString& className) {
    // Choosing the same class again would change nothing, so the profile listener is left as it
    // is.
    if (m_className == className) {
        return;
    }
    // Set before the listener below is made, as showProfile() finds its profile through
    // m_className.
    m_className = className;
    m_classSlot->dropDown()->setCurrentText(className);
    // The page follows the class's own profile once it arrives.
    m_profileWatch = m_container.listen(
        assessmentProfileProvider(className), [this](const AsyncValue<AssessmentProfile>&) { showProfile(); }, false);
    updateHeader();
    // Does not wait for the profile: a new view starts with whatever profile() gives now, and
    // showProfile() corrects its grades later.
    updateBody();
}

void ResultsClassViewScreen::chooseSubject(const QString& subject) {
    m_subject = subject;
    m_subjectSlot->dropDown()->setCurrentText(subject);
    // The header does not depend on the subject. In the class analysis the key has no subject
    // either, so the view there stays as it is.
    updateBody();
}

void ResultsClassViewScreen::setView(int view) {
    // Called by the switch as well as from code. A call from code first moves the switch, whose
    // signal calls this method again with the indexes equal; m_view is then set in that second
    // call, so the two cannot drift apart.
    if (m_switch->currentIndex() != view) {
        m_switch->setCurrentIndex(view);
        return;
    }
    m_view = view;
    updateBody();
}

void ResultsClassViewScreen::showProfile() {
    // The profile is worked out once and given to whichever view exists. Neither may exist yet, in
    // which case the next one picks it up when it is made.
    const AssessmentProfile current = profile();
    if (m_tableView) {
        m_tableView->setProfile(current);
    }
    if (m_analysis) {
        m_analysis->setProfile(current);
    }
}

void ResultsClassViewScreen::updateBody() {
    const bool sessionSet = m_termSession && !m_termSession->session.isEmpty();
    std::optional<ClassScoresKey> tableKey;
    std::optional<QString> analysisKey;
    // At most one of the two keys is set, since they ask for different values of m_view. The
    // analysis needs just a class, the table a subject as well.
    if (sessionSet && m_view == 1 && m_className) {
        // Has to be built exactly like RankingAnalysisView::identity(). With any difference the
        // comparison below would fail and the view would be thrown away and loaded anew on each
        // update.
        analysisKey = u"rank|"_s + *m_className + u'|' + m_termSession->term + u'|' + m_termSession->session;
    } else if (sessionSet && m_view == 0 && m_className && m_subject) {
        tableKey = ClassScoresKey{*m_className, m_termSession->session, *m_subject, m_termSession->term};
    }
    // A view goes when its key is gone, as after a switch to the other view, or when it differs.
    // An equal key keeps the view with its data and scroll position.
    if (m_tableView && (!tableKey || m_tableView->key() != *tableKey)) {
        m_body->removeWidget(m_tableView);
        m_tableView->deleteLater();
        m_tableView = nullptr;
    }
    if (m_analysis && (!analysisKey || m_analysis->identity() != *analysisKey)) {
        m_body->removeWidget(m_analysis);
        m_analysis->deleteLater();
        m_analysis = nullptr;
    }
    // Runs after the removals above, so a null pointer here means either that there was no view or
    // that the old one no longer fitted.
    if (tableKey && !m_tableView) {
        m_tableView = new ResultsTableView(m_container, *tableKey, profile());
        m_body->addWidget(m_tableView);
    }
    if (analysisKey && !m_analysis) {
        m_analysis =
            new RankingAnalysisView(m_container, *m_className, m_termSession->term, m_termSession->session, profile());
        m_body->addWidget(m_analysis);
    }
    if (m_tableView) {
        m_body->setCurrentWidget(m_tableView);
        return;
    }
    if (m_analysis) {
        m_body->setCurrentWidget(m_analysis);
        return;
    }
    // Reached when no view could be made. The missing session is named first because no choice in
    // the pickers would help without it.
    if (!sessionSet) {
        m_empty->setIconName(u"event_busy"_s);
        m_empty->setTitle(u"Session not set"_s);
        m_empty->setMessage(u"The current session must be set before scores can be displayed."_s);
    } else if (m_view == 1) {
        m_empty->setIconName(u"insights"_s);
        m_empty->setTitle(u"Select a class"_s);
        m_empty->setMessage(u"The colourful class analysis for the term appears here."_s);
    } else {
        m_empty->setIconName(u"table_chart"_s);
        m_empty->setTitle(u"Select a class and subject"_s);
        m_empty->setMessage(u"Saved scores for your selection will appear here."_s);
    }
    m_body->setCurrentWidget(m_empty);
}

QCoro::Task<> ResultsClassViewScreen::exportRanking() {
    // m_exporting keeps a second export from starting while the first is still waiting.
    if (!m_className || m_exporting || !m_termSession) {
        co_return;
    }
    // The button is disabled in this case, so the message is for calls that do not come from it.
    if (m_termSession->session.isEmpty()) {
        showResultsMessage(this, u"The current session is not set. Cannot build the ranking."_s, true);
        co_return;
    }
    QPointer<ResultsClassViewScreen> self(this);
    // Everything the export needs is copied or fetched before the first wait. The user may choose
    // another class meanwhile, and the file must keep the name, figures and grading of the one it
    // was started for.
    const QString className = *m_className;
    const QString term = m_termSession->term;
    const QString session = m_termSession->session;
    const std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    const std::shared_ptr<Folders> folders = m_container.read(foldersProvider);
    const std::shared_ptr<FileOpener> opener = m_container.read(fileOpenerProvider);
    const std::shared_ptr<Clock> clock = m_container.read(clockProvider);
    // Set before the first wait and cleared at the very end. In between, updateHeader() shows the
    // spinner, whatever else calls it.
    m_exporting = true;
    updateHeader();
    const AssessmentProfile classProfile = profile();

    auto requesting = api->get(classPerformancePath(className, term, session));
    const ApiResult<Json> reply = co_await requesting;
    // The screen was closed during the request: nothing is written and no member is touched.
    if (!self) {
        co_return;
    }
    // Two ways to go wrong are kept apart. A text in failure is still to be reported by
    // showExportOutcome(); failed means that a message has already been shown and must not be
    // replaced by a second one.
    std::optional<QString> failure;
    bool failed = false;
    QString path;
    if (const ApiError* error = reply.errorIf()) {
        showResultsMessage(this, error->message(), true);
        failed = true;
    } else {
        try {
            const std::optional<CsvWriter> csv = classRankingCsv(reply.data(), className, term, session, classProfile);
            // No writer means that the report held nothing to rank, so no file is made.
            if (!csv) {
                showResultsMessage(this, u"No ranking data for "_s + className + u" this term."_s, true);
                failed = true;
            } else if (const std::optional<QString> folder =
                           folders->documentsSubfolder(QString(kResultsExportFolder))) {
                // The name is built from the copies above and the time taken from the injected
                // clock.
                path = QDir(*folder).filePath(classRankingFileName(clock->now(), className, term, session));
                auto writing = writeFileInBackground(path, csv->toUtf8());
                // Stays empty when the file was written, which is how showExportOutcome() knows
                // that it may open the path.
                failure = co_await writing;
            } else {
                failure = u"the documents folder cannot be written."_s;
            }
        } catch (const std::exception& e) {
            // An exception from building or writing the file becomes an ordinary failure text.
            // Left uncaught, it would skip the end of this method and leave the spinner running.
            failure = QString::fromUtf8(e.what());
        }
    }
    // Checked again because writing the file is a second wait. The file may be complete by now,
    // but with the screen gone it is neither opened nor announced.
    if (!self) {
        co_return;
    }
    if (!failed) {
        showExportOutcome(this, *opener, failure, path, u"Class ranking exported."_s);
    }
    // Each branch above leads here as long as the screen exists, so the button comes back after a
    // failure as well as after a success.
    m_exporting = false;
    updateHeader();
}

}  // namespace zorvi
