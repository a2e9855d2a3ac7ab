/*
 * Checks how a mod file becomes ModDetails, mostly by writing an archive into a temporary
 * directory, wrapping it in a Mod and passing that to ModUtils::process. A slot with a _data twin
 * runs once per row, and a row usually carries the archive's entries, whether process reports a
 * read, and the details wanted. Other slots cover archives that cannot be read, files of the wrong
 * type and the stricter ModUtils::validate. The last two run LocalModParseTask, one looking at its
 * signals and result, the other letting applyTo carry the result into a Mod that may have changed
 * since.
 */
#include "minecraft/mod/ModUtils.h"

#include "minecraft/mod/LocalModParseTask.h"
#include "minecraft/mod/Mod.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/mod/ModDetailsPrinting.h"
#include "tests/minecraft/mod/ModJars.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray modsToml = "[[mods]]\nmodId=\"forgy\"\nversion=\"2.0\"\ndisplayName=\"Forgy\"\n";
// The version is literally "${file.jarVersion}", which only a manifest can resolve. There is no
// displayName, so details made from this text have no name.
const QByteArray placeholderToml = "[[mods]]\nmodId=\"forgy\"\nversion=\"${file.jarVersion}\"\n";
// Ends its lines with CR LF, so a reader that split on LF alone would leave a stray carriage
// return in "1.2.3".
const QByteArray manifest = "Manifest-Version: 1.0\r\nImplementation-Version: 1.2.3\r\n";
const QByteArray quiltJson =
    R"({"schema_version":1,"quilt_loader":{"id":"quilty","version":"3.0","metadata":{"name":"Quilty"}}})";

// What ModJars::fabricJson("fab") has to read as. Rows in which the Fabric descriptor wins compare
// against this, whatever else their archive holds.
ModDetails fabricDetails()
{
    ModDetails details = modDetails(ModPlatform::Fabric, "fab", "fab mod", "1.0");
    return details;
}

} // namespace

class ModUtilsTest : public QObject {
    Q_OBJECT

private slots:
    // A text with n line breaks splits into n + 1 pieces, so a break at the very end adds an empty
    // last piece.
    void splitsManifestLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("crlf") << "a\r\nb" << QStringList{"a", "b"};
        QTest::newRow("lf") << "a\nb" << QStringList{"a", "b"};
        QTest::newRow("cr") << "a\rb" << QStringList{"a", "b"};
        // CR LF is one break but LF CR is two, which leaves an empty line between "a" and "b".
        QTest::newRow("lf cr is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
        // Four breaks, CR LF, LF, CR and CR LF again, give five pieces, the last one empty.
        QTest::newRow("mixed") << "a\r\nb\nc\rd\r\n" << QStringList{"a", "b", "c", "d", ""};
    }

    void splitsManifestLines()
    {
        QFETCH(QString, text);
        // QTEST fetches the "lines" column of the current row itself, so only the input needs a
        // QFETCH.
        QTEST(text.split(ModUtils::lineBreakRegex), "lines");
    }

