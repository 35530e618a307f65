/*
 * Builds and redraws a page for creating exams, uploading their question and essay files, changing
 * their status, deleting them, and uploading practice questions. The build methods create the
 * widgets once; clicks and choices go to the controller, and showState updates the sections from
 * its state. showReferenceData supplies the classes, subjects and term line, showExams supplies
 * m_exams, and each ends in showState once its data has loaded. Actions on an exam look it up
 * through selected() at the moment of the click. Texts typed into the create and practice fields
 * stay in the widgets until a button hands them over.
 */
#include "shells/staff/screens/exams/question_upload_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "core/desktop/desktop_providers.h"
#include "core/format/text_format.h"
#include "core/platform/platform_providers.h"
#include "core/ui/async_pager.h"
#include "core/ui/banner.h"
#include "core/ui/circular_progress.h"
#include "core/ui/divider.h"
#include "core/ui/drop_down.h"
#include "core/ui/icon_label.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/data/subject_providers.h"
#include "shells/staff/screens/exams/exam_page.h"
#include "shells/staff/widgets/staff_button.h"
#include "shells/staff/widgets/staff_button_pair.h"
#include "shells/staff/widgets/staff_field_row.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The first entry of the drop-downs filled by setChoices. It shifts the real choices by one, which
// choiceOf undoes; the two functions have to agree on that offset.
const QString kNothingChosen = u"—"_s;

// Supplies the controller with its services. The dialog, opener and folders are read once, here,
// while the repository is read again on each use. The lambdas capture a copy of the Ref because
// they outlive this call.
std::shared_ptr<ExamAuthoringController> makeExamAuthoringController(Ref& ref) {
    Ref self = ref;
    ExamAuthoringController::Services services;
    services.repository = [self]() mutable -> std::shared_ptr<const StaffRepository> {
        return self.read(staffRepositoryProvider);
    };
    services.dialog = ref.read(fileDialogProvider);
    services.opener = ref.read(fileOpenerProvider);
    services.folders = ref.read(foldersProvider);
    services.examsChanged = [self](std::optional<qint64> questionsOf) mutable {
        // The provider is auto-disposed, so an upload or a status change may report back when the
        // Ref is no longer mounted. Nothing is invalidated then.
        if (!self.mounted()) {
            return;
        }
        self.invalidate(cbtExamsProvider);
        // The exam list is reloaded after each change, the cached questions only when the caller
        // names the exam they belong to.
        if (questionsOf) {
            self.invalidate(cbtExamQuestionsProvider(*questionsOf));
        }
    };
    return std::make_shared<ExamAuthoringController>(std::move(services));
}

QLabel* sectionLabel(const QString& text) {
    QLabel* label = Theme::label(text, TextStyle::TitleMedium);
    label->setWordWrap(true);
    return label;
}

