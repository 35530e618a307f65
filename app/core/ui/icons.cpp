#include "core/ui/icons.h"

#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QRawFont>
#include <cstring>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

const auto kFontFiles = {
    u"/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"_s,
    u"/usr/share/fonts/opentype/material-design-icons-iconfont/MaterialIcons-Regular.otf"_s,
};
const QString kFamily = u"Material Icons"_s;
const auto kCodePointFiles = {
    u"/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.codepoints"_s,
    u"/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss"_s,
};

// A file mapped into memory for the life of the process: only the pages read take memory.
QByteArrayView mapped(const QString& path) {
    // Kept open to the end (never destroyed, so no engine outlives its font data): a mapping ends with its file.
    static auto* files = new std::vector<std::unique_ptr<QFile>>;
    auto file = std::make_unique<QFile>(path);
    const uchar* data = file->open(QIODevice::ReadOnly) && file->size() > 0 ? file->map(0, file->size()) : nullptr;
    if (!data)
        return {};
    const QByteArrayView view(data, file->size());
    files->push_back(std::move(file));
    return view;
}

struct IconFont {
    bool loaded = false;
    // The font file read directly: icons are drawn as single glyphs, without going through the font database
    // (which may pick a compressed copy of the same font) or text shaping (the font's ligature table is large).
    QRawFont raw;
    QHash<int, QRawFont> rawBySize;
    // Without a readable file: the family as the font database knows it, drawn as text.
    QString family;
    // The code-point table, looked up in place: the names an application uses are few among thousands.
    bool tableMapped = false;
    QByteArrayView table;
    QHash<QString, char32_t> codePoints;  // the names looked up so far, 0 for unknown ones
};

IconFont& iconFont() {
    static IconFont font;
    return font;
}

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One line of either the plain table ("name e001") or the SCSS map ('"name": e001,'); 0 when it is neither.
char32_t parseCodePointLine(const char* p, const char* end, QString* name) {
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    if (p < end && *p == '"')
        ++p;
    const char* nameStart = p;
    while (p < end && ((*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '_'))
        ++p;
    const char* nameEnd = p;
    if (nameEnd == nameStart)
        return 0;
    if (p < end && *p == '"')
        ++p;
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    if (p < end && *p == ':')
        ++p;
    const char* gap = p;
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    if (p == gap)
        return 0;
    char32_t cp = 0;
    int digits = 0;
    for (; p < end && hexValue(*p) >= 0; ++p, ++digits)
        cp = cp * 16 + char32_t(hexValue(*p));
    if (digits < 4 || digits > 6 || (p < end && isWordChar(*p)) || cp == 0 || cp > 0x10FFFF)
        return 0;
    *name = QString::fromLatin1(nameStart, nameEnd - nameStart);
    return cp;
}

QByteArrayView codePointTable() {
    IconFont& font = iconFont();
    if (!font.tableMapped) {
        font.tableMapped = true;
        for (const QString& path : kCodePointFiles) {
            font.table = mapped(path);
            if (!font.table.isEmpty())
                break;
        }
    }
    return font.table;
}

// The code point on the table's line for the name, or 0.
char32_t findCodePoint(QByteArrayView table, const QString& name) {
    const QByteArray key = name.toLatin1();
    if (key.isEmpty())
        return 0;
    for (qsizetype at = table.indexOf(key); at >= 0; at = table.indexOf(key, at + 1)) {
        const qsizetype lineStart = table.first(at).lastIndexOf('\n') + 1;
        const qsizetype lineEnd = [&] {
            const qsizetype eol = table.indexOf('\n', at);
            return eol < 0 ? table.size() : eol;
        }();
        QString found;
        const char32_t cp = parseCodePointLine(table.data() + lineStart, table.data() + lineEnd, &found);
        if (cp != 0 && found == name)
            return cp;
    }
    return 0;
}

QRawFont rawFontAt(int pixelSize) {
    IconFont& font = iconFont();
    auto it = font.rawBySize.find(pixelSize);
    if (it == font.rawBySize.end()) {
        QRawFont sized = font.raw;
        sized.setPixelSize(pixelSize);
        it = font.rawBySize.insert(pixelSize, sized);
    }
    return *it;
}

class GlyphIconEngine : public QIconEngine {
public:
    GlyphIconEngine(QString name, QColor color, QColor onColor)
        : m_name(std::move(name)), m_color(std::move(color)), m_onColor(std::move(onColor)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        QColor color = (state == QIcon::On && m_onColor.isValid()) ? m_onColor : m_color;
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.38f);
        painter->save();
        painter->setRenderHint(QPainter::TextAntialiasing);
        painter->setPen(color);
        Icons::draw(*painter, rect, m_name, std::min(rect.width(), rect.height()));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        QPixmap pm(size * scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(), pm.size()), mode, state);
        p.end();
        pm.setDevicePixelRatio(scale);
        return pm;
    }

    QIconEngine* clone() const override { return new GlyphIconEngine(m_name, m_color, m_onColor); }
    QString key() const override { return u"zorvi-glyph"_s; }
    QString iconName() override { return m_name; }