    // The first descriptor met in archive order decides; a few entries change what comes after.
    void processesArchive_data()
    {
        QTest::addColumn<ModJars::Entries>("entries");
        QTest::addColumn<bool>("read");
        QTest::addColumn<ModDetails>("details");

        const ModDetails forge = modDetails(ModPlatform::Forge, "forgy", "Forgy", "2.0");
        // Takes the details by value, so the shared placeholder below is copied and not altered by
        // the rows that derive from it.
        const auto withVersion = [](ModDetails details, const QString &version) {
            details.version = version;
            return details;
        };
        // The details of placeholderToml before a manifest has had its say: no name, and the
        // version still the raw placeholder.
        const ModDetails placeholder = modDetails(ModPlatform::Forge, "forgy", {}, "${file.jarVersion}");
        const ModJars::Entries fabric = {{"fabric.mod.json", ModJars::fabricJson("fab")}};

        QTest::newRow("fabric before mods.toml")
            << (fabric + ModJars::Entries{{"META-INF/mods.toml", modsToml}}) << true << fabricDetails();
        QTest::newRow("mods.toml before fabric")
            << (ModJars::Entries{{"META-INF/mods.toml", modsToml}} + fabric) << true << forge;
        // The same TOML text as for Forge. The entry's path alone makes the platform NeoForge.
        QTest::newRow("neoforge descriptor")
            << ModJars::Entries{{"META-INF/neoforge.mods.toml", modsToml}} << true
            << modDetails(ModPlatform::NeoForge, "forgy", "Forgy", "2.0");
        // The version is still a placeholder when the descriptor has been read, so reading must go
        // on to the manifest behind it. Stopping at the first descriptor would leave
        // "${file.jarVersion}" in place.
        QTest::newRow("jar version from a later manifest")
            << ModJars::Entries{{"META-INF/mods.toml", placeholderToml}, {"META-INF/MANIFEST.MF", manifest}} << true
            << withVersion(placeholder, "1.2.3");
        // Here the manifest passes by before anything needs it, and its version must still reach
        // the descriptor that follows.
        QTest::newRow("jar version from an earlier manifest")
            << ModJars::Entries{{"META-INF/MANIFEST.MF", manifest}, {"META-INF/mods.toml", placeholderToml}} << true
            << withVersion(placeholder, "1.2.3");
        // A manifest without Implementation-Version still replaces the placeholder, with "NONE".
        // That differs from having no manifest at all, where the placeholder stays.
        QTest::newRow("manifest without a version")
            << ModJars::Entries{{"META-INF/mods.toml", placeholderToml}, {"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"}}
            << true << withVersion(placeholder, "NONE");
        // The value is build script text that was never expanded, so it counts as no version and
        // gives "NONE" instead of being shown as one.
        QTest::newRow("unexpanded manifest version")
            << ModJars::Entries{{"META-INF/mods.toml", placeholderToml},
                                {"META-INF/MANIFEST.MF", "Implementation-Version: task ':jar' property 'archiveVersion'\n"}}
            << true << withVersion(placeholder, "NONE");
        QTest::newRow("no manifest keeps the placeholder")
            << ModJars::Entries{{"META-INF/mods.toml", placeholderToml}} << true << placeholder;
        // With a settled version, mods.toml in front of the Fabric entry wins. With the
        // placeholder, reading continues, and the Fabric descriptor replaces the details
        // altogether, the "forgy" id included.
        QTest::newRow("placeholder lets a later descriptor decide")
            << (ModJars::Entries{{"META-INF/mods.toml", placeholderToml}} + fabric) << true << fabricDetails();
        // Finding the entry is enough for a read to be reported, even if its text does not parse.
        // The details then stay at their defaults, which is why validate has to ask for more than
        // process does.
        QTest::newRow("mods.toml that is no toml") << ModJars::Entries{{"META-INF/mods.toml", "[[mods"}} << true
                                                   << ModDetails();
        QTest::newRow("mcmod.info") << ModJars::Entries{{"mcmod.info", R"([{"modid":"old","version":"1"}])"}} << true
                                    << modDetails(ModPlatform::Forge, "old", {}, "1");
        QTest::newRow("forge itself")
            << ModJars::Entries{{"forgeversion.properties", "forge.major.number=1\n"}} << true
            << [] {
                   ModDetails details = modDetails(ModPlatform::Forge, "Forge", "Minecraft Forge", "1.0.0.0");
                   details.homeUrl = "http://www.minecraftforge.net/forum/";
                   return details;
               }();
        QTest::newRow("quilt before fabric")
            << (ModJars::Entries{{"quilt.mod.json", quiltJson}} + fabric) << true
            << modDetails(ModPlatform::Quilt, "quilty", "Quilty", "3.0");
        QTest::newRow("fabric before quilt") << (fabric + ModJars::Entries{{"quilt.mod.json", quiltJson}}) << true
                                             << fabricDetails();
        // The version is a number where a string belongs. The id read before it is kept, name and
        // version stay unset, and the read still counts.
        QTest::newRow("quilt with a mistyped version keeps what it read")
            << ModJars::Entries{{"quilt.mod.json", R"({"schema_version":1,"quilt_loader":{"id":"q","version":1}})"}}
            << true << modDetails(ModPlatform::Quilt, "q");
        // The descriptor's text has no id. The "foo" wanted here is the start of the entry's name,
        // in front of ".nilmod.css".
        QTest::newRow("nil mod")
            << ModJars::Entries{{"META-INF/nil/mappings.json", "{}"}, {"foo.nilmod.css", "@nilmod { name: Foo; version: 1; }"}}
            << true << modDetails({}, "foo", "Foo", "1");
        // The mappings alone mark the jar as a mod, with "?" as its version and nothing else
        // known.
        QTest::newRow("nil mappings alone") << ModJars::Entries{{"META-INF/nil/mappings.json", "{}"}} << true
                                            << modDetails({}, {}, {}, "?");
        // The result equals that of the mappings alone, so the name "Nil" must not leak into the
        // details.
        QTest::newRow("nil loader's own descriptor is not the mod's")
            << ModJars::Entries{{"nilloader.nilmod.css", "@nilmod { name: Nil; }"}, {"META-INF/nil/mappings.json", "{}"}}
            << true << modDetails({}, {}, {}, "?");
        // Without the mappings entry a .nilmod.css is not taken as a descriptor, so nothing counts
        // as read.
        QTest::newRow("nil descriptor without mappings")
            << ModJars::Entries{{"foo.nilmod.css", "@nilmod { name: Foo; }"}} << false << ModDetails();
        // The mappings end the search although they name no mod, so the Fabric descriptor behind
        // them is not used. The next row swaps the two, and Fabric wins.
        QTest::newRow("nil mappings before fabric")
            << (ModJars::Entries{{"META-INF/nil/mappings.json", "{}"}} + fabric) << true << modDetails({}, {}, {}, "?");
        QTest::newRow("fabric before nil mappings")
            << (fabric + ModJars::Entries{{"META-INF/nil/mappings.json", "{}"}}) << true << fabricDetails();
        QTest::newRow("no descriptor") << ModJars::Entries{{"a/b.class", "x"}} << false << ModDetails();
    }

