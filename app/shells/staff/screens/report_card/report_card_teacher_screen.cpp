#include "shells/staff/screens/report_card/report_card_teacher_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/api/readable_result.h"
#include "core/auth/auth_providers.h"
#include "core/desktop/desktop_providers.h"
#include "core/format/text_format.h"
#include "core/platform/platform_providers.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/circular_progress.h"
#include "core/ui/date_picker_dialog.h"
#include "core/ui/drop_down.h"
#include "core/ui/linear_progress.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/text_area.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/shared/utils/document_opener.h"
#include "shells/staff/data/report_card_rules.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/screens/report_card/report_card_pieces.h"
#include "shells/staff/widgets/pull_refresh_error.h"
#include "shells/staff/widgets/staff_button.h"
#include "shells/staff/widgets/staff_button_pair.h"
#include "shells/staff/widgets/staff_field_row.h"
#include "shells/staff/widgets/staff_page_padding.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

const QDate kFirstNextTerm(2020, 1, 1);
const QDate kLastNextTerm(2035, 1, 1);
const QColor kLightGreen(0xE8, 0xF5, 0xE9);
const QColor kDarkAmber(0xB2, 0x6A, 0x00);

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

QString errorText(const ApiError& error, const QString& fallback) {
    return error.message().isEmpty() ? fallback : error.message();
}

