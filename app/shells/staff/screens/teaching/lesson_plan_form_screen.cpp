/*
 * Builds and drives a page that collects a lesson plan's header fields, a completed Word file and
 * extra attachments, then hands them to a compose controller for upload. What the user enters
 * lives in the page's own members, while phase, message and per-file failures are read from the
 * controller; render() turns both into what is shown and enabled. The constructor builds the
 * widgets, copies the members into them, and only then subscribes to the class, subject and term
 * providers, whose callbacks write to those widgets. Dialogs, template download and saving are
 * coroutines, and a completed save closes the page through finish().
 */
#include "shells/staff/screens/teaching/lesson_plan_form_screen.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/api/term_session.h"
#include "core/auth/auth_providers.h"
#include "core/desktop/desktop_providers.h"
#include "core/platform/file_dialog.h"
#include "core/platform/platform_providers.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/circular_progress.h"
#include "core/ui/date_picker_dialog.h"
#include "core/ui/drop_down.h"
#include "core/ui/elided_label.h"
#include "core/ui/field_frame.h"
#include "core/ui/icon_label.h"
#include "core/ui/linear_progress.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_area.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/shared/utils/document_opener.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/data/teaching/lesson_plan_compose_controller.h"
#include "shells/staff/screens/teaching/lesson_plan_pages.h"
#include "shells/staff/widgets/picker_slot.h"
#include "shells/staff/widgets/staff_button.h"
#include "shells/staff/widgets/staff_button_pair.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Every message of the page stays four seconds.
constexpr std::chrono::seconds kLessonPlanSnack{4};

// Day format for the template request and the upload, so 5 March 2025 becomes "2025-03-05". The
// date fields show another format, set in showDays().
QString lessonPlanDayText(QDate day) {
    return day.toString(u"yyyy-MM-dd"_s);
}

// Reads a stored day back. Missing, empty or impossible text, such as "2025-02-30", gives no day,
// so the field falls back to "Select" and validate() asks for a date.
std::optional<QDate> lessonPlanDayOf(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    const QDate day = QDate::fromString(*text, u"yyyy-MM-dd"_s);
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

QLabel* lessonPlanHeading(const QString& text) {
    return Theme::label(text, TextStyle::LabelLarge, Theme::colors().primary);
}

QLabel* lessonPlanNote(const QString& text) {
    auto* label = Theme::label(text, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    label->setWordWrap(true);
    return label;
}

// Builds twelve entries numbered from 1, so the entry at index 0 is number 1. The week and period
// pickers rely on this when they store index + 1 and select value - 1.
QStringList lessonPlanNumbered(const QString& prefix) {
    QStringList items;
    for (int n = 1; n <= 12; ++n) {
        items.append(prefix + QString::number(n));
    }
    return items;
}

// Two widgets side by side, equal widths.
QWidget* lessonPlanPair(QWidget* first, QWidget* second) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(first, 1);
    line->addWidget(second, 1);
    return row;
}

}  // namespace

// The list is built on the first call and then shared, so the returned reference stays valid. The
// first entry is the default term, and stored or current terms are matched against these exact
// texts.
const QStringList& LessonPlanFormScreen::terms() {
    static const QStringList list{u"First Term"_s, u"Second Term"_s, u"Third Term"_s};
    return list;
}

