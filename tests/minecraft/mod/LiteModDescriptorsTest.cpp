/*
 * Checks two ModUtils readers that turn text into a ModDetails: one takes litemod JSON, the other
 * the @nilmod block of a CSS file together with that file's path. The path matters because the
 * second reader takes the mod id from it and not from the CSS. Both work on bytes in memory, and
 * each row's result is compared as a whole record.
 */
#include "minecraft/mod/ModUtils.h"

#include "tests/minecraft/mod/ModDetailsPrinting.h"

#include <QTest>

using ModPlatform::LiteLoader;

class LiteModDescriptorsTest : public QObject {
    Q_OBJECT

private slots:
    void readsLitemodJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<ModDetails>("details");

        ModDetails full = modDetails(LiteLoader, "Foo", "Foo", "1.0");
        full.gameVersion = "1.12.2";
        full.description = "Does things";
        full.homeUrl = "foo.example";
        full.authors = QStringList{"Ann"};
        QTest::newRow("every field")
            << QByteArray(R"({"name":"Foo","version":"1.0","revision":"9","mcversion":"1.12.2","author":"Ann",)"
                R"("description":"Does things","url":"foo.example"})")
            << full;
        QTest::newRow("no name") << QByteArray(R"({"version":"1.0"})") << modDetails(LiteLoader, {}, {}, "1.0");
        // revision stands in for a missing version, but only as a JSON string: the number 5 in the
        // next row leaves the version empty.
        QTest::newRow("revision as text") << QByteArray(R"({"name":"Foo","revision":"5"})")
                                          << modDetails(LiteLoader, "Foo", "Foo", "5");
        QTest::newRow("revision as number") << QByteArray(R"({"name":"Foo","revision":5})")
                                            << modDetails(LiteLoader, "Foo", "Foo");
        // An empty author gives an empty list, not a list holding one empty string.
        QTest::newRow("empty author") << QByteArray(R"({"name":"Foo","author":""})")
                                      << modDetails(LiteLoader, "Foo", "Foo");
        // Unreadable JSON still yields a record that carries the LiteLoader flag and nothing else.
        QTest::newRow("not json") << QByteArray("{name") << modDetails(LiteLoader);
    }

    void readsLitemodJson()
    {
        QFETCH(QByteArray, json);
        QTEST(ModUtils::readLitemodJson(json), "details");
    }

    void readsNilModCss_data()
    {
        QTest::addColumn<QByteArray>("css");
        QTest::addColumn<QString>("path");
        QTest::addColumn<ModDetails>("details");

        // No loader flag is expected, and the id bar is the path without .nilmod.css. Values may
        // stand in double quotes, in single quotes or bare, and the last one needs no semicolon.
        ModDetails full = modDetails({}, "bar", "Bar", "2.0");
        full.description = "Does things";
        full.authors = QStringList{"Ann, Bob"};
        QTest::newRow("every field")
            << QByteArray("@nilmod {\n  name: \"Bar\";\n  description: 'Does things';\n  authors: \"Ann, Bob\";\n"
                          "  version: 2.0\n}")
            << "bar.nilmod.css" << full;
        QTest::newRow("second name wins") << QByteArray("@nilmod { name: A; name: B; version: 1; }")
                                          << "x.nilmod.css" << modDetails({}, "x", "B", "1");
        QTest::newRow("path folders stay in the id")
            << QByteArray("@nilmod { version: 1; }") << "mods/bar.nilmod.css" << modDetails({}, "mods/bar", {}, "1");
        // A missing version reads as "?" and not as an empty string. The next row gets the same,
        // as a block without the @ is skipped and only the path supplies anything.
        QTest::newRow("no version") << QByteArray("@nilmod { name: A; }") << "a.nilmod.css"
                                    << modDetails({}, "a", "A", "?");
        QTest::newRow("other selectors are not read") << QByteArray("nilmod { name: A; }") << "a.nilmod.css"
                                                      << modDetails({}, "a", {}, "?");
    }

    void readsNilModCss()
    {
        QFETCH(QByteArray, css);
        QFETCH(QString, path);
        QTEST(ModUtils::readNilModCss(css, path), "details");
    }
};

QTEST_GUILESS_MAIN(LiteModDescriptorsTest)
#include "LiteModDescriptorsTest.moc"
