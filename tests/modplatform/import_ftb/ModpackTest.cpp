/*
 * Hands FTBImportAPP::readInstanceDirectory temporary folders laid out like instances of the FTB
 * app and checks the pack, or the error text, that comes back. The helpers build the instance
 * file, the version files and the pictures; a test writes those its row asks for and then reads
 * the folder. Rows come from the slot of the same name ending in _data, which Qt Test calls first,
 * so the column names of the two must agree. The folder is made anew for each row, so no row sees
 * another's files.
 */
#include "modplatform/import_ftb/Modpack.h"

#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using Loader = std::optional<ModPlatform::ModLoaderType>;
// Columns of test data are stored and fetched by metatype, so the optional has to be declared as
// one before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(Loader)

namespace {

// A complete instance file in which nothing but the mod loader varies. readsInstance compares the
// pack with these same literals, so a value changed here has to change there too.
QJsonObject instanceJson(const QString &modLoader)
{
    return QJsonObject{{"uuid", "0f1e"},          {"id", 97},           {"versionId", 6213},
                       {"name", "All the Mods"},  {"version", "1.2.3"}, {"mcVersion", "1.20.1"},
                       {"jvmArgs", "-Xss4M"},     {"totalPlayTime", 59999}, {"modLoader", modLoader}};
}

// Takes the inside of the JSON array, without its brackets, so a row can pass several targets or
// one that is no object at all.
QByteArray versionJson(const QString &targets)
{
    return QStringLiteral(R"({"id":1,"targets":[%1]})").arg(targets).toUtf8();
}

// Minecraft comes first so that a reader has to pass over a target that is no loader: the rows
// using this expect 47.2.0, not 1.20.1.
const QString minecraftThenForge =
    R"({"name":"minecraft","version":"1.20.1"},{"name":"forge","version":"47.2.0"})";

// Gives an empty array when Qt has no writer for the format, so a row needing an optional format
// has to ask for it first.
QByteArray imageBytes(const QColor &color, const char *format)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, format) ? bytes : QByteArray();
}

// Qt reads GIF but does not write it: a one-pixel GIF made by hand, both of its colours red.
const QByteArray redGif = QByteArray::fromHex(
    "474946383961010001008000" "00ff0000ff000021f90400000000002c00000000010001000002024401003b");

QColor iconColor(const QIcon &icon)
{
    // Icons do not grow a smaller picture: look at the middle of what there is.
    const QImage image = icon.pixmap(8, 8).toImage();
    // Halving the real size keeps the point inside small pictures too: a one-pixel picture is read
    // at 1 / 2 = 0, an 8 by 8 one at (4, 4). A null icon has no middle, so callers check for one
    // beforehand.
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Each channel may be off by up to 15: a red of 240 passes for 255, one of 239 does not. Alpha is
// not compared.
bool sameColor(const QColor &a, const QColor &b)
{
    // JPEG is lossy: near is the same.
    return qAbs(a.red() - b.red()) < 16 && qAbs(a.green() - b.green()) < 16 && qAbs(a.blue() - b.blue()) < 16;
}

} // namespace

class ModpackTest : public QObject {
    Q_OBJECT

private slots:
    // The rows fix where the loader is looked for: a hyphenated modLoader in the instance file
    // decides by itself, then comes the app's version file, then the one in the folder. A version
    // file that gives no loader leaves the pack readable, with an empty optional and an empty
    // version.
    void readsInstance_data()
    {
        QTest::addColumn<QString>("modLoader");
        QTest::addColumn<QString>("appVersionTargets"); // ".ftbapp/version.json"; empty: none
        QTest::addColumn<QString>("rootVersionTargets"); // "version.json"; empty: none
        QTest::addColumn<Loader>("loader");
        QTest::addColumn<QString>("loaderVersion");

        using namespace ModPlatform;
        QTest::newRow("forge in the instance") << "forge-47.2.0" << "" << "" << Loader(Forge) << "47.2.0";
        QTest::newRow("loader id lower-cased") << "NeoForge-20.4.80" << "" << "" << Loader(NeoForge) << "20.4.80";
        // Split at its hyphens the text is forge, 1.20.1 and 47.2.0; the second part is taken as
        // the version and the third is dropped.
        QTest::newRow("only two parts count") << "forge-1.20.1-47.2.0" << "" << "" << Loader(Forge) << "1.20.1";
        // The hyphen alone keeps the version file from being read, although that file would give
        // forge. The optional holds a loader of value zero here, which does not compare equal to
        // the empty optional of the rows without a loader.
        QTest::newRow("unknown loader id, version file unread")
            << "vanilla-1.20.1" << minecraftThenForge << "" << Loader(ModLoaderType(0)) << "1.20.1";
        QTest::newRow("no hyphen: the app's version file")
            << "fabric" << R"({"name":"fabric","version":"0.15.0"})" << "" << Loader(Fabric) << "0.15.0";
        QTest::newRow("empty: the folder's version file") << "" << "" << minecraftThenForge << Loader(Forge) << "47.2.0";
        QTest::newRow("app's version file first")
            << "" << R"({"name":"quilt","version":"0.2"})" << minecraftThenForge << Loader(Quilt) << "0.2";
        // Unlike the id in the instance file, which is lower-cased, a target's name has to match
        // as written.
        QTest::newRow("target names are case-sensitive")
            << "" << R"({"name":"Forge","version":"47.2.0"})" << "" << Loader() << "";
        // The 5 stands before a good forge target, yet no loader comes out: one bad target spoils
        // the targets after it, but not the pack.
        QTest::newRow("a target that is no object")
            << "" << QString("5,") + minecraftThenForge << "" << Loader() << "";
        QTest::newRow("a target without version")
            << "" << R"({"name":"forge"})" << "" << Loader() << "";
        QTest::newRow("no version file") << "" << "" << "" << Loader() << "";
        QTest::newRow("liteloader is read as it is") << "liteloader-1.12" << "" << "" << Loader(LiteLoader) << "1.12";
    }

