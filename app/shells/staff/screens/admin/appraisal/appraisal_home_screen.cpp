/*
 * Shows the appraisal form once the current term is known, and a spinner or a message until then.
 * Three listeners feed it: the term chooses between placeholder and form, the staff list fills the
 * two pickers, and the controller's state sets the choices, buttons, summary and banner. The page
 * keeps the staff list only to turn picker rows into ids and back; the choices themselves live in
 * the controller. Uploading and generating follow one pattern: take the term, start the
 * controller's task, move the focus if a person is missing, then wait and report.
 */
#include "shells/staff/screens/admin/appraisal/appraisal_home_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/auth/router/router.h"
#include "core/desktop/desktop_providers.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/circular_progress.h"
#include "core/ui/drop_down.h"
#include "core/ui/icon_label.h"
#include "core/ui/linear_progress.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_area.h"
#include "core/ui/theme.h"
#include "shells/shared/utils/document_opener.h"
#include "shells/staff/data/admin/appraisal_rules.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/admin/appraisal/appraisal_factors_screen.h"
#include "shells/staff/screens/exams/exam_page.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QLabel* appraisalText(const QString& text, TextStyle style, const QColor& color) {
    QLabel* label = Theme::label(text, style, color);
    label->setWordWrap(true);
    return label;
}

// A figure of the summary: its label in capitals above the value.
QWidget* appraisalStatTile(const QString& label, const QString& value) {
    auto* tile = new Card(Card::Style::Filled);
    tile->setPadding(12);
    tile->setSpacing(4);
    QLabel* caption = Theme::label(label.toUpper(), TextStyle::LabelSmall, Theme::colors().onSurfaceVariant);
    caption->setObjectName(u"appraisalStatLabel"_s);
    tile->contentLayout()->addWidget(caption);
    QLabel* figure = Theme::label(value, TextStyle::TitleMedium, Theme::colors().onSurface);
    figure->setObjectName(u"appraisalStatValue"_s);
    tile->contentLayout()->addWidget(figure);
    return tile;
}

// Compares exactly the fields showSummary draws. A further field shown there has to be added here
// as well, or a change in it would not redraw the card.
bool sameSummary(const AppraisalHomeState& a, const AppraisalHomeState& b) {
    return a.segments == b.segments && a.overallObtained == b.overallObtained && a.overallPossible == b.overallPossible;
}

}  // namespace

