/*
 * Builds the academics page as one scrolling column of three blocks, each fed by values from the
 * provider container. Attendance and report cards go straight from a listener to
 * showAcademicsBlock, which is given a page builder. The class performance block depends on two
 * providers and on the picked class, so those inputs are kept in m_dashboard, m_enrolment and
 * m_selected, and a change to one of them runs showPerformance, which works out the panel again
 * from that state. The widgets must exist before the first values are shown, because the show
 * functions use them without checking.
 */
#include "shells/proprietor/screens/academics/proprietor_academics_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ui/drop_down.h"
#include "core/ui/status_pill.h"
#include "core/ui/theme.h"
#include "shells/proprietor/data/proprietor_academic_figures.h"
#include "shells/proprietor/data/proprietor_figures.h"
#include "shells/proprietor/data/proprietor_providers.h"
#include "shells/proprietor/screens/academics/academics_block.h"
#include "shells/proprietor/screens/academics/class_performance_section.h"
#include "shells/proprietor/widgets/proprietor_kit.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using namespace zorvi::proprietor;

namespace {

// Bad leaves the switch and shares the final return, so a value outside the enum also gets a
// colour. With no default case, a compiler can warn when a new band is not handled here.
QColor attendanceColor(AttendanceBand band) {
    switch (band) {
        case AttendanceBand::Good:
            return ProprietorColors::kGood;
        case AttendanceBand::Warning:
            return ProprietorColors::kWarning;
        case AttendanceBand::Bad:
            break;
    }
    return ProprietorColors::kBad;
}

// The percentage is taken from the entry and not worked out from the two counts beside it. An
// entry with 18 present and 2 absent reads "18 present · 2 absent". Only the text column has a
// stretch factor, which pushes the percentage to the right edge.
InfoCard* attendanceRow(const ClassAttendance& entry) {
    auto* card = new InfoCard(14);
    card->setObjectName(u"AttendanceRow"_s);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        weightedLabel(entry.className, TextStyle::TitleSmall, PaletteColors::kInk, QFont::Bold, u"className"_s));
    texts->addWidget(
        weightedLabel(QString::number(entry.present) + u" present · "_s + QString::number(entry.absent) + u" absent"_s,
                      TextStyle::BodySmall, PaletteColors::kInkMuted, QFont::Normal, u"attendanceCounts"_s));
    row->addLayout(texts, 1);
    row->addWidget(weightedLabel(wholePercentText(entry.percent), TextStyle::TitleMedium,
                                 attendanceColor(attendanceBand(entry.percent)), QFont::Bold, u"attendancePercent"_s));
    card->contentLayout()->addLayout(row);
    return card;
}

// The margins are zero because the screen's own column already insets its blocks by 16. With no
// classes the loop adds nothing and the empty box stands alone.
QWidget* attendancePage(const AttendanceSummary& summary) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (summary.byClass.isEmpty()) {
        column->addWidget(emptyBox(u"No attendance this week yet."_s));
    }
    for (const ClassAttendance& entry : summary.byClass) {
        column->addWidget(attendanceRow(entry));
    }
    return page;
}

// Pills side by side, the next one on a new line when the row is full.
class AcademicsPillRow : public QWidget {
public:
    // The row has no layout, so the pills are made its children here, which also ties their
    // lifetime to it, and place() sets their positions. They are parented before the row is shown,
    // since a child added to a visible widget stays hidden until it is shown itself.
    explicit AcademicsPillRow(const QList<QWidget*>& pills) : m_pills(pills) {
        for (QWidget* pill : m_pills) {
            pill->setParent(this);
        }
    }

    // There is neither a layout nor a size policy flag to announce this, so without the override a
    // parent layout would not ask for the height that wrapping needs.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    // The width for a single line, counting one gap after the last pill as well. Pills 60 and 80
    // wide give 60 + 8 + 80 + 8 = 156, while place() needs 148, so nothing wraps at this width.
    QSize sizeHint() const override {
        int width = 0;
        for (const QWidget* pill : m_pills) {
            width += pill->sizeHint().width() + kGap;
        }
        return {width, heightForWidth(width)};
    }
    // As narrow as the widest pill, with the height that the wrapping at that width needs. Pills
    // 60 and 80 wide give a width of 80 and two lines.
    QSize minimumSizeHint() const override {
        int width = 0;
        for (const QWidget* pill : m_pills) {
            width = std::max(width, pill->sizeHint().width());
        }
        return {width, heightForWidth(width)};
    }

protected:
    // Placing and measuring run the same code, so the pills fill exactly the height reported for
    // this width.
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    static constexpr int kGap = 8;

