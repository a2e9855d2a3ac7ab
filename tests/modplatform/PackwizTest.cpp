/*
 * Checks the ".pw.toml" records that describe installed mods: building, storing, loading, finding
 * and removing them. Most tests start from sampleRecord(), store it in a temporary folder of their
 * own and look at what loadMetadata() or the folder listing gives back. Loading and finding report
 * failure through a blank record whose isValid() is false, while storing and removing return a
 * bool. The slug links the calls, since it gives the file its name and is what later lookups pass
 * in.
 */
#include "modplatform/packwiz/Packwiz.h"
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds the record from a project and one of its versions, as buildMetadata() takes the two
// apart. The slug "jei" leads to the file name "jei.pw.toml" that the tests below rely on. No
// download address is set.
Packwiz::V1::Mod sampleRecord()
{
    ModPlatform::IndexedPack project;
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
    // Loaders are flags joined in one value, so the round trip has to keep both of them.
    version.loaders = ModPlatform::Forge | ModPlatform::NeoForge;
    version.side = ModPlatform::SideSupport::ClientSide;
    version.releaseType = ModPlatform::IndexedVersionType::Beta;
    version.hash = QStringLiteral("abc");
    version.hashType = QStringLiteral("sha1");
    version.dependencies = {{QVariant(QStringLiteral("12")), ModPlatform::DependencyKind::OPTIONAL}};
    return Packwiz::V1::buildMetadata(project, version);
}

} // namespace