AppraisalHomeScreen::AppraisalHomeScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"AppraisalHomeScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    outer->addWidget(m_pages);

    auto* placeholder = new QWidget;
    auto* placeholderColumn = new QVBoxLayout(placeholder);
    placeholderColumn->addStretch(1);
    m_termSpinner = new CircularProgress;
    placeholderColumn->addWidget(m_termSpinner, 0, Qt::AlignCenter);
    m_termText = appraisalText(QString(), TextStyle::BodyMedium, PaletteColors::kInkMuted);
    m_termText->setObjectName(u"appraisalPlaceholder"_s);
    m_termText->setAlignment(Qt::AlignCenter);
    placeholderColumn->addWidget(m_termText);
    placeholderColumn->addStretch(1);
    // The placeholder is added first and so has index 0; the form, added at the end, has index 1.
    // showTerm and placeholderText rely on these numbers.
    m_pages->addWidget(placeholder);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(Theme::label(u"Appraisal"_s, TextStyle::TitleLarge, Theme::colors().onSurface));
    column->addWidget(appraisalText(
        u"Pick the appraiser and the appraisee, then upload the filled template for the category you are assessing."_s,
        TextStyle::BodyMedium, Theme::colors().onSurfaceVariant));

    // This card is built without its text, which showTerm writes when a term arrives.
    auto* termCard = new Card(Card::Style::Outlined);
    auto* termRow = new QHBoxLayout;
    termRow->addWidget(new IconLabel(u"calendar_today"_s, Theme::colors().primary, 20));
    m_termCard = appraisalText(QString(), TextStyle::BodyMedium, Theme::colors().onSurface);
    m_termCard->setObjectName(u"appraisalTerm"_s);
    termRow->addWidget(m_termCard, 1);
    termCard->contentLayout()->addLayout(termRow);
    column->addWidget(termCard);

    m_factors = new Button(u"Manage appraisal factors"_s, Button::Variant::Outlined);
    m_factors->setObjectName(u"appraisalFactors"_s);
    column->addWidget(m_factors);

    // The progress bar, the note and the pickers share this place in the column; showStaff shows
    // one of the three at a time.
    m_staffProgress = new LinearProgress;
    column->addWidget(m_staffProgress);
    m_staffNote = appraisalText(
        u"No active staff were returned by the server. Ask the office to add staff, then pull "
        u"down to refresh."_s,
        TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    m_staffNote->setObjectName(u"appraisalStaffNote"_s);
    column->addWidget(m_staffNote);
    m_pickers = new QWidget;
    auto* pickerColumn = new QVBoxLayout(m_pickers);
    pickerColumn->setContentsMargins(0, 0, 0, 0);
    pickerColumn->setSpacing(8);
    m_appraiser = new DropDown(u"Appraiser"_s);
    m_appraiser->setObjectName(u"appraisalAppraiser"_s);
    m_appraisee = new DropDown(u"Appraisee"_s);
    m_appraisee->setObjectName(u"appraisalAppraisee"_s);
    pickerColumn->addWidget(m_appraiser);
    pickerColumn->addWidget(m_appraisee);
    column->addWidget(m_pickers);

    column->addWidget(Theme::label(u"CATEGORY"_s, TextStyle::LabelMedium, Theme::colors().onSurfaceVariant));
    // The choices are those of appraisalCategories(), the list whose first entry showState treats
    // as the compulsory one.
    m_category = new DropDown(QString(), appraisalCategories());
    m_category->setObjectName(u"appraisalCategory"_s);
    column->addWidget(m_category);
    m_compulsory = appraisalText(u"IMPORTANT: General Appraisal is compulsory for every staff member."_s,
                                 TextStyle::BodySmall, PaletteColors::kWarning);
    column->addWidget(m_compulsory);

    auto* section = new Card(Card::Style::Outlined);
    section->setObjectName(u"appraisalCategorySection"_s);
    m_sectionName = Theme::label(QString(), TextStyle::TitleMedium, Theme::colors().onSurface);
    section->contentLayout()->addWidget(m_sectionName);
    m_segmentScore = Theme::label(QString(), TextStyle::BodyMedium, PaletteColors::kSuccess);
    m_segmentScore->setObjectName(u"appraisalSegmentScore"_s);
    section->contentLayout()->addWidget(m_segmentScore);
    m_template = new Button(u"download"_s, u"Download template"_s, Button::Variant::Outlined);
    m_template->setObjectName(u"appraisalTemplate"_s);
    section->contentLayout()->addWidget(m_template);
    m_upload = new Button(u"upload_file"_s, u"Upload filled CSV"_s, Button::Variant::Filled);
    m_upload->setObjectName(u"appraisalUpload"_s);
    section->contentLayout()->addWidget(m_upload);
    column->addWidget(section);

    auto* summary = new Card(Card::Style::Outlined);
    summary->setObjectName(u"appraisalSummary"_s);
    // The card and its layout are kept because the content is replaced as a whole by showSummary,
    // while summaryTexts reads it back from the card.
    m_summary = summary;
    m_summaryLayout = summary->contentLayout();
    column->addWidget(summary);

    column->addWidget(Theme::label(u"Appraiser's Feedback"_s, TextStyle::TitleMedium, Theme::colors().onSurface));
    m_comment = new TextArea(u"Appraiser's Comment"_s, 3, 6);
    m_comment->setObjectName(u"appraisalComment"_s);
    column->addWidget(m_comment);
    m_recommendations = new TextArea(u"Recommendations"_s, 3, 6);
    m_recommendations->setObjectName(u"appraisalRecommendations"_s);
    column->addWidget(m_recommendations);
    m_banner = new Banner(Banner::Kind::Error, QString());
    m_banner->setObjectName(u"appraisalBanner"_s);
    column->addWidget(m_banner);
    m_generate = new Button(u"picture_as_pdf"_s, u"Generate & Download Report"_s, Button::Variant::Filled);
    m_generate->setObjectName(u"appraisalGenerate"_s);
    column->addWidget(m_generate);
    // Takes the place of the button above while a report is being made; showState shows either the
    // one or the other.
    m_generating = new CircularProgress(24, 3);
    column->addWidget(m_generating, 0, Qt::AlignCenter);
    QLabel* note = appraisalText(
        u"This sends the PDF to the appraiser, the appraisee and HR via app notification. It "
        u"cannot be cancelled once sent."_s,
        TextStyle::BodySmall, PaletteColors::kInkMuted);
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    column->addStretch(1);
    m_pages->addWidget(pageScrollArea(content));

    connect(m_factors, &Button::clicked, this, &AppraisalHomeScreen::openFactors);
    // The picker's rows are in the order of m_staff, so row 2 stands for m_staff.at(2). The range
    // check drops -1, which means no choice, and a row beyond the list. Only the id goes to the
    // controller, so the choice does not depend on the order of the list.
    connect(m_appraiser, &DropDown::activated, this, [this](int index, const QString&) {
        if (index >= 0 && index < m_staff.size()) {
            controller()->selectAppraiser(m_staff.at(index).id);
        }
    });
    connect(m_appraisee, &DropDown::activated, this, [this](int index, const QString&) {
        if (index >= 0 && index < m_staff.size()) {
            controller()->selectAppraisee(m_staff.at(index).id);
        }
    });
    connect(m_category, &DropDown::activated, this,
            [this](int, const QString& text) { controller()->chooseCategory(text); });
    connect(m_template, &Button::clicked, this, [this] { downloadTemplate(); });
    connect(m_upload, &Button::clicked, this, [this] { upload(); });
    connect(m_generate, &Button::clicked, this, [this] { generate(); });

    // The widgets must all exist before these calls, as the callbacks write to them. The state may
    // come before the staff: a chosen id then finds no row yet, and showStaff calls showState
    // again once the names are there.
    m_stateSub = m_container.listen(
        appraisalHomeControllerProvider, [this](const AppraisalHomeState& next) { showState(next); }, true);
    m_staffSub = m_container.listen(
        appraisalActiveStaffProvider, [this](const AsyncValue<QList<ActiveStaff>>& next) { showStaff(next); }, true);
    m_termSub = m_container.listen(
        currentTermSessionProvider, [this](const AsyncValue<TermSession>& next) { showTerm(next); }, true);
}

