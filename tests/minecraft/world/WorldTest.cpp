/*
 * Tests World on folders and archives written to a temporary directory. Constructing a World
 * decides from the files alone whether it is valid; loadDetails() then reads the level data and
 * can still turn it invalid. Renaming, installing and removing are judged by what is on disk
 * afterwards, often through a second World that reads the result afresh. Where such an operation
 * must fail, the tests look for the reason given and for any leftovers.
 */
#include "minecraft/world/World.h"

#include "core/nbt/TagCompound.h"
#include "core/nbt/TagPrimitive.h"
#include "core/nbt/TagString.h"
#include "minecraft/world/LevelData.h"
#include "platform/FileLinks.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/TestFiles.h"
#include "tests/core/archive/ArchiveFixtures.h"
#include "tests/minecraft/world/WorldFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace WorldFixtures;
using ArchiveFixtures::Entry;

// Lets a Level be stored in a QVariant, as a table column needs. It has to stand outside any
// namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(WorldFixtures::Level)

namespace {

// Builds the content of a world_gen_settings.dat: gzipped NBT with the seed inside a compound
// called "data", in lower case, where level.dat has "Data".
QByteArray worldGenSettings(qint64 seed)
{
    auto data = std::make_unique<nbt::tag_compound>();
    data->entry("seed") = longValue(seed);
    nbt::tag_compound root;
    // The root takes over the compound here, so the seed has to be entered before this line.
    root.entry("data") = nbt::value(std::move(data));
    return gzip(nbtBytes(root));
}

// Hidden and system entries count too, so temporary files and dangling links cannot go unnoticed
// when a folder is compared.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

// The slots work on separate temporary directories, so they share no state and can run alone or in
// any order.
class WorldTest : public QObject {
    Q_OBJECT

private slots:
    void scanDecidesFromFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("icon");
        QTest::newRow("folder with level.dat and icon") << "world+icon" << true << true;
        QTest::newRow("folder with level.dat, no icon") << "world" << true << false;
        QTest::newRow("folder without level.dat") << "empty folder" << false << false;
        // The file holds only plain text, so the ".zip" suffix alone makes it valid until the
        // details are loaded.
        QTest::newRow("archive") << "w.zip" << true << false;
        // The suffix is compared with regard to case: "w.ZIP" is refused where "w.zip" is
        // accepted.
        QTest::newRow("upper-case suffix is no archive") << "w.ZIP" << false << false;
    }

