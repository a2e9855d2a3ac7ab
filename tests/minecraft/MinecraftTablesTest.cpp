/*
 * Pins constant tables and regular expressions that other code looks things up in or parses with:
 * importable resource kinds, loader conflicts, the line break pattern for manifests and the two
 * patterns behind the NilMod descriptor parser. The tests read the tables directly or push short
 * texts through the patterns, with no files involved. The slots are independent of each other and
 * can run in any order.
 */
#include "minecraft/ModLoaderComponents.h"
#include "minecraft/mod/LocalResourceUtils.h"
#include "minecraft/mod/ModUtils.h"
#include "minecraft/mod/NilModCss.h"

#include <QtTest>

using LocalResourceUtils::ResourceKind;

class MinecraftTablesTest : public QObject {
    Q_OBJECT

private slots:
    void unidentifiedFilesAreNotImportable()
    {
        QVERIFY(!LocalResourceUtils::importableKinds.contains(ResourceKind::Unidentified));
        // A new importable kind has to be counted here as well, and the loop below then requires a
        // name for it.
        QCOMPARE(LocalResourceUtils::importableKinds.size(), 6);
        for (const ResourceKind kind : LocalResourceUtils::importableKinds)
            QVERIFY(LocalResourceUtils::kindNames.contains(kind));
    }

    void loaderConflictsGoBothWays()
    {
        const auto &table = ModLoaderComponents::table;
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            // For an entry A that lists B, B must be in the table and list A in turn. A one-sided
            // entry would make the result depend on which loader is looked up first.
            for (const QString &other : it->knownConflicts) {
                QVERIFY2(table.contains(other), qPrintable(other));
                QVERIFY2(table.value(other).knownConflicts.contains(it.key()), qPrintable(it.key() + " " + other));
            }
        }
        QCOMPARE(table.value("net.fabricmc.fabric-loader").loader, ModPlatform::Fabric);
    }

    void splitsManifestLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("crlf") << "a\r\nb" << QStringList{"a", "b"};
        QTest::newRow("lf") << "a\nb" << QStringList{"a", "b"};
        QTest::newRow("cr") << "a\rb" << QStringList{"a", "b"};
        // Only "\r\n" in that order is a single break. The reversed pair counts as two, which
        // leaves an empty line between them.
        QTest::newRow("lf cr is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
        // The break at the end yields a last empty line, because split() keeps empty parts.
        QTest::newRow("mixed") << "a\r\nb\nc\rd\r\n" << QStringList{"a", "b", "c", "d", ""};
    }

    void splitsManifestLines()
    {
        QFETCH(QString, text);
        QTEST(text.split(ModUtils::lineBreakRegex), "lines");
    }

    void parsesNilModDescriptors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("values");
        // The key is the selector, a dot and the property. The @ stays part of it, whereas the
        // rows below show that a leading # or dot is dropped.
        QTest::newRow("bare value") << "@nilmod { name: Foo; }" << "@nilmod.name" << QStringList{"Foo"};
        QTest::newRow("repeated property keeps both")
            << "@nilmod { name: A; name: B; }" << "@nilmod.name" << QStringList{"A", "B"};
        QTest::newRow("double quotes") << "@nilmod { name: \"My Mod\"; }" << "@nilmod.name" << QStringList{"My Mod"};
        QTest::newRow("single quotes") << "@nilmod { name: 'My Mod'; }" << "@nilmod.name" << QStringList{"My Mod"};
        // After C++ unescaping the value reads say \"hi\": the outer quotes go, the backslashes
        // inside stay.
        QTest::newRow("escaped quote stays in the value")
            << "@nilmod { name: \"say \\\"hi\\\"\"; }" << "@nilmod.name" << QStringList{"say \\\"hi\\\""};
        QTest::newRow("bare value with a blank is no declaration")
            << "@nilmod { name: My Mod; }" << "@nilmod.name" << QStringList{};
        QTest::newRow("quoted value across a line break is not read")
            << "@nilmod { name: \"My\nMod\"; }" << "@nilmod.name" << QStringList{};
        QTest::newRow("last declaration without semicolon")
            << "@nilmod {\n  name: Foo;\n  version: 1.0\n}" << "@nilmod.version" << QStringList{"1.0"};
        QTest::newRow("hash selector") << "#foo { a: 1 }" << "foo.a" << QStringList{"1"};
        QTest::newRow("dot selector") << ".foo { a: 1 }" << "foo.a" << QStringList{"1"};
        QTest::newRow("plain selector") << "foo { a: 1 }" << "foo.a" << QStringList{"1"};
        // The hyphen ends the match, so "my-mod" is stored under "mod".
        QTest::newRow("hyphenated selector keeps its last part")
            << "my-mod { a: 1 }" << "mod.a" << QStringList{"1"};
        // Rules with the same selector add up in text order: x is 1, then 3, and the 2 of selector
        // b stays out.
        QTest::newRow("two rules") << "a { x: 1 } b { x: 2 } a { x: 3 }" << "a.x" << QStringList{"1", "3"};
        QTest::newRow("body spans lines")
            << "@nilmod {\n name: \"A\";\n authors: 'B, C';\n}" << "@nilmod.authors" << QStringList{"B, C"};
    }

    void parsesNilModDescriptors()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        // A key that was not parsed gives an empty list, which is what the rows for unread
        // declarations expect.
        QTEST(NilModCss::parse(text).value(key), "values");
    }

    void nilModPatternsKeepTheirExactText()
    {
        // The lengths catch an edit or a lost escape that still leaves a valid pattern.
        QCOMPARE(NilModCss::ruleRegex.pattern().size(), 25);
        QCOMPARE(NilModCss::declarationRegex.pattern().size(), 65);
        QVERIFY2(NilModCss::ruleRegex.isValid(), qPrintable(NilModCss::ruleRegex.errorString()));
        QVERIFY2(NilModCss::declarationRegex.isValid(), qPrintable(NilModCss::declarationRegex.errorString()));
    }
};

QTEST_GUILESS_MAIN(MinecraftTablesTest)
#include "MinecraftTablesTest.moc"
