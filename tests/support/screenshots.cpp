#include "tests/support/screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace zorvi::test {

QImage saveScreenshot(QWidget* widget, const QString& name) {
    QString folder = qEnvironmentVariable("ZORVI_SCREENS_DIR");
    if (folder.isEmpty()) {
        folder = QDir::current().filePath(u"screens"_s);
    }
    if (!widget || !QDir().mkpath(folder)) {
        return {};
    }
    QCoreApplication::sendPostedEvents();
    QImage picture = widget->grab().toImage();
    if (!picture.save(QDir(folder).filePath(name + u".png"_s))) {
        return {};
    }
    return picture;
}

bool showsColor(const QImage& picture, const QWidget* shown, const QWidget* part, const QColor& color) {
    constexpr int kTolerance = 6;
    const qreal scale = picture.devicePixelRatio();
    const QRect area(part == shown ? QPoint(0, 0) : part->mapTo(shown, QPoint(0, 0)), part->size());
    const QRect pixels = QRect(QPoint(qFloor(area.left() * scale), qFloor(area.top() * scale)),
                               QPoint(qCeil(area.right() * scale), qCeil(area.bottom() * scale)))
                             .intersected(picture.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (qAbs(c.red() - color.red()) <= kTolerance && qAbs(c.green() - color.green()) <= kTolerance &&
                qAbs(c.blue() - color.blue()) <= kTolerance) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace zorvi::test
