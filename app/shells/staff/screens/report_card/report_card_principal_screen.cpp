/*
 * Lists the report cards waiting for approval, opens one for review, sends the approval and offers
 * the finished PDF. List and review share one scrolled page, where m_draft decides which is
 * visible; a second page replaces both when access is refused. Handlers change the state fields
 * first and then call the methods that redraw from them: showPending, showTop, showReview and
 * updateEnabled. Data runs from pendingReportCardsProvider to a tile, through loadDraft into
 * m_draft, and through approve into m_finalPdf, which downloadFinal opens.
 */
#include "shells/staff/screens/report_card/report_card_principal_screen.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/api/api_result.h"
#include "core/api/readable_result.h"
#include "core/auth/auth_providers.h"
#include "core/desktop/desktop_providers.h"
#include "core/format/text_format.h"
#include "core/ui/async_pager.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/chip.h"
#include "core/ui/circular_progress.h"
#include "core/ui/divider.h"
#include "core/ui/empty_state.h"
#include "core/ui/icon_button.h"
#include "core/ui/icon_label.h"
#include "core/ui/list_tile.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/text_area.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/shared/utils/document_opener.h"
#include "shells/staff/data/report_card/report_card_rules.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/report_card/report_card_pieces.h"
#include "shells/staff/widgets/staff_button.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Shortcuts for the position field, which also takes other text. The chip labels double as the
// values that showPosition compares with the field.
const QStringList kPositions = {u"Principal"_s, u"Head Teacher"_s};

QLabel* muted(const QString& text, TextStyle style = TextStyle::BodySmall) {
    auto* label = Theme::label(text, style, Theme::colors().onSurfaceVariant);
    label->setWordWrap(true);
    return label;
}

// A label on the left in muted text, a value on the right in bold.
QWidget* infoRow(const QString& label, const QString& value) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->addWidget(Theme::label(label, TextStyle::BodyMedium, Theme::colors().onSurfaceVariant), 1);
    line->addWidget(Theme::label(value, TextStyle::TitleSmall));
    return row;
}

// The class's profile decides what is shown, not the row: each active component looks up its mark
// by slot, and the total comes from the profile as well. The same marks are therefore labelled and
// added up anew when another profile arrives.
QWidget* academicTable(const QList<ResultRow>& rows, const AssessmentProfile& profile) {
    auto* table = new QWidget;
    auto* column = new QVBoxLayout(table);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const QList<AssessmentComponent> active = profile.activeOrdered();
    for (const ResultRow& row : rows) {
        auto* box = new Card(Card::Style::Outlined);
        box->setPadding(10);
        auto* head = new QHBoxLayout;
        head->addWidget(Theme::label(row.subject, TextStyle::TitleSmall), 1);
        head->addWidget(Theme::label(u"Total "_s + fixedDecimals(profile.totalOf(row), 0), TextStyle::TitleSmall));
        box->contentLayout()->addLayout(head);
        QStringList pills;
        auto* pillRow = new QHBoxLayout;
        pillRow->setSpacing(6);
        for (const AssessmentComponent& component : active) {
            const double value = row.valueForSlot(component.slot);
            // A mark of exactly 0 is shown as a dash, while 12 is shown as 12.
            const QString shown = value == 0 ? u"–"_s : fixedDecimals(value, 0);
            auto* pill = Theme::label(shortComponentLabel(component) + u' ' + shown, TextStyle::LabelSmall,
                                      Theme::colors().onSecondaryContainer);
            pill->setStyleSheet(u"background: %1; border-radius: 8px; padding: 2px 8px;"_s.arg(
                Theme::colors().secondaryContainer.name()));
            pillRow->addWidget(pill);
        }
        pillRow->addStretch(1);
        box->contentLayout()->addLayout(pillRow);
        column->addWidget(box);
    }
    return table;
}

// One line per rating with its stars and the figure against the scale's maximum, so a rating of 4
// on a scale up to 5 reads "4/5".
QWidget* skillsTable(const SkillRatings& ratings, const SkillScale& scale) {
    auto* box = new Card(Card::Style::Outlined);
    box->setPadding(10);
    bool first = true;
    for (const auto& [skill, rating] : ratings) {
        // The divider goes in front of each line but the first, so none trails after the last one.
        if (!first) {
            box->contentLayout()->addWidget(new Divider);
        }
        first = false;
        auto* line = new QHBoxLayout;
        line->addWidget(Theme::label(skill, TextStyle::BodyMedium), 1);
        line->addWidget(Theme::label(ratingStars(rating, scale), TextStyle::BodyMedium, PaletteColors::kPending));
        line->addWidget(Theme::label(u"%1/%2"_s.arg(rating).arg(scale.max), TextStyle::TitleSmall));
        box->contentLayout()->addLayout(line);
    }
    return box;
}

}  // namespace

