/*
 * Checks the reading of small CSS-like descriptors, first as a whole through SimpleCss::parse and
 * then through the two regular expressions. ruleRegex cuts text into selector and body,
 * declarationRegex cuts a piece of body into property and value, and parse files the values under
 * the key selector.property. The tables for the expressions therefore help to narrow down a
 * failure in the parse table.
 */
#include "minecraft/packs/SimpleCss.h"

#include <QTest>
#include <QRegularExpressionMatch>

class SimpleCssTest : public QObject {
    Q_OBJECT

private slots:
    // The key joins selector and property with a dot. An at sign stays part of the selector, as in
    // @nilmod.name, while a leading hash or dot is dropped, so #foo, .foo and foo share the key
    // foo.a.
    void parsesNilModDescriptors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("bare value") << "@nilmod { name: Foo; }" << "@nilmod.name" << QStringList{"Foo"};
        // Values are collected in the order of the text; a later declaration does not replace an
        // earlier one.
        QTest::newRow("repeated property keeps both")
            << "@nilmod { name: A; name: B; }" << "@nilmod.name" << QStringList{"A", "B"};
        QTest::newRow("double quotes") << "@nilmod { name: \"My Mod\"; }" << "@nilmod.name" << QStringList{"My Mod"};
        QTest::newRow("single quotes") << "@nilmod { name: 'My Mod'; }" << "@nilmod.name" << QStringList{"My Mod"};
        // The backslashes are kept: the value is stored as written and not unescaped.
        QTest::newRow("escaped quote stays in the value")
            << "@nilmod { name: \"say \\\"hi\\\"\"; }" << "@nilmod.name" << QStringList{"say \\\"hi\\\""};
        QTest::newRow("bare value with a blank is no declaration")
            << "@nilmod { name: My Mod; }" << "@nilmod.name" << QStringList{};
        QTest::newRow("quoted value across a line break is not read")
            << "@nilmod { name: \"My\nMod\"; }" << "@nilmod.name" << QStringList{};
        // A value may also be closed by the end of the body, not only by a semicolon.
        QTest::newRow("last declaration without semicolon")
            << "@nilmod {\n  name: Foo;\n  version: 1.0\n}" << "@nilmod.version" << QStringList{"1.0"};
        QTest::newRow("hash selector") << "#foo { a: 1 }" << "foo.a" << QStringList{"1"};
        QTest::newRow("dot selector") << ".foo { a: 1 }" << "foo.a" << QStringList{"1"};
        QTest::newRow("plain selector") << "foo { a: 1 }" << "foo.a" << QStringList{"1"};
        // The hyphen is not part of a selector, so the match starts after it and my-mod is filed
        // as mod.
        QTest::newRow("hyphenated selector keeps its last part")
            << "my-mod { a: 1 }" << "mod.a" << QStringList{"1"};
        // Rules with the same selector add up: a.x collects 1 and 3, while the 2 belongs to b.x.
        QTest::newRow("two rules") << "a { x: 1 } b { x: 2 } a { x: 3 }" << "a.x" << QStringList{"1", "3"};
        QTest::newRow("body spans lines")
            << "@nilmod {\n name: \"A\";\n authors: 'B, C';\n}" << "@nilmod.authors" << QStringList{"B, C"};
    }

    void parsesNilModDescriptors()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        // An absent key yields an empty list, which is what the rows without a readable
        // declaration expect.
        QTEST(SimpleCss::parse(text).value(key), "values");
    }

    // A rule is a selector, without a leading '#' or '.', and its body up to the first '}',
    // across lines.
    void rulesSplitSelectorAndBody_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("body");
        QTest::newRow("at rule") << "@nilmod { name: A; }" << "@nilmod" << " name: A; ";
        QTest::newRow("hash selector") << "#foo{a:1}" << "foo" << "a:1";
        QTest::newRow("dot selector") << ".foo {a:1}" << "foo" << "a:1";
        QTest::newRow("body across lines") << "foo {\n a: 1;\n}" << "foo" << "\n a: 1;\n";
        // Braces are not balanced; whatever follows the first closing one is outside this rule.
        QTest::newRow("body ends at the first brace") << "foo { a: 1 } } b { }" << "foo" << " a: 1 ";
        // Without braces nothing matches, and the captures of a failed match are empty strings.
        QTest::newRow("no body") << "foo;" << "" << "";
    }

    void rulesSplitSelectorAndBody()
    {
        QFETCH(QString, text);
        const QRegularExpressionMatch rule = SimpleCss::ruleRegex.match(text);
        QTEST(rule.captured(1), "selector");
        QTEST(rule.captured(2), "body");
    }

    // A declaration is a property and one value: double-quoted, single-quoted or bare, a quote
    // after a backslash staying inside a quoted value.
    void declarationsSplitPropertyAndValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("group"); // 2 double-quoted, 3 single-quoted, 4 bare; 0: no match
        QTest::addColumn<QString>("value");
        QTest::newRow("double-quoted") << "name: \"My Mod\";" << "name" << 2 << "My Mod";
        // Blanks around the colon and before the semicolon belong to neither capture.
        QTest::newRow("single-quoted") << "name : 'My Mod' ;" << "name" << 3 << "My Mod";
        QTest::newRow("bare") << "version:1.0;" << "version" << 4 << "1.0";
        QTest::newRow("bare at the end of the body") << "version: 1.0" << "version" << 4 << "1.0";
        QTest::newRow("escaped quote") << "name: \"a \\\" b\";" << "name" << 2 << "a \\\" b";
        QTest::newRow("no colon") << "name Foo;" << "" << 0 << "";
    }

    void declarationsSplitPropertyAndValue()
    {
        QFETCH(QString, text);
        QFETCH(int, group);
        const QRegularExpressionMatch declaration = SimpleCss::declarationRegex.match(text);
        QCOMPARE(declaration.hasMatch(), group != 0);
        // A failed match has no captures worth comparing.
        if (group == 0)
            return;
        QTEST(declaration.captured(1), "property");
        QTEST(declaration.captured(group), "value");
        for (int other = 2; other <= 4; ++other) {
            // A start of -1 means the group took no part in the match. Comparing the text would
            // not do, since a group that matched an empty value also gives an empty string.
            if (other != group)
                QCOMPARE(declaration.capturedStart(other), -1);
        }
    }
};

QTEST_GUILESS_MAIN(SimpleCssTest)
#include "SimpleCssTest.moc"
