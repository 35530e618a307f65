#pragma once

#include <QCoroTask>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"

class QLabel;

namespace zorvi {

class AuthPageFrame;
class Banner;
class Button;
class PasswordField;

// The page of "/change-password". Forced when the session must change its starting password (signing
// out is then the only other way out); voluntary when opened from a workspace, which it returns to.
// The mode is fixed when the page starts.
class ChangePasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChangePasswordScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~ChangePasswordScreen() override;

    bool isVoluntary() const { return m_voluntary; }
    bool isBusy() const { return m_busy; }
    bool isSigningOut() const { return m_signingOut; }
    QString errorMessage() const { return m_error; }
    bool canSubmit() const;
    // "/<shell>/home" of the session's workspace.
    QString homePath() const;

    PasswordField* currentField() const { return m_current; }
    PasswordField* newField() const { return m_new; }
    PasswordField* confirmField() const { return m_confirm; }
    Button* submitButton() const { return m_submit; }

private:
    PasswordField* addPasswordField(const QString& name, const QString& label, const QString& iconName);
    QCoro::Task<> submit();
    void backToApp();
    QCoro::Task<> signOut();
    void updateView();

    ProviderContainer& m_container;
    bool m_voluntary = false;

    AuthPageFrame* m_frame = nullptr;
    PasswordField* m_current = nullptr;
    PasswordField* m_new = nullptr;
    PasswordField* m_confirm = nullptr;
    Button* m_submit = nullptr;
    Banner* m_errorBanner = nullptr;
    QWidget* m_hintBox = nullptr;
    QLabel* m_hintText = nullptr;
    Button* m_leave = nullptr;

    bool m_busy = false;
    bool m_signingOut = false;
    QString m_error;
    QString m_schoolPhone;
    std::optional<QString> m_shell;

    Subscription m_sessionSubscription;
};

}  // namespace zorvi