    void readsInstance()
    {
        QFETCH(QString, modLoader);
        QFETCH(QString, appVersionTargets);
        QFETCH(QString, rootVersionTargets);
        QFETCH(Loader, loader);
        QFETCH(QString, loaderVersion);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QVERIFY(TestFiles::write(dir.filePath("instance.json"), QJsonDocument(instanceJson(modLoader)).toJson()));
        // An empty column means that the file is absent, not that it has an empty list of targets.
        if (!appVersionTargets.isEmpty())
            QVERIFY(TestFiles::write(dir.filePath(".ftbapp/version.json"), versionJson(appVersionTargets)));
        if (!rootVersionTargets.isEmpty())
            QVERIFY(TestFiles::write(dir.filePath("version.json"), versionJson(rootVersionTargets)));

        const auto pack = FTBImportAPP::readInstanceDirectory(dir.path());
        QVERIFY2(pack, qPrintable(pack.error()));
        QCOMPARE(pack->path, dir.path());
        QCOMPARE(pack->id, 97);
        QCOMPARE(pack->name, QString("All the Mods"));
        QCOMPARE(pack->mcVersion, QString("1.20.1"));
        QCOMPARE(pack->totalPlayTime, 59999);
        QCOMPARE(pack->jvmArgs.toString(), QString("-Xss4M"));
        QCOMPARE(pack->loaderType, loader);
        QCOMPARE(pack->loaderVersion, loaderVersion);
        QVERIFY(pack->icon.isNull());
    }

