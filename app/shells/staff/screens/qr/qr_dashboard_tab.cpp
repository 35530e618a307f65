/*
 * Shows school-wide QR figures as tiles, coverage rows per class and two buttons that start bulk
 * requests. The constructor builds the widgets first and then listens to qrStatusProvider; a value
 * goes through show() to showStatus(), which rebuilds the tiles and rows from scratch. The buttons
 * go through runQrBulkAction, which locks them by way of setBusy() and invalidates the provider
 * when the server's data may have changed, so new figures come back on the same listening path.
 * Object names given while building are what the text accessors search for later, so the two must
 * be changed together.
 */
#include "shells/staff/screens/qr/qr_dashboard_tab.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/card.h"
#include "core/ui/divider.h"
#include "core/ui/empty_state.h"
#include "core/ui/linear_progress.h"
#include "core/ui/theme.h"
#include "core/ui/write_warning.h"
#include "shells/staff/data/qr/qr_summaries.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/qr/qr_bulk_action.h"
#include "shells/staff/screens/qr/qr_pieces.h"
#include "shells/staff/widgets/staff_button.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Low leaves the switch and shares the last return, so a value outside the named bands is painted
// in the error colour too.
QColor bandColor(QrCoverageBand band) {
    switch (band) {
        case QrCoverageBand::Full:
            return Theme::colors().success;
        case QrCoverageBand::High:
            return Theme::colors().primary;
        case QrCoverageBand::Partial:
            return Theme::colors().warning;
        case QrCoverageBand::Low:
            break;
    }
    return Theme::colors().error;
}

// The label doubles as the lookup key: "Failed" names the card "tile:Failed", which tileValue()
// and tileNote() search for. Two tiles with the same label could not be told apart.
Card* tile(const QString& label, qint64 value, const QString& note, const QColor& color) {
    auto* card = new Card(Card::Style::Outlined);
    card->setObjectName(u"tile:"_s + label);
    card->setSpacing(2);
    auto* figure = Theme::label(QString::number(value), TextStyle::HeadlineSmall, color);
    figure->setObjectName(u"value"_s);
    card->contentLayout()->addWidget(figure);
    card->contentLayout()->addWidget(Theme::label(label, TextStyle::BodyMedium, Theme::colors().onSurfaceVariant));
    // No label is made for an empty note, so tileNote() finds nothing and gives an empty string.
    if (!note.isEmpty()) {
        auto* second = Theme::label(note, TextStyle::BodySmall, Theme::colors().error);
        second->setObjectName(u"note"_s);
        card->contentLayout()->addWidget(second);
    }
    // Tiles of a row are as tall as the tallest one's content, their texts at the top.
    card->contentLayout()->addStretch(1);
    // Preferred may grow, so the grid can stretch a shorter card to the height of its row.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return card;
}

// The percent text, its colour, the bar's fill and the bar's colour come from one QrCoverage, so
// they cannot disagree. The counts are written from the raw row: 18 of 24 students reads "18 /
// 24".
QWidget* coverageRow(const QrClassCoverage& row) {
    const QrCoverage coverage = qrCoverageOf(row);
    auto* box = new QWidget;
    box->setObjectName(u"coverageRow"_s);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(6);
    auto* line = new QHBoxLayout;
    auto* name = Theme::label(row.className, TextStyle::TitleSmall);
    name->setObjectName(u"className"_s);
    // The name has the stretch, so it takes the spare width while the counts and the percent stay
    // on one line at the right.
    line->addWidget(name, 1);
    auto* counts = Theme::label(QString::number(row.hasQr) + u" / "_s + QString::number(row.totalStudents),
                                TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    counts->setObjectName(u"counts"_s);
    counts->setWordWrap(false);
    line->addWidget(counts);
    auto* percent = Theme::label(coverage.text(), TextStyle::LabelLarge, bandColor(coverage.band));
    percent->setObjectName(u"percent"_s);
    percent->setWordWrap(false);
    // Each row has a layout of its own, so a shared minimum width with right alignment is what
    // lines the percentages up from row to row.
    percent->setMinimumWidth(56);
    percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(percent);
    column->addLayout(line);
    auto* bar = new LinearProgress;
    bar->setObjectName(u"coverageBar"_s);
    bar->setValue(coverage.fill());
    bar->setColor(bandColor(coverage.band));
    column->addWidget(bar);
    return box;
}

}  // namespace

