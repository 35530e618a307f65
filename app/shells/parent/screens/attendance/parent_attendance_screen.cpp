/*
 * Shows a child's attendance for the school's current term: a banner, a card of summary figures
 * and the list of records. The screen follows the term together with the child and builds either a
 * "not set" message or an AttendanceRecordsPage. That page listens to two loaders, each filling
 * its own slot, so one can fail or still be loading while the other is shown. For each slot a
 * settled flag remembers whether a final outcome was reached, and keepsShown uses it to decide
 * whether an update leaves the slot alone.
 */
#include "shells/parent/screens/attendance/parent_attendance_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/ui/async_pager.h"
#include "core/ui/card.h"
#include "core/ui/circular_progress.h"
#include "core/ui/elided_label.h"
#include "core/ui/icon_label.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"
#include "shells/parent/screens/attendance/attendance_rules.h"
#include "shells/parent/screens/parent_screen_text.h"
#include "shells/parent/widgets/parent_ui.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QWidget* attendanceTermBanner(const TermSession& term) {
    auto* banner = new Card(Card::Style::Filled);
    banner->setObjectName(u"termBanner"_s);
    banner->setBackground(Theme::colors().primaryContainer);
    banner->setCornerRadius(Theme::kCornerSmall);
    banner->setPadding(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new IconLabel(u"calendar_today"_s, PaletteColors::kParentBlue, 18));
    auto* text = new ElidedLabel(termSessionText(term));
    text->setObjectName(u"termText"_s);
    Theme::setTextStyle(text, TextStyle::TitleSmall, PaletteColors::kParentBlue);
    // The font is a copy, so the bold takes effect only when it is set back. This comes after
    // setTextStyle so that the bold is added to the style's font.
    QFont font = text->font();
    font.setBold(true);
    text->setFont(font);
    row->addWidget(text, 1);
    banner->contentLayout()->addLayout(row);
    return banner;
}

// The name is both the caption and part of the object name ("Present" gives "figurePresent"), so
// rewording a caption also changes the name the widget is found by.
QWidget* analyticsFigure(const QString& name, qint64 figure, const QColor& color) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    QLabel* value = boldLabel(QString::number(figure), TextStyle::TitleLarge, color);
    value->setObjectName(u"figure"_s + name);
    value->setAlignment(Qt::AlignHCenter);
    layout->addWidget(value);
    QLabel* label = Theme::label(name, TextStyle::BodySmall, PaletteColors::kInkMuted);
    label->setAlignment(Qt::AlignHCenter);
    layout->addWidget(label);
    return column;
}

QWidget* analyticsCard(const ChildAttendanceAnalytics& analytics) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->addWidget(Theme::label(u"This term"_s, TextStyle::TitleMedium, PaletteColors::kInk), 1);
    QLabel* percent = boldLabel(attendancePercentText(analytics.attendancePercentage), TextStyle::HeadlineSmall,
                                PaletteColors::kSuccess);
    percent->setObjectName(u"attendancePercent"_s);
    heading->addWidget(percent);
    column->addLayout(heading);
    // Shown as the server counted them, even when they do not add up to the total.
    auto* figures = new QGridLayout;
    figures->setSpacing(8);
    // The order here is the order on screen: the index becomes the grid column, so "Absent" at
    // index 2 stands third from the left.
    const QList<std::tuple<QString, qint64, QColor>> rows = {
        {u"Present"_s, analytics.presentCount, PaletteColors::kSuccess},
        {u"Late"_s, analytics.lateCount, PaletteColors::kPending},
        {u"Absent"_s, analytics.absentCount, PaletteColors::kDanger},
        {u"Total"_s, analytics.totalDays, PaletteColors::kInk},
    };
    for (int i = 0; i < rows.size(); ++i) {
        const auto& [name, figure, color] = rows[i];
        figures->addWidget(analyticsFigure(name, figure, color), 0, i);
        // Equal stretch shares the spare width evenly between the columns.
        figures->setColumnStretch(i, 1);
    }
    column->addLayout(figures);
    auto* card = new ParentCard(body, 16);
    card->setObjectName(u"analyticsCard"_s);
    return card;
}