// Sets up the whole page. The order matters: the helpers called near the end touch nearly every
// widget, so they can run only once all of them exist.
LessonPlanFormScreen::LessonPlanFormScreen(ProviderContainer& container, std::optional<LessonPlanDetail> existing,
                                           QWidget* parent)
    : QWidget(parent), m_container(container), m_existing(std::move(existing)), m_term(terms().first()) {
    setObjectName(u"LessonPlanFormScreen"_s);
    // The controller is made from m_existing because the parameter has already been moved from. It
    // is shared so that a running save can hold its own reference and outlast the page.
    m_controller = std::make_shared<LessonPlanComposeController>(m_existing, container.read(staffRepositoryProvider));
    connect(m_controller.get(), &LessonPlanComposeController::changed, this, &LessonPlanFormScreen::render);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new PageScaffold(isReviseMode() ? u"Resubmit lesson plan"_s : u"New lesson plan"_s, this);
    m_scaffold->setBackButtonVisible(true);
    connect(m_scaffold, &PageScaffold::backRequested, this, &LessonPlanFormScreen::goBack);
    outer->addWidget(m_scaffold);

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(staffPagePadding());
    column->setSpacing(12);

    m_progress = new LinearProgress;
    column->addWidget(m_progress);
    m_banner = new Banner(Banner::Kind::Error, QString());
    m_banner->setObjectName(u"lessonPlanBanner"_s);
    column->addWidget(m_banner);

    // Setup.
    m_setup = new QWidget;
    m_setup->setObjectName(u"setupSection"_s);
    auto* setup = new QVBoxLayout(m_setup);
    setup->setContentsMargins(0, 0, 0, 0);
    setup->setSpacing(12);
    setup->addWidget(lessonPlanHeading(u"SETUP"_s));
    setup->addWidget(
        lessonPlanNote(u"These fields go into the template header, so the file cannot carry a different "
                       "class, subject, week, period or date range."_s));
    m_classSlot = new PickerSlot(u"Class"_s);
    m_classSlot->dropDown()->setObjectName(u"classPicker"_s);
    // A pick stores the text and clears the error left by an earlier validate(), which otherwise
    // would stay until the next check.
    connect(m_classSlot, &PickerSlot::picked, this, [this](const QString& text) {
        m_className = text;
        m_classSlot->dropDown()->setErrorText(QString());
    });
    // Retry only invalidates the provider; the subscription made at the end of the constructor
    // then brings the new state to showClasses().
    connect(m_classSlot, &PickerSlot::retryRequested, this, [this] { m_container.invalidate(staffClassesProvider); });
    setup->addWidget(m_classSlot);
    m_subjectSlot = new PickerSlot(u"Subject"_s);
    m_subjectSlot->dropDown()->setObjectName(u"subjectPicker"_s);
    connect(m_subjectSlot, &PickerSlot::picked, this, [this](const QString& text) {
        m_subject = text;
        m_subjectSlot->dropDown()->setErrorText(QString());
    });
    connect(m_subjectSlot, &PickerSlot::retryRequested, this,
            [this] { m_container.invalidate(staffSubjectsProvider); });
    setup->addWidget(m_subjectSlot);

    m_termBox = new DropDown(u"Term"_s, terms());
    m_termBox->setObjectName(u"termPicker"_s);
    connect(m_termBox, &DropDown::activated, this, [this](int, const QString& text) { m_term = text; });
    m_weekBox = new DropDown(u"Week"_s, lessonPlanNumbered(u"Week "_s));
    m_weekBox->setObjectName(u"weekPicker"_s);
    // List positions start at 0 and weeks at 1: picking "Week 3" arrives as index 2 and is stored
    // as 3.
    connect(m_weekBox, &DropDown::activated, this, [this](int index, const QString&) { m_week = index + 1; });
    setup->addWidget(lessonPlanPair(m_termBox, m_weekBox));
    m_periodBox = new DropDown(u"Period"_s, lessonPlanNumbered(u"Period "_s));
    m_periodBox->setObjectName(u"periodPicker"_s);
    connect(m_periodBox, &DropDown::activated, this, [this](int index, const QString&) { m_period = index + 1; });
    m_session = new TextField(u"Session (e.g. 2025/2026)"_s);
    m_session->setObjectName(u"sessionField"_s);
    // Any edit removes the "Type the session" error at once; validate() sets it again if the text
    // is still blank.
    connect(m_session, &TextField::textChanged, this, [this] { m_session->setErrorText(QString()); });
    setup->addWidget(lessonPlanPair(m_periodBox, m_session));
    m_periods = new TextField(u"Periods (shown on the document only)"_s, u"e.g. 1 & 2"_s);
    m_periods->setObjectName(u"periodsField"_s);
    // This free text goes only into the template request. save() sends m_period and leaves this
    // field out.
    m_periods->setMaxLength(40);
    m_periods->setHelperText(u"Optional. The Period above is what is recorded."_s);
    setup->addWidget(m_periods);
    m_startField = new TextField(u"Start date"_s);
    m_startField->setObjectName(u"startDateField"_s);
    m_startField->setLeadingIcon(u"calendar_today"_s);
    // The field acts as a button for the date dialog. The chosen day is kept in m_start, and the
    // text is only its display, written by showDays().
    m_startField->setClickToOpen(true);
    connect(m_startField, &TextField::clicked, this, [this] { chooseStart(); });
    m_endField = new TextField(u"End date"_s);
    m_endField->setObjectName(u"endDateField"_s);
    m_endField->setLeadingIcon(u"event"_s);
    m_endField->setClickToOpen(true);
    connect(m_endField, &TextField::clicked, this, [this] { chooseEnd(); });
    setup->addWidget(lessonPlanPair(m_startField, m_endField));
    m_topic = new TextArea(u"Topic (optional — can be left for Word)"_s, 1, 2);
    m_topic->setObjectName(u"topicField"_s);
    setup->addWidget(m_topic);
    column->addWidget(m_setup);

    // Step 1: the template.
    m_step1 = new QWidget;
    auto* step1 = new QVBoxLayout(m_step1);
    step1->setContentsMargins(0, 8, 0, 0);
    step1->addWidget(lessonPlanHeading(u"STEP 1 — GET THE TEMPLATE"_s));
    step1->addWidget(
        lessonPlanNote(u"The template is the school-branded Word file with the header grid filled from "
                       "the fields above. Fill in the sections in Word, then come back here to upload."_s));
    // The button stays a plain action in both modes; only its caption depends on whether a plan is
    // being revised.
    m_templateButton =
        new StaffButton(isReviseMode() ? u"Download template for resubmission"_s : u"Download template (.docx)"_s,
                        u"download"_s, false);
    m_templateButton->setObjectName(u"templateButton"_s);
    connect(m_templateButton, &QPushButton::clicked, this, [this] { downloadTemplate(); });
    step1->addWidget(m_templateButton);
    column->addWidget(m_step1);

    // Step 2: the completed plan.
    column->addWidget(lessonPlanHeading(u"STEP 2 — UPLOAD THE COMPLETED PLAN"_s));
    column->addWidget(
        lessonPlanNote(u"Only .docx files are accepted. The supervisor reads the file exactly as you uploaded it."_s));
    m_chooseDocument = new StaffButton(u"Choose completed .docx"_s, u"upload_file"_s, false);
    m_chooseDocument->setObjectName(u"chooseDocumentButton"_s);
    connect(m_chooseDocument, &QPushButton::clicked, this, [this] { chooseDocument(); });
    column->addWidget(m_chooseDocument);
    m_documentCard = new Card(Card::Style::Outlined);
    m_documentCard->setObjectName(u"documentCard"_s);
    m_documentCard->setPadding(8);
    auto* documentRow = new QHBoxLayout;
    documentRow->addWidget(new IconLabel(u"description"_s, Theme::colors().primary));
    auto* documentTexts = new QVBoxLayout;
    documentTexts->setSpacing(0);
    m_documentName = new ElidedLabel(QString());
    documentTexts->addWidget(m_documentName);
    m_documentSize = Theme::label(QString(), TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    documentTexts->addWidget(m_documentSize);
    documentRow->addLayout(documentTexts, 1);
    m_documentSpinner = new CircularProgress(20, 2);
    documentRow->addWidget(m_documentSpinner);
    m_removeDocument = new Button(u"Remove"_s, Button::Variant::Text);
    m_removeDocument->setObjectName(u"removeDocumentButton"_s);
    // Dropping the document makes showDocument() hide the card and bring the choose button back,
    // so another file can be picked.
    connect(m_removeDocument, &QPushButton::clicked, this, [this] {
        m_document.reset();
        showDocument();
    });
    documentRow->addWidget(m_removeDocument);
    m_documentCard->contentLayout()->addLayout(documentRow);
    column->addWidget(m_documentCard);

    // Step 3: extra files.
    auto* step3 = new QHBoxLayout;
    step3->addWidget(lessonPlanHeading(u"STEP 3 — EXTRA ATTACHMENTS (OPTIONAL)"_s), 1);
    m_extrasCount = Theme::label(QString(), TextStyle::LabelLarge, Theme::colors().onSurfaceVariant);
    m_extrasCount->setObjectName(u"extrasCount"_s);
    step3->addWidget(m_extrasCount);
    column->addLayout(step3);
    column->addWidget(
        lessonPlanNote(u"Worksheets, slides, anything the supervisor should see with the plan. Up to 20 MB each."_s));
    m_extraList = new QVBoxLayout;
    m_extraList->setSpacing(8);
    column->addLayout(m_extraList);
    m_addFiles = new StaffButton(u"Add files"_s, u"attach_file"_s, false);
    m_addFiles->setObjectName(u"addFilesButton"_s);
    connect(m_addFiles, &QPushButton::clicked, this, [this] { addFiles(); });
    column->addWidget(m_addFiles);

    // Actions.
    m_draft = new StaffButton(u"Save as draft"_s, u"save"_s, false);
    m_draft->setObjectName(u"draftButton"_s);
    // Draft and submit take the same path and differ only in this flag, so a draft too needs a
    // valid header and a chosen document.
    connect(m_draft, &QPushButton::clicked, this, [this] { save(false); });
    m_submit = new StaffButton(isReviseMode() ? u"Upload & resubmit"_s : u"Upload & submit"_s, u"send"_s, true);
    m_submit->setObjectName(u"submitButton"_s);
    connect(m_submit, &QPushButton::clicked, this, [this] { save(true); });
    m_saveActions = new StaffButtonPair(m_draft, m_submit);
    column->addWidget(m_saveActions);
    m_partialActions = new QWidget;
    auto* partial = new QVBoxLayout(m_partialActions);
    partial->setContentsMargins(0, 0, 0, 0);
    m_retry = new StaffButton(u"Retry"_s, u"refresh"_s, true);
    m_retry->setObjectName(u"retryButton"_s);
    // The plan is stored: only the extras still missing are sent.
    connect(m_retry, &QPushButton::clicked, this, [this] { save(true); });
    partial->addWidget(m_retry);
    m_finishLater = new Button(u"Close and finish later"_s, Button::Variant::Text);
    m_finishLater->setObjectName(u"finishLaterButton"_s);
    // This button is shown only in the partial phase, when the plan itself is already stored, so
    // the page reports true even though some extras are missing.
    connect(m_finishLater, &QPushButton::clicked, this, [this] { finish(true); });
    partial->addWidget(m_finishLater, 0, Qt::AlignHCenter);
    auto* saved = lessonPlanNote(u"Your plan is saved. You can finish it later from My plans."_s);
    saved->setAlignment(Qt::AlignCenter);
    partial->addWidget(saved);
    column->addWidget(m_partialActions);
    column->addStretch(1);
    m_scaffold->setBody(pageScrollArea(page));

    // Must come before the lines below: it changes m_term, m_week and m_period without touching
    // their boxes, and those lines copy the members into the boxes.
    if (isReviseMode()) {
        fillFromExisting();
    }
    m_termBox->setCurrentText(m_term);
    // Undoes the index + 1 of the picker, so week 1 selects entry 0.
    m_weekBox->setCurrentIndex(m_week - 1);
    m_periodBox->setCurrentIndex(m_period - 1);
    showDays();
    showDocument();
    showExtras();
    render();

    // The callbacks ignore the value they are given, and showClasses() reads the provider itself,
    // so one method covers loading, error and data.
    m_classes = m_container.listen(
        staffClassesProvider, [this](const AsyncValue<QStringList>&) { showClasses(); }, true);
    m_subjects = m_container.listen(
        staffSubjectsProvider, [this](const AsyncValue<QList<Subject>>&) { showSubjects(); }, true);
    // A revised plan has its own term and session, and fillFromExisting() has already set the
    // flag, so the school's current term is not even listened to.
    if (!m_defaultsApplied) {
        m_termSession = m_container.listen(
            currentTermSessionProvider,
            [this](const AsyncValue<TermSession>& next) {
                // Loading and error states are skipped; the defaults wait for the first state that
                // carries a value.
                if (next.hasValue()) {
                    applyTermSession(next.value());
                }
            },
            true);
    }
}

// A save still in progress holds its own reference, so the controller may live on after this.
// dispose() tells it that the page is gone.
LessonPlanFormScreen::~LessonPlanFormScreen() {
    m_controller->dispose();
}

// The day comes from the clock provider rather than straight from the system, so the date limits
// follow whatever clock the container supplies.
QDate LessonPlanFormScreen::today() const {
    return m_container.read(clockProvider)->now().date();
}

// Copies the stored plan into the form, replacing values the pickers cannot show with defaults.
// Precondition: m_existing is set, and the session and topic fields are already built.
void LessonPlanFormScreen::fillFromExisting() {
    const LessonPlanDetail& plan = *m_existing;
    const LessonPlanSummary& summary = plan.summary;
    // An empty name becomes no choice at all, so validate() reports it like a class that was never
    // picked.
    m_className = summary.className.isEmpty() ? std::nullopt : std::optional<QString>(summary.className);
    m_subject = summary.subject.isEmpty() ? std::nullopt : std::optional<QString>(summary.subject);
    m_term = terms().contains(summary.term) ? summary.term : terms().first();
    // The boxes hold 1 to 12 only. A stored week of 13 or 0 would select no entry, so it becomes
    // 1; the period below is treated the same way.
    m_week = summary.week >= 1 && summary.week <= 12 ? int(summary.week) : 1;
    m_period = summary.period && *summary.period >= 1 && *summary.period <= 12 ? int(*summary.period) : 1;
    m_session->setText(summary.session);
    m_topic->setText(plan.topic);
    // A plan without a start date uses its lesson date. With only a lesson date of 2025-03-05,
    // both start and end become that day, giving a one-day range.
    m_start = lessonPlanDayOf(plan.startDate ? plan.startDate : plan.lessonDate);
    m_end = lessonPlanDayOf(plan.endDate ? plan.endDate : plan.startDate ? plan.startDate : plan.lessonDate);
    // Keeps applyTermSession() from overwriting the plan's own term and session.
    m_defaultsApplied = true;
}

// Fills in the school's current term and session for a new plan, at most once. The flag is set
// before anything else, so a second call changes nothing.
void LessonPlanFormScreen::applyTermSession(const TermSession& current) {
    if (m_defaultsApplied) {
        return;
    }
    m_defaultsApplied = true;
    // A term text that is not one of the three is ignored, and the form keeps the term it has.
    if (terms().contains(current.term)) {
        m_term = current.term;
        m_termBox->setCurrentText(m_term);
    }
    // A session the user typed while the provider was loading is kept.
    if (m_session->text().isEmpty()) {
        m_session->setText(current.session);
    }
    // Later changes of the school's term leave the form alone.
    QTimer::singleShot(0, this, [this] { m_termSession = Subscription(); });
}

// Brings the class picker in line with the provider. A value is tested first, so a state that has
// both a value and an error still shows the list. The current choice is passed along so that a
// reload can keep it selected.
void LessonPlanFormScreen::showClasses() {
    const AsyncValue<QStringList> classes = m_container.read(staffClassesProvider);
    if (classes.hasValue()) {
        m_classSlot->showItems(classes.value(), m_className);
    } else if (classes.hasError()) {
        m_classSlot->showError(u"Could not load classes. "_s + classes.error());
    } else {
        m_classSlot->showLoading();
    }
}

// Works like showClasses(), except that the provider delivers subject records and the picker needs
// their names.
void LessonPlanFormScreen::showSubjects() {
    const AsyncValue<QList<Subject>> subjects = m_container.read(staffSubjectsProvider);
    if (subjects.hasValue()) {
        QStringList names;
        for (const Subject& subject : subjects.value()) {
            names.append(subject.subjectName);
        }
        m_subjectSlot->showItems(names, m_subject);
    } else if (subjects.hasError()) {
        m_subjectSlot->showError(u"Could not load subjects. "_s + subjects.error());
    } else {
        m_subjectSlot->showLoading();
    }
}

// Checks the header fields and marks every one that fails, not just the first, so the user sees
// all gaps in one go. Fields that pass have their old error cleared. It covers neither the
// document nor the staff record; save() tests those itself.
bool LessonPlanFormScreen::validate() {
    bool valid = true;
    // The field parameter is generic because drop-downs and text fields are unrelated types here
    // that both offer setErrorText().
    const auto check = [&valid](auto* field, bool ok, const QString& error) {
        field->setErrorText(ok ? QString() : error);
        valid = valid && ok;
    };
    // Having a choice is not enough, it must also be in the current list. A revised plan whose
    // class is no longer offered therefore has to be given a new one.
    const bool classListed = m_className && m_classSlot->dropDown()->items().contains(*m_className);
    const bool subjectListed = m_subject && m_subjectSlot->dropDown()->items().contains(*m_subject);
    check(m_classSlot->dropDown(), classListed, u"Choose a class"_s);
    check(m_subjectSlot->dropDown(), subjectListed, u"Choose a subject"_s);
    check(m_session, !m_session->text().trimmed().isEmpty(), u"Type the session"_s);
    check(m_startField, m_start.has_value(), u"Pick a start date"_s);
    check(m_endField, m_end.has_value(), u"Pick an end date"_s);
    if (!valid) {
        // The fields are listed in page order, so the first error is also the topmost one.
        revealFirstError({m_classSlot->dropDown(), m_subjectSlot->dropDown(), m_session, m_startField, m_endField});
    }
    return valid;
}

void LessonPlanFormScreen::showMessage(const QString& text) {
    // Without a host for this widget the message is silently dropped.
    if (SnackBarHost* snacks = SnackBarHost::of(this)) {
        snacks->showMessage(text, kLessonPlanSnack);
    }
}

// Redraws both date fields from m_start and m_end. A missing day appears as "Select" in the
// disabled ink colour.
void LessonPlanFormScreen::showDays() {
    const auto show = [](TextField* field, const std::optional<QDate>& day) {
        field->setText(day ? day->toString(u"dd/MM/yyyy"_s) : u"Select"_s);
        field->lineEdit()->setStyleSheet(day ? QString() : u"color: %1;"_s.arg(PaletteColors::kInkDisabled.name()));
        // An error is cleared only where a day exists. Picking just the end date therefore leaves
        // "Pick a start date" standing on the other field.
        if (day) {
            field->setErrorText(QString());
        }
    };
    show(m_startField, m_start);
    show(m_endField, m_end);
}

// Keeps the range in order by moving the end along when needed. With an end of 10 March, a start
// of 12 March sets the end to 12 March, while a start of 8 March leaves it alone. A missing end
// becomes the start day.
void LessonPlanFormScreen::pickStart(QDate day) {
    m_start = day;
    if (!m_end || *m_end < day) {
        m_end = day;
    }
    showDays();
}

// Stores the day without comparing it to the start; the order is kept by chooseEnd(), which passes
// the start day to the dialog as its lower limit.
void LessonPlanFormScreen::pickEnd(QDate day) {
    m_end = day;
    showDays();
}

// Offers days from 1 January of last year to 1 January two years ahead. In 2025 that is 1 January
// 2024 to 1 January 2027.
QCoro::Task<> LessonPlanFormScreen::chooseStart() {
    const QDate now = today();
    const QDate first(now.year() - 1, 1, 1);
    const QDate last(now.year() + 2, 1, 1);
    // The page can be destroyed while the dialog is open. After the await, members may be touched
    // only if this pointer is still set; the other coroutines follow the same rule.
    QPointer<LessonPlanFormScreen> self(this);
    QCoro::Task<std::optional<QDate>> picking = DatePickerDialog::pick(this, m_start.value_or(now), first, last);
    const std::optional<QDate> day = co_await picking;
    // Closing the dialog without a choice gives no day and leaves the dates as they were.
    if (self && day) {
        pickStart(*day);
    }
}

// Like chooseStart(), but the earliest day is the chosen start, so the end cannot fall before it.
// Without a start the limit is 1 January of last year.
QCoro::Task<> LessonPlanFormScreen::chooseEnd() {
    const QDate now = today();
    const QDate first = m_start.value_or(QDate(now.year() - 1, 1, 1));
    const QDate last(now.year() + 2, 1, 1);
    // Opens on the end day, else the start day, else today, and never before the lower limit. A
    // stored plan with start 10 March and end 8 March would open on 10 March.
    const QDate initial = std::max(m_end.value_or(m_start.value_or(now)), first);
    QPointer<LessonPlanFormScreen> self(this);
    QCoro::Task<std::optional<QDate>> picking = DatePickerDialog::pick(this, initial, first, last);
    const std::optional<QDate> day = co_await picking;
    if (self && day) {
        pickEnd(*day);
    }
}

// Lets the user pick the completed plan and keeps it in m_document. Each early exit leaves the
// earlier choice untouched.
QCoro::Task<> LessonPlanFormScreen::chooseDocument() {
    std::shared_ptr<FileDialog> dialog = m_container.read(fileDialogProvider);
    QPointer<LessonPlanFormScreen> self(this);
    std::optional<PickedFile> picked;
    // The failure is only noted in the catch block and reported later, because showing a message
    // uses the page and the check that it still exists has to come first.
    bool failed = false;
    try {
        QCoro::Task<std::optional<PickedFile>> opening =
            dialog->openFile(u"Choose completed .docx"_s, QStringList(u"docx"_s));
        picked = co_await opening;
    } catch (const std::exception&) {
        failed = true;
    }
    if (!self) {
        co_return;
    }
    if (failed) {
        showMessage(u"Could not open the file picker."_s);
        co_return;
    }
    // No file means the user cancelled, which needs no message.
    if (!picked) {
        co_return;
    }
    // An empty file is refused here, before any upload starts.
    if (picked->size <= 0) {
        showMessage(u"The file is empty."_s);
        co_return;
    }
    // The limit itself is allowed: only a file strictly larger than maxFileBytes is refused.
    if (picked->size > LessonPlanAttachmentRules::maxFileBytes) {
        showMessage(picked->name + u" is larger than 20 MB."_s);
        co_return;
    }
    m_document = PickedAttachment{picked->path, picked->name, picked->size};
    showDocument();
}

// Adds picked files to the extras. Good files are kept even when others in the same pick were
// rejected, and the problems are then shown together, one per line.
QCoro::Task<> LessonPlanFormScreen::addFiles() {
    std::shared_ptr<FileDialog> dialog = m_container.read(fileDialogProvider);
    QPointer<LessonPlanFormScreen> self(this);
    // The helper is told how many extras the page already holds, as the limit applies to the whole
    // list and not to one pick.
    QCoro::Task<std::optional<AttachmentPickOutcome>> picking = pickLessonPlanAttachments(dialog, m_extras.size());
    const std::optional<AttachmentPickOutcome> outcome = co_await picking;
    if (!self || !outcome) {
        co_return;
    }
    for (const PickedAttachment& file : outcome->files) {
        // Picking the same file twice adds it once; sameness is whatever PickedAttachment's own
        // comparison says.
        if (!m_extras.contains(file)) {
            m_extras.append(file);
        }
    }
    showExtras();
    if (!outcome->problems.isEmpty()) {
        showMessage(outcome->problems.join(u'\n'));
    }
}

// Extras are identified by path rather than position, because positions shift whenever an earlier
// entry is removed.
void LessonPlanFormScreen::removeExtra(const QString& path) {
    m_extras.removeIf([&path](const PickedAttachment& extra) { return extra.path == path; });
    showExtras();
}

// Shows either the choose button or the document card, never both, depending on whether m_document
// is set. Call it after every change to m_document.
void LessonPlanFormScreen::showDocument() {
    m_chooseDocument->setVisible(!m_document);
    m_documentCard->setVisible(m_document.has_value());
    if (m_document) {
        m_documentName->setText(m_document->name);
        m_documentSize->setText(m_document->sizeLabel());
    }
    render();
}

// Rebuilds the list of extras from m_extras, one card per file. It also runs after a save, because
// the controller may by then hold failures that belong on the cards.
void LessonPlanFormScreen::showExtras() {
    qDeleteAll(m_extraCards);
    m_extraCards.clear();
    // The Remove buttons are destroyed along with their cards. Their list must be emptied too,
    // since render() walks it and would otherwise follow dangling pointers.
    m_extraRemoves.clear();
    for (const PickedAttachment& extra : std::as_const(m_extras)) {
        // A file that failed to upload gets a red icon, and the reason takes the place of its
        // size.
        const std::optional<QString> failure = m_controller->failureForExtra(extra.path);
        auto* card = new Card(Card::Style::Outlined);
        card->setObjectName(u"extraCard"_s);
        card->setPadding(8);
        auto* row = new QHBoxLayout;
        const bool pdf = LessonPlanAttachmentRules::extensionOf(extra.name) == u"pdf"_s;
        row->addWidget(new IconLabel(pdf ? u"picture_as_pdf"_s : u"insert_drive_file"_s,
                                     failure ? PaletteColors::kDanger : Theme::colors().primary));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(new ElidedLabel(extra.name));
        QLabel* below = failure
                            ? Theme::label(*failure, TextStyle::BodySmall, PaletteColors::kDanger)
                            : Theme::label(extra.sizeLabel(), TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
        below->setObjectName(u"extraDetail"_s);
        below->setWordWrap(true);
        texts->addWidget(below);
        row->addLayout(texts, 1);
        auto* remove = new Button(u"Remove"_s, Button::Variant::Text);
        // The path is copied for the handler, because extra refers into m_extras and that entry
        // may be gone by the time the button is clicked.
        const QString path = extra.path;
        connect(remove, &QPushButton::clicked, this, [this, path] { removeExtra(path); });
        row->addWidget(remove);
        card->contentLayout()->addLayout(row);
        m_extraList->addWidget(card);
        m_extraCards.append(card);
        m_extraRemoves.append(remove);
    }
    // Shows how many files are held against the limit, so two files read "2 / " followed by
    // maxExtraFiles.
    m_extrasCount->setText(u"%1 / %2"_s.arg(m_extras.size()).arg(LessonPlanAttachmentRules::maxExtraFiles));
    // The new buttons start out enabled and the count may have reached the limit, so the enabled
    // states are worked out again.
    render();
}

// Sets visibility and enabled state from the controller's phase and the page's own lists. It
// changes no form data, so it can be run after any change, and it must run whenever one of its
// inputs changes.
void LessonPlanFormScreen::render() {
    const LessonPlanComposeController& c = *m_controller;
    const bool saving = c.phase() == LessonPlanComposePhase::Saving;
    const bool partial = c.phase() == LessonPlanComposePhase::Partial;
    m_progress->setVisible(saving);
    m_banner->setVisible(c.message().has_value());
    if (c.message()) {
        m_banner->setText(*c.message());
        // In the partial phase the plan is already stored, so the banner uses notice colours;
        // other messages appear as errors.
        if (partial) {
            m_banner->setColors(PaletteColors::kNoticeText, PaletteColors::kNoticeFill);
        } else {
            m_banner->setColors(PaletteColors::kDanger, PaletteColors::kDangerNoteFill);
        }
    }
    // The header is locked during a save and stays locked once the plan is uploaded, because a
    // retry then sends only the missing extras and edits here would have no effect.
    m_setup->setEnabled(!saving && !c.planUploaded());
    // Disabling alone is not the only cue, the section is also faded. The effect is created once
    // and kept, as render() runs many times.
    if (c.planUploaded() && !m_setup->graphicsEffect()) {
        auto* dim = new QGraphicsOpacityEffect(m_setup);
        dim->setOpacity(0.6);
        m_setup->setGraphicsEffect(dim);
    }
    m_step1->setVisible(!c.planUploaded());
    m_templateButton->setEnabled(!saving);
    m_chooseDocument->setEnabled(!saving);
    // While the plan file uploads, the spinner takes the place of the Remove button on its card.
    m_documentSpinner->setVisible(c.uploadingPlan());
    m_removeDocument->setVisible(!c.uploadingPlan());
    m_removeDocument->setEnabled(!saving);
    for (Button* remove : std::as_const(m_extraRemoves)) {
        remove->setEnabled(!saving);
    }
    m_addFiles->setEnabled(!saving && m_extras.size() < LessonPlanAttachmentRules::maxExtraFiles);
    // Exactly one set of actions is visible: draft and submit normally, retry and finish later
    // after a partial save.
    m_saveActions->setVisible(!partial);
    m_partialActions->setVisible(partial);
    m_draft->setEnabled(!saving);
    m_submit->setEnabled(!saving);
    m_retry->setEnabled(!saving);
    m_finishLater->setEnabled(!saving);
    // The page frame stays enabled during a save; leaving is refused in goBack() instead.
    m_scaffold->setEnabled(true);
}

// Opens a template filled with the header fields. It needs the same complete header as a save, but
// no document yet.
QCoro::Task<> LessonPlanFormScreen::downloadTemplate() {
    if (!validate()) {
        co_return;
    }
    if (!m_start || !m_end) {
        showMessage(u"Choose the start and end dates."_s);
        co_return;
    }
    const QString session = m_session->text().trimmed();
    if (session.isEmpty()) {
        showMessage(u"Type the session (e.g. 2025/2026)."_s);
        co_return;
    }
    // Both names can be dereferenced because validate() returned true. The request is filled by
    // position, with the period after the dates, while the upload input in save() puts it straight
    // after the week.
    QCoro::Task<> opening = openLessonPlanTemplate(
        this, &m_container,
        LessonPlanTemplateRequest{*m_className, *m_subject, m_term, session, m_week, lessonPlanDayText(*m_start),
                                  lessonPlanDayText(*m_end), m_period, m_periods->text()});
    co_await opening;
}

// Checks the form, hands it to the controller and waits for the result. On full success it reports
// and closes; otherwise the page stays open, with the controller's message in the banner. Retry
// also comes through here.
QCoro::Task<> LessonPlanFormScreen::save(bool submit) {
    // Testing the phase keeps a second call from starting another upload while one is running,
    // even if it does not come from a button.
    if (m_controller->phase() == LessonPlanComposePhase::Saving || !validate()) {
        co_return;
    }
    const QString session = m_session->text().trimmed();
    const AsyncValue<AuthSession> auth = m_container.read(authSessionProvider);
    // Without a loaded session there is no staff id either, so both cases end in the same message
    // further down.
    const std::optional<qint64> staffId = auth.hasValue() ? auth.value().staffId() : std::nullopt;
    if (!m_start || !m_end) {
        showMessage(u"Choose the start and end dates."_s);
        co_return;
    }
    if (!m_document) {
        showMessage(u"Pick the completed .docx to upload."_s);
        // The choose button has no error text of its own, so the page moves to it to show what is
        // missing.
        focusToMend(m_chooseDocument);
        co_return;
    }
    if (session.isEmpty()) {
        showMessage(u"Type the session (e.g. 2025/2026)."_s);
        co_return;
    }
    if (!staffId) {
        showMessage(u"Your account is not linked to a staff record."_s);
        co_return;
    }
    const QString topic = m_topic->text().trimmed();
    // A blank topic is sent as absent rather than as an empty text.
    const std::optional<QString> titled = topic.isEmpty() ? std::nullopt : std::optional<QString>(topic);
    LessonPlanUploadInput input{*m_className,
                                *m_subject,
                                m_term,
                                session,
                                m_week,
                                m_period,
                                lessonPlanDayText(*m_start),
                                lessonPlanDayText(*m_end),
                                titled,
                                titled,
                                submit};
    // This reference keeps the controller alive through the upload even if the page is destroyed
    // meanwhile.
    std::shared_ptr<LessonPlanComposeController> controller = m_controller;
    QPointer<LessonPlanFormScreen> self(this);
    QCoro::Task<bool> saving =
        LessonPlanComposeController::save(controller, *m_document, m_extras, std::move(input), *staffId);
    const bool stored = co_await saving;
    if (!self) {
        co_return;
    }
    // Runs for failed saves as well, since the plan may be stored although some extras are not.
    // With an id, both the list and that plan's detail are reloaded; if it is only possible that
    // the plan was stored, there is no id and just the list is reloaded.
    if (const std::optional<qint64> planId = controller->planId()) {
        m_container.invalidate(myLessonPlansProvider);
        m_container.invalidate(lessonPlanDetailProvider(*planId));
    } else if (controller->planMayBeStored()) {
        m_container.invalidate(myLessonPlansProvider);
    }
    // Comes before the early return, so that failed extras show their reasons while the page
    // remains open.
    showExtras();
    if (!stored) {
        co_return;
    }
    // The plan keeps the status it was stored with: a retry after a draft's partial save sends no new plan.
    const bool submitted = controller->storedAsSubmitted().value_or(submit);
    // Shown before finish(), because showMessage() looks for its host starting from this widget
    // and finish() takes the page away.
    showMessage(submitted ? u"Lesson plan submitted for approval."_s : u"Lesson plan saved as draft."_s);
    finish(true);
}

// Leaves with false, meaning nothing was completed. During a save it does nothing, and the page
// stays until the phase changes.
void LessonPlanFormScreen::goBack() {
    if (m_controller->phase() == LessonPlanComposePhase::Saving) {
        return;
    }
    finish(false);
}

// Closes the page once. The flag is set before the signal, so a slot that leads back here returns
// at once instead of popping a second page. The signal goes out before the pop, while the page is
// still in place.
void LessonPlanFormScreen::finish(bool result) {
    if (m_closed) {
        return;
    }
    m_closed = true;
    Q_EMIT closed(result);
    popLessonPlanPage(this);
}

}  // namespace zorvi
