/*
 * Feeds hand-written JSON to the FlameJson readers and compares the records they fill, or the
 * error text they return, with the expected values. File tests start from one valid file object
 * and override single members, so a row's outcome depends on that override alone. The file and
 * project tests read each record twice, once whole and once cut down to the members the reader
 * declares, so a reader that uses an undeclared member fails on the second pass. The remaining
 * tests cover authors, whole file lists and side keywords.
 */
#include "modplatform/flame/FlameJson.h"

#include <QJsonDocument>
#include <QTest>

#include <algorithm>

namespace {

// Text that does not parse, or whose top level is not an object, comes back as an empty object.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// A readable file object with the given members added or replacing the defaults.
QJsonObject fileWith(const QByteArray &members)
{
    // Every default is valid on its own, so a row that expects an error gets it from the member it
    // overrides.
    QJsonObject file{{"id", 456},
                     {"modId", 238222},
                     {"fileDate", "2023-06-01T10:00:00Z"},
                     {"displayName", "JEI 15"},
                     {"fileName", "jei.jar"},
                     {"releaseType", 1},
                     {"gameVersions", QJsonArray{"1.20.1"}},
                     {"downloadUrl", "https://edge.forgecdn.net/jei.jar"}};
    // The members arrive without their braces: "downloadUrl": null is parsed as {"downloadUrl":
    // null}.
    const QJsonObject extra = object("{" + members + "}");
    // Inserting replaces a default of the same name. A JSON null is stored as a null member and
    // does not remove the key, which is how rows test null values.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        file.insert(it.key(), it.value());
    return file;
}

// The record as a reply's entries reach their reader: with only the members the reader names.
QJsonObject onlyMembers(QJsonObject record, const Meta::OnDemand::EntryMembers &members)
{
    // keys() returns a list of its own, so removing members does not disturb the loop.
    for (const QString &key : record.keys()) {
        // The string_view below points into these bytes, so they need a variable that lives
        // through the search.
        const QByteArray name = key.toUtf8();
        if (std::find(members.cbegin(), members.cend(), std::string_view(name.constData(), size_t(name.size()))) ==
            members.cend())
            record.remove(key);
    }
    return record;
}

// Turns each dependency into "project:kind", with the kind as its enum number, so a whole list can
// be compared as one string such as "1:0,2:6,3:3".
QStringList dependencyTexts(const QList<ModPlatform::Dependency> &dependencies)
{
    QStringList texts;
    for (const ModPlatform::Dependency &dependency : dependencies)
        texts << QStringLiteral("%1:%2").arg(dependency.projectId.toString()).arg(int(dependency.kind));
    return texts;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class FlameJsonTest : public QObject {
    Q_OBJECT

private slots:
    // One gameVersions array mixes versions, loaders and sides, and the rows check how it is
    // split. Sides are bits: client is 1, server is 2, both are 3.
    void readsGameVersionWords_data()
    {
        QTest::addColumn<QByteArray>("gameVersions");
        QTest::addColumn<QStringList>("versions");
        QTest::addColumn<int>("loaders");
        QTest::addColumn<int>("side");
        QTest::newRow("version, loader and side") << QByteArray("[\"1.20.1\", \"Fabric\", \"Client\"]")
                                                  << QStringList{"1.20.1"} << int(ModPlatform::Fabric) << 1;
        QTest::newRow("both sides") << QByteArray("[\"Client\", \"Server\"]") << QStringList() << 0 << 3;
        // Repeating a side must not change it: the bits are combined, giving 2, where adding them
        // would give 4.
        QTest::newRow("one side twice") << QByteArray("[\"Server\", \"Server\"]") << QStringList() << 0 << 2;
        // Loader words must match whole, since "NeoForge" also contains "Forge".
        QTest::newRow("neoforge is not forge") << QByteArray("[\"NeoForge\"]") << QStringList()
                                               << int(ModPlatform::NeoForge) << 0;
        QTest::newRow("both forges") << QByteArray("[\"NeoForge\", \"Forge\"]") << QStringList()
                                     << int(ModPlatform::NeoForge | ModPlatform::Forge) << 0;
        // The number and the null are skipped without failing the read, and the version after them
        // is still found.
        QTest::newRow("non-strings ignored") << QByteArray("[7, null, \"1.19.2\"]") << QStringList{"1.19.2"} << 0
                                             << 0;
    }

    void readsGameVersionWords()
    {
        QFETCH(QByteArray, gameVersions);
        QFETCH(QStringList, versions);
        QFETCH(int, loaders);
        QFETCH(int, side);
        // The row's array replaces the default one, so the default "1.20.1" cannot leak into the
        // result.
        const auto version = FlameJson::readFileVersion(fileWith("\"gameVersions\": " + gameVersions));
        QVERIFY2(version, qPrintable(version.error()));
        QCOMPARE(version->gameVersions, versions);
        QCOMPARE(int(version->loaders), loaders);
        QCOMPARE(int(version->side), side);
    }

    // The field column picks what readsFile compares. Rows with an error text never get that far,
    // so their field only documents the row.
    void readsFile_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected"); // empty with error: the read fails naming it
        QTest::addColumn<QString>("error");
        // A null download URL is accepted and read as an empty string, so a blocked file remains a
        // usable record.
        QTest::newRow("blocked download") << QByteArray("\"downloadUrl\": null") << "downloadUrl" << "" << "";
        // A sha1 is 40 hex digits and an md5 is 32. The rows below cut or extend these two values
        // to miss those lengths or the digit set.
        const QByteArray sha1 = "a9993e364706816aba3e25717850c26c9cd0d89d";
        const QByteArray md5 = "900150983cd24fb0d6963f7d28e17f72";
        QTest::newRow("sha1 first") << "\"hashes\": [{\"algo\": 1, \"value\": \"" + sha1 + "\"}, {\"algo\": 2, \"value\": \"" + md5 + "\"}]"
                                    << "hash" << QString::fromLatin1("sha1:" + sha1) << "";
        QTest::newRow("md5 only") << "\"hashes\": [{\"algo\": 2, \"value\": \"" + md5 + "\"}]" << "hash" << QString::fromLatin1("md5:" + md5)
                                  << "";
        // Upper-case digits are accepted, and the hash keeps the case it came in.
        QTest::newRow("upper-case sha1") << "\"hashes\": [{\"algo\": 1, \"value\": \"" + sha1.toUpper() + "\"}]"
                                         << "hash" << QString::fromLatin1("sha1:" + sha1.toUpper()) << "";
        // An empty value is not an error: the type is still set and the hash stays empty, giving
        // "sha1:".
        QTest::newRow("empty sha1: no hash") << QByteArray("\"hashes\": [{\"algo\": 1, \"value\": \"\"}]") << "hash"
                                             << "sha1:" << "";
        // A hash that cannot be one is refused where it is read, naming the file.
        QTest::newRow("sha1 too short") << QByteArray("\"hashes\": [{\"algo\": 1, \"value\": \"zz\"}]") << "hash"
                                        << "" << "The sha1 hash of jei.jar";
        QTest::newRow("sha1 in words") << QByteArray("\"hashes\": [{\"algo\": 1, \"value\": \"not a sha1\"}]") << "hash"
                                       << "" << "The sha1 hash of jei.jar";
        // 31 digits plus "g" make 32 characters, so the length is right and only the last digit
        // can cause the refusal.
        QTest::newRow("md5 with a non-hex digit") << "\"hashes\": [{\"algo\": 2, \"value\": \"" + md5.left(31) + "g\"}]"
                                                  << "hash" << "" << "The md5 hash of jei.jar";
        QTest::newRow("sha1 one digit long") << "\"hashes\": [{\"algo\": 1, \"value\": \"" + sha1 + "0\"}]" << "hash"
                                             << "" << "The sha1 hash of jei.jar";
        // A missing value fails the read, unlike the empty value above.
        QTest::newRow("hash without value") << QByteArray("\"hashes\": [{\"algo\": 1}]") << "hash" << ""
                                            << "'value'";
        // A number outside the known types is read as 0 and does not fail the file.
        QTest::newRow("release type out of range") << QByteArray("\"releaseType\": 4") << "releaseType" << "0" << "";
        QTest::newRow("beta") << QByteArray("\"releaseType\": 2") << "releaseType" << "2" << "";
        // Relation numbers are mapped, not copied: 3 becomes kind 0, 7 becomes 6 and 1 becomes 3.
        // The order of the list is kept.
        QTest::newRow("dependencies")
            << QByteArray("\"dependencies\": [{\"modId\": 1, \"relationType\": 3}, {\"modId\": 2, \"relationType\": 7}, {\"modId\": 3, \"relationType\": 1}]")
            << "dependencies" << "1:0,2:6,3:3" << "";
        QTest::newRow("dependency without project") << QByteArray("\"dependencies\": [{\"relationType\": 3}]")
                                                    << "dependencies" << "" << "'modId'";
        // The colon and the question mark each become a dash, so a:b?.jar is read as a-b-.jar.
        QTest::newRow("unsafe characters in file name") << QByteArray("\"fileName\": \"a:b?.jar\"") << "fileName"
                                                        << "a-b-.jar" << "";
        // Only the part after the last slash is kept.
        QTest::newRow("file name with folders") << QByteArray("\"fileName\": \"../../mods/x.jar\"") << "fileName"
                                                << "x.jar" << "";
        // The id is present but is a string. It is not converted to a number, so the read fails as
        // if it were missing.
        QTest::newRow("missing project id") << QByteArray("\"modId\": \"238222\"") << "projectId" << "" << "'modId'";
        QTest::newRow("missing date") << QByteArray("\"fileDate\": null") << "date" << "" << "'fileDate'";
    }

    void readsFile()
    {
        QFETCH(QByteArray, members);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QFETCH(QString, error);
        const QJsonObject file = fileWith(members);
        // The second record holds only what fileVersionMembers() names. Adding a member to the
        // reader without adding it to that list shows up here.
        for (const QJsonObject &record : {file, onlyMembers(file, FlameJson::fileVersionMembers())}) {
            const auto version = FlameJson::readFileVersion(record);
            // A failed read has no record to look into, so these rows check the message and go on
            // to the next record.
            if (!error.isEmpty()) {
                QVERIFY(!version);
                QVERIFY2(version.error().contains(error), qPrintable(version.error()));
                continue;
            }
            QVERIFY2(version, qPrintable(version.error()));
            // A row that expects a value for another field needs its own branch below, or actual
            // stays empty.
            QString actual;
            if (field == QLatin1String("downloadUrl"))
                actual = version->downloadUrl;
            else if (field == QLatin1String("hash"))
                actual = version->hashType + ':' + version->hash;
            else if (field == QLatin1String("releaseType"))
                actual = QString::number(int(version->releaseType));
            else if (field == QLatin1String("dependencies"))
                actual = dependencyTexts(version->dependencies).join(',');
            else if (field == QLatin1String("fileName"))
                actual = version->fileName;
            QCOMPARE(actual, expected);
        }
    }

    void readsProject_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("logoUrl");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("issuesUrl");
        // An empty thumbnail counts as none, so the full logo is used. Without a links object the
        // issues URL is empty and the read still succeeds.
        QTest::newRow("logo falls back to url")
            << QByteArray("{\"logo\": {\"thumbnailUrl\": \"\", \"url\": \"https://media/x.png\"}, \"classId\": 4471}")
            << "https://media/x.png" << int(ModPlatform::ResourceType::Modpack) << "";
        QTest::newRow("unknown class") << QByteArray("{\"classId\": 9999, \"links\": {\"issuesUrl\": \"https://i//\"}}")
                                       << "" << int(ModPlatform::ResourceType::Unknown) << "https://i/";
        QTest::newRow("thumbnail") << QByteArray("{\"logo\": {\"thumbnailUrl\": \"https://t\", \"url\": \"https://u\"}, \"classId\": 6, \"links\": {\"issuesUrl\": \"https://i/\"}}")
                                   << "https://t" << int(ModPlatform::ResourceType::Mod) << "https://i";
    }

