#pragma once

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"

class QLabel;

namespace zorvi {

class Banner;
class Button;
class TextField;

// The student sign-in ("/student/login"): admission number and date of birth, no password. A successful
// sign-in puts the app into student mode and the router moves on to the exam list; the page stays busy
// until then.
class StudentLoginScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnMaxWidth = 380;

    explicit StudentLoginScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~StudentLoginScreen() override;

    bool isBusy() const { return m_busy; }
    QString errorText() const { return m_error; }
    TextField* admissionField() const { return m_admission; }
    TextField* dateOfBirthField() const { return m_dateOfBirth; }
    Button* submitButton() const { return m_submit; }
    Banner* errorBanner() const { return m_banner; }
    Button* backButton() const { return m_back; }

    // Where the date picker opens, and the range it offers, for the field's text and the day given.
    struct PickerRange {
        QDate initial;
        QDate first;
        QDate last;
    };
    static PickerRange pickerRange(const QString& fieldText, const QDate& today);

    QCoro::Task<> submit();
    QCoro::Task<> pickDate();

private:
    void setError(const QString& error);
    void updateView();

    static QCoro::Task<> runSubmit(QPointer<StudentLoginScreen> self);
    static QCoro::Task<> runPickDate(QPointer<StudentLoginScreen> self);

    ProviderContainer& m_container;
    bool m_busy = false;
    bool m_picking = false;
    QString m_error;

    TextField* m_admission = nullptr;
    TextField* m_dateOfBirth = nullptr;
    Button* m_submit = nullptr;
    Banner* m_banner = nullptr;
    Button* m_back = nullptr;
};

}  // namespace zorvi
