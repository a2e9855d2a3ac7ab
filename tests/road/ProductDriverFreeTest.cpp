#include <QFile>
#include <QtTest>

// The window driver clicks, types, takes screenshots and answers host look-ups: it must never be
// part of the program a user runs, only of the road test's own build of it.
class ProductDriverFreeTest : public QObject {
    Q_OBJECT

private:
    static QByteArray contents(const char *path)
    {
        QFile file(QString::fromUtf8(path));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s: %s", path, qPrintable(file.errorString()));
        return file.readAll();
    }

private slots:
    void driverOnlyInRoadProgram_data()
    {
        QTest::addColumn<QByteArray>("marker");
        // The variable that switches the driver on, and the driver's class name in its
        // meta-object.
        QTest::newRow("script variable") << QByteArray("VELTRANE_ROAD_SCRIPT");
        QTest::newRow("driver class") << QByteArray("RoadDriver");
        // The variable that moves the mod platforms to the road's fakes.
        QTest::newRow("platform fakes") << QByteArray("VELTRANE_ROAD_MODRINTH_API");
    }

    void driverOnlyInRoadProgram()
    {
        QFETCH(QByteArray, marker);
        // The road's program shows the marker is one the driver really leaves in a binary.
        QVERIFY(contents(VELTRANE_ROAD_PROGRAM).contains(marker));
        QVERIFY2(!contents(VELTRANE_PRODUCT).contains(marker), VELTRANE_PRODUCT);
    }
};

QTEST_GUILESS_MAIN(ProductDriverFreeTest)
#include "ProductDriverFreeTest.moc"
