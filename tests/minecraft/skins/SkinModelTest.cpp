/*
 * Checks how SkinModel turns an image into a 64 x 64 texture, draws a preview from it, and reads
 * and writes its JSON index entry. The texture and preview tests build a QImage in memory and call
 * normalizeTexture or frontPreview directly. The loading tests save a PNG in a temporary folder
 * and construct a SkinModel from its path, or from the folder and an entry. Expected colours
 * mostly come from the source image or from colourAt, given the texture coordinates a pixel should
 * have been taken from. No state is kept between tests.
 */
#include "minecraft/skins/SkinModel.h"

#include "tests/minecraft/skins/SkinImages.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QJsonObject>

using SkinImages::colourAt;

namespace {

// x and y are the top left corner of a block in the 64 x 32 source, toX and toY that of its target
// in the 64 x 64 texture. Both blocks are width by height pixels.
struct Mirror {
    int x, y, width, height, toX, toY;
};

// Where the game finds the left limbs of a legacy skin: its right ones, mirrored.
const Mirror legacyMirrors[] = {
    {4, 16, 4, 4, 20, 48},   {8, 16, 4, 4, 24, 48},   {0, 20, 4, 12, 24, 52},  {4, 20, 4, 12, 20, 52},
    {8, 20, 4, 12, 16, 52},  {12, 20, 4, 12, 28, 52}, {44, 16, 4, 4, 36, 48},  {48, 16, 4, 4, 40, 48},
    {40, 20, 4, 12, 40, 52}, {44, 20, 4, 12, 36, 52}, {48, 20, 4, 12, 32, 52}, {52, 20, 4, 12, 44, 52},
};

// The right half, x 32 to 63 over all 32 rows, gets hatAlpha. That is more than the hat, which
// ends at y 15: the rows below belong to the body band.
QImage legacySkin(int hatAlpha)
{
    QImage image = SkinImages::unique(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 32; x < 64; ++x)
            image.setPixel(x, y, colourAt(x, y, hatAlpha));
    return image;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the rows for the slot of
// the same name without that ending.
class SkinModelTest : public QObject {
    Q_OBJECT

private slots:
    void legacySkinGetsLeftLimbs()
    {
        const QImage source = legacySkin(255);
        const QImage texture = SkinModel::normalizeTexture(source);
        QCOMPARE(texture.size(), QSize(64, 64));
        // Columns are reversed within a block while rows keep their order. For the first entry,
        // source (4, 16) goes to x 20 + 4 - 1 - 0 = 23 and source (7, 16) to x 20, both at y 48.
        for (const Mirror &m : legacyMirrors)
            for (int dy = 0; dy < m.height; ++dy)
                for (int dx = 0; dx < m.width; ++dx)
                    QCOMPARE(texture.pixel(m.toX + m.width - 1 - dx, m.toY + dy), source.pixel(m.x + dx, m.y + dy));
        // The rest of the old layout is where it was.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                QCOMPARE(texture.pixel(x, y), source.pixel(x, y));
        // Outside the mirrored limbs, the new half stays transparent.
        QCOMPARE(qAlpha(texture.pixel(0, 48)), 0);
        // This corner and (0, 48) belong to the overlays of the left arm and left leg, which a 64
        // x 32 skin has no pixels for.
        QCOMPARE(qAlpha(texture.pixel(63, 63)), 0);
    }

    // Alpha 128 still counts as opaque and 127 does not, so the rows sit on both sides of that
    // limit. A single pixel below it is enough to keep the whole hat.
    void solidLegacyHatIsCleared_data()
    {
        QTest::addColumn<int>("hatAlpha");
        QTest::addColumn<int>("oddPixelAlpha");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("opaque") << 255 << 255 << true;
        QTest::newRow("just opaque enough") << 128 << 128 << true;
        QTest::newRow("one translucent pixel") << 255 << 127 << false;
    }

    void solidLegacyHatIsCleared()
    {
        QFETCH(int, hatAlpha);
        QFETCH(int, oddPixelAlpha);
        QFETCH(bool, cleared);
        QImage source = legacySkin(hatAlpha);
        // The odd pixel is in the body band, not in the hat. With 127 here the hat is kept, so the
        // check for a solid area has to reach this far corner.
        source.setPixel(63, 31, colourAt(63, 31, oddPixelAlpha));
        const QImage texture = SkinModel::normalizeTexture(source);
        for (int y = 0; y < 32; ++y) {
            for (int x = 32; x < 64; ++x) {
                const QRgb pixel = texture.pixel(x, y);
                if (y >= 16) // the body band is drawn opaque whatever
                    QCOMPARE(qAlpha(pixel), 255);
                else if (cleared)
                    QCOMPARE(qAlpha(pixel), 0);
                else
                    QCOMPARE(pixel, source.pixel(x, y));
            }
        }
    }

    void baseLayersBecomeOpaque()
    {
        // The face, body and limbs have transparent pixels; the overlays too.
        QImage source = SkinImages::unique(64, 64, 255);
        // The colour under alpha 0 matters: the check below expects 10, 20, 30 back at alpha 255.
        // A premultiplied format would lose it, as it stores zeros for a fully transparent pixel.
        SkinImages::fill(source, QRect(8, 8, 8, 8), qRgba(10, 20, 30, 0));     // face
        SkinImages::fill(source, QRect(20, 52, 4, 4), qRgba(40, 50, 60, 100)); // left leg
        SkinImages::fill(source, QRect(40, 8, 8, 8), qRgba(1, 2, 3, 0));       // hat
        SkinImages::fill(source, QRect(20, 36, 8, 12), qRgba(4, 5, 6, 50));    // jacket
        const QImage texture = SkinModel::normalizeTexture(source);
        QCOMPARE(texture.pixel(8, 8), qRgba(10, 20, 30, 255));
        QCOMPARE(texture.pixel(23, 55), qRgba(40, 50, 60, 255));
        QCOMPARE(texture.pixel(40, 8), qRgba(1, 2, 3, 0));
        QCOMPARE(texture.pixel(27, 47), qRgba(4, 5, 6, 50));
        SkinModel skin;
        skin.setTexture(texture);
        QVERIFY(skin.hasValidImage());
    }

    void otherSizesAreLeftAlone_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("valid");
        QTest::newRow("64 x 64") << QSize(64, 64) << true;
        QTest::newRow("64 x 32") << QSize(64, 32) << true;
        QTest::newRow("128 x 128") << QSize(128, 128) << false;
        QTest::newRow("64 x 48") << QSize(64, 48) << false;
        QTest::newRow("32 x 32") << QSize(32, 32) << false;
    }

    void otherSizesAreLeftAlone()
    {
        QFETCH(QSize, size);
        QFETCH(bool, valid);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        // Alpha 100 makes normalising visible: it would raise the base layers to 255, and the
        // comparison with the source would fail.
        const QImage source = SkinImages::unique(size.width(), size.height(), 100);
        const QString path = dir.filePath("skin.png");
        QVERIFY(SkinImages::save(source, path));
        const SkinModel skin(path);
        QCOMPARE(skin.hasValidImage(), valid);
        // Accepted sizes are not compared, because their texture has been normalised and differs
        // from the source.
        if (!valid)
            QCOMPARE(skin.texture(), source);
    }

    void imagesLargerThanASkinAreNotDecoded_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("2048 x 2048") << QSize(2048, 2048);
        // The width is that of a skin here, so the height alone must be enough to refuse the
        // image.
        QTest::newRow("64 x 4096") << QSize(64, 4096);
    }