AppraisalHomeScreen::~AppraisalHomeScreen() = default;

std::shared_ptr<AppraisalHomeController> AppraisalHomeScreen::controller() const {
    return m_container.read(appraisalHomeControllerProvider.controller());
}

// Reads the provider anew at each call instead of keeping a copy, so an action works with the term
// known at that moment. Without a value, as during the first reading, the result is empty and the
// action ends without doing anything.
std::optional<TermSession> AppraisalHomeScreen::term() const {
    const AsyncValue<TermSession> value = m_container.read(currentTermSessionProvider);
    return value.hasValue() ? std::optional<TermSession>(value.value()) : std::nullopt;
}

// Invalidates the staff provider alone, not the term. The list read is not used here, because the
// listener passes it to showStaff, and a failure does not reach the caller.
QCoro::Task<> AppraisalHomeScreen::refresh() {
    m_container.invalidate(appraisalActiveStaffProvider);
    try {
        auto loading = m_container.readFuture(appraisalActiveStaffProvider);
        co_await loading;
    } catch (const std::exception&) {
        // The note shows the failure.
    }
}

QCoro::Task<> AppraisalHomeScreen::upload() {
    const std::optional<TermSession> current = term();
    if (!current) {
        co_return;
    }
    QPointer<AppraisalHomeScreen> self(this);
    // Holding the shared pointer in the coroutine keeps the controller alive until the upload has
    // ended, even if the page is closed before that.
    const std::shared_ptr<AppraisalHomeController> c = controller();
    QCoro::Task<std::optional<QString>> uploading =
        c->uploadFor(m_container.read(fileDialogProvider), c->state().category, *current);
    // A QCoro task starts running when it is called, so uploadFor has already reached its first
    // wait or its end here. Moving the focus before the co_await brings the user to the missing
    // choice at once.
    mendPair();
    const std::optional<QString> done = co_await uploading;
    // An empty result gives no message here. The text of a message is the controller's; this page
    // only needs to be still there to show it.
    if (self && done) {
        if (SnackBarHost* snacks = SnackBarHost::of(this)) {
            snacks->showMessage(*done);
        }
    }
}

