/*
 * Writes small packs to a temporary folder, as a zip or as a plain folder, and checks what the
 * data pack and texture pack readers make of them. The data rows carry the pack's entries and the
 * expected outcome; the test builds the pack with PackFixtures::make(), hands its path to a pack
 * object and lets process() fill that object in. The return value tells whether it counts as a
 * pack, and the fields are compared afterwards, even when reading failed. The last test runs the
 * same kind of packs through the parse tasks and looks at how each task ends.
 */
#include "minecraft/packs/datapacks/DataPack.h"
#include "minecraft/packs/datapacks/DataPackUtils.h"
#include "minecraft/packs/datapacks/LocalDataPackParseTask.h"
#include "minecraft/packs/texturepacks/LocalTexturePackParseTask.h"
#include "minecraft/packs/PackImage.h"
#include "minecraft/packs/datapacks/ResourcePack.h"
#include "minecraft/packs/texturepacks/TexturePack.h"
#include "minecraft/packs/texturepacks/TexturePackUtils.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/minecraft/mod/ModJars.h"
#include "tests/minecraft/mod/PackFixtures.h"

#include <QPixmapCache>
#include <QTemporaryDir>
#include <QTest>

using PackFixtures::Form;

namespace {

// The rows that use this descriptor expect 15 in their format column, so the two numbers have to
// change together.
const QByteArray packReadersMcmeta = PackFixtures::mcmeta(R"("pack_format": 15, "description": "A")");

// Adds each case twice, since zip and folder must give the same answer for data packs. The default
// format 0 is what packFormat holds when no number was read, so rows for rejected packs can leave
// it out.
void addBothForms(const char *name, const PackFixtures::Entries &entries, bool read, int format = 0)
{
    QTest::newRow(QByteArray(name).append(" (zip)").constData())
        << int(Form::Zip) << entries << read << format;
    QTest::newRow(QByteArray(name).append(" (folder)").constData())
        << int(Form::Folder) << entries << read << format;
}

} // namespace

class PackReadersTest : public QObject {
    Q_OBJECT

private slots:
    void dataPack_data()
    {
        // The form travels as an int and is cast back to Form in the test; the rows must stream
        // the same type as the column.
        QTest::addColumn<int>("form");
        QTest::addColumn<PackFixtures::Entries>("entries");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("format");
        addBothForms("descriptor and image",
                     {{"pack.mcmeta", packReadersMcmeta}, {"pack.png", ModJars::png(16, 16)}}, true, 15);
        addBothForms("no image is still a pack", {{"pack.mcmeta", packReadersMcmeta}}, true, 15);
        // A broken image does not cost a data pack its place: it still reads as a pack of format
        // 15. The texture pack reader is stricter, see "zip with a broken image" below.
        addBothForms("image that is no image",
                     {{"pack.mcmeta", packReadersMcmeta}, {"pack.png", "not a png"}}, true, 15);
        // Reading has to stop at the end of the first JSON document; a parser that insists on the
        // end of the file would reject this pack.
        addBothForms("trailing bytes after the document", {{"pack.mcmeta", packReadersMcmeta + "\n}garbage"}},
                     true, 15);
        addBothForms("no descriptor", {{"pack.png", ModJars::png(16, 16)}}, false);
        // The descriptor counts only at the top of the pack and only under its exact lower-case
        // name, as this row and the next show.
        addBothForms("descriptor in a sub-folder", {{"sub/pack.mcmeta", packReadersMcmeta}}, false);
        addBothForms("descriptor name in other case", {{"Pack.mcmeta", packReadersMcmeta}}, false);
        // Here pack_format is valid but sits at the top level; without an object named "pack"
        // around it the descriptor is refused.
        addBothForms("no pack object", {{"pack.mcmeta", R"({"pack_format": 15})"}}, false);
        addBothForms("pack is an array", {{"pack.mcmeta", R"({"pack": [15]})"}}, false);
        addBothForms("not JSON", {{"pack.mcmeta", "pack_format=15"}}, false);
        // A descriptor is a few hundred bytes; one of many megabytes is not read into memory.
        addBothForms(
            "oversized descriptor",
            {{"pack.mcmeta", PackFixtures::mcmeta("\"pack_format\": 15, \"description\": \"" +
                                                  QByteArray(PackImage::descriptorLimit, 'a') + "\"")}},
            false);
        // A range is enough to be read as a pack. As pack_format is absent, packFormat stays at 0,
        // the default of the format column.
        addBothForms("range without number",
                     {{"pack.mcmeta", PackFixtures::mcmeta(R"("min_format": 88, "max_format": [94, 1])")}},
                     true);
    }