QWidget* attendanceRow(const ChildAttendanceRecord& record) {
    // One style serves both the icon and the chip, so their colours can't differ.
    const AttendanceStatusStyle style = attendanceStatusStyle(record.status);
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* icon = new IconLabel(style.icon, style.color, 24);
    icon->setObjectName(u"statusIcon"_s);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* date = boldLabel(prettyDate(record.attendanceDate), TextStyle::TitleSmall, PaletteColors::kInk);
    date->setObjectName(u"attendanceDate"_s);
    texts->addWidget(date);
    // The line is added only when there is a time to show, so a record without times leaves no
    // blank line under its date.
    if (const QString times = attendanceTimesLine(record); !times.isEmpty()) {
        QLabel* line = Theme::label(times, TextStyle::BodySmall, PaletteColors::kInkMuted);
        line->setObjectName(u"attendanceTimes"_s);
        texts->addWidget(line);
    }
    row->addLayout(texts, 1);
    // The chip shows the status exactly as received; only the choice of colour ignores letter
    // case.
    StatusPill* chip = tintedChip(record.status, style.color);
    chip->setObjectName(u"attendanceStatus"_s);
    row->addWidget(chip);
    auto* card = new ParentCard(body, 12);
    card->setObjectName(u"attendanceRow"_s);
    return card;
}

QWidget* attendanceSpinner() {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 16, 0, 16);
    layout->addWidget(new CircularProgress, 0, Qt::AlignCenter);
    return holder;
}

}  // namespace

ParentAttendanceScreen::ParentAttendanceScreen(ProviderContainer& container, QWidget* parent)
    : ChildLoaderTab(container, u"checklist"_s, parent) {
    setObjectName(u"ParentAttendanceScreen"_s);
    followWithChild(parentTermSessionProvider, [this](qint64 childId, const TermSession& term) -> QWidget* {
        // The session alone decides whether a term is set. A missing term name is replaced by
        // "First Term" in parentTermSessionProvider, so the name can't show that nothing was
        // configured, while a missing session arrives empty.
        if (term.session.isEmpty()) {
            EmptyState* notSet = scrollableMessage(u"info"_s, u"The current term has not been set yet."_s,
                                                   u"Please check back later."_s);
            notSet->setObjectName(u"termNotSet"_s);
            return notSet;
        }
        return new AttendanceRecordsPage(m_container, childId, term);
    });
}

// Null until there is a view and its pager is on the content page, so callers must check. The
// content can also be the "not set" message instead of a records page.
QWidget* ParentAttendanceScreen::page() const {
    return view() && view()->pager()->page() == AsyncPager::Page::Content ? view()->content() : nullptr;
}

// The key's fields are filled by position as session, student, term. Session and term are both
// strings, so swapping them would still compile and ask for the wrong records. The key is fixed
// for the page's life, so another child or term needs a new page.
AttendanceRecordsPage::AttendanceRecordsPage(ProviderContainer& container, qint64 childId, TermSession term,
                                             QWidget* parent)
    : QWidget(parent), m_container(container), m_childId(childId), m_key{term.session, childId, term.term} {
    setObjectName(u"AttendanceRecordsPage"_s);
    QVBoxLayout* column = sectionsColumn(this);
    column->addWidget(attendanceTermBanner(term));
    m_summary = newSlot();
    m_summary->setObjectName(u"summarySection"_s);
    column->addWidget(m_summary);
    column->addWidget(sectionLabel(u"Recent records"_s));
    m_records = newSlot();
    m_records->setObjectName(u"recordsSection"_s);
    m_records->layout()->setSpacing(8);
    column->addWidget(m_records);
    column->addStretch(1);

    // Subscribing comes last because the callbacks write into m_summary and m_records, so both
    // slots must exist before a value can arrive.
    m_summarySubscription = m_container.listen(
        childAttendanceAnalyticsProvider(m_childId),
        [this](const AsyncValue<ChildAttendanceAnalytics>& value) { showSummary(value); }, true);
    m_recordsSubscription = m_container.listen(
        childAttendanceProvider(m_key),
        [this](const AsyncValue<QList<ChildAttendanceRecord>>& value) { showRecords(value); }, true);
}

