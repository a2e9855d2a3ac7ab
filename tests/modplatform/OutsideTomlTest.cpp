#include "minecraft/mod/ModUtils.h"
#include "minecraft/modindex/Packwiz.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// TOML from outside (a pack's ".pw.toml" records, a mod's mods.toml) read through the shipped
// toml++ library. Some of its builds reach undefined behaviour on bytes that start no TOML
// token, such as C2 A1 ("¡"); the one linked here must answer them with a parse error.
class OutsideTomlTest : public QObject {
    Q_OBJECT

private slots:
    void bytesNoTokenStartsAreParseErrors_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray mark = "\xc2\xa1";
        QTest::newRow("alone") << mark;
        QTest::newRow("as a key") << mark + " = 1\n";
        QTest::newRow("as a value") << "name = " + mark + "\n";
        QTest::newRow("in a table header") << "[" + mark + "]\n";
        QTest::newRow("in a dotted key") << "a." + mark + " = 1\n";
        QTest::newRow("after a valid line") << "name = \"x\"\n" + mark;
    }

    void bytesNoTokenStartsAreParseErrors()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("x.pw.toml")), content));
        {
            LogCapture log;
            QVERIFY(!Packwiz::V1::loadMetadata(QDir(dir.path()), QStringLiteral("x")).isValid());
            const QString logged = log.messages().join('\n');
            QVERIFY2(logged.contains(QStringLiteral("Reason: Error while parsing")), qPrintable(logged));
        }
        {
            LogCapture log;
            QCOMPARE(ModUtils::readModsToml(content).modId, QString());
            const QString logged = log.messages().join('\n');
            QVERIFY2(logged.contains(QStringLiteral("Could not read mods.toml: Error while parsing")), qPrintable(logged));
        }
    }
};

QTEST_GUILESS_MAIN(OutsideTomlTest)
#include "OutsideTomlTest.moc"