    void readsProject()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, logoUrl);
        QFETCH(int, type);
        QFETCH(QString, issuesUrl);
        QJsonObject project = object(json);
        // These three are added after parsing, so the rows need to spell out only the members they
        // test.
        project.insert("id", 238222);
        project.insert("name", "Just Enough Items");
        project.insert("slug", "jei");
        for (const QJsonObject &record : {project, onlyMembers(project, FlameJson::projectMembers())}) {
            ModPlatform::IndexedPack pack;
            const auto read = FlameJson::readProject(pack, record);
            QVERIFY2(read, qPrintable(read.error()));
            QCOMPARE(pack.projectId.toInt(), 238222);
            QCOMPARE(pack.provider, ModPlatform::ResourceProvider::FLAME);
            QCOMPARE(pack.logoUrl, logoUrl);
            QCOMPARE(int(pack.resourceType), type);
            QCOMPARE(pack.extraData.issuesUrl, issuesUrl);
            // The issues URL is filled from this reply, yet the extra data must not be marked as
            // loaded.
            QVERIFY(!pack.extraDataLoaded);
        }
    }

    // One pack goes through three reads in turn, so each step starts from the authors the step
    // before left behind.
    void projectAuthors()
    {
        ModPlatform::IndexedPack pack;
        pack.authors = {{"old", "https://old"}};
        const QJsonObject base = object("{\"id\": 1, \"name\": \"n\", \"slug\": \"s\"}");
        QVERIFY(FlameJson::readProject(pack, base));
        QCOMPARE(pack.authors.size(), 1); // an absent list leaves the authors alone

        QJsonObject withAuthors = base;
        withAuthors.insert("authors", QJsonDocument::fromJson("[{\"name\": \"mezz\", \"url\": \"https://a\"}]").array());
        QVERIFY(FlameJson::readProject(pack, withAuthors));
        // Still one author: a list that is present replaces the old one and is not appended to it.
        QCOMPARE(pack.authors.size(), 1);
        QCOMPARE(pack.authors.first().name, QStringLiteral("mezz"));

        withAuthors.insert("authors", QJsonDocument::fromJson("[5]").array());
        const auto read = FlameJson::readProject(pack, withAuthors);
        QVERIFY(!read);
        QVERIFY2(read.error().contains("is not an object"), qPrintable(read.error()));
    }

    void readsFileList()
    {
        ModPlatform::IndexedPack pack;
        pack.projectId = 238222;
        QJsonArray files;
        // The older file goes in first, so finding id 2 in front shows that the reader sorts by
        // date and does not keep the reply's order.
        files << fileWith("\"id\": 1, \"fileDate\": \"2023-01-01T00:00:00Z\"")
              << fileWith("\"id\": 2, \"fileDate\": \"2023-06-01T00:00:00Z\", \"downloadUrl\": null");
        QVERIFY(FlameJson::readFileVersions(pack, files));
        QVERIFY(pack.versionsLoaded);
        QCOMPARE(pack.versions.size(), 2);
        QCOMPARE(pack.versions.first().fileId.toInt(), 2); // newest first, blocked files kept
        QCOMPARE(pack.versions.last().fileId.toInt(), 1);

        // One unreadable file fails the list and leaves the pack as it was.
        files << fileWith("\"displayName\": 5");
        // The copy is emptied so that anything left in it afterwards must come from the failing
        // read. The unreadable file is last in the list, so two good ones are read before it.
        ModPlatform::IndexedPack other = pack;
        other.versions.clear();
        other.versionsLoaded = false;
        QVERIFY(!FlameJson::readFileVersions(other, files));
        QVERIFY(other.versions.isEmpty());
        QVERIFY(!other.versionsLoaded);
    }

    // Only the lower-case keyword counts here, whereas the gameVersions array spells the same side
    // "Client".
    void sideKeywordIsExact_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("side");
        QTest::newRow("client") << "client" << 1;
        QTest::newRow("both") << "both" << 3;
        QTest::newRow("capital") << "Client" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void sideKeywordIsExact()
    {
        QFETCH(QString, keyword);
        QFETCH(int, side);
        QCOMPARE(int(ModPlatform::sideFromKeyword(keyword)), side);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(FlameJsonTest)
#include "FlameJsonTest.moc"