QLabel* centredText(const QString& objectName) {
    QLabel* label = Theme::label({}, TextStyle::BodyLarge);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// A loaded / not loaded marker: a tick with green text, or an empty circle with amber text.
QWidget* loadedChip(const QString& objectName, bool compact) {
    auto* chip = new QWidget;
    chip->setObjectName(objectName);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(compact ? 4 : 8, 2, compact ? 6 : 10, 2);
    row->setSpacing(4);
    auto* icon = new IconLabel(u"check_circle"_s, PaletteColors::kSuccess, compact ? 14 : 18);
    icon->setObjectName(u"chipIcon"_s);
    row->addWidget(icon);
    QLabel* text = Theme::label({}, compact ? TextStyle::LabelSmall : TextStyle::LabelMedium);
    text->setObjectName(u"chipText"_s);
    row->addWidget(text);
    return chip;
}

// The chip has to come from loadedChip, because the icon and the text are found by the object
// names given there. Updating them in place lets showState call this on each redraw without
// building a new chip.
void setLoadedChip(QWidget* chip, const QString& text, bool loaded) {
    const QColor color = loaded ? PaletteColors::kSuccess : PaletteColors::kCaution;
    auto* icon = chip->findChild<IconLabel*>(u"chipIcon"_s);
    icon->setIconName(loaded ? u"check_circle"_s : u"radio_button_unchecked"_s);
    icon->setColor(color);
    auto* label = chip->findChild<QLabel*>(u"chipText"_s);
    label->setText(text);
    // QLabel draws its text in the WindowText colour. The palette is copied, changed and set back
    // so that its other colours stay as the theme made them.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// An exam with 25 questions gives "25 questions loaded".
QString questionsChipText(const CbtExam& exam) {
    return exam.hasQuestions() ? QString::number(exam.cbtQuestionCount) + u" questions loaded"_s
                               : u"No questions loaded"_s;
}

QString essayChipText(const CbtExam& exam) {
    return exam.hasEssayPaper() ? u"Essay loaded"_s : u"No essay loaded"_s;
}

QString yesNo(bool value) {
    return value ? u"Yes"_s : u"No"_s;
}

// Items "—" and the choices; the current choice kept when it is still offered.
void setChoices(DropDown* drop, const QStringList& choices, const std::optional<QString>& chosen) {
    const QStringList items = QStringList{kNothingChosen} + choices;
    // The blocker sits on the inner combo box, where the signals start, so filling the list during
    // a redraw is not reported as a choice.
    const QSignalBlocker block(drop->comboBox());
    if (drop->items() != items) {
        drop->setItems(items);
    }
    // The choice at position 2 becomes entry 3. No choice, or one that is no longer offered, gives
    // -1 and so entry 0; only the display falls back to "—", the controller's state is not touched
    // here.
    const qsizetype index = chosen ? choices.indexOf(*chosen) : -1;
    drop->setCurrentIndex(index < 0 ? 0 : int(index) + 1);
}

// The reverse of setChoices. With four choices, entry 4 gives choices.at(3), while entry 0 ("—")
// and anything from 5 up give nullopt.
std::optional<QString> choiceOf(int index, const QStringList& choices) {
    return index >= 1 && index <= choices.size() ? std::optional<QString>(choices.at(index - 1)) : std::nullopt;
}

}  // namespace

const ControllerProvider<ExamAuthoringController> examAuthoringControllerProvider(&makeExamAuthoringController,
                                                                                  Lifetime::AutoDispose);

// Builds the widget tree, then subscribes, then draws. The callbacks write to widgets from the
// build methods, so the subscriptions have to come last.
QuestionUploadScreen::QuestionUploadScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"QuestionUploadScreen"_s);
    m_scaffold = examPageScaffold(this, u"Question Upload"_s, [this] { return refresh(); });

    // This pager depends on the classes, subjects and settings and covers the whole page. The exam
    // list has its own pager inside buildExamPart, so an exam list that fails to load leaves the
    // create section usable.
    m_pager = new AsyncPager;
    m_referenceError = centredText(u"referenceError"_s);
    m_pager->setFailurePage(m_referenceError,
                            [this](const QString& message, bool) { m_referenceError->setText(message); });
    QVBoxLayout* list = nullptr;
    QWidget* content = examColumn(&list, 16);
    list->setContentsMargins(staffPagePadding());
    list->addWidget(buildCreateSection());
    list->addWidget(new Divider);
    list->addWidget(buildExamPart());
    m_pageMessage = new Banner(Banner::Kind::Success, {});
    m_pageMessage->setObjectName(u"pageMessage"_s);
    list->addWidget(m_pageMessage);
    m_pageError = new Banner(Banner::Kind::Error, {});
    m_pageError->setObjectName(u"pageError"_s);
    list->addWidget(m_pageError);
    list->addStretch(1);
    m_pager->setContent(pageScrollArea(content));
    m_scaffold->setBody(m_pager);

    // The callbacks ignore the value passed in and let the show methods read the providers again.
    // The three reference providers share one method because the page needs all of them before it
    // can show its content.
    m_subscriptions.push_back(m_container.listen(
        examAuthoringControllerProvider, [this](const ExamAuthoringState&) { showState(); }, false));
    m_subscriptions.push_back(m_container.listen(
        staffClassesProvider, [this](const AsyncValue<QStringList>&) { showReferenceData(); }, false));
    m_subscriptions.push_back(m_container.listen(
        staffSubjectsProvider, [this](const AsyncValue<QList<Subject>>&) { showReferenceData(); }, false));
    m_subscriptions.push_back(m_container.listen(
        staffSettingsProvider, [this](const AsyncValue<Json>&) { showReferenceData(); }, false));
    m_subscriptions.push_back(m_container.listen(
        cbtExamsProvider, [this](const AsyncValue<QList<CbtExam>>&) { showExams(); }, false));
    showReferenceData();
    showExams();
    // The two calls before return early while their data is loading, so this one makes sure that
    // banners, buttons and hidden sections match the state from the start.
    showState();
}

QuestionUploadScreen::~QuestionUploadScreen() = default;

std::shared_ptr<ExamAuthoringController> QuestionUploadScreen::controller() const {
    return m_container.read(examAuthoringControllerProvider.controller());
}

// Builds the form for a new draft exam. The drop-down choices live in the controller's state,
// while the five texts live only in m_createFields and are read when the button is clicked.
QWidget* QuestionUploadScreen::buildCreateSection() {
    QVBoxLayout* layout = nullptr;
    QWidget* section = examColumn(&layout, 10);
    section->setObjectName(u"createSection"_s);
    layout->addWidget(sectionLabel(u"1. Create exam (draft)"_s));
    m_termLine = examHelpText({});
    m_termLine->setObjectName(u"termLine"_s);
    layout->addWidget(m_termLine);

    m_createSubject = new DropDown(u"Subject"_s);
    m_createSubject->setObjectName(u"createSubject"_s);
    connect(m_createSubject, &DropDown::activated, this,
            [this](int index, const QString&) { controller()->setCreateSubject(choiceOf(index, m_subjects)); });
    layout->addWidget(m_createSubject);
    m_createClass = new DropDown(u"Class"_s);
    m_createClass->setObjectName(u"createClass"_s);
    connect(m_createClass, &DropDown::activated, this,
            [this](int index, const QString&) { controller()->setCreateClass(choiceOf(index, m_classes)); });
    layout->addWidget(m_createClass);

    // The default shares add up to the default total: 40 + 20 = 60. This list and the names below
    // are matched by position, and the same order is used when the texts are passed to createExam,
    // so a field has to be moved in all three places.
    const QList<std::pair<QString, QString>> fields = {{u"Duration (min)"_s, u"60"_s},
                                                       {u"Total"_s, u"60"_s},
                                                       {u"CBT share"_s, u"40"_s},
                                                       {u"Essay share"_s, u"20"_s},
                                                       {u"Essay max"_s, u"40"_s}};
    const QStringList names = {u"createDuration"_s, u"createTotal"_s, u"createCbtShare"_s, u"createEssayShare"_s,
                               u"createEssayMax"_s};
    for (qsizetype i = 0; i < fields.size(); ++i) {
        auto* field = new TextField(fields[i].first);
        field->setObjectName(names[i]);
        field->setText(fields[i].second);
        m_createFields.append(field);
    }
    layout->addWidget(new StaffFieldRow({m_createFields[0], m_createFields[1]}));
    layout->addWidget(new StaffFieldRow({m_createFields[2], m_createFields[3], m_createFields[4]}));

    m_create = new StaffButton(u"Create Exam"_s, u"add"_s, true);
    m_create->setObjectName(u"createExam"_s);
    connect(m_create, &QPushButton::clicked, this, [this] {
        // The texts are passed as typed, without parsing them here, together with the term and
        // session from the settings.
        controller()->createExam({m_createFields[0]->text(), m_createFields[1]->text(), m_createFields[2]->text(),
                                  m_createFields[3]->text(), m_createFields[4]->text()},
                                 current());
        // Refused at once for a choice not made: the focus goes to it.
        const ExamAuthoringState& s = controller()->state();
        // If the subject is set, the class must be the missing choice; if both are missing, the
        // subject gets the focus first. An error with both choices made leaves the focus where it
        // is.
        if (!s.creating && s.createError && (!s.createSubject || !s.createClass)) {
            focusToMend(s.createSubject ? m_createClass : m_createSubject);
        }
    });
    layout->addWidget(m_create);
    m_createError = new Banner(Banner::Kind::Error, {});
    m_createError->setObjectName(u"createError"_s);
    layout->addWidget(m_createError);
    m_createSuccess = new Banner(Banner::Kind::Success, {});
    m_createSuccess->setObjectName(u"createSuccess"_s);
    layout->addWidget(m_createSuccess);
    return section;
}

