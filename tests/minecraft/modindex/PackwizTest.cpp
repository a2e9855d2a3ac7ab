/*
 * Exercises the Packwiz metadata files that describe an installed mod: building a record from
 * platform data, storing it as TOML, loading it, finding it by project id and removing it. Each
 * case works in its own temporary directory and checks both the returned record and the files on
 * disk. Loading is lenient about odd optional fields but yields an invalid record when the
 * essentials are unusable. Storing is stricter: it refuses records without usable ids or with
 * names that leave the folder, and then writes nothing. sampleRecord, recordText and recordField
 * supply the shared input and make fields comparable.
 */
#include "minecraft/modindex/Packwiz.h"
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>


namespace {

// Builds a complete CurseForge record through buildMetadata, so most cases start from what the
// program itself would store. Callers change single fields of the returned copy to get the
// situation they need.
Packwiz::V1::Mod sampleRecord()
{
    ModPlatform::IndexedPack project;
    // The explicit qint64 decides the type held in the QVariant id. CurseForge ids are numbers,
    // while the Modrinth cases use strings.
    project.projectId = qint64(238222);
    project.provider = ModPlatform::ResourceProvider::FLAME;
    project.name = QStringLiteral("Just Enough Items");
    project.slug = QStringLiteral("jei");
    ModPlatform::IndexedVersion version;
    version.projectId = project.projectId;
    version.fileId = qint64(4712866);
    version.fileName = QStringLiteral("jei-1.20.1.jar");
    version.versionNumber = QStringLiteral("15.2.0.27");
    version.gameVersions = {QStringLiteral("1.20.1")};
    version.loaders = ModPlatform::Forge | ModPlatform::NeoForge;
    version.side = ModPlatform::SideSupport::ClientSide;
    version.releaseType = ModPlatform::IndexedVersionType::Beta;
    version.hash = QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d");
    version.hashType = QStringLiteral("sha1");
    // The first dependency has no version, the second has one. This covers both written forms,
    // with and without a version line.
    version.dependencies = {{QVariant(QStringLiteral("12")), ModPlatform::DependencyKind::OPTIONAL},
                            {QVariant(QStringLiteral("34")), ModPlatform::DependencyKind::EMBEDDED, QStringLiteral("v3")}};
    return Packwiz::V1::buildMetadata(project, version);
}

// A readable CurseForge record with the given top-level lines and provider table.
QByteArray recordText(const QByteArray &top, const QByteArray &update = "[update.curseforge]\nproject-id = 7\nfile-id = 9\n")
{
    // The extra lines go in front because in TOML a key after a table header belongs to that
    // table. The blank start of the next line also ends a top text that has no line break of its
    // own.
    return top + "\n[download]\nmode = \"metadata:curseforge\"\n" + update;
}

// The field a quirk row is about, as a variant.
QVariant recordField(const Packwiz::V1::Mod &record, const QString &field)
{
    // Enum and flag fields are returned as int, so they compare directly with the QVariant numbers
    // in the table.
    if (field == QLatin1String("side"))
        return int(record.side);
    if (field == QLatin1String("lock"))
        return record.updateLock;
    if (field == QLatin1String("fileId"))
        return record.fileId;
    if (field == QLatin1String("projectId"))
        return record.projectId;
    if (field == QLatin1String("provider"))
        return int(record.provider);
    if (field == QLatin1String("releaseType"))
        return int(record.releaseType);
    if (field == QLatin1String("mcVersions"))
        return record.mcVersions;
    if (field == QLatin1String("loaders"))
        return int(record.loaders);
    if (field == QLatin1String("dependencies")) {
        // Flattens each dependency to "project:kind:version", for example "12:1:" for project 12
        // of kind 1 without a version.
        QStringList texts;
        for (const ModPlatform::Dependency &dependency : record.dependencies)
            texts << QStringLiteral("%1:%2:%3").arg(dependency.projectId.toString()).arg(int(dependency.kind)).arg(dependency.versionId);
        return texts;
    }
    // A misspelt field name ends here with an invalid QVariant, which equals none of the expected
    // values, so the row fails instead of passing unnoticed.
    return {};
}

} // namespace

