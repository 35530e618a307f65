/*
 * Builds the class teacher's form for a student's report card and keeps it in step with a
 * controller held in the provider container. Input goes from the widgets to the controller; the
 * controller's new state comes back through a listener to showState, which stores it in m_shown
 * and repaints the parts that differ. The other show methods read m_shown and the providers, so
 * m_shown has to be replaced before they run. Term, class list, roster and assessment profile
 * arrive asynchronously and have listeners of their own. Preview and submission are awaited
 * without assuming that the screen still exists afterwards.
 */
#include "shells/staff/screens/report_card/report_card_teacher_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "core/auth/auth_providers.h"
#include "core/desktop/desktop_providers.h"
#include "core/format/text_format.h"
#include "core/platform/platform_providers.h"
#include "core/ui/async_pager.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/date_picker_dialog.h"
#include "core/ui/drop_down.h"
#include "core/ui/linear_progress.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/text_area.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/shared/utils/document_opener.h"
#include "shells/staff/data/report_card/report_card_rules.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/screens/report_card/report_card_pieces.h"
#include "shells/staff/widgets/pull_refresh_error.h"
#include "shells/staff/widgets/staff_button.h"
#include "shells/staff/widgets/staff_button_pair.h"
#include "shells/staff/widgets/staff_field_row.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// The limits handed to the date picker for the start of next term. chooseNextTerm does not test a
// date against them, so they bind the dialog and not other callers.
const QDate kFirstNextTerm(2020, 1, 1);
const QDate kLastNextTerm(2035, 1, 1);

QLabel* mutedText(const QString& text) {
    auto* label = Theme::label(text, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    label->setWordWrap(true);
    return label;
}

TextField* readOnlyField(const QString& label) {
    auto* field = new TextField(label);
    field->setReadOnly(true);
    return field;
}

// The academic summary: subject, total of the active components over their maxima, grade and remark.
QWidget* subjectTable(const QList<ResultRow>& rows, const AssessmentProfile& profile) {
    // Scores and maxima are summed over the same active components, so an inactive one counts on
    // neither side. With maxima 40 and 60 and scores 32.5 and 51, the cell reads 83.5/100.
    auto* box = new Card(Card::Style::Outlined);
    box->setPadding(8);
    box->setSpacing(0);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    const QList<int> stretches{5, 2, 2, 4};
    for (int c = 0; c < stretches.size(); ++c) {
        grid->setColumnStretch(c, stretches[c]);
    }
    const QColor muted = Theme::colors().onSurfaceVariant;
    grid->addWidget(Theme::label(u"Subject"_s, TextStyle::LabelMedium, muted), 0, 0);
    grid->addWidget(Theme::label(u"Score"_s, TextStyle::LabelMedium, muted), 0, 1, Qt::AlignRight);
    grid->addWidget(Theme::label(u"Grade"_s, TextStyle::LabelMedium, muted), 0, 2, Qt::AlignCenter);
    grid->addWidget(Theme::label(u"Remark"_s, TextStyle::LabelMedium, muted), 0, 3);
    const QList<AssessmentComponent> active = profile.activeOrdered();
    double maxTotal = 0;
    for (const AssessmentComponent& component : active) {
        maxTotal += component.max;
    }
    // Grid row 0 holds the headings. Each result then takes two grid rows, a rule and its values:
    // the first result uses rows 1 and 2, the second rows 3 and 4.
    int line = 1;
    for (const ResultRow& row : rows) {
        auto* rule = new QFrame;
        rule->setFrameShape(QFrame::HLine);
        rule->setStyleSheet(u"color: %1;"_s.arg(Theme::colors().outlineVariant.name()));
        grid->addWidget(rule, line++, 0, 1, 4);
        double total = 0;
        for (const AssessmentComponent& component : active) {
            total += row.valueForSlot(component.slot);
        }
        // The grade is looked up from the raw sum, not from a percentage of maxTotal, so a
        // profile's grade bounds have to be on the same scale as its component maxima.
        const Grade grade = profile.gradeFor(total);
        grid->addWidget(Theme::label(row.subject, TextStyle::BodyMedium), line, 0);
        grid->addWidget(
            Theme::label(fixedDecimals(total, 1) + u'/' + fixedDecimals(maxTotal, 0), TextStyle::BodyMedium), line, 1,
            Qt::AlignRight);
        grid->addWidget(Theme::label(grade.letter, TextStyle::TitleSmall), line, 2, Qt::AlignCenter);
        grid->addWidget(Theme::label(grade.interpretation, TextStyle::BodyMedium), line, 3);
        ++line;
    }
    box->contentLayout()->addLayout(grid);
    return box;
}

}  // namespace