QrDashboardTab::QrDashboardTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"QrDashboardTab"_s);
    m_error = new EmptyState(u"error_outline"_s, u"Could not load the QR dashboard."_s);
    m_error->setIconName(u"error_outline"_s);
    m_error->setAction(u"Retry"_s, u"refresh"_s);
    // Retry builds nothing itself: it invalidates the provider, and the outcome arrives through
    // the listener at the end of this constructor.
    connect(m_error, &EmptyState::actionTriggered, this, [this] { m_container.invalidate(qrStatusProvider); });

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(staffPagePadding());
    column->setSpacing(12);
    column->addWidget(qrHeading(u"Overview"_s));
    auto* tiles = new QWidget;
    m_tiles = new QVBoxLayout(tiles);
    m_tiles->setContentsMargins(0, 0, 0, 0);
    column->addWidget(tiles);
    column->addWidget(qrHeading(u"Coverage by Class"_s));
    auto* coverage = new Card(Card::Style::Outlined);
    coverage->setObjectName(u"coverageCard"_s);
    coverage->setSpacing(0);
    // Both pointers are kept because showStatus() empties and refills the card's layout while the
    // card itself stays.
    m_coverage = coverage;
    m_coverageLayout = coverage->contentLayout();
    column->addWidget(coverage);
    column->addWidget(qrHeading(u"Quick Actions"_s));
    m_generate = new StaffButton(u"Generate QR codes for all active students"_s, u"qr_code"_s, true);
    m_generate->setObjectName(u"generateAllButton"_s);
    connect(m_generate, &QPushButton::clicked, this, [this] { generateAll(); });
    column->addWidget(m_generate);
    m_retry = new StaffButton(u"Retry failed deliveries"_s, u"refresh"_s, false);
    m_retry->setObjectName(u"retryFailedButton"_s);
    connect(m_retry, &QPushButton::clicked, this, [this] { retryFailed(); });
    column->addWidget(m_retry);
    column->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The error view is passed twice because nothing wraps it here; the failed-deliveries tab
    // passes the scroll area around its own as the second argument.
    m_pages = qrPager(m_error, m_error, content);
    // Over the pages whatever they show: an action that may have been made reads them again.
    m_warning = new WriteWarning;
    m_warning->setObjectName(u"qrWriteWarning"_s);
    outer->addWidget(m_warning->over(m_pages, {16, 16, 16, 0}));

    // Listening comes last because the callback uses m_tiles, m_coverageLayout and m_pages, which
    // must exist by then.
    m_subscription = container.listen(
        qrStatusProvider, [this](const AsyncValue<QrStatusResponse>& next) { show(next); }, true);
}

// The content is filled before the pager gets the value, so the page it turns to already holds the
// new figures. Without a value the tiles and rows stay as they were.
void QrDashboardTab::show(const AsyncValue<QrStatusResponse>& value) {
    if (value.hasValue()) {
        showStatus(value.value());
    }
    m_pages->show(value);
}

