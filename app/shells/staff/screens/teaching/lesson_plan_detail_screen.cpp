/*
 * Shows one lesson plan and carries out what its owner or reviewer may do with it. The plan's
 * provider drives the page: its listener calls showPlan(), which stores the plan and has rebuild()
 * make the content anew from it and from the busy and removing state. The actions are coroutines
 * that ask the user, send the request, check after the wait that the screen still exists, report,
 * and invalidate the providers concerned, which brings a fresh plan back through the same
 * listener. Leaving goes through finish(), which acts once.
 */
#include "shells/staff/screens/teaching/lesson_plan_detail_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/api/api_error.h"
#include "core/api/api_result.h"
#include "core/auth/auth_providers.h"
#include "core/desktop/desktop_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/circular_progress.h"
#include "core/ui/elided_label.h"
#include "core/ui/icon_label.h"
#include "core/ui/linear_progress.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_prompt_dialog.h"
#include "core/ui/theme.h"
#include "core/ui/write_warning.h"
#include "shells/shared/utils/document_opener.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/data/teaching/lesson_plan_compose_controller.h"
#include "shells/staff/screens/teaching/lesson_plan_form_screen.h"
#include "shells/staff/screens/teaching/lesson_plan_pages.h"
#include "shells/staff/widgets/focus_across_rebuild.h"
#include "shells/staff/widgets/lesson_plan_status_chip.h"
#include "shells/staff/widgets/staff_button.h"
#include "shells/staff/widgets/staff_button_pair.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QLabel* planDetailText(const QString& text, TextStyle style = TextStyle::BodyMedium, const QColor& color = {}) {
    auto* label = Theme::label(text, style, color);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* planDetailHeading(const QString& text) {
    return Theme::label(text, TextStyle::LabelLarge, Theme::colors().primary);
}

// "Label: text" for each text that is not blank, one per line.
QString planDetailLines(const QList<std::pair<QString, QString>>& lines) {
    QStringList shown;
    for (const auto& [label, text] : lines) {
        if (!text.trimmed().isEmpty()) {
            shown.append(label + u": "_s + text.trimmed());
        }
    }
    // With nothing to show the result is empty, and the section in addSections() then leaves out
    // its heading as well. A filled "Cognitive" and "Psychomotor" with a blank "Affective" give
    // two lines.
    return shown.join(u'\n');
}

// Joins the parts that are not empty: "Maths", "" and "Term 1" give "Maths · Term 1". A part made
// of spaces is kept, which is why the rows of removed files trim theirs before the call.
QString planDetailJoined(const QStringList& parts) {
    QStringList shown;
    for (const QString& part : parts) {
        if (!part.isEmpty()) {
            shown.append(part);
        }
    }
    return shown.join(u" · "_s);
}

// How long the outcome of "Add files" stays when it also names refused files: long enough to read several lines.
constexpr std::chrono::seconds kRefusedFilesTime{10};

bool planDetailIsPdf(const QString& fileName) {
    return LessonPlanAttachmentRules::extensionOf(fileName) == u"pdf"_s;
}

}  // namespace