    void dataPack()
    {
        QFETCH(int, form);
        QFETCH(PackFixtures::Entries, entries);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        // Both forms get this name, so a reader that went by the .zip ending would fail the folder
        // rows.
        const QString path = dir.filePath(QStringLiteral("pack.zip"));
        QVERIFY(PackFixtures::make(path, Form(form), entries));
        // The braces matter: with round brackets this line would declare a function instead of a
        // pack.
        DataPack pack{QFileInfo(path)};
        QTEST(DataPackUtils::process(pack, DataPackUtils::ProcessingLevel::WithImage), "read");
        QTEST(int(pack.packFormat), "format");
    }

    // Follows each descriptor field into the pack object. A format range end may be a list: [88]
    // has no minor and becomes 88.0, while [94, 1, 7] becomes 94.1 with the third number dropped.
    void descriptorFields()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pack.zip"));
        QVERIFY(PackFixtures::make(
            path, Form::Zip,
            {{"pack.mcmeta",
              PackFixtures::mcmeta(R"("pack_format": 15, "min_format": [88], "max_format": [94, 1, 7],)"
                                   R"( "description": {"text": "<A>", "extra": ["B"]})")}}));
        DataPack pack{QFileInfo(path)};
        QVERIFY(DataPackUtils::process(pack, DataPackUtils::ProcessingLevel::MetadataOnly));
        QCOMPARE(pack.packFormat, 15);
        QCOMPARE(pack.minFormat, (PackFormat{88, 0}));
        QCOMPARE(pack.maxFormat, (PackFormat{94, 1}));
        // The text parts are joined in order and markup characters are escaped, so "<A>" followed
        // by "B" arrives as "&lt;A&gt;B" and cannot act as rich text.
        QCOMPARE(pack.description, QStringLiteral("&lt;A&gt;B"));
        QVERIFY(!pack.imageCached);
    }

    void corruptArchiveIsNoPack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pack.zip"));
        // The text opens with the signature of a real zip entry, so looking at the first bytes is
        // not enough to reject it; the archive has to fail to open.
        QVERIFY(TestFiles::write(path, "PK\x03\x04 this is not a zip at all"));
        DataPack data{QFileInfo(path)};
        QVERIFY(!DataPackUtils::process(data, DataPackUtils::ProcessingLevel::WithImage));
        TexturePack texture{QFileInfo(path)};
        QVERIFY(!TexturePackUtils::process(texture, TexturePackUtils::ProcessingLevel::WithImage));
    }

    // An image is read up to a cap, whatever the archive declares.
    void oversizedImageIsNotRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pack.zip"));
        // The entry starts with a complete 4 by 4 image and is then padded with imageLimit zero
        // bytes, which puts it over the cap by the size of the image. The pack must still be read,
        // but without an image, even though the leading bytes alone would decode.
        QVERIFY(
            PackFixtures::make(path, Form::Zip,
                               {{"pack.mcmeta", packReadersMcmeta},
                                {"pack.png", ModJars::png(4, 4) + QByteArray(PackImage::imageLimit, '\0')}}));
        DataPack pack{QFileInfo(path)};
        QVERIFY(DataPackUtils::process(pack, DataPackUtils::ProcessingLevel::WithImage));
        QVERIFY(!pack.imageCached);
    }

    // The two forms follow different rules here. A zip may lack its text or its image and still be
    // read, while a folder needs the text, and needs the image too when the level asks for it. The
    // description column is filled in even for rows that fail, because the text is kept when the
    // image is what is wrong.
    void texturePack_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<PackFixtures::Entries>("entries");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("description");
        const PackFixtures::Entries full = {{"pack.txt", "Old\npack "}, {"pack.png", ModJars::png(8, 8)}};
        const PackFixtures::Entries textOnly = {{"pack.txt", "Old"}};
        const int image = int(TexturePackUtils::ProcessingLevel::WithImage);
        const int metadata = int(TexturePackUtils::ProcessingLevel::MetadataOnly);
        QTest::newRow("zip") << int(Form::Zip) << full << image << true << "Old\npack ";
        QTest::newRow("folder") << int(Form::Folder) << full << image << true << "Old\npack ";
        QTest::newRow("zip without image") << int(Form::Zip) << textOnly << image << true << "Old";
        QTest::newRow("folder without image") << int(Form::Folder) << textOnly << image << false << "Old";
        // The same folder as in the row above, but MetadataOnly does not ask for the image, so its
        // absence no longer matters.
        QTest::newRow("folder without image, text only")
            << int(Form::Folder) << textOnly << metadata << true << "Old";
        QTest::newRow("zip without text")
            << int(Form::Zip) << PackFixtures::Entries{{"pack.png", ModJars::png(8, 8)}} << image << true
            << "";
        // A zip may have no image, but one that is there has to decode: this row fails where "zip
        // without image" passes.
        QTest::newRow("zip with a broken image")
            << int(Form::Zip) << PackFixtures::Entries{{"pack.txt", "Old"}, {"pack.png", "no image"}} << image
            << false << "Old";
        QTest::newRow("folder without text")
            << int(Form::Folder) << PackFixtures::Entries{{"pack.png", ModJars::png(8, 8)}} << image << false
            << "";
    }

    void texturePack()
    {
        QFETCH(int, form);
        QFETCH(PackFixtures::Entries, entries);
        QFETCH(int, level);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pack.zip"));
        QVERIFY(PackFixtures::make(path, Form(form), entries));
        TexturePack pack{QFileInfo(path)};
        QTEST(TexturePackUtils::process(pack, TexturePackUtils::ProcessingLevel(level)), "read");
        QTEST(pack.description, "description");
    }

    // Each parse task ends once, with the reason the model keeps for a pack it drops.
    void parseTasks_data()
    {
        QTest::addColumn<bool>("texturePack");
        QTest::addColumn<PackFixtures::Entries>("entries");
        QTest::addColumn<QString>("failure"); // empty: succeeds
        QTest::newRow("data pack") << false << PackFixtures::Entries{{"pack.mcmeta", packReadersMcmeta}}
                                   << "";
        QTest::newRow("not a data pack")
            << false << PackFixtures::Entries{{"readme.txt", "x"}} << "process failed";
        QTest::newRow("texture pack") << true << PackFixtures::Entries{{"pack.txt", "Old"}} << "";
        // The undecodable image is what makes this fail, since a zip that merely lacks its text is
        // read.
        QTest::newRow("broken texture pack")
            << true << PackFixtures::Entries{{"pack.png", "no image"}} << "this is not a texture pack";
    }

    void parseTasks()
    {
        QFETCH(bool, texturePack);
        QFETCH(PackFixtures::Entries, entries);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pack.zip"));
        QVERIFY(PackFixtures::make(path, Form::Zip, entries));
        // Both branches are converted to Resource::Ptr because pointers to two unrelated pack
        // types have no common type for the conditional. The data pack task is given a
        // ResourcePack here, so it is tested on that type as well.
        Resource::Ptr pack = texturePack ? Resource::Ptr(std::make_shared<TexturePack>(QFileInfo(path)))
                                         : Resource::Ptr(std::make_shared<ResourcePack>(QFileInfo(path)));
        Task::Ptr task = texturePack ? Task::Ptr(new LocalTexturePackParseTask(3, pack))
                                     : Task::Ptr(new LocalDataPackParseTask(3, pack));
        // The recorder has to be attached before start(), or an end reported during start() would
        // be lost.
        TaskEndRecorder ends(task.get());
        task->start();
        // Runs the event loop until the task has ended, so the checks below hold whether it
        // finishes inside start() or later.
        QTRY_VERIFY(ends.ended());
        // Compares the whole list of events, so a second end, or a failure followed by a success,
        // is caught too.
        QCOMPARE(ends.events, TaskEndRecorder::endedWith(failure.isEmpty() ? "succeeded" : "failed"));
        // The failure column serves twice: empty means the task succeeds, and it then also has to
        // leave its reason empty.
        QCOMPARE(task->failReason(), failure);
    }
};

// Qt allows pixmaps only with a GUI application, which this macro creates; the guiless form will
// not do for tests that load pack images.
QTEST_MAIN(PackReadersTest)
#include "PackReadersTest.moc"