// Seeds m_shown from the controller's present state, so choices the controller already holds
// appear at once. The widgets are all created before the listeners are registered, because the
// callbacks write straight into them. The container is held by reference and must outlive the
// screen.
ReportCardTeacherScreen::ReportCardTeacherScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_shown(container.read(reportCardTeacherControllerProvider)) {
    setObjectName(u"ReportCardTeacherScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new AsyncPager;
    m_pages->setObjectName(u"teacherPages"_s);
    outer->addWidget(m_pages);
    // Serves failures of both the term and the class list, with the message as its title. Its
    // callback returns the refresh task, so the page can follow the reload to its end.
    auto* failed = new PullRefreshError(QString(), [this] { return refresh(); });
    m_pages->setFailurePage(failed, [failed](const QString& message, bool) { failed->setTitle(message); });
    auto* noSession = Theme::label(u"The current session has not been set. Contact the school office."_s,
                                   TextStyle::BodyLarge, Theme::colors().onSurfaceVariant);
    noSession->setObjectName(u"noSession"_s);
    noSession->setAlignment(Qt::AlignCenter);
    m_pages->setEmptyPage(noSession);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(staffPagePadding());
    column->setSpacing(12);
    column->addWidget(Theme::label(u"Report Card — Stage 1"_s, TextStyle::TitleLarge));
    m_termLine = mutedText(QString());
    column->addWidget(m_termLine);

    m_classPicker = new DropDown(u"Class"_s);
    m_classPicker->setObjectName(u"classPicker"_s);
    connect(m_classPicker, &DropDown::activated, this, [this](int, const QString& text) { chooseClass(text); });
    column->addWidget(m_classPicker);

    // The roster has a pager of its own inside the page, so a slow or failed roster replaces just
    // the student field and leaves the class picker usable.
    m_studentSlot = new AsyncPager;
    m_studentSlot->setLoadingPage(new LinearProgress);
    auto* rosterFailure = new QWidget;
    auto* rosterRow = new QHBoxLayout(rosterFailure);
    rosterRow->setContentsMargins(0, 0, 0, 0);
    auto* rosterError = Theme::label(QString(), TextStyle::BodySmall, Theme::colors().error);
    rosterError->setWordWrap(true);
    rosterRow->addWidget(rosterError, 1);
    auto* retry = new Button(u"refresh"_s, u"Retry"_s, Button::Variant::Text);
    // The class is read at the moment of the click, so a retry asks for the roster of the class
    // now shown and not of the one that was current when the button was built.
    connect(retry, &QPushButton::clicked, this, [this] {
        if (m_shown.className) {
            m_container.invalidate(classRosterProvider(*m_shown.className));
        }
    });
    rosterRow->addWidget(retry);
    m_studentSlot->setFailurePage(rosterFailure,
                                  [rosterError](const QString& message, bool) { rosterError->setText(message); });
    m_studentPicker = new DropDown(u"Student"_s);
    m_studentPicker->setObjectName(u"studentPicker"_s);
    // The slot is hidden while no class is chosen, so className is set when this runs. The roster
    // is read afresh and may differ from the one that filled the list, hence the bounds test
    // before the index is turned into an id.
    connect(m_studentPicker, &DropDown::activated, this, [this](int index, const QString&) {
        const AsyncValue<QList<ClassStudent>> roster = m_container.read(classRosterProvider(*m_shown.className));
        if (roster.hasValue() && index >= 0 && index < roster.value().size()) {
            chooseStudent(roster.value().at(index).id);
        }
    });
    m_studentSlot->setContent(m_studentPicker);
    // The Maximum policy stops the slot from growing taller than its size hint, which would push
    // the rest of the column down.
    m_studentSlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    column->addWidget(m_studentSlot);

    m_load = new StaffButton(u"Load Student"_s, u"cloud_download"_s, true);
    m_load->setObjectName(u"loadStudentButton"_s);
    // The returned task is dropped here and in the other button handlers. A QCoro task starts at
    // once and runs on without its handle, so nothing has to wait for it.
    connect(m_load, &QPushButton::clicked, this, [this] { loadStudent(); });
    column->addWidget(m_load);

    m_topError = new Banner(Banner::Kind::Error, QString());
    m_topError->setObjectName(u"errorBanner"_s);
    m_topInfo = new Banner(Banner::Kind::Info, QString());
    m_topInfo->setObjectName(u"infoBanner"_s);
    column->addWidget(m_topError);
    column->addWidget(m_topInfo);

    // The form of a loaded student.
    m_form = new QWidget;
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(10);

    auto* studentBox = new Card(Card::Style::Filled);
    studentBox->setBackground(PaletteColors::kSuccessFill);
    m_studentName = Theme::label(QString(), TextStyle::TitleMedium);
    m_studentLine = Theme::label(QString(), TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    studentBox->contentLayout()->addWidget(m_studentName);
    studentBox->contentLayout()->addWidget(m_studentLine);
    form->addWidget(studentBox);

    m_results = new QWidget;
    m_resultsLayout = new QVBoxLayout(m_results);
    m_resultsLayout->setContentsMargins(0, 0, 0, 0);
    form->addWidget(m_results);
    // Takes the place of the results when a loaded student has no rows; showLoaded makes exactly
    // one of the two visible.
    m_noResults = Theme::label(
        u"No academic results were found for this term/session. Results must be uploaded "
        u"before a report card can be submitted."_s,
        TextStyle::BodyMedium, PaletteColors::kCaution);
    m_noResults->setWordWrap(true);
    form->addWidget(m_noResults);

    form->addWidget(reportCardSectionLabel(u"Student information"_s));
    m_numberField = readOnlyField(u"Number in class (auto)"_s);
    m_teacherName = new TextField(u"Teacher's name"_s);
    m_teacherName->setObjectName(u"teacherNameField"_s);
    // The name travels one way, from field to controller; showState does not write it back, unlike
    // the comment and the next term date.
    connect(m_teacherName, &TextField::textChanged, this,
            [this](const QString& text) { controller()->setTeacherName(text); });
    form->addWidget(new StaffFieldRow({m_numberField, m_teacherName}));

    form->addWidget(reportCardSectionLabel(u"Attendance"_s));
    m_openedField = readOnlyField(u"Times school opened (auto)"_s);
    m_presentField = readOnlyField(u"Times present (auto)"_s);
    form->addWidget(new StaffFieldRow({m_openedField, m_presentField}));
    m_percent = Theme::label(QString(), TextStyle::TitleSmall);
    form->addWidget(m_percent);

    form->addWidget(reportCardSectionLabel(u"Next term"_s));
    m_nextTermField = new TextField(u"Next term begins"_s);
    m_nextTermField->setObjectName(u"nextTermField"_s);
    m_nextTermField->setLeadingIcon(u"calendar_today"_s);
    m_nextTermField->setClickToOpen(true);
    connect(m_nextTermField, &TextField::clicked, this, [this]() -> void {
        // The field cannot be disabled from inside a click already on its way, so the state is
        // tested again before a dialog opens.
        if (m_shown.writing()) {
            return;
        }
        // The lambda captures nothing and takes its values as parameters because those are copied
        // into the coroutine frame. Captures would live in the temporary lambda, which is gone by
        // the time the dialog is answered.
        [](QPointer<ReportCardTeacherScreen> self, QDate shown) -> QCoro::Task<> {
            auto picking = DatePickerDialog::pick(self, shown, kFirstNextTerm, kLastNextTerm);
            const std::optional<QDate> picked = co_await picking;
            // The screen may be destroyed while the dialog is open, which empties the pointer, and
            // a dismissed dialog gives no date. Either case ends without touching the controller.
            if (self && picked) {
                self->chooseNextTerm(*picked);
            }
        }(QPointer<ReportCardTeacherScreen>(this), m_shown.nextTerm);
    });
    form->addWidget(m_nextTermField);

    m_skills = new QWidget;
    m_skillsLayout = new QVBoxLayout(m_skills);
    m_skillsLayout->setContentsMargins(0, 0, 0, 0);
    m_skillsLayout->setSpacing(6);
    form->addWidget(m_skills);

    form->addWidget(reportCardSectionLabel(u"Teacher's comment"_s));
    // The figure is fixed text while the field takes its limit from kReportCardCommentLimit, so
    // the two have to be changed together.
    form->addWidget(mutedText(u"Maximum 200 characters."_s));
    m_counter = new CommentCounter;
    m_counter->setObjectName(u"commentCounter"_s);
    form->addWidget(m_counter);
    m_comment = new TextArea(QString(), 4, 8);
    m_comment->setObjectName(u"commentField"_s);
    m_comment->setMaxLength(kReportCardCommentLimit);
    // The counter is updated directly from the field, ahead of the controller, so it does not
    // depend on the state coming back.
    connect(m_comment, &TextArea::textChanged, this, [this](const QString& text) {
        m_counter->setComment(text);
        controller()->setComment(text);
    });
    form->addWidget(m_comment);

    m_signature =
        new SignatureSection(m_container, SignatureOwner::Teacher, reportCardSectionLabel(u"Teacher signature"_s));
    m_signature->setObjectName(u"teacherSignature"_s);
    connect(m_signature, &SignatureSection::uploaded, this, [this] { controller()->signatureUploaded(); });
    form->addWidget(m_signature);

    m_formError = new Banner(Banner::Kind::Error, QString());
    // Shares its object name with the banner above the form. showBanners shows at most one of the
    // two error banners, and the info pair works the same way.
    m_formError->setObjectName(u"errorBanner"_s);
    m_formInfo = new Banner(Banner::Kind::Info, QString());
    m_formInfo->setObjectName(u"infoBanner"_s);
    form->addWidget(m_formError);
    form->addWidget(m_formInfo);

    m_download = new StaffButton(u"Download preview"_s, u"download"_s, false);
    m_download->setObjectName(u"downloadPreviewButton"_s);
    connect(m_download, &QPushButton::clicked, this, [this] { downloadPreview(); });
    form->addWidget(m_download);

    m_previewButton = new StaffButton(u"Preview"_s, u"visibility"_s, false);
    m_previewButton->setObjectName(u"previewButton"_s);
    connect(m_previewButton, &QPushButton::clicked, this, [this] { makePreview(); });
    m_submit = new StaffButton(u"Submit for Approval"_s, u"send"_s, true);
    m_submit->setObjectName(u"submitButton"_s);
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
    form->addWidget(new StaffButtonPair(m_previewButton, m_submit, 450, true));
    auto* note = mutedText(u"The head of the school will review this before the final report card is generated."_s);
    note->setAlignment(Qt::AlignCenter);
    form->addWidget(note);

    column->addWidget(m_form);
    column->addStretch(1);

    m_pages->setContent(pageScrollArea(body));

    // Needed once here because showState rewrites the date only when it differs from the previous
    // state.
    m_nextTermField->setText(m_shown.nextTerm.toString(u"yyyy-MM-dd"_s));
    // The subscriptions are kept in members because dropping the handle would end the listening.
    // The calls after them paint the first state, which no change announces.
    m_stateSub = m_container.listen(
        reportCardTeacherControllerProvider, [this](const ReportCardTeacherState& next) { showState(next); }, false);
    m_termSub = m_container.listen(
        currentTermSessionProvider, [this](const AsyncValue<TermSession>&) { showReference(); }, false);
    m_classesSub = m_container.listen(
        myPickableClassesProvider, [this](const AsyncValue<QStringList>&) { showReference(); }, false);
    showReference();
    showRoster();
    showLoaded();

    // After the first frame: the session's name, once, into an empty field.
    QTimer::singleShot(0, this, [this] {
        // A session that has not arrived, a missing name and a name of spaces all end as an empty
        // string, and the field is then left alone. Text typed before this runs is kept as well.
        // The timer is bound to the screen, so it does not fire once the screen is destroyed.
        const AsyncValue<AuthSession> session = m_container.read(authSessionProvider);
        const QString name = session.hasValue() ? session.value().name.value_or(QString()).trimmed() : QString();
        if (!name.isEmpty() && m_teacherName->text().isEmpty()) {
            m_teacherName->setText(name);
        }
    });
}

// Looked up on each call instead of being stored, so the screen uses whichever controller the
// container holds at that moment.
std::shared_ptr<ReportCardTeacherController> ReportCardTeacherScreen::controller() const {
    return m_container.read(reportCardTeacherControllerProvider.controller());
}

// Empty when there is no term to give. loadStudent passes that absence on to the controller, while
// submit and makePreview put a default TermSession in its place.
std::optional<TermSession> ReportCardTeacherScreen::termSession() const {
    const AsyncValue<TermSession> term = m_container.read(currentTermSessionProvider);
    return term.valueOrPrevious();
}

std::optional<qint64> ReportCardTeacherScreen::staffId() const {
    return staffIdOf(m_container.read(authSessionProvider));
}

// Swaps in the new state first, because the helpers below read m_shown, and keeps the old one for
// comparison. Parts that are costly or hold the user's focus are touched only when their own piece
// of state has changed.
void ReportCardTeacherScreen::showState(const ReportCardTeacherState& next) {
    const ReportCardTeacherState previous = std::exchange(m_shown, next);
    if (next.className && next.className != previous.className) {
        m_classPicker->setCurrentText(*next.className);
    }
    if (next.className != previous.className || next.student != previous.student) {
        showRoster();
    }
    // The skill rows are rebuilt for another class or when a load begins. A changed rating just
    // updates the existing rows, so moving a slider from 3 to 4 does not replace the slider under
    // the user's pointer.
    if (next.className != previous.className || (next.loading && !previous.loading)) {
        showSkills();
    } else if (next.ratings != previous.ratings) {
        showSkillValues();
    }
    // When the user is typing, the field already holds this text. Skipping the write avoids
    // resetting the cursor on each keystroke; it goes through when the controller itself has
    // changed the comment.
    if (m_comment->text() != next.comment) {
        m_comment->setText(next.comment);
    }
    if (next.nextTerm != previous.nextTerm) {
        m_nextTermField->setText(next.nextTerm.toString(u"yyyy-MM-dd"_s));
    }
    showLoaded();
}

// Picks the page for the whole screen by passing two gates in order, first the term and session,
// then the class list. The first one that is not satisfied decides the page and returns; content
// appears when both have passed.
void ReportCardTeacherScreen::showReference() {
    const AsyncValue<TermSession> term = m_container.read(currentTermSessionProvider);
    const auto fail = [this](const QString& message) { m_pages->showFailure(message); };
    if (!term.hasValue()) {
        // An error counts only when no new attempt is under way, so a retry shows the loading page
        // instead of the old message. A value still held wins over both and keeps the form on
        // screen.
        if (term.hasError() && !term.isLoading()) {
            fail(term.error());
        } else {
            m_pages->showLoading();
        }
        return;
    }
    // A term can load without a session; that is a matter for the school office and not a failed
    // request, so it gets the empty page.
    if (term.value().session.isEmpty()) {
        m_pages->showEmpty();
        return;
    }
    m_termLine->setText(term.value().term + u" · "_s + term.value().session);
    const AsyncValue<QStringList> classes = m_container.read(myPickableClassesProvider);
    if (!classes.hasValue()) {
        if (classes.hasError() && !classes.isLoading()) {
            fail(classes.error());
        } else {
            m_pages->showLoading();
        }
        return;
    }
    // An empty list is a successful answer but leaves nothing to choose, so it is shown as a
    // failure, on the page that also offers a refresh.
    if (classes.value().isEmpty()) {
        fail(u"You have not been assigned to any class. Contact the school office."_s);
        return;
    }
    if (m_classPicker->items() != classes.value()) {
        m_classPicker->setItems(classes.value());
    }
    // Done after the fill, so that a replaced list shows the chosen class again.
    if (m_shown.className) {
        m_classPicker->setCurrentText(*m_shown.className);
    }
    m_pages->showContent();
}

// Never comes back empty: without a class, a value or a clean result the default profile stands
// in, so tables and sliders can be drawn before the real one arrives. A held value is still used
// while it reloads, and the listener in watchClass repaints when it changes.
AssessmentProfile ReportCardTeacherScreen::profileFor(const std::optional<QString>& className) const {
    if (!className) {
        return defaultAssessmentProfile();
    }
    const AsyncValue<AssessmentProfile> profile = m_container.read(assessmentProfileProvider(*className));
    return profile.hasValue() && !profile.hasError() ? profile.value() : defaultAssessmentProfile();
}

// Moves the roster and profile listeners to the class in m_shown. Both old subscriptions are
// dropped first, so a change in the former class no longer repaints the screen, and with no class
// neither is left.
void ReportCardTeacherScreen::watchClass() {
    m_rosterSub = {};
    m_profileSub = {};
    if (!m_shown.className) {
        return;
    }
    const QString className = *m_shown.className;
    m_rosterSub = m_container.listen(
        classRosterProvider(className), [this](const AsyncValue<QList<ClassStudent>>&) { showRoster(); }, false);
    // The profile decides the skill rows and also the maxima and grades of the results table, so
    // both parts are drawn again.
    m_profileSub = m_container.listen(
        assessmentProfileProvider(className),
        [this](const AsyncValue<AssessmentProfile>&) {
            showSkills();
            showLoaded();
        },
        false);
}

// The controller goes first because watchClass and showRoster take the class from m_shown, which
// showState replaces when the controller reports its change.
void ReportCardTeacherScreen::chooseClass(const QString& className) {
    controller()->chooseClass(className);
    watchClass();
    showRoster();
}

void ReportCardTeacherScreen::chooseStudent(qint64 studentId) {
    if (!m_shown.className) {
        return;
    }
    const AsyncValue<QList<ClassStudent>> roster = m_container.read(classRosterProvider(*m_shown.className));
    if (!roster.hasValue()) {
        return;
    }
    // Looks the student up by id so that the controller receives the whole roster record. An id
    // that is not in the roster changes nothing, and the first match wins.
    for (const ClassStudent& student : roster.value()) {
        if (student.id == studentId) {
            controller()->chooseStudent(student);
            return;
        }
    }
}

void ReportCardTeacherScreen::chooseNextTerm(const QDate& date) {
    controller()->chooseNextTerm(date);
}

void ReportCardTeacherScreen::rate(const QString& skill, qint64 rating) {
    controller()->rate(skill, rating);
}

// Shows the roster of the chosen class as a picker, a failure or a progress bar, and hides the
// slot when there is no class. A value is preferred over the other two, so a reload with a held
// roster keeps the picker in view.
void ReportCardTeacherScreen::showRoster() {
    m_studentSlot->setVisible(m_shown.className.has_value());
    if (!m_shown.className) {
        return;
    }
    const AsyncValue<QList<ClassStudent>> roster = m_container.read(classRosterProvider(*m_shown.className));
    if (roster.hasValue()) {
        QStringList names;
        for (const ClassStudent& student : roster.value()) {
            names.append(student.name);
        }
        if (m_studentPicker->items() != names) {
            m_studentPicker->setItems(names);
        }
        // The search compares whole records, not ids. For a roster of three with the last one
        // chosen it gives 2; with no student, or one whose record no longer matches, it gives -1,
        // which clears the selection.
        const qsizetype at = m_shown.student ? roster.value().indexOf(*m_shown.student) : -1;
        m_studentPicker->setCurrentIndex(int(at));
        m_studentSlot->showContent();
    } else if (roster.hasError() && !roster.isLoading()) {
        m_studentSlot->showFailure(roster.error());
    } else {
        m_studentSlot->showLoading();
    }
    updateEnabled();
}

// Fills the form from m_shown, or hides it while no student is loaded. showState calls this for
// each new state, so the results table is rebuilt each time instead of being compared.
void ReportCardTeacherScreen::showLoaded() {
    const ReportCardTeacherState& s = m_shown;
    m_form->setVisible(s.loaded.has_value());
    if (s.loaded) {
        m_studentName->setText(s.loaded->name);
        m_studentLine->setText(u"Class: "_s + s.loaded->className + u"  ·  Admission: "_s +
                               s.loaded->admissionNumber.value_or(u"N/A"_s));
        // takeAt hands the layout item to the caller but does not delete the widget, so both are
        // freed here. Deleting at once is possible because these labels and tables send no signals
        // back to the screen.
        while (QLayoutItem* item = m_resultsLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_results->setVisible(!s.rows.isEmpty());
        m_noResults->setVisible(s.rows.isEmpty());
        if (!s.rows.isEmpty()) {
            m_resultsLayout->addWidget(reportCardSectionLabel(u"ACADEMIC PERFORMANCE SUMMARY"_s));
            m_resultsLayout->addWidget(subjectTable(s.rows, profileFor(s.className)));
            m_resultsLayout->addWidget(
                Theme::label(u"Student Average: "_s + fixedDecimals(s.average, 1) + u'%', TextStyle::TitleSmall));
        }
        m_numberField->setText(QString::number(s.numberInClass));
        m_openedField->setText(QString::number(s.timesOpened));
        m_presentField->setText(QString::number(s.timesPresent));
        m_percent->setText(u"Attendance Percentage: "_s + fixedDecimals(s.attendance(), 1) + u'%');
    }
    showBanners();
    updateEnabled();
}

// Rebuilds the skill section from the class's profile and ends with showSkillValues, which puts in
// the ratings. Until that call the new labels are blank and the sliders rest at their minimum.
void ReportCardTeacherScreen::showSkills() {
    while (QLayoutItem* item = m_skillsLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deferred because this can be reached from a signal of one of these very sliders,
            // which must outlive its own handler.
            widget->deleteLater();
        }
        delete item;
    }
    // The rows and the three total widgets point into what was just removed, and showSkillValues
    // and updateEnabled use them. Clearing them before the early return below leaves both methods
    // with nothing stale to follow.
    m_skillRows.clear();
    m_skillsTotal = nullptr;
    m_skillsPercent = nullptr;
    m_skillsBar = nullptr;
    const AssessmentProfile profile = profileFor(m_shown.className);
    const SkillScale& scale = profile.skillScale;
    const bool shown = profile.skillsEnabled && !profile.skillGroups.isEmpty();
    m_skills->setVisible(shown);
    if (!shown) {
        return;
    }
    // An end of the scale without a label of its own falls back to a plain word, so the hint never
    // shows empty brackets.
    const auto labelOr = [&scale](qint64 rating, const QString& fallback) {
        const QString label = scale.labelFor(rating);
        return label.isEmpty() ? fallback : label;
    };
    m_skillsLayout->addWidget(reportCardSectionLabel(u"Psychomotor skills"_s));
    m_skillsLayout->addWidget(mutedText(u"Rate each skill from %1 (%2) to %3 (%4)."_s.arg(scale.min)
                                            .arg(labelOr(scale.min, u"lowest"_s))
                                            .arg(scale.max)
                                            .arg(labelOr(scale.max, u"highest"_s))));
    for (const SkillGroup& group : profile.skillGroups) {
        m_skillsLayout->addWidget(Theme::label(group.name.toUpper(), TextStyle::LabelMedium, Theme::colors().primary));
        for (const QString& skill : group.skills) {
            auto* row = new QWidget;
            auto* rowColumn = new QVBoxLayout(row);
            rowColumn->setContentsMargins(0, 0, 0, 0);
            rowColumn->setSpacing(2);
            auto* line = new QHBoxLayout;
            line->addWidget(Theme::label(skill, TextStyle::BodyMedium), 1);
            auto* label = Theme::label(QString(), TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
            line->addWidget(label);
            auto* badge = Theme::label(QString(), TextStyle::LabelMedium, Theme::colors().onPrimaryContainer);
            badge->setStyleSheet(u"background: %1; border-radius: 8px; padding: 1px 8px;"_s.arg(
                Theme::colors().primaryContainer.name()));
            line->addWidget(badge);
            rowColumn->addLayout(line);
            auto* slider = new QSlider(Qt::Horizontal);
            slider->setObjectName(u"skill:"_s + skill);
            // Set before the signal is connected, because raising the minimum moves the slider off
            // 0 and that must not be taken for a rating. A scale whose maximum lies below its
            // minimum, such as 5 to 3, collapses to the single value 5.
            slider->setRange(int(scale.min), int(std::max(scale.min, scale.max)));
            slider->setSingleStep(1);
            slider->setPageStep(1);
            slider->setTickPosition(QSlider::TicksBelow);
            slider->setTickInterval(1);
            // The skill is captured by copy, as the loop's reference ends with this method. The
            // comparison drops values the state already holds; a skill with no rating yet compares
            // as different, so its first move is sent.
            connect(slider, &QSlider::valueChanged, this, [this, skill](int value) {
                if (ratingOf(m_shown.ratings, skill) != value) {
                    rate(skill, value);
                }
            });
            rowColumn->addWidget(slider);
            m_skillsLayout->addWidget(row);
            m_skillRows.append({skill, slider, label, badge});
        }
    }
    auto* totals = new Card(Card::Style::Filled);
    totals->setPadding(10);
    auto* totalLine = new QHBoxLayout;
    m_skillsTotal = Theme::label(QString(), TextStyle::TitleSmall);
    m_skillsPercent = Theme::label(QString(), TextStyle::TitleSmall);
    totalLine->addWidget(m_skillsTotal, 1);
    totalLine->addWidget(m_skillsPercent);
    totals->contentLayout()->addLayout(totalLine);
    m_skillsBar = new LinearProgress;
    totals->contentLayout()->addWidget(m_skillsBar);
    m_skillsLayout->addWidget(totals);
    showSkillValues();
}

// Writes the ratings into the existing rows and then recomputes the totals. A skill without a
// rating shows the default for the scale, but that is display only and is not stored.
void ReportCardTeacherScreen::showSkillValues() {
    const AssessmentProfile profile = profileFor(m_shown.className);
    const SkillScale& scale = profile.skillScale;
    const SkillRatings& ratings = m_shown.ratings;
    for (const SkillRow& row : std::as_const(m_skillRows)) {
        const qint64 rating = ratingOf(ratings, row.skill).value_or(defaultSkillRating(scale));
        // Without the blocker, showing a default would reach the slider's handler and be recorded
        // as a rating. It would also change m_shown while this loop still holds a reference into
        // it.
        const QSignalBlocker block(row.slider);
        row.slider->setValue(int(rating));
        row.label->setText(scale.labelFor(rating));
        row.badge->setText(QString::number(rating));
        row.slider->setToolTip(QString::number(rating));
    }
    // Null when the profile shows no skills, since showSkills returns before creating the totals.
    if (m_skillsTotal) {
        const qint64 total = skillsTotal(ratings);
        // The maximum counts the stored ratings and not the rows on screen. Two ratings on a scale
        // up to 5 give 10, so a total of 7 reads 7/10 and 70% and fills the bar to 0.7. With no
        // ratings the maximum is 0 and the division is skipped.
        const qint64 maximum = scale.max * ratings.size();
        const double share = maximum > 0 ? std::clamp(double(total) / double(maximum), 0.0, 1.0) : 0.0;
        m_skillsTotal->setText(u"Total Skills Score: %1/%2"_s.arg(total).arg(maximum));
        // The printed percentage is not clamped, whereas the bar's share is held between 0 and 1.
        m_skillsPercent->setText(fixedDecimals(maximum > 0 ? double(total) / double(maximum) * 100 : 0, 0) + u'%');
        m_skillsBar->setValue(share);
    }
    updateEnabled();
}

void ReportCardTeacherScreen::showBanners() {
    // All four are hidden first, so a message does not linger in its old place when a student is
    // loaded or cleared.
    for (Banner* banner : {m_topError, m_topInfo, m_formError, m_formInfo}) {
        banner->hide();
    }
    // Above the form while no student is loaded, else inside it.
    Banner* error = m_shown.loaded ? m_formError : m_topError;
    Banner* info = m_shown.loaded ? m_formInfo : m_topInfo;
    if (m_shown.error) {
        error->setText(*m_shown.error);
        error->show();
    }
    if (m_shown.info) {
        info->setText(*m_shown.info);
        info->show();
    }
    // The download is offered just as long as the state holds a preview.
    m_download->setVisible(m_shown.preview.has_value());
}

// Applies two levels of locking: busy holds the pickers and the load button, writing holds the
// fields and sliders. It is run at the end of the repainting methods, since new sliders start out
// enabled.
void ReportCardTeacherScreen::updateEnabled() {
    const bool busy = m_shown.busy();
    const bool writing = m_shown.writing();
    m_classPicker->setEnabled(!busy);
    m_studentPicker->setEnabled(!busy);
    m_load->setEnabled(m_shown.student.has_value() && !busy);
    m_load->setBusy(m_shown.loading);
    m_teacherName->setEnabled(!writing);
    m_comment->setEnabled(!writing);
    m_nextTermField->setEnabled(!writing);
    // Binding a reference to a member of the temporary profile keeps the whole profile alive to
    // the end of this method.
    const SkillScale& scale = profileFor(m_shown.className).skillScale;
    for (const SkillRow& row : std::as_const(m_skillRows)) {
        // A scale with a single value leaves nothing to choose, so its sliders stay disabled.
        row.slider->setEnabled(!writing && scale.min < scale.max);
    }
    // Preview and submission share one condition; they differ only in which of the two shows
    // itself as busy.
    const bool can = m_shown.canSubmit();
    m_previewButton->setEnabled(can);
    m_previewButton->setBusy(m_shown.previewing);
    m_submit->setEnabled(can);
    m_submit->setBusy(m_shown.submitting);
}

QCoro::Task<> ReportCardTeacherScreen::loadStudent() {
    // The class's profile as it stands now; loading does not wait for it.
    AssessmentProfile profile = defaultAssessmentProfile();
    if (m_shown.student) {
        const AsyncValue<AssessmentProfile> held =
            m_container.read(assessmentProfileProvider(m_shown.student->className));
        // Stricter than profileFor: a value that is being reloaded is not used either, and the
        // default profile goes to the controller instead.
        if (held.hasValue() && !held.hasError() && !held.isLoading()) {
            profile = held.value();
        }
    }
    return controller()->loadStudent(termSession(), std::move(profile));
}

QCoro::Task<> ReportCardTeacherScreen::submit() {
    // The screen can be closed while the submission is under way. The pointer is tested after the
    // wait because m_container is reached through this.
    QPointer<ReportCardTeacherScreen> self(this);
    QCoro::Task<bool> submitting =
        controller()->submit(termSession().value_or(TermSession{}), staffId(), profileFor(m_shown.className));
    const bool submitted = co_await submitting;
    if (self && submitted) {
        // Cards waiting for approval are held under a provider of their own; dropping its value
        // after a successful submission makes the next read include the new card.
        m_container.invalidate(pendingReportCardsProvider);
    }
}

QCoro::Task<> ReportCardTeacherScreen::makePreview() {
    // The callback captures the container and not the screen, so it stays valid if the screen is
    // closed before the preview is fetched. The container therefore has to outlive the request.
    ProviderContainer* container = &m_container;
    return controller()->makePreview(termSession().value_or(TermSession{}), staffId(),
                                     [container](Json body, QString path) {
                                         return postJsonForPdf(nullptr, container, std::move(body), std::move(path));
                                     });
}

QCoro::Task<> ReportCardTeacherScreen::downloadPreview() {
    // Without both the bytes and a file name there is nothing to open, so the caller gets a task
    // that has already finished.
    if (!m_shown.preview || !m_shown.previewName) {
        return []() -> QCoro::Task<> { co_return; }();
    }
    return openBytes(this, &m_container, *m_shown.preview, *m_shown.previewName);
}

// Reloads the term and then the class list, and finishes when both have answered, so a page
// awaiting it knows when to stop its indicator.
QCoro::Task<> ReportCardTeacherScreen::refresh() {
    m_container.invalidate(currentTermSessionProvider);
    invalidatePickableClasses(m_container);
    // The roster is fetched again only if it had failed; one that loaded well is kept, and the
    // student picker does not fall back to loading.
    if (m_shown.className && m_container.read(classRosterProvider(*m_shown.className)).hasError()) {
        m_container.invalidate(classRosterProvider(*m_shown.className));
    }
    // Failures are shown by the panes that read the two.
    QPointer<ReportCardTeacherScreen> self(this);
    QCoro::Task<AsyncValue<TermSession>> term = m_container.refresh(currentTermSessionProvider);
    co_await term;
    // The screen may have gone during the wait, and the next line would use its container
    // reference.
    if (!self) {
        co_return;
    }
    QCoro::Task<AsyncValue<QStringList>> classes = m_container.refresh(myPickableClassesProvider);
    co_await classes;
}

}  // namespace zorvi
