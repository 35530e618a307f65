#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace zorvi {

// Icons of the Material icon font, looked up by their names ("error_outline", "cloud_upload").
//
// The font is read on first use; names are mapped to code points from the font package's code-point table
// when it is installed, otherwise the name itself is drawn and the font's ligatures turn it into the glyph.
// Without the font every icon is blank (never a stray word).
class Icons {
public:
    // Loads the font and the code-point table once; safe to call again. False when the font is missing.
    static bool load();
    static bool isAvailable();

    // The text that draws the icon with font(): one character, or the name when only ligatures are known;
    // empty when the font is missing.
    static QString glyph(const QString& name);
    // The icon font at a pixel size.
    static QFont font(int pixelSize);
    // Draws the icon centred in rect, pixelSize high, in the painter's pen colour.
    static void draw(QPainter& painter, const QRectF& rect, const QString& name, int pixelSize);

    // The icon drawn in one colour at any size; its disabled mode is drawn at 38 % opacity. When onColor
    // is given, the "on" state (a selected tab, a checked button) uses it.
    static QIcon icon(const QString& name, const QColor& color, const QColor& onColor = {});
    static QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 1.0);

    // For tests: the code point of a name, or 0 when it is unknown.
    static char32_t codePoint(const QString& name);
};

}  // namespace zorvi