// Puts everything below the create section into one pager that follows the exam list. That
// includes the practice section, so it too is replaced by the loading or failure page until the
// exams have loaded.
QWidget* QuestionUploadScreen::buildExamPart() {
    m_examsPager = new AsyncPager;
    m_examsPager->setObjectName(u"examsPager"_s);
    m_examsPager->setSizedToPage(true);
    m_examsError = centredText(u"examsError"_s);
    m_examsPager->setFailurePage(m_examsError,
                                 [this](const QString& message, bool) { m_examsError->setText(message); });

    QVBoxLayout* layout = nullptr;
    QWidget* part = examColumn(&layout, 16);
    layout->addWidget(sectionLabel(u"2. Select exam"_s));
    m_noExams = examHelpText(u"No exams yet. Create one above, or upload standalone practice questions below."_s);
    m_noExams->setObjectName(u"noExams"_s);
    layout->addWidget(m_noExams);

    QVBoxLayout* sections = nullptr;
    // Everything that needs a selected exam goes in here, so showState can hide it in one step.
    // The practice section is added outside it and stays available when there are no exams.
    m_examSections = examColumn(&sections, 16);
    m_examSections->setObjectName(u"examSections"_s);
    m_examDrop = new DropDown(u"Exam"_s);
    m_examDrop->setObjectName(u"examDrop"_s);
    showExamEntriesOnTwoLines(m_examDrop, true);
    connect(m_examDrop, &DropDown::activated, this, [this](int index, const QString&) {
        // There is no "—" entry in this list, so the index applies to m_exams directly. The check
        // rejects -1 and positions past the end.
        if (index >= 0 && index < m_exams.size()) {
            controller()->selectExam(m_exams.at(index).id);
        }
    });
    sections->addWidget(m_examDrop);
    // Only the layout is kept. showSelectedExam empties it and puts in a new summary box when the
    // exam changes.
    QWidget* summary = examColumn(&m_summaryHost, 0);
    summary->setObjectName(u"examSummaryHost"_s);
    sections->addWidget(summary);
    m_draftNote = new Banner(u"info"_s, u"Only draft exams can be edited. Uploads are disabled."_s,
                             PaletteColors::kAmberText, PaletteColors::kAmberFill);
    m_draftNote->setObjectName(u"draftNote"_s);
    sections->addWidget(m_draftNote);
    sections->addWidget(new Divider);
    sections->addWidget(buildQuestionsSection());
    sections->addWidget(new Divider);
    sections->addWidget(buildEssaySection());
    sections->addWidget(new Divider);
    sections->addWidget(buildStatusSection());
    sections->addWidget(new Divider);
    sections->addWidget(buildEssayVisibilitySection());
    sections->addWidget(new Divider);
    sections->addWidget(buildDeleteSection());
    layout->addWidget(m_examSections);
    layout->addWidget(new Divider);
    layout->addWidget(buildPracticeSection());
    m_examsPager->setContent(part);
    return m_examsPager;
}