    // Walks the pills left to right and returns the total height; they are moved only when apply
    // is true, so the size queries have no side effects. Take two pills, 60 and 80 wide and 20
    // high. At width 150 the second starts at 68 and ends at 148, giving height 20. At width 120
    // it wraps to y = 28, giving height 48.
    int place(int width, bool apply) const {
        int x = 0;
        int y = 0;
        int rowHeight = 0;
        for (QWidget* pill : m_pills) {
            const QSize size = pill->sizeHint();
            // The x > 0 test keeps a pill that is wider than the whole row on its current line;
            // otherwise a blank line would be put above it.
            if (x > 0 && x + size.width() > width) {
                x = 0;
                y += rowHeight + kGap;
                rowHeight = 0;
            }
            if (apply) {
                pill->setGeometry(x, y, size.width(), size.height());
            }
            x += size.width() + kGap;
            rowHeight = std::max(rowHeight, size.height());
        }
        // y moves on only at a wrap, so the last line's height is added here. Without pills the
        // result is 0.
        return y + rowHeight;
    }

    QList<QWidget*> m_pills;
};

StatusPill* academicsPill(const QString& text, const QColor& color, const QString& name) {
    // The divisor is a double on purpose: 30 / 255.0 is about 0.12, whereas integer division would
    // give 0.
    auto* pill = new StatusPill(text, color, Theme::withAlpha(color, 30 / 255.0));
    pill->setObjectName(name);
    return pill;
}

InfoCard* reportStatusRow(const ReportStatus& status) {
    auto* card = new InfoCard(14);
    card->setObjectName(u"ReportStatusRow"_s);
    card->contentLayout()->setSpacing(8);
    card->contentLayout()->addWidget(
        weightedLabel(status.className, TextStyle::TitleSmall, PaletteColors::kInk, QFont::Bold, u"className"_s));
    card->contentLayout()->addWidget(new AcademicsPillRow(
        {academicsPill(QString::number(status.draft) + u" draft"_s, ProprietorColors::kWarning, u"draftPill"_s),
         academicsPill(QString::number(status.approved) + u" approved"_s, ProprietorColors::kNeutral,
                       u"approvedPill"_s)}));
    return card;
}

// The heading belongs to the built page here, while the other two blocks get theirs from the
// constructor, outside the block. It therefore comes with a loaded summary, even an empty one.
QWidget* reportsPage(const ResultsSummary& summary) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(sectionLabel(u"Report cards"_s));
    if (summary.reportStatus.isEmpty()) {
        column->addWidget(emptyBox(u"No report cards this term yet."_s));
    }
    for (const ReportStatus& status : summary.reportStatus) {
        column->addWidget(reportStatusRow(status));
    }
    return page;
}

}  // namespace

ProprietorAcademicsScreen::ProprietorAcademicsScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ProprietorAcademicsScreen"_s);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    column->addWidget(sectionLabel(u"Attendance this week"_s));
    // Each block retries its own provider, so a retry in one leaves the others alone.
    m_attendance = new AcademicsBlock([this] { retryProvider(m_container, proprietorAttendanceSummaryProvider); }, 12);
    m_attendance->setObjectName(u"attendanceBlock"_s);
    column->addWidget(m_attendance);

    column->addWidget(sectionLabel(u"Class performance analytics"_s));
    // Retry reloads the dashboard because its error is the one that showPerformance puts in this
    // block.
    m_performance = new AcademicsBlock([this] { retryProvider(m_container, proprietorDashboardProvider); }, 12);
    m_performance->setObjectName(u"performanceBlock"_s);
    // This panel is built once and kept. Later updates change texts and visibility, and the
    // section for the picked class is appended below the other widgets.
    auto* panel = new QWidget;
    m_panel = new QVBoxLayout(panel);
    m_panel->setContentsMargins(0, 0, 0, 0);
    m_panel->setSpacing(10);
    m_termLine = Theme::label(QString(), TextStyle::BodySmall, PaletteColors::kInkMuted);
    m_termLine->setObjectName(u"termLine"_s);
    m_panel->addWidget(m_termLine);
    m_noClasses = emptyBox(u"No classes have students yet."_s);
    m_panel->addWidget(m_noClasses);
    m_picker = new DropDown(QString());
    m_picker->setObjectName(u"classPicker"_s);
    m_picker->setHint(u"Select a class"_s);
    m_picker->setAccessibleName(u"Class"_s);
    // The index is ignored and the class is carried by name, because positions can shift when the
    // entries are replaced.
    connect(m_picker, &DropDown::activated, this, [this](int, const QString& text) { selectClass(text); });
    m_panel->addWidget(m_picker);
    m_selectPrompt = emptyBox(u"Select a class to see its performance metrics and student ranking."_s);
    m_panel->addWidget(m_selectPrompt);
    m_performance->setContent(panel);
    column->addWidget(m_performance);

    m_reports = new AcademicsBlock([this] { retryProvider(m_container, proprietorResultsSummaryProvider); }, 12);
    m_reports->setObjectName(u"reportBlock"_s);
    column->addWidget(m_reports);
    column->addSpacing(24);
    column->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollingPage(page));

    const auto showAttendance = [this](const AsyncValue<AttendanceSummary>& value) {
        showAcademicsBlock(m_attendance, value, &attendancePage);
    };
    const auto showReports = [this](const AsyncValue<ResultsSummary>& value) {
        showAcademicsBlock(m_reports, value, &reportsPage);
    };
    // The current values are shown by hand first and the listeners deal with later ones. Dashboard
    // and enrolment are both stored before showPerformance runs, so the first pass does not work
    // with a default enrolment.
    showAttendance(container.read(proprietorAttendanceSummaryProvider));
    m_dashboard = container.read(proprietorDashboardProvider);
    m_enrolment = container.read(proprietorEnrolmentProvider);
    showPerformance();
    showReports(container.read(proprietorResultsSummaryProvider));
    m_attendanceSubscription = container.listen(proprietorAttendanceSummaryProvider, showAttendance);
    m_dashboardSubscription =
        container.listen(proprietorDashboardProvider, [this](const AsyncValue<ProprietorDashboard>& value) {
            m_dashboard = value;
            showPerformance();
        });
    m_enrolmentSubscription =
        container.listen(proprietorEnrolmentProvider, [this](const AsyncValue<EnrolmentData>& value) {
            m_enrolment = value;
            showPerformance();
        });
    m_reportSubscription = container.listen(proprietorResultsSummaryProvider, showReports);
}

