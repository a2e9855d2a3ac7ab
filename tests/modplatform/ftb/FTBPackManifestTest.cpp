/*
 * Checks FTB::readModpack and FTB::readVersionManifest against two complete JSON documents held in
 * this program. The tests either read a document as it stands or replace or remove one value in it
 * by path through changed(), so that a result can be traced to that single difference. Both
 * readers fill a record passed to them and return an Expected<void>, which is true on success and
 * otherwise carries an error text. The data-driven tests cover the logo name derived from a pack's
 * name, the values that fall back to 0 or empty, and the values that make a read fail with an
 * exact message.
 */
#include "modplatform/ftb/FTBPackManifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Has to read without error as it stands, because the rows below change one value and expect the
// outcome of that change alone. Each list holds one entry, so paths such as art/0/sha1 have
// something to reach. installs is written as 12.0 to show that a whole number in this form still
// counts as an integer.
const char *packJson =
    R"({"id":42,"name":"Modpack Ü 2","synopsis":"short","description":"# Long","type":"modpack",)"
    R"("featured":true,"installs":12.0,"plays":7,"updated":1700000000,"refreshed":1700000100,)"
    R"("art":[{"id":1,"url":"https://example.com/a.png","type":"square","width":64,"height":64,"compressed":false,)"
    R"("sha1":"abc","size":100,"updated":1}],)"
    R"("authors":[{"id":2,"name":"Someone","type":"team","website":"https://example.com","updated":2}],)"
    R"("versions":[{"id":10,"name":"1.0.0","type":"Release","updated":3,"specs":{"id":1,"minimum":2048,"recommended":4096}}],)"
    R"("tags":[{"id":3,"name":"Tech"}]})";

// The one file has both a url and a curseforge object, so either can be taken away while the other
// stays. There are two targets, which lets a row break the second one, as targets/1/version does.
const char *manifestJson =
    R"({"id":10,"parent":42,"name":"1.0.0","type":"Release","installs":1,"plays":2,)"
    R"("updated":3,"refreshed":4,"specs":{"id":1,"minimum":2048,"recommended":4096},)"
    R"("targets":[{"id":1,"name":"minecraft","type":"game","version":"1.20.1","updated":0},)"
    R"({"id":2,"name":"forge","type":"modloader","version":"47.2.0","updated":0}],)"
    R"("files":[{"id":5,"type":"mod","path":"./mods/","name":"a.jar","version":"1","url":"https://example.com/a.jar",)"
    R"("sha1":"a9993e364706816aba3e25717850c26c9cd0d89d","size":12,"clientonly":false,"serveronly":false,"optional":true,"updated":5,)"
    R"("curseforge":{"project":100,"file":200}}]})";

// Text that is not a JSON object gives an empty object here instead of an error, so a typing
// mistake in a document shows up as a missing member in the tests.
QJsonObject parsed(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The document with the value at the path replaced; an undefined value removes the member.
// Numbers in the path index arrays.
QJsonValue withValue(const QJsonValue &node, QStringList path, const QJsonValue &value)
{
    // At the end of the path the new value takes the node's place, whatever type the node had.
    if (path.isEmpty())
        return value;
    const QString step = path.takeFirst();
    bool isIndex = false;
    const int index = step.toInt(&isIndex);
    // A step that parses as a number is taken as an array index, so an object member whose name is
    // a number cannot be reached.
    if (isIndex) {
        QJsonArray array = node.toArray();
        // The index has to exist, since operator[] does not grow a QJsonArray. toArray() gave a
        // copy, so the changed element is stored in it and the copy goes back to be stored one
        // level up: for art/0/size the entry is rebuilt first, then the art array, then the
        // document.
        array[index] = withValue(array.at(index), path, value);
        return array;
    }
    QJsonObject object = node.toObject();
    // The path is empty here only at its last step, so removal affects the named member and
    // nothing on the way to it. A member missing on the way is created as an object, so a misspelt
    // name adds a member instead of reporting an error.
    if (path.isEmpty() && value.isUndefined())
        object.remove(step);
    else
        object[step] = withValue(object.value(step), path, value);
    return object;
}

// Parses the text anew on each call, so no row sees the change made by another.
QJsonObject changed(const char *json, const QString &path, const QJsonValue &value)
{
    return withValue(parsed(json), path.split(QLatin1Char('/'), Qt::SkipEmptyParts), value).toObject();
}

} // namespace