// The chip and the upload button are kept as members because showState updates them for each exam.
// The button is enabled only while ExamStatusControls permits uploads and no question upload is
// running.
QWidget* QuestionUploadScreen::buildQuestionsSection() {
    QVBoxLayout* layout = nullptr;
    QWidget* section = examColumn(&layout, 10);
    section->setObjectName(u"questionsSection"_s);
    auto* heading = new QHBoxLayout;
    heading->addWidget(sectionLabel(u"3. Upload CBT questions"_s), 1);
    m_questionsChip = loadedChip(u"questionsChip"_s, false);
    heading->addWidget(m_questionsChip);
    layout->addLayout(heading);
    layout->addWidget(
        examHelpText(u"A Word .docx with a table: Question No., Question Text, Option A–D, Correct Answer (A/B/C/D). "
                     u"Images in cells are extracted automatically."_s));
    m_templateButton = new StaffButton(u"Download Word template"_s, u"download"_s, false);
    m_templateButton->setObjectName(u"downloadTemplate"_s);
    connect(m_templateButton, &QPushButton::clicked, this, [this] { controller()->downloadTemplate(); });
    layout->addWidget(m_templateButton);
    m_uploadQuestions = new StaffButton(u"Choose .docx and upload"_s, u"upload_file"_s, true);
    m_uploadQuestions->setObjectName(u"uploadQuestions"_s);
    connect(m_uploadQuestions, &QPushButton::clicked, this, [this] {
        // The exam is looked up at the click, not when the section is built, because the selection
        // and the list both change during the life of the page.
        if (const std::optional<CbtExam> exam = selected()) {
            controller()->uploadQuestions(exam->id);
        }
    });
    layout->addWidget(m_uploadQuestions);
    return section;
}

// Follows the pattern of the questions section, with its own chip and its own busy flag, so an
// essay upload does not disable the question upload.
QWidget* QuestionUploadScreen::buildEssaySection() {
    QVBoxLayout* layout = nullptr;
    QWidget* section = examColumn(&layout, 10);
    section->setObjectName(u"essaySection"_s);
    auto* heading = new QHBoxLayout;
    heading->addWidget(sectionLabel(u"4. Upload essay paper"_s), 1);
    m_essayChip = loadedChip(u"essayChip"_s, false);
    heading->addWidget(m_essayChip);
    layout->addLayout(heading);
    layout->addWidget(examHelpText(
        u"A PDF. It is rasterized into page images and shown to students exactly as it looks. .pdf only."_s));
    m_uploadEssay = new StaffButton(u"Choose .pdf and upload"_s, u"picture_as_pdf"_s, true);
    m_uploadEssay->setObjectName(u"uploadEssay"_s);
    connect(m_uploadEssay, &QPushButton::clicked, this, [this] {
        if (const std::optional<CbtExam> exam = selected()) {
            controller()->uploadEssay(exam->id);
        }
    });
    layout->addWidget(m_uploadEssay);
    return section;
}

// Builds the upload for questions that belong to no exam. The subject and class are separate from
// those of the create section, so choosing one here does not alter the other form.
QWidget* QuestionUploadScreen::buildPracticeSection() {
    QVBoxLayout* layout = nullptr;
    QWidget* section = examColumn(&layout, 10);
    section->setObjectName(u"practiceSection"_s);
    layout->addWidget(sectionLabel(u"Upload standalone practice questions"_s));
    layout->addWidget(
        examHelpText(u"Not linked to any exam. Students in the chosen class can practice them any number of times."_s));
    m_practiceSubject = new DropDown(u"Subject"_s);
    m_practiceSubject->setObjectName(u"practiceSubject"_s);
    connect(m_practiceSubject, &DropDown::activated, this,
            [this](int index, const QString&) { controller()->setPracticeSubject(choiceOf(index, m_subjects)); });
    layout->addWidget(m_practiceSubject);
    m_practiceClass = new DropDown(u"Class"_s);
    m_practiceClass->setObjectName(u"practiceClass"_s);
    connect(m_practiceClass, &DropDown::activated, this,
            [this](int index, const QString&) { controller()->setPracticeClass(choiceOf(index, m_classes)); });
    layout->addWidget(m_practiceClass);
    auto* duration = new TextField(u"Duration (min)"_s);
    duration->setObjectName(u"practiceDuration"_s);
    // Only the duration starts with a value. Term and session start blank, and showReferenceData
    // puts the current ones in as hints.
    duration->setText(u"60"_s);
    auto* term = new TextField(u"Term"_s);
    term->setObjectName(u"practiceTerm"_s);
    auto* session = new TextField(u"Session"_s);
    session->setObjectName(u"practiceSession"_s);
    // The order is relied on in two places: the upload passes the texts as duration, term,
    // session, and showReferenceData sets the hints on positions 1 and 2.
    m_practiceFields = {duration, term, session};
    layout->addWidget(new StaffFieldRow({duration, term, session}));
    m_practiceTemplate = new StaffButton(u"Download Word template"_s, u"download"_s, false);
    m_practiceTemplate->setObjectName(u"practiceTemplate"_s);
    // The same request as the template button in the questions section, so showState disables both
    // while one download is running.
    connect(m_practiceTemplate, &QPushButton::clicked, this, [this] { controller()->downloadTemplate(); });
    layout->addWidget(m_practiceTemplate);
    m_uploadPractice = new StaffButton(u"Choose .docx and upload standalone"_s, u"upload_file"_s, true);
    m_uploadPractice->setObjectName(u"uploadPractice"_s);
    connect(m_uploadPractice, &QPushButton::clicked, this, [this] {
        // current() goes along with the typed texts, so the controller has the term and session
        // from the settings at hand even when those two fields are blank.
        controller()->uploadPractice(
            {m_practiceFields[0]->text(), m_practiceFields[1]->text(), m_practiceFields[2]->text()}, current());
        // Without both choices nothing is asked for (no file dialog): the focus goes to the choice to make.
        const ExamAuthoringState& s = controller()->state();
        // As in the create section, the subject is dealt with first when both choices are missing.
        // An upload that has started leaves the focus alone.
        if (!s.uploadingPractice && (!s.practiceSubject || !s.practiceClass)) {
            focusToMend(s.practiceSubject ? m_practiceClass : m_practiceSubject);
        }
    });
    layout->addWidget(m_uploadPractice);
    return section;
}

