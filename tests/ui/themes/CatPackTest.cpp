/*
 * Tests which background image a cat pack gives for a date, how a pack is read from a manifest or
 * a folder, and how the chosen image is painted. The date tests go straight to BasicCatPack and
 * JsonCatPack. The folder test goes through ThemeRegistry with a working folder and settings of
 * its own. The painter tests write an image to a temporary folder, let CatPainter draw it on a
 * transparent canvas and read single pixels back. Settings are not passed to the registry or the
 * painter, so a test that depends on them first builds a CatSettings and keeps it in scope.
 */
#include "core/settings/INISettingsObject.h"
#include "resources/ResourceBundles.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"
#include "tests/common/WorkingFolderScope.h"
#include "ui/themes/cats/BasicCatPack.h"
#include "ui/themes/cats/CatPainter.h"
#include "ui/themes/cats/JsonCatPack.h"
#include "ui/themes/ThemeRegistry.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Copies each file under the fixture folder to the same relative path below target. It stops at
// the first failed write, and a fixture without files also counts as failure, so a wrongly located
// fixture cannot pass as an empty one.
bool copyCatFixture(const QString &fixture, const QString &target)
{
    const QStringList files = TestFiles::filesBelow(fixture);
    for (const QString &file : files) {
        if (!TestFiles::write(QDir(target).filePath(file), TestFiles::read(QDir(fixture).filePath(file))))
            return false;
    }
    return !files.isEmpty();
}

// Creates the parent folders first, because QImage::save does not make them. The PNG format is
// given explicitly and so does not depend on the file's extension.
bool writeImage(const QString &path, QSize size, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return QDir().mkpath(QFileInfo(path).path()) && image.save(path, "PNG");
}

// An 8 by 8 GIF that loops through solid frames of the given colours (at most four), 20 ms each.
// Each code is 3 bits wide: a clear code after every second pixel keeps the code table from
// growing past that width.
QByteArray animatedGif(const QList<QColor> &colors)
{
    QByteArray gif("GIF89a");
    // GIF stores 16-bit numbers with the low byte first, so 8 becomes the bytes 08 00.
    const auto word = [&gif](int value) { gif.append(char(value & 0xff)).append(char(value >> 8)); };
    word(8);
    word(8);
    gif.append(char(0xf1)).append(char(0)).append(char(0)); // a global table of four colours
    // The header promises four table entries, so missing colours are filled with black. Each
    // frame's pixels are a table index equal to the frame number, which is why four colours is the
    // limit: code 4 already means clear.
    for (int i = 0; i < 4; ++i) {
        const QColor color = colors.value(i, Qt::black);
        gif.append(char(color.red())).append(char(color.green())).append(char(color.blue()));
    }
    // The explicit length is needed because the block contains zero bytes, where a plain C string
    // would end. It is 3 bytes of introducer, 11 of application name and 5 of loop data, and a
    // loop count of 0 means repeat forever.
    gif.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int frame = 0; frame < colors.size(); ++frame) {
        gif.append("\x21\xf9\x04\x00", 4);
        // The delay is counted in hundredths of a second, so 2 is 20 ms.
        word(2);
        gif.append(char(0)).append(char(0));
        gif.append(char(0x2c));
        word(0);
        word(0);
        word(8);
        word(8);
        gif.append(char(0)).append(char(2)); // no local table; smallest code size 2

        QByteArray data;
        quint32 bits = 0;
        int used = 0;
        // Packs 3-bit codes starting from the lowest bit and moves out every full byte. At most 7
        // bits wait between calls, so bits never holds more than 10. For example, codes 4 and 0
        // leave 6 bits waiting, and the next 4 makes 9: one byte goes out and one bit stays.
        const auto emitCode = [&](int code) {
            bits |= quint32(code) << used;
            used += 3;
            while (used >= 8) {
                data.append(char(bits & 0xff));
                bits >>= 8;
                used -= 8;
            }
        };
        for (int pixel = 0; pixel < 64; ++pixel) {
            if (pixel % 2 == 0)
                emitCode(4);
            emitCode(frame);
        }
        // Code 5 ends the image data. Its last bits may not fill a byte, so the rest is flushed
        // below.
        emitCode(5);
        if (used > 0)
            data.append(char(bits & 0xff));
        // One length byte covers the whole frame: 64 pixels, 32 clear codes and the end code are
        // 97 codes, or 291 bits, which fit in 37 bytes. A data sub-block can hold 255 at most, so
        // a larger image would need to be split. The zero byte closes the list of blocks.
        gif.append(char(data.size())).append(data).append(char(0));
    }
    gif.append(char(0x3b));
    return gif;
}