    void processesArchive()
    {
        QFETCH(ModJars::Entries, entries);
        QTemporaryDir dir;
        const QString path = dir.filePath("mod.jar");
        QVERIFY(ModJars::make(path, entries));
        Mod mod{QFileInfo(path)};
        QTEST(ModUtils::process(mod, ModUtils::ProcessingLevel::Full), "read");
        QTEST(mod.details(), "details");
        // Finding no descriptor is not a read error. Rows with read = false come through here too
        // and must leave the message empty, which sets them apart from the unreadable archives
        // below.
        QVERIFY(mod.readError().isEmpty());
    }

    // What cannot be read leaves the details of an earlier read and says why.
    void unreadableArchiveKeepsDetails_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A piece of text that the mod's read error must contain.
        QTest::addColumn<QString>("reason");
        // Lives only as long as this function. The rows therefore carry the bytes of the archives
        // and not their paths, and the test writes them out again.
        QTemporaryDir dir;
        const QString good = dir.filePath("good.jar");
        // May start uninitialized because the loop below writes each of its 65536 bytes.
        QByteArray noise(64 * 1024, Qt::Uninitialized);
        // The fixed seed gives the same noise, and so the same archive contents, on each run.
        QRandomGenerator generator(43);
        for (char &byte : noise)
            byte = char(generator.bounded(256));
        // The noise does not compress, so cutting the jar cuts into its first entry.
        QVERIFY(ModJars::make(good, {{"a/b.class", noise}, {"fabric.mod.json", ModJars::fabricJson("x")}}));
        QTest::newRow("not a zip") << QByteArray("just text, no archive") << "";
        // 8192 bytes are at most an eighth of the 65536 bytes of noise. Both the descriptor behind
        // the noise and the central directory at the end of the zip are cut off.
        QTest::newRow("truncated zip") << TestFiles::read(good).left(8192) << "";
        // The entry holds one byte more than descriptorLimit but declares 10. A check of the
        // declared size alone would let it pass, so the limit has to hold for the bytes actually
        // read.
        QTest::newRow("descriptor declaring less than it holds")
            << [&dir] {
                   const QString path = dir.filePath("liar.jar");
                   ArchiveFixtures::makeArchive(path, {ArchiveFixtures::misdeclaredEntry(
                                                          "fabric.mod.json", QByteArray(ModUtils::descriptorLimit + 1, ' '), 10)});
                   return TestFiles::read(path);
               }()
            << "";
        QTest::newRow("oversized descriptor")
            << [&dir] {
                   const QString path = dir.filePath("big.jar");
                   // The padding is a TOML comment line, so the text stays well-formed and only
                   // its size, already past the limit before modsToml begins, can be the reason
                   // for refusing it.
                   ModJars::make(path, {{"META-INF/mods.toml",
                                         "# " + QByteArray(ModUtils::descriptorLimit, 'a') + "\n" + modsToml}});
                   return TestFiles::read(path);
               }()
            << "more than";
    }

    void unreadableArchiveKeepsDetails()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("mod.jar");
        QVERIFY(TestFiles::write(path, bytes));
        Mod mod{QFileInfo(path)};
        const ModDetails earlier = modDetails(ModPlatform::Fabric, "earlier");
        // Given to the mod before the read, so that a failing process that cleared or half filled
        // the details would show.
        mod.setDetails(earlier);
        LogCapture log;
        QVERIFY(!ModUtils::process(mod, ModUtils::ProcessingLevel::Full));
        QCOMPARE(mod.details(), earlier);
        QVERIFY(!mod.readError().isEmpty());
        QVERIFY2(mod.readError().contains(reason), qPrintable(mod.readError()));
        // Exactly one warning per failed read. The count is taken before validate runs, so nothing
        // logged there can add to it.
        QCOMPARE(log.messages(QtWarningMsg).filter("Could not parse mod zip:").size(), 1);
        QVERIFY(!ModUtils::validate(QFileInfo(path)));
    }

    // Jars are read through their central directory; what that cannot serve goes through the
    // archive reader, with the same outcome.
    void readsArchivesOfEveryShape_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("plain zip") << "zip";
        QTest::newRow("zip with a comment") << "comment";
        QTest::newRow("tar") << "tar";
    }

    void readsArchivesOfEveryShape()
    {
        QFETCH(QString, shape);
        QTemporaryDir dir;
        const QString path = dir.filePath("mod.jar");
        const QList<ArchiveFixtures::Entry> entries = {
            ArchiveFixtures::fileEntry("a/B.class", "x"),
            ArchiveFixtures::fileEntry("fabric.mod.json", ModJars::fabricJson("fab")),
        };
        // The tar is also named mod.jar, so the file name gives no hint that another format is
        // inside.
        QVERIFY(ArchiveFixtures::makeArchive(path, entries, shape == "tar" ? "pax" : "zip"));
        // A zip ends with a two-byte comment length, low byte first, followed by the comment. The
        // archive has no comment yet, so its last two bytes are that length. For 300 (0x012C) they
        // become 0x2C and 0x01, and 300 bytes are appended. A length above 255 makes both bytes
        // matter.
        if (shape == "comment") {
            QByteArray bytes = TestFiles::read(path);
            const QByteArray comment(300, 'c');
            bytes[bytes.size() - 2] = char(comment.size() & 0xff);
            bytes[bytes.size() - 1] = char(comment.size() >> 8);
            QVERIFY(TestFiles::write(path, bytes + comment));
        }
        Mod mod{QFileInfo(path)};
        QVERIFY(ModUtils::process(mod, ModUtils::ProcessingLevel::Full));
        QCOMPARE(mod.details(), fabricDetails());
    }

    void processesLitemod_data()
    {
        QTest::addColumn<ModJars::Entries>("entries");
        QTest::addColumn<bool>("read");
        QTest::addColumn<ModDetails>("details");
        // The JSON gives no id, so its name "Lite" serves as both id and name.
        QTest::newRow("descriptor") << ModJars::Entries{{"litemod.json", R"({"name":"Lite","version":"4"})"}} << true
                                    << modDetails(ModPlatform::LiteLoader, "Lite", "Lite", "4");
        // A Fabric descriptor means nothing inside a .litemod: the file's type decides which
        // entries are looked for.
        QTest::newRow("no descriptor") << ModJars::Entries{{"fabric.mod.json", ModJars::fabricJson("x")}} << false
                                       << ModDetails();
    }

    void processesLitemod()
    {
        QFETCH(ModJars::Entries, entries);
        QTemporaryDir dir;
        const QString path = dir.filePath("mod.litemod");
        QVERIFY(ModJars::make(path, entries));
        Mod mod{QFileInfo(path)};
        QCOMPARE(mod.type(), ResourceFileKind::LITEMOD);
        QTEST(ModUtils::process(mod, ModUtils::ProcessingLevel::Full), "read");
        QTEST(mod.details(), "details");
    }

    // The folder has the suffix of a mod, and the text file has the name of a descriptor as its
    // content. Neither may get as far as being read as an archive.
    void refusesFoldersAndPlainFiles()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("folder.jar")));
        QVERIFY(TestFiles::write(dir.filePath("notes.txt"), "fabric.mod.json"));
        for (const QString &name : {QStringLiteral("folder.jar"), QStringLiteral("notes.txt")}) {
            Mod mod{QFileInfo(dir.filePath(name))};
            // Made anew for each name, so that each refusal is counted by itself.
            LogCapture log;
            QVERIFY(!ModUtils::process(mod, ModUtils::ProcessingLevel::Full));
            QCOMPARE(log.messages(QtWarningMsg).filter("Invalid type").size(), 1);
            QVERIFY(!ModUtils::validate(QFileInfo(dir.filePath(name))));
        }
    }

    void validatesOnlyNamedMods()
    {
        QTemporaryDir dir;
        QVERIFY(ModJars::make(dir.filePath("named.jar"), {{"fabric.mod.json", ModJars::fabricJson("named")}}));
        // This text makes process report a read but yields no details, so the two jars differ only
        // in whether a name came out of them.
        QVERIFY(ModJars::make(dir.filePath("nameless.jar"), {{"META-INF/mods.toml", "[[mods"}}));
        QVERIFY(ModUtils::validate(QFileInfo(dir.filePath("named.jar"))));
        QVERIFY(!ModUtils::validate(QFileInfo(dir.filePath("nameless.jar"))));
    }

    void parseTaskEndsOnce_data()
    {
        QTest::addColumn<bool>("abortFirst");
        QTest::newRow("runs") << false;
        QTest::newRow("aborted still fills its result") << true;
    }

    void parseTaskEndsOnce()
    {
        QFETCH(bool, abortFirst);
        QTemporaryDir dir;
        const QString path = dir.filePath("mod.jar");
        QVERIFY(ModJars::make(path, {{"fabric.mod.json", ModJars::fabricJson("fab")}}));
        LocalModParseTask task(7, QFileInfo(path));
        // The spies are attached before abort is called, so a signal sent before start would be
        // counted as well.
        QSignalSpy succeeded(&task, &Task::succeeded);
        QSignalSpy aborted(&task, &Task::aborted);
        QSignalSpy finished(&task, &Task::finished);
        QSignalSpy failed(&task, &Task::failed);
        if (abortFirst)
            QVERIFY(task.abort());
        // Called after an abort too. An aborted task still has to do its parse, since the result
        // is compared in both rows. No event loop runs between here and the checks, so the task
        // must end within this call.
        task.start();
        QCOMPARE(succeeded.size(), abortFirst ? 0 : 1);
        QCOMPARE(aborted.size(), abortFirst ? 1 : 0);
        QCOMPARE(failed.size(), 0);
        // One finished signal in either case, next to exactly one of succeeded and aborted.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(task.result()->details, fabricDetails());
    }

    // The parse makes on its worker what a search looks at; the mod takes that as long as it is
    // the file and record the parse was given, and otherwise makes it from what it is now.
    void parsedModIsSearchedAsItIsNow_data()
    {
        QTest::addColumn<bool>("descriptor"); // false: the jar holds none, so a record names the mod
        QTest::addColumn<QString>("change");  // made to the mod while the parse ran
        QTest::addColumn<QString>("searched");
        QTest::newRow("unchanged, by its name") << true << "" << "Lumen Lights";
        QTest::newRow("unchanged, by its description") << true << "" << "glowing LANTERNS";
        // "jar.disabled" occurs only in the new name, lumen.jar.disabled. Search text prepared for
        // lumen.jar would miss it, so this row fails if the mod takes over text that is out of
        // date.
        QTest::newRow("disabled meanwhile, by its new file name") << true << "disable" << "jar.disabled";
        QTest::newRow("disabled meanwhile, by its description") << true << "disable" << "glowing";
        QTest::newRow("no descriptor, given a record meanwhile, by the record's name") << false << "record"
                                                                                        << "lantern pack";
    }

    void parsedModIsSearchedAsItIsNow()
    {
        QFETCH(bool, descriptor);
        QFETCH(QString, change);
        QFETCH(QString, searched);
        QTemporaryDir dir;
        const QString path = dir.filePath("lumen.jar");
        const QByteArray json = R"({"schemaVersion":1,"id":"lumen","version":"1","name":"Lumen Lights",)"
                                R"("description":"Glowing lanterns"})";
        // Under the name readme.txt the same JSON is no descriptor: the jar reads well, but no
        // details come of it.
        QVERIFY(ModJars::make(path, {{descriptor ? "fabric.mod.json" : "readme.txt", json}}));
        Mod mod{QFileInfo(path)};
        // The task gets the file and record as they are at this point. The changes below come
        // after the parse and before applyTo, as they would if the user acted while it ran.
        LocalModParseTask task(1, mod.fileinfo(), mod.metadata());
        QSignalSpy succeeded(&task, &Task::succeeded);
        task.start();
        QCOMPARE(succeeded.size(), 1);

        if (change == QLatin1String("disable")) {
            QVERIFY(mod.applyToggle(ToggleMode::DISABLE));
        } else if (change == QLatin1String("record")) {
            Packwiz::V1::Mod record;
            record.name = QStringLiteral("Lantern Pack");
            record.filename = QStringLiteral("lumen.jar");
            mod.setMetadata(record);
        }
        task.applyTo(mod);
        // The parsed details are applied even if the file was renamed meanwhile. Only the prepared
        // search text depends on the mod being unchanged.
        QCOMPARE(mod.details().modId, descriptor ? QStringLiteral("lumen") : QString());
        QVERIFY2(mod.containsText(searched, Qt::CaseInsensitive), qPrintable(mod.displayName()));
        // Guards against a search that matches anything, which the check above would not notice.
        QVERIFY(!mod.containsText(QStringLiteral("absent words"), Qt::CaseInsensitive));
    }
};

QTEST_MAIN(ModUtilsTest)
#include "ModUtilsTest.moc"