// Builds the three status buttons. They are created for every exam, and showState enables only the
// moves that the exam's present status allows.
QWidget* QuestionUploadScreen::buildStatusSection() {
    QVBoxLayout* layout = nullptr;
    QWidget* section = examColumn(&layout, 10);
    section->setObjectName(u"statusSection"_s);
    layout->addWidget(sectionLabel(u"5. Publish / close / reopen"_s));
    m_publish = new StaffButton(u"Publish"_s, u"launch"_s, true);
    m_publish->setObjectName(u"publishExam"_s);
    m_close = new StaffButton(u"Close"_s, u"lock"_s, false);
    m_close->setObjectName(u"closeExam"_s);
    layout->addWidget(new StaffButtonPair(m_publish, m_close));
    m_reopen = new StaffButton(u"Reopen for editing"_s, u"undo"_s, false);
    m_reopen->setObjectName(u"reopenExam"_s);
    layout->addWidget(m_reopen);
    layout->addWidget(examHelpText(
        u"Reopening discards any in-progress attempts. It is blocked if any student has already submitted."_s));
    // The three buttons differ only in the move they ask for. The lambda is a local variable, so
    // each connection captures a copy of it; a reference would dangle once this method returns.
    const auto change = [this](ExamStatusChange move) {
        if (const std::optional<CbtExam> exam = selected()) {
            controller()->changeStatus(exam->id, move);
        }
    };
    connect(m_publish, &QPushButton::clicked, this, [change] { change(ExamStatusChange::Publish); });
    connect(m_close, &QPushButton::clicked, this, [change] { change(ExamStatusChange::Close); });
    connect(m_reopen, &QPushButton::clicked, this, [change] { change(ExamStatusChange::Reopen); });
    return section;
}

QWidget* QuestionUploadScreen::buildEssayVisibilitySection() {
    QVBoxLayout* layout = nullptr;
    QWidget* section = examColumn(&layout, 10);
    section->setObjectName(u"essayVisibilitySection"_s);
    layout->addWidget(sectionLabel(u"6. Essay visibility"_s));
    layout->addWidget(
        examHelpText(u"Turn the essay paper on or off for students without changing the exam’s publish "
                     u"state. Useful when the CBT should run now and the essay later."_s));
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_essaySwitchTitle = Theme::label({}, TextStyle::BodyLarge);
    m_essaySwitchTitle->setObjectName(u"essaySwitchTitle"_s);
    m_essaySwitchTitle->setWordWrap(true);
    texts->addWidget(m_essaySwitchTitle);
    m_essaySwitchSubtitle = Theme::label({}, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    m_essaySwitchSubtitle->setObjectName(u"essaySwitchSubtitle"_s);
    texts->addWidget(m_essaySwitchSubtitle);
    row->addLayout(texts, 1);
    m_essaySwitch = new QCheckBox;
    m_essaySwitch->setObjectName(u"essaySwitch"_s);
    // The checkbox has no text of its own and its title is a separate label, so assistive tools
    // need this name to announce it.
    m_essaySwitch->setAccessibleName(u"Essay paper is visible to students"_s);
    // The switch shows the server's flag; a click asks for the change and the reloaded list moves it.
    connect(m_essaySwitch, &QCheckBox::clicked, this, [this] {
        if (const std::optional<CbtExam> exam = selected()) {
            // Qt has already flipped the box by the time clicked arrives, so it is set back. With
            // the flag on, a click unticks the box, setChecked(true) ticks it again, and the box
            // changes only when the exam comes back with a new flag. toggleEssay receives the exam
            // with its old flag.
            const QSignalBlocker block(m_essaySwitch);
            m_essaySwitch->setChecked(exam->essayEnabled);
            controller()->toggleEssay(*exam);
        }
    });
    row->addWidget(m_essaySwitch, 0, Qt::AlignVCenter);
    layout->addLayout(row);
    return section;
}

// Builds the button and the confirmation box that takes its place. showState shows one of the two,
// depending on state.confirmingDelete, so asking and deleting are separate clicks.
QWidget* QuestionUploadScreen::buildDeleteSection() {
    QVBoxLayout* layout = nullptr;
    QWidget* section = examColumn(&layout, 10);
    section->setObjectName(u"deleteSection"_s);
    layout->addWidget(sectionLabel(u"7. Delete exam"_s));
    layout->addWidget(examHelpText(
        u"Permanently removes the exam, its questions, its essay paper, every student attempt, and every image "
        u"extracted from the question upload. If any student had a graded attempt, their exam score in Results is "
        u"zeroed and their final score is recomputed from the remaining CA columns. This cannot be undone."_s));
    m_deleteButton = new StaffButton(u"Delete this exam"_s, u"delete"_s, false);
    m_deleteButton->setObjectName(u"deleteExam"_s);
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { controller()->askDelete(); });
    layout->addWidget(m_deleteButton);

    auto* box = new QFrame;
    box->setObjectName(u"deleteBox"_s);
    // The #deleteBox selector limits the border to this frame. QLabel is also a QFrame, so a
    // general rule would draw a border around each label inside.
    box->setStyleSheet(u"QFrame#deleteBox { border: 1px solid %1; border-radius: 8px; background: %2; }"_s.arg(
        PaletteColors::kDanger.name(), PaletteColors::kDangerFill.name()));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 12, 12, 12);
    boxLayout->setSpacing(8);
    QLabel* heading = Theme::label(u"Delete this exam permanently?"_s, TextStyle::TitleSmall, PaletteColors::kDanger);
    boxLayout->addWidget(heading);
    // Left empty here; showState writes the exam's name and contents into it on each redraw.
    m_deleteSummary = Theme::label({}, TextStyle::BodyMedium);
    m_deleteSummary->setObjectName(u"deleteSummary"_s);
    m_deleteSummary->setWordWrap(true);
    boxLayout->addWidget(m_deleteSummary);
    m_confirmDelete = new StaffButton(u"Yes, delete"_s, u"delete_forever"_s, true);
    m_confirmDelete->setObjectName(u"confirmDelete"_s);
    m_cancelDelete = new StaffButton(u"Cancel"_s, {}, false);
    m_cancelDelete->setObjectName(u"cancelDelete"_s);
    boxLayout->addWidget(new StaffButtonPair(m_confirmDelete, m_cancelDelete));
    connect(m_confirmDelete, &QPushButton::clicked, this, [this] {
        // The exam selected at this moment, whichever one the box was opened for.
        if (const std::optional<CbtExam> exam = selected()) {
            controller()->deleteExam(exam->id);
        }
    });
    connect(m_cancelDelete, &QPushButton::clicked, this, [this] { controller()->cancelDelete(); });
    m_deleteBox = box;
    layout->addWidget(box);
    return section;
}

