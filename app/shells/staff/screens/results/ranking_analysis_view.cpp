/*
 * Builds a class ranking page from one performance request, then fills in the best student per
 * subject from a score request for each subject. A load shows the busy page, stores the ranking
 * and figures, draws them, and only then starts the subject stage, so the ranking can be read
 * while subjects are still arriving. Both stages write into member fields, and a single redraw
 * turns those fields into widgets, replacing the whole content each time. A generation number
 * shared by the two stages lets a newer load discard the results of an older one. Colours follow
 * the grade letter throughout.
 */
#include "shells/staff/screens/results/ranking_analysis_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>

#include "core/api/api_client.h"
#include "core/auth/auth_providers.h"
#include "core/format/text_format.h"
#include "core/ui/async_pager.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/circular_progress.h"
#include "core/ui/elided_label.h"
#include "core/ui/empty_state.h"
#include "core/ui/icon_button.h"
#include "core/ui/icon_label.h"
#include "core/ui/linear_progress.h"
#include "core/ui/palette_colors.h"
#include "core/ui/row_flow_layout.h"
#include "core/ui/share_bar.h"
#include "core/ui/status_pill.h"
#include "core/ui/theme.h"
#include "shells/staff/data/results/result_row.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/results/term_session_pages.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Keeps a missing figure apart from a real zero: an empty optional reads "N/A", while 0 goes
// through the one-decimal format.
QString oneDecimalOrNa(const std::optional<double>& value) {
    return value ? fixedDecimals(*value, 1) : u"N/A"_s;
}

// Ranks 1 to 3 get medal colours, and any other value, zero and negatives included, falls back to
// the theme's primary colour. Students who share a rank share its colour.
QColor rankBadgeColor(qint64 rank) {
    switch (rank) {
        case 1:
            return PaletteColors::kGold;
        case 2:
            return PaletteColors::kSilver;
        case 3:
            return PaletteColors::kBronze;
        default:
            return Theme::colors().primary;
    }
}

// A coloured round badge holding a text (rank) in white.
class RoundBadge : public QWidget {
public:
    RoundBadge(QString text, QColor color, int size) : m_text(std::move(text)), m_color(std::move(color)) {
        setFixedSize(size, size);
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without this the ellipse would get an outline in the painter's default pen. The white
        // pen set afterwards is for the text only.
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(rect());
        painter.setPen(Qt::white);
        QFont font = Theme::labelLarge();
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QColor m_color;
};

}  // namespace

// Only the first letter counts, after trimming and upper-casing: " b2 " becomes "B2" and takes the
// B colour. Letters beyond F, digits and symbols end in the muted colour.
QColor RankingAnalysisView::gradePalette(const QString& grade) {
    const QString trimmed = grade.trimmed().toUpper();
    // front() must not be called on an empty string, so a blank grade is turned into a null
    // character, which matches no case and reaches the default.
    switch (trimmed.isEmpty() ? u'\0' : trimmed.front().unicode()) {
        case u'A':
            return PaletteColors::kGradeA;
        case u'B':
            return PaletteColors::kGradeB;
        case u'C':
            return PaletteColors::kGradeC;
        case u'D':
            return PaletteColors::kGradeD;
        case u'E':
            return PaletteColors::kGradeE;
        case u'F':
            return PaletteColors::kGradeF;
        default:
            return PaletteColors::kInkMuted;
    }
}

// Drops the decimal only when there is no fraction: 87.0 gives "87" and 87.5 gives "87.5".
QString RankingAnalysisView::totalText(double total) {
    return std::trunc(total) == total ? fixedDecimals(total, 0) : fixedDecimals(total, 1);
}

