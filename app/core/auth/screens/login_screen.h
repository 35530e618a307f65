#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/providers/provider_container.h"

class QLabel;

namespace zorvi {

class AuthPageFrame;
class Banner;
class Button;
class Clock;
class PasswordField;
class TextField;

// The page of "/login": staff, parents and the proprietor sign in with phone number and password.
// It checks the input and hands it to AuthController; after a successful sign-in it stays busy until
// the router replaces it. Side roads: the school office's number for a forgotten password, the
// proprietor's reset by e-mail after a failed sign-in with the proprietor's phone, and the student
// sign-in.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    // A reset requested again within this time gets the longer snack-bar text.
    static constexpr qint64 kRecentResetMs = 600'000;

    static QString resetSentText();
    static QString resetSentAgainText();
    // The forgotten-password dialog's text for the school phone (empty when none is known).
    static QString forgotPasswordText(const QString& schoolPhone);

    explicit LoginScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~LoginScreen() override;

    bool isBusy() const { return m_busy; }
    QString errorMessage() const { return m_error; }
    QString schoolPhone() const { return m_schoolPhone; }
    bool canSubmit() const;

    TextField* phoneField() const { return m_phone; }
    PasswordField* passwordField() const { return m_password; }
    Button* signInButton() const { return m_signIn; }

Q_SIGNALS:
    // The school-contact lookup of the page's start is over, whatever its outcome.
    void schoolContactChecked();

private:
    QCoro::Task<> loadSchoolContact();
    QCoro::Task<> submit();
    QCoro::Task<> showForgotPassword();
    QCoro::Task<> resetProprietorPassword();
    void showResetSnackBar(bool recent);
    void updateView();

    ProviderContainer& m_container;
    std::shared_ptr<Clock> m_clock;

    AuthPageFrame* m_frame = nullptr;
    Banner* m_inactivityBanner = nullptr;
    TextField* m_phone = nullptr;
    PasswordField* m_password = nullptr;
    Button* m_signIn = nullptr;
    Button* m_forgot = nullptr;
    Banner* m_errorBanner = nullptr;
    QWidget* m_proprietorBox = nullptr;
    Button* m_reset = nullptr;
    Button* m_student = nullptr;

    bool m_busy = false;
    QString m_error;
    QString m_schoolPhone;
    std::optional<QDateTime> m_lastReset;
    bool m_signedOutForInactivity = false;
    bool m_proprietorPhone = false;

    Subscription m_inactivitySubscription;
    Subscription m_proprietorSubscription;
};

}  // namespace zorvi