// Until the settings have a value an empty JSON object is used in their place, so callers get an
// ExamTermSession in either case and need no check of their own.
ExamTermSession QuestionUploadScreen::current() const {
    const AsyncValue<Json> settings = m_container.read(staffSettingsProvider);
    return ExamTermSession::fromSettings(settings.hasValue() ? settings.value() : Json::object());
}

// Uses the same lookup over the same list as showState, so a click acts on the exam the page is
// showing. It gives a copy, which stays valid when m_exams is replaced.
std::optional<CbtExam> QuestionUploadScreen::selected() const {
    return ExamAuthoringController::selectedExam(m_exams, controller()->state().selectedExamId);
}

// Shows the page once the classes, subjects and settings all have a value. During a reload that
// keeps the earlier value the content stays up, because only a missing value switches the pager
// away.
void QuestionUploadScreen::showReferenceData() {
    const AsyncValue<QStringList> classes = m_container.read(staffClassesProvider);
    const AsyncValue<QList<Subject>> subjects = m_container.read(staffSubjectsProvider);
    const AsyncValue<Json> settings = m_container.read(staffSettingsProvider);
    // Classes, then subjects, then settings: the first that has not loaded decides what the page shows.
    if (!classes.hasValue()) {
        m_pager->show(classes);
        return;
    }
    if (!subjects.hasValue()) {
        m_pager->show(subjects);
        return;
    }
    if (!settings.hasValue()) {
        m_pager->show(settings);
        return;
    }
    m_classes = classes.value();
    // Rebuilt in the order the subjects arrive. Positions in this list are what choiceOf uses to
    // turn a drop-down entry back into a name, so the list and the entries have to be renewed
    // together; the showState call below does the second part.
    m_subjects.clear();
    for (const Subject& subject : subjects.value()) {
        m_subjects.append(subject.subjectName);
    }
    const ExamTermSession now = ExamTermSession::fromSettings(settings.value());
    // With the term "First" and no session set the line reads "Term/session are auto-filled: First
    // (not set)".
    m_termLine->setText(u"Term/session are auto-filled: "_s + now.term + u' ' +
                        (now.session.isEmpty() ? u"(not set)"_s : now.session));
    // Hints only: they do not become the text of the field, so nothing the user typed is
    // overwritten when the settings are reloaded.
    m_practiceFields[1]->setHint(now.term);
    m_practiceFields[2]->setHint(now.session);
    m_pager->showContent();
    // New classes or subjects do not change the controller's state, so its listener would not
    // redraw the drop-downs.
    showState();
}

// Takes over the loaded exams and refills the drop-down. While there is no value it returns before
// touching m_exams, so the previous list stays in place for selected().
void QuestionUploadScreen::showExams() {
    const AsyncValue<QList<CbtExam>> exams = m_container.read(cbtExamsProvider);
    if (!exams.hasValue()) {
        m_examsPager->show(exams);
        return;
    }
    m_exams = exams.value();
    QStringList labels;
    for (const CbtExam& exam : m_exams) {
        labels.append(exam.dropdownLabel());
    }
    // The entries are replaced only when a label differs, so a reload without visible changes does
    // not disturb the drop-down.
    if (m_examDrop->items() != labels) {
        m_examDrop->setItems(labels);
    }
    // Written on every load and not only with new labels, so the flags follow the exams even when
    // the labels stay the same. It has to come after setItems, because the data belongs to the
    // items that exist now.
    for (qsizetype i = 0; i < m_exams.size(); ++i) {
        m_examDrop->comboBox()->setItemData(int(i), m_exams.at(i).hasQuestions(), kExamHasQuestionsRole);
        m_examDrop->comboBox()->setItemData(int(i), m_exams.at(i).hasEssayPaper(), kExamHasEssayRole);
    }
    m_examsPager->showContent();
    // The selected exam may have changed or gone with the new list, and this updates the sections,
    // chips and buttons that depend on it.
    showState();
}