// The academic summary: subject, total of the active components over their maxima, grade and remark.
QWidget* subjectTable(const QList<ResultRow>& rows, const AssessmentProfile& profile) {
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

ReportCardTeacherScreen::ReportCardTeacherScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_nextTerm(container.read(clockProvider)->now().date()) {
    setObjectName(u"ReportCardTeacherScreen"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    outer->addWidget(m_pages);

    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new CircularProgress(loading), 0, Qt::AlignCenter);
    m_pages->addWidget(loading);

    m_failed = new PullRefreshError(QString(), [this] { return refresh(); });
    m_pages->addWidget(m_failed);

    m_noSession = Theme::label(u"The current session has not been set. Contact the school office."_s,
                               TextStyle::BodyLarge, Theme::colors().onSurfaceVariant);
    m_noSession->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(m_noSession);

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

    m_studentSlot = new QStackedWidget;
    m_studentSlot->addWidget(new LinearProgress);
    auto* rosterFailure = new QWidget;
    auto* rosterRow = new QHBoxLayout(rosterFailure);
    rosterRow->setContentsMargins(0, 0, 0, 0);
    m_rosterError = Theme::label(QString(), TextStyle::BodySmall, Theme::colors().error);
    m_rosterError->setWordWrap(true);
    rosterRow->addWidget(m_rosterError, 1);
    auto* retry = new Button(u"refresh"_s, u"Retry"_s, Button::Variant::Text);
    connect(retry, &QPushButton::clicked, this, [this] {
        if (m_className) {
            m_container.invalidate(classRosterProvider(*m_className));
        }
    });
    rosterRow->addWidget(retry);
    m_studentSlot->addWidget(rosterFailure);
    m_studentPicker = new DropDown(u"Student"_s);
    m_studentPicker->setObjectName(u"studentPicker"_s);
    connect(m_studentPicker, &DropDown::activated, this, [this](int index, const QString&) {
        const AsyncValue<QList<ClassStudent>> roster = m_container.read(classRosterProvider(*m_className));
        if (roster.hasValue() && index >= 0 && index < roster.value().size()) {
            chooseStudent(roster.value().at(index).id);
        }
    });
    m_studentSlot->addWidget(m_studentPicker);
    m_studentSlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    column->addWidget(m_studentSlot);

    m_load = new StaffButton(u"Load Student"_s, u"cloud_download"_s, true);
    m_load->setObjectName(u"loadStudentButton"_s);
    connect(m_load, &QPushButton::clicked, this, [this] { loadStudent(); });
    column->addWidget(m_load);

    m_topError = new Banner(Banner::Kind::Error, QString());
    m_topInfo = new Banner(Banner::Kind::Info, QString());
    column->addWidget(m_topError);
    column->addWidget(m_topInfo);

    // The form of a loaded student.
    m_form = new QWidget;
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(10);

    auto* studentBox = new Card(Card::Style::Filled);
    studentBox->setBackground(kLightGreen);
    m_studentName = Theme::label(QString(), TextStyle::TitleMedium);
    m_studentLine = Theme::label(QString(), TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    studentBox->contentLayout()->addWidget(m_studentName);
    studentBox->contentLayout()->addWidget(m_studentLine);
    form->addWidget(studentBox);

    m_results = new QWidget;
    m_resultsLayout = new QVBoxLayout(m_results);
    m_resultsLayout->setContentsMargins(0, 0, 0, 0);
    form->addWidget(m_results);
    m_noResults = Theme::label(
        u"No academic results were found for this term/session. Results must be uploaded "
        u"before a report card can be submitted."_s,
        TextStyle::BodyMedium, kDarkAmber);
    m_noResults->setWordWrap(true);
    form->addWidget(m_noResults);

    form->addWidget(reportCardSectionLabel(u"Student information"_s));
    m_numberField = readOnlyField(u"Number in class (auto)"_s);
    m_teacherName = new TextField(u"Teacher's name"_s);
    m_teacherName->setObjectName(u"teacherNameField"_s);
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
        if (m_submitting || m_previewing) {
            return;
        }
        [](QPointer<ReportCardTeacherScreen> self, QDate shown) -> QCoro::Task<> {
            auto picking = DatePickerDialog::pick(self, shown, kFirstNextTerm, kLastNextTerm);
            const std::optional<QDate> picked = co_await picking;
            if (self && picked) {
                self->chooseNextTerm(*picked);
            }
        }(QPointer<ReportCardTeacherScreen>(this), m_nextTerm);
    });
    form->addWidget(m_nextTermField);

    m_skills = new QWidget;
    m_skillsLayout = new QVBoxLayout(m_skills);
    m_skillsLayout->setContentsMargins(0, 0, 0, 0);
    m_skillsLayout->setSpacing(6);
    form->addWidget(m_skills);

    form->addWidget(reportCardSectionLabel(u"Teacher's comment"_s));
    form->addWidget(mutedText(u"Maximum 200 characters."_s));
    m_counter = new CommentCounter;
    form->addWidget(m_counter);
    m_comment = new TextArea(QString(), 4, 8);
    m_comment->setObjectName(u"commentField"_s);
    m_comment->setMaxLength(kReportCardCommentLimit);
    connect(m_comment, &TextArea::textChanged, this, [this](const QString& text) {
        m_counter->setComment(text);
        updateEnabled();
    });
    form->addWidget(m_comment);

    m_signature =
        new SignatureSection(m_container, SignatureOwner::Teacher, reportCardSectionLabel(u"Teacher signature"_s));
    connect(m_signature, &SignatureSection::uploaded, this, [this] {
        m_info = u"Signature uploaded."_s;
        showBanners();
    });
    form->addWidget(m_signature);

    m_formError = new Banner(Banner::Kind::Error, QString());
    m_formInfo = new Banner(Banner::Kind::Info, QString());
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

    m_pages->addWidget(pageScrollArea(body));

    m_nextTermField->setText(m_nextTerm.toString(u"yyyy-MM-dd"_s));
    m_termSub = m_container.listen(
        currentTermSessionProvider, [this](const AsyncValue<TermSession>&) { showReference(); }, false);
    m_classesSub = m_container.listen(
        myPickableClassesProvider, [this](const AsyncValue<QStringList>&) { showReference(); }, false);
    showReference();
    showRoster();
    showLoaded();

    // After the first frame: the session's name, once, into an empty field.
    QTimer::singleShot(0, this, [this] {
        const AsyncValue<AuthSession> session = m_container.read(authSessionProvider);
        const QString name = session.hasValue() ? session.value().name.value_or(QString()).trimmed() : QString();
        if (!name.isEmpty() && m_teacherName->text().isEmpty()) {
            m_teacherName->setText(name);
        }
    });
}

ReportCardTeacherScreen::Page ReportCardTeacherScreen::page() const {
    return Page(m_pages->currentIndex());
}

QString ReportCardTeacherScreen::pageMessage() const {
    switch (page()) {
        case Page::Failed:
            return m_failed->title();
        case Page::NoSession:
            return m_noSession->text();
        default:
            return {};
    }
}

double ReportCardTeacherScreen::attendance() const {
    return attendancePercent(m_timesPresent, m_timesOpened);
}