class PackwizTest : public QObject {
    Q_OBJECT

private slots:
    void storedRecordReadsBack()
    {
        QTemporaryDir dir;
        Packwiz::V1::Mod record = sampleRecord();
        // sampleRecord leaves the lock off, so a lock that was lost on the way would otherwise go
        // unnoticed.
        record.updateLock = true;
        QVERIFY(Packwiz::V1::storeMetadata(QDir(dir.path()), record));
        // The file name is the slug followed by ".pw.toml".
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("jei.pw.toml"))));

        const Packwiz::V1::Mod read = Packwiz::V1::loadMetadata(QDir(dir.path()), QStringLiteral("jei"));
        QVERIFY(read.isValid());
        QCOMPARE(read.slug, QStringLiteral("jei"));
        QCOMPARE(read.name, record.name);
        QCOMPARE(read.filename, record.filename);
        QCOMPARE(read.side, quint8(1));
        QCOMPARE(read.loaders, record.loaders);
        QCOMPARE(read.mcVersions, record.mcVersions);
        QCOMPARE(read.releaseType, ModPlatform::IndexedVersionType::Beta);
        QCOMPARE(read.provider, ModPlatform::ResourceProvider::FLAME);
        QCOMPARE(read.projectId.toLongLong(), 238222);
        QCOMPARE(read.fileId.toLongLong(), 4712866);
        QCOMPARE(read.versionNumber, record.versionNumber);
        QCOMPARE(read.mode, QStringLiteral("metadata:curseforge"));
        QVERIFY(read.updateLock);
        // The numbers are the stored kinds: OPTIONAL reads back as 1 and EMBEDDED as 3. An absent
        // version comes back as an empty string.
        QCOMPARE(recordField(read, "dependencies"), QVariant(QStringList{"12:1:", "34:3:v3"}));

        // Loaded by its file name, the record keeps that name and is stored back to the same file.
        const auto byFileName = Packwiz::V1::loadMetadata(QDir(dir.path()), QStringLiteral("jei.pw.toml"));
        QCOMPARE(byFileName.slug, QStringLiteral("jei.pw.toml"));
        // The suffix must not be added twice: a slug of "jei.pw.toml" still means that file, and
        // the listing below would show a second one.
        QVERIFY(Packwiz::V1::storeMetadata(QDir(dir.path()), byFileName));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"jei.pw.toml"});
    }

    void modrinthRecordKeepsItsStringId()
    {
        QTemporaryDir dir;
        // There is no hash here, and the record is still readable; the hash is only judged when it
        // is given.
        const QByteArray text = "name = \"Sodium\"\nfilename = \"sodium.jar\"\nside = \"both\"\n"
                                "[download]\nmode = \"url\"\nurl = \"https://cdn.example/sodium.jar\"\n"
                                "[update.modrinth]\nmod-id = \"AANobbMI\"\nversion = \"v1\"\n";
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("sodium.pw.toml")), text));
        const auto record = Packwiz::V1::loadMetadata(QDir(dir.path()), QStringLiteral("sodium"));
        QCOMPARE(record.provider, ModPlatform::ResourceProvider::MODRINTH);
        QCOMPARE(record.projectId.toString(), QStringLiteral("AANobbMI"));
        QCOMPARE(record.fileId.toString(), QStringLiteral("v1"));
        // "both" is client and server together: 1 | 2 = 3.
        QCOMPARE(record.side, quint8(3));
    }

    void nameIsFoundIgnoringCase()
    {
        QTemporaryDir dir;
        QVERIFY(Packwiz::V1::storeMetadata(QDir(dir.path()), sampleRecord()));
        // On a case-sensitive file system "jei.pw.toml" no longer exists after this, so loading
        // has to compare names in the directory instead of simply opening the path.
        QVERIFY(QFile::rename(dir.filePath(QStringLiteral("jei.pw.toml")),
                              dir.filePath(QStringLiteral("JEI.pw.toml"))));
        QVERIFY(Packwiz::V1::loadMetadata(QDir(dir.path()), QStringLiteral("jei")).isValid());
        // Rewriting it replaces that file under the slug's own name instead of adding a second one.
        QVERIFY(Packwiz::V1::storeMetadata(QDir(dir.path()), sampleRecord()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"jei.pw.toml"});
    }

    void unreadableRecordIsBlank_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The valid remainder of a record, so that the rows using it can be refused only because
        // of their file name.
        const QByteArray tables = "[download]\nmode = \"metadata:curseforge\"\n"
                                  "[update.curseforge]\nproject-id = 1\nfile-id = 2\n";
        // The quote is never closed, so the parser rejects the whole text.
        QTest::newRow("bad toml") << QByteArray("name = \"x\nfilename = [");
        QTest::newRow("file name leaves the folder") << "filename = \"../../outside.jar\"\n" + tables;
        QTest::newRow("file name with a folder") << "filename = \"sub/x.jar\"\n" + tables;
        QTest::newRow("no download table")
            << QByteArray("filename = \"x.jar\"\n[update.curseforge]\nproject-id = 1\nfile-id = 2\n");
        QTest::newRow("no update table") << QByteArray("filename = \"x.jar\"\n[download]\nmode = \"url\"\n");
        // An update table exists, but it names neither of the known providers, so there are no ids
        // to read.
        QTest::newRow("no provider table")
            << QByteArray("filename = \"x.jar\"\n[download]\nmode = \"url\"\n[update.github]\nid = 1\n");
        // A hash that cannot be one would only fail the next download, with a puzzling reason.
        const auto hashed = [](const QByteArray &format, const QByteArray &hash) {
            // Everything except the hash is valid, which leaves the hash as the sole reason for
            // refusal.
            return "filename = \"x.jar\"\n[download]\nmode = \"url\"\nhash-format = \"" + format + "\"\nhash = \"" + hash
                   + "\"\n[update.curseforge]\nproject-id = 1\nfile-id = 2\n";
        };
        QTest::newRow("sha1 too short") << hashed("sha1", "zz");
        QTest::newRow("sha1 in words") << hashed("sha1", "not a sha1");
        // The text is a proper SHA-1 of 40 hex digits, but SHA-512 needs 128. The length is
        // checked against the stated format.
        QTest::newRow("sha512 of sha1 length") << hashed("sha512", "a9993e364706816aba3e25717850c26c9cd0d89d");
        // A murmur2 fingerprint is written in decimal, so hex digits do not count as a number.
        QTest::newRow("murmur2 no number") << hashed("murmur2", "12ab");
        // This is 2^32, one more than the largest 32-bit value.
        QTest::newRow("murmur2 past 32 bits") << hashed("murmur2", "4294967296");
    }

    void unreadableRecordIsBlank()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("x.pw.toml")), content));
        QVERIFY(!Packwiz::V1::loadMetadata(QDir(dir.path()), QStringLiteral("x")).isValid());
    }

    void hostileSlugWritesNothingOutside_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("filename");
        QTest::newRow("parent slug") << "../evil"
                                     << "x.jar";
        QTest::newRow("dot-dot slug") << ".."
                                      << "x.jar";
        QTest::newRow("slug with separator") << "a/b"
                                             << "x.jar";
        QTest::newRow("slug with backslash") << "a\\b"
                                             << "x.jar";
        // The slug is fine here, so the recorded file name must be checked separately when
        // storing.
        QTest::newRow("file name with separator") << "fine"
                                                  << "../x.jar";
    }

    void hostileSlugWritesNothingOutside()
    {
        QFETCH(QString, slug);
        QFETCH(QString, filename);
        QTemporaryDir dir;
        // The index lies two levels below the temporary directory. A slug such as "../evil" would
        // land in inst, still inside the directory, where the search for stray files below can see
        // it.
        const QString index = dir.filePath(QStringLiteral("inst/.index"));
        QVERIFY(QDir().mkpath(index));
        Packwiz::V1::Mod record = sampleRecord();
        record.slug = slug;
        record.filename = filename;
        QVERIFY(!Packwiz::V1::storeMetadata(QDir(index), record));
        QCOMPARE(TestFiles::filesBelow(dir.path()), QStringList());
        // Removal must turn the same slugs down. For the harmless slug "fine" it fails simply
        // because no such record was stored.
        QVERIFY(!Packwiz::V1::removeMetadata(QDir(index), slug));
    }

    void findsRecordByProjectId()
    {
        QTemporaryDir dir;
        Packwiz::V1::Mod other = sampleRecord();
        // A second record with another project id, whose name sorts first, so the search has to
        // pass over a non-match instead of returning the first file it meets.
        other.slug = QStringLiteral("aaa");
        other.projectId = qint64(1);
        QVERIFY(Packwiz::V1::storeMetadata(QDir(dir.path()), other));
        QVERIFY(Packwiz::V1::storeMetadata(QDir(dir.path()), sampleRecord()));
        // Found by its file name, which it keeps as its slug.
        QCOMPARE(Packwiz::V1::findByProjectId(QDir(dir.path()), qint64(238222)).slug, QStringLiteral("jei.pw.toml"));
        QVERIFY(!Packwiz::V1::findByProjectId(QDir(dir.path()), qint64(5)).isValid());
    }

    void removesOnlyExistingRecord()
    {
        QTemporaryDir dir;
        QVERIFY(Packwiz::V1::storeMetadata(QDir(dir.path()), sampleRecord()));
        // Removing a record that does not exist reports failure and must leave the existing one
        // for the next call.
        QVERIFY(!Packwiz::V1::removeMetadata(QDir(dir.path()), QStringLiteral("other")));
        QVERIFY(Packwiz::V1::removeMetadata(QDir(dir.path()), QStringLiteral("jei")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    void invalidRecordIsNotWritten()
    {
        QTemporaryDir dir;
        Packwiz::V1::Mod record = sampleRecord();
        // An invalid QVariant is an unset id. Storing must notice it before creating a file,
        // because the folder has to stay empty.
        record.projectId = QVariant();
        QVERIFY(!Packwiz::V1::storeMetadata(QDir(dir.path()), record));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    void readQuirks_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("side missing") << recordText("") << "side" << QVariant(0);
        // Sides are case-sensitive, and an unrecognised one reads as 0, just like an absent one.
        QTest::newRow("side with a capital") << recordText("side = \"Client\"") << "side" << QVariant(0);
        QTest::newRow("side server") << recordText("side = \"server\"") << "side" << QVariant(2);
        // An integer 1 counts as a set lock, but the text "true" in the next row does not.
        QTest::newRow("lock as integer 1") << recordText("x-tarvolauncher-lock-update = 1") << "lock" << QVariant(true);
        QTest::newRow("lock as string") << recordText("x-tarvolauncher-lock-update = \"true\"") << "lock"
                                        << QVariant(false);
        // Only whole numbers are accepted as ids: 9.5 gives 0, whereas 9.0 in the next row gives
        // 9. The record stays readable with a file id of 0.
        QTest::newRow("file id with a fraction")
            << recordText("", "[update.curseforge]\nproject-id = 7\nfile-id = 9.5\n") << "fileId" << QVariant(0);
        QTest::newRow("file id whole float")
            << recordText("", "[update.curseforge]\nproject-id = 7\nfile-id = 9.0\n") << "fileId" << QVariant(9);
        QTest::newRow("file id above 32 bits")
            << recordText("", "[update.curseforge]\nproject-id = 7\nfile-id = 4294967296\n") << "fileId"
            << QVariant(0);
        // CurseForge wins even though the Modrinth table comes first in the text.
        QTest::newRow("both providers read as CurseForge")
            << recordText("", "[update.modrinth]\nmod-id = \"AAA\"\nversion = \"v\"\n"
                              "[update.curseforge]\nproject-id = 7\nfile-id = 9\n")
            << "provider" << QVariant(int(ModPlatform::ResourceProvider::FLAME));
        // Loading accepts the empty id and keeps it as a string. It is storing that refuses such a
        // record, as recordWithoutIdsIsNotStored shows.
        QTest::newRow("empty modrinth id is kept")
            << recordText("", "[update.modrinth]\nmod-id = \"\"\nversion = \"v\"\n") << "projectId"
            << QVariant(QStringLiteral(""));
        QTest::newRow("release type in lower case")
            << recordText("x-tarvolauncher-release-type = \"beta\"") << "releaseType"
            << QVariant(int(ModPlatform::IndexedVersionType::Beta));
        // The order is by version number: as plain text "1.20.1" would come before "1.9". The
        // empty entry, the number 3 and the repeated version are dropped.
        QTest::newRow("game versions deduplicated and ordered")
            << recordText("x-tarvolauncher-mc-versions = [\"1.20.1\", \"1.9\", \"\", 3, \"1.20.1\"]")
            << "mcVersions" << QVariant(QStringList{"1.9", "1.20.1"});
        // One bad entry does not spoil the list: "Forge" fails on its capital letter, 4 on its
        // type and "spigot" as an unknown name, while fabric remains.
        QTest::newRow("unknown loader names add nothing")
            << recordText("x-tarvolauncher-loaders = [\"fabric\", \"Forge\", 4, \"spigot\"]") << "loaders"
            << QVariant(int(ModPlatform::Fabric));
        // Kinds are read in lower case too, although they are written in capitals. An empty type
        // gives 6, the same value that a kind outside the table ends up with.
        QTest::newRow("dependency kinds")
            << recordText("[[x-tarvolauncher-dependencies]]\naddonId = \"1\"\ntype = \"optional\"\n"
                          "version = \"v2\"\n"
                          "[[x-tarvolauncher-dependencies]]\naddonId = \"2\"\ntype = \"\"\n")
            << "dependencies" << QVariant(QStringList{"1:1:v2", "2:6:"});
    }

    void readQuirks()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("x.pw.toml")), content));
        const auto record = Packwiz::V1::loadMetadata(QDir(dir.path()), QStringLiteral("x"));
        // An odd optional field must not cost the whole record, so validity is checked before the
        // field itself.
        QVERIFY(record.isValid());
        QCOMPARE(recordField(record, field), expected);
    }

    void writesExactText_data()
    {
        QTest::addColumn<bool>("curseForge");
        QTest::addColumn<QByteArray>("expected");
        // The text is compared byte for byte, so indentation or trailing spaces added inside the
        // raw strings would break the case. Keys are sorted within each table, strings use single
        // quotes, and only the dependency with a version has a version line.
        QTest::newRow("curseforge") << true << QByteArray(R"(filename = 'jei-1.20.1.jar'
name = 'Just Enough Items'
side = 'client'
x-tarvolauncher-loaders = [ 'neoforge', 'forge' ]
x-tarvolauncher-lock-update = false
x-tarvolauncher-mc-versions = [ '1.20.1' ]
x-tarvolauncher-release-type = 'Beta'
x-tarvolauncher-version-number = '15.2.0.27'

[download]
hash = 'a9993e364706816aba3e25717850c26c9cd0d89d'
hash-format = 'sha1'
mode = 'metadata:curseforge'
url = ''

[update.curseforge]
file-id = 4712866
project-id = 238222

[[x-tarvolauncher-dependencies]]
addonId = '12'
type = 'OPTIONAL'

[[x-tarvolauncher-dependencies]]
addonId = '34'
type = 'EMBEDDED'
version = 'v3'
)");
        // An unset side, a loader set of only the data-pack flag and no dependencies.
        QTest::newRow("modrinth") << false << QByteArray(R"(filename = 'jei-1.20.1.jar'
name = 'Just Enough Items'
side = ''
x-tarvolauncher-dependencies = []
x-tarvolauncher-loaders = []
x-tarvolauncher-lock-update = false
x-tarvolauncher-mc-versions = [ '1.20.1' ]
x-tarvolauncher-release-type = 'Beta'
x-tarvolauncher-version-number = '15.2.0.27'

[download]
hash = 'a9993e364706816aba3e25717850c26c9cd0d89d'
hash-format = 'sha1'
mode = 'url'
url = 'https://cdn.modrinth.com/jei.jar'

[update.modrinth]
mod-id = 'u6dRKJwZ'
version = 'Xu4ZBLPp'
)");
    }

    void writesExactText()
    {
        QFETCH(bool, curseForge);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        Packwiz::V1::Mod record = sampleRecord();
        // Turns the sample into a Modrinth record. Both ids, the mode and the url change together
        // with the provider, because the update table and the download table follow from them.
        if (!curseForge) {
            record.provider = ModPlatform::ResourceProvider::MODRINTH;
            record.projectId = QStringLiteral("u6dRKJwZ");
            record.fileId = QStringLiteral("Xu4ZBLPp");
            record.mode = QStringLiteral("url");
            record.url = QStringLiteral("https://cdn.modrinth.com/jei.jar");
            record.side = 0;
            // DataPack is not a listed loader, so the set is not empty but the written list is.
            record.loaders = ModPlatform::DataPack;
            record.dependencies.clear();
        }
        QVERIFY(Packwiz::V1::storeMetadata(QDir(dir.path()), record));
        const QByteArray written = TestFiles::read(dir.filePath(QStringLiteral("jei.pw.toml")));
        QCOMPARE(written, expected);
        // What was written reads back as the same record.
        const auto read = Packwiz::V1::loadMetadata(QDir(dir.path()), QStringLiteral("jei"));
        // Storing what was just loaded must reproduce the file exactly, so repeated load and store
        // cycles do not let it drift.
        QVERIFY(Packwiz::V1::storeMetadata(QDir(dir.path()), read));
        QCOMPARE(TestFiles::read(dir.filePath(QStringLiteral("jei.pw.toml"))), expected);
    }

    void kindOutsideTableReadsAsUnknown()
    {
        QTemporaryDir dir;
        Packwiz::V1::Mod record = sampleRecord();
        // 9 is not a named kind. It is written as an empty type and read back as 6, so the
        // original number does not survive the trip.
        record.dependencies = {{QVariant(QStringLiteral("12")), ModPlatform::DependencyKind(9)}};
        QVERIFY(Packwiz::V1::storeMetadata(QDir(dir.path()), record));
        QVERIFY(TestFiles::read(dir.filePath(QStringLiteral("jei.pw.toml"))).contains("type = ''"));
        const auto read = Packwiz::V1::loadMetadata(QDir(dir.path()), QStringLiteral("jei"));
        QCOMPARE(recordField(read, "dependencies"), QVariant(QStringList{"12:6:"}));
    }

    void unknownKeysAreDroppedOnStore()
    {
        QTemporaryDir dir;
        QVERIFY(Packwiz::V1::storeMetadata(QDir(dir.path()), sampleRecord()));
        const QString path = dir.filePath(QStringLiteral("jei.pw.toml"));
        QByteArray text = TestFiles::read(path);
        const QByteArray original = text;
        // Prepended rather than appended, because at the end of the file the key would belong to
        // the last table instead of the top level.
        text.prepend("x-other = \"kept?\"\n");
        QVERIFY(TestFiles::write(path, text));
        // Storing writes the file anew from the record's fields, so a key that loading does not
        // carry over disappears. The result equals the text from before the key was added.
        QVERIFY(Packwiz::V1::storeMetadata(QDir(dir.path()), Packwiz::V1::loadMetadata(QDir(dir.path()), "jei")));
        QCOMPARE(TestFiles::read(path), original);
    }

    void recordWithoutIdsIsNotStored_data()
    {
        QTest::addColumn<QByteArray>("update");
        // Both rows load as valid records, yet their ids cannot identify a download, so the
        // stricter check on storing has to catch them.
        QTest::newRow("empty modrinth id") << QByteArray("[update.modrinth]\nmod-id = \"\"\nversion = \"v\"\n");
        QTest::newRow("zero curseforge file") << QByteArray("[update.curseforge]\nproject-id = 7\nfile-id = 0\n");
    }

    void recordWithoutIdsIsNotStored()
    {
        QFETCH(QByteArray, update);
        QTemporaryDir dir;
        const QByteArray content = recordText("name = \"x\"", update);
        const QString path = dir.filePath(QStringLiteral("x.pw.toml"));
        QVERIFY(TestFiles::write(path, content));
        Packwiz::V1::Mod record = Packwiz::V1::loadMetadata(QDir(dir.path()), QStringLiteral("x"));
        QVERIFY(record.isValid());
        // The changed name would make a rewrite visible, so the comparison at the end proves that
        // the refused store left the old file untouched.
        record.name = QStringLiteral("changed");
        QVERIFY(!Packwiz::V1::storeMetadata(QDir(dir.path()), record));
        QCOMPARE(TestFiles::read(path), content);
    }

    void buildsFromPlatformRecords()
    {
        // The provider is not set, so the default, Modrinth, applies. The version likewise leaves
        // its number and side unset to exercise the fallbacks.
        ModPlatform::IndexedPack project;
        project.projectId = QStringLiteral("AANobbMI");
        project.slug = QStringLiteral("sodium");
        project.side = ModPlatform::SideSupport::ClientSide;
        ModPlatform::IndexedVersion version;
        version.fileId = QStringLiteral("v1");
        version.name = QStringLiteral("Sodium 0.5");
        version.downloadUrl = QStringLiteral("https://cdn.modrinth.com/sodium.jar");
        // Unsorted and with a duplicate: building the record applies the same clean-up as reading,
        // giving 1.19.2 and then 1.20.1.
        version.gameVersions = {QStringLiteral("1.20.1"), QStringLiteral("1.19.2"), QStringLiteral("1.20.1")};
        const auto record = Packwiz::V1::buildMetadata(project, version);
        // The version leaves the side open, so the project's holds.
        QCOMPARE(record.side, quint8(1));
        QCOMPARE(record.mcVersions, (QStringList{"1.19.2", "1.20.1"}));
        // Without a version number the version's display name takes its place.
        QCOMPARE(record.versionNumber, QStringLiteral("Sodium 0.5"));
        QCOMPARE(record.mode, QStringLiteral("url"));
        QCOMPARE(record.url, version.downloadUrl);
        // The CurseForge sample was built without a download url and keeps an empty one, in line
        // with the empty url line in its exact text.
        QCOMPARE(sampleRecord().url, QString());
    }

    void releaseTypeNames()
    {
        QCOMPARE(ModPlatform::releaseTypeName(0), QStringLiteral("Unknown"));
        QCOMPARE(ModPlatform::releaseTypeName(3), QStringLiteral("Alpha"));
        // 3 is the last valid index. Values on either side of the table give an empty string
        // instead of reading outside it.
        QCOMPARE(ModPlatform::releaseTypeName(4), QString());
        QCOMPARE(ModPlatform::releaseTypeName(-1), QString());
    }
};

QTEST_GUILESS_MAIN(PackwizTest)
#include "PackwizTest.moc"
