#include "minecraft/mod/ModUtils.h"

#include <QTest>

class ModUtilsTest : public QObject {
    Q_OBJECT

private slots:
    void splitsManifestLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("crlf") << "a\r\nb" << QStringList{"a", "b"};
        QTest::newRow("lf") << "a\nb" << QStringList{"a", "b"};
        QTest::newRow("cr") << "a\rb" << QStringList{"a", "b"};
        QTest::newRow("lf cr is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
        QTest::newRow("mixed") << "a\r\nb\nc\rd\r\n" << QStringList{"a", "b", "c", "d", ""};
    }

    void splitsManifestLines()
    {
        QFETCH(QString, text);
        QTEST(text.split(ModUtils::lineBreakRegex), "lines");
    }
};

QTEST_GUILESS_MAIN(ModUtilsTest)
#include "ModUtilsTest.moc"
