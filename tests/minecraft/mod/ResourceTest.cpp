#include "minecraft/mod/Resource.h"
#include "tests/common/TestFiles.h"

#include <QTest>
#include <QDir>
#include <QFileInfo>

class ResourceTest : public QObject {
    Q_OBJECT

private slots:
    void kindAndEnabledFromTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("jar") << "a.jar" << false << int(ResourceFileKind::ZIPFILE) << true;
        QTest::newRow("disabled zip") << "a.zip.disabled" << false << int(ResourceFileKind::ZIPFILE) << false;
        QTest::newRow("nilmod") << "a.nilmod" << false << int(ResourceFileKind::ZIPFILE) << true;
        QTest::newRow("litemod") << "a.litemod" << false << int(ResourceFileKind::LITEMOD) << true;
        QTest::newRow("suffix is case-sensitive") << "a.JAR" << false << int(ResourceFileKind::SINGLEFILE) << true;
        QTest::newRow("single file") << "a.txt" << false << int(ResourceFileKind::SINGLEFILE) << true;
        QTest::newRow("folder") << "pack" << true << int(ResourceFileKind::FOLDER) << true;
        QTest::newRow("disabled folder") << "pack.disabled" << true << int(ResourceFileKind::FOLDER) << false;
    }

    void kindAndEnabledFromTheName()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(folder ? QDir().mkpath(path) : TestFiles::write(path, "x"));
        const Resource resource{QFileInfo(path)};
        QTEST(int(resource.type()), "kind");
        QTEST(resource.enabled(), "enabled");
    }

    void missingPathIsUnknown()
    {
        QTemporaryDir dir;
        const Resource resource{QFileInfo(dir.filePath(QStringLiteral("gone.jar")))};
        QCOMPARE(resource.type(), ResourceFileKind::UNKNOWN);
    }
};

QTEST_GUILESS_MAIN(ResourceTest)
#include "ResourceTest.moc"