void QrDashboardTab::showStatus(const QrStatusResponse& status) {
    // takeAt() hands over the layout item but not its widget's deletion, so both are deleted here;
    // it returns null once the layout is empty, which ends the loop. Deleting at once matters, as
    // a tile left for later could still be found by name in tileValue().
    while (QLayoutItem* item = m_tiles->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QrStatistics& s = status.statistics;
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const ColorScheme& colors = Theme::colors();
    // With 3 pending the note is "3 pending retry"; with 0 it is empty and the Failed tile gets no
    // second line.
    const QString pendingRetry =
        s.pendingFailedDeliveries >= 1 ? QString::number(s.pendingFailedDeliveries) + u" pending retry"_s : QString();
    layout->addWidget(tile(u"Total Generated"_s, s.totalGenerated, {}, colors.primary), 0, 0);
    layout->addWidget(tile(u"Sent to Parents"_s, s.sentCount, {}, colors.success), 0, 1);
    layout->addWidget(tile(u"Pending"_s, s.pendingCount, {}, colors.warning), 1, 0);
    layout->addWidget(tile(u"Failed"_s, s.failedCount, pendingRetry, colors.error), 1, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    m_tiles->addWidget(grid);

    while (QLayoutItem* item = m_coverageLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // This message has no "coverageRow" name, so coverageRows() reports an empty list for it. The
    // loop below then has nothing to do.
    const QList<QrClassCoverage> rows = sortedByClassName(status.classBreakdown);
    if (rows.isEmpty()) {
        m_coverageLayout->addWidget(
            Theme::label(u"No class data available."_s, TextStyle::BodyMedium, colors.onSurfaceVariant));
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Dividers go between rows and not around them: 3 rows get 2 dividers.
        if (i > 0) {
            m_coverageLayout->addWidget(new Divider);
        }
        m_coverageLayout->addWidget(coverageRow(rows.at(i)));
    }
}

// Gives an empty string for an unknown label, and also before the first status has built the
// tiles.
QString QrDashboardTab::tileValue(const QString& label) const {
    auto* card = findChild<Card*>(u"tile:"_s + label);
    auto* value = card ? card->findChild<QLabel*>(u"value"_s) : nullptr;
    return value ? value->text() : QString();
}

// An empty string can mean that there is no such tile or that the tile has no note.
QString QrDashboardTab::tileNote(const QString& label) const {
    auto* card = findChild<Card*>(u"tile:"_s + label);
    auto* note = card ? card->findChild<QLabel*>(u"note"_s) : nullptr;
    return note ? note->text() : QString();
}

// Walks the layout rather than the children, so the order is the one shown. The name test skips
// dividers and the "no data" message; past it, the three labels are used without a null check
// because coverageRow() creates them for every row. A class "7A" with 18 of 24 starts as "7A|18 /
// 24|".
QStringList QrDashboardTab::coverageRows() const {
    QStringList rows;
    for (int i = 0; i < m_coverageLayout->count(); ++i) {
        QWidget* row = m_coverageLayout->itemAt(i)->widget();
        if (row && row->objectName() == u"coverageRow"_s) {
            rows.append(row->findChild<QLabel*>(u"className"_s)->text() + u'|' +
                        row->findChild<QLabel*>(u"counts"_s)->text() + u'|' +
                        row->findChild<QLabel*>(u"percent"_s)->text());
        }
    }
    return rows;
}

// Both buttons are locked and marked busy whichever one was pressed, so the two actions cannot
// overlap. The flag is what the actions themselves test.
void QrDashboardTab::setBusy(bool busy) {
    m_busy = busy;
    for (StaffButton* button : {m_generate, m_retry}) {
        button->setEnabled(!busy);
        button->setBusy(busy);
    }
}

// The busy test is needed besides the disabled button, since the method is public and can be
// called directly. The local repository pointer keeps the repository alive while the request is
// awaited.
QCoro::Task<> QrDashboardTab::generateAll() {
    if (m_busy) {
        co_return;
    }
    const std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    QCoro::Task<> acting = runQrBulkAction<QrGenerateResult>(
        this, &m_container, m_warning, [this](bool busy) { setBusy(busy); }, repository->qrGenerate(),
        qrGenerateSummary);
    // The tab may have been destroyed during this wait, so nothing after it may touch a member.
    co_await acting;
}

// Takes the same path and the same lock as generateAll(). The lambda captures nothing and just
// adds this tab's wording for the skipped rows to the summary.
QCoro::Task<> QrDashboardTab::retryFailed() {
    if (m_busy) {
        co_return;
    }
    const std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    QCoro::Task<> acting = runQrBulkAction<QrRetryResult>(
        this, &m_container, m_warning, [this](bool busy) { setBusy(busy); }, repository->qrRetryFailed(),
        [](const QrRetryResult& result) {
            return qrRetrySummary(result, u"skipped (no parent registered for the student)."_s);
        });
    co_await acting;
}

// Waits for the reload and drops its value, because the listener already hands the value to
// show(). It leaves m_busy alone, so a refresh does not lock the buttons.
QCoro::Task<> QrDashboardTab::refresh() {
    QCoro::Task<AsyncValue<QrStatusResponse>> reloading = m_container.refresh(qrStatusProvider);
    co_await reloading;
}

}  // namespace zorvi
