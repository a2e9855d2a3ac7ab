/*
 * Checks how LocalResourceUtils names the kinds of resources and how it recognises them in files.
 * The first table goes through the enum values; the second describes archives by their entries,
 * which are packed into a temporary folder and handed to classifyFile(). Some archives carry the
 * marks of two kinds at once, and those rows fix which kind wins. A new reader, or a change in the
 * order of the readers, has to keep them passing.
 */
#include "minecraft/resources/LocalResourceUtils.h"
#include "tests/minecraft/mod/ModJars.h"
#include "tests/minecraft/mod/PackFixtures.h"

#include <QTemporaryDir>
#include <QTest>

class LocalResourceUtilsTest : public QObject {
    Q_OBJECT

private slots:
    // Every kind has a name to show; what is identified goes to the import-resource dialog,
    // anything else is offered as a pack to import as an instance.
    void kindsAreNamedAndSorted_data()
    {
        // The kind travels through the table as an int and is cast back in the slot, so the enum
        // needs no metatype declaration here.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("importable");
        QTest::newRow("mod") << int(LocalResourceType::Mod) << "mod" << true;
        QTest::newRow("resource pack") << int(LocalResourceType::ResourcePack) << "resource pack" << true;
        QTest::newRow("shader pack") << int(LocalResourceType::ShaderPack) << "shader pack" << true;
        QTest::newRow("data pack") << int(LocalResourceType::DataPack) << "data pack" << true;
        QTest::newRow("world save") << int(LocalResourceType::WorldSave) << "world save" << true;
        QTest::newRow("texture pack") << int(LocalResourceType::TexturePack) << "texture pack" << true;
        // Has a name to show like the other kinds, but is the one row that must be missing from
        // importableResourceTypes.
        QTest::newRow("unidentified file") << int(LocalResourceType::Unidentified) << "unknown" << false;
    }

    void kindsAreNamedAndSorted()
    {
        QFETCH(int, kind);
        QFETCH(bool, importable);
        const auto type = LocalResourceType(kind);
        QTEST(QString::fromLatin1(LocalResourceUtils::typeNames.value(type)), "name");
        QCOMPARE(importableResourceTypes.contains(type), importable);
    }

    // The readers are tried in a fixed order and the first that accepts the file decides.
    void classifyFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<PackFixtures::Entries>("entries"); // empty: a plain text file
        QTest::addColumn<int>("type");
        // Valid because it has a pack_format. The row "descriptor without a format" shows what
        // happens when that key is absent.
        const QByteArray mcmeta = PackFixtures::mcmeta(R"("pack_format": 15)");
        QTest::newRow("mod") << "mod.jar"
                             << PackFixtures::Entries{{"fabric.mod.json", ModJars::fabricJson("a")}}
                             << int(LocalResourceType::Mod);
        // The data folder does not change the answer: a descriptor with a pack_format is enough to
        // make this a resource pack.
        QTest::newRow("data pack reads as resource pack")
            << "pack.zip" << PackFixtures::Entries{{"pack.mcmeta", mcmeta}, {"data/a/x.json", "{}"}}
            << int(LocalResourceType::ResourcePack);
        // Both descriptors are present, and pack.mcmeta wins over pack.txt.
        QTest::newRow("descriptor and pack.txt")
            << "pack.zip" << PackFixtures::Entries{{"pack.mcmeta", mcmeta}, {"pack.txt", "Old"}}
            << int(LocalResourceType::ResourcePack);
        QTest::newRow("texture pack") << "pack.zip" << PackFixtures::Entries{{"pack.txt", "Old"}}
                                      << int(LocalResourceType::TexturePack);
        // An empty pack.txt does not make a texture pack, so the search goes on and the shaders
        // folder decides.
        QTest::newRow("empty pack.txt, shaders decide")
            << "pack.zip" << PackFixtures::Entries{{"pack.txt", ""}, {"shaders/final.fsh", "x"}}
            << int(LocalResourceType::ShaderPack);
        // level.dat is found two folders down, below saves, as well as one folder down in the next
        // row.
        QTest::newRow("world in saves")
            << "world.zip" << PackFixtures::Entries{{"saves/World/level.dat", "x"}}
            << int(LocalResourceType::WorldSave);
        // The archive would also pass as a shader pack, but the world is recognised first.
        QTest::newRow("world before shaders")
            << "world.zip" << PackFixtures::Entries{{"World/level.dat", "x"}, {"shaders/a.txt", "x"}}
            << int(LocalResourceType::WorldSave);
        QTest::newRow("shader pack") << "shaders.zip" << PackFixtures::Entries{{"shaders/final.fsh", "x"}}
                                     << int(LocalResourceType::ShaderPack);
        // min_format alone is not accepted in place of pack_format, so this is no resource pack.
        // shaders/a.txt is then enough for a shader pack; the file in that folder need not be a
        // shader.
        QTest::newRow("descriptor without a format")
            << "pack.zip"
            << PackFixtures::Entries{{"pack.mcmeta", PackFixtures::mcmeta(R"("min_format": 88)")},
                                     {"shaders/a.txt", "x"}}
            << int(LocalResourceType::ShaderPack);
        QTest::newRow("text file") << "notes.txt" << PackFixtures::Entries()
                                   << int(LocalResourceType::Unidentified);
        // Gets the same bytes as the text file above; only the file name differs.
        QTest::newRow("corrupt zip") << "broken.zip" << PackFixtures::Entries()
                                     << int(LocalResourceType::Unidentified);
    }

    void classifyFile()
    {
        QFETCH(QString, fileName);
        QFETCH(PackFixtures::Entries, entries);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString path = dir.filePath(fileName);
        // The content starts with the signature of a zip entry and goes on as plain text, so
        // looking at the first bytes alone would take it for an archive.
        if (entries.isEmpty())
            QVERIFY(TestFiles::write(path, "PK\x03\x04 not what it seems"));
        else
            QVERIFY(PackFixtures::make(path, PackFixtures::Form::Zip, entries));
        QTEST(int(LocalResourceUtils::classifyFile(QFileInfo(path))), "type");
    }

    // The folder holds the same descriptor that makes a zip a resource pack, so being a folder is
    // what rules it out. missing.zip is never created, and asking about it must give an answer
    // rather than fail.
    void folderOrMissingFileIsUnidentified()
    {
        QTemporaryDir dir;
        QVERIFY(PackFixtures::make(dir.filePath("pack"), PackFixtures::Form::Folder,
                                   {{"pack.mcmeta", PackFixtures::mcmeta(R"("pack_format": 15)")}}));
        QCOMPARE(LocalResourceUtils::classifyFile(QFileInfo(dir.filePath("pack"))),
                 LocalResourceType::Unidentified);
        QCOMPARE(LocalResourceUtils::classifyFile(QFileInfo(dir.filePath("missing.zip"))),
                 LocalResourceType::Unidentified);
    }
};

QTEST_MAIN(LocalResourceUtilsTest)
#include "LocalResourceUtilsTest.moc"
