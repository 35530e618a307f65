/*
 * Builds the small widgets the report-card tabs share: a heading, a coloured comment counter and a
 * section that picks and uploads a signature image. The section keeps its state in m_picked,
 * m_uploading and m_errorText, and showState redraws every control from these and from the owner's
 * on-file provider. A click runs pick, which fills m_picked, and then upload, which sends that
 * file, invalidates the provider when the stored signature may have changed and emits uploaded on
 * success.
 */
#include "shells/staff/screens/report_card/report_card_pieces.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/api/api_result.h"
#include "core/auth/auth_providers.h"
#include "core/desktop/desktop_providers.h"
#include "core/platform/file_dialog.h"
#include "core/ui/banner.h"
#include "core/ui/card.h"
#include "core/ui/focus_heir.h"
#include "core/ui/icon_button.h"
#include "core/ui/icon_label.h"
#include "core/ui/theme.h"
#include "shells/staff/data/report_card/report_card_rules.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/data/staff_providers.h"
#include "shells/staff/widgets/staff_button.h"

namespace zorvi {

using namespace Qt::StringLiterals;

// The capitals come from the font, so text() still returns the string as it was passed. The font
// starts from the label's own, which keeps the size that the text style gave it.
QLabel* reportCardSectionLabel(const QString& text) {
    auto* label = Theme::label(text, TextStyle::LabelMedium, Theme::colors().onSurfaceVariant);
    QFont font = label->font();
    font.setCapitalization(QFont::AllUppercase);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    label->setFont(font);
    label->setContentsMargins(0, 8, 0, 4);
    return label;
}

CommentCounter::CommentCounter(QWidget* parent) : QLabel(parent) {
    setObjectName(u"commentCounter"_s);
    setComment(QString());
}

// Text and colour both follow from the length alone. QString::size() counts UTF-16 units, so a
// character outside the basic plane takes two of the allowance.
void CommentCounter::setComment(const QString& comment) {
    setText(commentCounterText(comment.size()));
    QColor color;
    switch (commentCounterLevel(comment.size())) {
        case CounterLevel::Plenty:
            color = Theme::colors().success;
            break;
        case CounterLevel::Few:
            color = Theme::colors().warning;
            break;
        case CounterLevel::None:
            color = Theme::colors().error;
            break;
    }
    Theme::setTextStyle(this, TextStyle::LabelMedium, color);
}

namespace {

// The one place that maps an owner to a provider, so the read, the subscription and the
// invalidation in SignatureSection cannot end up on different ones.
const FutureProvider<bool>& onFileProvider(SignatureOwner owner) {
    return owner == SignatureOwner::Teacher ? teacherSignatureProvider : principalSignatureProvider;
}

}  // namespace

// Adding the heading to the column makes this widget its parent, so the caller hands it over and
// need not delete it.
SignatureSection::SignatureSection(ProviderContainer& container, SignatureOwner owner, QLabel* heading, QWidget* parent)
    : QWidget(parent), m_container(container), m_owner(owner) {
    setObjectName(u"signatureSection"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(heading);

    m_onFile = new Banner(Banner::Kind::Success, u"Signature already on file."_s);
    m_onFile->setCompact(true);
    column->addWidget(m_onFile);

    m_choose = new StaffButton(u"Choose signature image"_s, u"attach_file"_s, false);
    m_choose->setObjectName(u"chooseSignatureButton"_s);
    connect(m_choose, &QPushButton::clicked, this, [this] { pick(); });
    column->addWidget(m_choose);

    auto* box = new Card(Card::Style::Filled);
    box->setPadding(8);
    auto* row = new QHBoxLayout;
    row->addWidget(new IconLabel(u"image"_s, Theme::colors().onSurfaceVariant));
    m_pickedName = Theme::label(QString(), TextStyle::BodyMedium);
    m_pickedName->setWordWrap(true);
    row->addWidget(m_pickedName, 1);
    m_clear = new IconButton(u"close"_s, u"Clear"_s);
    // Only the choice is dropped, not the file on disk. With m_picked empty, showState hides the
    // box and the upload button and shows the choose button again.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_picked.reset();
        showState();
    });
    row->addWidget(m_clear);
    box->contentLayout()->addLayout(row);
    m_pickedBox = box;
    column->addWidget(box);

    m_upload = new StaffButton(u"Upload signature"_s, u"upload"_s, true);
    m_upload->setObjectName(u"uploadSignatureButton"_s);
    connect(m_upload, &QPushButton::clicked, this, [this] { upload(); });
    column->addWidget(m_upload);
    // Cleared or uploaded, the picked file's box and "Upload signature" go and the choose button comes back in their
    // place: the focus goes there rather than on to the next section.
    passFocusOnHide(box, m_choose);
    passFocusOnHide(m_upload, m_choose);