QCoro::Task<> AppraisalHomeScreen::generate() {
    const std::optional<TermSession> current = term();
    if (!current) {
        co_return;
    }
    QPointer<AppraisalHomeScreen> self(this);
    // The comment and the recommendations are copied before the controller starts, so the report
    // is made from the text as it stood at the click.
    const AppraisalFeedback feedback{m_comment->text(), m_recommendations->text()};
    QCoro::Task<std::optional<AppraisalReportResult>> generating = controller()->generateReport(feedback, *current);
    mendPair();
    const std::optional<AppraisalReportResult> report = co_await generating;
    // The page may have been closed while the report was made, and then no file is opened either.
    // No wait follows until the opening below, so this one check covers the snack bar and the use
    // of m_container.
    if (!self || !report) {
        co_return;
    }
    if (SnackBarHost* snacks = SnackBarHost::of(this)) {
        snacks->showMessage(u"Report generated and sent to appraiser, appraisee and HR."_s, std::chrono::seconds(4));
    }
    const std::optional<QString> fileName = report->fileName();
    // A report may come without a file name, and an empty name counts the same. The message is
    // shown in either case, but nothing is opened.
    if (fileName && !fileName->isEmpty()) {
        QCoro::Task<> opening = openAppraisalReport(this, &m_container, *fileName);
        co_await opening;
    }
}

void AppraisalHomeScreen::mendPair() {
    // Refused at once without the pair (no file is asked for, nothing sent): the focus goes to the choice to make.
    const AppraisalHomeState& s = controller()->state();
    // With only the appraiser chosen the focus goes to the appraisee. With neither chosen it goes
    // to the appraiser, the upper of the two pickers. With both chosen nothing moves.
    if (!s.appraiserId || !s.appraiseeId) {
        focusToMend(s.appraiserId ? m_appraisee : m_appraiser);
    }
}

// Needs neither the pair nor the term: the template depends on the chosen category alone.
QCoro::Task<> AppraisalHomeScreen::downloadTemplate() {
    QCoro::Task<> opening = openAppraisalCategoryTemplate(this, &m_container, controller()->state().category);
    co_await opening;
}

void AppraisalHomeScreen::openFactors() {
    // The page is made only when there is a navigator to push it. It gets the same container, so
    // both pages work with the same providers.
    if (Navigator* navigator = rootNavigatorKey.currentNavigator()) {
        navigator->router()->pushPage(new AppraisalFactorsScreen(m_container));
    }
}

// Gives text only while the placeholder is the current page and its label is showing. During the
// first reading the spinner stands alone and the result is empty, though the label may hold an
// older text.
QString AppraisalHomeScreen::placeholderText() const {
    return m_pages->currentIndex() == 0 && m_termText->isVisibleTo(m_pages->currentWidget()) ? m_termText->text()
                                                                                             : QString();
}

