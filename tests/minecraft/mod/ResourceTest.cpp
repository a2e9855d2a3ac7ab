/*
 * Runs the Resource class against real files, since a Resource is built from a QFileInfo and takes
 * its kind, size and links from the disk. A slot ending in _data fills a table, and the slot of
 * the same name without that ending then runs once per row, with QFETCH and QTEST picking columns
 * by name. The test bodies each work in their own QTemporaryDir, removed at the end of the scope,
 * so they share no state and can run in any order. Those that toggle or destroy a resource look at
 * the disk afterwards as well as at the returned bool.
 */
#include "minecraft/resources/Resource.h"
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

Packwiz::V1::Mod recordNamed(const QString &slug, const QString &name, const QString &filename)
{
    Packwiz::V1::Mod record;
    record.slug = slug;
    record.name = name;
    record.filename = filename;
    record.projectId = QStringLiteral("P1");
    record.fileId = QStringLiteral("V1");
    record.mode = QStringLiteral("url");
    record.url = QStringLiteral("https://cdn.example/x");
    record.versionNumber = QStringLiteral("2.1");
    return record;
}

} // namespace

class ResourceTest : public QObject {
    Q_OBJECT

private slots:
    // The expected name loses the disabled ending first and then a known archive suffix, so
    // mod.jar.disabled gives mod. A file of no known kind keeps its whole name, as a.txt does.
    void kindAndEnabledFromTheName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("folder");
        // Enum values travel through the table as int, so no meta type has to be declared for
        // them; the test body casts its result the same way before comparing.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("name");
        QTest::newRow("jar") << "a.jar" << false << int(ResourceFileKind::ZIPFILE) << true << "a";
        QTest::newRow("disabled jar") << "mod.jar.disabled" << false << int(ResourceFileKind::ZIPFILE) << false
                                      << "mod";
        QTest::newRow("disabled zip") << "a.zip.disabled" << false << int(ResourceFileKind::ZIPFILE) << false << "a";
        QTest::newRow("nilmod") << "x.nilmod" << false << int(ResourceFileKind::ZIPFILE) << true << "x";
        QTest::newRow("litemod") << "x.litemod" << false << int(ResourceFileKind::LITEMOD) << true << "x";
        // An upper-case suffix is not recognised, so the file drops to SINGLEFILE and its name is
        // left uncut.
        QTest::newRow("suffix is case-sensitive") << "Mod.JAR" << false << int(ResourceFileKind::SINGLEFILE) << true
                                                  << "Mod.JAR";
        QTest::newRow("disabled ending is case-sensitive")
            << "pack.zip.DISABLED" << false << int(ResourceFileKind::SINGLEFILE) << true << "pack.zip.DISABLED";
        QTest::newRow("single file") << "a.txt" << false << int(ResourceFileKind::SINGLEFILE) << true << "a.txt";
        QTest::newRow("folder") << "pack" << true << int(ResourceFileKind::FOLDER) << true << "pack";
        // The ending has no meaning on a folder: it stays enabled and .disabled remains part of
        // its name.
        QTest::newRow("folders are never disabled")
            << "shaders.disabled" << true << int(ResourceFileKind::FOLDER) << true << "shaders.disabled";
    }

    void kindAndEnabledFromTheName()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, folder);
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        // The entry must exist before the Resource is built, because the kind depends on what is
        // found at the path; a missing one would give UNKNOWN.
        QVERIFY(folder ? QDir().mkpath(path) : TestFiles::write(path, "x"));
        const Resource resource{QFileInfo(path)};
        QTEST(int(resource.type()), "kind");
        QTEST(resource.enabled(), "enabled");
        QTEST(resource.name(), "name");
        // The id is the complete file name with any .disabled ending, unlike name(), which is cut.
        QCOMPARE(resource.internalId(), fileName);
        // Building a resource does not decide whether it has an index record; the state stays open
        // until it is set.
        QCOMPARE(resource.indexState(), IndexState::Undetermined);
    }

    // A Resource may be built on a path where nothing exists. It then reports itself invalid and
    // counts zero hard links instead of failing.
    void missingPathIsUnknown()
    {
        QTemporaryDir dir;
        const Resource resource{QFileInfo(dir.filePath(QStringLiteral("gone.jar")))};
        QCOMPARE(resource.type(), ResourceFileKind::UNKNOWN);
        QVERIFY(!resource.valid());
        QCOMPARE(resource.hardLinkCount(), quint64(0));
    }

    // Zero takes the plural like three does; only exactly one entry gives the singular text.
    void sizeOfFolderCountsEntries_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << 0 << "0 items";
        QTest::newRow("one") << 1 << "1 item";
        QTest::newRow("three") << 3 << "3 items";
    }

    void sizeOfFolderCountsEntries()
    {
        QFETCH(int, entries);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("pack"));
        QVERIFY(QDir().mkpath(folder));
        for (int i = 0; i < entries; ++i)
            QVERIFY(TestFiles::write(QStringLiteral("%1/f%2").arg(folder).arg(i), "x"));
        const Resource resource{QFileInfo(folder)};
        // For a folder the size is the number of entries in it, and sizeStr() puts the same number
        // into words.
        QCOMPARE(resource.sizeInfo(), qint64(entries));
        QTEST(resource.sizeStr(), "text");
    }

    // The column others lists files that already lie beside the toggled one, and result is what
    // applyToggle returns. Disabling looks for a free name: a.jar becomes a.jar.disabled, if that
    // is taken a.jar.duplicate, and if that is taken too a.jar.duplicate2.
    void toggle_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("afterwards"); // the file's name after the call
        QTest::newRow("disable") << "a.jar" << QStringList() << int(ToggleMode::DISABLE) << true << "a.jar.disabled";
        QTest::newRow("toggle enables") << "a.jar.disabled" << QStringList() << int(ToggleMode::TOGGLE) << true
                                        << "a.jar";
        QTest::newRow("disable beside a disabled copy")
            << "a.jar" << QStringList{"a.jar.disabled"} << int(ToggleMode::DISABLE) << true << "a.jar.duplicate";
        QTest::newRow("disable beside two copies")
            << "a.jar" << QStringList{"a.jar.disabled", "a.jar.duplicate"} << int(ToggleMode::DISABLE) << true
            << "a.jar.duplicate2";
        // Asking for the state the file is already in returns false and renames nothing.
        QTest::newRow("enable the enabled") << "a.jar" << QStringList() << int(ToggleMode::ENABLE) << false << "a.jar";
        // Enabling has no substitute name to turn to: with a.jar taken, the call returns false and
        // the file stays disabled.
        QTest::newRow("enable beside an enabled copy")
            << "a.jar.disabled" << QStringList{"a.jar"} << int(ToggleMode::ENABLE) << false << "a.jar.disabled";
    }

    void toggle()
    {
        QFETCH(QString, fileName);
        QFETCH(QStringList, others);
        QFETCH(int, mode);
        QFETCH(QString, afterwards);
        QTemporaryDir dir;
        // The two contents tell the files apart. By names alone, a rename that overwrote or
        // swapped a neighbour could pass unnoticed.
        QVERIFY(TestFiles::write(dir.filePath(fileName), "mine"));
        for (const QString &other : std::as_const(others))
            QVERIFY(TestFiles::write(dir.filePath(other), "other"));
        Resource resource{QFileInfo(dir.filePath(fileName))};
        // Read before the call, since applyToggle changes the object itself.
        const bool wasEnabled = resource.enabled();

        QTEST(resource.applyToggle(ToggleMode(mode)), "result");
        QCOMPARE(TestFiles::read(dir.filePath(afterwards)), QByteArray("mine"));
        // The object has to follow the rename. If it kept the old path, later calls on it would
        // work on a file that is gone.
        QCOMPARE(resource.fileinfo().fileName(), afterwards);
        QCOMPARE(resource.internalId(), afterwards);
        // A changed name means a changed state, including a.jar.duplicate, after which the object
        // reports disabled. The rows that return false keep their name and are left out here.
        if (afterwards != fileName)
            QCOMPARE(resource.enabled(), !wasEnabled);
        for (const QString &other : std::as_const(others))
            QCOMPARE(TestFiles::read(dir.filePath(other)), QByteArray("other"));
    }

    // Folders carry no disabled state, so the call must return false and leave the directory under
    // its own name.
    void folderCannotBeToggled()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("shaders"))));
        Resource resource{QFileInfo(dir.filePath(QStringLiteral("shaders")))};
        QVERIFY(!resource.applyToggle(ToggleMode::DISABLE));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("shaders"))).isDir());
    }

    // A name ending in a slash stands for a folder to be made, any other for a file. The sign
    // column is negative when left sorts before right.
    void compare_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("sign");
        QTest::newRow("leading article ignored, after") << "The Zoo.jar" << "Apple.jar" << int(SortType::NAME) << 1;
        QTest::newRow("leading article ignored, before") << "The Zoo.jar" << "Zulu.jar" << int(SortType::NAME) << -1;
        // With the article dropped, mod is compared with Mod and the result is 0, so this order
        // ignores case as well.
        QTest::newRow("misspelt article too") << "teh mod.jar" << "Mod.jar" << int(SortType::NAME) << 0;
        QTest::newRow("a word that starts like it stays") << "Theory.jar" << "Apple.jar" << int(SortType::NAME) << 1;
        // The folder holds 500 entries and the file one byte. Comparing the bare numbers would put
        // the folder last, so the expected -1 shows that the kind is compared before the size.
        QTest::newRow("folder before file by size") << "folder/" << "small.jar" << int(SortType::SIZE) << -1;
        QTest::newRow("file after folder by size") << "small.jar" << "folder/" << int(SortType::SIZE) << 1;
        // Enabled counts as the greater value. The names alone would give -1 here, so the expected
        // 1 can only come from the state.
        QTest::newRow("enabled above disabled") << "a.jar" << "b.jar.disabled" << int(SortType::ENABLED) << 1;
        QTest::newRow("unanswered key compares enabled")
            << "a.jar.disabled" << "b.jar" << int(SortType::LOADERS) << -1;
        QTest::newRow("file name") << "a.jar" << "b.jar" << int(SortType::FILE_NAME) << -1;
    }

    void compare()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(int, key);
        QTemporaryDir dir;
        // Makes the entry on disk and returns a Resource for it. Both sides of a row land in the
        // same directory, so their names must differ.
        const auto make = [&dir](const QString &name) {
            if (name.endsWith(QLatin1Char('/'))) {
                const QString folder = dir.filePath(name.chopped(1));
                QDir().mkpath(folder);
                // Enough entries to exceed the one byte of the files made below, which the size
                // rows rely on.
                for (int i = 0; i < 500; ++i)
                    TestFiles::write(QStringLiteral("%1/%2").arg(folder).arg(i), "");
                return Resource(QFileInfo(folder));
            }
            TestFiles::write(dir.filePath(name), "x");
            return Resource(QFileInfo(dir.filePath(name)));
        };
        const Resource a = make(left);
        const Resource b = make(right);
        const int result = a.compare(b, SortType(key));
        // Only the sign of compare() is tested; its magnitude is reduced to -1, 0 or 1 to fit the
        // table.
        QTEST(result < 0 ? -1 : (result > 0 ? 1 : 0), "sign");
    }

    // Checks the values a resource falls back on without a record, then the same getters once a
    // record is attached.
    void metadataSuppliesNameVersionAndProvider()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("jei.jar")), "x"));
        Resource resource{QFileInfo(dir.filePath(QStringLiteral("jei.jar")))};
        QCOMPARE(resource.displayName(), QStringLiteral("jei"));
        QCOMPARE(resource.version(), QStringLiteral("Unknown"));
        QCOMPARE(resource.providerName(), QStringLiteral("Unknown"));
        QCOMPARE(resource.homepage(), QString());

        // Set to a different state first, so that Indexed below can only be the work of
        // setMetadata.
        resource.setIndexState(IndexState::Unindexed);
        resource.setMetadata(recordNamed(QStringLiteral("jei"), QString(), QStringLiteral("jei.jar")));
        QCOMPARE(resource.indexState(), IndexState::Indexed);
        QCOMPARE(resource.displayName(), QString()); // the record's name, even when empty
        QCOMPARE(resource.version(), QStringLiteral("2.1"));
        QCOMPARE(resource.providerName(), QStringLiteral("Modrinth"));
        QCOMPARE(resource.homepage(), QStringLiteral("https://modrinth.com/mod/P1"));
        // The display name is empty by now, so this match shows that the filter looks at more than
        // the displayed text.
        QVERIFY(resource.applyFilter(QRegularExpression(QStringLiteral("jei\\.jar"))));
        QVERIFY(!resource.applyFilter(QRegularExpression(QStringLiteral("other"))));
    }

    // The file mod.jar and the record with slug mod belong to different resources. Without
    // attached metadata, destroy has no proof that the record is its own; removing mod.pw.toml by
    // name would lose the entry of other.jar.
    void destroyWithoutMetadataKeepsRecordsOfTheSameName()
    {
        QTemporaryDir dir;
        const QString index = dir.filePath(QStringLiteral(".index"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("mod.jar")), "x"));
        QVERIFY(QDir().mkpath(index));
        // Another resource's record that happens to carry this one's name.
        QVERIFY(Packwiz::V1::storeMetadata(QDir(index), recordNamed(QStringLiteral("mod"), QStringLiteral("Other"),
                                                                    QStringLiteral("other.jar"))));
        Resource resource{QFileInfo(dir.filePath(QStringLiteral("mod.jar")))};
        QVERIFY(resource.destroy(QDir(index), false, false));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("mod.jar"))));
        QVERIFY(QFileInfo::exists(index + QStringLiteral("/mod.pw.toml")));
        // The object outlives its file and has to report that there is nothing behind it any more.
        QVERIFY(!resource.valid());
    }

    void destroyRemovesItsOwnRecord()
    {
        QTemporaryDir dir;
        const QString index = dir.filePath(QStringLiteral(".index"));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("jei.jar")), "x"));
        QVERIFY(QDir().mkpath(index));
        // The slug differs from the file's base name, so the record can be found only through the
        // attached metadata, not by guessing from jei.jar.
        const auto record = recordNamed(QStringLiteral("jei-slug"), QStringLiteral("JEI"), QStringLiteral("jei.jar"));
        QVERIFY(Packwiz::V1::storeMetadata(QDir(index), record));
        Resource resource{QFileInfo(dir.filePath(QStringLiteral("jei.jar")))};
        resource.setMetadata(record);
        QVERIFY(resource.destroy(QDir(index), false, false));
        // An empty list means that both the jar and its record are gone.
        QCOMPARE(TestFiles::filesBelow(dir.path()), QStringList());
    }

    // The target lies outside the resource folder and may be in use elsewhere, so deletion must
    // stop at the link and not descend into the files behind it.
    void destroyLinkedFolderRemovesTheLinkOnly()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("elsewhere/pack"));
        QVERIFY(TestFiles::write(target + QStringLiteral("/pack.mcmeta"), "{}"));
        const QString folder = dir.filePath(QStringLiteral("resourcepacks"));
        QVERIFY(QDir().mkpath(folder));
        const QString link = folder + QStringLiteral("/pack");
        QVERIFY(QFile::link(target, link));

        Resource resource{QFileInfo(link)};
        // The kind is that of the target: a link to a directory counts as a folder.
        QCOMPARE(resource.type(), ResourceFileKind::FOLDER);
        QVERIFY(resource.isSymLinkUnder(folder));
        // The index folder was not created in this test, so destroy must also succeed where there
        // is none.
        QVERIFY(resource.destroy(QDir(folder + QStringLiteral("/.index")), true, false));
        // isSymLink looks at the link itself, whereas exists() would follow it and answer for the
        // target.
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(TestFiles::read(target + QStringLiteral("/pack.mcmeta")), QByteArray("{}"));
    }

    // The file itself is no link, but its parent directory instance/mods is one, and that has to
    // be noticed. Reached by its real path, the same file has no link between it and the given
    // folder.
    void linkOnTheWayIsFound()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("real/mods/a.jar")), "x"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("instance"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("real/mods")), dir.filePath(QStringLiteral("instance/mods"))));
        const Resource linked{QFileInfo(dir.filePath(QStringLiteral("instance/mods/a.jar")))};
        QVERIFY(linked.isSymLinkUnder(dir.filePath(QStringLiteral("instance"))));
        const Resource plain{QFileInfo(dir.filePath(QStringLiteral("real/mods/a.jar")))};
        QVERIFY(!plain.isSymLinkUnder(dir.filePath(QStringLiteral("real"))));
    }

    // The count includes the file's own name, so a file without further links gives 1 and a second
    // name for it gives 2.
    void hardLinksAreCounted()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("a.jar")), "x"));
        QCOMPARE(Resource(QFileInfo(dir.filePath(QStringLiteral("a.jar")))).hardLinkCount(), quint64(1));
        // QFile::link would make a symbolic link, which does not raise the count, hence the POSIX
        // call. The encoded names are temporaries that live until the end of the whole expression,
        // so both pointers stay valid during the call.
        QVERIFY(::link(QFile::encodeName(dir.filePath(QStringLiteral("a.jar"))).constData(),
                       QFile::encodeName(dir.filePath(QStringLiteral("b.jar"))).constData())
                == 0);
        QCOMPARE(Resource(QFileInfo(dir.filePath(QStringLiteral("a.jar")))).hardLinkCount(), quint64(2));
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The .moc include has to
// follow because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(ResourceTest)
#include "ResourceTest.moc"
