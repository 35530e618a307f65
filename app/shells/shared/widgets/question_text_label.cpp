/*
 * Draws question text from a private QTextDocument and places sub- and superscripts itself, while
 * QLabel keeps the text, font and palette. build() turns the label's rich text into the document,
 * reformats the script fragments and reserves room for them; it runs at construction and again
 * after each font change, as its offsets come from font metrics. The document's layout width is
 * shared by the size methods and paintEvent(), so each calls layoutAt() with its own width before
 * using the result.
 */
#include "shells/shared/widgets/question_text_label.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <utility>

namespace zorvi {

namespace {

constexpr double kScriptScale = 0.7;
// Both distances are positive pixels from the centred position; build() gives them their
// direction.
constexpr double kSubscriptDrop = 4;
constexpr double kSuperscriptRise = 6;

}  // namespace

// A pixel size of zero or less falls back to 14.
QuestionTextLabel::QuestionTextLabel(const questionmarkup::TextPiece& runs, int pixelSize, double lineHeight,
                                     QWidget* parent)
    : QLabel(parent), m_runs(runs), m_pixelSize(pixelSize > 0 ? pixelSize : 14), m_lineHeight(lineHeight) {
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont base = font();
    base.setPixelSize(m_pixelSize);
    setFont(base);
    setText(questionmarkup::richText(m_runs, m_pixelSize, m_lineHeight));
    QTextOption option = m_document.defaultTextOption();
    // A word longer than the line is broken inside rather than running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document.setDefaultTextOption(option);
    m_document.setDocumentMargin(0);
    // Setting the font above may already have triggered a build through changeEvent(), but only
    // here are the text and the document's options in place.
    build();
}

void QuestionTextLabel::build() {
    QFont base = font();
    // The size given at construction wins over the size in a changed font; family, weight and the
    // like are taken from the label.
    base.setPixelSize(m_pixelSize);
    m_document.setDefaultFont(base);
    m_document.setHtml(text());

    // The runs that the rich text marks as sub- or superscript are those without a Unicode form.
    QList<std::pair<QTextCursor, QTextCharFormat>> scripts;
    const QFontMetricsF baseMetrics(base);
    // Qt lines make no room for text moved off the baseline: what rises above the first line or sinks below
    // the last line's leading is given room around the whole text instead.
    double above = 0;
    double below = 0;
    // The extra height that the line height adds: with ascent 13, descent 3 and line height 1.5 it
    // is 0.5 * 16 = 8 px.
    const double leading = (m_lineHeight - 1) * (baseMetrics.ascent() + baseMetrics.descent());
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            const QTextCharFormat::VerticalAlignment align = format.verticalAlignment();
            if (align != QTextCharFormat::AlignSubScript && align != QTextCharFormat::AlignSuperScript) {
                continue;
            }
            // Back to normal alignment, or Qt would add its own shrinking and shifting to the
            // values set below.
            format.setVerticalAlignment(QTextCharFormat::AlignNormal);
            format.clearProperty(QTextFormat::FontPixelSize);
            // Points can carry the fraction that a whole pixel size would lose: a base of 14 px at
            // 96 dpi gives 0.7 * 14 * 72 / 96 = 7.35 pt, which is 9.8 px.
            format.setFontPointSize(kScriptScale * m_pixelSize * 72.0 / logicalDpiY());
            const QFontMetricsF small(format.font().resolve(base));
            // The small text's middle on the line's middle (each measured with the line height), then moved.
            const double centred =
                m_lineHeight * ((baseMetrics.descent() - baseMetrics.ascent()) - (small.descent() - small.ascent())) /
                2;
            // Positive is downwards. With base ascent 13 and descent 3, small ascent 9 and descent
            // 2, and line height 1.5, centred is 1.5 * (-10 + 7) / 2 = -2.25, so a subscript moves
            // by 1.75 and a superscript by -8.25.
            const double down =
                centred + (align == QTextCharFormat::AlignSubScript ? kSubscriptDrop : -kSuperscriptRise);
            // Qt takes the offset as a percentage of the font's height with up as positive, hence
            // the sign change: -8.25 over a height of 11 becomes 75.
            format.setBaselineOffset(-down / (small.ascent() + small.descent()) * 100);
            // In that example the superscript needs 9 + 8.25 - 13 = 4.25 px above, while the
            // subscript's 1.75 + 2 - 3 - 8 is negative and leaves below at 0. Every script counts,
            // whichever line it ends up on.
            above = std::max(above, small.ascent() - down - baseMetrics.ascent());
            below = std::max(below, down + small.descent() - baseMetrics.descent() - leading);
            QTextCursor cursor(&m_document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            scripts.append({cursor, format});
        }
    }
    // Applied only after the walk, because changing formats can split or merge fragments under the
    // iterator.
    for (auto& [cursor, format] : scripts) {
        cursor.setCharFormat(format);
    }
    QTextFrameFormat frame = m_document.rootFrame()->frameFormat();
    frame.setTopMargin(std::ceil(above));
    frame.setBottomMargin(std::ceil(below));
    m_document.rootFrame()->setFrameFormat(frame);
    updateGeometry();
    update();
}

QSizeF QuestionTextLabel::layoutAt(qreal width) const {
    // Setting the width lays the text out again, so an unchanged width is skipped; -1 means no
    // wrapping.
    if (m_document.textWidth() != width) {
        m_document.setTextWidth(width);
    }
    return m_document.size();
}

int QuestionTextLabel::heightForWidth(int width) const {
    return qCeil(layoutAt(width).height());
}

QSize QuestionTextLabel::sizeHint() const {
    // Rounded up, so that the height is measured at a width where the longest line still fits.
    const int width = qCeil(layoutAt(-1).width());
    return {width, heightForWidth(width)};
}

QSize QuestionTextLabel::minimumSizeHint() const {
    // As narrow as its widest word, as a word-wrapping label.
    const int width = qCeil(layoutAt(0).width());
    return {width, heightForWidth(width)};
}

void QuestionTextLabel::paintEvent(QPaintEvent*) {
    // The last size query may have left the document laid out at another width.
    layoutAt(width());
    QPainter painter(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The document draws with the Text colour, whereas a label's colour belongs to its foreground
    // role.
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    context.clip = rect();
    m_document.documentLayout()->draw(&painter, context);
}

void QuestionTextLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // build() sets the document's font, not the label's, so it does not trigger this event
        // again.
        build();
    }
}

}  // namespace zorvi
