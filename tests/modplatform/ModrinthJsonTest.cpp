/*
 * Feeds hand-written JSON to the Modrinth reader and checks the projects and versions that come
 * out, without network access. Small helpers build the input: file() makes the text of one file
 * entry, versionWithFiles() sets it into a complete version object, and extra members can replace
 * those of the template. The reader has three outcomes to tell apart: a filled result, an error
 * text, and, for versions, a successful read whose fileId is not valid because nothing can be
 * installed from it.
 */
#include "modplatform/modrinth/ModrinthJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace ModPlatform;

// The enums are used as test data columns, which need them known to QVariant. The declarations
// have to be at global scope and come before the first addColumn.
Q_DECLARE_METATYPE(ModPlatform::ResourceType)
Q_DECLARE_METATYPE(ModPlatform::SideSupport)
Q_DECLARE_METATYPE(ModPlatform::DependencyKind)

namespace {

// Text that does not parse gives an empty object, not an error. A typing mistake in a test's JSON
// therefore shows up as a missing member.
QJsonObject jsonObject(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// A version object with the given files; members may be replaced by `extra`.
QJsonObject versionWithFiles(const QByteArray &files, const QByteArray &extra = "{}")
{
    // The files text is pasted in unparsed, so it has to be a complete JSON array, brackets
    // included; otherwise the whole version comes out empty.
    QJsonObject version = jsonObject("{\"id\":\"v1\",\"project_id\":\"p1\",\"date_published\":\"2024-01-01\","
                                 "\"game_versions\":[\"1.20.1\"],\"loaders\":[\"fabric\"],\"name\":\"One\","
                                 "\"version_number\":\"1.0\",\"version_type\":\"release\",\"files\":" +
                                 files + "}");
    // Replacement works on whole top-level members: {"game_versions":["1.20-pre1"]} takes the
    // place of the list in the template and is not added to it.
    const QJsonObject replacements = jsonObject(extra);
    for (auto it = replacements.begin(); it != replacements.end(); ++it)
        version.insert(it.key(), it.value());
    return version;
}

// The digests of "abc".
const QByteArray modrinthSha1 = "a9993e364706816aba3e25717850c26c9cd0d89d";
const QByteArray modrinthSha512 = "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a"
                                  "836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";

// Returns text and not an object, because the callers join several entries with commas and
// brackets before versionWithFiles() parses them.
QByteArray file(const char *name, bool primary,
                const QByteArray &hashes = "{\"sha1\":\"" + modrinthSha1 + "\",\"sha512\":\"" + modrinthSha512 + "\"}")
{
    // The name goes into the address as well as into "filename", so a test can tell whether both
    // were taken from the same entry.
    const QJsonObject file{{"url", QStringLiteral("https://cdn.example/") + QLatin1String(name)},
                           {"filename", QLatin1String(name)},
                           {"primary", primary},
                           {"hashes", QJsonDocument::fromJson(hashes).object()}};
    return QJsonDocument(file).toJson(QJsonDocument::Compact);
}

} // namespace

// QTest finds the private slots by name and runs each one that has a _data partner once per row,
// under the row's name.
class ModrinthJsonTest : public QObject {
    Q_OBJECT

private slots:
    void readsProjects_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id"); // empty: the read fails
        QTest::addColumn<ResourceType>("type");
        QTest::addColumn<QString>("logoName");
        QTest::addColumn<SideSupport>("side");
        QTest::addColumn<bool>("extraLoaded");
        // Search results carry "project_id" where full projects have "id"; both must be read. The
        // logo name joins the slug and the suffix of the icon address, giving "sodium.png". The
        // non-empty body makes the extra data count as loaded.
        QTest::newRow("search hit")
            << QByteArray(R"({"project_id":"AANobbMI","title":"Sodium","project_type":"mod",)"
                          "\"slug\":\"sodium\",\"icon_url\":\"https://cdn.example/a/"
                          "icon.png\",\"client_side\":\"required\","
                          R"("server_side":"unsupported","body":"text"})")
            << "AANobbMI" << ResourceType::Mod << "sodium.png" << SideSupport::ClientSide << true;
        // The icon address has no suffix, so only the dot follows the slug: "fabric-api.". Without
        // a body the extra data is still to be loaded.
        QTest::newRow("full project")
            << QByteArray(R"({"id":"P7dR8mSH","title":"Fabric API","project_type":"mod",)"
                          "\"slug\":\"fabric-api\",\"icon_url\":\"https://cdn.example/"
                          "icon\",\"client_side\":\"unsupported\","
                          R"("server_side":"required"})")
            << "P7dR8mSH" << ResourceType::Mod << "fabric-api." << SideSupport::ServerSide << false;
        // A datapack loader outweighs the project type "mod". "optional" counts as support, so
        // both sides are set. The body is nothing but a line break, which is removed, so the extra
        // data does not count as loaded.
        QTest::newRow("data pack loader")
            << QByteArray(
                   R"({"id":"x","title":"T","project_type":"mod",)"
                   R"("loaders":["datapack"],"client_side":"optional","server_side":"required","body":"<br>"})")
            << "x" << ResourceType::DataPack << "" << SideSupport::Both << false;
        // The data pack is recognised by the list of all types here, as there is no loader list.
        // Absent side members give an unknown side and no error.
        QTest::newRow("data pack by all types")
            << QByteArray(R"({"id":"x","title":"T","project_type":"mod",)"
                          R"("all_project_types":["mod","datapack"]})")
            << "x" << ResourceType::DataPack << "" << SideSupport::UnknownSide << false;
        // An unfamiliar project type is accepted as Unknown instead of failing the read. Two
        // unsupported sides give the same result as no side information.
        QTest::newRow("unknown type, no side")
            << QByteArray(R"({"id":"x","title":"T","project_type":"plugin",)"
                          R"("client_side":"unsupported","server_side":"unsupported"})")
            << "x" << ResourceType::Unknown << "" << SideSupport::UnknownSide << false;
        // Only the last part of the slug may reach the logo name. With the directories kept, a
        // file stored under that name could land outside its folder.
        QTest::newRow("slug climbing out")
            << QByteArray(R"({"id":"x","title":"T","project_type":"shader",)"
                          "\"slug\":\"../../../x\",\"icon_url\":\"https://cdn.example/i.png\"}")
            << "x" << ResourceType::ShaderPack << "x.png" << SideSupport::UnknownSide << false;
        // Title and id are both required, and this row and the next leave out one each. The values
        // after the empty id are fillers that are not compared.
        QTest::newRow("no title") << QByteArray(R"({"id":"x"})") << "" << ResourceType::Unknown << ""
                                  << SideSupport::UnknownSide << false;
        QTest::newRow("no id") << QByteArray(R"({"title":"T"})") << "" << ResourceType::Unknown << ""
                               << SideSupport::UnknownSide << false;
        // The donation entry is a string where an object is expected. A malformed optional member
        // refuses the whole project and is not skipped.
        QTest::newRow("bad donation entry")
            << QByteArray("{\"id\":\"x\",\"title\":\"T\",\"donation_urls\":[\"https://x\"]}") << ""
            << ResourceType::Unknown << "" << SideSupport::UnknownSide << false;
    }
    void readsProjects()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, id);
        QFETCH(ResourceType, type);
        QFETCH(QString, logoName);
        QFETCH(SideSupport, side);
        QFETCH(bool, extraLoaded);
        IndexedPack pack;
        const auto read = ModrinthJson::readProject(pack, jsonObject(json));
        // An empty id in the row stands for an expected failure, so a single column says both
        // whether the read succeeds and what it returns.
        QCOMPARE(read.has_value(), !id.isEmpty());
        if (!read) {
            // An error has to help find the cause: it either quotes something, such as a member
            // name, or starts with "Value".
            QVERIFY2(read.error().contains(QLatin1Char('\'')) || read.error().startsWith("Value"),
                     qPrintable(read.error()));
            return;
        }
        QCOMPARE(pack.projectId.toString(), id);
        QCOMPARE(pack.resourceType, type);
        QCOMPARE(pack.logoName, logoName);
        QCOMPARE(pack.side, side);
        QCOMPARE(pack.extraDataLoaded, extraLoaded);
    }

    void readsExtraInformation()
    {
        IndexedPack pack;
        const auto read = ModrinthJson::readProject(
            pack, jsonObject(R"({"id":"x","title":"T","slug":"my-mod","author":"jellysquid3",)"
                         "\"issues_url\":\"https://issues.example/\",\"source_url\":\"https://"
                         "src.example\",\"body\":\"a<br>b<BR>\","
                         "\"donation_urls\":[{\"id\":\"ko-fi\",\"platform\":\"Ko-fi\",\"url\":\"https://"
                         "ko-fi.example/x\"}]}"));
        QVERIFY2(read, qPrintable(read.error()));
        // The slash at the end of the given address is dropped. The source address has none and
        // stays as it is.
        QCOMPARE(pack.extraData.issuesUrl, QStringLiteral("https://issues.example"));
        QCOMPARE(pack.extraData.sourceUrl, QStringLiteral("https://src.example"));
        // Only the lower-case tag is removed, so "a<br>b<BR>" becomes "ab<BR>".
        QCOMPARE(pack.extraData.body, QStringLiteral("ab<BR>"));
        QCOMPARE(pack.extraData.donationLinks.size(), 1);
        QCOMPARE(pack.extraData.donationLinks.first().platform, QStringLiteral("Ko-fi"));
        QCOMPARE(pack.authors.size(), 1);
        // The JSON gives the author as a bare name; the profile address is built from it.
        QVERIFY(pack.authors.first().url.endsWith(QLatin1String("/user/jellysquid3")));
        // The input has no project type, yet the page address still uses "/mod/" before the slug.
        QVERIFY(pack.websiteUrl.endsWith(QLatin1String("/mod/my-mod")));
    }

    void choosesFile_data()
    {
        QTest::addColumn<QJsonObject>("version");
        QTest::addColumn<QString>("loaderName");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("preferred");
        // With neither a loader name nor a primary file to go by, the last entry is taken and is
        // not marked as preferred.
        QTest::newRow("three files, none primary")
            << versionWithFiles("[" + file("a.jar", false) + "," + file("b.jar", false) + "," +
                                file("c.jar", false) + "]")
            << ""
            << "c.jar" << false;
        // The primary flag decides, not the position: the last entry would be c.jar.
        QTest::newRow("primary in the middle")
            << versionWithFiles("[" + file("a.jar", false) + "," + file("b.jar", true) + "," +
                                file("c.jar", false) + "]")
            << ""
            << "b.jar" << true;
        // The file name contains "fabric", which outweighs the primary flag of the forge file. The
        // chosen file is not primary itself, so it is not marked as preferred.
        QTest::newRow("loader name wins over primary")
            << versionWithFiles("[" + file("mod-fabric.jar", false) + "," + file("mod-forge.jar", true) + "]")
            << "fabric"
            << "mod-fabric.jar" << false;
        // A lone file counts as preferred even with the flag unset, since there is no other
        // choice.
        QTest::newRow("single file not primary")
            << versionWithFiles("[" + file("only.jar", false) + "]") << ""
            << "only.jar" << true;
        // The directories are cut off and ".profile" is left, so the name cannot lead out of the
        // download folder.
        QTest::newRow("name climbing out")
            << versionWithFiles("[" + file("../../../.profile", true) + "]") << ""
            << ".profile" << true;
    }
    void choosesFile()
    {
        QFETCH(QJsonObject, version);
        QFETCH(QString, loaderName);
        QFETCH(QString, fileName);
        QFETCH(bool, preferred);
        const auto read = ModrinthJson::readVersion(version, QStringLiteral("sha512"), loaderName);
        QVERIFY2(read, qPrintable(read.error()));
        QCOMPARE(read->fileName, fileName);
        QCOMPARE(read->isPreferred, preferred);
        // Name and address must come from the same entry; a mix would save one file under the name
        // of another.
        QVERIFY(read->downloadUrl.endsWith(fileName.section(QLatin1Char('/'), -1)));
    }

    void readsVersionFields_data()
    {
        QTest::addColumn<QJsonObject>("version");
        QTest::addColumn<QString>("preferredHash");
        QTest::addColumn<QString>("hashType");
        QTest::addColumn<QStringList>("gameVersions");
        QTest::addColumn<QString>("error"); // empty: reads
        const QByteArray one = "[" + file("a.jar", true) + "]";
        // Each game version yields two entries, a readable name followed by the one Modrinth sent:
        // "1.20 Pre-Release 1" and then "1.20-pre1". A plain release such as 1.20.1 is the same in
        // both forms and so appears twice.
        QTest::newRow("pre-release") << versionWithFiles(one, R"({"game_versions":["1.20-pre1"]})")
                                     << "sha512"
                                     << "sha512" << QStringList{"1.20 Pre-Release 1", "1.20-pre1"} << "";
        QTest::newRow("release candidate")
            << versionWithFiles(one, R"({"game_versions":["1.20.1-rc1"]})") << "sha512"
            << "sha512" << QStringList{"1.20.1 rc1", "1.20.1-rc1"} << "";
        // When the preferred algorithm is absent, another one that is present is used, and
        // hashType tells which.
        QTest::newRow("only sha1") << versionWithFiles("[" + file("a.jar", true, "{\"sha1\":\"" + modrinthSha1 + "\"}") + "]")
                                   << "sha512"
                                   << "sha1" << QStringList{"1.20.1", "1.20.1"} << "";
        QTest::newRow("preferred sha1") << versionWithFiles(one) << "sha1"
                                        << "sha1" << QStringList{"1.20.1", "1.20.1"} << "";
        // Missing hashes are no error: the version is read with an empty hashType, so code using
        // it cannot count on a hash being there.
        QTest::newRow("no hashes") << versionWithFiles("[" + file("a.jar", true, "{}") + "]") << "sha512"
                                   << "" << QStringList{"1.20.1", "1.20.1"} << "";
        // A null is refused here, while leaving the member out, as the other rows do, is accepted.
        QTest::newRow("null changelog") << versionWithFiles(one, R"({"changelog":null})") << "sha512"
                                        << "" << QStringList() << "'changelog' is not a string";
        // Built without versionWithFiles(), whose template always has a name and can only replace
        // members, not remove them.
        QTest::newRow("no name")
            << QJsonObject(jsonObject(
                   R"({"id":"v","project_id":"p","date_published":"d","game_versions":["1"],"loaders":[]})"))
            << "sha512"
            << "" << QStringList() << "'name' is missing";
        // A hash that cannot be one is refused where it is read, naming the file.
        QTest::newRow("sha512 too short") << versionWithFiles("[" + file("a.jar", true, R"({"sha512":"zz"})") + "]")
                                          << "sha512" << "" << QStringList() << "The sha512 hash of a.jar";
        QTest::newRow("preferred sha1 in words")
            << versionWithFiles("[" + file("a.jar", true, R"({"sha1":"not a sha1"})") + "]") << "sha1" << ""
            << QStringList() << "The sha1 hash of a.jar";
        // These are valid hex digits, but 40 of them where sha512 has 128, so the length has to be
        // checked against the algorithm as well as the characters.
        QTest::newRow("sha512 of sha1 length")
            << versionWithFiles("[" + file("a.jar", true, "{\"sha512\":\"" + modrinthSha1 + "\"}") + "]") << "sha512" << ""
            << QStringList() << "The sha512 hash of a.jar";
        // Unlike "../../../.profile", this leaves no usable name once directories are cut off, so
        // the version is refused.
        QTest::newRow("name is dot dot") << versionWithFiles("[" + file("..", true) + "]") << "sha512"
                                         << "" << QStringList() << "'filename'";
    }
    void readsVersionFields()
    {
        QFETCH(QJsonObject, version);
        QFETCH(QString, preferredHash);
        QFETCH(QString, hashType);
        QFETCH(QStringList, gameVersions);
        QFETCH(QString, error);
        const auto read = ModrinthJson::readVersion(version, preferredHash, QString());
        // An empty error text in the row means that the read has to succeed.
        QCOMPARE(read.has_value(), error.isEmpty());
        if (!read) {
            QVERIFY2(read.error().contains(error), qPrintable(read.error()));
            return;
        }
        QCOMPARE(read->hashType, hashType);
        QCOMPARE(read->gameVersions, gameVersions);
        // The id, release type and loader come from the template, so a row that is meant to read
        // successfully must not replace them.
        QCOMPARE(read->fileId.toString(), QStringLiteral("v1"));
        QCOMPARE(read->releaseType, IndexedVersionType::Release);
        QCOMPARE(read->loaders, ModLoaderTypes(Fabric));
    }

    // These versions are well formed but offer nothing to install: no game version, no file, or a
    // file without an address.
    void readsEmptyVersions_data()
    {
        QTest::addColumn<QJsonObject>("version");
        QTest::newRow("no game versions")
            << versionWithFiles("[" + file("a.jar", true) + "]", R"({"game_versions":[]})");
        QTest::newRow("no files") << versionWithFiles("[]");
        QTest::newRow("file without address")
            << versionWithFiles(R"([{"filename":"a.jar","primary":true,"hashes":{}}])");
    }
    void readsEmptyVersions()
    {
        QFETCH(QJsonObject, version);
        const auto read = ModrinthJson::readVersion(version, QStringLiteral("sha512"), QString());
        QVERIFY2(read, qPrintable(read.error()));
        // The read succeeds and only the invalid fileId marks the version as unusable. Callers
        // have to test fileId too, because a successful read alone does not mean there is a file.
        QVERIFY(!read->fileId.isValid());
    }

    void readsDependencyKinds_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<DependencyKind>("kind");
        QTest::newRow("embedded") << "embedded" << DependencyKind::EMBEDDED;
        QTest::newRow("required") << "required" << DependencyKind::REQUIRED;
        // The match is case-sensitive, and a kind that is not recognised becomes UNKNOWN instead
        // of an error.
        QTest::newRow("capital letter") << "Required" << DependencyKind::UNKNOWN;
    }
    void readsDependencyKinds()
    {
        QFETCH(QString, type);
        QFETCH(DependencyKind, kind);
        QJsonObject version = versionWithFiles("[" + file("a.jar", true) + "]");
        // The project id is null while the version id is set. This must read as an empty project
        // id with the version id kept, and the dependency must not be dropped.
        version.insert("dependencies", QJsonArray{QJsonObject{{"project_id", QJsonValue::Null},
                                                              {"version_id", "v9"},
                                                              {"dependency_type", type}}});
        const auto read = ModrinthJson::readVersion(version, QString(), QString());
        QVERIFY2(read, qPrintable(read.error()));
        // Compared before first() is used, which is not allowed on an empty list.
        QCOMPARE(read->dependencies.size(), 1);
        QCOMPARE(read->dependencies.first().kind, kind);
        QCOMPARE(read->dependencies.first().projectId.toString(), QString());
        QCOMPARE(read->dependencies.first().versionId, QStringLiteral("v9"));
    }
};

QTEST_GUILESS_MAIN(ModrinthJsonTest)
#include "ModrinthJsonTest.moc"