    // A small file that declares a huge image would hold the window while it is decoded.
    void imagesLargerThanASkinAreNotDecoded()
    {
        QFETCH(QSize, size);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QImage source(size, QImage::Format_ARGB32);
        // One flat colour compresses well, so the file is small for the number of pixels it
        // declares.
        source.fill(qRgba(1, 2, 3, 255));
        const QString path = dir.filePath("huge.png");
        QVERIFY(SkinImages::save(source, path));
        const SkinModel skin(path);
        // A null texture sets this case apart from a merely wrong size such as 128 x 128, which is
        // loaded but not valid.
        QVERIFY(skin.texture().isNull());
        QVERIFY(!skin.hasValidImage());
        QVERIFY(!SkinModel::isSkinPng(path));
    }

    void palettePngIsRead()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QImage palette(64, 32, QImage::Format_Indexed8);
        palette.setColorTable({qRgb(200, 10, 10), qRgb(10, 200, 10)});
        palette.fill(0);
        // For an indexed image setPixel takes an index into the colour table, so 1 is the green
        // entry and the 0 used by fill is the red one.
        palette.setPixel(4, 20, 1);
        QVERIFY(SkinImages::save(palette, dir.filePath("old.png")));
        const SkinModel skin(dir.filePath("old.png"));
        QVERIFY(skin.hasValidImage());
        QCOMPARE(skin.texture().size(), QSize(64, 64));
        QCOMPARE(skin.texture().pixel(4, 20), qRgba(10, 200, 10, 255));
        QCOMPARE(skin.texture().pixel(23, 52), qRgba(10, 200, 10, 255)); // mirrored into the left leg
    }

    // rightArmFrom is the first painted column of the right arm's four-column slot. A slim arm is
    // 3 wide and stays against the body, so column 0 is left empty.
    void previewShowsFrontAndBack_data()
    {
        QTest::addColumn<bool>("slim");
        QTest::addColumn<int>("rightArmFrom");
        QTest::addColumn<int>("armWidth");
        QTest::newRow("classic") << false << 0 << 4;
        QTest::newRow("slim") << true << 1 << 3;
    }

    // The 36 x 36 preview holds the front view at x 0 to 15 and the back view from x 20. Going
    // down, the head takes rows 2 to 9, the arms rows 10 to 21 and the legs rows 22 to 33.
    void previewShowsFrontAndBack()
    {
        QFETCH(bool, slim);
        QFETCH(int, rightArmFrom);
        QFETCH(int, armWidth);
        // Base layers only: the overlay areas are transparent.
        QImage texture = SkinImages::unique(64, 64);
        // Overlays are painted on top, so opaque ones would hide the base pixels compared below.
        for (const QRect &overlay : {QRect(32, 0, 32, 16), QRect(0, 32, 64, 16), QRect(0, 48, 16, 16), QRect(48, 48, 16, 16)})
            SkinImages::fill(texture, overlay, qRgba(0, 0, 0, 0));
        const QImage preview = SkinModel::frontPreview(texture, slim);
        QCOMPARE(preview.size(), QSize(36, 36));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                QCOMPARE(preview.pixel(4 + x, 2 + y), colourAt(8 + x, 8 + y));   // face
                QCOMPARE(preview.pixel(24 + x, 2 + y), colourAt(24 + x, 8 + y)); // back of the head
            }
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 4; ++x) {
                const QRgb arm = preview.pixel(x, 10 + y);
                // Slim leaves x 0 empty and takes x 1 to 3 from texture columns 44 to 46. Classic
                // takes x 0 to 3 from columns 44 to 47.
                if (x < rightArmFrom || x >= rightArmFrom + armWidth)
                    QCOMPARE(qAlpha(arm), 0);
                else
                    QCOMPARE(arm, colourAt(44 + x - rightArmFrom, 20 + y));
            }
            for (int x = 0; x < armWidth; ++x) {
                QCOMPARE(preview.pixel(12 + x, 10 + y), colourAt(36 + x, 52 + y));        // left arm
                // In the texture the arm's back comes after its front and a side 4 wide. That is
                // 44 + 4 + 4 = 52 for classic and 44 + 3 + 4 = 51 for slim, hence 52 -
                // rightArmFrom.
                QCOMPARE(preview.pixel(20 + rightArmFrom + x, 10 + y),
                         colourAt(52 - rightArmFrom + x, 20 + y));                         // right arm, back
            }
            QCOMPARE(preview.pixel(8, 22 + y), colourAt(20, 52 + y)); // left leg
        }
        QCOMPARE(qAlpha(preview.pixel(18, 20)), 0); // between the views
        QCOMPARE(qAlpha(preview.pixel(10, 0)), 0);  // above the head
    }

    void hatIsDrawnOverTheFace()
    {
        QImage texture = SkinImages::unique(64, 64);
        SkinImages::fill(texture, QRect(40, 8, 8, 8), qRgba(0, 0, 0, 0));
        // One right and one down from the hat's corner (40, 8), so it must cover the face at (4 +
        // 1, 2 + 1). The hat is transparent at its corner, where the face's own pixel shows.
        texture.setPixel(41, 9, qRgba(255, 255, 0, 255));
        const QImage preview = SkinModel::frontPreview(texture, false);
        QCOMPARE(preview.pixel(5, 3), qRgba(255, 255, 0, 255));
        QCOMPARE(preview.pixel(4, 2), colourAt(8, 8));
    }

    void indexEntryRoundTrips_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("slim");
        QTest::newRow("slim") << "SLIM" << true;
        QTest::newRow("classic") << "CLASSIC" << false;
        QTest::newRow("lower case slim") << "slim" << false;
        QTest::newRow("missing") << QString() << false;
    }

    void indexEntryRoundTrips()
    {
        QFETCH(QString, model);
        QFETCH(bool, slim);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64), dir.filePath("Alex.png")));
        QJsonObject entry{{"name", "Alex"}, {"capeId", "cape-1"}, {"url", "https://textures.example/a"}};
        // A null model stands for an entry without the key.
        if (!model.isNull())
            entry.insert("model", model);
        const SkinModel skin(QDir(dir.path()), entry);
        QVERIFY(skin.hasValidImage());
        // The entry holds no path: the file is found as the name plus .png in the given folder.
        QCOMPARE(skin.path(), QDir(dir.path()).absoluteFilePath("Alex.png"));
        QCOMPARE(skin.model(), slim ? SkinModel::SLIM : SkinModel::CLASSIC);
        QCOMPARE(skin.preview(), SkinModel::frontPreview(skin.texture(), slim));
        // toJson writes the model that was understood, not the text that was read. An entry with
        // "slim" or with no model comes back as CLASSIC, and the other keys come back unchanged.
        entry.insert("model", slim ? "SLIM" : "CLASSIC");
        QCOMPARE(skin.toJson(), entry);
    }

    // A missing file does not stop construction: the name is still taken from the entry, and the
    // null texture leaves the skin invalid.
    void skinWhoseFileIsGoneIsInvalid()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const SkinModel skin(QDir(dir.path()), QJsonObject{{"name", "gone"}});
        QVERIFY(skin.texture().isNull());
        QVERIFY(!skin.hasValidImage());
        QCOMPARE(skin.name(), QString("gone"));
    }
};

// QImage works without a GUI application, so the tests need no display. The moc include has to
// follow because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(SkinModelTest)
#include "SkinModelTest.moc"
