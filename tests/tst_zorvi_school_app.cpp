// The root view and the entry point of the application library.

#include <QLabel>
#include <QLibrary>
#include <QtTest>

#include "core/providers/provider_container.h"
#include "zorvi_school_app.h"

using namespace Qt::StringLiterals;

class TstZorviSchoolApp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheTitleOnThePageBackground() {
        zorvi::ProviderContainer container;
        zorvi::ZorviSchoolApp app(container);
        app.resize(640, 360);
        const QImage frame = app.grab().toImage();
        QCOMPARE(app.windowTitle(), u"Zorvi Academy"_s);
        QCOMPARE(QColor(frame.pixel(2, 2)), QColor(0xF8, 0xF9, 0xFA));
        auto* title = app.findChild<QLabel*>(u"title"_s);
        QVERIFY(title);
        QCOMPARE(title->text(), u"Zorvi Academy"_s);
    }
};

QTEST_MAIN(TstZorviSchoolApp)
#include "tst_zorvi_school_app.moc"