bool ReportCardTeacherScreen::canSubmit() const {
    return canSubmitReportCard({m_loading || m_submitting || m_previewing, m_student && m_loaded, m_comment->text(),
                                m_numberInClass, m_timesOpened});
}

QList<QSlider*> ReportCardTeacherScreen::sliders() const {
    QList<QSlider*> all;
    for (const SkillRow& row : m_skillRows) {
        all.append(row.slider);
    }
    return all;
}

Banner* ReportCardTeacherScreen::errorBanner() const {
    return m_loaded ? m_formError : m_topError;
}

Banner* ReportCardTeacherScreen::infoBanner() const {
    return m_loaded ? m_formInfo : m_topInfo;
}

void ReportCardTeacherScreen::showReference() {
    const AsyncValue<TermSession> term = m_container.read(currentTermSessionProvider);
    if (term.hasValue()) {
        m_termSession = term.value();
    }
    const auto fail = [this](const QString& message) {
        m_failed->setTitle(message);
        m_pages->setCurrentIndex(int(Page::Failed));
    };
    if (!term.hasValue()) {
        if (term.hasError() && !term.isLoading()) {
            fail(term.error());
        } else {
            m_pages->setCurrentIndex(int(Page::Loading));
        }
        return;
    }
    if (term.value().session.isEmpty()) {
        m_pages->setCurrentIndex(int(Page::NoSession));
        return;
    }
    m_termLine->setText(term.value().term + u" · "_s + term.value().session);
    const AsyncValue<QStringList> classes = m_container.read(myPickableClassesProvider);
    if (!classes.hasValue()) {
        if (classes.hasError() && !classes.isLoading()) {
            fail(classes.error());
        } else {
            m_pages->setCurrentIndex(int(Page::Loading));
        }
        return;
    }
    if (classes.value().isEmpty()) {
        fail(u"You have not been assigned to any class. Contact the school office."_s);
        return;
    }
    if (m_classPicker->items() != classes.value()) {
        m_classPicker->setItems(classes.value());
    }
    if (m_className) {
        m_classPicker->setCurrentText(*m_className);
    }
    m_pages->setCurrentIndex(int(Page::Form));
}

AssessmentProfile ReportCardTeacherScreen::profileFor(const std::optional<QString>& className) const {
    if (!className) {
        return defaultAssessmentProfile();
    }
    const AsyncValue<AssessmentProfile> profile = m_container.read(assessmentProfileProvider(*className));
    return profile.hasValue() && !profile.hasError() ? profile.value() : defaultAssessmentProfile();
}

void ReportCardTeacherScreen::watchClass() {
    m_rosterSub = {};
    m_profileSub = {};
    if (!m_className) {
        return;
    }
    m_rosterSub = m_container.listen(
        classRosterProvider(*m_className), [this](const AsyncValue<QList<ClassStudent>>&) { showRoster(); }, false);
    m_profileSub = m_container.listen(
        assessmentProfileProvider(*m_className),
        [this](const AsyncValue<AssessmentProfile>&) {
            showSkills();
            showLoaded();
        },
        false);
}

void ReportCardTeacherScreen::chooseClass(const QString& className) {
    m_className = className;
    m_classPicker->setCurrentText(className);
    m_student.reset();
    m_loaded.reset();
    m_ratings.clear();
    watchClass();
    showRoster();
    showLoaded();
    showSkills();
}

void ReportCardTeacherScreen::chooseStudent(qint64 studentId) {
    if (!m_className) {
        return;
    }
    const AsyncValue<QList<ClassStudent>> roster = m_container.read(classRosterProvider(*m_className));
    if (!roster.hasValue()) {
        return;
    }
    for (const ClassStudent& student : roster.value()) {
        if (student.id == studentId) {
            m_student = student;
            m_loaded.reset();
            m_studentPicker->setCurrentIndex(int(roster.value().indexOf(student)));
            showLoaded();
            return;
        }
    }
}

void ReportCardTeacherScreen::chooseNextTerm(const QDate& date) {
    m_nextTerm = date;
    m_nextTermField->setText(date.toString(u"yyyy-MM-dd"_s));
}