void AppraisalHomeScreen::showTerm(const AsyncValue<TermSession>& term) {
    // A term that was read but has an empty session is not enough for the form: the page stays on
    // the placeholder, with the message that the session has not been set.
    const bool ready = term.hasValue() && !term.value().session.isEmpty();
    m_termSpinner->setVisible(!term.hasValue() && !term.hasError());
    // The value is asked for before the error, so if there are both, the value decides. The
    // message is set even when the session is there; it is not seen then, because the form is the
    // current page.
    if (term.hasValue()) {
        m_termText->setText(u"The current session has not been set. Contact the school office."_s);
        m_termCard->setText(term.value().term + u" \u00B7 "_s + term.value().session);
    } else if (term.hasError()) {
        m_termText->setText(term.error());
    }
    m_termText->setVisible(term.hasValue() || term.hasError());
    m_pages->setCurrentIndex(ready ? 1 : 0);
}

void AppraisalHomeScreen::showStaff(const AsyncValue<QList<ActiveStaff>>& staff) {
    const bool loading = staff.isLoading();
    // A list being read again does not count as listed, even if an earlier value is still at hand,
    // so the pickers make way for the progress bar during a refresh.
    const bool listed = !loading && staff.hasValue() && !staff.hasError() && !staff.value().isEmpty();
    m_staffProgress->setVisible(loading);
    m_staffNote->setVisible(!loading && !listed);
    m_pickers->setVisible(listed);
    // Leaves m_staff and the pickers' rows untouched together, so rows and ids keep matching while
    // the pickers are hidden.
    if (!listed) {
        return;
    }
    m_staff = staff.value();
    QStringList labels;
    for (const ActiveStaff& member : std::as_const(m_staff)) {
        labels.append(member.displayLabel());
    }
    m_appraiser->setItems(labels);
    m_appraisee->setItems(labels);
    // In the new list a member may stand in another row or be missing. The choices are kept as
    // ids, so showState looks up their rows again.
    showState(controller()->state());
}

void AppraisalHomeScreen::showState(const AppraisalHomeState& state) {
    // A picker shows its choice only while the member is listed.
    const auto showChoice = [this](DropDown* picker, const std::optional<qint64>& id) {
        // With the ids 4, 9 and 12 listed, the choice 9 gives row 1. No choice, or an id that is
        // not in the list, leaves -1 and the picker without a selection. Testing id in the loop's
        // condition keeps an empty optional from being read.
        int index = -1;
        for (int i = 0; id && i < m_staff.size(); ++i) {
            if (m_staff.at(i).id == *id) {
                index = i;
                break;
            }
        }
        if (picker->currentIndex() != index) {
            picker->setCurrentIndex(index);
        }
    };
    showChoice(m_appraiser, state.appraiserId);
    showChoice(m_appraisee, state.appraiseeId);

    const bool uploading = state.uploadingCategory.has_value();
    if (m_category->currentText() != state.category) {
        m_category->setCurrentText(state.category);
    }
    m_category->setEnabled(!uploading);
    // The note belongs to whichever category comes first in appraisalCategories(), so reordering
    // that list would move it to another one.
    m_compulsory->setVisible(state.category == appraisalCategories().first());
    m_sectionName->setText(state.category);
    const auto segment = std::find_if(state.segments.cbegin(), state.segments.cend(),
                                      [&state](const AppraisalSegment& s) { return s.category == state.category; });
    m_segmentScore->setVisible(segment != state.segments.cend());
    // A category without a segment hides the label. The text is set only inside this check,
    // because the end iterator must not be read.
    if (segment != state.segments.cend()) {
        m_segmentScore->setText(u"Current segment score: "_s + segment->total);
    }
    // Tells an upload of the category on view from one of another. If the category on view is
    // uploading, its button is busy and the template can still be downloaded. If another one is,
    // both buttons are disabled but neither is busy. Without an upload the empty optional equals
    // no category.
    const bool thisUploads = state.uploadingCategory == state.category;
    m_template->setEnabled(!uploading || thisUploads);
    m_upload->setEnabled(!uploading);
    m_upload->setBusy(thisUploads);
    m_upload->setText(thisUploads ? u"Uploading\u2026"_s : u"Upload filled CSV"_s);

    // Empty until the first state, so the card is filled at least once. After that it is rebuilt
    // only when its figures change, not for each choice in a picker or each step of an upload.
    if (!m_summaryFor || !sameSummary(*m_summaryFor, state)) {
        showSummary(state);
        m_summaryFor = state;
    }

    // The feedback was copied when the report was started, so what was typed during the work would
    // not reach it.
    m_comment->setEnabled(!state.generating);
    m_recommendations->setEnabled(!state.generating);
    m_banner->setVisible(state.banner.has_value());
    m_banner->setText(state.banner.value_or(QString()));
    // The count decides, not the text: a message repeated under a new count scrolls the page
    // again, while a redraw with the same count does not pull the reader back to the banner. The
    // count is stored even when there is no banner.
    if (state.messagesShown != m_messagesShown) {
        m_messagesShown = state.messagesShown;
        // The banner sits low on the page, far from the pickers and the upload button behind most messages.
        if (state.banner) {
            scrollIntoView(m_banner);
        }
    }
    m_generate->setVisible(!state.generating);
    m_generate->setEnabled(!state.generating);
    m_generating->setVisible(state.generating);
}

