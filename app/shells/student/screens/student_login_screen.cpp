/*
 * Signs a student in with an admission number and a date of birth. The view is derived from two
 * fields, the busy flag and the error text, so code that changes either has to call updateView
 * afterwards. Choosing a date and submitting are coroutines that hold the page through a QPointer
 * and check it again after each wait. Submitting checks the fields first, then raises the busy
 * flag, sends the request and either signs the student in or shows the error and frees the form.
 */
#include "shells/student/screens/student_login_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/auth/router/router_navigator.h"
#include "core/platform/clock.h"
#include "core/platform/platform_providers.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/date_picker_dialog.h"
#include "core/ui/icon_label.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/student/data/friendly_error.h"
#include "shells/student/data/student_providers.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Used both to write the picked date into the field and to parse it back, so reopening the picker
// starts at the date chosen before. The login request sends the text in this form too.
const QString kDateFormat = u"yyyy-MM-dd"_s;

}  // namespace

StudentLoginScreen::StudentLoginScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"StudentLoginScreen"_s);
    const ColorScheme& c = Theme::colors();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* centre = new QHBoxLayout(content);
    centre->setContentsMargins(24, 24, 24, 24);
    auto* column = new QWidget;
    column->setObjectName(u"loginColumn"_s);
    column->setMaximumWidth(kColumnMaxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The column takes the width up to its maximum; the sides share the rest.
    centre->addStretch(1);
    // The stretch of 1000 against 1 on each side gives the column nearly everything below its
    // maximum: of 312 pixels inside the margins it gets about 311. Beyond 380 it stops growing and
    // the sides take the remainder equally.
    centre->addWidget(column, 1000, Qt::AlignVCenter);
    centre->addStretch(1);
    outer->addWidget(pageScrollArea(content));
    auto* form = new QVBoxLayout(column);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(14);

    auto* badge = new IconLabel(u"school"_s, Qt::white, 36);
    badge->setObjectName(u"loginBadge"_s);
    badge->setBackground(PaletteColors::kSuccessStrong, 64, 16);
    form->addWidget(badge, 0, Qt::AlignHCenter);
    auto* title = Theme::label(u"Student exam login"_s, TextStyle::HeadlineSmall, c.onSurface);
    title->setObjectName(u"title"_s);
    title->setAlignment(Qt::AlignHCenter);
    form->addWidget(title);
    auto* subtitle =
        Theme::label(u"Use your admission number and date of birth."_s, TextStyle::BodyMedium, c.onSurfaceVariant);
    subtitle->setObjectName(u"subtitle"_s);
    subtitle->setAlignment(Qt::AlignHCenter);
    form->addWidget(subtitle);
    form->addSpacing(6);

    m_admission = new TextField(u"Admission number"_s);
    m_admission->setObjectName(u"admissionField"_s);
    m_admission->setLeadingIcon(u"badge"_s);
    // Capitals suit admission numbers; the text itself is sent as typed.
    m_admission->lineEdit()->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    form->addWidget(m_admission);

    m_dateOfBirth = new TextField(u"Date of birth"_s, u"Tap to choose"_s);
    m_dateOfBirth->setObjectName(u"dateOfBirthField"_s);
    m_dateOfBirth->addTrailingIcon(u"calendar_today"_s);
    m_dateOfBirth->setClickToOpen(true);
    form->addWidget(m_dateOfBirth);

    m_submit = new Button(u"Start exam session"_s, Button::Variant::Filled);
    m_submit->setObjectName(u"submitButton"_s);
    m_submit->setMinimumHeight(44);
    form->addWidget(m_submit);

    m_banner = new Banner(u"info_outline"_s, {}, PaletteColors::kAmberText, PaletteColors::kAmberFill);
    m_banner->setObjectName(u"errorBanner"_s);
    // The selector names the object, which keeps the border off child widgets. It has to match the
    // object name set just above.
    m_banner->setStyleSheet(
        u"QFrame#errorBanner { border: 1px solid %1; border-radius: 8px; }"_s.arg(PaletteColors::kAmberBorder.name()));
    m_banner->hide();
    form->addWidget(m_banner);

    m_back = new Button(u"Not a student? Go back"_s, Button::Variant::Text);
    m_back->setObjectName(u"backButton"_s);
    form->addWidget(m_back, 0, Qt::AlignHCenter);

    setTabOrder(m_admission, m_dateOfBirth);
    setTabOrder(m_dateOfBirth, m_submit);
    // Submitting the admission field moves on to the date instead of sending the form.
    connect(m_admission, &TextField::submitted, this, [this] { m_dateOfBirth->setFocus(Qt::TabFocusReason); });
    connect(m_dateOfBirth, &TextField::clicked, this, [this] { pickDate(); });
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
    connect(m_back, &QPushButton::clicked, this, [] { rootNavigatorKey.go(u"/login"_s); });
    updateView();
}

StudentLoginScreen::~StudentLoginScreen() = default;