private:
    QString m_name;
    QColor m_color;
    QColor m_onColor;
};

}  // namespace

bool Icons::load() {
    IconFont& font = iconFont();
    if (font.loaded)
        return font.raw.isValid() || !font.family.isEmpty();
    font.loaded = true;
    for (const QString& path : kFontFiles) {
        const QByteArrayView file = mapped(path);
        if (file.isEmpty())
            continue;
        // Not copied: the font engine reads the mapped file.
        font.raw.loadFromData(QByteArray::fromRawData(file.data(), file.size()), 24, QFont::PreferNoHinting);
        if (font.raw.isValid()) {
            font.family = font.raw.familyName();
            return true;
        }
    }
    // Installed elsewhere (another platform's font folder): as text, through the font database.
    if (QFontDatabase::families().contains(kFamily))
        font.family = kFamily;
    return !font.family.isEmpty();
}

bool Icons::isAvailable() {
    return load();
}

QString Icons::glyph(const QString& name) {
    if (!load() || name.isEmpty())
        return {};
    const char32_t cp = codePoint(name);
    if (cp != 0)
        return QString::fromUcs4(&cp, 1);
    // Unknown to the table (or no table): rely on the font's ligatures.
    return name;
}

QFont Icons::font(int pixelSize) {
    load();
    QFont f(iconFont().family.isEmpty() ? kFamily : iconFont().family);
    f.setPixelSize(std::max(1, pixelSize));
    f.setStyleStrategy(QFont::NoFontMerging);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QIcon Icons::icon(const QString& name, const QColor& color, const QColor& onColor) {
    return QIcon(new GlyphIconEngine(name, color, onColor));
}

QPixmap Icons::pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio) {
    return icon(name, color).pixmap(QSize(size, size), devicePixelRatio);
}

char32_t Icons::codePoint(const QString& name) {
    load();
    IconFont& font = iconFont();
    auto it = font.codePoints.constFind(name);
    if (it == font.codePoints.cend())
        it = font.codePoints.insert(name, findCodePoint(codePointTable(), name));
    return *it;
}

void Icons::draw(QPainter& painter, const QRectF& rect, const QString& name, int pixelSize) {
    if (!load() || name.isEmpty())
        return;
    pixelSize = std::max(1, pixelSize);
    const char32_t cp = codePoint(name);
    if (cp != 0 && iconFont().raw.isValid()) {
        const QRawFont raw = rawFontAt(pixelSize);
        const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&cp, 1));
        if (!glyphs.isEmpty() && glyphs.first() != 0) {
            const QList<quint32> one = glyphs.first(1);
            const qreal advance = raw.advancesForGlyphIndexes(one).value(0).x();
            // Centred like text: the advance across, ascent plus descent down.
            const QPointF baseline(rect.center().x() - advance / 2,
                                   rect.center().y() - (raw.ascent() + raw.descent()) / 2 + raw.ascent());
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes(one);
            run.setPositions({QPointF()});
            painter.drawGlyphRun(baseline, run);
            return;
        }
    }
    painter.setFont(font(pixelSize));
    painter.drawText(rect, Qt::AlignCenter, glyph(name));
}

}  // namespace zorvi