    void scanDecidesFromFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, valid);
        QFETCH(bool, icon);
        QTemporaryDir dir;
        const QString path = dir.filePath(kind);
        // The kind is both the recipe and the file name: "world+icon" gives a world with an icon,
        // a name with a dot gives a file, and anything else an empty folder.
        if (kind.startsWith("world"))
            QVERIFY(writeWorld(path, Level{}, kind.endsWith("+icon")));
        else if (kind.contains('.'))
            QVERIFY(TestFiles::write(path, "not read"));
        else
            QVERIFY(QDir().mkpath(path));

        const World world{QFileInfo(path)};
        QCOMPARE(world.isValid(), valid);
        QCOMPARE(world.iconPath().isNull(), !icon);
        QCOMPARE(world.folderName(), kind);
        // Construction must not read the level data; that is left to loadDetails().
        QVERIFY(!world.detailsLoaded());
    }

    void loadsLevelDataOfEachVersion_data()
    {
        // The rows give name, last played, game type, RandomSeed and the WorldGenSettings seed, in
        // that order. One row adds a flag that stores GameType as a byte. An empty {} leaves the
        // tag out.
        QTest::addColumn<Level>("level");
        QTest::addColumn<qint64>("genSettingsSeed"); // 0: no world_gen_settings.dat
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("seed");
        QTest::addColumn<QString>("gameMode");
        QTest::addColumn<bool>("playedAtFolderTime");

        // Milliseconds since the epoch. The odd 123 at the end would expose a time cut to whole
        // seconds.
        const qint64 played = 1500000000123;
        QTest::newRow("1.12: seed in RandomSeed")
            << Level{"Old", played, 0, 42, {}} << qint64(0) << "Old" << qint64(42) << "Survival" << false;
        // Both seeds are present, 42 and 7, and the result must be 7.
        QTest::newRow("1.16: WorldGenSettings wins over RandomSeed")
            << Level{"New", played, 1, 42, 7} << qint64(0) << "New" << qint64(7) << "Creative" << false;
        QTest::newRow("seed only in world_gen_settings.dat")
            << Level{"Newest", played, 3, {}, {}} << qint64(99) << "Newest" << qint64(99) << "Spectator" << false;
        // A stored 0 counts as no seed, so the 99 from the separate file is used. The row sets
        // RandomSeed to 0, while the row before it leaves the tag out.
        QTest::newRow("seed 0 reads world_gen_settings.dat")
            << Level{"Zero", played, 2, 0, {}} << qint64(99) << "Zero" << qint64(99) << "Adventure" << false;
        QTest::newRow("no LevelName: the folder name")
            << Level{{}, played, 0, 1, {}} << qint64(0) << "Folder World" << qint64(1) << "Survival" << false;
        // Without LastPlayed the folder's modification time stands in, which the last column
        // announces.
        QTest::newRow("no LastPlayed: the folder's time")
            << Level{"Unplayed", {}, 0, 1, {}} << qint64(0) << "Unplayed" << qint64(1) << "Survival" << true;
        // An unknown number is kept in the text, so 5 shows as "Unknown (5)", while a missing tag
        // shows as "Undefined".
        QTest::newRow("GameType no mode has") << Level{"Odd", played, 5, 1, {}} << qint64(0) << "Odd" << qint64(1)
                                               << "Unknown (5)" << false;
        QTest::newRow("no GameType") << Level{"None", played, {}, 1, {}} << qint64(0) << "None" << qint64(1)
                                     << "Undefined" << false;
        // The value 1 would be Creative as an int. Stored with another tag type it is not
        // converted but treated as missing.
        QTest::newRow("GameType stored as a byte") << Level{"Byte", played, 1, 1, {}, true} << qint64(0) << "Byte"
                                                   << qint64(1) << "Undefined" << false;
    }

    void loadsLevelDataOfEachVersion()
    {
        QFETCH(Level, level);
        QFETCH(qint64, genSettingsSeed);
        QFETCH(QString, name);
        QFETCH(qint64, seed);
        QFETCH(QString, gameMode);
        QFETCH(bool, playedAtFolderTime);
        QTemporaryDir dir;
        // This folder name differs from the level names in the table, so it can only appear as the
        // fallback for a missing LevelName.
        const QString path = dir.filePath("Folder World");
        QVERIFY(writeWorld(path, level));
        if (genSettingsSeed != 0)
            QVERIFY(TestFiles::write(path + "/data/minecraft/world_gen_settings.dat", worldGenSettings(genSettingsSeed)));

        World world{QFileInfo(path)};
        world.loadDetails();
        QVERIFY2(world.isValid(), qPrintable(world.loadError()));
        QVERIFY(world.detailsLoaded());
        QCOMPARE(world.levelName(), name);
        QCOMPARE(world.seed(), seed);
        QCOMPARE(world.gameType().toDisplayString(), gameMode);
        // The time is that of the world's folder, not of the level.dat inside it.
        QCOMPARE(world.levelDataTime(), QFileInfo(path).lastModified());
        // A row whose Level has no lastPlayed must set playedAtFolderTime, since the other branch
        // dereferences the optional.
        if (playedAtFolderTime)
            QCOMPARE(world.lastPlayed(), world.levelDataTime());
        else
            QCOMPARE(world.lastPlayed().toMSecsSinceEpoch(), *level.lastPlayed);
    }

    void unreadableLevelDataGivesReason_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");

        // Two well-formed NBT files, one without "Data" and one where it is a number. Both must
        // fail with a reason that names the missing compound.
        nbt::tag_compound withoutData;
        withoutData.entry("Other") = longValue(1);
        nbt::tag_compound dataNotCompound;
        dataNotCompound.entry("Data") = longValue(1);
        QTest::newRow("empty file") << QByteArray() << "empty";
        QTest::newRow("not gzip") << QByteArray("plain text, no gzip") << "gzip";
        QTest::newRow("broken NBT") << gzip("\x0a\x00\x00\x08") << "NBT";
        QTest::newRow("no Data") << gzip(nbtBytes(withoutData)) << "Data";
        QTest::newRow("Data not a compound") << gzip(nbtBytes(dataNotCompound)) << "Data";
        // A real level.dat followed by zeros that unpack to 64 MiB from some 64 KiB.
        QTest::newRow("gzip bomb") << gzipBomb(nbtBytes(levelRoot(Level{"Bomb"})), qint64(64) << 20)
                                   << "larger than";
    }

    void unreadableLevelDataGivesReason()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("Broken");
        QVERIFY(writeWorld(path, content));

        World world{QFileInfo(path)};
        // A level.dat that exists is enough for validity at first; only reading its content below
        // turns the world invalid.
        QVERIFY(world.isValid());
        world.loadDetails();
        QVERIFY(!world.isValid());
        // No fallback here: the folder name replaces a missing LevelName only when the level data
        // could be read.
        QVERIFY(world.levelName().isEmpty());
        QVERIFY2(world.loadError().contains(reason), qPrintable(world.loadError()));
    }

    void readsWorldFromArchive_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<bool>("valid");
        // The path of the folder that holds level.dat, with a slash at its end, or empty when
        // level.dat lies at the top.
        QTest::addColumn<QString>("folderInArchive");
        QTest::addColumn<QString>("name");

        using ArchiveFixtures::fileEntry;
        using ArchiveFixtures::folderEntry;
        const QByteArray a = levelDat(Level{"A", 1, 0, 1, {}});
        const QByteArray b = levelDat(Level{"B", 1, 0, 1, {}});
        QTest::newRow("level.dat at the top") << QList<Entry>{fileEntry("level.dat", a)} << true << "" << "A";
        QTest::newRow("one level down")
            << QList<Entry>{folderEntry("saves/"), folderEntry("saves/My World/"), fileEntry("saves/My World/level.dat", a)}
            << true << "saves/My World/" << "A";
        // Inside an archive the name level.dat is matched whatever its case.
        QTest::newRow("upper-case name") << QList<Entry>{fileEntry("w/LEVEL.DAT", a)} << true << "w/" << "A";
        // With two worlds in one archive, the order of the entries decides, so world B is ignored.
        QTest::newRow("first level.dat counts")
            << QList<Entry>{fileEntry("a/level.dat", a), fileEntry("b/level.dat", b)} << true << "a/" << "A";
        // Unlike a world folder, an archive stays valid when its level.dat cannot be decoded; it
        // merely has no name.
        QTest::newRow("level.dat that does not decode")
            << QList<Entry>{fileEntry("w/level.dat", "garbage")} << true << "w/" << "";
        QTest::newRow("no level.dat") << QList<Entry>{fileEntry("w/readme.txt", "x")} << false << "" << "";
        // Zip's own compression turns 8 MiB of zeros into a few KiB.
        QTest::newRow("level.dat past the size limit")
            << QList<Entry>{fileEntry("w/level.dat", QByteArray(LevelData::maxBytes + 1, '\0'))} << false << "w/"
            << "";
    }

    void readsWorldFromArchive()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(bool, valid);
        QFETCH(QString, folderInArchive);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString archive = dir.filePath("world.zip");
        QVERIFY(ArchiveFixtures::makeArchive(archive, entries));

        World world{QFileInfo(archive)};
        world.loadDetails();
        QCOMPARE(world.isValid(), valid);
        QCOMPARE(world.levelFolderInArchive(), folderInArchive);
        QCOMPARE(world.levelName(), name);
        // An archive has no icon path, whether or not its world could be read.
        QVERIFY(world.iconPath().isNull());
    }

    void renameRewritesLevelAndFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("newFolder");
        QTest::newRow("plain") << "My World" << "Backup" << "Backup";
        // A slash cannot be part of a folder name, so the folder becomes "A-B" while the level
        // name keeps "A/B".
        QTest::newRow("slash in the name") << "My World" << "A/B" << "A-B";
        QTest::newRow("name of another folder") << "My World" << "Other" << "Other(1)";
        // The world's own folder counts as taken too, so renaming "Other" to "Other" moves it to
        // "Other(1)".
        QTest::newRow("its own folder name") << "Other" << "Other" << "Other(1)";
        // A folder name takes at most 255 bytes; the level name keeps the whole text.
        QTest::newRow("name too long for a folder") << "My World" << QString(300, 'n') << QString(255, 'n');
        // The letter takes two bytes in UTF-8, so 127 of them make 254 bytes. One more would make
        // 256, over the limit, and half a letter must not be written.
        QTest::newRow("long name of two-byte letters")
            << "My World" << QString(200, QChar(0xfc)) << QString(127, QChar(0xfc));
        // The 255 letters that would fit are already a folder, made in the test below. The text is
        // cut to 252 so that "(1)" brings it back to exactly 255.
        QTest::newRow("long name whose short form is taken")
            << "My World" << QString(300, 'O') << QString(252, 'O') + "(1)";
    }

    void renameRewritesLevelAndFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, newName);
        QFETCH(QString, newFolder);
        QTemporaryDir dir;
        const QString saves = dir.filePath("saves");
        // Written under a root name, which the rename does not keep.
        QVERIFY(writeWorld(saves + "/" + folder, gzip(nbtBytes(levelRoot(Level{"Old", 5, 1, 9, {}}), "kept?"))));
        // Both folders exist in every row, though only some rows collide with them. Where the
        // world's own folder is "Other", mkpath finds it there and succeeds.
        QVERIFY(QDir().mkpath(saves + "/Other"));
        QVERIFY(QDir().mkpath(saves + "/" + QString(255, 'O')));

        World world{QFileInfo(saves + "/" + folder)};
        // Called without loadDetails() first, so the rename has to read the level data itself.
        const auto renamed = world.renameLevel(newName);
        QVERIFY2(renamed, qPrintable(renamed.error()));
        QCOMPARE(world.levelName(), newName);
        const QString moved = saves + "/" + newFolder;
        QVERIFY(QFileInfo(moved + "/region/r.0.0.mca").isFile());
        // A second World on the new folder shows that the name is on disk and not only in the
        // renamed object.
        World reread{QFileInfo(moved)};
        reread.loadDetails();
        QCOMPARE(reread.levelName(), newName);
        // Seed 9 and game type 1 come from the setup: the rename may change the name but must
        // carry the other tags over.
        QCOMPARE(reread.seed(), qint64(9));
        QCOMPARE(reread.gameType().toDisplayString(), QString("Creative"));
        const auto inflated = Gzip::inflateAll(TestFiles::read(moved + "/level.dat"), LevelData::maxBytes);
        QVERIFY(inflated);
        // Type, empty name length, then the first key: the root is written without a name.
        QVERIFY(inflated->startsWith(QByteArray("\x0a\x00\x00", 3)));
        // World has no accessor used here for this key, so the raw bytes are searched to see that
        // it survived the rewriting.
        QVERIFY(inflated->contains("DataVersion"));
    }

    // The game writes level.dat text in modified UTF-8, and its own reader refuses plain UTF-8
    // of characters outside the basic plane.
    void renameWritesNameAsTheGameDoes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("written");
        // The first two bytes are the length: 6 for "Emoji ", 6 for two surrogates of three bytes
        // each and 6 for " world" make 18, or 0x12. With the length bytes that is 20. The literal
        // is split because the E would otherwise be read as part of the hex escape, and the size
        // is given because the text starts with a zero byte.
        QTest::newRow("outside the basic plane") << QString::fromUtf8("Emoji \xf0\x9f\x98\x80 world")
                                                 << QByteArray("\x00\x12" "Emoji \xed\xa0\xbd\xed\xb8\x80 world", 20);
        // The game cuts a long name inside a surrogate pair and reads the half back as it is.
        QTest::newRow("lone UTF-16 half") << QString("Cut ") + QChar(0xD83D) << QByteArray("\x00\x07" "Cut \xed\xa0\xbd", 9);
    }
    void renameWritesNameAsTheGameDoes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, written);
        QTemporaryDir dir;
        const QString saves = dir.filePath("saves");
        QVERIFY(writeWorld(saves + "/My World", Level{"Old", 5, 1, 9, {}}));
        World world{QFileInfo(saves + "/My World")};
        const auto renamed = world.renameLevel(name);
        QVERIFY2(renamed, qPrintable(renamed.error()));

        // The folder's name is made from the new name; the only folder there is the world's.
        const QStringList folders = QDir(saves).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(folders.size(), 1);
        const QString folder = saves + "/" + folders.constFirst();
        const auto inflated = Gzip::inflateAll(TestFiles::read(folder + "/level.dat"), LevelData::maxBytes);
        QVERIFY(inflated);
        // In NBT a string's length and text follow its key directly, so key and value can be
        // searched for as one run of bytes.
        QVERIFY(inflated->contains("LevelName" + written));
        World reread{QFileInfo(folder)};
        reread.loadDetails();
        // The reader must undo the same encoding, including the lone half, which strict UTF-8
        // decoding would replace.
        QCOMPARE(reread.levelName(), name);
    }

    void failedRenameLeavesWorldAsItWas_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("reason");
        // NBT keeps a string's length in 16 bits, so text over 65535 bytes cannot be stored; 70000
        // letters exceed that.
        QTest::newRow("name too long for the level data") << QString(70000, 'n') << "level data";
    }

    void failedRenameLeavesWorldAsItWas()
    {
        QFETCH(QString, newName);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString saves = dir.filePath("saves");
        const QString path = saves + "/My World";
        QVERIFY(writeWorld(path, Level{"My World", 5, 0, 1, {}}));
        // The bytes are kept for comparison, as even a rewrite with equal content could change the
        // file.
        const QByteArray before = TestFiles::read(path + "/level.dat");

        World world{QFileInfo(path)};
        const auto renamed = world.renameLevel(newName);
        QVERIFY(!renamed);
        QVERIFY2(renamed.error().contains(reason), qPrintable(renamed.error()));
        QCOMPARE(entriesOf(saves), QStringList{"My World"});
        QCOMPARE(TestFiles::read(path + "/level.dat"), before);
        // Catches a temporary file left beside level.dat as well as a lost region folder.
        QCOMPARE(entriesOf(path), (QStringList{"level.dat", "region"}));
        // The details were never loaded, so the name was empty before the call; a failed rename
        // must not set it.
        QCOMPARE(world.levelName(), QString());
    }

    void archiveCannotBeRenamed()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath("w.zip");
        QVERIFY(ArchiveFixtures::makeArchive(archive, {ArchiveFixtures::fileEntry("w/level.dat", levelDat(Level{"A"}))}));
        World world{QFileInfo(archive)};
        // The world inside is valid, so the refusal is due to the archive and not to broken level
        // data.
        QVERIFY(!world.renameLevel("B"));
        QCOMPARE(entriesOf(dir.path()), QStringList{"w.zip"});
    }

    void installTakesFreeFolderAndNewName_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("storedName");
        // An empty new name keeps the stored one. The folder is named after the level, "My World",
        // and not after the source folder "w".
        QTest::newRow("own name, taken") << "" << "My World(1)" << "My World";
        QTest::newRow("same name given") << "My World" << "My World(1)" << "My World";
        QTest::newRow("new name") << "Backup" << "Backup" << "Backup";
    }

    void installTakesFreeFolderAndNewName()
    {
        QFETCH(QString, newName);
        QFETCH(QString, folder);
        QFETCH(QString, storedName);
        QTemporaryDir dir;
        const QString saves = dir.filePath("saves");
        QVERIFY(writeWorld(saves + "/My World", Level{"My World"}));
        // The source lies outside saves and has an icon, so the checks below can tell the
        // installed copy from the world already there.
        QVERIFY(writeWorld(dir.filePath("elsewhere/w"), Level{"My World"}, true));

        World world{QFileInfo(dir.filePath("elsewhere/w"))};
        const auto installed = world.installInto(saves, newName);
        QVERIFY2(installed, qPrintable(installed.error()));
        QStringList expected{folder, "My World"};
        // entriesOf() sorts by name: "Backup" comes before "My World", but "My World(1)" comes
        // after it, so the expected list is sorted too.
        expected.sort();
        QCOMPARE(entriesOf(saves), expected);
        QCOMPARE(storedLevelName(saves + "/" + folder), storedName);
        QVERIFY(QFileInfo(saves + "/" + folder + "/icon.png").isFile());
        QVERIFY(QFileInfo(saves + "/" + folder + "/region/r.0.0.mca").isFile());
    }

    // A copy that fills the disk leaves no half world behind, listed or not, and says which disk
    // lacks room.
    void copyCutShortByFullDiskLeavesNothing()
    {
        QTemporaryDir dir;
        const QString saves = dir.filePath("saves");
        QVERIFY(writeWorld(saves + "/My World", Level{"My World"}));
        const QString source = dir.filePath("elsewhere/w");
        QVERIFY(writeWorld(source, Level{"Big"}));
        // Larger than the 64 KiB limit below, while the rest of the world is small, so the copy
        // fails on this file after it has begun.
        QVERIFY(TestFiles::write(source + "/region/r.1.0.mca", QByteArray(256 * 1024, 'r')));

        World world{QFileInfo(source)};
        // Declared outside the block so that the result outlives the limit, which must be gone
        // before the checks.
        Expected<void> installed;
        {
            const FileSizeLimit fullDisk(64 * 1024);
            installed = world.installInto(saves, "Copy");
        }
        QVERIFY(!installed);
        QVERIFY2(installed.error().contains(source) && installed.error().contains("The disk at "),
                 qPrintable(installed.error()));
        // Hidden entries are listed as well, so an unfinished copy under a temporary name would be
        // found.
        QCOMPARE(entriesOf(saves), QStringList{"My World"});
    }

    void installExtractsOnlyTheWorldFolder()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath("download.zip");
        QVERIFY(ArchiveFixtures::makeArchive(
            archive, {ArchiveFixtures::fileEntry("readme.txt", "not the world"),
                      ArchiveFixtures::fileEntry("Survival Island/level.dat", levelDat(Level{"Island"})),
                      ArchiveFixtures::fileEntry("Survival Island/region/r.0.0.mca", "region")}));
        const QString saves = dir.filePath("saves");
        World world{QFileInfo(archive)};
        const auto installed = world.installInto(saves);
        QVERIFY2(installed, qPrintable(installed.error()));
        // The folder takes the level name "Island" and not the archive's "Survival Island", and
        // the readme from the top of the archive is missing.
        QCOMPARE(TestFiles::filesBelow(saves), (QStringList{"Island/level.dat", "Island/region/r.0.0.mca"}));
    }

    void installRefusesHostileArchive_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("format");

        using namespace ArchiveFixtures;
        const Entry level = fileEntry("w/level.dat", levelDat(Level{"Hostile"}));
        QTest::newRow("zip-slip") << QList<Entry>{level, fileEntry("w/../../outside.txt", "x")} << "w/../../outside.txt"
                                  << "zip";
        // level.dat lies at the top, so every entry belongs to the world and the absolute one
        // cannot be skipped as lying outside it.
        QTest::newRow("absolute entry")
            << QList<Entry>{fileEntry("level.dat", levelDat(Level{"Hostile"})), fileEntry("/tmp/absolute.txt", "x")}
            << "/tmp/absolute.txt" << "zip";
        // The link itself lies inside the world's folder; it is refused for being a link, not for
        // its own path.
        QTest::newRow("symbolic link") << QList<Entry>{level, symlinkEntry("w/escape", "../../..")} << "w/escape"
                                       << "zip";
        // Zip holds no hard links; a tar under a zip's name is read all the same.
        QTest::newRow("hard link") << QList<Entry>{level, hardlinkEntry("w/hard", "w/level.dat")} << "w/hard"
                                   << "pax";
    }

    void installRefusesHostileArchive()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, refused);
        QFETCH(QString, format);
        QTemporaryDir dir;
        const QString archive = dir.filePath("hostile.zip");
        QVERIFY(ArchiveFixtures::makeArchive(archive, entries, format));
        const QString saves = dir.filePath("saves");
        QVERIFY(QDir().mkpath(saves));

        World world{QFileInfo(archive)};
        const auto installed = world.installInto(saves);
        QVERIFY(!installed);
        QVERIFY2(installed.error().contains(refused), qPrintable(installed.error()));
        // Folders are listed too, so even an empty one left in saves or beside it would fail the
        // comparison.
        QCOMPARE(TestFiles::filesBelow(dir.path(), TestFiles::Folders::Listed), (QStringList{"hostile.zip", "saves"}));
    }

    void removeDeletesLinkNotTarget_data()
    {
        QTest::addColumn<bool>("trash");
        QTest::newRow("through the trash") << true;
        QTest::newRow("without a trash") << false;
    }

    void removeDeletesLinkNotTarget()
    {
        QFETCH(bool, trash);
        QTemporaryDir dir;
        const TrashScope scope(dir.path(), trash ? TrashScope::Trash::Present : TrashScope::Trash::Missing);
        // The real world lies outside saves, so damage to it can be told apart from the removal of
        // the link.
        const QString target = dir.filePath("elsewhere/Real");
        QVERIFY(writeWorld(target, Level{"Real"}));
        QVERIFY(QDir().mkpath(dir.filePath("saves")));
        const QString link = dir.filePath("saves/Linked");
        QVERIFY(QFile::link(target, link));

        World world{QFileInfo(link)};
        // The argument is the folder from which links are looked for; the link lies below it, in
        // saves.
        QVERIFY(world.isSymbolicallyLinked(dir.path()));
        QVERIFY(world.removeFromDisk());
        // exists() follows a link and is false for a dangling one, so isSymLink() is needed to
        // show that the link itself is gone.
        QVERIFY(!QFileInfo(link).exists() && !QFileInfo(link).isSymLink());
        QCOMPARE(TestFiles::filesBelow(target), (QStringList{"level.dat", "region/r.0.0.mca"}));
        // Covers both rows: with a trash, the link must be found there, still as a link; without
        // one, nothing may be there.
        QCOMPARE(QFileInfo(scope.filesFolder() + "/Linked").isSymLink(), trash);
    }

    void removeGoesToTrashAndComesBack()
    {
        QTemporaryDir dir;
        const TrashScope scope(dir.path(), TrashScope::Trash::Present);
        const QString path = dir.filePath("saves/My World");
        QVERIFY(writeWorld(path, Level{"My World"}));
        // Taken before the removal, as the list to which the restored world is compared.
        const QStringList files = TestFiles::filesBelow(path);

        World world{QFileInfo(path)};
        QVERIFY(world.removeFromDisk());
        QVERIFY(!QFileInfo::exists(path));
        // The trash keeps the world under its own folder name, so moving it back is enough to
        // restore it.
        QVERIFY(QDir().rename(scope.filesFolder() + "/My World", path));
        QCOMPARE(TestFiles::filesBelow(path), files);
        QCOMPARE(storedLevelName(path), QString("My World"));
    }

    void removeRefusesInvalidWorld()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("not a world");
        QVERIFY(TestFiles::write(path + "/keep.txt", "x"));
        // The folder has no level.dat and so is no world. Removal must refuse it, or a wrong path
        // could cost the user unrelated files.
        QVERIFY(!World(QFileInfo(path)).removeFromDisk());
        QVERIFY(QFileInfo(path + "/keep.txt").isFile());
    }

    void linkChecks()
    {
        QTemporaryDir dir;
        const QString plain = dir.filePath("instance/saves/Plain");
        QVERIFY(writeWorld(plain, Level{"Plain"}));
        QVERIFY(writeWorld(dir.filePath("elsewhere/Real"), Level{"Real"}));
        // The link is the folder above the world, not the world itself.
        QVERIFY(QFile::link(dir.filePath("elsewhere"), dir.filePath("instance/saves/linked")));
        const QString instance = dir.filePath("instance");

        const World plainWorld{QFileInfo(plain)};
        QVERIFY(!plainWorld.isSymbolicallyLinked(instance));
        QVERIFY(!plainWorld.isHardLinked());
        // Reached through a linked folder above it, not a link itself.
        const World throughLink{QFileInfo(dir.filePath("instance/saves/linked/Real"))};
        QVERIFY(throughLink.isSymbolicallyLinked(instance));

        // A link that leads to the instance as a whole does not count: only links below the folder
        // passed in make a world linked.
        QVERIFY(QFile::link(dir.filePath("instance"), dir.filePath("instance-link")));
        const World viaLinkedInstance{QFileInfo(dir.filePath("instance-link/saves/Plain"))};
        QVERIFY(!viaLinkedInstance.isSymbolicallyLinked(dir.filePath("instance-link")));

        // The result tests true on an error, hence the negation. The second name for level.dat
        // lies outside the world, which is enough to make the world count as hard linked.
        QVERIFY(!FileLinks::makeHardLink(plain + "/level.dat", dir.filePath("hard.dat")));
        // Asked of a new World, made after the link; the same folder gave false above.
        QVERIFY(World(QFileInfo(plain)).isHardLinked());
    }
};

// No GUI is needed, as the tests work on files alone. The .moc include supplies the meta-object
// code for the class defined above.
QTEST_GUILESS_MAIN(WorldTest)
#include "WorldTest.moc"
