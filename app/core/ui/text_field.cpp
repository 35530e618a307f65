#include "core/ui/text_field.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QValidator>

#include "core/ui/theme.h"

namespace zorvi {

namespace {

// Applies the field's typing rules inside QLineEdit's own edit step, so listeners only ever see the
// filtered text and an edit that breaks the length cap is undone as a whole.
class RuleValidator : public QValidator {
public:
    RuleValidator(TextField* field, QLineEdit* edit) : QValidator(edit), m_field(field), m_last(edit->text()) {}

    State validate(QString& input, int& pos) const override {
        const qsizetype before = input.size();
        const auto result = m_field->filtered(input, m_last);
        if (!result)
            return Invalid;
        if (*result != input) {
            // Keep the cursor after what the user typed, less what was dropped.
            pos = std::clamp<int>(pos - int(before - result->size()), 0, int(result->size()));
            input = *result;
        }
        m_last = input;
        return Acceptable;
    }

    void fixup(QString&) const override {}

private:
    TextField* m_field;
    mutable QString m_last;
};

}  // namespace

TextField::TextField(const QString& label, const QString& hint, QWidget* parent) : FieldFrame(label, parent) {
    m_edit = new QLineEdit(this);
    m_edit->setFont(Theme::bodyLarge());
    m_edit->setFrame(false);
    m_edit->setMinimumHeight(36);
    m_hint = hint;
    setEditor(m_edit);
    labelFloatingChanged(isLabelFloating());
    connect(m_edit, &QLineEdit::textChanged, this, [this] { refreshLabel(); });
    connect(m_edit, &QLineEdit::textChanged, this, &TextField::textChanged);
    connect(m_edit, &QLineEdit::returnPressed, this, &TextField::submitted);
}

// A focused editor still validates on the focus-out that its window's teardown sends, after this part of
// the field is gone: the rules must not outlive it.
TextField::~TextField() {
    m_edit->setValidator(nullptr);
}

QString TextField::text() const {
    return m_edit->text();
}

void TextField::setText(const QString& text) {
    m_edit->setText(text);
}

void TextField::setHint(const QString& hint) {
    m_hint = hint;
    labelFloatingChanged(isLabelFloating());
}

bool TextField::hasContent() const {
    return m_edit && !m_edit->text().isEmpty();
}

void TextField::labelFloatingChanged(bool floating) {
    if (m_edit)
        m_edit->setPlaceholderText(floating ? m_hint : QString());
}

void TextField::setPasswordMode(bool hidden) {
    m_edit->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
}

bool TextField::isPasswordMode() const {
    return m_edit->echoMode() == QLineEdit::Password;
}

void TextField::setReadOnly(bool readOnly) {
    m_edit->setReadOnly(readOnly);
}

void TextField::setAllowedCharacters(const QRegularExpression& characterClass) {
    m_allowed = characterClass;
    installRules();
}

void TextField::setLeadingMatch(const QRegularExpression& expression) {
    m_leading = expression;
    installRules();
}

void TextField::setMaxLength(int maxLength) {
    m_maxLength = std::max(0, maxLength);
    installRules();
}

void TextField::installRules() {
    if (!m_edit->validator())
        m_edit->setValidator(new RuleValidator(this, m_edit));
    // Re-apply to what is already there. An empty field has nothing to clean, and leaving it alone keeps the
    // expressions uncompiled until the first keystroke (a page's first frame then loads no regular expressions).
    const QString current = m_edit->text();
    if (current.isEmpty())
        return;
    if (const auto cleaned = filtered(current, QString()); cleaned && *cleaned != current)
        m_edit->setText(*cleaned);
}

std::optional<QString> TextField::filtered(const QString& text, const QString& oldText) const {
    QString result = text;
    if (m_allowed.isValid() && !m_allowed.pattern().isEmpty()) {
        QString kept;
        kept.reserve(result.size());
        for (qsizetype i = 0; i < result.size(); ++i) {
            // Surrogate pairs are judged as one character.
            const qsizetype len = (result[i].isHighSurrogate() && i + 1 < result.size()) ? 2 : 1;
            const QString ch = result.mid(i, len);
            const auto m =
                m_allowed.match(ch, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch() && m.capturedLength() == ch.size())
                kept += ch;
            i += len - 1;
        }
        result = kept;
    }
    if (m_leading.isValid() && !m_leading.pattern().isEmpty()) {
        const auto m =
            m_leading.match(result, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        result = m.hasMatch() ? result.left(m.capturedEnd()) : QString();
    }
    if (m_maxLength > 0 && result.size() > m_maxLength) {
        if (oldText.size() >= m_maxLength)
            return std::nullopt;
        result.truncate(m_maxLength);
    }
    return result;
}

void TextField::setClickToOpen(bool clickToOpen) {
    m_clickToOpen = clickToOpen;
    m_edit->setReadOnly(clickToOpen);
    m_edit->setCursor(clickToOpen ? Qt::PointingHandCursor : Qt::IBeamCursor);
    box()->setCursor(clickToOpen ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (clickToOpen)
        m_edit->installEventFilter(this);
}

bool TextField::eventFilter(QObject* watched, QEvent* event) {
    if (m_clickToOpen && watched == m_edit && isEnabled()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton) {
                Q_EMIT clicked();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                Q_EMIT clicked();
                return true;
            }
        }
    }
    return FieldFrame::eventFilter(watched, event);
}

}  // namespace zorvi