// Builds the fixed widgets once; later changes show, hide or refill them. Only the list tiles and
// the contents of m_reviewBody are thrown away and rebuilt, which is why the form fields below
// keep their text when the review is redrawn.
ReportCardPrincipalScreen::ReportCardPrincipalScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ReportCardPrincipalScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    outer->addWidget(m_pages);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(staffPagePadding());
    column->setSpacing(12);

    m_signature =
        new SignatureSection(m_container, SignatureOwner::Principal, reportCardSectionLabel(u"Your signature"_s));
    // Shares m_success with the approval message and so replaces it, but leaves m_finalPdf alone:
    // a download on offer stays there.
    connect(m_signature, &SignatureSection::uploaded, this, [this] {
        m_success = u"Signature uploaded."_s;
        showTop();
    });
    column->addWidget(m_signature);
    column->addWidget(new Divider);

    // The success banner and the download button sit outside both the list and the review, so they
    // stay in view when the user goes back to the list after an approval.
    m_successBanner = new Banner(Banner::Kind::Success, QString());
    column->addWidget(m_successBanner);
    m_download = new StaffButton(u"Download final report card"_s, u"download"_s, true);
    m_download->setObjectName(u"downloadFinalButton"_s);
    connect(m_download, &QPushButton::clicked, this, [this] { downloadFinal(); });
    column->addWidget(m_download);

    // The pending list.
    m_listView = new QWidget;
    auto* list = new QVBoxLayout(m_listView);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    list->addWidget(reportCardSectionLabel(u"PENDING REPORT CARDS"_s));
    m_errorBanner = new Banner(Banner::Kind::Error, QString());
    list->addWidget(m_errorBanner);
    m_listState = new AsyncPager;
    auto* failure = new QWidget;
    auto* failureColumn = new QVBoxLayout(failure);
    failureColumn->setContentsMargins(0, 0, 0, 0);
    m_listFailure = new Banner(Banner::Kind::Error, QString());
    failureColumn->addWidget(m_listFailure);
    auto* tryAgain = new Button(u"refresh"_s, u"Try again"_s, Button::Variant::Outlined);
    // The retry only invalidates the provider. Its subscription then brings the new state to
    // showPending, which picks the page to show.
    connect(tryAgain, &QPushButton::clicked, this, [this] { m_container.invalidate(pendingReportCardsProvider); });
    failureColumn->addWidget(tryAgain, 0, Qt::AlignLeft);
    failureColumn->addStretch(1);
    m_listState->setFailurePage(failure,
                                [banner = m_listFailure](const QString& message, bool) { banner->setText(message); });
    m_empty = new EmptyState(u"inbox"_s, u"No report cards are waiting for review."_s);
    m_listState->setEmptyPage(m_empty);
    m_listArea = new QWidget;
    m_listLayout = new QVBoxLayout(m_listArea);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(6);
    m_listState->setContent(m_listArea);
    list->addWidget(m_listState);
    column->addWidget(m_listView);

    // The review of an open draft.
    m_review = new QWidget;
    auto* review = new QVBoxLayout(m_review);
    review->setContentsMargins(0, 0, 0, 0);
    review->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    m_back = new IconButton(u"arrow_back"_s, u"Back to list"_s);
    m_back->setObjectName(u"backToListButton"_s);
    connect(m_back, &QToolButton::clicked, this, &ReportCardPrincipalScreen::closeDraft);
    titleRow->addWidget(m_back);
    titleRow->addWidget(Theme::label(u"Review report card"_s, TextStyle::TitleLarge), 1);
    review->addLayout(titleRow);
    m_reviewBody = new QWidget;
    m_reviewLayout = new QVBoxLayout(m_reviewBody);
    m_reviewLayout->setContentsMargins(0, 0, 0, 0);
    m_reviewLayout->setSpacing(8);
    review->addWidget(m_reviewBody);

    review->addWidget(reportCardSectionLabel(u"Approval"_s));
    auto* chips = new QHBoxLayout;
    m_chipGroup = new QButtonGroup(this);
    m_chipGroup->setExclusive(false);
    for (const QString& position : kPositions) {
        auto* chip = new Chip(position, Chip::Kind::Choice);
        chip->setCheckable(true);
        // A click toggles a checkable chip by itself, so clicking the one that already matches
        // would untick it without changing the text. The direct call to showPosition sets the
        // ticks right in that case too.
        connect(chip, &QAbstractButton::clicked, this, [this, position] {
            m_position->setText(position);
            m_position->lineEdit()->setCursorPosition(int(position.size()));
            showPosition();
        });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    chips->addStretch(1);
    review->addLayout(chips);
    m_position = new TextField(u"Position on the report card"_s);
    m_position->setObjectName(u"positionField"_s);
    m_position->setMaxLength(30);
    m_position->setHelperText(u"Printed beside the name, comment and signature."_s);
    // Set before textChanged is connected, because showPosition writes to m_commentHeading, which
    // is built further down. The heading gets its first text from showReview when a draft opens.
    m_position->setText(u"Principal"_s);
    connect(m_position, &TextField::textChanged, this, [this] { showPosition(); });
    review->addWidget(m_position);
    m_name = new TextField(u"Your name"_s);
    m_name->setObjectName(u"principalNameField"_s);
    review->addWidget(m_name);
    m_teacherName = new TextField(u"Teacher's name"_s);
    m_teacherName->setObjectName(u"reviewTeacherNameField"_s);
    review->addWidget(m_teacherName);
    m_commentHeading = Theme::label(QString(), TextStyle::TitleSmall);
    review->addWidget(m_commentHeading);
    review->addWidget(muted(u"Maximum 200 characters."_s));
    m_counter = new CommentCounter;
    review->addWidget(m_counter);
    m_comment = new TextArea(QString(), 4, 8);
    m_comment->setObjectName(u"principalCommentField"_s);
    // The field uses the shared comment limit, and each edit passes the new text to the counter.
    m_comment->setMaxLength(kReportCardCommentLimit);
    connect(m_comment, &TextArea::textChanged, this, [this](const QString& text) { m_counter->setComment(text); });
    review->addWidget(m_comment);
    m_reviewError = new Banner(Banner::Kind::Error, QString());
    review->addWidget(m_reviewError);
    m_approve = new StaffButton(u"Approve & generate final report card"_s, u"check"_s, true);
    m_approve->setObjectName(u"approveButton"_s);
    connect(m_approve, &QPushButton::clicked, this, [this] { approve(); });
    review->addWidget(m_approve);
    auto* note = muted(
        u"This writes the final report card PDF and sends the parent an app notification. It cannot "
        u"be undone."_s);
    note->setAlignment(Qt::AlignCenter);
    review->addWidget(note);
    column->addWidget(m_review);
    column->addStretch(1);

    // Added first, so it has index 0, and the access notice added below has index 1. showPending
    // and showsNotPrincipal rely on this order.
    m_pages->addWidget(pageScrollArea(body));

    // Who approves, when the server says the caller may not.
    auto* denied = new QWidget;
    auto* deniedColumn = new QVBoxLayout(denied);
    deniedColumn->addStretch(1);
    deniedColumn->addWidget(new IconLabel(u"lock"_s, Theme::colors().onSurfaceVariant, 48), 0, Qt::AlignHCenter);
    auto* deniedText = Theme::label(
        u"Reviewing and approving report cards is done by the head of the school or an "
        u"administrator. Ask the school office if you believe this is wrong."_s,
        TextStyle::BodyLarge, Theme::colors().onSurfaceVariant);
    deniedText->setAlignment(Qt::AlignCenter);
    deniedText->setWordWrap(true);
    deniedColumn->addWidget(deniedText);
    m_notPrincipalRetry = new StaffButton(u"Try again"_s, u"refresh"_s, false);
    // Uses the same provider as the retry in the list, so a reload that is no longer refused leads
    // back to page 0.
    connect(m_notPrincipalRetry, &QPushButton::clicked, this,
            [this] { m_container.invalidate(pendingReportCardsProvider); });
    deniedColumn->addWidget(m_notPrincipalRetry, 0, Qt::AlignHCenter);
    deniedColumn->addStretch(1);
    m_pages->addWidget(denied);

    m_pendingSub = m_container.listen(
        pendingReportCardsProvider, [this](const AsyncValue<QList<PendingReportCard>>&) { showPending(); }, false);
    m_counter->setComment(QString());
    // The first drawing waits until all widgets exist: showPending ends in updateEnabled, which
    // already reaches into the back button and the approval form.
    showPending();
    showTop();
    showReview();

    // Runs from the event loop after construction, and is dropped if the screen is destroyed
    // before that. The name is filled in only while the field is still empty, so text already
    // there is never overwritten.
    QTimer::singleShot(0, this, [this] {
        const AsyncValue<AuthSession> session = m_container.read(authSessionProvider);
        const QString name = session.hasValue() ? session.value().name.value_or(QString()).trimmed() : QString();
        if (!name.isEmpty() && m_name->text().isEmpty()) {
            m_name->setText(name);
        }
    });
}

