/*
 * Runs a plain-text editor inside a field frame, holding its text to the length cap and its height
 * to the number of lines. An editor change passes through one handler that cuts, then resizes,
 * then reports. The cut changes the editor too, so m_enforcing marks that nested change.
 */
#include "core/ui/text_area.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "core/ui/theme.h"

namespace zorvi {

TextArea::TextArea(const QString& label, int minLines, int maxLines, QWidget* parent)
    : FieldFrame(label, parent), m_minLines(std::max(1, minLines)), m_maxLines(std::max(minLines, maxLines)) {
    m_edit = new QPlainTextEdit(this);
    m_edit->setFont(Theme::bodyLarge());
    m_edit->setTabChangesFocus(true);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->document()->setDocumentMargin(2);
    setEditor(m_edit);
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        enforceCap();
        updateHeight();
        // During a cut this handler runs again inside itself and stays silent; enforceCap reports
        // the text once the flag is cleared.
        if (!m_enforcing)
            Q_EMIT textChanged(m_edit->toPlainText());
    });
    updateHeight();
}

QString TextArea::text() const {
    return m_edit->toPlainText();
}

void TextArea::setText(const QString& text) {
    m_edit->setPlainText(text);
}

void TextArea::setHint(const QString& hint) {
    m_edit->setPlaceholderText(hint);
}

void TextArea::setMaxLength(int maxLength) {
    m_maxLength = std::max(0, maxLength);
    enforceCap();
}

void TextArea::setReadOnly(bool readOnly) {
    m_edit->setReadOnly(readOnly);
}

void TextArea::enforceCap() {
    if (m_enforcing || m_maxLength <= 0)
        return;
    const QString text = m_edit->toPlainText();
    if (text.size() <= m_maxLength)
        return;
    m_enforcing = true;
    QTextCursor cursor = m_edit->textCursor();
    // Replacing the text sends the cursor to the start, so its place is saved first, limited to
    // what remains: with a cap of 10, position 12 becomes 10.
    const int pos = std::min(cursor.position(), m_maxLength);
    m_edit->setPlainText(text.left(m_maxLength));
    cursor = m_edit->textCursor();
    cursor.setPosition(pos);
    m_edit->setTextCursor(cursor);
    m_enforcing = false;
    Q_EMIT textChanged(m_edit->toPlainText());
}

void TextArea::updateHeight() {
    const QFontMetrics fm(m_edit->font());
    int lines = 0;
    // Counts wrapped lines, with at least one for each block. With limits 3 and 6, blocks of 1, 2
    // and 1 lines give 4, while 9 lines stay at 6.
    for (QTextBlock b = m_edit->document()->begin(); b.isValid(); b = b.next())
        lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    lines = std::clamp(lines, m_minLines, m_maxLines);
    m_edit->setFixedHeight(lines * fm.lineSpacing() + 10);
}

}  // namespace zorvi