// Replaces the summary box under the exam drop-down; nullopt just empties it. showState calls this
// when the exam differs from the one last drawn, so the box is not rebuilt on each change of
// state.
void QuestionUploadScreen::showSelectedExam(const std::optional<CbtExam>& exam) {
    // takeAt hands the item over to the caller, and deleting a layout item does not delete its
    // widget, so both are deleted. The widget goes first because it is reached through the item.
    while (QLayoutItem* item = m_summaryHost->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!exam) {
        return;
    }
    auto* box = new QFrame;
    box->setObjectName(u"examSummary"_s);
    box->setStyleSheet(u"QFrame#examSummary { border: 1px solid %1; border-radius: 8px; }"_s.arg(
        Theme::colors().outlineVariant.name()));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    auto* chips = new QHBoxLayout;
    // These chips belong to the summary and are made anew with it. The ones beside the section
    // headings are separate widgets that showState updates in place.
    QWidget* questions = loadedChip(u"summaryQuestionsChip"_s, false);
    setLoadedChip(questions, questionsChipText(*exam), exam->hasQuestions());
    chips->addWidget(questions);
    QWidget* essay = loadedChip(u"summaryEssayChip"_s, false);
    setLoadedChip(essay, essayChipText(*exam), exam->hasEssayPaper());
    chips->addWidget(essay);
    chips->addStretch(1);
    layout->addLayout(chips);
    const QList<std::pair<QString, QString>> figures = {{u"Status"_s, exam->status},
                                                        {u"Questions"_s, QString::number(exam->cbtQuestionCount)},
                                                        {u"Essay on file"_s, yesNo(exam->hasEssayPaper())},
                                                        {u"Essay visible to students"_s, yesNo(exam->essayEnabled)},
                                                        {u"Total obtainable"_s, examRealText(exam->totalObtainable)},
                                                        {u"CBT share"_s, examRealText(exam->cbtShare)},
                                                        {u"Essay share"_s, examRealText(exam->essayShare)},
                                                        {u"Essay max"_s, examRealText(exam->essayMax)}};
    QList<QWidget*> cells;
    // Each figure becomes a small column with the caption above the value; the value's object name
    // carries the caption, for example "figure:Status".
    for (const auto& [label, value] : figures) {
        QVBoxLayout* cellLayout = nullptr;
        QWidget* cell = examColumn(&cellLayout, 2);
        cellLayout->addWidget(Theme::label(label, TextStyle::LabelSmall, Theme::colors().onSurfaceVariant));
        QLabel* text = Theme::label(value, TextStyle::BodyMedium);
        text->setObjectName(u"figure:"_s + label);
        cellLayout->addWidget(text);
        cells.append(cell);
    }
    layout->addWidget(new StaffFieldRow(cells, 130, 12));
    m_summaryHost->addWidget(box);
}