bool ReportCardPrincipalScreen::showsNotPrincipal() const {
    return m_pages->currentIndex() == 1;
}

// Falls back to the default profile while the class's own is loading or has failed, so a draft can
// be shown at once. The subscription made in loadDraft redraws the review when the real profile
// arrives.
AssessmentProfile ReportCardPrincipalScreen::profileFor(const QString& className) const {
    const AsyncValue<AssessmentProfile> profile = m_container.read(assessmentProfileProvider(className));
    return profile.hasValue() && !profile.hasError() ? profile.value() : defaultAssessmentProfile();
}

// Redraws the list from the provider's current value and picks one of its states: content, empty,
// failure or loading. Tiles are built afresh each time, so their enabled look must be set again by
// updateEnabled at the end.
void ReportCardPrincipalScreen::showPending() {
    const AsyncValue<QList<PendingReportCard>> pending = m_container.read(pendingReportCardsProvider);
    // An error counts only once loading is over. During a retry the old error is ignored, page 0
    // comes back and the list shows its loading state.
    const bool failed = pending.hasError() && !pending.isLoading();
    m_pages->setCurrentIndex(failed && looksLikeAccessDenied(pending.error()) ? 1 : 0);
    // Deleting a tile also removes it from m_listLayout, as Qt layouts drop a destroyed widget.
    // The pointers are cleared straight away, since updateEnabled walks m_tiles.
    qDeleteAll(m_tiles);
    m_tiles.clear();
    if (pending.hasValue() && !pending.hasError()) {
        const QList<PendingReportCard>& cards = pending.value();
        cards.isEmpty() ? m_listState->showEmpty() : m_listState->showContent();
        for (const PendingReportCard& card : cards) {
            auto* tile = new ListTile(card.studentName);
            tile->setLeadingIcon(u"pending"_s, PaletteColors::kPending);
            QFont bold = Theme::titleSmall();
            bold.setBold(true);
            tile->setTitleFont(bold);
            tile->setSubtitle(card.className + u" · "_s + card.term + u' ' + card.session);
            const QString teacher = card.teacherName.value_or(QString());
            const QString date = friendlyReportDate(card.submittedAt);
            // Both parts have a fallback: without a name the line reads "Submitted by the
            // teacher", and without a date the dot is left out too.
            tile->setCaption(u"Submitted by "_s + (teacher.isEmpty() ? u"the teacher"_s : teacher) +
                             (date.isEmpty() ? QString() : u" · "_s + date));
            // Copied for the lambda, because card refers into the local value and is gone by the
            // time of a click.
            const qint64 id = card.id;
            connect(tile, &ListTile::clicked, this, [this, id] {
                if (!m_loadingDraft) {
                    loadDraft(id);
                }
            });
            m_listLayout->addWidget(tile);
            m_tiles.append(tile);
        }
    } else if (failed) {
        m_listState->showFailure(pending.error());
    } else {
        m_listState->showLoading();
    }
    // The list area is as tall as the state it shows, not as its tallest state.
    for (int i = 0; i < m_listState->count(); ++i) {
        QWidget* state = m_listState->widget(i);
        state->setSizePolicy(QSizePolicy::Preferred,
                             i == m_listState->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    m_listState->adjustSize();
    updateEnabled();
}

// m_error is one field with two places to appear: above the list without a draft, above the
// approve button with one. If a PDF is held but m_success is empty, the banner falls back to
// "Report card approved."
void ReportCardPrincipalScreen::showTop() {
    m_successBanner->setVisible(m_finalPdf.has_value() || m_success.has_value());
    m_successBanner->setText(m_success.value_or(u"Report card approved."_s));
    m_download->setVisible(m_finalPdf.has_value());
    m_listView->setVisible(!m_draft);
    m_errorBanner->setVisible(!m_draft && m_error.has_value());
    m_errorBanner->setText(m_error.value_or(QString()));
    m_reviewError->setVisible(m_draft && m_error.has_value());
    m_reviewError->setText(m_error.value_or(QString()));
}

// Rebuilds the draft's details from m_draft and the class's profile. It also runs when the profile
// changes, so it must not touch what the approver has typed; the form fields lie outside
// m_reviewLayout for that reason.
void ReportCardPrincipalScreen::showReview() {
    m_review->setVisible(m_draft.has_value());
    // takeAt hands over the layout item but deletes neither it nor its widget, so both are
    // disposed of here. Taking index 0 until nothing is left avoids skipping items as the rest
    // move up.
    while (QLayoutItem* item = m_reviewLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->deleteLater();
        }
        delete item;
    }
    // Even without a draft updateEnabled must run: loadDraft reaches it this way to put the tiles
    // into their loading look.
    if (!m_draft) {
        updateEnabled();
        return;
    }
    const ReportCardDraft& draft = *m_draft;
    const AssessmentProfile profile = profileFor(draft.className);

    auto* summary = new Card(Card::Style::Filled);
    summary->contentLayout()->addWidget(Theme::label(draft.studentName, TextStyle::TitleMedium));
    summary->contentLayout()->addWidget(
        muted(u"Class: "_s + draft.className + u"  ·  Admission: "_s + draft.admissionNumber.value_or(u"N/A"_s),
              TextStyle::BodyMedium));
    summary->contentLayout()->addWidget(
        muted(u"Term: "_s + draft.term + u" · Session: "_s + draft.session, TextStyle::BodyMedium));
    const QString teacher = draft.teacherName.value_or(QString());
    // The submission date hangs on the teacher's name: with no name the whole line is left out,
    // even if a date is known.
    if (!teacher.isEmpty()) {
        summary->contentLayout()->addWidget(
            muted(u"Teacher: "_s + teacher +
                      (draft.submittedAt ? u" · submitted "_s + reportDateOnly(*draft.submittedAt) : QString()),
                  TextStyle::BodyMedium));
    }
    m_reviewLayout->addWidget(summary);

    m_reviewLayout->addWidget(reportCardSectionLabel(u"Student information"_s));
    m_reviewLayout->addWidget(infoRow(u"Number in class"_s, QString::number(draft.numberInClass)));
    m_reviewLayout->addWidget(infoRow(u"Times school opened"_s, QString::number(draft.timesSchoolOpened)));
    m_reviewLayout->addWidget(infoRow(u"Attendance %"_s, fixedDecimals(draft.attendancePercent, 1) + u'%'));

    m_reviewLayout->addWidget(reportCardSectionLabel(u"Academic performance"_s));
    if (draft.academicResults.isEmpty()) {
        m_reviewLayout->addWidget(muted(u"No academic results were recorded for this term."_s, TextStyle::BodyMedium));
    } else {
        m_reviewLayout->addWidget(academicTable(draft.academicResults, profile));
    }
    // The grade is worked out from the average with the profile in use, so letter and remark can
    // change when the class's own profile replaces the default one.
    const Grade grade = profile.gradeFor(draft.averageScore);
    m_reviewLayout->addWidget(infoRow(u"Overall average"_s, fixedDecimals(draft.averageScore, 1) + u'%'));
    m_reviewLayout->addWidget(infoRow(u"Grade"_s, grade.letter));
    m_reviewLayout->addWidget(infoRow(u"Remark"_s, grade.interpretation));

    m_reviewLayout->addWidget(reportCardSectionLabel(u"Psychomotor skills"_s));
    if (draft.skillsRatings.isEmpty()) {
        m_reviewLayout->addWidget(muted(u"No skills recorded."_s, TextStyle::BodyMedium));
    } else {
        m_reviewLayout->addWidget(skillsTable(draft.skillsRatings, profile.skillScale));
        // The maximum follows the number of rated skills: 8 ratings on a scale up to 5 give a
        // total out of 40.
        m_reviewLayout->addWidget(Theme::label(u"Total Skills Score: %1/%2"_s.arg(draft.totalSkills)
                                                   .arg(draft.skillsRatings.size() * profile.skillScale.max),
                                               TextStyle::TitleSmall));
    }

    m_reviewLayout->addWidget(reportCardSectionLabel(u"Teacher's comment"_s));
    // Trimmed only to test for emptiness, so a comment of blanks counts as none. A real comment is
    // shown as it was written.
    const QString comment = draft.teacherComment.value_or(QString()).trimmed();
    auto* commentBox = new Card(Card::Style::Outlined);
    auto* commentText =
        Theme::label(comment.isEmpty() ? u"No comment was provided."_s : *draft.teacherComment, TextStyle::BodyMedium);
    commentText->setWordWrap(true);
    commentBox->contentLayout()->addWidget(commentText);
    m_reviewLayout->addWidget(commentBox);
    showPosition();
    updateEnabled();
}

// Compares without regard to case or outer blanks, so " principal" ticks the Principal chip. Other
// text ticks none and appears in the heading as typed, while an empty field leaves the heading at
// "Principal".
void ReportCardPrincipalScreen::showPosition() {
    const QString position = m_position->text().trimmed();
    for (Chip* chip : std::as_const(m_chips)) {
        chip->setChecked(position.toLower() == chip->text().toLower());
    }
    m_commentHeading->setText((position.isEmpty() ? u"Principal"_s : position) + u"'s comment (required)"_s);
}

// Two separate flags rule two areas: m_loadingDraft the tiles, m_approving the back button and the
// approval form. Call this after changing either flag, as nothing else passes the change on to the
// widgets.
void ReportCardPrincipalScreen::updateEnabled() {
    for (ListTile* tile : std::as_const(m_tiles)) {
        tile->setEnabled(!m_loadingDraft);
        if (m_loadingDraft) {
            tile->setTrailingWidget(new CircularProgress);
        } else {
            tile->setTrailingWidget(new IconLabel(u"chevron_right"_s, Theme::colors().onSurfaceVariant));
        }
    }
    m_back->setEnabled(!m_approving);
    for (Chip* chip : std::as_const(m_chips)) {
        chip->setEnabled(!m_approving);
    }
    for (QWidget* field : std::initializer_list<QWidget*>{m_position, m_name, m_teacherName, m_comment}) {
        field->setEnabled(!m_approving);
    }
    m_approve->setEnabled(!m_approving);
    m_approve->setBusy(m_approving);
}

// Refused during an approval, so the review stays open until the reply is in. m_success and
// m_finalPdf are kept, and the finished report card can still be downloaded above the list until
// another draft is opened.
void ReportCardPrincipalScreen::closeDraft() {
    if (m_approving) {
        return;
    }
    m_draft.reset();
    m_error.reset();
    // Ends the subscription to the closed draft's class profile, so its changes no longer redraw
    // the review.
    m_profileSub = {};
    showTop();
    showReview();
}

// Fetches one draft and opens it for review. The flag is set before the first redraw, so the tiles
// show as busy and a second call returns at once. Everything left from the previous card, the
// finished PDF included, is cleared before the request goes out.
QCoro::Task<> ReportCardPrincipalScreen::loadDraft(qint64 id) {
    if (m_loadingDraft) {
        co_return;
    }
    m_loadingDraft = true;
    m_error.reset();
    m_success.reset();
    m_draft.reset();
    m_finalPdf.reset();
    m_finalName.reset();
    m_profileSub = {};
    showTop();
    showReview();
    QPointer<ReportCardPrincipalScreen> self(this);
    std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    ApiResult<ReportCardDraft> result;
    try {
        QCoro::Task<ApiResult<ReportCardDraft>> call = repository->getReportCardDraft(id);
        result = co_await call;
    } catch (const std::exception& error) {
        // A draft that cannot be read is a failure of its own, shown like a refusal.
        result = ClientError{QString::fromStdString(error.what())};
    }
    // The screen may have been destroyed during the wait, so this check comes before the first use
    // of a member.
    if (!self) {
        co_return;
    }
    m_loadingDraft = false;
    if (const ApiError* error = result.errorIf()) {
        m_error = error->message().isEmpty() ? u"Could not load the report card."_s : error->message();
    } else {
        m_draft = result.data();
        // Name and comment belong to the card, so both are set anew and a comment written for one
        // student cannot carry over to the next. The approver's own name and position stay as they
        // are.
        m_teacherName->setText(m_draft->teacherName.value_or(u"Teacher"_s));
        m_comment->setText(QString());
        // Assigning replaces the earlier subscription, so only the open draft's class is followed.
        m_profileSub = m_container.listen(
            assessmentProfileProvider(m_draft->className),
            [this](const AsyncValue<AssessmentProfile>&) { showReview(); }, false);
    }
    showTop();
    showReview();
    showPending();
}

// Checks the comment and the staff record before anything is sent, then locks the form, sends the
// approval and shows the outcome. On failure the draft and the typed text stay, so the approver
// can try again.
QCoro::Task<> ReportCardPrincipalScreen::approve() {
    if (!m_draft || m_approving) {
        co_return;
    }
    if (const std::optional<QString> invalid = approvalCommentError(m_comment->text())) {
        m_error = *invalid;
        showTop();
        // Comes after showTop, so the reason is already on show when the comment field is handed
        // over for correction.
        focusToMend(m_comment);
        co_return;
    }
    const std::optional<qint64> staffId = staffIdOf(m_container.read(authSessionProvider));
    if (!staffId) {
        m_error = u"Your account is not linked to a staff record. Contact admin."_s;
        showTop();
        co_return;
    }
    // A copy that lasts across the wait: the student's id is needed afterwards for the file name,
    // whatever has become of m_draft by then.
    const ReportCardDraft draft = *m_draft;
    const ReportCardApprovalInput input =
        approvalInputFor(draft, m_comment->text(), m_name->text(), m_teacherName->text(), m_position->text(), *staffId);
    m_approving = true;
    m_error.reset();
    m_success.reset();
    showTop();
    updateEnabled();
    QPointer<ReportCardPrincipalScreen> self(this);
    std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    QCoro::Task<ApiResult<ReportCardApprovalResult>> call = readableResult(repository->approveReportCard(input));
    const ApiResult<ReportCardApprovalResult> result = co_await call;
    if (!self) {
        co_return;
    }
    m_approving = false;
    // Comes before the error branch, so the list is also reloaded after a failure that may have
    // taken effect on the server.
    if (mayHaveChanged(result)) {
        m_container.invalidate(pendingReportCardsProvider);
    }
    if (const ApiError* error = result.errorIf()) {
        m_error = error->message().isEmpty() ? u"Could not approve the report card."_s : error->message();
        showTop();
        updateEnabled();
        co_return;
    }
    const ReportCardApprovalResult& approved = result.data();
    // Assigned in either case, so a reply without usable file data empties the field and no
    // earlier PDF is offered for this card. The approval itself still counts as done, and the
    // message below says which of the two happened.
    m_finalPdf = approved.fileData ? decodeBase64Strict(*approved.fileData) : std::nullopt;
    // Without a name from the server one is made from the student's id: 42 gives
    // report_card_42.pdf.
    m_finalName = approved.fileName.value_or(u"report_card_%1.pdf"_s.arg(draft.studentId));
    m_success = m_finalPdf ? u"Report card approved. Tap \"Download final report card\" below to save it."_s
                           : u"Report card approved, but the server did not return the PDF. The parent can still "
                             u"download it from their app."_s;
    showTop();
    updateEnabled();
    scrollIntoView(m_successBanner);  // the outcome shows at the top of the tab, far above the button
}

QCoro::Task<> ReportCardPrincipalScreen::downloadFinal() {
    // Without a PDF the caller gets a task that does nothing. The lambda has no captures, so the
    // task does not depend on the temporary closure. The bytes stay in m_finalPdf, so the file can
    // be opened more than once.
    if (!m_finalPdf) {
        return []() -> QCoro::Task<> { co_return; }();
    }
    return openBytes(this, &m_container, *m_finalPdf, m_finalName.value_or(u"report_card.pdf"_s));
}

QCoro::Task<> ReportCardPrincipalScreen::refresh() {
    // A failed reload shows in the list area, not here.
    QCoro::Task<AsyncValue<QList<PendingReportCard>>> reloading = m_container.refresh(pendingReportCardsProvider);
    // Waits until the reload is over and drops its result, which reaches the list through the
    // subscription and showPending. No member is used after the wait, so no check that the screen
    // still exists is needed.
    co_await reloading;
}

}  // namespace zorvi