void ReportCardTeacherScreen::rate(const QString& skill, qint64 rating) {
    setRating(m_ratings, skill, rating);
    showSkillValues();
}

void ReportCardTeacherScreen::showRoster() {
    m_studentSlot->setVisible(m_className.has_value());
    if (!m_className) {
        return;
    }
    const AsyncValue<QList<ClassStudent>> roster = m_container.read(classRosterProvider(*m_className));
    if (roster.hasValue()) {
        QStringList names;
        for (const ClassStudent& student : roster.value()) {
            names.append(student.name);
        }
        m_studentPicker->setItems(names);
        const qsizetype at = m_student ? roster.value().indexOf(*m_student) : -1;
        m_studentPicker->setCurrentIndex(int(at));
        m_studentSlot->setCurrentWidget(m_studentPicker);
    } else if (roster.hasError() && !roster.isLoading()) {
        m_rosterError->setText(roster.error());
        m_studentSlot->setCurrentIndex(1);
    } else {
        m_studentSlot->setCurrentIndex(0);
    }
    updateEnabled();
}

void ReportCardTeacherScreen::showLoaded() {
    m_form->setVisible(m_loaded.has_value());
    if (m_loaded) {
        m_studentName->setText(m_loaded->name);
        m_studentLine->setText(u"Class: "_s + m_loaded->className + u"  ·  Admission: "_s +
                               m_loaded->admissionNumber.value_or(u"N/A"_s));
        while (QLayoutItem* item = m_resultsLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_results->setVisible(!m_rows.isEmpty());
        m_noResults->setVisible(m_rows.isEmpty());
        if (!m_rows.isEmpty()) {
            m_resultsLayout->addWidget(reportCardSectionLabel(u"ACADEMIC PERFORMANCE SUMMARY"_s));
            m_resultsLayout->addWidget(subjectTable(m_rows, profileFor(m_className)));
            m_resultsLayout->addWidget(
                Theme::label(u"Student Average: "_s + fixedDecimals(m_average, 1) + u'%', TextStyle::TitleSmall));
        }
        m_numberField->setText(QString::number(m_numberInClass));
        m_openedField->setText(QString::number(m_timesOpened));
        m_presentField->setText(QString::number(m_timesPresent));
        m_percent->setText(u"Attendance Percentage: "_s + fixedDecimals(attendance(), 1) + u'%');
    }
    showBanners();
    updateEnabled();
}

void ReportCardTeacherScreen::showSkills() {
    while (QLayoutItem* item = m_skillsLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->deleteLater();
        }
        delete item;
    }
    m_skillRows.clear();
    m_skillsTotal = nullptr;
    m_skillsPercent = nullptr;
    m_skillsBar = nullptr;
    const AssessmentProfile profile = profileFor(m_className);
    const SkillScale& scale = profile.skillScale;
    const bool shown = profile.skillsEnabled && !profile.skillGroups.isEmpty();
    m_skills->setVisible(shown);
    if (!shown) {
        return;
    }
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
            slider->setRange(int(scale.min), int(std::max(scale.min, scale.max)));
            slider->setSingleStep(1);
            slider->setPageStep(1);
            slider->setTickPosition(QSlider::TicksBelow);
            slider->setTickInterval(1);
            connect(slider, &QSlider::valueChanged, this, [this, skill](int value) {
                if (ratingOf(m_ratings, skill) != value) {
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

void ReportCardTeacherScreen::showSkillValues() {
    const AssessmentProfile profile = profileFor(m_className);
    const SkillScale& scale = profile.skillScale;
    for (const SkillRow& row : std::as_const(m_skillRows)) {
        const qint64 rating = ratingOf(m_ratings, row.skill).value_or(defaultSkillRating(scale));
        const QSignalBlocker block(row.slider);
        row.slider->setValue(int(rating));
        row.label->setText(scale.labelFor(rating));
        row.badge->setText(QString::number(rating));
        row.slider->setToolTip(QString::number(rating));
    }
    if (m_skillsTotal) {
        const qint64 total = skillsTotal(m_ratings);
        const qint64 maximum = scale.max * m_ratings.size();
        const double share = maximum > 0 ? std::clamp(double(total) / double(maximum), 0.0, 1.0) : 0.0;
        m_skillsTotal->setText(u"Total Skills Score: %1/%2"_s.arg(total).arg(maximum));
        m_skillsPercent->setText(fixedDecimals(maximum > 0 ? double(total) / double(maximum) * 100 : 0, 0) + u'%');
        m_skillsBar->setValue(share);
    }
    updateEnabled();
}

void ReportCardTeacherScreen::showBanners() {
    for (Banner* banner : {m_topError, m_topInfo, m_formError, m_formInfo}) {
        banner->hide();
    }
    if (m_error) {
        errorBanner()->setText(*m_error);
        errorBanner()->show();
    }
    if (m_info) {
        infoBanner()->setText(*m_info);
        infoBanner()->show();
    }
    m_download->setVisible(m_previewBytes.has_value());
}

void ReportCardTeacherScreen::updateEnabled() {
    const bool busy = m_loading || m_submitting || m_previewing;
    const bool writing = m_submitting || m_previewing;
    m_classPicker->setEnabled(!busy);
    m_studentPicker->setEnabled(!busy);
    m_load->setEnabled(m_student.has_value() && !busy);
    m_load->setBusy(m_loading);
    m_teacherName->setEnabled(!writing);
    m_comment->setEnabled(!writing);
    m_nextTermField->setEnabled(!writing);
    const SkillScale& scale = profileFor(m_className).skillScale;
    for (const SkillRow& row : std::as_const(m_skillRows)) {
        row.slider->setEnabled(!writing && scale.min < scale.max);
    }
    const bool can = canSubmit();
    m_previewButton->setEnabled(can);
    m_previewButton->setBusy(m_previewing);
    m_submit->setEnabled(can);
    m_submit->setBusy(m_submitting);
}

ReportCardSubmitInput ReportCardTeacherScreen::payload() const {
    const TermSession termSession = m_termSession.value_or(TermSession{});
    const QString teacherName = m_teacherName->text().trimmed();
    const std::optional<qint64> staffId = staffIdOf(m_container.read(authSessionProvider));
    return ReportCardSubmitInput{m_student ? m_student->id : 0,
                                 termSession.term,
                                 termSession.session,
                                 m_timesOpened,
                                 m_timesPresent,
                                 attendance(),
                                 m_ratings,
                                 m_comment->text().trimmed(),
                                 teacherName.isEmpty() ? u"Teacher"_s : teacherName,
                                 QString::number(staffId.value_or(0)),
                                 m_numberInClass,
                                 m_nextTerm.toString(u"yyyy-MM-dd"_s),
                                 m_average,
                                 0.0,
                                 0.0};
}

QCoro::Task<> ReportCardTeacherScreen::loadStudent() {
    if (m_loading || m_submitting || m_previewing) {
        co_return;
    }
    if (!m_student) {
        m_error = u"Choose a class and a student first."_s;
        showBanners();
        co_return;
    }
    const TermSession termSession = m_termSession.value_or(TermSession{});
    if (termSession.session.isEmpty()) {
        m_error = u"The current session is not set. Contact the school office."_s;
        showBanners();
        co_return;
    }
    const ClassStudent student = *m_student;
    m_loading = true;
    m_error.reset();
    m_info.reset();
    m_loaded.reset();
    m_rows.clear();
    m_average = 0;
    m_timesPresent = m_timesOpened = m_numberInClass = 0;
    // The profile as it stands now; loading does not wait for it.
    const AsyncValue<AssessmentProfile> held = m_container.read(assessmentProfileProvider(student.className));
    const AssessmentProfile profile =
        held.hasValue() && !held.hasError() && !held.isLoading() ? held.value() : defaultAssessmentProfile();
    m_ratings = seededSkillRatings(m_ratings, profile);
    showSkills();
    showLoaded();

    QPointer<ReportCardTeacherScreen> self(this);
    std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    QCoro::Task<ApiResult<QList<ResultRow>>> resultsCall =
        repository->listStudentResultRows(student.id, termSession.term, termSession.session);
    ApiResult<QList<ResultRow>> results;
    try {
        results = co_await resultsCall;
    } catch (const std::exception& error) {
        results = ClientError{QString::fromStdString(error.what())};
    }
    if (!self) {
        co_return;
    }
    if (const ApiError* error = results.errorIf()) {
        m_loading = false;
        m_error = errorText(*error, u"Could not load this student's results."_s);
        showLoaded();
        co_return;
    }
    const QList<ResultRow> rows = results.data();
    QCoro::Task<ApiResult<ReportCardContext>> contextCall =
        readableResult(fetchReportCardContext(api, student.id, termSession.term, termSession.session));
    const ApiResult<ReportCardContext> context = co_await contextCall;
    if (!self) {
        co_return;
    }
    m_loading = false;
    if (const ApiError* error = context.errorIf()) {
        m_error = errorText(*error, u"Could not work out attendance and class size for this student."_s);
        showLoaded();
        co_return;
    }
    m_loaded = LoadedStudent{student.name, student.className, student.admissionNumber};
    m_rows = rows;
    m_average = averageTotal(rows, profile);
    m_numberInClass = context.data().numberInClass;
    m_timesPresent = context.data().timesPresent;
    m_timesOpened = context.data().timesSchoolOpened;
    showLoaded();
}

QCoro::Task<> ReportCardTeacherScreen::submit() {
    if (!canSubmit()) {
        co_return;
    }
    const ReportCardSubmitInput input = payload();
    const QString studentName = m_student->name;
    m_submitting = true;
    m_error.reset();
    m_info.reset();
    showBanners();
    updateEnabled();
    QPointer<ReportCardTeacherScreen> self(this);
    std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    QCoro::Task<ApiResult<Json>> call = repository->submitReportCard(input);
    const ApiResult<Json> result = co_await call;
    if (!self) {
        co_return;
    }
    m_submitting = false;
    if (const ApiError* error = result.errorIf()) {
        m_error = errorText(*error, u"Could not submit the report card."_s);
        showLoaded();
        co_return;
    }
    m_info = u"Report card submitted for "_s + studentName + u". The head of the school will review it."_s;
    m_student.reset();
    m_loaded.reset();
    m_rows.clear();
    m_average = 0;
    m_timesPresent = m_timesOpened = m_numberInClass = 0;
    m_comment->setText(QString());
    const qint64 rating = defaultSkillRating(profileFor(m_className).skillScale);
    for (auto& entry : m_ratings) {
        entry.second = rating;
    }
    m_container.invalidate(pendingReportCardsProvider);
    showRoster();
    showSkillValues();
    showLoaded();
}

QCoro::Task<> ReportCardTeacherScreen::makePreview() {
    if (!canSubmit()) {
        co_return;
    }
    const ReportCardSubmitInput input = payload();
    m_previewing = true;
    m_error.reset();
    m_info.reset();
    showBanners();
    updateEnabled();
    QPointer<ReportCardTeacherScreen> self(this);
    QCoro::Task<std::optional<QByteArray>> call =
        postJsonForPdf(this, &m_container, input.toJson(), u"/results/report-card/preview"_s);
    const std::optional<QByteArray> bytes = co_await call;
    if (!self) {
        co_return;
    }
    m_previewing = false;
    if (!bytes || bytes->isEmpty()) {
        m_error = u"Could not generate the preview."_s;
    } else {
        m_previewBytes = *bytes;
        m_previewName = reportCardPreviewName(input.studentId, input.term);
        m_info = u"Preview generated. Tap \"Download preview\" to save it."_s;
    }
    showLoaded();
}

QCoro::Task<> ReportCardTeacherScreen::downloadPreview() {
    if (!m_previewBytes || !m_previewName) {
        return []() -> QCoro::Task<> { co_return; }();
    }
    return openBytes(this, &m_container, *m_previewBytes, *m_previewName);
}

QCoro::Task<> ReportCardTeacherScreen::refresh() {
    m_container.invalidate(currentTermSessionProvider);
    invalidatePickableClasses(m_container);
    if (m_className && m_container.read(classRosterProvider(*m_className)).hasError()) {
        m_container.invalidate(classRosterProvider(*m_className));
    }
    // Failures are shown by the panes that read the two.
    QPointer<ReportCardTeacherScreen> self(this);
    QCoro::Task<AsyncValue<TermSession>> term = m_container.refresh(currentTermSessionProvider);
    co_await term;
    if (!self) {
        co_return;
    }
    QCoro::Task<AsyncValue<QStringList>> classes = m_container.refresh(myPickableClassesProvider);
    co_await classes;
}

}  // namespace zorvi
