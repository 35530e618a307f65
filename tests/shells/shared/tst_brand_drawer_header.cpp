/*
 * Checks the drawer header on its own, without a shell or backend: the texts it is built with, its
 * background colour, and a second line that is hidden while empty and appears once set.
 */
#include <QApplication>
#include <QLabel>
#include <QtTest>

#include "core/ui/elided_label.h"
#include "core/ui/theme.h"
#include "shells/shared/widgets/brand_drawer_header.h"

using namespace Qt::StringLiterals;

namespace zorvi::test {

class TestBrandDrawerHeader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The cast succeeds because QTEST_MAIN creates a QApplication when widgets are in use.
    void initTestCase() { Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance())); }

    void showsNameRoleAndPhone() {
        const QColor blue(0x0D, 0x47, 0xA1);
        BrandDrawerHeader header(blue, u"Staff workspace"_s, u"08030000001"_s);
        header.resize(320, header.sizeHint().height());
        header.show();
        QCOMPARE(header.findChild<ElidedLabel*>(u"drawerSchoolName"_s)->text(), u"Zorvi Academy"_s);
        QCOMPARE(header.findChild<ElidedLabel*>(u"drawerSchoolName"_s)->maxLines(), 2);
        QCOMPARE(header.roleLine(), u"Staff workspace"_s);
        QVERIFY(header.findChild<QLabel*>(u"drawerSecondLine"_s)->isVisible());
        // Samples a pixel near the corner, where the plain background is expected.
        QCOMPARE(header.grab().toImage().pixelColor(2, 2), blue);
    }

    void emptySecondLineIsHidden() {
        BrandDrawerHeader header(Qt::darkGreen, u"Parent"_s, QString());
        header.show();
        // isVisible() is false for children of an unshown window, so the header is shown first.
        QVERIFY(!header.findChild<QLabel*>(u"drawerSecondLine"_s)->isVisible());
        header.setSecondLine(u"08030000003"_s);
        QVERIFY(header.findChild<QLabel*>(u"drawerSecondLine"_s)->isVisible());
    }
};

}  // namespace zorvi::test

QTEST_MAIN(zorvi::test::TestBrandDrawerHeader)
#include "tst_brand_drawer_header.moc"