// Brings the widgets in line with one copied snapshot of the state. It runs after a change in the
// controller and at the end of showReferenceData and showExams, so it also has to work while the
// lists are still empty.
void QuestionUploadScreen::showState() {
    const ExamAuthoringState state = controller()->state();

    setChoices(m_createSubject, m_subjects, state.createSubject);
    setChoices(m_createClass, m_classes, state.createClass);
    m_createSubject->setEnabled(!state.creating);
    m_createClass->setEnabled(!state.creating);
    // Only the enabled flag is set. The typed texts are not part of the state, so a redraw leaves
    // them alone.
    for (TextField* field : m_createFields) {
        field->setEnabled(!state.creating);
    }
    m_create->setBusy(state.creating);
    m_create->setEnabled(!state.creating);
    m_createError->setVisible(state.createError.has_value());
    m_createError->setText(state.createError.value_or(QString()));
    m_createSuccess->setVisible(state.createSuccess.has_value());
    m_createSuccess->setText(state.createSuccess.value_or(QString()));

    // Looked up through the snapshot's id, so the rest of the method describes one exam even if
    // the controller's state moves on.
    const std::optional<CbtExam> exam = ExamAuthoringController::selectedExam(m_exams, state.selectedExamId);
    m_noExams->setVisible(!exam);
    m_examSections->setVisible(exam.has_value());
    if (exam) {
        const QSignalBlocker block(m_examDrop->comboBox());
        // The exam is a copy, so its position in the list has to be searched for by comparison.
        m_examDrop->setCurrentIndex(int(m_exams.indexOf(*exam)));
        // Compared as a whole rather than by id, so a reloaded exam that differs gets a new
        // summary, while a change that only concerns busy flags keeps the present one.
        if (m_shownExam != exam) {
            showSelectedExam(exam);
        }
        m_draftNote->setVisible(!exam->isDraft());
        setLoadedChip(m_questionsChip, questionsChipText(*exam), exam->hasQuestions());
        setLoadedChip(m_essayChip, essayChipText(*exam), exam->hasEssayPaper());
        // What the exam's status allows comes from this one object. Each button below also needs
        // its own operation to be idle, so both conditions have to hold before it is enabled.
        const ExamStatusControls controls = ExamStatusControls::forExam(*exam);
        m_uploadQuestions->setBusy(state.uploadingQuestions);
        m_uploadQuestions->setEnabled(!state.uploadingQuestions && controls.uploads);
        m_uploadEssay->setBusy(state.uploadingEssay);
        m_uploadEssay->setEnabled(!state.uploadingEssay && controls.uploads);

        // Publish shows the busy look for all three moves, whichever was asked for; Close and
        // Reopen are only disabled meanwhile.
        m_publish->setBusy(state.changingStatus);
        m_publish->setEnabled(!state.changingStatus && controls.publish);
        m_close->setEnabled(!state.changingStatus && controls.close);
        m_reopen->setEnabled(!state.changingStatus && controls.reopen);

        {
            const QSignalBlocker block(m_essaySwitch);
            m_essaySwitch->setChecked(exam->essayEnabled);
        }
        m_essaySwitch->setEnabled(!state.togglingEssay);
        m_essaySwitchTitle->setText(exam->essayEnabled ? u"Essay paper is visible to students"_s
                                                       : u"Essay paper is hidden from students"_s);
        m_essaySwitchSubtitle->setText(exam->hasEssayPaper() ? u"Essay uploaded."_s
                                                             : u"No essay paper uploaded yet."_s);

        // Both values are read before the visibility changes below. Showing the box makes isHidden
        // false, and hiding the button takes its focus away, so afterwards neither could be told.
        // The page then scrolls only when the box opens, not on later redraws while it is open.
        const bool deleteBoxOpens = state.confirmingDelete && m_deleteBox->isHidden();
        const bool deleteButtonHadFocus = m_deleteButton->hasFocus();
        m_deleteButton->setVisible(!state.confirmingDelete);
        m_deleteButton->setEnabled(!state.deleting);
        m_deleteBox->setVisible(state.confirmingDelete);
        if (deleteBoxOpens) {
            // The question opens below the fold of a long page; the safe answer takes the focus.
            scrollIntoView(m_deleteBox);
            // The focus moves only if it was on the button that has just vanished, as with
            // keyboard use; otherwise it stays where the user left it.
            if (deleteButtonHadFocus) {
                m_cancelDelete->setFocus(Qt::OtherFocusReason);
            }
        }
        // Rewritten on each redraw, so if the selection changes while the box is open, the text
        // names the exam that the confirm button would delete.
        m_deleteSummary->setText(exam->dropdownLabel() + u"\nQuestions: "_s + QString::number(exam->cbtQuestionCount) +
                                 u"\nEssay on file: "_s + (exam->hasEssayPaper() ? u"yes"_s : u"no"_s));
        m_confirmDelete->setBusy(state.deleting);
        m_confirmDelete->setEnabled(!state.deleting);
        m_cancelDelete->setEnabled(!state.deleting);
    } else if (m_shownExam) {
        showSelectedExam(std::nullopt);
    }
    // Set only after both comparisons above, which need the exam of the previous redraw.
    m_shownExam = exam;
    // Outside the exam branch, because a template download does not depend on a selected exam and
    // the practice section uses it too. Only the first button shows the busy look.
    m_templateButton->setBusy(state.downloadingTemplate);
    m_templateButton->setEnabled(!state.downloadingTemplate);
    m_practiceTemplate->setEnabled(!state.downloadingTemplate);

    setChoices(m_practiceSubject, m_subjects, state.practiceSubject);
    setChoices(m_practiceClass, m_classes, state.practiceClass);
    m_practiceSubject->setEnabled(!state.uploadingPractice);
    m_practiceClass->setEnabled(!state.uploadingPractice);
    // As with the create fields, the texts stay as typed and only the enabled flag follows the
    // state.
    for (TextField* field : m_practiceFields) {
        field->setEnabled(!state.uploadingPractice);
    }
    m_uploadPractice->setBusy(state.uploadingPractice);
    m_uploadPractice->setEnabled(!state.uploadingPractice);

    m_pageMessage->setVisible(state.pageMessage.has_value());
    m_pageMessage->setText(state.pageMessage.value_or(QString()));
    m_pageError->setVisible(state.pageError.has_value());
    m_pageError->setText(state.pageError.value_or(QString()));
    // The banners above stay for as long as the state holds their text; this adds a passing notice
    // for a reader who has scrolled away from them.
    flash();
}

// Shows an outcome as a snack bar. showState calls this on every redraw, so m_flash is given both
// texts each time and decides whether there is something to show; mostly redraws that bring
// nothing end at the check below.
void QuestionUploadScreen::flash() {
    const ExamAuthoringState& state = controller()->state();
    const std::optional<ExamFlash> next = m_flash.next(state.pageMessage, state.pageError);
    if (!next) {
        return;
    }
    // After the frame is drawn, and only while the page is still shown.
    QTimer::singleShot(0, this, [this, next = *next] {
        SnackBarHost* snacks = SnackBarHost::of(this);
        // Without a host for this page the notice is skipped; the banner still carries the text.
        if (!snacks) {
            return;
        }
        // The snack bar on screen is dismissed first, so the latest outcome takes its place.
        snacks->hideCurrent();
        SnackBarMessage message;
        message.text = next.text;
        message.error = next.error;
        // Errors stay for 10 seconds and successes for 7, which leaves more time to read what went
        // wrong.
        message.duration = next.error ? std::chrono::milliseconds(10s) : std::chrono::milliseconds(7s);
        message.showCloseIcon = true;
        snacks->showMessage(message);
    });
}

// Reloads the exam list alone; the classes, subjects and settings keep their loaded values. The
// list is invalidated before its future is read, so the wait is for the new load, and a failure is
// caught so that the refresh still ends normally.
QCoro::Task<> QuestionUploadScreen::refresh() {
    m_container.invalidate(cbtExamsProvider);
    try {
        auto loading = m_container.readFuture(cbtExamsProvider);
        co_await loading;
    } catch (const std::exception&) {
        // The failure shows in the exam part.
    }
}

}  // namespace zorvi
