/*
 * Checks the typed name, sends it to the subject repository and shows the outcome, all in the
 * submit() coroutine. The field's submit signal and the "Add" button both lead there, and the busy
 * flag drops a second call while one is running. A failure returns the dialog to its editable
 * state, while a success closes it and reports on the snack bar.
 */
#include "shells/staff/screens/academic/add_subject_dialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "core/api/api_result.h"
#include "core/providers/provider_container.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_field.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/data/subject_providers.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Counts the text as typed, before tidying, so outer and repeated spaces count too: "Art " shows
// 4/100.
QString counterText(const QString& text) {
    return QString::number(text.size()) + u'/' + QString::number(AddSubjectDialog::kMaxLength);
}

}  // namespace

AddSubjectDialog::AddSubjectDialog(QWidget* parent, ProviderContainer& container)
    : AlertDialog(parent, u"Add subject"_s), m_container(container) {
    setObjectName(u"addSubjectDialog"_s);
    m_name = new TextField(u"Subject name"_s, u"e.g. Basic Science"_s);
    m_name->setObjectName(u"subjectNameField"_s);
    m_name->setMaxLength(kMaxLength);
    m_name->setHelperText(counterText({}));
    connect(m_name, &TextField::textChanged, this,
            [this](const QString& text) { m_name->setHelperText(counterText(text)); });
    connect(m_name, &TextField::submitted, this, [this] { submit(); });
    contentLayout()->addWidget(m_name);
    m_cancel = addAction(u"Cancel"_s, QDialog::Rejected);
    m_add = AlertDialog::addButton(u"Add"_s, Button::Variant::Filled);
    m_add->setDefault(true);
    connect(m_add, &QPushButton::clicked, this, [this] { submit(); });
    // Focus is set once control is back in the event loop. The line edit is the timer's context
    // object, so nothing runs if it has been destroyed by then.
    QTimer::singleShot(0, m_name->lineEdit(), [edit = m_name->lineEdit()] { edit->setFocus(); });
}

// For example, "  Basic   Science " becomes "Basic Science", and a text of spaces alone becomes
// empty, which submit() refuses.
QString AddSubjectDialog::tidiedName(const QString& text) {
    return text.simplified();
}

void AddSubjectDialog::setBusy(bool busy) {
    m_busy = busy;
    // Escape and a click beside it leave it open while the subject is sent: its outcome shows here.
    setDismissible(!busy);
    m_name->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    m_add->setEnabled(!busy);
    m_add->setBusy(busy);
    // While busy the spinner stands in place of the word.
    m_add->setText(busy ? QString() : u"Add"_s);
}

QCoro::Task<> AddSubjectDialog::submit() {
    // The dialog can be destroyed while the request is awaited, so this pointer must be checked
    // after the await before any member is used. The container pointer, the repository and the
    // name are locals of the coroutine and stay valid meanwhile.
    QPointer<AddSubjectDialog> self(this);
    if (m_busy) {
        co_return;
    }
    const QString name = tidiedName(m_name->text());
    // The limit applies to the tidied name, not to what the field holds.
    if (name.isEmpty() || name.size() > kMaxLength) {
        m_name->setErrorText(name.isEmpty() ? u"Enter a subject name."_s
                                            : u"A subject name can be at most 100 characters."_s);
        focusToMend(m_name);
        co_return;
    }
    setBusy(true);
    m_name->setErrorText({});
    ProviderContainer* container = &m_container;
    const std::shared_ptr<SubjectRepository> repository = container->read(subjectRepositoryProvider);
    ApiResult<SubjectCreation> result;
    std::optional<QString> unreadable;
    try {
        QCoro::Task<ApiResult<SubjectCreation>> creating = repository->create(name);
        result = co_await creating;
    } catch (const std::exception& error) {
        // A subject the server describes in a way that cannot be read.
        unreadable = QString::fromUtf8(error.what());
    }
    if (!self) {
        co_return;
    }
    // The subject list is read again whenever the server has the subject or may have: it also answered when only
    // its description could not be read.
    if (unreadable || mayHaveChanged(result)) {
        container->invalidate(staffSubjectsProvider);
    }
    // When the reply was unreadable, result still holds its initial value, so its error is read
    // only in the other case.
    if (unreadable || result.hasError()) {
        setBusy(false);
        m_name->setErrorText(unreadable ? *unreadable : result.error().message());
        co_return;
    }
    const SubjectCreation& created = result.data();
    // The host is looked up while the dialog is still open and used after it closes. The created
    // reference points into the coroutine's own result, so it does not depend on the dialog.
    SnackBarHost* snacks = SnackBarHost::of(this);
    done(QDialog::Accepted);
    if (snacks) {
        snacks->hideCurrent();
        const QString quoted = u"\""_s + created.subject.subjectName + u"\""_s;
        snacks->showMessage(created.created ? quoted + u" added."_s : quoted + u" already exists."_s);
    }
}

// The dialog's answer is not passed on, since submit() itself refreshes the subject list. The
// container must outlive the dialog.
QCoro::Task<> showAddSubjectDialog(QWidget* context, ProviderContainer* container) {
    auto* dialog = new AddSubjectDialog(context, *container);
    co_await showModal(dialog);
}

}  // namespace zorvi
