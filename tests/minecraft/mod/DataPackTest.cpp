/*
 * Checks how data, resource and texture packs present what their descriptor and image hold. The
 * format tests feed descriptor members straight to processMcmeta through dataPackFrom, without any
 * file, and then look at the shown text, validity, filtering and sorting. The image test works on
 * real zips and folders instead, because a pixmap dropped from the shared QPixmapCache has to be
 * read again from the pack's file.
 */
#include "minecraft/packs/datapacks/DataPack.h"
#include "minecraft/packs/datapacks/DataPackUtils.h"
#include "minecraft/packs/datapacks/ResourcePack.h"
#include "minecraft/packs/texturepacks/TexturePack.h"
#include "minecraft/packs/texturepacks/TexturePackUtils.h"
#include "tests/minecraft/mod/ModJars.h"
#include "tests/minecraft/mod/PackFixtures.h"

#include <QPixmapCache>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A pack of the kind read from the descriptor's "pack" members.
std::unique_ptr<DataPack> dataPackFrom(bool resourcePack, const QByteArray &members)
{
    // Nothing has to exist at this path, since the descriptor is passed in as bytes. The name
    // still counts: the filter test expects pack.zip to be searchable.
    const QFileInfo file(QStringLiteral("/nowhere/pack.zip"));
    std::unique_ptr<DataPack> pack;
    if (resourcePack)
        pack = std::make_unique<ResourcePack>(file);
    else
        pack = std::make_unique<DataPack>(file);
    // A null result means the descriptor could not be processed at all. Missing or unusable
    // formats are not such a failure: those packs come back and report valid() as false.
    if (!DataPackUtils::processMcmeta(*pack, PackFixtures::mcmeta(members)))
        return nullptr;
    return pack;
}

} // namespace

class DataPackTest : public QObject {
    Q_OBJECT

private slots:
    void formatText_data()
    {
        QTest::addColumn<bool>("resourcePack");
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The same number means different game versions for data and resource packs, so this row
        // and the next fail if the wrong table is consulted.
        QTest::newRow("data 17") << false << QByteArray(R"("pack_format": 17)") << "17 (23w32a - 23w35a)"
                                 << true;
        QTest::newRow("resource 17") << true << QByteArray(R"("pack_format": 17)")
                                     << "17 (23w32a - 1.20.2-pre1)" << true;
        // A single number without a table row is shown bare and still counts as valid.
        QTest::newRow("no row") << false << QByteArray(R"("pack_format": 101)") << "101" << true;
        // When both are present pack_format wins, so the lone minimum of 88 has no effect.
        QTest::newRow("number before range")
            << false << QByteArray(R"("pack_format": 15, "min_format": 88)") << "15 (1.20 - 1.20.1)" << true;
        QTest::newRow("nothing") << false << QByteArray(R"("description": "x")") << "Unrecognized" << false;
        // An array holds major and minor, so [94, 1] is shown as 94.1. The versions run from the
        // first one of format 88, 1.21.9, to the last one of format 94.1, 1.21.11.
        QTest::newRow("range with a minor end")
            << false << QByteArray(R"("min_format": 88, "max_format": [94, 1])")
            << "[88 - 94.1] (1.21.9 - 1.21.11)" << true;
        // Validity and text part ways here: both ends could be read, so the pack is valid, but 150
        // has no versions to show.
        QTest::newRow("range past the table")
            << false << QByteArray(R"("min_format": 88, "max_format": 150)") << "Unrecognized" << true;
        QTest::newRow("minimum only")
            << false << QByteArray(R"("min_format": 88)") << "Unrecognized" << false;
        // A minor is accepted only as the second array element; the JSON number 94.1 leaves the
        // range without a usable maximum.
        QTest::newRow("fraction is no minor")
            << false << QByteArray(R"("min_format": 88, "max_format": 94.1)") << "Unrecognized" << false;
        // A missing minor counts as 0, so [88] equals 88. The text keeps its brackets although
        // both ends are the same.
        QTest::newRow("one-element array") << false << QByteArray(R"("min_format": [88], "max_format": [88])")
                                           << "[88 - 88] (1.21.9 - 1.21.10)" << true;
        QTest::newRow("text format") << false << QByteArray(R"("min_format": "88", "max_format": 88)")
                                     << "Unrecognized" << false;
    }

    void formatText()
    {
        QFETCH(bool, resourcePack);
        QFETCH(QByteArray, members);
        const auto pack = dataPackFrom(resourcePack, members);
        QVERIFY(pack);
        QTEST(pack->formatRangeText(), "text");
        QTEST(pack->valid(), "valid");
    }

    // Every format of the tables reads back as its number and the versions of its row.
    void everyTableFormatIsShown()
    {
        for (const bool resourcePack : {false, true}) {
            const PackFormatTable table = resourcePack ? resourcePackFormatVersions : dataPackFormatVersions;
            for (auto it = table.cbegin(); it != table.cend(); ++it) {
                const PackFormat format = it.key();
                // A format with a minor cannot be written as pack_format, so it becomes a range of
                // one: major 94 and minor 1 give "min_format": [94, 1], "max_format": [94, 1].
                // Each arg() call replaces both places of its marker.
                const QByteArray members =
                    format.minor == 0 ? QByteArray("\"pack_format\": ") + QByteArray::number(format.major)
                                      : QStringLiteral("\"min_format\": [%1, %2], \"max_format\": [%1, %2]")
                                            .arg(format.major)
                                            .arg(format.minor)
                                            .toUtf8();
                const auto pack = dataPackFrom(resourcePack, members);
                QVERIFY(pack);
                const QString text = pack->formatRangeText();
                // Only the end is compared, because the front differs between a plain number and a
                // bracketed range.
                QVERIFY2(text.endsWith(
                             QStringLiteral("(%1 - %2)").arg(it->first.toString(), it->second.toString())),
                         qPrintable(text));
                QVERIFY(pack->valid());
            }
        }
    }

