/*
 * Paints short text centred on a filled circle or rounded square. Names pass through initialFor()
 * into setLetters(), which also takes ready-made initials; paintEvent() then derives box, corner
 * radius and font size from the current widget size. Colours left invalid are taken from the theme
 * at each paint.
 */
#include "core/ui/letter_avatar.h"

#include <QPainter>
#include <QTextBoundaryFinder>

#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

LetterAvatar::LetterAvatar(const QString& name, int size, QWidget* parent) : QWidget(parent), m_size(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setName(name);
}

void LetterAvatar::setName(const QString& name) {
    setLetters(initialFor(name));
}

void LetterAvatar::setLetters(const QString& letters) {
    m_letters = letters.trimmed().isEmpty() ? u"?"_s : letters.trimmed();
    setAccessibleName(m_letters);
    update();
}

void LetterAvatar::setShape(Shape shape) {
    m_shape = shape;
    update();
}

void LetterAvatar::setColors(const QColor& background, const QColor& foreground) {
    m_background = background;
    m_foreground = foreground;
    update();
}

void LetterAvatar::setDiameter(int size) {
    m_size = size;
    // With a Fixed size policy sizeHint() decides the size, so the layout must be told that it
    // changed.
    updateGeometry();
    update();
}

QString LetterAvatar::initialFor(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return u"?"_s;
    // One visible character can span several QChars (a surrogate pair, combining marks), so
    // left(1) could cut it apart.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = finder.toNextBoundary();
    return trimmed.left(end > 0 ? end : 1).toUpper();
}

void LetterAvatar::paintEvent(QPaintEvent*) {
    const ColorScheme& c = Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height());
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(m_background.isValid() ? m_background : c.secondaryContainer);
    const qreal radius = m_shape == Shape::Circle ? side / 2.0 : side / 4.0;
    p.drawRoundedRect(box, radius, radius);
    QFont f = Theme::titleMedium();
    // At side 40 one QChar gets int(16.8) = 16 px and longer text int(14.4) = 14 px.
    f.setPixelSize(std::max(10, int(side * (m_letters.size() > 1 ? 0.36 : 0.42))));
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(m_foreground.isValid() ? m_foreground : c.onSecondaryContainer);
    p.drawText(box, Qt::AlignCenter, m_letters);
}

}  // namespace zorvi
