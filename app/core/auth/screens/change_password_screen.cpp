/*
 * Builds the page where a signed-in person replaces their password, and runs the two requests that
 * can start from it, the change itself and a sign-out. Typed text, session updates and request
 * progress end up as plain member state, which updateView() turns into what the widgets show. Both
 * requests are coroutines that lock the page through a flag, wait for the controller, and unlock
 * it if they are refused. Because the page may be deleted during that wait, each checks a guarded
 * pointer before it touches a member again. The mode read at construction decides the wording, the
 * way out and what follows a successful change.
 */
#include "core/auth/screens/change_password_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/auth/auth_providers.h"
#include "core/auth/change_password_rules.h"
#include "core/auth/router/router.h"
#include "core/auth/router/router_redirect.h"
#include "core/auth/screens/auth_page_frame.h"
#include "core/ui/banner.h"
#include "core/ui/button.h"
#include "core/ui/divider.h"
#include "core/ui/icon_button.h"
#include "core/ui/password_field.h"
#include "core/ui/icon_label.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

// Shared because updateView() blanks the button while a request runs and puts this text back
// afterwards.
const QString kUpdateText = u"Update password"_s;

// A grey rounded box with a help icon and a short text.
class HintBox : public QWidget {
public:
    // The label is handed back through the reference, so the owner can change its text later
    // without this class offering a setter. The box remains its parent and deletes it.
    HintBox(QLabel*& text, QWidget* parent) : QWidget(parent) {
        const ColorScheme& c = Theme::colors();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        row->addWidget(new IconLabel(u"help_outline"_s, c.onSurfaceVariant, 20, this), 0, Qt::AlignTop);
        text = new QLabel(this);
        text->setObjectName(u"hintText"_s);
        text->setTextFormat(Qt::RichText);
        text->setWordWrap(true);
        Theme::setTextStyle(text, TextStyle::BodyMedium, c.onSurfaceVariant);
        row->addWidget(text, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::colors().surfaceContainerHigh);
        p.drawRoundedRect(QRectF(rect()), Theme::kCornerMedium, Theme::kCornerMedium);
    }
};

}  // namespace