    void filter_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("match");
        QTest::newRow("first version of the minimum")
            << QByteArray(R"("min_format": 88, "max_format": [94, 1])") << "1\\.21\\.9" << true;
        // The anchors demand that the last version is matched as a text of its own, not inside the
        // longer range text.
        QTest::newRow("last version of the maximum")
            << QByteArray(R"("min_format": 88, "max_format": [94, 1])") << "^1\\.21\\.11$" << true;
        QTest::newRow("format number") << QByteArray(R"("pack_format": 15)") << "^15$" << true;
        // The word span occurs neither in the descriptor nor in the file name, so a match can only
        // come from the markup made for the bold text.
        QTest::newRow("description markup is searched")
            << QByteArray(R"("pack_format": 15, "description": {"text": "A", "bold": true})") << "span"
            << true;
        QTest::newRow("file name") << QByteArray(R"("pack_format": 15)") << "pack\\.zip" << true;
        // Format 15 stands for 1.20 to 1.20.1, so a search for 1.21 must find nothing.
        QTest::newRow("nothing") << QByteArray(R"("pack_format": 15)") << "1\\.21" << false;
    }

    void filter()
    {
        QFETCH(QByteArray, members);
        QFETCH(QString, pattern);
        const auto pack = dataPackFrom(false, members);
        QVERIFY(pack);
        QTEST(pack->applyFilter(QRegularExpression(pattern)), "match");
    }

    void sortsByNumberRangesFirst()
    {
        const auto range = dataPackFrom(false, R"("min_format": 88, "max_format": 88)");
        const auto low = dataPackFrom(false, R"("pack_format": 4)");
        const auto high = dataPackFrom(false, R"("pack_format": 40)");
        QVERIFY(range && low && high);
        // The range comes first although its formats start at 88 and the other pack has 4: a pack
        // without a single number sorts before those with one.
        QCOMPARE(range->compare(*low, SortType::PACK_FORMAT), -1);
        QCOMPARE(high->compare(*low, SortType::PACK_FORMAT), 1);
        QCOMPARE(low->compare(*low, SortType::PACK_FORMAT), 0);
    }

    // The cache may drop any image; the pack reads it from its file again when asked.
    void evictedImageIsReloaded_data()
    {
        QTest::addColumn<bool>("texturePack");
        QTest::addColumn<int>("form");
        // The form travels through the table as an int and is cast back in the test, which spares
        // the enum a metatype declaration.
        QTest::newRow("data pack zip") << false << int(PackFixtures::Form::Zip);
        QTest::newRow("data pack folder") << false << int(PackFixtures::Form::Folder);
        QTest::newRow("texture pack zip") << true << int(PackFixtures::Form::Zip);
        QTest::newRow("texture pack folder") << true << int(PackFixtures::Form::Folder);
    }

    void evictedImageIsReloaded()
    {
        QFETCH(bool, texturePack);
        QFETCH(int, form);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString path = dir.filePath(QStringLiteral("pack.zip"));
        QVERIFY(PackFixtures::make(path, PackFixtures::Form(form),
                                   {{"pack.mcmeta", PackFixtures::mcmeta(R"("pack_format": 15)")},
                                    {"pack.txt", "A pack"},
                                    {"pack.png", ModJars::png(128, 64)}}));
        // The two pack classes are driven through the same pair of functions. The lambdas hold
        // references, so both packs are declared outside the branches and live until the end of
        // the test.
        std::function<QPixmap()> image;
        std::function<QPixmapCache::Key()> key;
        DataPack data{QFileInfo(path)};
        TexturePack texture{QFileInfo(path)};
        if (texturePack) {
            QVERIFY(TexturePackUtils::process(texture));
            image = [&texture] { return texture.packImage(QSize(32, 32), Qt::KeepAspectRatio); };
            key = [&texture] { return texture.imageKey; };
        } else {
            QVERIFY(DataPackUtils::process(data));
            image = [&data] { return data.packImage(QSize(32, 32), Qt::KeepAspectRatio); };
            key = [&data] { return data.imageKey; };
        }
        // 128x64 fitted into 32x32 with its aspect ratio kept shrinks by four, to 32x16.
        QCOMPARE(image().size(), QSize(32, 16));
        // The key is asked for anew at each removal, so the test does not depend on a reload
        // storing the image under the same key.
        QPixmapCache::remove(key());
        QCOMPARE(image().size(), QSize(32, 16));

        // Once the file went too, the miss ends in no image, and is not read again and again.
        QPixmapCache::remove(key());
        // Both forms carry the name pack.zip, so the way to delete it is chosen by what is on
        // disk, not by the suffix.
        QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
        // Has to be set up before the call that warns. It also acts as a check, since Qt Test
        // fails a test whose announced message does not arrive.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("does not have a valid pack.png")));
        QVERIFY(image().isNull());
        QVERIFY(image().isNull());
    }

    void packWithoutImageHasNone()
    {
        // No process call comes first, so there is no cached image and no file to load one from.
        DataPack pack{QFileInfo(QStringLiteral("/nowhere/pack.zip"))};
        QVERIFY(pack.packImage(QSize(32, 32), Qt::KeepAspectRatio).isNull());
    }
};

// QPixmap needs a GUI application object, which the guiless main would not create.
QTEST_MAIN(DataPackTest)
#include "DataPackTest.moc"