void AppraisalHomeScreen::showSummary(const AppraisalHomeState& state) {
    examClearLayout(m_summaryLayout);
    // Without any possible points there are no figures to work out, so the card holds a single
    // hint and appraisalSummary is not called.
    if (state.overallPossible == 0) {
        m_summaryLayout->addWidget(
            appraisalText(u"No appraisal data uploaded yet. Upload scores for each category to see the summary."_s,
                          TextStyle::BodyMedium, Theme::colors().onSurfaceVariant));
        return;
    }
    const AppraisalSummary figures = appraisalSummary(state.overallObtained, state.overallPossible);
    m_summaryLayout->addWidget(Theme::label(u"Appraisal Summary"_s, TextStyle::TitleMedium, Theme::colors().onSurface));
    // The tiles and the breakdown lines are each wrapped in a widget, so the card's layout holds
    // only widgets and no nested layouts when it is cleared the next time. The equal stretch gives
    // the three tiles the same share of the width.
    auto* tileRow = new QWidget;
    auto* tiles = new QHBoxLayout(tileRow);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(8);
    tiles->addWidget(appraisalStatTile(u"Total Score"_s, figures.total), 1);
    tiles->addWidget(appraisalStatTile(u"Percentage"_s, figures.percentage), 1);
    tiles->addWidget(appraisalStatTile(u"Avg / Factor"_s, figures.average), 1);
    m_summaryLayout->addWidget(tileRow);
    QLabel* rating = Theme::label(u"Rating: "_s + figures.rating, TextStyle::TitleSmall, Theme::colors().onSurface);
    rating->setObjectName(u"appraisalRating"_s);
    m_summaryLayout->addWidget(rating);
    // Overall figures can be there without segments; the heading of the breakdown is then left out
    // along with its lines.
    if (state.segments.isEmpty()) {
        return;
    }
    m_summaryLayout->addWidget(
        Theme::label(u"SEGMENT BREAKDOWN"_s, TextStyle::LabelMedium, Theme::colors().onSurfaceVariant));
    for (const AppraisalSegment& segment : state.segments) {
        auto* line = new QWidget;
        line->setObjectName(u"appraisalSegment"_s);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(Theme::label(segment.category, TextStyle::BodyMedium, Theme::colors().onSurface), 1);
        row->addWidget(Theme::label(segment.total, TextStyle::BodyMedium, Theme::colors().onSurface));
        m_summaryLayout->addWidget(line);
    }
}

QStringList AppraisalHomeScreen::summaryTexts() const {
    QStringList texts;
    // Searches the card at every depth, so the captions and values of the tiles and both labels of
    // each breakdown line are included beside the headings.
    for (const QLabel* label : m_summary->findChildren<QLabel*>()) {
        if (label->isVisibleTo(m_summary) && !label->text().isEmpty()) {
            texts.append(label->text());
        }
    }
    return texts;
}

}  // namespace zorvi