class PackwizTest : public QObject {
    Q_OBJECT

private slots:
    void storedRecordReadsBack()
    {
        QTemporaryDir dir;
        Packwiz::V1::Mod record = sampleRecord();
        // Set on the finished record because sampleRecord() does not touch it; the check further
        // down shows that it is stored as well.
        record.updateLock = true;
        QVERIFY(Packwiz::V1::storeMetadata(QDir(dir.path()), record));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("jei.pw.toml"))));

        const Packwiz::V1::Mod read = Packwiz::V1::loadMetadata(QDir(dir.path()), QStringLiteral("jei"));
        QVERIFY(read.isValid());
        QCOMPARE(read.slug, QStringLiteral("jei"));
        QCOMPARE(read.name, record.name);
        QCOMPARE(read.filename, record.filename);
        // ClientSide is stored as 1. A record whose side is "both" reads as 3, as
        // modrinthRecordKeepsItsStringId() shows.
        QCOMPARE(read.side, quint8(1));
        QCOMPARE(read.loaders, record.loaders);
        QCOMPARE(read.mcVersions, record.mcVersions);
        QCOMPARE(read.releaseType, ModPlatform::IndexedVersionType::Beta);
        QCOMPARE(read.provider, ModPlatform::ResourceProvider::FLAME);
        // Ids are held in a QVariant because CurseForge ids are numbers and Modrinth ids are text,
        // so they are converted before comparing.
        QCOMPARE(read.projectId.toLongLong(), 238222);
        QCOMPARE(read.fileId.toLongLong(), 4712866);
        QCOMPARE(read.versionNumber, record.versionNumber);
        // The sample has no download address, and its mode reads back as this CurseForge value and
        // not as "url".
        QCOMPARE(read.mode, QStringLiteral("metadata:curseforge"));
        QVERIFY(read.updateLock);
        QCOMPARE(read.dependencies.size(), 1);
        QCOMPARE(read.dependencies.first().kind, ModPlatform::DependencyKind::OPTIONAL);

        // Passed with its ending, the name is the file's name.
        QCOMPARE(Packwiz::V1::loadMetadata(QDir(dir.path()), QStringLiteral("jei.pw.toml")).slug,
                 QStringLiteral("jei"));
    }

    void modrinthRecordKeepsItsStringId()
    {
        QTemporaryDir dir;
        // Written by hand to fix the input format independently of storeMetadata(). The
        // [update.modrinth] table is the only part that tells the provider.
        const QByteArray text = "name = \"Sodium\"\nfilename = \"sodium.jar\"\nside = \"both\"\n"
                                "[download]\nmode = \"url\"\nurl = \"https://cdn.example/sodium.jar\"\n"
                                "[update.modrinth]\nmod-id = \"AANobbMI\"\nversion = \"v1\"\n";
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("sodium.pw.toml")), text));
        const auto record = Packwiz::V1::loadMetadata(QDir(dir.path()), QStringLiteral("sodium"));
        QCOMPARE(record.provider, ModPlatform::ResourceProvider::MODRINTH);
        QCOMPARE(record.projectId.toString(), QStringLiteral("AANobbMI"));
        QCOMPARE(record.side, quint8(3));
    }

    // A record is found even when its file name differs from the slug in case, which matters on
    // file systems that tell the two apart.
    void nameIsFoundIgnoringCase()
    {
        QTemporaryDir dir;
        QVERIFY(Packwiz::V1::storeMetadata(QDir(dir.path()), sampleRecord()));
        QVERIFY(QFile::rename(dir.filePath(QStringLiteral("jei.pw.toml")),
                              dir.filePath(QStringLiteral("JEI.pw.toml"))));
        QVERIFY(Packwiz::V1::loadMetadata(QDir(dir.path()), QStringLiteral("jei")).isValid());
        // Rewriting it replaces that file instead of adding a second one.
        QVERIFY(Packwiz::V1::storeMetadata(QDir(dir.path()), sampleRecord()));
        // The existing spelling wins: storing the slug "jei" writes to "JEI.pw.toml", so one mod
        // does not end up with two records.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"JEI.pw.toml"});
    }

    // The first row is not valid TOML, as a quoted string may not run over a line end. The others
    // parse, but their contents are refused.
    void unreadableRecordIsBlank_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("bad toml") << QByteArray("name = \"x\nfilename = [");
        QTest::newRow("file name leaves the folder")
            << QByteArray("name = \"x\"\nfilename = \"../../outside.jar\"\n[update.curseforge]\nproject-id = "
                          "1\nfile-id = 2\n");
        // Even a folder below the mod folder is refused: the file name has to be a bare name. The
        // project and file ids are present, so the name is the sole reason.
        QTest::newRow("file name with a folder") << QByteArray(
            "name = \"x\"\nfilename = \"sub/x.jar\"\n[update.curseforge]\nproject-id = 1\nfile-id = 2\n");
        // Without an update table there is no provider or project id, and the record counts as
        // invalid although its name and file name are fine.
        QTest::newRow("no project") << QByteArray("name = \"x\"\nfilename = \"x.jar\"\n");
    }

    void unreadableRecordIsBlank()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("x.pw.toml")), content));
        QVERIFY(!Packwiz::V1::loadMetadata(QDir(dir.path()), QStringLiteral("x")).isValid());
    }

    // The slug becomes part of a path, so one holding a separator or consisting of ".." must be
    // refused, and a backslash counts as a separator on every platform. The last row has a good
    // slug and fails on its file name alone.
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
        QTest::newRow("file name with separator") << "fine"
                                                  << "../x.jar";
    }

    void hostileSlugWritesNothingOutside()
    {
        QFETCH(QString, slug);
        QFETCH(QString, filename);
        QTemporaryDir dir;
        // The index folder lies two levels down, so a path that climbs out of it still ends inside
        // the temporary folder. For example, "../evil" would land in "inst", where the check below
        // looks.
        const QString index = dir.filePath(QStringLiteral("inst/.index"));
        QVERIFY(QDir().mkpath(index));
        Packwiz::V1::Mod record = sampleRecord();
        record.slug = slug;
        record.filename = filename;
        QVERIFY(!Packwiz::V1::storeMetadata(QDir(index), record));
        QCOMPARE(TestFiles::filesBelow(dir.path()), QStringList());
        // Removal must also return false: the slug is either refused or, in the "fine" row, has no
        // record because storing it failed.
        QVERIFY(!Packwiz::V1::removeMetadata(QDir(index), slug));
    }

    void findsRecordByProjectId()
    {
        QTemporaryDir dir;
        Packwiz::V1::Mod other = sampleRecord();
        // The two records differ only in slug and project id. "aaa" comes before "jei" by name, so
        // a search in that order cannot succeed by taking the first file.
        other.slug = QStringLiteral("aaa");
        other.projectId = qint64(1);
        QVERIFY(Packwiz::V1::storeMetadata(QDir(dir.path()), other));
        QVERIFY(Packwiz::V1::storeMetadata(QDir(dir.path()), sampleRecord()));
        QCOMPARE(Packwiz::V1::findByProjectId(QDir(dir.path()), qint64(238222)).slug, QStringLiteral("jei"));
        QVERIFY(!Packwiz::V1::findByProjectId(QDir(dir.path()), qint64(5)).isValid());
    }

    void removesOnlyExistingRecord()
    {
        QTemporaryDir dir;
        QVERIFY(Packwiz::V1::storeMetadata(QDir(dir.path()), sampleRecord()));
        // Removing a slug without a record returns false and must leave the other record alone, or
        // the next removal would fail.
        QVERIFY(!Packwiz::V1::removeMetadata(QDir(dir.path()), QStringLiteral("other")));
        QVERIFY(Packwiz::V1::removeMetadata(QDir(dir.path()), QStringLiteral("jei")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    void invalidRecordIsNotWritten()
    {
        QTemporaryDir dir;
        Packwiz::V1::Mod record = sampleRecord();
        // A null project id makes the record invalid. Storing has to notice this before it creates
        // a file, as the folder must stay empty.
        record.projectId = QVariant();
        QVERIFY(!Packwiz::V1::storeMetadata(QDir(dir.path()), record));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    // Numbers outside the known range, on either side, give an empty name, whereas 0 is a known
    // value with the name "Unknown".
    void releaseTypeNames()
    {
        QCOMPARE(ModPlatform::releaseTypeName(0), QStringLiteral("Unknown"));
        QCOMPARE(ModPlatform::releaseTypeName(3), QStringLiteral("Alpha"));
        QCOMPARE(ModPlatform::releaseTypeName(4), QString());
        QCOMPARE(ModPlatform::releaseTypeName(-1), QString());
    }
};

QTEST_GUILESS_MAIN(PackwizTest)
#include "PackwizTest.moc"