class FTBPackManifestTest : public QObject {
    Q_OBJECT

private slots:
    void readsPack()
    {
        FTB::Modpack pack;
        const auto read = FTB::readModpack(pack, parsed(packJson));
        QVERIFY2(read, qPrintable(read.error()));
        QCOMPARE(pack.id, 42);
        QCOMPARE(pack.name, QString("Modpack Ü 2"));
        // Not a member of the document but derived from the name: "Modpack Ü 2" loses its spaces
        // and the Ü, is put in lower case and gets the suffix, which gives modpack2.png.
        QCOMPARE(pack.logoName, QString("modpack2.png"));
        QCOMPARE(pack.installs, 12);
        QCOMPARE(pack.refreshed, 1700000100);
        QCOMPARE(pack.art.size(), 1);
        QCOMPARE(pack.art.first().type, QString("square"));
        QCOMPARE(pack.art.first().size, 100);
        QCOMPARE(pack.authors.first().website, QString("https://example.com"));
        QCOMPARE(pack.versions.first().specs.recommended, 4096);
        QCOMPARE(pack.tags.first().name, QString("Tech"));
    }

    void readsManifest()
    {
        FTB::VersionManifest manifest;
        const auto read = FTB::readVersionManifest(manifest, parsed(manifestJson));
        QVERIFY2(read, qPrintable(read.error()));
        QCOMPARE(manifest.parent, 42);
        QCOMPARE(manifest.targets.size(), 2);
        QCOMPARE(manifest.targets.at(1).name, QString("forge"));
        QCOMPARE(manifest.targets.at(1).type, QString("modloader"));
        const FTB::ManifestFile &file = manifest.files.first();
        QCOMPARE(file.path, QString("./mods/"));
        QCOMPARE(file.url, QString("https://example.com/a.jar"));
        QVERIFY(file.optional);
        // The two ids of the nested curseforge object end up as plain fields of the file, where 0
        // stands for none.
        QCOMPARE(file.curseForgeProject, 100);
        QCOMPARE(file.curseForgeFile, 200);
    }