AttendanceRecordsPage::~AttendanceRecordsPage() = default;

void AttendanceRecordsPage::showSummary(const AsyncValue<ChildAttendanceAnalytics>& value) {
    // This runs before the flag is updated, because it needs to know whether the slot already
    // holds a final outcome from an earlier update.
    if (keepsShown(value, m_summarySettled)) {
        return;
    }
    // An old value or error that is being reloaded doesn't count as settled, so an update that
    // gets this far during a reload shows the skeleton instead of the old figures.
    m_summarySettled = (value.hasValue() || value.hasError()) && !value.isReloading();
    if (!m_summarySettled) {
        fillSlot(m_summary, skeletonBox(100));
    } else if (value.hasValue()) {
        fillSlot(m_summary, analyticsCard(value.value()));
    } else {
        fillSlot(m_summary, miniError(value.error(),
                                      [this] { m_container.invalidate(childAttendanceAnalyticsProvider(m_childId)); }));
    }
}

void AttendanceRecordsPage::showRecords(const AsyncValue<QList<ChildAttendanceRecord>>& value) {
    if (keepsShown(value, m_recordsSettled)) {
        return;
    }
    // The branches below ask for an error first, while showSummary asks for a value first: if an
    // update carried both, the records would show the error and the summary its figures. By the
    // time value() is called, loading and failure are ruled out.
    m_recordsSettled = (value.hasValue() || value.hasError()) && !value.isReloading();
    if (!m_recordsSettled) {
        fillSlot(m_records, attendanceSpinner());
    } else if (value.hasError()) {
        // The retry drops only this child's records for this term and session; the summary has its
        // own retry.
        fillSlot(m_records,
                 miniError(value.error(), [this] { m_container.invalidate(childAttendanceProvider(m_key)); }));
    } else if (value.value().isEmpty()) {
        QLabel* none = Theme::label(u"No attendance records for this term yet."_s, TextStyle::BodyMedium,
                                    PaletteColors::kInkMuted);
        auto* card = new ParentCard(none);
        card->setObjectName(u"noAttendanceRecords"_s);
        fillSlot(m_records, card);
    } else {
        // The slot is emptied first, or the new rows would be added below the spinner or the
        // earlier rows. This is done by hand because fillSlot is given a single widget, and here
        // there is one card per record.
        clearLayout(m_records->layout());
        for (const ChildAttendanceRecord& record : value.value()) {
            m_records->layout()->addWidget(attendanceRow(record));
        }
    }
}

// The reload is passed as a callable, not as a task already made, so that safeRefresh makes the
// call itself.
QCoro::Task<> AttendanceRecordsPage::refresh() {
    return safeRefresh([this] { return reload(); });
}

// Reloads the page's two loaders but not the term, and completes once the records have arrived.
QCoro::Task<> AttendanceRecordsPage::reload() {
    // The summary is not waited for: it shows its own outcome when it comes.
    m_container.invalidate(childAttendanceAnalyticsProvider(m_childId));
    QCoro::Task<AsyncValue<QList<ChildAttendanceRecord>>> arriving =
        m_container.refresh(childAttendanceProvider(m_key));
    // The result is not used here, because the subscription on the same key hands it to
    // showRecords. Awaiting it keeps the refresh running until the records are in.
    co_await arriving;
}

}  // namespace zorvi