    m_error = Theme::label(QString(), TextStyle::BodySmall, Theme::colors().error);
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    // Subscribed once every widget that showState touches exists. The direct call below draws the
    // first state.
    m_onFileSub = m_container.listen(
        onFileProvider(m_owner), [this](const AsyncValue<bool>&) { showState(); }, false);
    showState();
}

// Redraws everything from the fields, so callers change the fields first and call this afterwards.
// The choose button and the picked file's box are never visible together: another image can be
// chosen only after the first is cleared or uploaded.
void SignatureSection::showState() {
    const AsyncValue<bool> onFileValue = m_container.read(onFileProvider(m_owner));
    // Still loading or failed counts as not on file, even if an older value is held beside the
    // error. The button then offers a first choice instead of a replacement.
    const bool onFile = onFileValue.hasValue() && !onFileValue.hasError() && onFileValue.value();
    m_onFile->setVisible(onFile);
    m_choose->setVisible(!m_picked);
    m_choose->setText(onFile ? u"Replace signature"_s : u"Choose signature image"_s);
    m_choose->setEnabled(!m_uploading);
    m_pickedBox->setVisible(m_picked.has_value());
    m_upload->setVisible(m_picked.has_value());
    if (m_picked) {
        m_pickedName->setText(m_picked->name + u"  ("_s + m_picked->sizeLabel() + u')');
    }
    m_clear->setEnabled(!m_uploading);
    m_upload->setEnabled(!m_uploading);
    m_upload->setBusy(m_uploading);
    m_error->setText(m_errorText.value_or(QString()));
    m_error->setVisible(m_errorText.has_value());
}

// Waits for the file dialog and stores the path, name and size of the chosen file; nothing is
// uploaded yet. Does nothing while an upload runs, so the file on show stays the one being sent.
QCoro::Task<> SignatureSection::pick() {
    if (m_uploading) {
        co_return;
    }
    std::shared_ptr<FileDialog> dialog = m_container.read(fileDialogProvider);
    QPointer<SignatureSection> self(this);
    std::optional<PickedFile> picked;
    bool failed = false;
    try {
        QCoro::Task<std::optional<PickedFile>> picking =
            dialog->openFile(u"Choose signature image"_s, {u"png"_s, u"jpg"_s, u"jpeg"_s});
        picked = co_await picking;
    } catch (const std::exception&) {
        failed = true;
    }
    // The section may have been destroyed while the dialog was open. From here on members are
    // touched, so the coroutine must end first if it is gone.
    if (!self) {
        co_return;
    }
    // A cancelled dialog matches neither branch, so an earlier choice and an earlier error text
    // both stay as they were.
    if (failed) {
        m_errorText = u"Could not open the file picker."_s;
    } else if (picked) {
        m_picked = PickedSignatureFile{picked->path, picked->name, picked->size};
        m_errorText.reset();
    }
    showState();
}

// Needs a picked file and a session linked to a staff record. m_uploading is set before the wait,
// so a second call returns at once and showState can disable the buttons.
QCoro::Task<> SignatureSection::upload() {
    if (!m_picked || m_uploading) {
        co_return;
    }
    const std::optional<qint64> staffId = staffIdOf(m_container.read(authSessionProvider));
    if (!staffId) {
        m_errorText = u"Your account is not linked to a staff record."_s;
        showState();
        co_return;
    }
    const PickedSignatureFile file = *m_picked;
    m_uploading = true;
    m_errorText.reset();
    showState();
    QPointer<SignatureSection> self(this);
    std::shared_ptr<StaffRepository> repository = m_container.read(staffRepositoryProvider);
    const QString key = QString::number(*staffId);
    const LocalFile local{file.path, file.name};
    QCoro::Task<ApiResult<Json>> call = m_owner == SignatureOwner::Teacher
                                            ? repository->uploadTeacherSignature(key, local)
                                            : repository->uploadPrincipalSignature(key, local);
    const ApiResult<Json> result = co_await call;
    if (!self) {
        co_return;
    }
    m_uploading = false;
    // Asked before the error branch, because a reply that reports an error can still count as a
    // possible change. The provider is then read again rather than trusted to be current.
    if (mayHaveChanged(result)) {
        m_container.invalidate(onFileProvider(m_owner));
    }
    // On failure m_picked is kept, so the user can upload again without choosing the file anew. On
    // success it is emptied before the signal, so a slot already finds the section without a
    // pending file.
    if (const ApiError* error = result.errorIf()) {
        m_errorText = error->message();
    } else {
        m_picked.reset();
        Q_EMIT uploaded();
    }
    showState();
}

}  // namespace zorvi
