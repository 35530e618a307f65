/*
 * Checks the logo, header and footnote widgets by their properties and by the pixels they paint.
 * Each picture test renders a widget that was never shown into an in-memory image that starts out
 * black, then samples single points or counts pixels near a colour. Black at a sampled point
 * therefore means that nothing was painted there. The theme is applied once, before the first test
 * runs.
 */
#include <QApplication>
#include <QLabel>
#include <QtTest>

#include "core/branding/brand_footnote.h"
#include "core/branding/brand_header.h"
#include "core/branding/brand_logo.h"
#include "core/branding/brand_texts.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi::test {

namespace {

// How many pixels of the picture are close to the colour.
int pixelsNear(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel must differ by less than 24 on its own, so for a red of 122 the values
            // 99 to 145 count. Alpha is not compared.
            if (qAbs(c.red() - color.red()) < 24 && qAbs(c.green() - color.green()) < 24 &&
                qAbs(c.blue() - color.blue()) < 24) {
                ++count;
            }
        }
    }
    return count;
}

QImage picture(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    // Leaving out DrawWindowBackground keeps Qt from filling the area first, so pixels the widget
    // does not paint stay black.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A logo as it shows inside a page (its shadow is drawn by the parent): the logo's own area.
QImage pictureOfLogo(BrandLogo& logo) {
    QWidget page;
    page.setFixedSize(logo.width() + 40, logo.height() + 40);
    logo.setParent(&page);
    logo.move(20, 20);
    const QImage image = picture(page).copy(QRect(QPoint(20, 20), logo.size()));
    // The page would delete its children on leaving this function, but the logo belongs to the
    // caller, so it has to be detached first.
    logo.setParent(nullptr);
    return image;
}

}  // namespace

class TestBrandPieces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance())); }

    void logoShowsTheImageOnAWhiteSquare() {
        BrandLogo logo(BrandLogo::kHeaderSize);
        QVERIFY(logo.showsImage());
        QCOMPARE(logo.size(), QSize(104, 104));
        QCOMPARE(logo.accessibleName(), u"Zorvi Academy logo"_s);
        const QImage image = pictureOfLogo(logo);
        QVERIFY(pixelsNear(image, QColor(0x7A, 0x0D, 0x47)) > 500);  // the emblem
        QCOMPARE(image.pixelColor(52, 6), QColor(Qt::white));        // the square around it
        QCOMPARE(image.pixelColor(1, 1), QColor(Qt::black));         // rounded corner: nothing drawn
        // No pixel near the fallback colour means that the icon was not drawn along with the
        // image.
        QCOMPARE(pixelsNear(image, BrandLogo::kFallbackColor), 0);
    }

    void missingImageShowsTheSchoolIcon() {
        BrandLogo logo(BrandLogo::kDrawerSize, u":/no/such/logo.png"_s);
        QVERIFY(!logo.showsImage());
        QCOMPARE(logo.size(), QSize(56, 56));
        QCOMPARE(logo.accessibleName(), u"Zorvi Academy logo"_s);
        const QImage image = pictureOfLogo(logo);
        QCOMPARE(image.pixelColor(28, 3), QColor(Qt::white));
        QVERIFY(pixelsNear(image, BrandLogo::kFallbackColor) > 50);
    }

    void footnoteNamesTheMaker() {
        BrandFootnote footnote;
        QCOMPARE(footnote.productLine(), u"A product of "_s + BrandTexts::makerName());
        QVERIFY(footnote.findChild<QLabel*>(u"footnoteProduct"_s)->font().bold());
        QCOMPARE(footnote.makerLine(), BrandTexts::makerLine());
        QVERIFY(footnote.findChild<QLabel*>(u"footnoteMaker"_s)->font().italic());
    }

    void headerCarriesNameMottoAndBadge() {
        BrandHeader header;
        // No layout sizes a header without a parent, so it gets a width and its own preferred
        // height here.
        header.resize(600, header.sizeHint().height());
        QCOMPARE(header.logo()->logoSize(), 104);
        QCOMPARE(header.findChild<QLabel*>(u"schoolName"_s)->text(), u"Zorvi Academy"_s);
        auto* motto = header.findChild<QLabel*>(u"schoolMotto"_s);
        QCOMPARE(motto->text(), BrandTexts::motto());
        QVERIFY(motto->font().italic());
        auto* badge = header.findChild<QLabel*>(u"portalBadge"_s);
        QCOMPARE(badge->text(), u"School Portal"_s);
        QCOMPARE(badge->font().capitalization(), QFont::AllUppercase);

        // The gradient runs from the top left to the bottom right; the bottom corners are rounded.
        const QImage image = picture(header);
        QCOMPARE(image.pixelColor(0, 0), BrandHeader::kGradientStart);
        // Sampled 30 pixels in from the right to stay clear of the rounded corner; the gradient
        // has not quite ended there, hence the tolerance below.
        const QColor end = image.pixelColor(image.width() - 30, image.height() - 2);
        QVERIFY(qAbs(end.red() - BrandHeader::kGradientEnd.red()) < 16);
        QCOMPARE(image.pixelColor(0, image.height() - 1), QColor(Qt::black));
    }
};

}  // namespace zorvi::test

QTEST_MAIN(zorvi::test::TestBrandPieces)
#include "tst_brand_pieces.moc"