    // Starting from a good instance file, one key is replaced or removed per row. That separates
    // keys the reader insists on from jvmArgs, which may be missing, and shows that numbers are
    // neither rounded nor converted from text.
    void readsInstanceValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // undefined: the key is left out
        QTest::addColumn<QString>("error");    // empty: it reads
        const QJsonValue gone(QJsonValue::Undefined);
        // Past the 32-bit limit of 2147483647, so the play time has to be kept in a 64-bit integer
        // all the way.
        QTest::newRow("long play time") << "totalPlayTime" << QJsonValue(5000000000.0) << "";
        QTest::newRow("play time with a fraction") << "totalPlayTime" << QJsonValue(1.5)
                                                   << "totalPlayTime is not an integer";
        QTest::newRow("play time as text") << "totalPlayTime" << QJsonValue("10") << "totalPlayTime is not a double";
        QTest::newRow("no jvmArgs") << "jvmArgs" << gone << "";
        QTest::newRow("empty jvmArgs") << "jvmArgs" << QJsonValue("") << "";
        QTest::newRow("no modLoader") << "modLoader" << gone << "modLoader is missing from its parent object";
        QTest::newRow("no uuid") << "uuid" << gone << "uuid is missing from its parent object";
        QTest::newRow("id as text") << "id" << QJsonValue("97") << "id is not a double";
    }

    void readsInstanceValues()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QJsonObject object = instanceJson("forge-47.2.0");
        if (value.isUndefined())
            object.remove(key);
        else
            object[key] = value;
        QVERIFY(TestFiles::write(dir.filePath("instance.json"), QJsonDocument(object).toJson()));

        const auto pack = FTBImportAPP::readInstanceDirectory(dir.path());
        // A failed result holds no pack, so the test must return before the field checks below.
        if (!error.isEmpty()) {
            QVERIFY(!pack);
            QCOMPARE(pack.error(), error);
            return;
        }
        QVERIFY2(pack, qPrintable(pack.error()));
        // The long play time is the one row with this key that gets this far, the other two expect
        // an error; another readable value would need its own expected column.
        if (key == "totalPlayTime")
            QCOMPARE(pack->totalPlayTime, qint64(5000000000));
        // A missing key and an empty text are told apart: the first gives an invalid QVariant, the
        // second a valid one holding an empty string.
        if (key == "jvmArgs")
            QCOMPARE(pack->jvmArgs.isValid(), !value.isUndefined());
    }

    void refusesUnusableInstanceFile_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        // Compared as the beginning of the message, because the parse error goes on with details
        // after its colon.
        QTest::addColumn<QString>("error");
        QTest::newRow("missing") << QByteArray() << "Couldn't find ftb instance json";
        QTest::newRow("not JSON") << QByteArray("{\"uuid\":") << "FTB_APP instance JSON file: Error parsing JSON at: ";
        // This parses as JSON but is no object, so it behaves like an object without keys and the
        // report is about uuid.
        QTest::newRow("an array") << QByteArray("[1]") << "uuid is missing from its parent object";
    }

    void refusesUnusableInstanceFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        if (!content.isEmpty())
            QVERIFY(TestFiles::write(dir.filePath("instance.json"), content));
        const auto pack = FTBImportAPP::readInstanceDirectory(dir.path());
        QVERIFY(!pack);
        QVERIFY2(pack.error().startsWith(error), qPrintable(pack.error()));
    }

    // A logo file is one type byte followed by the picture: 0 for PNG, 1 for JPG, 2 for GIF and 3
    // for WebP, as the rows build them. A folder.jpg wins over the logo. A logo that cannot be
    // used leaves a debug line and a null icon.
    void readsPicture_data()
    {
        QTest::addColumn<QByteArray>("folderJpg"); // empty: none
        QTest::addColumn<QByteArray>("logo");      // null: none
        QTest::addColumn<QColor>("color");         // invalid: no picture
        QTest::addColumn<QString>("log");          // a debug line that must come

        const QByteArray green = imageBytes(Qt::green, "JPG");
        QTest::newRow("folder.jpg") << green << QByteArray() << QColor(Qt::green) << "";
        QTest::newRow("folder.jpg before the logo")
            << green << QByteArray(1, 0) + imageBytes(Qt::blue, "PNG") << QColor(Qt::green) << "";
        QTest::newRow("png logo") << QByteArray() << QByteArray(1, 0) + imageBytes(Qt::blue, "PNG") << QColor(Qt::blue)
                                  << "";
        QTest::newRow("jpg logo") << QByteArray() << QByteArray(1, 1) + imageBytes(Qt::blue, "JPG") << QColor(Qt::blue)
                                  << "";
        QTest::newRow("gif logo") << QByteArray() << QByteArray(1, 2) + redGif << QColor(Qt::red) << "";
        // WebP support comes with an optional Qt plugin; without it imageBytes would return
        // nothing and the row could not pass.
        if (QImageWriter::supportedImageFormats().contains("webp"))
            QTest::newRow("webp logo") << QByteArray() << QByteArray(1, 3) + imageBytes(Qt::blue, "WEBP")
                                       << QColor(Qt::blue) << "";
        // QByteArray("") is empty but not null, so the file is written with no bytes and even the
        // type byte is missing.
        QTest::newRow("empty logo") << QByteArray() << QByteArray("") << QColor() << "Missing FTB image type header at";
        QTest::newRow("unknown type") << QByteArray() << QByteArray(1, 7) + imageBytes(Qt::blue, "PNG") << QColor()
                                      << "Don't recognize FTB image type 0x7";
        QTest::newRow("type above 0x7f") << QByteArray() << QByteArray(1, char(0xff)) << QColor()
                                         << "Don't recognize FTB image type 0x-1";
        // The type byte promises PNG while JPG data follows: the picture is decoded as the type
        // says, not by what its bytes look like.
        QTest::newRow("type and picture differ") << QByteArray() << QByteArray(1, 0) + imageBytes(Qt::blue, "JPG")
                                                 << QColor() << "is not valid";
        QTest::newRow("no picture") << QByteArray() << QByteArray() << QColor() << "";
    }

    void readsPicture()
    {
        QFETCH(QByteArray, folderJpg);
        QFETCH(QByteArray, logo);
        QFETCH(QColor, color);
        QFETCH(QString, log);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QVERIFY(TestFiles::write(dir.filePath("instance.json"), QJsonDocument(instanceJson("forge-1")).toJson()));
        if (!folderJpg.isEmpty())
            QVERIFY(TestFiles::write(dir.filePath("folder.jpg"), folderJpg));
        // Null rather than empty is the test here, or the row with the empty logo would write no
        // file and check nothing.
        if (!logo.isNull())
            QVERIFY(TestFiles::write(dir.filePath(".ftbapp/logo"), logo));

        // Has to exist before the read, since the expected debug line is logged during it.
        LogCapture capture;
        const auto pack = FTBImportAPP::readInstanceDirectory(dir.path());
        // A picture that is missing or unusable must not cost the user the pack: reading succeeds
        // in all the rows.
        QVERIFY2(pack, qPrintable(pack.error()));
        if (!log.isEmpty())
            QVERIFY2(!capture.linesWith(log).isEmpty(), qPrintable(capture.lines().join('\n')));
        QCOMPARE(pack->icon.isNull(), !color.isValid());
        if (color.isValid())
            QVERIFY2(sameColor(iconColor(pack->icon), color), qPrintable(iconColor(pack->icon).name()));
    }
};

// Icons are turned into pixmaps here, and QPixmap needs a GUI application, so the guiless main
// would not do.
QTEST_MAIN(ModpackTest)
#include "ModpackTest.moc"