    void logoNameKeepsAsciiLettersAndDigits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("logoName");
        QTest::newRow("spaces and accents") << "Modpack Ü 2" << "modpack2.png";
        // A name with no ASCII letter or digit is still accepted and leaves the bare suffix.
        QTest::newRow("nothing left") << "Ü !" << ".png";
        // Dots and slashes are dropped like other signs, so no folder step from the name gets into
        // the logo's file name.
        QTest::newRow("a path in the name") << "../../Evil/Pack" << "evilpack.png";
        // Different names can give one logo name, as here and in the first row, so it does not
        // identify a pack.
        QTest::newRow("same text as another") << "MODPACK-2" << "modpack2.png";
    }

    void logoNameKeepsAsciiLettersAndDigits()
    {
        QFETCH(QString, name);
        QFETCH(QString, logoName);
        FTB::Modpack pack;
        const auto read = FTB::readModpack(pack, changed(packJson, "name", name));
        QVERIFY2(read, qPrintable(read.error()));
        // Only the logo name is reduced; the name itself is kept as it was sent.
        QCOMPARE(pack.name, name);
        QCOMPARE(pack.logoName, logoName);
    }

    // Optional numbers never fail: missing, text or a fraction all give 0.
    void optionalNumbersDefaultToZero_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("refreshed missing") << "refreshed" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("refreshed as text") << "refreshed" << QJsonValue("soon");
        QTest::newRow("art size missing") << "art/0/size" << QJsonValue(QJsonValue::Undefined);
        // A fraction is not cut to 1 but counts as no number at all. The required 'installs' fails
        // on a fraction instead.
        QTest::newRow("art size with a fraction") << "art/0/size" << QJsonValue(1.5);
    }

    void optionalNumbersDefaultToZero()
    {
        QFETCH(QString, path);
        QFETCH(QJsonValue, value);
        FTB::Modpack pack;
        const auto read = FTB::readModpack(pack, changed(packJson, path, value));
        QVERIFY2(read, qPrintable(read.error()));
        // Each path other than "refreshed" is checked against the size of the first art entry, so
        // a row for another field needs its own case here.
        QCOMPARE(path == "refreshed" ? pack.refreshed : pack.art.first().size, 0);
    }

    void fileWithoutCurseForgeOrUrl_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("no curseforge") << "files/0/curseforge" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("null curseforge") << "files/0/curseforge" << QJsonValue(QJsonValue::Null);
        // Ids of the wrong type do not fail the read; the file is treated as having no CurseForge
        // source.
        QTest::newRow("ids as text") << "files/0/curseforge" << QJsonValue(QJsonObject{{"project", "1"}, {"file", "2"}});
        QTest::newRow("null url") << "files/0/url" << QJsonValue(QJsonValue::Null);
        QTest::newRow("no url") << "files/0/url" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("no size") << "files/0/size" << QJsonValue(QJsonValue::Undefined);
    }

    void fileWithoutCurseForgeOrUrl()
    {
        QFETCH(QString, path);
        QFETCH(QJsonValue, value);
        FTB::VersionManifest manifest;
        const auto read = FTB::readVersionManifest(manifest, changed(manifestJson, path, value));
        QVERIFY2(read, qPrintable(read.error()));
        const FTB::ManifestFile &file = manifest.files.first();
        // The end of the path chooses the check, and what matches neither name falls through to
        // the size.
        if (path.endsWith("curseforge")) {
            QCOMPARE(file.curseForgeProject, 0);
            QCOMPARE(file.curseForgeFile, 0);
        } else if (path.endsWith("url")) {
            QVERIFY(file.url.isEmpty());
        } else {
            QCOMPARE(file.size, 0);
        }
    }

    void refusesBadValues_data()
    {
        QTest::addColumn<bool>("isPack");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("error");
        const QJsonValue gone(QJsonValue::Undefined);
        QTest::newRow("installs with a fraction") << true << "installs" << QJsonValue(12.5) << "'installs' is not an integer";
        QTest::newRow("installs as text") << true << "installs" << QJsonValue("12") << "'installs' is not a double";
        // An array element has no name to report, so this message speaks of "Value" where the
        // others quote a member.
        QTest::newRow("art holding a number") << true << "art/0" << QJsonValue(3) << "Value is not an object";
        QTest::newRow("art without sha1") << true << "art/0/sha1" << gone << "'sha1' is missing from its parent object";
        QTest::newRow("version without specs") << true << "versions/0/specs" << gone
                                               << "'specs' is missing from its parent object";
        QTest::newRow("featured as text") << true << "featured" << QJsonValue("yes") << "'featured' is not a bool";
        QTest::newRow("tags as an object") << true << "tags" << QJsonValue(QJsonObject()) << "'tags' is not an array";
        QTest::newRow("no name") << true << "name" << gone << "'name' is missing from its parent object";
        QTest::newRow("manifest without targets, files broken too")
            << false << "targets" << gone << "'targets' is missing from its parent object";
        QTest::newRow("file without sha1") << false << "files/0/sha1" << gone
                                           << "'sha1' is missing from its parent object";
        // The message joins the file's path "./mods/" and its name "a.jar", so it tells which of
        // many files is wrong.
        QTest::newRow("file with a sha1 too short")
            << false << "files/0/sha1" << QJsonValue("zz")
            << "The sha1 hash of ./mods/a.jar is not 40 hexadecimal digits: \"zz\"";
        QTest::newRow("file with a sha1 in words")
            << false << "files/0/sha1" << QJsonValue("not a sha1")
            << "The sha1 hash of ./mods/a.jar is not 40 hexadecimal digits: \"not a sha1\"";
        QTest::newRow("file with serveronly as number") << false << "files/0/serveronly" << QJsonValue(1)
                                                        << "'serveronly' is not a bool";
        QTest::newRow("target without version") << false << "targets/1/version" << gone
                                                << "'version' is missing from its parent object";
    }

    void refusesBadValues()
    {
        QFETCH(bool, isPack);
        QFETCH(QString, path);
        QFETCH(QJsonValue, value);
        QFETCH(QString, error);
        // Declared outside the branches because the records end with them: after a refused read
        // only the error is looked at, not what was filled in so far.
        Expected<void> read;
        if (isPack) {
            FTB::Modpack pack;
            read = FTB::readModpack(pack, changed(packJson, path, value));
        } else {
            QJsonObject manifest = changed(manifestJson, path, value);
            // Targets are read before files: their error is the one reported.
            if (path == "targets")
                manifest["files"] = 5;
            FTB::VersionManifest record;
            read = FTB::readVersionManifest(record, manifest);
        }
        QVERIFY(!read);
        QCOMPARE(read.error(), error);
    }

    // The versions member is present but empty, which is a valid pack and not an error.
    void packWithoutVersionsReads()
    {
        FTB::Modpack pack;
        const auto read = FTB::readModpack(pack, changed(packJson, "versions", QJsonArray()));
        QVERIFY2(read, qPrintable(read.error()));
        QVERIFY(pack.versions.isEmpty());
    }
};

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(FTBPackManifestTest)
#include "FTBPackManifestTest.moc"
