#pragma once

#include <QPixmap>
#include <QWidget>

class QImageReader;
class QPainter;

namespace zorvi {

// The school's logo on a white rounded square (corner radius 0.24 × size) with a soft shadow; the image
// fills 0.78 × size. When the image cannot be loaded the school icon stands in its place.
class BrandLogo : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDrawerSize = 56;
    static constexpr int kHeaderSize = 104;
    static constexpr QColor kFallbackColor{0x1A, 0x73, 0xE8};

    // The application's own logo asset.
    static QString defaultImagePath();

    explicit BrandLogo(int size, QWidget* parent = nullptr);
    BrandLogo(int size, const QString& imagePath, QWidget* parent = nullptr);

    int logoSize() const { return m_size; }
    // False when the school icon is shown instead of the image.
    bool showsImage() const { return m_showsImage; }

    // The logo as it is drawn (without its shadow), at the pixel ratio asked for.
    const QPixmap& picture(qreal dpr) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openImage(QImageReader& reader) const;
    void drawLogo(QPainter& painter) const;

    int m_size;
    QString m_imagePath;
    bool m_showsImage = false;
    mutable QPixmap m_picture;  // the logo as drawn, at the last pixel ratio asked for
};

}  // namespace zorvi