// Text that does not parse, empty text included, falls back to 1 January twelve years back. With
// today in 2030, the picker opens at 1 January 2018 and offers 1 January 2000 up to today.
StudentLoginScreen::PickerRange StudentLoginScreen::pickerRange(const QString& fieldText, const QDate& today) {
    const QDate typed = QDate::fromString(fieldText.trimmed(), kDateFormat);
    return {typed.isValid() ? typed : QDate(today.year() - 12, 1, 1), QDate(today.year() - 30, 1, 1), today};
}

// An empty text clears the error and hides the banner. The busy flag is left alone, so a caller
// ending a request lowers it first.
void StudentLoginScreen::setError(const QString& error) {
    m_error = error;
    updateView();
}

void StudentLoginScreen::updateView() {
    m_admission->setEnabled(!m_busy);
    m_dateOfBirth->setEnabled(!m_busy);
    m_back->setEnabled(!m_busy);
    m_submit->setBusy(m_busy);
    m_submit->setEnabled(!m_busy);
    // Busy shows no text, idle without an error shows the first wording, and idle after an error
    // offers another try.
    m_submit->setText(m_busy ? QString() : (m_error.isEmpty() ? u"Start exam session"_s : u"Try again"_s));
    m_banner->setText(m_error);
    m_banner->setVisible(!m_error.isEmpty());
}

QCoro::Task<> StudentLoginScreen::pickDate() {
    return runPickDate(QPointer(this));
}

QCoro::Task<> StudentLoginScreen::runPickDate(QPointer<StudentLoginScreen> self) {
    // m_picking keeps a second click from opening another dialog while one is waiting; a running
    // sign-in blocks the picker as well.
    if (!self || self->m_busy || self->m_picking) {
        co_return;
    }
    const QDate today = self->m_container.read(clockProvider)->now().date();
    const PickerRange range = pickerRange(self->m_dateOfBirth->text(), today);
    self->m_picking = true;
    QCoro::Task<std::optional<QDate>> picking =
        DatePickerDialog::pick(self, range.initial, range.first, range.last, u"Select date of birth"_s, true);
    const std::optional<QDate> picked = co_await picking;
    if (!self) {
        co_return;
    }
    // Lowered whether or not a date was chosen, otherwise the picker could not be opened again.
    // Dismissing the dialog leaves the field and any error as they were.
    self->m_picking = false;
    if (picked) {
        self->m_dateOfBirth->setText(picked->toString(kDateFormat));
        self->setError({});
    }
}

QCoro::Task<> StudentLoginScreen::submit() {
    return runSubmit(QPointer(this));
}

// Empty fields are reported one at a time, admission number first, with the focus moved to the
// field concerned. These exits come before the busy flag is set, so the form stays usable. Blanks
// alone count as empty because the text is trimmed.
QCoro::Task<> StudentLoginScreen::runSubmit(QPointer<StudentLoginScreen> self) {
    if (!self || self->m_busy) {
        co_return;
    }
    const QString admission = self->m_admission->text().trimmed();
    const QString dateOfBirth = self->m_dateOfBirth->text().trimmed();
    if (admission.isEmpty()) {
        self->setError(u"Please enter your admission number."_s);
        focusToMend(self->m_admission);
        co_return;
    }
    if (dateOfBirth.isEmpty()) {
        self->setError(u"Please select your date of birth."_s);
        focusToMend(self->m_dateOfBirth);
        co_return;
    }
    // Raised before the wait so that a second submit returns at the top. The old error is cleared
    // directly, not through setError, so that one updateView covers both changes.
    self->m_busy = true;
    self->m_error.clear();
    self->updateView();

    ProviderContainer* container = &self->m_container;
    // The request's lambda copies this shared pointer and both texts, so it does not depend on the
    // page while the request runs.
    std::shared_ptr<StudentRepository> repository = container->read(studentRepositoryProvider);
    // Stays empty if the request throws; in that case thrown carries the message. The code after
    // the try tells the two kinds of failure apart by this.
    std::optional<ApiResult<Student>> result;
    QString thrown;
    try {
        QCoro::Task<ApiResult<Student>> guarded = guardedRequest<Student>(
            container->read(clockProvider),
            [repository, admission, dateOfBirth] { return repository->login(admission, dateOfBirth); });
        result = co_await guarded;
    } catch (const std::exception& failure) {
        thrown = friendlyError(failure);
    }
    // Placed after the try block, so the success, error and exception paths all pass it before
    // touching the page.
    if (!self) {
        co_return;
    }
    if (result && result->isSuccess()) {
        // Stays busy: the router replaces this page with the exam list.
        signInStudent(*container, std::move(*result).data());
        co_return;
    }
    // Lowered before setError, whose updateView then enables the fields and shows the message in
    // one pass.
    self->m_busy = false;
    if (result) {
        const QString message = result->error().message();
        self->setError(message.isEmpty() ? u"Login failed."_s : message);
    } else {
        self->setError(thrown);
    }
}

}  // namespace zorvi