LessonPlanDetailScreen::LessonPlanDetailScreen(ProviderContainer& container, qint64 planId, bool review,
                                               QWidget* parent)
    : QWidget(parent), m_container(container), m_planId(planId), m_review(review) {
    setObjectName(u"LessonPlanDetailScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(u"Lesson plan"_s, this);
    m_scaffold->setBackButtonVisible(true);
    connect(m_scaffold, &PageScaffold::backRequested, this, [this] { finish(false); });
    outer->addWidget(m_scaffold);

    // A stacked widget shows the first page it is given, so the progress circle is on view until
    // showPlan() chooses another. The plan's own page is not made here; rebuild() adds it once
    // there is a plan.
    m_pages = new QStackedWidget;
    m_loading = new QWidget;
    auto* loading = new QVBoxLayout(m_loading);
    loading->addWidget(new CircularProgress, 0, Qt::AlignCenter);
    m_pages->addWidget(m_loading);
    m_failure = new QWidget;
    m_failure->setObjectName(u"planFailure"_s);
    m_pages->addWidget(m_failure);
    // Over the plan whatever it shows: an action that may have been made reads the plan again.
    m_warning = new WriteWarning;
    m_warning->setObjectName(u"planWarning"_s);
    m_scaffold->setBody(m_warning->over(m_pages, {16, 16, 16, 0}));

    // Subscribed last, because showPlan() switches between the pages made above and they must
    // exist by its first call.
    m_detail = m_container.listen(
        lessonPlanDetailProvider(m_planId), [this](const AsyncValue<LessonPlanDetail>&) { showPlan(); }, true);
}

// Gives nothing while the session has no value as well as when the session carries no staff id, so
// the roles are worked out without an identity in both cases.
std::optional<qint64> LessonPlanDetailScreen::staffId() const {
    const AsyncValue<AuthSession> session = m_container.read(authSessionProvider);
    return session.hasValue() ? session.value().staffId() : std::nullopt;
}

// Default roles stand in until a plan has been read. removeAttachment() asks here again when it
// starts, so it goes by the current plan and session rather than by those its button was built
// from.
LessonPlanRoles LessonPlanDetailScreen::roles() const {
    return m_plan ? LessonPlanRoles::of(*m_plan, staffId(), m_review) : LessonPlanRoles();
}

void LessonPlanDetailScreen::showPlan() {
    const AsyncValue<LessonPlanDetail> detail = m_container.read(lessonPlanDetailProvider(m_planId));
    // A value is shown when there is no error, or when an error is being retried. A value whose
    // latest load ended in an error falls through to the failure page, although m_plan still holds
    // the plan last shown.
    if (detail.hasValue() && !(detail.hasError() && !detail.isLoading())) {
        // A reload keeps the plan on screen until the new one arrives.
        m_plan = detail.value();
        rebuild();
        return;
    }
    if (detail.hasError() && !detail.isLoading()) {
        // A widget holds one layout at a time, and deleting the layout leaves its widgets behind,
        // so both go before the page is filled again. The search is limited to direct children
        // because deleting those deletes their own children too; a full search would delete the
        // inner ones twice.
        delete m_failure->layout();
        qDeleteAll(m_failure->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        auto* column = new QVBoxLayout(m_failure);
        column->addStretch(1);
        auto* text = planDetailText(detail.error(), TextStyle::BodyLarge, Theme::colors().onSurfaceVariant);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        auto* retry = new Button(u"refresh"_s, u"Retry"_s, Button::Variant::Outlined);
        retry->setObjectName(u"retryButton"_s);
        connect(retry, &QPushButton::clicked, this, [this] { reload(); });
        column->addWidget(retry, 0, Qt::AlignHCenter);
        column->addStretch(1);
        m_pages->setCurrentWidget(m_failure);
        return;
    }
    // A load without a value leaves the current page in place once a plan has been read; the
    // progress circle is for the time before that.
    if (!m_plan) {
        m_pages->setCurrentWidget(m_loading);
    }
}

void LessonPlanDetailScreen::rebuild() {
    if (!m_plan) {
        return;
    }
    // The control that held the focus goes with the old content (an action's button, pressed): its equivalent in
    // the new content takes it (once enabled again after a busy step), rather than whatever follows in the window.
    if (FocusAcrossRebuild focus(m_content); focus.held()) {
        // Replaced only when the old content holds the focus now; otherwise the earlier note
        // stays. Pressing "Submit plan" notes that button in the rebuild that turns busy on. If
        // the disabled button has lost the focus by the rebuild that turns busy off, the note is
        // still there to give it back.
        m_focusAcrossRebuild = focus;
    }
    QWidget* next = pageScrollArea(buildContent(*m_plan));
    next->setObjectName(u"planContent"_s);
    // The new page is added and made current before the old one is taken out. Removing the current
    // page first would make the stack show the loading or failure page for a moment.
    m_pages->addWidget(next);
    m_pages->setCurrentWidget(next);
    if (m_content) {
        // The old content may hold the button whose click got here.
        m_pages->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = next;
    m_focusAcrossRebuild.restore(next);
}

QWidget* LessonPlanDetailScreen::buildContent(const LessonPlanDetail& plan) {
    const LessonPlanRoles who = LessonPlanRoles::of(plan, staffId(), m_review);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(staffPagePadding());
    column->setSpacing(12);
    addHeader(column, plan);
    if (who.ownerActions || who.reviewerActions) {
        addActions(column, plan, who);
    }
    // The document and the sections share out the plan by the same two tests. Template fields give
    // text sections, with a document card if a source file exists; a source file alone gives just
    // the card; neither gives the missing-document notice followed by the general sections. A
    // change to the tests in one method has to be matched in the other.
    addDocument(column, plan);
    addSections(column, plan);
    addAttachments(column, plan, who);
    column->addStretch(1);
    return page;
}

void LessonPlanDetailScreen::addHeader(QVBoxLayout* column, const LessonPlanDetail& plan) {
    const LessonPlanSummary& s = plan.summary;
    auto* titleRow = new QHBoxLayout;
    auto* title = planDetailText(s.title, TextStyle::TitleLarge);
    title->setObjectName(u"planTitle"_s);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(new LessonPlanStatusChip(s.status), 0, Qt::AlignTop);
    column->addLayout(titleRow);
    // An absent period becomes an empty part, which the join drops, giving for example "Maths ·
    // Class 4 · Week 3 · Term 1".
    auto* meta = planDetailText(planDetailJoined({s.subject, s.className, u"Week %1"_s.arg(s.week),
                                                  s.period ? u"Period %1"_s.arg(*s.period) : QString(), s.term}),
                                TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    meta->setObjectName(u"planMeta"_s);
    column->addWidget(meta);
    // The start date comes first and the lesson date stands in for it. The end falls back to the
    // start in use when no end date is given, so a plan with just a lesson date shows one day. A
    // lesson date with a later end date shows as a range from one to the other.
    const std::optional<QString> start = plan.startDate ? plan.startDate : plan.lessonDate;
    if (start) {
        const QString end = plan.endDate ? *plan.endDate : plan.startDate ? *plan.startDate : *start;
        // The stored strings are compared, not the formatted days.
        const QString line =
            end == *start ? lessonPlanLongDay(*start) : lessonPlanLongDay(*start) + u" – "_s + lessonPlanLongDay(end);
        auto* dates = planDetailText(line, TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
        dates->setObjectName(u"planDates"_s);
        column->addWidget(dates);
    }
    QString by = u"By "_s + plan.teacherName;
    if (plan.supervisorName) {
        by += u" · Reviewed by "_s + *plan.supervisorName;
    }
    column->addWidget(planDetailText(by, TextStyle::BodySmall, Theme::colors().onSurfaceVariant));
    // Feedback that is absent and feedback that is empty both leave the box out; the plan's status
    // plays no part.
    if (s.feedback && !s.feedback->isEmpty()) {
        auto* box = new Card(Card::Style::Filled);
        box->setObjectName(u"feedbackBox"_s);
        box->setBackground(PaletteColors::kNoticeFill);
        box->setBorderColor(PaletteColors::kNoticeBorder);
        box->contentLayout()->addWidget(
            Theme::label(u"Supervisor feedback"_s, TextStyle::TitleSmall, PaletteColors::kNoticeText));
        box->contentLayout()->addWidget(planDetailText(*s.feedback, TextStyle::BodyMedium, PaletteColors::kNoticeText));
        column->addWidget(box);
    }
}

void LessonPlanDetailScreen::addActions(QVBoxLayout* column, const LessonPlanDetail& plan,
                                        const LessonPlanRoles& roles) {
    auto* block = new QWidget;
    block->setObjectName(u"actionsBlock"_s);
    auto* rows = new QVBoxLayout(block);
    rows->setContentsMargins(0, 0, 0, 0);
    if (m_busy) {
        rows->addWidget(new LinearProgress);
        auto* message = planDetailText(m_busyMessage.isEmpty() ? u"Working…"_s : m_busyMessage);
        message->setObjectName(u"busyMessage"_s);
        rows->addWidget(message);
    }
    const auto button = [this](const QString& label, const QString& icon, bool filled, const char* name, auto action) {
        auto* b = new StaffButton(label, icon, filled);
        b->setObjectName(QString::fromLatin1(name));
        // The busy flag is read once, when the button is made, so a change to it shows only after
        // a rebuild, which setBusy() sees to.
        b->setEnabled(!m_busy);
        connect(b, &QPushButton::clicked, this, action);
        return b;
    };
    const auto danger = [](StaffButton* b) {
        b->setStyleSheet(u"color: %1;"_s.arg(PaletteColors::kDanger.name()));
        return b;
    };
    const auto pair = [](QWidget* first, QWidget* second) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(first, 1);
        // Without a second widget the first takes the whole width of the row.
        if (second) {
            line->addWidget(second, 1);
        }
        return row;
    };
    // These two are functions rather than finished buttons, so a button is made only where a
    // status has a row for it. One made and not placed would have no parent to delete it.
    const auto addFilesButton = [&] {
        return button(u"Add files"_s, u"attach_file"_s, false, "addFilesButton", [this] { addFiles(); });
    };
    const auto deleteButton = [&] {
        return danger(button(u"Delete plan"_s, u"delete"_s, false, "deleteButton", [this] { deletePlan(); }));
    };
    // Reviewer actions win when both sets of actions are granted. For an owner the status decides:
    // a draft can be submitted, replaced, extended or deleted, a rejected plan resubmitted or
    // deleted, and a pending plan takes more files. With another status the block holds no
    // buttons. "Replace file" and "Resubmit" both lead to edit().
    if (roles.reviewerActions) {
        rows->addWidget(pair(button(u"Approve"_s, u"check"_s, true, "approveButton", [this] { approve(); }),
                             danger(button(u"Reject"_s, u"close"_s, false, "rejectButton", [this] { reject(); }))));
    } else {
        const QString& status = plan.summary.status;
        if (status == u"draft"_s) {
            rows->addWidget(
                pair(button(u"Submit plan"_s, u"send"_s, true, "submitButton", [this] { submit(); }),
                     button(u"Replace file"_s, u"upload_file"_s, false, "replaceButton", [this] { edit(); })));
            rows->addWidget(pair(addFilesButton(), deleteButton()));
        } else if (status == u"rejected"_s) {
            rows->addWidget(
                pair(button(u"Resubmit"_s, u"upload_file"_s, true, "resubmitButton", [this] { edit(); }), nullptr));
            rows->addWidget(pair(deleteButton(), nullptr));
        } else if (status == u"pending"_s) {
            rows->addWidget(pair(addFilesButton(), nullptr));
        }
    }
    column->addWidget(block);
}

void LessonPlanDetailScreen::addDocument(QVBoxLayout* column, const LessonPlanDetail& plan) {
    const std::optional<LessonPlanAttachment> source = plan.sourcePlan();
    // A plan written in template fields needs no file, since addSections() shows its text, so the
    // missing-document notice would be misleading.
    if (!source && plan.hasTemplateFields()) {
        return;
    }
    column->addWidget(planDetailHeading(u"PLAN DOCUMENT"_s));
    if (!source) {
        auto* notice = new Banner(Banner::Kind::Warning,
                                  u"No plan document is attached to this submission. If you are the owner, use "
                                  u"Resubmit to upload the completed .docx."_s);
        notice->setObjectName(u"missingDocumentNotice"_s);
        column->addWidget(notice);
        return;
    }
    auto* card = new Card(Card::Style::Outlined);
    card->setObjectName(u"planDocument"_s);
    card->setPadding(8);
    auto* row = new QHBoxLayout;
    row->addWidget(new IconLabel(planDetailIsPdf(source->filename) ? u"picture_as_pdf"_s : u"description"_s,
                                 Theme::colors().primary));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new ElidedLabel(source->filename));
    auto* line = Theme::label(
        (plan.summary.status == u"approved"_s ? u"Approved plan · "_s : u"Submitted plan · "_s) + source->sizeFormatted,
        TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    line->setObjectName(u"planDocumentLine"_s);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    auto* open = new Button(u"Download and open"_s, Button::Variant::Text);
    // The attachment is copied into the slot because source is a local of this method and is gone
    // by the time of the click.
    connect(open, &QPushButton::clicked, this, [this, file = *source] { download(file); });
    row->addWidget(open);
    card->contentLayout()->addLayout(row);
    column->addWidget(card);
}

void LessonPlanDetailScreen::addSections(QVBoxLayout* column, const LessonPlanDetail& plan) {
    const auto section = [column](const QString& title, const QString& text) {
        if (text.trimmed().isEmpty()) {
            return;
        }
        auto* heading = planDetailHeading(title.toUpper());
        heading->setObjectName(u"sectionTitle"_s);
        column->addWidget(heading);
        column->addWidget(planDetailText(text));
    };
    if (plan.hasTemplateFields()) {
        section(u"Topic"_s, plan.topic);
        section(u"Theme"_s, plan.theme);
        section(u"Sub-topic"_s, plan.subTopic);
        section(u"Time"_s, planDetailJoined({plan.lessonTime, plan.duration}));
        section(u"Learning objectives"_s, planDetailLines({{u"Cognitive"_s, plan.objectiveCognitive},
                                                           {u"Affective"_s, plan.objectiveAffective},
                                                           {u"Psychomotor"_s, plan.objectivePsychomotor}}));
        section(u"Rationale"_s, plan.rationale);
        section(u"Connection"_s, planDetailLines({{u"Cross-curricular"_s, plan.crossCurricular},
                                                  {u"Life application"_s, plan.lifeApplication}}));
        section(u"Pre-requisite knowledge"_s, plan.prerequisiteKnowledge);
        section(u"Learning material / resources"_s, plan.materials.value_or(QString()));
        section(u"Use of technology"_s, plan.useOfTechnology);
        section(u"Grouping"_s, plan.groupingMode);
        section(u"Reference materials"_s, plan.referenceMaterials);
        if (!plan.lessonSteps.isEmpty()) {
            auto* heading = planDetailHeading(u"LESSON DEVELOPMENT"_s);
            heading->setObjectName(u"sectionTitle"_s);
            column->addWidget(heading);
            // The first step is the introduction and is not counted, so three steps are headed
            // "Introduction (linking prior knowledge)", "Step 1" and "Step 2". Minutes of "10" add
            // " · 10 min" to the heading; blank minutes add nothing.
            for (qsizetype i = 0; i < plan.lessonSteps.size(); ++i) {
                const LessonStep& step = plan.lessonSteps[i];
                QString title = i == 0 ? u"Introduction (linking prior knowledge)"_s : u"Step %1"_s.arg(i);
                if (!step.minutes.trimmed().isEmpty()) {
                    title += u" · "_s + step.minutes.trimmed() + u" min"_s;
                }
                auto* card = new Card(Card::Style::Outlined);
                card->setObjectName(u"stepCard"_s);
                auto* heading = Theme::label(title, TextStyle::TitleSmall);
                heading->setObjectName(u"stepHeading"_s);
                card->contentLayout()->addWidget(heading);
                for (const auto& [label, text] : {std::pair{u"Teacher's activities"_s, step.teacher},
                                                  std::pair{u"Students' activities"_s, step.student},
                                                  std::pair{u"Learning outcomes"_s, step.outcome}}) {
                    // A blank part loses its label too. A step with nothing filled in still gets
                    // its card and heading, so the numbering on screen has no gaps.
                    if (!text.trimmed().isEmpty()) {
                        card->contentLayout()->addWidget(
                            Theme::label(label, TextStyle::LabelMedium, Theme::colors().onSurfaceVariant));
                        card->contentLayout()->addWidget(planDetailText(text.trimmed()));
                    }
                }
                column->addWidget(card);
            }
        }
        section(u"Evaluation"_s, plan.evaluation);
        section(u"Home fun / assignment"_s, plan.homework);
        section(u"Board summary"_s, plan.boardSummary);
        section(u"Key vocabulary"_s, plan.keyVocabulary);
    } else if (!plan.sourcePlan()) {
        // Reached when there are neither template fields nor a source file. A plan that has just
        // the file gets no sections, as the document card stands for its content.
        section(u"Topic"_s, plan.topic);
        section(u"Objectives"_s, plan.objectives);
        section(u"Materials"_s, plan.materials.value_or(QString()));
        section(u"Lesson content"_s, plan.lessonContent);
        section(u"Activities"_s, plan.activities);
        section(u"Assessment"_s, plan.assessment);
    }
}

void LessonPlanDetailScreen::addAttachments(QVBoxLayout* column, const LessonPlanDetail& plan,
                                            const LessonPlanRoles& roles) {
    const QList<LessonPlanAttachment> extras = plan.extraAttachments();
    if (!extras.isEmpty()) {
        column->addWidget(planDetailHeading(u"ATTACHMENTS"_s));
        for (const LessonPlanAttachment& extra : extras) {
            auto* card = new Card(Card::Style::Outlined);
            card->setObjectName(u"attachmentRow"_s);
            card->setPadding(8);
            auto* row = new QHBoxLayout;
            const bool pdf = planDetailIsPdf(extra.filename);
            row->addWidget(new IconLabel(pdf ? u"picture_as_pdf"_s : u"insert_drive_file"_s,
                                         pdf ? PaletteColors::kDanger : Theme::colors().primary));
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            texts->addWidget(new ElidedLabel(extra.filename));
            texts->addWidget(Theme::label(extra.sizeFormatted, TextStyle::BodySmall, Theme::colors().onSurfaceVariant));
            row->addLayout(texts, 1);
            if (roles.removeMode != LessonPlanRoles::RemoveMode::None) {
                // Removal is tracked by file name rather than through the busy flag, so several
                // files can be on their way out at once, each with its own progress circle, and a
                // rebuild in the meantime keeps those circles.
                if (m_removing.contains(extra.filename)) {
                    row->addWidget(new CircularProgress(20, 2));
                } else {
                    auto* remove = new Button(u"Remove file"_s, Button::Variant::Text);
                    remove->setObjectName(u"removeFileButton"_s);
                    connect(remove, &QPushButton::clicked, this,
                            [this, name = extra.filename] { removeAttachment(name); });
                    row->addWidget(remove);
                }
            }
            auto* open = new Button(u"Download and open"_s, Button::Variant::Text);
            connect(open, &QPushButton::clicked, this, [this, extra] { download(extra); });
            row->addWidget(open);
            card->contentLayout()->addLayout(row);
            column->addWidget(card);
        }
    }
    const QList<DeletedAttachment> removed = plan.removedBySupervisor();
    if (!removed.isEmpty()) {
        column->addWidget(planDetailHeading(u"REMOVED BY SUPERVISOR"_s));
        for (const DeletedAttachment& gone : removed) {
            auto* row = new QHBoxLayout;
            row->addWidget(new IconLabel(u"block"_s, Theme::colors().onSurfaceVariant));
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            texts->addWidget(new ElidedLabel(gone.filename));
            // Both parts are trimmed so that blank ones drop out. When neither is left, the second
            // line is omitted instead of taking up an empty row.
            const QString line = planDetailJoined({gone.reason.trimmed(), gone.deletedBy.trimmed()});
            if (!line.isEmpty()) {
                auto* why = planDetailText(line, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
                why->setObjectName(u"removedLine"_s);
                texts->addWidget(why);
            }
            row->addLayout(texts, 1);
            auto* holder = new QWidget;
            holder->setObjectName(u"removedRow"_s);
            holder->setLayout(row);
            column->addWidget(holder);
        }
    }
}

// The content is rebuilt on each call because the buttons and the progress line read these fields
// only while being made. A busy state with an empty message shows "Working…".
void LessonPlanDetailScreen::setBusy(bool busy, const QString& message) {
    m_busy = busy;
    m_busyMessage = message;
    rebuild();
}

// Does not wait for the plan: the fresh one arrives later through the listener set up in the
// constructor, and the present content stays up until then.
void LessonPlanDetailScreen::reload() {
    m_container.invalidate(lessonPlanDetailProvider(m_planId));
}

// A decision changes what belongs in the list of waiting plans and in the library, so both are
// dropped along with the plan itself.
void LessonPlanDetailScreen::afterDecision() {
    m_container.invalidate(pendingLessonPlansProvider);
    m_container.invalidate(lessonPlanLibraryProvider);
    reload();
}

// The message area is looked up from this widget, and without one the text is dropped. Callers
// that also close the page therefore report before they call finish().
void LessonPlanDetailScreen::report(const QString& text) {
    if (SnackBarHost* snacks = SnackBarHost::of(this)) {
        snacks->showMessage(text);
    }
}

// A failure that leaves open whether the change was made goes to the warning above the plan, where
// it stays until an action clears it. Other failures get a passing message.
void LessonPlanDetailScreen::reportFailure(const ApiError& error) {
    if (mayHaveBeenApplied(error)) {
        m_warning->warn(error.message());
    } else {
        report(error.message());
    }
}

void LessonPlanDetailScreen::finish(bool result) {
    if (m_closed) {
        return;
    }
    // Set before the signal, so a slot that leads back here returns at once and the page is popped
    // a single time.
    m_closed = true;
    Q_EMIT closed(result);
    popLessonPlanPage(this);
}

QCoro::Task<> LessonPlanDetailScreen::submit() {
    if (m_busy) {
        co_return;
    }
    QPointer<LessonPlanDetailScreen> self(this);
    QCoro::Task<bool> asking =
        AlertDialog::confirm(this, u"Submit for approval?"_s,
                             u"Your supervisor will be notified and the plan will move to Pending."_s, u"Submit"_s);
    const bool confirmed = co_await asking;
    // The screen may have been closed while the dialog was open. The pointer is tested first,
    // because after that no member may be touched.
    if (!self || !confirmed) {
        co_return;
    }
    // Cleared after the confirmation, not before, so cancelling leaves an earlier warning in
    // place.
    m_warning->clear();
    setBusy(true, u"Submitting…"_s);
    // The local shared pointer keeps the repository alive for the whole request, even if the
    // screen goes meanwhile.
    std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    QCoro::Task<ApiResult<Json>> sending = repository->submitLessonPlan(m_planId);
    const ApiResult<Json> result = co_await sending;
    if (!self) {
        co_return;
    }
    if (const ApiError* error = result.errorIf()) {
        reportFailure(*error);
    } else {
        report(u"Submitted for approval."_s);
    }
    // The whole result is tested, not just success: after a failure that may still have been
    // applied, the list could be out of date too.
    if (mayHaveChanged(result)) {
        m_container.invalidate(myLessonPlansProvider);
    }
    setBusy(false);
    reload();
}

void LessonPlanDetailScreen::edit() {
    if (m_busy || !m_plan) {
        return;
    }
    auto* form = new LessonPlanFormScreen(m_container, *m_plan);
    // Only a form closed with true leads to a new read; a cancelled one leaves the plan as it is.
    // With this screen as the connection's context, the slot no longer runs once the screen is
    // gone.
    connect(form, &LessonPlanFormScreen::closed, this, [this](bool result) {
        if (result) {
            reload();
            m_container.invalidate(myLessonPlansProvider);
        }
    });
    pushLessonPlanPage(form);
}

QCoro::Task<> LessonPlanDetailScreen::addFiles() {
    if (m_busy || !m_plan) {
        co_return;
    }
    QPointer<LessonPlanDetailScreen> self(this);
    QCoro::Task<std::optional<AttachmentPickOutcome>> picking =
        pickLessonPlanAttachments(m_container.read(fileDialogProvider), m_plan->attachments.size());
    const std::optional<AttachmentPickOutcome> picked = co_await picking;
    // No outcome at all means there is nothing to do or say. An outcome may still hold refused
    // files without any accepted ones, and then their problems are the one message shown.
    if (!self || !picked) {
        co_return;
    }
    const QString problems = picked->problems.join(u'\n');
    if (!problems.isEmpty()) {
        report(problems);
    }
    const QList<PickedAttachment> files = picked->files;
    if (files.isEmpty()) {
        co_return;
    }
    m_warning->clear();
    std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    qsizetype added = 0;
    std::optional<QString> firstFailure;
    std::optional<QString> firstUnsure;  // a file that may have been added: the failure the outcome names
    // The files go up one after another, so the progress text can name the current one, as in
    // "Uploading 2 of 3", and the order of the pick is kept.
    for (qsizetype i = 0; i < files.size(); ++i) {
        setBusy(true, u"Uploading %1 of %2: %3"_s.arg(i + 1).arg(files.size()).arg(files[i].name));
        QCoro::Task<ApiResult<Json>> sending =
            repository->uploadLessonPlanAttachment(m_planId, LocalFile{files[i].path, files[i].name});
        const ApiResult<Json> sent = co_await sending;
        if (!self) {
            co_return;
        }
        if (const ApiError* error = sent.errorIf()) {
            // Two failures are remembered separately: the first of any kind, and the first that
            // may have been applied. The outcome names the second when there is one, since it is
            // the one the user has to check.
            if (!firstUnsure && mayHaveBeenApplied(*error)) {
                firstUnsure = error->message();
            }
            if (!firstFailure) {
                firstFailure = error->message();
            }
            // A broken connection or a 401 would meet the remaining files as well, so the loop
            // ends. Another refusal may concern this file alone, and the next one is still tried.
            if (error->isTransportError() || error->statusCode() == 401) {
                break;  // the files after it count as failed
            }
            continue;
        }
        ++added;
    }
    setBusy(false);
    // Counted from the total rather than from the errors seen, so files not tried are included.
    // With four files, where the first is added, the second refused and the third hits a broken
    // connection, this gives 4 - 1 = 3 and the text starts "1 added, 3 failed".
    const qsizetype failed = files.size() - added;
    const bool mayHaveAdded = firstUnsure.has_value();
    const QString outcome = failed == 0 ? (added == 1 ? u"File added."_s : u"%1 files added."_s.arg(added))
                                        : u"%1 added, %2 failed: %3"_s.arg(added).arg(failed).arg(
                                              firstUnsure.value_or(firstFailure.value_or(QString())));
    if (mayHaveAdded) {
        // Kept over the plan, which is read again, until the next action: a file may be there already.
        m_warning->warn(problems.isEmpty() ? outcome : problems + u'\n' + outcome);
    } else if (problems.isEmpty()) {
        report(outcome);
    } else if (SnackBarHost* snacks = SnackBarHost::of(this)) {
        // The outcome replaces the message of the refused files, so it names them again, for longer.
        snacks->showMessage(
            SnackBarMessage{.text = problems + u'\n' + outcome, .duration = kRefusedFilesTime, .showCloseIcon = true});
    }
    // Without an added file, certain or possible, the plan on screen is still right and is not
    // read again.
    if (added > 0 || mayHaveAdded) {
        reload();
    }
}

QCoro::Task<> LessonPlanDetailScreen::deletePlan() {
    if (m_busy) {
        co_return;
    }
    QPointer<LessonPlanDetailScreen> self(this);
    QCoro::Task<bool> asking = AlertDialog::confirm(this, u"Delete this lesson plan?"_s,
                                                    u"It will be removed from My plans."_s, u"Delete"_s, true);
    const bool confirmed = co_await asking;
    if (!self || !confirmed) {
        co_return;
    }
    m_warning->clear();
    setBusy(true, u"Deleting…"_s);
    std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    QCoro::Task<ApiResult<Json>> deleting = repository->deleteLessonPlan(m_planId);
    const ApiResult<Json> result = co_await deleting;
    if (!self) {
        co_return;
    }
    // Done before the branches, so it covers success as well as a failure after which the plan may
    // be gone.
    if (mayHaveChanged(result)) {
        m_container.invalidate(myLessonPlansProvider);
    }
    if (const ApiError* error = result.errorIf()) {
        // The buttons return before the failure is shown. The plan is read again only when the
        // deletion may have taken place; after a plain refusal the one on screen still holds.
        setBusy(false);
        reportFailure(*error);
        if (mayHaveChanged(result)) {
            reload();
        }
        co_return;
    }
    // Busy is left on and the plan is not reloaded: the page closes now, and a reload would ask
    // for a plan that has just been deleted.
    report(u"Lesson plan deleted."_s);
    finish(true);
}

QCoro::Task<> LessonPlanDetailScreen::approve() {
    if (m_busy) {
        co_return;
    }
    QPointer<LessonPlanDetailScreen> self(this);
    QCoro::Task<bool> asking = AlertDialog::confirm(
        this, u"Approve this plan?"_s,
        u"Your name and the approval date will be stamped on the plan document, and the teacher will be notified."_s,
        u"Approve"_s);
    const bool confirmed = co_await asking;
    if (!self || !confirmed) {
        co_return;
    }
    // Passing no feedback is what makes decide() approve.
    QCoro::Task<> deciding = decide(std::nullopt);
    co_await deciding;
}

QCoro::Task<> LessonPlanDetailScreen::reject() {
    if (m_busy) {
        co_return;
    }
    QPointer<LessonPlanDetailScreen> self(this);
    QCoro::Task<std::optional<QString>> asking =
        TextPromptDialog::prompt(this, u"Reject this plan?"_s,
                                 u"Tell the teacher what to fix. They can download a fresh template and resubmit."_s,
                                 u"Feedback"_s, u"Reject"_s, true, 4);
    const std::optional<QString> feedback = co_await asking;
    // No value means the prompt was cancelled. Any text that does come back makes this a
    // rejection, because decide() tests whether feedback is present and not what it says.
    if (!self || !feedback) {
        co_return;
    }
    QCoro::Task<> deciding = decide(feedback);
    co_await deciding;
}

// Sends either decision, after approve() or reject() has asked the user. The feedback is taken by
// value so that the coroutine has its own copy through the wait.
QCoro::Task<> LessonPlanDetailScreen::decide(std::optional<QString> feedback) {
    const bool approving = !feedback;
    m_warning->clear();
    setBusy(true, approving ? u"Approving…"_s : u"Rejecting…"_s);
    std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    QPointer<LessonPlanDetailScreen> self(this);
    QCoro::Task<ApiResult<Json>> sending =
        approving ? repository->approveLessonPlan(m_planId) : repository->rejectLessonPlan(m_planId, *feedback);
    const ApiResult<Json> result = co_await sending;
    if (!self) {
        co_return;
    }
    if (const ApiError* error = result.errorIf()) {
        setBusy(false);
        reportFailure(*error);
        // The plan is read again either way. The lists are dropped as well only if the decision
        // may have been made.
        if (mayHaveChanged(result)) {
            afterDecision();
        } else {
            reload();
        }
        co_return;
    }
    // Busy stays on until the page closes, so no second decision can be started from it. The lists
    // are dropped first, so whoever shows them next gets them without this decision missing.
    afterDecision();
    report(approving ? u"Plan approved."_s : u"Plan rejected."_s);
    finish(true);
}

QCoro::Task<> LessonPlanDetailScreen::removeAttachment(QString fileName) {
    const LessonPlanRoles::RemoveMode mode = roles().removeMode;
    // The second test ignores a repeated request for a file whose removal has already been sent.
    if (mode == LessonPlanRoles::RemoveMode::None || m_removing.contains(fileName)) {
        co_return;
    }
    QPointer<LessonPlanDetailScreen> self(this);
    const QString title = u"Remove \"%1\"?"_s.arg(fileName);
    QString reason;
    // An owner just confirms, and the reason stays empty. In the other mode a reason is asked for,
    // which is sent with the request, and cancelling that prompt cancels the removal.
    if (mode == LessonPlanRoles::RemoveMode::Owner) {
        QCoro::Task<bool> asking =
            AlertDialog::confirm(this, title, u"The file is deleted from this plan."_s, u"Remove"_s, true);
        const bool confirmed = co_await asking;
        if (!self || !confirmed) {
            co_return;
        }
    } else {
        QCoro::Task<std::optional<QString>> asking = TextPromptDialog::prompt(
            this, title, u"The teacher will see this reason."_s, u"Reason"_s, u"Remove"_s, true, 2);
        const std::optional<QString> given = co_await asking;
        if (!self || !given) {
            co_return;
        }
        reason = *given;
    }
    m_warning->clear();
    m_removing.insert(fileName);
    // The set is not watched by anything, so the row's button turns into a progress circle only
    // through this rebuild.
    rebuild();
    std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    QCoro::Task<ApiResult<Json>> removing = repository->deleteLessonPlanAttachment(m_planId, fileName, reason);
    const ApiResult<Json> result = co_await removing;
    if (!self) {
        co_return;
    }
    // Taken out before the branches, so the rebuild in either of them shows the row without its
    // progress circle.
    m_removing.remove(fileName);
    const ApiError* error = result.errorIf();
    // A 404 is treated as success: what was to be removed is not there, which is the result asked
    // for, and the reload brings the list up to date.
    if (!error || error->statusCode() == 404) {
        report(u"File removed."_s);
        rebuild();
        reload();
    } else {
        reportFailure(*error);
        rebuild();
        if (mayHaveChanged(result)) {
            reload();
        }
    }
}

// The attachment is taken by value, so the coroutine keeps its own copy if a rebuild deletes the
// button that started it. The busy flag is neither tested nor set, so a download can run beside
// another action.
QCoro::Task<> LessonPlanDetailScreen::download(LessonPlanAttachment attachment) {
    QCoro::Task<> opening = openLessonPlanAttachment(this, &m_container, attachment.filename, attachment.path);
    co_await opening;
}

}  // namespace zorvi
