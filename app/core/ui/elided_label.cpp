/*
 * Wraps plain text into a limited number of lines with Qt's text layout and paints them, with an
 * ellipsis on the last when text is left over. elidedLines() does the wrapping; the widget reaches
 * it through linesFor(), whose two-slot cache serves height-for-width, painting and the tooltip
 * check. The cache is keyed by width alone, so a change of text, line limit or font has to call
 * forgetWrapping() before lines are asked for again.
 */
#include "core/ui/elided_label.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace zorvi {

QStringList elidedLines(const QString& source, const QFont& font, int width, int maxLines, bool* elided) {
    QStringList lines;
    if (elided)
        *elided = false;
    if (source.isEmpty() || width <= 0 || maxLines < 1)
        return lines;
    const QFontMetrics fm(font);
    // Hard line breaks count as lines too.
    QString text = source;
    // QTextLayout breaks lines at the separator character, not at a newline. The swap is one
    // character for one, so the positions a QTextLine reports still index into text.
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With maxLines 3, two lines are wrapped normally and the third, reached when lines.size()
        // is 2, takes what is left. With maxLines 1 this branch runs on the first pass.
        if (lines.size() == maxLines - 1) {
            // The last allowed line takes the rest of the text, elided.
            const QString rest = text.mid(line.textStart());
            const QString firstLine = rest.section(QChar::LineSeparator, 0, 0);
            // Lines after a hard break are cut as well: the ellipsis says so even when this line fits.
            const bool more = !rest.mid(firstLine.size() + 1).trimmed().isEmpty();
            // elidedText() returns its input unchanged when it fits, so a difference from
            // firstLine means a cut. For "one\ntwo" and one line, firstLine is "one", more is true
            // and "one…" is shown; for "one\n" nothing follows the break, so no ellipsis is added.
            const QString shown = fm.elidedText(more ? firstLine.trimmed() + u"…"_s : firstLine, Qt::ElideRight, width);
            if (elided)
                *elided = more || shown != firstLine;
            lines.append(shown);
            break;
        }
        // Trimming drops the separator or the spaces at the break. A blank line stays in the list
        // as an empty string and so keeps its height.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QWidget(parent), m_text(text), m_maxLines(std::max(1, maxLines)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

void ElidedLabel::setText(const QString& text) {
    if (m_text == text)
        return;
    m_text = text;
    forgetWrapping();
    setAccessibleName(text);
    updateGeometry();
    update();
    // New text may leave the size unchanged, and then no resize event would refresh the tooltip.
    // The handler ignores its argument, so null will do; it must stay that way.
    resizeEvent(nullptr);
}

void ElidedLabel::setMaxLines(int lines) {
    m_maxLines = std::max(1, lines);
    forgetWrapping();
    updateGeometry();
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

bool ElidedLabel::isElided() const {
    bool elided = false;
    linesFor(width(), &elided);
    return elided;
}

QStringList ElidedLabel::linesFor(int width, bool* elided) const {
    for (const Wrapped& wrapped : m_wrapped) {
        if (wrapped.width == width) {
            if (elided)
                *elided = wrapped.elided;
            return wrapped.lines;
        }
    }
    // Not cached: the two slots are overwritten in turn. After widths 200 and 300, asking for 250
    // replaces the entry for 200.
    Wrapped& wrapped = m_wrapped[m_nextWrapped];
    m_nextWrapped = (m_nextWrapped + 1) % 2;
    wrapped.width = width;
    wrapped.lines = elidedLines(m_text, font(), width, m_maxLines, &wrapped.elided);
    if (elided)
        *elided = wrapped.elided;
    return wrapped.lines;
}

void ElidedLabel::forgetWrapping() {
    for (Wrapped& wrapped : m_wrapped)
        wrapped = {};
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics fm(font());
    // Only the first hard line is measured, with 2 pixels to spare. A line of 300 pixels asks for
    // 302, one of 900 is capped at 480 and wraps.
    const int w = std::min(fm.horizontalAdvance(m_text.section(u'\n', 0, 0)) + 2, 480);
    return {w, heightForWidth(w)};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {QFontMetrics(font()).horizontalAdvance(u"…"_s) * 2, QFontMetrics(font()).height()};
}

int ElidedLabel::heightForWidth(int width) const {
    if (m_maxLines == 1)
        return QFontMetrics(font()).lineSpacing();
    // Empty text gives no lines but still takes the height of one.
    const int lines = std::max<qsizetype>(1, linesFor(width).size());
    return lines * QFontMetrics(font()).lineSpacing();
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QFontMetrics fm(font());
    int y = 0;
    for (const QString& line : linesFor(width())) {
        p.drawText(QRect(0, y, width(), fm.lineSpacing()), (m_alignment | Qt::AlignVCenter).toInt(), line);
        y += fm.lineSpacing();
    }
}

void ElidedLabel::resizeEvent(QResizeEvent*) {
    // Tooltips guess at rich text; texts from the server are shown as they are, never as markup.
    setToolTip(isElided() ? u"<p style='white-space:pre-wrap'>"_s + m_text.toHtmlEscaped() + u"</p>"_s : QString());
}

void ElidedLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        forgetWrapping();
        updateGeometry();
    }
}

}  // namespace zorvi