RankingAnalysisView::RankingAnalysisView(ProviderContainer& container, QString className, QString term, QString session,
                                         AssessmentProfile profile, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_className(std::move(className)),
      m_term(std::move(term)),
      m_session(std::move(session)),
      m_profile(std::move(profile)) {
    setObjectName(u"RankingAnalysisView"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new AsyncPager;
    outer->addWidget(m_pages);
    auto* failure = new EmptyState(u"error_outline"_s, u"Could not load the analysis"_s);
    failure->setAction(u"Try again"_s, u"refresh"_s);
    // Passing this as the context object ends the connection with the view, so the lambda cannot
    // run on a destroyed one. The task load() returns is dropped here; a QCoro task starts at once
    // and carries on without its handle.
    connect(failure, &EmptyState::actionTriggered, this, [this] { load(); });
    m_pages->setFailurePage(failure, [failure](const QString& message, bool) { failure->setMessage(message); });
    m_empty = new EmptyState(u"insights"_s, u"No ranking data"_s);
    m_pages->setEmptyPage(m_empty);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_pages->setContent(m_scroll);
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    // Limits the refresh key to when focus is in this view or one of its children, so it doesn't
    // fire for the rest of the window.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { load(); });
    // Has to come last: the load draws at once, before its first wait, and render() uses m_pages,
    // m_empty and m_scroll.
    load();
}

// Joins class, term and session, for example "rank|JSS 1|First|2024/2025". The profile is left
// out, so setProfile() changes the grading without changing the identity.
QString RankingAnalysisView::identity() const {
    return u"rank|"_s + m_className + u'|' + m_term + u'|' + m_session;
}

// Redraws from the data already held, without a request, because grade letters and the
// distribution are worked out while drawing. The equality check spares an unchanged profile a full
// rebuild of the page.
void RankingAnalysisView::setProfile(const AssessmentProfile& profile) {
    if (profile == m_profile) {
        return;
    }
    m_profile = profile;
    render();
}

QCoro::Task<> RankingAnalysisView::load() {
    // Each call takes a new generation number, which makes every load still running out of date.
    // The QPointer turns null when the view is destroyed, and that is how the coroutines notice it
    // after a wait.
    return runLoad(QPointer<RankingAnalysisView>(this), ++m_generation);
}

// Works through self alone, because the view may be destroyed while the request is pending. Up to
// the first co_await self needs no check, since the caller is still inside a live view.
QCoro::Task<> RankingAnalysisView::runLoad(QPointer<RankingAnalysisView> self, quint64 generation) {
    self->m_loading = true;
    self->m_error.reset();
    self->render();
    // The local shared pointer keeps the client alive for as long as the coroutine is suspended on
    // its request.
    const std::shared_ptr<ApiClient> api = self->m_container.read(apiClientProvider);
    auto requesting = api->get(classPerformancePath(self->m_className, self->m_term, self->m_session));
    const ApiResult<Json> reply = co_await requesting;
    // After a wait nothing in self may be touched before this check. A load that has been
    // overtaken leaves m_loading alone, because that flag now belongs to the newer one.
    if (!self || self->m_generation != generation) {
        co_return;
    }
    self->m_loading = false;
    if (const ApiError* error = reply.errorIf()) {
        self->m_error = error->message();
        self->render();
        co_return;
    }
    // The figures are computed from the new ranking, so the order of these assignments matters. If
    // classFigures throws, m_ranking is already replaced, but m_error makes render() show the
    // failure page instead of new rows beside old figures.
    try {
        const Json& body = performanceBody(reply.data());
        self->m_ranking = rankingEntries(body);
        self->m_figures = classFigures(body, self->m_ranking);
    } catch (const std::exception& e) {
        self->m_error = QString::fromUtf8(e.what());
    }
    self->render();
    if (!self->m_error) {
        // Started without waiting, under the same generation, so the ranking just drawn stays on
        // show while the subjects load. It is skipped after a parse error, when the failure page
        // is up.
        static_cast<void>(loadSubjects(self, generation));
    }
}

// Loads the subjects and the class roster, then the scores in groups, and publishes the result in
// one go at the end. Until then m_bests keeps what an earlier load found, which subjectSection()
// goes on showing beside a spinner.
QCoro::Task<> RankingAnalysisView::loadSubjects(QPointer<RankingAnalysisView> self, quint64 generation) {
    self->m_subjectsLoading = true;
    self->render();
    ProviderContainer& container = self->m_container;
    // Copied to locals so that the requests below are built without reading the view again after
    // each wait.
    const QString className = self->m_className;
    const QString term = self->m_term;
    const QString session = self->m_session;
    QList<SubjectBest> bests;
    try {
        auto subjectsLoad = container.readFuture(staffSubjectsProvider);
        const QList<Subject> subjects = co_await subjectsLoad;
        if (!self) {
            co_return;
        }
        auto rosterLoad = container.readFuture(classRosterProvider(className));
        const QList<ClassStudent> roster = co_await rosterLoad;
        if (!self) {
            co_return;
        }
        // Maps student ids to names for subjectBest. If an id occurs twice in the roster, the
        // later name wins.
        QHash<qint64, QString> names;
        for (const ClassStudent& student : roster) {
            names.insert(student.id, student.name);
        }
        // Caps how many score requests run at once. With a cap of 4 and 10 subjects the groups
        // would be 0 to 3, 4 to 7 and 8 to 9, each starting only when the one before has been
        // awaited.
        for (qsizetype start = 0; start < subjects.size(); start += kSubjectRequests) {
            QList<QString> group;
            std::vector<QCoro::Task<AsyncValue<QList<ResultRow>>>> running;
            for (qsizetype i = start; i < std::min(subjects.size(), start + kSubjectRequests); ++i) {
                group.append(subjects[i].subjectName);
                // Calling refresh starts the request straight away, so the whole group runs side
                // by side before the first one is awaited. group and running are filled in step
                // and share an index.
                running.push_back(container.refresh(
                    classScoresProvider(ClassScoresKey{className, session, subjects[i].subjectName, term})));
            }
            // Awaiting in start order keeps the cards in subject order, whichever reply comes
            // first.
            for (size_t i = 0; i < running.size(); ++i) {
                const AsyncValue<QList<ResultRow>> rows = co_await running[i];
                if (!self) {
                    co_return;
                }
                // A value that comes together with an error is skipped too. One failing subject
                // therefore loses only its own card, and a subject for which subjectBest returns
                // nothing gets none either.
                if (rows.hasValue() && !rows.hasError()) {
                    if (std::optional<SubjectBest> best =
                            subjectBest(group[qsizetype(i)], rows.value(), self->m_profile, names)) {
                        bests.append(*best);
                    }
                }
            }
        }
    } catch (const std::exception&) {
        // An exception, such as a failed subject list or roster, drops whatever was gathered so
        // far. m_error stays unset, so the ranking remains on the page.
        bests.clear();
    }
    // Repeats the null check because the catch block can be reached after a wait in which the view
    // went away. An overtaken run leaves both the list and the loading flag to its successor.
    if (!self || self->m_generation != generation) {
        co_return;
    }
    self->m_bests = bests;
    self->m_subjectsLoading = false;
    self->render();
}

// Picks one page from the state in a fixed order: loading, failure, empty, content. Loading comes
// first so that a repeated load hides older data, and the empty check guarantees the content
// builders at least one ranking entry.
void RankingAnalysisView::render() {
    if (m_loading) {
        m_pages->showLoading();
        return;
    }
    if (m_error) {
        m_pages->showFailure(*m_error);
        return;
    }
    if (m_ranking.isEmpty()) {
        m_empty->setMessage(u"No ranking data for "_s + m_className + u" this term."_s);
        m_pages->showEmpty();
        return;
    }
    // Read before the old page is taken out, since the position belongs to it. On the first draw
    // there is no page and the position is 0.
    const int scrollY = m_scroll->widget() ? m_scroll->verticalScrollBar()->value() : 0;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->addWidget(new IconLabel(u"insights"_s, Theme::colors().primary, 22));
    auto* title = new ElidedLabel(u"Class analysis · "_s + m_className);
    title->setObjectName(u"analysisTitle"_s);
    Theme::setTextStyle(title, TextStyle::TitleMedium);
    header->addWidget(title, 1);
    auto* refresh = new IconButton(u"refresh"_s, u"Refresh"_s);
    refresh->setObjectName(u"analysisRefresh"_s);
    connect(refresh, &QAbstractButton::clicked, this, [this] { load(); });
    header->addWidget(refresh);
    column->addLayout(header);
    column->addWidget(summaryTiles());
    column->addWidget(distributionCard());
    column->addWidget(subjectSection());
    column->addWidget(Theme::label(u"Ranking (average across all subjects)"_s, TextStyle::TitleMedium));
    for (int i = 0; i < m_ranking.size(); ++i) {
        column->addWidget(rankRow(m_ranking[i], i));
    }
    column->addStretch(1);
    // takeWidget() hands ownership to the caller, so the old page has to be deleted here or it
    // would leak on every redraw. On the first draw it returns null, which delete ignores.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(content);
    m_scroll->verticalScrollBar()->setValue(scrollY);
    m_pages->showContent();
}

QWidget* RankingAnalysisView::summaryTiles() {
    struct TileSpec {
        QString label;
        QString value;
        QString icon;
        QColor color;
    };
    const QList<TileSpec> specs{
        {u"Class average"_s, oneDecimalOrNa(m_figures.classAverage), u"bar_chart"_s, PaletteColors::kFigureAverage},
        {u"Highest in class"_s, oneDecimalOrNa(m_figures.highest), u"trending_up"_s, PaletteColors::kFigureHighest},
        {u"Lowest in class"_s, oneDecimalOrNa(m_figures.lowest), u"trending_down"_s, PaletteColors::kFigureLowest},
        {u"Top student"_s, m_figures.topStudent.value_or(u"N/A"_s), u"emoji_events"_s, PaletteColors::kFigureTop},
    };
    auto* holder = new QWidget;
    // Four tiles make one row from 900 pixels of width and two rows of two below that.
    auto* flow = new RowFlowLayout([](int width, int) { return width >= 900 ? 4 : 2; }, 10, 10, holder);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setEqualHeights(true);
    for (const TileSpec& spec : specs) {
        const QColor color = spec.color;
        auto* tile = new Card;
        tile->setObjectName(u"summaryTile"_s);
        tile->setBackground(Theme::withAlpha(color, 0.08));
        tile->setBorderColor(Theme::withAlpha(color, 0.3));
        tile->setPadding(12);
        auto* row = new QHBoxLayout;
        auto* badge = new IconLabel(spec.icon, Qt::white, 20);
        badge->setBackground(color, 36, 18);
        row->addWidget(badge, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(Theme::label(spec.label, TextStyle::LabelMedium, Theme::colors().onSurfaceVariant));
        auto* value = new ElidedLabel(spec.value, 2);
        Theme::setTextStyle(value, TextStyle::TitleMedium, color);
        texts->addWidget(value);
        row->addLayout(texts, 1);
        tile->contentLayout()->addLayout(row);
        flow->addWidget(tile);
    }
    return holder;
}

// Needs a ranking that isn't empty, because the percentages divide by its size; render() returns
// earlier when there are no entries.
QWidget* RankingAnalysisView::distributionCard() {
    const QList<GradeCount> counts = gradeDistribution(m_ranking, m_profile);
    const int entries = int(m_ranking.size());
    auto* card = new Card;
    card->setObjectName(u"distributionCard"_s);
    card->contentLayout()->addWidget(
        Theme::label(u"Grade distribution · "_s + QString::number(entries) + u" students"_s, TextStyle::TitleSmall));
    auto* bar = new ShareBar(22);
    bar->setObjectName(u"distributionBar"_s);
    QList<ShareBar::Share> shares;
    for (const GradeCount& count : counts) {
        shares.append({double(count.count), gradePalette(count.grade)});
    }
    bar->setShares(shares);
    card->contentLayout()->addWidget(bar);
    auto* legendHolder = new QWidget;
    auto* legend = new QHBoxLayout(legendHolder);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setSpacing(16);
    for (const GradeCount& count : counts) {
        auto* item = new QHBoxLayout;
        item->setSpacing(6);
        auto* dot = new IconLabel(u"circle"_s, gradePalette(count.grade), 12);
        item->addWidget(dot);
        // Multiplying by 100.0 keeps the division in floating point: 3 of 8 is 37.5 and shows as
        // 38%. Each share is rounded by itself, so the legend need not add up to 100; three equal
        // thirds show 33% each.
        const int percent = int(std::lround(count.count * 100.0 / entries));
        auto* text = Theme::label(
            count.grade + u" · "_s + QString::number(count.count) + u" ("_s + QString::number(percent) + u"%)"_s,
            TextStyle::BodySmall);
        text->setObjectName(u"legendItem"_s);
        item->addWidget(text);
        legend->addLayout(item);
    }
    legend->addStretch(1);
    card->contentLayout()->addWidget(legendHolder);
    return card;
}

// Has three forms: a progress bar while the first results are awaited, a sentence when loading
// ended with none, and otherwise the cards, with a spinner in the header if a reload is under way.
QWidget* RankingAnalysisView::subjectSection() {
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->addWidget(new IconLabel(u"military_tech"_s, PaletteColors::kGold, 22));
    header->addWidget(Theme::label(u"Best student per subject"_s, TextStyle::TitleMedium), 1);
    if (m_subjectsLoading) {
        header->addWidget(new CircularProgress(18, 2));
    }
    column->addLayout(header);
    if (m_subjectsLoading && m_bests.isEmpty()) {
        column->addWidget(new LinearProgress);
        return section;
    }
    if (m_bests.isEmpty()) {
        column->addWidget(Theme::label(u"No subject scores have been recorded for this class this term."_s,
                                       TextStyle::BodyMedium, Theme::colors().onSurfaceVariant));
        return section;
    }
    const double possible = possibleTotal(m_profile);
    auto* cards = new QWidget;
    auto* flow =
        new RowFlowLayout([](int width, int) { return width >= 1100  ? 3
                                                      : width >= 640 ? 2
                                                                     : 1; }, 10, 10, cards);
    flow->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < m_bests.size(); ++i) {
        const SubjectBest& best = m_bests[i];
        // The accent follows the card's position and starts over when the list of colours is used
        // up, so neighbouring cards differ without a colour being tied to a subject.
        const QColor accent = PaletteColors::kSubjectAccents[size_t(i) % std::size(PaletteColors::kSubjectAccents)];
        auto* card = new Card;
        card->setObjectName(u"subjectCard"_s);
        card->setBorderColor(Theme::withAlpha(accent, 0.35));
        auto* top = new QHBoxLayout;
        top->addWidget(new IconLabel(u"menu_book"_s, accent, 18));
        auto* name = new ElidedLabel(best.subject);
        Theme::setTextStyle(name, TextStyle::TitleSmall, accent);
        top->addWidget(name, 1);
        const QString letter = m_profile.gradeFor(best.bestTotal).letter;
        top->addWidget(new StatusPill(letter, Qt::white, gradePalette(letter)));
        card->contentLayout()->addLayout(top);
        auto* toppers = new QHBoxLayout;
        toppers->addWidget(new IconLabel(u"star"_s, PaletteColors::kGold, 18), 0, Qt::AlignTop);
        auto* names = new ElidedLabel(best.toppers.join(u", "_s), 3);
        names->setObjectName(u"toppers"_s);
        Theme::setTextStyle(names, TextStyle::BodyMedium);
        toppers->addWidget(names, 1);
        auto* total = Theme::label(totalText(best.bestTotal), TextStyle::TitleMedium, accent);
        total->setObjectName(u"bestTotal"_s);
        toppers->addWidget(total, 0, Qt::AlignTop);
        card->contentLayout()->addLayout(toppers);
        if (best.toppers.size() >= 2) {
            card->contentLayout()->addWidget(
                Theme::label(u"Tie between "_s + QString::number(best.toppers.size()) + u" students"_s,
                             TextStyle::BodySmall, Theme::colors().onSurfaceVariant));
        }
        auto* bar = new ShareBar(8);
        bar->setObjectName(u"bestBar"_s);
        // The bar is filled by the share of the possible total, not of 100: a best total of 45
        // where 60 is possible fills three quarters.
        bar->setFraction(best.bestTotal / possible, accent);
        card->contentLayout()->addWidget(bar);
        auto* foot = new QHBoxLayout;
        for (const QString& text : QStringList{u"Score out of "_s + fixedDecimals(possible, 0),
                                               u"Class avg "_s + fixedDecimals(best.average, 1) + u" · "_s +
                                                   QString::number(best.scored) + u" scored"_s}) {
            QLabel* label = Theme::label(text, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
            label->setWordWrap(false);
            foot->addWidget(label);
            // True only after the first label. The stretch then raises the count to 2 and the
            // second label to 3, so just one stretch is added, and it pushes the class average to
            // the right edge.
            if (foot->count() == 1) {
                foot->addStretch(1);
            }
        }
        card->contentLayout()->addLayout(foot);
        flow->addWidget(card);
    }
    column->addWidget(cards);
    return section;
}

// One grade colour ties the row together: background, border, average, pill and bar all use it,
// while the round badge is coloured by rank. An average or total that yields no number counts as
// 0.
QWidget* RankingAnalysisView::rankRow(const Json& entry, int index) {
    const qint64 rank = rankOf(entry, index);
    const double average = lenientNumber(memberOrNull(entry, "average_score")).value_or(0);
    const double total = lenientNumber(memberOrNull(entry, "total_score")).value_or(0);
    const Grade graded = gradeAndRemarkOf(entry, m_profile, true);
    // Both references point into graded, which has to stay in scope for the rest of the method.
    const QString& grade = graded.letter;
    const QString& remark = graded.interpretation;
    const QColor color = gradePalette(grade);
    auto* row = new Card;
    row->setObjectName(u"rankRow"_s);
    row->setBackground(Theme::withAlpha(color, 0.06));
    row->setBorderColor(Theme::withAlpha(color, 0.3));
    row->setPadding(10);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    line->addWidget(new RoundBadge(QString::number(rank), rankBadgeColor(rank), 32));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new ElidedLabel(jsonValueAsText(memberOrNull(entry, "student_name")));
    Theme::setTextStyle(name, TextStyle::TitleSmall);
    // The font is read back after the text style has been applied, so bold is added to that
    // style's size and family instead of replacing them.
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    texts->addWidget(name);
    const Json subjects = memberOrNull(entry, "num_subjects");
    // A missing subject count shows as a dash, whereas a count of 9 with a total of 652 starts "9
    // subjects · total 652.0".
    auto* detail = new ElidedLabel((subjects.is_null() ? u"-"_s : jsonValueAsText(subjects)) + u" subjects · total "_s +
                                   fixedDecimals(total, 1) + u" · "_s + remark);
    detail->setObjectName(u"rankDetail"_s);
    Theme::setTextStyle(detail, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    texts->addWidget(detail);
    line->addLayout(texts, 1);
    auto* averageLabel = Theme::label(fixedDecimals(average, 1), TextStyle::TitleMedium, color);
    averageLabel->setObjectName(u"rankAverage"_s);
    line->addWidget(averageLabel);
    line->addWidget(new StatusPill(grade, Qt::white, color));
    row->contentLayout()->addLayout(line);
    auto* bar = new ShareBar(6);
    bar->setObjectName(u"rankBar"_s);
    // The average is taken on a scale of 100, so 72.5 fills 0.725 of the bar.
    bar->setFraction(average / 100, color);
    row->contentLayout()->addWidget(bar);
    return row;
}

// Collects the texts from the widgets themselves, so the result reflects the page now on show, be
// it content, failure, empty or loading. For the content page it searches inside the scroll area's
// widget, and with no page at all the list is empty.
QStringList RankingAnalysisView::shownTexts() const {
    QStringList texts;
    if (QWidget* content = m_pages->currentWidget() == m_scroll ? m_scroll->widget() : m_pages->currentWidget()) {
        for (const QObject* child : content->findChildren<QObject*>()) {
            if (const auto* label = qobject_cast<const QLabel*>(child)) {
                texts << label->text();
            } else if (const auto* elided = qobject_cast<const ElidedLabel*>(child)) {
                texts << elided->text();
            } else if (const auto* pill = qobject_cast<const StatusPill*>(child)) {
                texts << pill->text();
            } else if (const auto* badge = dynamic_cast<const RoundBadge*>(child)) {
                texts << badge->text();
            }
        }
    }
    return texts;
}

}  // namespace zorvi