ChangePasswordScreen::ChangePasswordScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ChangePasswordScreen"_s);
    // Read once and not listened to: the subtitle, the leave button with its shortcuts, and the
    // end of submit() all depend on it, and updateView() rebuilds none of them.
    m_voluntary = container.read(appModeProvider) == AppMode::Adult;
    const ColorScheme& c = Theme::colors();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new AuthPageFrame(this);
    outer->addWidget(m_frame);
    QWidget* column = m_frame->formColumn();
    QVBoxLayout* form = m_frame->formLayout();

    auto* title = Theme::label(u"Change your password"_s, TextStyle::HeadlineSmall, c.onSurface, column);
    title->setObjectName(u"title"_s);
    title->setAlignment(Qt::AlignHCenter);
    form->addWidget(title);
    auto* subtitle =
        Theme::label(m_voluntary ? u"Enter your current password, then choose a new one."_s
                                 : u"The school gave you a starting password. Choose a new one before you continue."_s,
                     TextStyle::BodyMedium, c.onSurfaceVariant, column);
    subtitle->setObjectName(u"subtitle"_s);
    subtitle->setAlignment(Qt::AlignHCenter);
    form->addWidget(subtitle);
    form->addSpacing(6);

    // Each call appends to the form, so the order here is the order on the page. Typing into a
    // field runs updateView(), which uses the button, banner and hint created further down, so no
    // text may be set before those exist.
    m_current = addPasswordField(u"currentPasswordField"_s, u"Current password"_s, u"lock"_s);
    m_new = addPasswordField(u"newPasswordField"_s, u"New password"_s, u"lock_outline"_s);
    m_new->setHelperText(ChangePasswordRules::tooShortText());
    m_confirm = addPasswordField(u"confirmPasswordField"_s, u"Confirm new password"_s, u"lock_outline"_s);

    m_submit = new Button(kUpdateText, Button::Variant::Filled, column);
    m_submit->setObjectName(u"updatePasswordButton"_s);
    // The visible text goes empty while busy; the accessible name keeps the button identifiable to
    // a screen reader.
    m_submit->setAccessibleName(kUpdateText);
    m_submit->setMinimumHeight(44);
    form->addWidget(m_submit);

    m_errorBanner = new Banner(Banner::Kind::Error, {}, column);
    m_errorBanner->setObjectName(u"errorBanner"_s);
    form->addWidget(m_errorBanner);

    m_hintBox = new HintBox(m_hintText, column);
    m_hintBox->setObjectName(u"schoolPhoneHint"_s);
    form->addWidget(m_hintBox);

    form->addWidget(new Divider(Qt::Horizontal, column));
    if (m_voluntary) {
        m_leave = new Button(u"arrow_back"_s, u"Back to the app"_s, Button::Variant::Text, column);
        m_leave->setObjectName(u"backToAppButton"_s);
        connect(m_leave, &QPushButton::clicked, this, [this] { backToApp(); });
        // The platform's back key returns to the workspace the same way.
        for (const QKeySequence& key : {QKeySequence(QKeySequence::Back), QKeySequence(Qt::Key_Back)}) {
            // Works while the focus is on this page or inside it, so the same key elsewhere in the
            // window is left alone.
            auto* shortcut = new QShortcut(key, this);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, this, [this] { backToApp(); });
        }
    } else {
        m_leave = new Button(u"logout"_s, u"Sign out instead"_s, Button::Variant::Text, column);
        m_leave->setObjectName(u"signOutButton"_s);
        connect(m_leave, &QPushButton::clicked, this, [this] { signOut(); });
    }
    form->addWidget(m_leave, 0, Qt::AlignHCenter);

    setTabOrder(m_current, m_new);
    setTabOrder(m_new, m_confirm);
    setTabOrder(m_confirm, m_submit);
    m_frame->setInitialFocus(m_current);

    // Submitting a field moves on to the next one, and the last one starts the request. submit()
    // checks the input itself, so doing this with incomplete fields has no effect.
    connect(m_current, &TextField::submitted, this, [this] { m_new->setFocus(Qt::TabFocusReason); });
    connect(m_new, &TextField::submitted, this, [this] { m_confirm->setFocus(Qt::TabFocusReason); });
    connect(m_confirm, &TextField::submitted, this, [this] { submit(); });
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });

    m_sessionSubscription = container.listen(
        authSessionProvider,
        [this](const AsyncValue<AuthSession>& session) {
            // While the session is loading or has failed, the last known phone number and shell
            // stay in use.
            if (!session.hasValue() || session.hasError()) {
                return;
            }
            // A missing number and one made of blanks both become an empty string, which hides the
            // hint box.
            m_schoolPhone = session.value().schoolPhone.value_or(QString()).trimmed();
            m_shell = session.value().shell;
            updateView();
        },
        true);

    // Needed even with the listener above, which returns early when the session has no value yet:
    // the button, banner and hint box must still get their first state.
    updateView();
}

ChangePasswordScreen::~ChangePasswordScreen() = default;

PasswordField* ChangePasswordScreen::addPasswordField(const QString& name, const QString& label,
                                                      const QString& iconName) {
    auto* field = new PasswordField(label, m_frame->formColumn());
    field->setObjectName(name);
    field->setLeadingIcon(iconName);
    // For example, "newPasswordField" gives its button the name "newPasswordFieldVisibility".
    field->visibilityButton()->setObjectName(name + u"Visibility"_s);
    connect(field, &TextField::textChanged, this, [this] { updateView(); });
    m_frame->formLayout()->addWidget(field);
    return field;
}

bool ChangePasswordScreen::canSubmit() const {
    return !m_busy && !m_signingOut &&
           ChangePasswordRules::isComplete(m_current->text(), m_new->text(), m_confirm->text());
}

QString ChangePasswordScreen::homePath() const {
    return RouterRedirect::homeFor(m_shell);
}