// Members are destroyed before the QWidget base deletes its children, so the subscription objects
// are gone before the blocks their callbacks write to.
ProprietorAcademicsScreen::~ProprietorAcademicsScreen() = default;

QCoro::Task<> ProprietorAcademicsScreen::refresh() {
    return refreshProviders(m_container, proprietorAttendanceSummaryProvider, proprietorResultsSummaryProvider,
                            proprietorDashboardProvider, proprietorEnrolmentProvider);
}

// The choice is stored even while the dashboard is loading or has failed, and takes effect when
// showPerformance next reaches the content. Choosing the same class again keeps the existing
// section, because its key still matches.
void ProprietorAcademicsScreen::selectClass(const QString& className) {
    m_selected = className;
    showPerformance();
}

// Loading and failure both drop the section but leave m_selected alone, so the same class comes
// back once the dashboard has a value.
void ProprietorAcademicsScreen::showPerformance() {
    switch (academicsBlockPage(m_dashboard, m_performance)) {
        case BlockPage::Loading:
            releaseSection();
            m_performance->showLoading();
            return;
        case BlockPage::Failure:
            // The picker needs the dashboard's term and session.
            releaseSection();
            m_performance->showFailure(m_dashboard.error());
            return;
        // An unchanged dashboard page still goes through showClasses, since the enrolment or the
        // picked class may be what changed.
        case BlockPage::Content:
        case BlockPage::Unchanged:
            showClasses(m_dashboard.value());
            m_performance->showContent();
            return;
    }
}

void ProprietorAcademicsScreen::showClasses(const ProprietorDashboard& dashboard) {
    // Either part is enough to show the line; it is hidden when both are empty.
    const bool termKnown = !dashboard.term.isEmpty() || !dashboard.session.isEmpty();
    m_termLine->setText(termKnown ? TermBanner::textFor(dashboard.term, dashboard.session) : QString());
    m_termLine->setVisible(termKnown);

    // The enrolment as it stands: nothing while it loads or after it failed.
    const QStringList entries =
        classPickerEntries(m_enrolment.hasValue() ? m_enrolment.value().byClass : QList<ClassCount>(), m_selected);
    // Three states follow: no entries shows the empty box alone, entries without a choice show the
    // picker and the prompt, and entries with a choice show the picker and the section.
    m_noClasses->setVisible(entries.isEmpty());
    m_picker->setVisible(!entries.isEmpty());
    m_selectPrompt->setVisible(!entries.isEmpty() && !m_selected);
    // Equal entries are not set again, so an update that leaves the classes alone does not disturb
    // the picker.
    if (m_picker->items() != entries) {
        m_picker->setItems(entries);
    }
    if (entries.isEmpty() || !m_selected) {
        releaseSection();
        return;
    }
    // A second entry of the same name stays chosen: both are the same class.
    if (m_picker->currentText() != *m_selected) {
        m_picker->setCurrentText(*m_selected);
    }
    const ClassPerformanceKey key{*m_selected, dashboard.session, dashboard.term};
    // The key holds class, session and term. The same class under a new term therefore gets a new
    // section, while an update that changes none of the three keeps the current one with its
    // subscription.
    if (m_section && m_section->key() == key) {
        return;
    }
    releaseSection();
    m_section = new ClassPerformanceSection(m_container, key);
    m_panel->addWidget(m_section);
}

// The section is hidden and taken out of the layout at once because deleteLater waits for the
// event loop; until then it would sit in the panel beside its successor. The pointer is cleared by
// hand for the same reason: a QPointer turns null only on the actual deletion. Calling this with
// no section does nothing.
void ProprietorAcademicsScreen::releaseSection() {
    if (m_section) {
        m_section->hide();
        m_panel->removeWidget(m_section);
        m_section->deleteLater();
        m_section = nullptr;
    }
}

ClassPerformanceSection* ProprietorAcademicsScreen::performanceSection() const {
    return m_section;
}

}  // namespace zorvi
