/*
 * Checks the helpers that pair files on disk with a list of blocked mods. A file name is judged
 * first: it can settle an entry alone, ask for a hash or be ignored. A hash then claims one entry
 * and marks it matched, which later calls take into account. The other slots cover the lax
 * comparison of names, the test that a path lies inside a folder and the debug text.
 */
#include "modplatform/BlockedMod.h"

#include <QTest>

class BlockedModTest : public QObject {
    Q_OBJECT

private slots:
    void laxName_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        // Hyphen, underscore, dot and plus all count as a space, so both sides reduce to the same
        // words.
        QTest::newRow("separators and case") << "Some-Mod_1.2+mc.jar"
                                             << "some mod 1 2 mc jar" << true;
        QTest::newRow("runs of spaces, trimmed") << " some--mod  .jar "
                                                 << "some mod jar" << true;
        QTest::newRow("a browser's copy number") << "Some-Mod.jar"
                                                 << "Some-Mod (1).jar" << false;
        QTest::newRow("other punctuation counts") << "Some,Mod.jar"
                                                  << "Some Mod.jar" << false;
    }

    void laxName()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // Only equality is checked, so the normalised spelling may change as long as the same
        // names still agree.
        QCOMPARE(BlockedMods::laxName(a) == BlockedMods::laxName(b), same);
    }

    void isInside_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("inside");
        QTest::newRow("directly") << "/home/u/Downloads/a.jar"
                                  << "/home/u/Downloads" << true;
        QTest::newRow("folder with a separator") << "/home/u/Downloads/a.jar"
                                                 << "/home/u/Downloads/" << true;
        QTest::newRow("below a subfolder") << "/home/u/Downloads/x/a.jar"
                                           << "/home/u/Downloads" << true;
        // A plain prefix test would accept this path, since "/home/u/Downloads2" starts with the
        // folder's text.
        QTest::newRow("sibling with a longer name") << "/home/u/Downloads2/a.jar"
                                                    << "/home/u/Downloads" << false;
        QTest::newRow("the folder itself") << "/home/u/Downloads"
                                           << "/home/u/Downloads" << false;
        // The dots have to be resolved before comparing: this path is really /home/u/a.jar.
        QTest::newRow("out through ..") << "/home/u/Downloads/../a.jar"
                                        << "/home/u/Downloads" << false;
        // An unset folder contains nothing, although an empty prefix fits every path.
        QTest::newRow("no folder set") << "/home/u/a.jar"
                                       << "" << false;
    }

    void isInside()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(bool, inside);
        QCOMPARE(BlockedMods::isInside(path, folder), inside);
    }

    // The first entry whose name agrees decides, and only an exact name without a hash is
    // enough on its own.
    void judgeName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        // Exact still ignores case: "alpha.JAR" finds "Alpha.jar". That entry has a hash, so the
        // name only asks for hashing.
        QTest::newRow("exact, entry with a hash") << "alpha.JAR" << int(BlockedMods::NameVerdict::Hash) << 0;
        QTest::newRow("exact, entry without a hash")
            << "beta.jar" << int(BlockedMods::NameVerdict::FoundByName) << 1;
        // Gamma has no hash either, but it is already matched, so its name no longer settles it.
        QTest::newRow("exact, already matched") << "Gamma.jar" << int(BlockedMods::NameVerdict::Hash) << 2;
        QTest::newRow("lax, entry without a hash") << "beta_jar" << int(BlockedMods::NameVerdict::Hash) << 1;
        QTest::newRow("unrelated") << "delta.jar" << int(BlockedMods::NameVerdict::Ignore) << -1;
    }

    void judgeName()
    {
        QFETCH(QString, fileName);
        QFETCH(int, kind);
        QFETCH(int, index);
        const QList<BlockedMod> mods{
            {"Alpha.jar", "u", "AB"}, {"Beta.jar", "u", ""}, {"Gamma.jar", "u", "", true, "/x/Gamma.jar"}};
        const BlockedMods::NameVerdict verdict = BlockedMods::judgeName(mods, fileName);
        QCOMPARE(int(verdict.kind), kind);
        QCOMPARE(verdict.index, index);
    }

    // One file stands for one entry, even when two entries carry its hash; case does not matter.
    void matchHashTakesOneEntryPerFile()
    {
        QList<BlockedMod> mods{{"A.jar", "u", "ABCD"}, {"B.jar", "u", "abcd"}, {"C.jar", "u", ""}};
        QCOMPARE(BlockedMods::matchHash(mods, "abcd", "/d/A.jar"), 0);
        // The first call marked entry 0. The same path must not go on to claim B, whose hash is
        // equal apart from case.
        QCOMPARE(BlockedMods::matchHash(mods, "abcd", "/d/A.jar"), -1);
        QVERIFY(!mods.at(1).matched);
        QCOMPARE(BlockedMods::matchHash(mods, "ABCD", "/d/copy.jar"), 1);
        QCOMPARE(mods.at(1).localPath, QString("/d/copy.jar"));
        // C has no hash, and an empty hash must not count as equal to that.
        QCOMPARE(BlockedMods::matchHash(mods, "", "/d/C.jar"), -1);
    }

    void printsItsDebugForm()
    {
        const QList<BlockedMod> mods{{"A.jar", "https://x/a", "ab", true, "/d/A.jar"}};
        QString text;
        // The temporary stream is gone when the statement ends, so text is complete before it is
        // compared, trailing space included.
        QDebug(&text) << mods;
        const QString expected =
            "QList({ name: \"A.jar\", websiteUrl: \"https://x/a\", hash: \"ab\", matched: true, "
            "localPath: \"/d/A.jar\"}) ";
        QCOMPARE(text, expected);
    }
};

QTEST_GUILESS_MAIN(BlockedModTest)
#include "BlockedModTest.moc"
