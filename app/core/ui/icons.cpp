#include "core/ui/icons.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

const auto kFontFiles = {
    u"/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"_s,
    u"/usr/share/fonts/opentype/material-design-icons-iconfont/MaterialIcons-Regular.otf"_s,
};
const auto kCodePointFiles = {
    u"/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.codepoints"_s,
    u"/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss"_s,
};

struct IconFont {
    QString family;
    QHash<QString, char32_t> codePoints;
};

IconFont& iconFont() {
    static IconFont font;
    return font;
}

// Reads either the plain table ("name e001" per line) or the SCSS map ('"name": e001,').
QHash<QString, char32_t> readCodePoints(const QString& path) {
    QHash<QString, char32_t> result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return result;
    static const QRegularExpression line(uR"re(^\s*"?([a-z0-9_]+)"?\s*:?\s+([0-9a-fA-F]{4,6})\b)re"_s);
    while (!file.atEnd()) {
        const QString text = QString::fromUtf8(file.readLine());
        const auto match = line.match(text);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const uint cp = match.captured(2).toUInt(&ok, 16);
        if (ok && cp > 0 && cp <= 0x10FFFF)
            result.insert(match.captured(1), char32_t(cp));
    }
    return result;
}

class GlyphIconEngine : public QIconEngine {
public:
    GlyphIconEngine(QString name, QColor color, QColor onColor)
        : m_name(std::move(name)), m_color(std::move(color)), m_onColor(std::move(onColor)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const QString text = Icons::glyph(m_name);
        if (text.isEmpty())
            return;
        QColor color = (state == QIcon::On && m_onColor.isValid()) ? m_onColor : m_color;
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.38f);
        painter->save();
        painter->setRenderHint(QPainter::TextAntialiasing);
        painter->setPen(color);
        painter->setFont(Icons::font(std::min(rect.width(), rect.height())));
        painter->drawText(rect, Qt::AlignCenter, text);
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
    if (!font.family.isEmpty())
        return true;
    for (const QString& path : kFontFiles) {
        if (!QFile::exists(path))
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        if (!families.isEmpty()) {
            font.family = families.first();
            break;
        }
    }
    if (font.family.isEmpty())
        return false;
    for (const QString& path : kCodePointFiles) {
        font.codePoints = readCodePoints(path);
        if (!font.codePoints.isEmpty())
            break;
    }
    return true;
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
    QFont f(iconFont().family.isEmpty() ? u"Material Icons"_s : iconFont().family);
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
    return iconFont().codePoints.value(name, 0);
}

}  // namespace zorvi