// Registers the three cat settings with their defaults and publishes them through services. The
// pointer refers to a member, so the object must outlive whatever reads the settings; tests
// therefore declare it before the registry or painter.
struct CatSettings {
    explicit CatSettings(const QString &path) : settings(path)
    {
        settings.registerSettingKey(QStringLiteral("BackgroundCat"), QString());
        settings.registerSettingKey(QStringLiteral("CatFit"), QStringLiteral("fit"));
        settings.registerSettingKey(QStringLiteral("CatOpacity"), 100);
        services.settings = &settings;
    }
    TestServices services;
    INISettingsObject settings;
};

} // namespace

// Slots ending in _data supply the rows for the slot of the same name, which Qt Test runs once per
// row. Tests that touch files make their own temporary folder, so they do not depend on each
// other's order.
class CatPackTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots, so that the :/backgrounds paths used below can be opened.
    void initTestCase() { ResourceBundles::registerAll(); }

    // The rows stand on both sides of each change of season. The -spooky days, 27 October to 4
    // November, lie between two runs of -bday, 20 to 26 October and 5 to 13 November, and an empty
    // suffix means the plain image.
    void builtInSeasons_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("2 January") << QDate(2025, 1, 2) << "";
        QTest::newRow("19 October") << QDate(2025, 10, 19) << "";
        QTest::newRow("20 October") << QDate(2025, 10, 20) << "-bday";
        QTest::newRow("26 October") << QDate(2025, 10, 26) << "-bday";
        QTest::newRow("27 October") << QDate(2025, 10, 27) << "-spooky";
        QTest::newRow("28 October") << QDate(2025, 10, 28) << "-spooky";
        QTest::newRow("4 November") << QDate(2025, 11, 4) << "-spooky";
        QTest::newRow("5 November") << QDate(2025, 11, 5) << "-bday";
        QTest::newRow("10 November") << QDate(2025, 11, 10) << "-bday";
        QTest::newRow("13 November") << QDate(2025, 11, 13) << "-bday";
        QTest::newRow("14 November") << QDate(2025, 11, 14) << "";
        QTest::newRow("20 December") << QDate(2025, 12, 20) << "";
        QTest::newRow("21 December") << QDate(2025, 12, 21) << "-xmas";
        QTest::newRow("24 December") << QDate(2025, 12, 24) << "-xmas";
        QTest::newRow("29 December") << QDate(2025, 12, 29) << "-xmas";
        QTest::newRow("30 December") << QDate(2025, 12, 30) << "";
    }

    // Every built-in pack has its image for each season, and it is one we can draw.
    void builtInSeasons()
    {
        QFETCH(QDate, date);
        QFETCH(QString, suffix);
        for (const char *id : {"tamble", "vusk", "vusk-flat", "glonko"}) {
            const BasicCatPack pack(QString::fromLatin1(id));
            const QString path = pack.pathForDate(date);
            QCOMPARE(path, QStringLiteral(":/backgrounds/%1%2").arg(id, suffix));
            const QImage image(path);
            QVERIFY2(!image.isNull() && image.width() >= 64, qPrintable(path));
        }
    }

    void pathForDate_data()
    {
        QTest::addColumn<QByteArray>("variants");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected"); // relative to the pack folder

        // The end comes before the start in the calendar, so the range wraps over new year: 20
        // December to 6 January, both days included.
        const QByteArray winter = R"([{"path": "v.png", "startTime": {"month": 12, "day": 20}, "endTime": {"month": 1, "day": 6}}])";
        QTest::newRow("over new year, early January") << winter << QDate(2025, 1, 3) << "v.png";
        QTest::newRow("over new year, late December") << winter << QDate(2025, 12, 22) << "v.png";
        QTest::newRow("over new year, last day") << winter << QDate(2025, 1, 6) << "v.png";
        QTest::newRow("over new year, after it") << winter << QDate(2025, 1, 10) << "default.png";
        QTest::newRow("over new year, before it") << winter << QDate(2025, 12, 19) << "default.png";

        // A day past the end of the month is cut to the month's length in the year of the date
        // asked for. The range therefore starts on 28 February in 2023 but on 29 February in 2024,
        // which leaves 28 February 2024 outside.
        const QByteArray february = R"([{"path": "v.png", "startTime": {"month": 2, "day": 31}, "endTime": {"month": 3, "day": 2}}])";
        QTest::newRow("31 February is the 28th") << february << QDate(2023, 2, 28) << "v.png";
        QTest::newRow("31 February of a leap year is the 29th") << february << QDate(2024, 2, 28) << "default.png";
        QTest::newRow("29 February of a leap year") << february << QDate(2024, 2, 29) << "v.png";

        // Out-of-range numbers move to the nearest valid value, here month 1 and day 31. Start and
        // end are then the same day, which still matches.
        const QByteArray clamped = R"([{"path": "v.png", "startTime": {"month": 0, "day": 40}, "endTime": {"month": 1, "day": 31}}])";
        QTest::newRow("month 0 and day 40 are 31 January") << clamped << QDate(2025, 1, 31) << "v.png";
        QTest::newRow("month 0 and day 40, the day before") << clamped << QDate(2025, 1, 30) << "default.png";

        // Only the June row can tell the two readings apart. Read as June, the range would wrap
        // from 1 June to 3 January and contain 2 January as well; read as January, it is 1 to 3
        // January and leaves out 2 June.
        const QByteArray text = R"([{"path": "v.png", "startTime": {"month": "6", "day": 1}, "endTime": {"month": 1, "day": 3}}])";
        QTest::newRow("a string month is January") << text << QDate(2025, 1, 2) << "v.png";
        QTest::newRow("a string month, not June") << text << QDate(2025, 6, 2) << "default.png";
        // A missing day counts as 1, and so does 3.5, so the range is 1 January alone. Were 3.5
        // cut down to 3, the 2 January row would match the variant.
        const QByteArray fraction = R"([{"path": "v.png", "startTime": {"month": 1}, "endTime": {"month": 1, "day": 3.5}}])";
        QTest::newRow("a fractional day is the first") << fraction << QDate(2025, 1, 1) << "v.png";
        QTest::newRow("a fractional day, the day after") << fraction << QDate(2025, 1, 2) << "default.png";

        // The ranges are 1 to 31 May and 10 May to 1 June. 20 May lies in both, so manifest order
        // decides; 1 June lies only in the second.
        const QByteArray two = R"([{"path": "first.png", "startTime": {"month": 5}, "endTime": {"month": 5, "day": 31}},
                                   {"path": "second.png", "startTime": {"month": 5, "day": 10}, "endTime": {"month": 6}}])";
        QTest::newRow("the first matching variant wins") << two << QDate(2025, 5, 20) << "first.png";
        QTest::newRow("the second variant") << two << QDate(2025, 6, 1) << "second.png";
        // A variants value that is not an array is taken as no variants rather than as an error.
        QTest::newRow("no variants") << QByteArray("7") << QDate(2025, 6, 1) << "default.png";
    }

    void pathForDate()
    {
        QFETCH(QByteArray, variants);
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString manifest = dir.filePath("pack/catpack.json");
        // Only the manifest is written, none of the images it names, so neither loading nor the
        // date lookup may depend on those files being there.
        QVERIFY(TestFiles::write(manifest, R"({"name": "Pack", "default": "default.png", "variants": )" + variants + "}"));
        const auto pack = JsonCatPack::fromManifest(QFileInfo(manifest));
        QVERIFY2(pack, qPrintable(pack.error()));
        // The id comes from the folder name and the display name from the manifest; they differ in
        // case here so that one cannot stand in for the other.
        QCOMPARE((*pack)->id(), QStringLiteral("pack"));
        QCOMPARE((*pack)->name(), QStringLiteral("Pack"));
        QCOMPARE((*pack)->pathForDate(date), QDir(dir.filePath("pack")).filePath(expected));
    }

    void manifestErrors_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("a number as a variant")
            << QByteArray(R"({"name": "P", "default": "d.png", "variants": [3]})") << "Variant path is missing from its parent object";
        QTest::newRow("no end")
            << QByteArray(R"({"name": "P", "default": "d.png", "variants": [{"path": "v.png", "startTime": {}}]})")
            << "Variant endTime is missing from its parent object";
        QTest::newRow("no name") << QByteArray(R"({"default": "d.png"})") << "Catpack name is missing from its parent object";
        QTest::newRow("default not a string") << QByteArray(R"({"name": "P", "default": 1})") << "Default Cat is not a string";
        QTest::newRow("broken JSON") << QByteArray("{") << "CatPack JSON file: Error parsing JSON at: ";
        // An image path has to stay below the pack folder, whether it tries to leave by a relative
        // or an absolute path. These two rows only ask that the message mention the file.
        QTest::newRow("default outside the folder") << QByteArray(R"({"name": "P", "default": "../d.png"})") << "d.png";
        QTest::newRow("variant outside the folder")
            << QByteArray(R"({"name": "P", "default": "d.png", "variants": [{"path": "/etc/v.png", "startTime": {}, "endTime": {}}]})")
            << "v.png";
    }

    void manifestErrors()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QVERIFY(TestFiles::write(dir.filePath("pack/catpack.json"), json));
        const auto pack = JsonCatPack::fromManifest(QFileInfo(dir.filePath("pack/catpack.json")));
        QVERIFY(!pack);
        // Compares by substring, so rows may give just the telling part of a message, as the
        // broken JSON row does by stopping before the position.
        QVERIFY2(pack.error().contains(error), qPrintable(pack.error()));
    }

    // A default folder gives the day's image in name order, or a random one when it is named
    // "random"; an empty one gives nothing.
    void defaultFolder()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QDir pack(dir.filePath("pack"));
        // The images are written out of name order, so a result in creation order would fail. The
        // capital in Random checks that the special folder name is matched without regard to case.
        for (const char *folder : {"daily", "Random"}) {
            for (const char *name : {"c.png", "a.png", "b.png"})
                QVERIFY(writeImage(pack.filePath(QStringLiteral("%1/%2").arg(folder, name)), {2, 2}, Qt::red));
        }
        QVERIFY(TestFiles::write(pack.filePath("daily/notes.txt"), "not an image"));
        QVERIFY(pack.mkpath("empty"));
        // Overwrites the same catpack.json each time, so fromManifest has to be called after the
        // packFor call for the folder under test.
        const auto packFor = [&](const char *folder) {
            QVERIFY(TestFiles::write(pack.filePath("catpack.json"),
                                     QByteArray(R"({"name": "P", "default": ")") + folder + "\"}"));
        };

        packFor("daily");
        auto daily = JsonCatPack::fromManifest(QFileInfo(pack.filePath("catpack.json")));
        QVERIFY2(daily, qPrintable(daily.error()));
        QCOMPARE((*daily)->pathForDate(QDate(2025, 1, 1)), pack.filePath("daily/a.png"));
        QCOMPARE((*daily)->pathForDate(QDate(2025, 1, 2)), pack.filePath("daily/b.png"));
        QCOMPARE((*daily)->pathForDate(QDate(2025, 1, 3)), pack.filePath("daily/c.png"));
        // With three images the fourth day starts again at the first. This also shows that
        // notes.txt is skipped: counted as a fourth entry, it would be the file for this day.
        QCOMPARE((*daily)->pathForDate(QDate(2025, 1, 4)), pack.filePath("daily/a.png"));

        packFor("Random");
        auto random = JsonCatPack::fromManifest(QFileInfo(pack.filePath("catpack.json")));
        QVERIFY2(random, qPrintable(random.error()));
        QSet<QString> seen;
        // The date stays the same, so any variation comes from the random choice. With even odds
        // among three images, the chance that 200 draws miss one of them is below 1 in 10^34.
        for (int i = 0; i < 200; ++i)
            seen.insert((*random)->pathForDate(QDate(2025, 1, 1)));
        QCOMPARE(seen, (QSet<QString>{pack.filePath("Random/a.png"), pack.filePath("Random/b.png"), pack.filePath("Random/c.png")}));

        packFor("empty");
        auto empty = JsonCatPack::fromManifest(QFileInfo(pack.filePath("catpack.json")));
        QVERIFY2(empty, qPrintable(empty.error()));
        // An empty folder is not a load error; the pack exists but yields an empty path.
        QCOMPARE((*empty)->pathForDate(QDate(2025, 1, 1)), QString());
    }

    // The fixture: loose images (one named like a built-in pack), a folder of images, a
    // manifest pack, a manifest with a broken variant and one that points outside its folder.
    void catpacksFolder()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        // Entered before the copy, because both the copy target and the registry's catpacks folder
        // are relative to the working folder.
        const WorkingFolderScope folder(dir.path());
        QVERIFY(folder.entered());
        QVERIFY(copyCatFixture(QFINDTESTDATA("data/catpacks"), "catpacks"));
        CatSettings settings(dir.filePath("global.cfg"));
        // Must exist before the registry, so that the messages written while packs are loaded are
        // captured.
        const LogCapture log;
        const ThemeRegistry registry;

        QStringList ids;
        for (const CatPack *pack : registry.catPacks())
            ids.append(pack->id());
        // Four built-in packs plus a, b, ginger and seasons, in id order. The two faulty manifests
        // add nothing, and the loose image named tamble gives way to the built-in pack, as the
        // :/backgrounds path below confirms.
        QCOMPARE(ids, (QStringList{"a", "b", "ginger", "glonko", "seasons", "tamble", "vusk", "vusk-flat"}));
        QCOMPARE(log.linesWith("CatPack(\"tamble\") not added to prevent id duplication").size(), 1);
        QCOMPARE(log.linesWith("Couldn't load catpack json:").size(), 2);
        QCOMPARE(log.linesWith("Variant path is missing from its parent object").size(), 1);

        QCOMPARE(registry.catPackImage("ginger"), QDir(dir.path()).filePath("catpacks/ginger.png"));
        QVERIFY(registry.catPackImage("tamble").startsWith(":/backgrounds/tamble"));
        QVERIFY(settings.settings.setValue("BackgroundCat", "seasons"));
        const QString seasonal = registry.catPackImage();
        // This lookup uses today's date, so either image is right depending on when the test runs.
        // The built-in pack above is matched by prefix for the same reason: its season suffix
        // varies.
        QVERIFY(seasonal.endsWith("catpacks/seasons/plain.png") || seasonal.endsWith("catpacks/seasons/winter.png"));

        QVERIFY(settings.settings.setValue("BackgroundCat", "gone"));
        // An unknown id falls back to the first pack in the list, which is a, and logs one warning
        // for the lookup.
        QCOMPARE(registry.catPackImage(), QDir(dir.path()).filePath("catpacks/loose/a.png"));
        QCOMPARE(log.linesWith("Tried to get invalid catPack: \"gone\"").size(), 1);
    }

    void painterPlacesTheImage_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QString>("fit");
        QTest::addColumn<QSize>("drawn");
        // The canvas is 1000 by 800. With fit, a small image keeps its size and a large one
        // shrinks in proportion, 2000 by 1000 being halved to 1000 by 500. With fill, 200 by 100
        // grows by the smaller of the factors 5 and 8, which also gives 1000 by 500.
        QTest::newRow("fit, small image") << QSize(200, 100) << "fit" << QSize(200, 100);
        QTest::newRow("fit, large image") << QSize(2000, 1000) << "fit" << QSize(1000, 500);
        QTest::newRow("fill") << QSize(200, 100) << "fill" << QSize(1000, 500);
        // The row name is only a label; the value stored in CatFit is spelt strech.
        QTest::newRow("stretch") << QSize(200, 100) << "strech" << QSize(1000, 800);
    }

    // The image sits in the lower right corner at the size the setting asks for.
    void painterPlacesTheImage()
    {
        QFETCH(QSize, image);
        QFETCH(QString, fit);
        QFETCH(QSize, drawn);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        CatSettings settings(dir.filePath("global.cfg"));
        QVERIFY(settings.settings.setValue("CatFit", fit));
        QVERIFY(writeImage(dir.filePath("cat.png"), image, Qt::red));

        CatPainter painter(dir.filePath("cat.png"), nullptr);
        QImage canvas(1000, 800, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        {
            // The block ends the QPainter before the canvas is read.
            QPainter paint(&canvas);
            painter.drawInto(&paint, canvas.rect());
        }
        // For a 200 by 100 result the rectangle starts at (800, 700). QRect::bottomRight is the
        // last pixel inside, (999, 799), so both corners checked below belong to the image.
        const QRect expected(QPoint(1000 - drawn.width(), 800 - drawn.height()), drawn);
        QCOMPARE(canvas.pixelColor(expected.topLeft()), QColor(Qt::red));
        QCOMPARE(canvas.pixelColor(expected.bottomRight()), QColor(Qt::red));
        // Looks one pixel outside the image, to catch one drawn too large. When the image reaches
        // the canvas edge there is no such pixel, so the check is left out.
        if (expected.left() > 0)
            QCOMPARE(canvas.pixelColor(expected.left() - 1, 799).alpha(), 0);
        if (expected.top() > 0)
            QCOMPARE(canvas.pixelColor(999, expected.top() - 1).alpha(), 0);
    }

    void painterFades_data()
    {
        QTest::addColumn<int>("opacity");
        QTest::addColumn<int>("alpha");
        QTest::newRow("opaque") << 100 << 255;
        QTest::newRow("half") << 50 << 128;
        QTest::newRow("invisible") << 0 << 0;
    }

    // The cat is faded; what is painted after it is not.
    void painterFades()
    {
        QFETCH(int, opacity);
        QFETCH(int, alpha);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        CatSettings settings(dir.filePath("global.cfg"));
        QVERIFY(settings.settings.setValue("CatOpacity", opacity));
        QVERIFY(writeImage(dir.filePath("cat.png"), {20, 20}, Qt::red));

        CatPainter painter(dir.filePath("cat.png"), nullptr);
        QImage canvas(40, 40, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        {
            QPainter paint(&canvas);
            painter.drawInto(&paint, canvas.rect());
            // Uses the same QPainter after the cat, so an opacity left behind by drawInto would
            // make this square faint or invisible. The cat covers only pixels 20 to 39 both ways
            // and does not overlap it.
            paint.fillRect(0, 0, 5, 5, Qt::blue);
        }
        // Half of 255 is 127.5, so a difference of one is allowed for rounding.
        QVERIFY(std::abs(canvas.pixelColor(30, 30).alpha() - alpha) <= 1);
        QCOMPARE(canvas.pixelColor(2, 2), QColor(Qt::blue));
    }

    void painterOfNoImageDrawsNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << "";
        QTest::newRow("missing") << "missing.png";
        QTest::newRow("not an image") << "notes.png";
    }

    void painterOfNoImageDrawsNothing()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QVERIFY(TestFiles::write(dir.filePath("notes.png"), "plain text"));
        // The empty path is passed on as it is, since dir.filePath would turn it into the path of
        // the folder itself.
        CatPainter painter(path.isEmpty() ? path : dir.filePath(path), nullptr);
        QImage canvas(40, 40, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        {
            QPainter paint(&canvas);
            painter.drawInto(&paint, canvas.rect());
            QCOMPARE(paint.opacity(), 1.0);
        }
        // The lower right corner is where an image of any size would have left a mark.
        QCOMPARE(canvas.pixelColor(39, 39).alpha(), 0);
    }

    // Each frame change is announced, and a paint after it shows that frame.
    void animatedImagePlays()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QList<QColor> colors{QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
        QVERIFY(TestFiles::write(dir.filePath("cat.gif"), animatedGif(colors)));

        CatPainter painter(dir.filePath("cat.gif"), nullptr);
        QSet<QRgb> shown;
        // Paints on a fresh canvas at each signal, so a pixel can only come from the current
        // frame. The canvas has the size of the GIF, so no scaling blends the colours.
        connect(&painter, &CatPainter::updateFrame, this, [&] {
            QImage canvas(8, 8, QImage::Format_ARGB32);
            canvas.fill(Qt::transparent);
            QPainter paint(&canvas);
            painter.drawInto(&paint, canvas.rect());
            paint.end();
            shown.insert(canvas.pixel(4, 4));
        });
        // Runs the event loop so that the animation can advance, and retries until all three
        // colours have been seen. Colours are never removed from the set, so a single blended or
        // empty frame would make the comparison fail for good.
        QTRY_COMPARE(shown, (QSet<QRgb>{colors[0].rgb(), colors[1].rgb(), colors[2].rgb()}));
    }
};

// Supplies the application object that the animation's event loop needs. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(CatPackTest)
#include "CatPackTest.moc"