// Safe to repeat with unchanged state, as it runs on each edit. Code that changes a flag, the
// error or the session data must call it afterwards, or the page keeps showing the old state.
void ChangePasswordScreen::updateView() {
    const bool locked = m_busy || m_signingOut;
    for (PasswordField* field : {m_current, m_new, m_confirm}) {
        field->setEnabled(!locked);
    }
    // Both errors compare two fields, so an edit in one field can set or clear the message under
    // another.
    m_new->setErrorText(ChangePasswordRules::newPasswordError(m_current->text(), m_new->text()));
    m_confirm->setErrorText(ChangePasswordRules::confirmationError(m_new->text(), m_confirm->text()));

    m_submit->setEnabled(canSubmit());
    m_submit->setText(m_busy ? QString() : kUpdateText);
    m_submit->setBusy(m_busy);

    // Compared before the banner is updated, so that typing under an error already shown does not
    // scroll the page again. A second failure with the same message still counts as new, because
    // submit() clears the error and hides the banner first. isHidden() asks about the banner's own
    // state, whereas isVisible() would also be false when a parent is hidden.
    const bool newError = !m_error.isEmpty() && (m_errorBanner->isHidden() || m_errorBanner->text() != m_error);
    m_errorBanner->setText(m_error);
    m_errorBanner->setVisible(!m_error.isEmpty());
    if (newError) {
        m_frame->reveal(m_errorBanner);
    }

    // The label renders rich text, so a "<" or "&" in the number has to be escaped to appear as
    // typed.
    m_hintText->setText(u"Forgot your current password? Call the school office: <b>"_s + m_schoolPhone.toHtmlEscaped() +
                        u"</b>. Only the school can reset it."_s);
    m_hintBox->setVisible(!m_schoolPhone.isEmpty());

    m_leave->setEnabled(!locked);
    // In voluntary mode this button only navigates and has no request to show progress for.
    if (!m_voluntary) {
        m_leave->setBusy(m_signingOut);
    }
}

QCoro::Task<> ChangePasswordScreen::submit() {
    if (!canSubmit()) {
        co_return;
    }
    // Lives in the coroutine's own frame and turns null when the page is destroyed, so it can
    // still be tested after the wait, when "this" may no longer be valid.
    QPointer<ChangePasswordScreen> self(this);
    // Must come before updateView() disables the fields: Qt passes the focus of a widget being
    // disabled on to the next control.
    clearFocusWithin(this);
    m_busy = true;
    m_error.clear();
    updateView();

    AuthResult result;
    try {
        // This local reference keeps the controller alive until the request has finished.
        std::shared_ptr<AuthController> controller = m_container.read(authControllerProvider);
        result = co_await controller->changePassword(m_current->text(), m_new->text());
    } catch (const std::exception&) {
        // An exception becomes an ordinary rejection, so one path below unlocks the page and shows
        // the message.
        result = AuthResult::rejected(u"Could not reach the school server."_s);
    }
    if (!self) {
        co_return;
    }
    if (!result.ok) {
        m_busy = false;
        m_error = result.message;
        updateView();
        // Comes after updateView() because a disabled field cannot take the focus. The typed
        // passwords are left in place.
        m_current->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    if (!m_voluntary) {
        // Stays busy: the reloaded session no longer needs a change and the router moves on.
        co_return;
    }
    const QString home = homePath();
    // The host is looked up from this page, so the message is posted before navigation takes the
    // page off the screen.
    if (SnackBarHost* host = SnackBarHost::of(this)) {
        host->hideCurrent();
        host->showMessage(u"Password updated."_s, std::chrono::seconds(4));
    }
    rootNavigatorKey.go(home);
}

void ChangePasswordScreen::backToApp() {
    // The leave button is disabled during a request, but the back shortcuts are not, so they are
    // stopped here.
    if (m_busy || m_signingOut) {
        return;
    }
    rootNavigatorKey.go(homePath());
}

QCoro::Task<> ChangePasswordScreen::signOut() {
    if (m_busy || m_signingOut) {
        co_return;
    }
    QPointer<ChangePasswordScreen> self(this);
    // Separate from m_busy so that the progress shows on the sign-out button and not on the update
    // button; either flag locks the whole page.
    m_signingOut = true;
    m_error.clear();
    updateView();
    std::shared_ptr<AuthController> controller = m_container.read(authControllerProvider);
    const AuthResult result = co_await controller->logout();
    // Signed out, the router leaves this page; otherwise the root view has shown why, and the page
    // is usable again.
    if (self && !result.ok) {
        m_signingOut = false;
        updateView();
    }
}

}  // namespace zorvi
