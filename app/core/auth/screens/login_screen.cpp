/*
 * Builds the sign-in form and runs its three server calls: the school-contact lookup, the password
 * sign-in and the proprietor's reset. Handlers and coroutines change the members m_busy, m_error
 * and the two provider flags, then call updateView, which derives what is shown and enabled from
 * them. Sign-in and reset share m_busy, so one cannot start while the other runs. Each server call
 * is a coroutine that can outlive the page, so it holds a QPointer to the page and checks it after
 * the await before touching a member.
 */
#include "core/auth/screens/login_screen.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/api/api_client.h"
#include "core/auth/auth_providers.h"
#include "core/auth/auth_repository.h"
#include "core/auth/router/router.h"
#include "core/auth/screens/auth_page_frame.h"
#include "core/auth/sign_in_rules.h"
#include "core/format/text_format.h"
#include "core/platform/platform_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/divider.h"
#include "core/ui/password_field.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

const QString kSignInText = u"Sign in"_s;
const QString kForgotTitle = u"Forgot your password?"_s;
const QString kUnreachableText = u"Could not reach the school server."_s;

Button* textButton(const QString& name, const QString& iconName, const QString& text, QWidget* parent) {
    auto* button = new Button(iconName, text, Button::Variant::Text, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

QString LoginScreen::resetSentText() {
    return u"If a proprietor email is configured, a temporary password has been sent to it."_s;
}

QString LoginScreen::resetSentAgainText() {
    return resetSentText() +
           u"  (If you tapped twice, only the first request sends a new password — wait a few minutes before "
           u"trying again.)"_s;
}

QString LoginScreen::forgotPasswordText(const QString& schoolPhone) {
    if (schoolPhone.isEmpty()) {
        return u"Please contact the school office to have your password reset."_s;
    }
    return u"Call the school office on "_s + schoolPhone + u" to have your password reset."_s;
}

LoginScreen::LoginScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_clock(container.read(clockProvider)) {
    setObjectName(u"LoginScreen"_s);
    const ColorScheme& c = Theme::colors();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new AuthPageFrame(this);
    outer->addWidget(m_frame);
    QWidget* column = m_frame->formColumn();
    QVBoxLayout* form = m_frame->formLayout();

    auto* title = Theme::label(u"Welcome back"_s, TextStyle::HeadlineSmall, c.onSurface, column);
    title->setObjectName(u"title"_s);
    title->setAlignment(Qt::AlignHCenter);
    form->addWidget(title);
    auto* subtitle = Theme::label(u"Sign in with the phone number and password the school has given you."_s,
                                  TextStyle::BodyMedium, c.onSurfaceVariant, column);
    subtitle->setObjectName(u"subtitle"_s);
    subtitle->setAlignment(Qt::AlignHCenter);
    form->addWidget(subtitle);
    form->addSpacing(6);

    m_inactivityBanner = new Banner(
        Banner::Kind::Info, u"You were signed out because the app was inactive. Please sign in again."_s, column);
    m_inactivityBanner->setObjectName(u"inactivityBanner"_s);
    form->addWidget(m_inactivityBanner);

    m_phone = new TextField(u"Phone number"_s, u"0803 123 4567"_s, column);
    m_phone->setObjectName(u"phoneField"_s);
    m_phone->setLeadingIcon(u"phone"_s);
    m_phone->setAllowedCharacters(SignInRules::phoneCharacters());
    // The length limit counts every character, while validity counts digits only. "+234 803 123
    // 4567" is 17 characters with 13 digits, so it fits and is valid.
    m_phone->setMaxLength(SignInRules::kPhoneMaxLength);
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    form->addWidget(m_phone);

    m_password = new PasswordField(u"Password"_s, column);
    m_password->setObjectName(u"passwordField"_s);
    m_password->setLeadingIcon(u"lock"_s);
    form->addWidget(m_password);

    m_signIn = new Button(kSignInText, Button::Variant::Filled, column);
    m_signIn->setObjectName(u"signInButton"_s);
    m_signIn->setAccessibleName(kSignInText);
    m_signIn->setMinimumHeight(44);
    form->addWidget(m_signIn);

    m_forgot = textButton(u"forgotPasswordButton"_s, {}, kForgotTitle, column);
    form->addWidget(m_forgot, 0, Qt::AlignHCenter);

    // Created without text; updateView fills and shows it once m_error is set.
    m_errorBanner = new Banner(Banner::Kind::Error, {}, column);
    m_errorBanner->setObjectName(u"errorBanner"_s);
    form->addWidget(m_errorBanner);

    m_proprietorBox = new QWidget(column);
    m_proprietorBox->setObjectName(u"proprietorReset"_s);
    auto* proprietor = new QVBoxLayout(m_proprietorBox);
    proprietor->setContentsMargins(0, 0, 0, 0);
    proprietor->setSpacing(6);
    auto* proprietorBanner =
        new Banner(Banner::Kind::Info, u"Are you the proprietor? Reset password via email."_s, m_proprietorBox);
    proprietorBanner->setObjectName(u"proprietorBanner"_s);
    proprietor->addWidget(proprietorBanner);
    m_reset = textButton(u"resetProprietorButton"_s, {}, u"Reset Proprietor Password"_s, m_proprietorBox);
    proprietor->addWidget(m_reset, 0, Qt::AlignHCenter);
    form->addWidget(m_proprietorBox);

    form->addWidget(new Divider(Qt::Horizontal, column));
    m_student = textButton(u"studentButton"_s, u"quiz"_s, u"I'm a student taking an exam"_s, column);
    form->addWidget(m_student, 0, Qt::AlignHCenter);

    setTabOrder(m_phone, m_password);
    setTabOrder(m_password, m_signIn);
    // The phone field comes first in the tab order set above, so typing starts where the form
    // starts.
    m_frame->setInitialFocus(m_phone);

    // The proprietor offer belongs to the number that was last tried, so editing the number
    // withdraws it. The flag is cleared in the provider, not just here, and comes back through the
    // listener below. The error text stays until the next attempt.
    connect(m_phone, &TextField::textChanged, this, [this] {
        if (m_proprietorPhone) {
            m_container.read(lastFailedLoginWasProprietorPhoneProvider.controller())->set(false);
        }
        updateView();
    });
    connect(m_phone, &TextField::submitted, this, [this] { m_password->setFocus(Qt::TabFocusReason); });
    connect(m_password, &TextField::textChanged, this, [this] { updateView(); });
    connect(m_password, &TextField::submitted, this, [this] { submit(); });
    connect(m_signIn, &QPushButton::clicked, this, [this] { submit(); });
    connect(m_forgot, &QPushButton::clicked, this, [this] { showForgotPassword(); });
    connect(m_reset, &QPushButton::clicked, this, [this] { resetProprietorPassword(); });
    connect(m_student, &QPushButton::clicked, this, [] { rootNavigatorKey.go(u"/student/login"_s); });

    // The listeners capture this, so the subscriptions are members and end with the page. They are
    // declared last in the class and therefore destroyed before the fields that the listeners
    // write to.
    m_inactivitySubscription = container.listen(
        signedOutForInactivityProvider,
        [this](bool value) {
            m_signedOutForInactivity = value;
            updateView();
        },
        true);
    m_proprietorSubscription = container.listen(
        lastFailedLoginWasProprietorPhoneProvider,
        [this](bool value) {
            m_proprietorPhone = value;
            updateView();
        },
        true);

    // Sets the first visibility and enabled states, as the banners and the sign-in button were
    // created without regard to the members.
    updateView();
    // The task is not awaited: a QCoro task starts at once and runs on by itself, so the page
    // appears without waiting for the reply.
    loadSchoolContact();
    // A flag left over from an earlier attempt must not show on a fresh page.
    QTimer::singleShot(0, this, [this] {
        // This runs from the event loop, after construction, and an exception must not escape into
        // Qt's event handling. With the page as context object, the call is dropped if the page is
        // gone by then.
        try {
            m_container.read(lastFailedLoginWasProprietorPhoneProvider.controller())->set(false);
        } catch (...) {
        }
    });
}

LoginScreen::~LoginScreen() = default;

// Used both to enable the button and to guard submit, so the two cannot disagree. Being busy alone
// is enough to refuse.
bool LoginScreen::canSubmit() const {
    return SignInRules::isPhoneValid(m_phone->text()) && SignInRules::isPasswordValid(m_password->text()) && !m_busy;
}

// Can be called at any time and any number of times, since it works from the members alone.
// Whoever changes one of them must call it afterwards.
void LoginScreen::updateView() {
    m_inactivityBanner->setVisible(m_signedOutForInactivity);

    m_phone->setEnabled(!m_busy);
    m_password->setEnabled(!m_busy);

    m_signIn->setEnabled(canSubmit());
    // While busy the spinner stands where the text was.
    m_signIn->setText(m_busy ? QString() : kSignInText);
    m_signIn->setBusy(m_busy);
    m_forgot->setEnabled(!m_busy);

    // A message that appears is brought into view; a short window would otherwise show nothing happening.
    const bool newError = !m_error.isEmpty() && (m_errorBanner->isHidden() || m_errorBanner->text() != m_error);
    // Both "new" flags must be taken before the visibility changes below, or a message that has
    // just appeared would look like an old one. isHidden is used because isVisible is also false
    // while the page itself is not yet shown.
    const bool newProprietorBox = m_proprietorPhone && m_proprietorBox->isHidden();
    // A cleared message leaves its old text in the hidden banner, so the room kept for it still
    // fits that text.
    if (!m_error.isEmpty()) {
        m_errorBanner->setText(m_error);
    }
    // While the reset offer shows, a cleared message keeps its room: the reset button stays where it was clicked.
    QSizePolicy policy = m_errorBanner->sizePolicy();
    policy.setRetainSizeWhenHidden(m_proprietorPhone);
    m_errorBanner->setSizePolicy(policy);
    m_errorBanner->setVisible(!m_error.isEmpty());
    m_proprietorBox->setVisible(m_proprietorPhone);
    // Revealing comes after setVisible, as a hidden widget has no place to scroll to. When both
    // are new, the proprietor box is revealed last.
    if (newError) {
        m_frame->reveal(m_errorBanner);
    }
    if (newProprietorBox) {
        m_frame->reveal(m_proprietorBox);
    }
    m_reset->setEnabled(!m_busy);
    m_student->setEnabled(!m_busy);
}

// Looks up the school phone for the forgotten-password dialog. A failed call, a reply that is no
// object or a blank number leaves m_schoolPhone as it was, and the signal is still sent as long as
// the page exists.
QCoro::Task<> LoginScreen::loadSchoolContact() {
    QPointer<LoginScreen> self(this);
    try {
        std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
        const ApiResult<Json> result = co_await api->get(u"/app/school-contact"_s);
        // The page may have been deleted during the await; from here on its members may be used
        // only if the pointer still holds.
        if (!self) {
            co_return;
        }
        if (const Json* reply = result.dataIf(); reply && reply->is_object()) {
            QString phone;
            if (const auto it = reply->find("school_phone"); it != reply->end()) {
                phone = jsonValueAsText(*it).trimmed();
            }
            if (!phone.isEmpty()) {
                m_schoolPhone = phone;
                updateView();
            }
        }
    } catch (...) {
        // The lookup is optional: the dialog then falls back to its general text.
    }
    if (self) {
        Q_EMIT schoolContactChecked();
    }
}

QCoro::Task<> LoginScreen::submit() {
    // The check is needed although the button is disabled, because Enter in the password field
    // calls submit directly.
    if (!canSubmit()) {
        co_return;
    }
    QPointer<LoginScreen> self(this);
    clearFocusWithin(this);
    // Set before the first await, so a second Enter or click during the request stops at
    // canSubmit.
    m_busy = true;
    m_error.clear();
    updateView();

    AuthResult result;
    try {
        std::shared_ptr<AuthController> controller = m_container.read(authControllerProvider);
        result = co_await controller->loginWithPassword(m_phone->text(), m_password->text());
    } catch (const std::exception&) {
        // A thrown exception becomes an ordinary rejection, so the code below has one failure path
        // that ends the busy state.
        result = AuthResult::rejected(kUnreachableText);
    }
    if (!self) {
        co_return;
    }
    if (result.ok) {
        // Stays busy: the router replaces this page with the workspace or the password change.
        co_return;
    }
    // The order matters: updateView enables the password field again, and a disabled widget cannot
    // take the focus given to it next.
    m_busy = false;
    m_error = result.message;
    updateView();
    // Back to the password, ready to be typed again.
    m_password->setFocus(Qt::OtherFocusReason);
    m_password->lineEdit()->selectAll();
}

QCoro::Task<> LoginScreen::showForgotPassword() {
    // The number is read when the dialog opens. If the lookup has not finished or found nothing,
    // it is empty and the general text is used.
    co_await AlertDialog::inform(this, kForgotTitle, forgotPasswordText(m_schoolPhone), u"Close"_s);
}

// Asks the server for a temporary password and reports success in a snack bar and failure in the
// error banner. A repeated request is still sent; only the wording of the answer changes.
QCoro::Task<> LoginScreen::resetProprietorPassword() {
    if (m_busy) {
        co_return;
    }
    QPointer<LoginScreen> self(this);
    const QDateTime started = m_clock->now();
    // Worked out before the request, since a success overwrites m_lastReset. After a success at
    // 12:00, a request at 12:04 is 240,000 ms later and counts as recent; at 12:10 it is 600,000
    // ms and no longer does.
    const bool recent = m_lastReset && m_lastReset->msecsTo(started) < kRecentResetMs;
    // Disabling the focused button would pass the focus on, and the page would scroll to wherever it went.
    const bool hadFocus = m_reset->hasFocus();
    clearFocusWithin(this);
    m_busy = true;
    m_error.clear();
    updateView();

    // Starts as a failure, so an exception that skips the assignment leaves the "could not reach"
    // error in place.
    ApiResult<Json> result = ClientError{kUnreachableText};
    try {
        const std::shared_ptr<AuthRepository> repository = m_container.read(authRepositoryProvider);
        result = co_await repository->requestProprietorReset();
    } catch (const std::exception&) {
    }
    if (!self) {
        co_return;
    }
    m_busy = false;
    if (result.isSuccess()) {
        // Only a success is remembered, so trying again after a failure gets the normal text.
        m_lastReset = m_clock->now();
    } else {
        const QString message = result.error().message();
        m_error = message.isEmpty() ? kUnreachableText : message;
    }
    updateView();
    // The focus goes back only if the button had it, and only after updateView has enabled it. The
    // button may have vanished meanwhile if the proprietor flag was cleared.
    if (hadFocus && m_reset->isVisible()) {
        m_reset->setFocus(Qt::OtherFocusReason);
    }
    if (result.isSuccess()) {
        showResetSnackBar(recent);
    }
}

// Without a host around the page there is nowhere to show the message, and it is dropped silently.
// A message still on show is hidden before the new one is shown for six seconds.
void LoginScreen::showResetSnackBar(bool recent) {
    SnackBarHost* host = SnackBarHost::of(this);
    if (!host) {
        return;
    }
    host->hideCurrent();
    host->showMessage(recent ? resetSentAgainText() : resetSentText(), std::chrono::seconds(6));
}

}  // namespace zorvi
