/*
 * Checks how version files are read from JSON and written back, by feeding VersionFileJson small
 * documents and fixtures and comparing the resulting fields, problems, log messages and output.
 * Two ways in are tested: read() takes a parsed document and returns either a file or an error
 * text, while readFile() takes a path and hands back a file object even on failure, with the
 * failure recorded as a problem on it. Content that is odd but usable gives a file with problems
 * instead of an error. Qt Test runs a slot once per row of the table built by its _data partner.
 * The class has no fields, so the tests pass nothing to each other, and those that write to disk
 * work in their own temporary directory.
 */
#include "meta/versionfile/VersionFileJson.h"

#include "core/BuildInfo.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QSet>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>

namespace {

// A syntax error in the text gives a null document here, not a message. A typo in a test's JSON
// therefore shows up as the reader's "is empty or null" error.
QJsonDocument documentFrom(const QByteArray &json)
{
    return QJsonDocument::fromJson(json);
}

// Compact output has no whitespace and QJsonObject keeps its keys sorted, so two documents can be
// compared byte for byte whatever order their keys were inserted in.
QByteArray compact(const QJsonDocument &document)
{
    return document.toJson(QJsonDocument::Compact);
}

// Keeps the order in which the problems were recorded but drops their severity, so tests that care
// about severity check problemSeverity() as well.
QStringList problemTexts(const VersionFile &file)
{
    QStringList texts;
    for (const PatchProblem &problem : file.problems())
        texts.append(problem.description);
    return texts;
}

// Turns libraries into their coordinates, such as "g:a:1", so that one comparison covers both
// content and order and a mismatch prints readable text.
QStringList libraryNames(const QList<Library::Ptr> &libraries)
{
    QStringList names;
    for (const Library::Ptr &library : libraries)
        names.append(library->name.toText());
    return names;
}

// The macro searches several places, among them the directory of this source file, and gives an
// empty string with a warning when it finds nothing.
QString fixture(const QString &name)
{
    return QFINDTESTDATA(QStringLiteral("data/") + name);
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot named like another plus "_data" is not a test itself: it fills the table for its partner,
// so the two names must stay in step.
class VersionFileJsonTest : public QObject {
    Q_OBJECT

private slots:
    void refusesEmptyDocuments_data();
    void refusesEmptyDocuments();
    void readsNameAndRequirements();
    void formatVersionIsOptional_data();
    void formatVersionIsOptional();
    void badRequirementListFails();
    void missingOrderIsLoggedOnlyWhenRequired();
    void readsOrderAsInteger();
    void minimalFileRoundTrip();
    void illegalUidIsReportedButRead_data();
    void illegalUidIsReportedButRead();
    void fileIdStandsInForUid();
    void bothLibraryKeysAreReadInOrder();
    void legacyJarModsBecomeLocalLibraries();
    void jarModsWinOverLegacyJarMods();
    void mcVersionAddsGameRequirement_data();
    void mcVersionAddsGameRequirement();
    void mainJarFromGameVersion();
    void minimumLauncherVersion_data();
    void minimumLauncherVersion();
    void unsupportedKeysAreProblems();
    void absoluteUrlKeys_data();
    void absoluteUrlKeys();
    void assetIndexWrittenOnlyWhenRead();
    void errorsNameFileAndMember_data();
    void errorsNameFileAndMember();
    void fixturesRoundTrip_data();
    void fixturesRoundTrip();
    void readsVanillaFixture();
    void readsLoaderFixture();
    void hostileFilesAreRefused_data();
    void hostileFilesAreRefused();
    void hostileUidIsReported();
    void unreadableFilesBecomeErrorFiles_data();
    void unreadableFilesBecomeErrorFiles();
    void namedPipeBecomesAnErrorFile();
    void savesAtomically();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
};

void VersionFileJsonTest::refusesEmptyDocuments_data()
{
    QTest::addColumn<QJsonDocument>("document");
    QTest::addColumn<QString>("error");
    QTest::newRow("null document") << QJsonDocument() << "x/1.json is empty or null";
    // The array holds one element so that the document is not empty; what gets it refused is that
    // its top level is no object.
    QTest::newRow("array") << QJsonDocument(QJsonArray{1}) << "x/1.json is not an object";
}

void VersionFileJsonTest::refusesEmptyDocuments()
{
    QFETCH(QJsonDocument, document);
    QFETCH(QString, error);
    // The path is only the label that messages start with; no such file exists. The last argument
    // says whether an order is required.
    const auto file = VersionFileJson::read(document, QStringLiteral("x/1.json"), false);
    QVERIFY(!file);
    QCOMPARE(file.error(), error);
}

// Requirements are a sorted set, not a list in file order: "a.lib" comes second in the JSON but is
// expected first, and "net.minecraft" last.
void VersionFileJsonTest::readsNameAndRequirements()
{
    const QJsonObject object{
        {"name", "Fabric Loader"},
        {"uid", "net.fabricmc.fabric-loader"},
        {"requires", QJsonArray{QJsonObject{{"uid", "net.minecraft"}, {"equals", "1.20.1"}},
                                QJsonObject{{"uid", "a.lib"}, {"suggests", "2"}}}},
        {"conflicts", QJsonArray{QJsonObject{{"uid", "b.lib"}}}},
    };
    const auto file = VersionFileJson::read(QJsonDocument(object), QStringLiteral("x/1.json"), false);
    QVERIFY2(file, qPrintable(file.error()));
    QCOMPARE((*file)->name, QStringLiteral("Fabric Loader"));
    // QCOMPARE needs the same type on both sides, hence the cast to the standard container's size
    // type.
    QCOMPARE((*file)->requirements.size(), std::size_t(2));
    QCOMPARE((*file)->requirements.begin()->uid, QStringLiteral("a.lib"));
    QCOMPARE((*file)->requirements.begin()->suggests, QStringLiteral("2"));
    QCOMPARE((*file)->requirements.rbegin()->equals, QStringLiteral("1.20.1"));
    QCOMPARE((*file)->conflicts.size(), std::size_t(1));
}

// An empty error text marks the rows that must be read successfully. The "text" row shows that "1"
// in quotes is not converted to the number 1.
void VersionFileJsonTest::formatVersionIsOptional_data()
{
    QTest::addColumn<QJsonValue>("formatVersion"); // undefined: no key
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QString();
    QTest::newRow("1") << QJsonValue(1) << QString();
    QTest::newRow("2") << QJsonValue(2) << "x/1.json: format version is not supported";
    QTest::newRow("text") << QJsonValue("1") << "x/1.json: format version is not a number";
}

void VersionFileJsonTest::formatVersionIsOptional()
{
    QFETCH(QJsonValue, formatVersion);
    QFETCH(QString, error);
    QJsonObject object{{"name", "n"}, {"uid", "n"}};
    if (!formatVersion.isUndefined())
        object.insert("formatVersion", formatVersion);
    const auto file = VersionFileJson::read(QJsonDocument(object), QStringLiteral("x/1.json"), false);
    // Comparing the two flags checks both directions: a row with an error must fail and a row
    // without one must succeed.
    QCOMPARE(file.has_value(), error.isEmpty());
    if (!file)
        QCOMPARE(file.error(), error);
}

void VersionFileJsonTest::badRequirementListFails()
{
    // The 'uid' in the expected message is the one the conflicts entry lacks, not the file's own.
    // The message nests from the outside in: file label, then key, then the member at fault.
    const QJsonObject object{{"name", "n"}, {"conflicts", QJsonArray{QJsonObject{{"equals", "1"}}}}};
    const auto file = VersionFileJson::read(QJsonDocument(object), QStringLiteral("x/1.json"), false);
    QVERIFY(!file);
    QCOMPARE(file.error(), QStringLiteral("x/1.json: 'conflicts': 'uid' is missing from its parent object"));
}

// A missing order is logged, yet the file is still read. Of the three reads only the last one both
// requires an order and lacks it, so exactly one message is expected.
void VersionFileJsonTest::missingOrderIsLoggedOnlyWhenRequired()
{
    const QJsonDocument withoutOrder(QJsonObject{{"name", "n"}, {"uid", "n"}});
    const QJsonDocument withOrder(QJsonObject{{"name", "n"}, {"uid", "n"}, {"order", 5}});
    LogCapture log;
    // The chain stops at the first read that fails, which is why readAll is verified before the
    // log is compared.
    const bool readAll = VersionFileJson::read(withoutOrder, QStringLiteral("x/1.json"), false).has_value() &&
                         VersionFileJson::read(withOrder, QStringLiteral("x/1.json"), true).has_value() &&
                         VersionFileJson::read(withoutOrder, QStringLiteral("x/1.json"), true).has_value();
    QVERIFY(readAll);
    QCOMPARE(log.messages(QtCriticalMsg),
             QStringList{QStringLiteral("x/1.json doesn't contain an order field")});
}

void VersionFileJsonTest::readsOrderAsInteger()
{
    const auto ordered = VersionFileJson::read(documentFrom(R"({"uid":"a","order":-2})"), "x/1.json", true);
    QVERIFY2(ordered, qPrintable(ordered.error()));
    QCOMPARE((*ordered)->order, -2);
    // Not asked for: an unusable order is not even looked at.
    QVERIFY(VersionFileJson::read(documentFrom(R"({"uid":"a","order":"first"})"), "x/1.json", false));
    // With the order required, the same text that was ignored above makes the whole read fail,
    // unlike a missing order, which is only logged.
    const auto text = VersionFileJson::read(documentFrom(R"({"uid":"a","order":"first"})"), "x/1.json", true);
    QVERIFY(!text);
    QCOMPARE(text.error(), QStringLiteral("x/1.json: 'order': Value is not a double"));
}

// The writer adds formatVersion even though the input has none, and leaves out everything that was
// not set. A 'version' alone creates no main jar; mainJarFromGameVersion shows that 'id' does.
void VersionFileJsonTest::minimalFileRoundTrip()
{
    LogCapture log;
    const auto file = VersionFileJson::read(documentFrom(R"({"uid":"net.minecraft","version":"1.20.1"})"),
                                            "x/1.json", false);
    QVERIFY2(file, qPrintable(file.error()));
    QVERIFY(log.messages(QtCriticalMsg).isEmpty());
    QVERIFY((*file)->problems().isEmpty());
    QVERIFY(!(*file)->mainJar);
    QCOMPARE(compact(VersionFileJson::write(**file)),
             QByteArray(R"({"formatVersion":1,"uid":"net.minecraft","version":"1.20.1"})"));
}

// Dots, dashes and underscores are legal within a uid, but a dot must stand between two non-empty
// parts, which rules out "net..minecraft", ".minecraft" and "..". A uid that is present but empty
// is illegal too.
void VersionFileJsonTest::illegalUidIsReportedButRead_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<bool>("legal");
    QTest::newRow("dotted") << "net.fabricmc.fabric-loader" << true;
    QTest::newRow("underscore") << "a_b.c-d" << true;
    QTest::newRow("slash") << "net/minecraft" << false;
    QTest::newRow("space") << "net minecraft" << false;
    QTest::newRow("two dots") << "net..minecraft" << false;
    QTest::newRow("leading dot") << ".minecraft" << false;
    QTest::newRow("parent") << ".." << false;
    QTest::newRow("empty") << "" << false;
}

// An illegal uid does not stop the read: the remaining members are still filled in, and the file
// carries a problem of severity Error.
void VersionFileJsonTest::illegalUidIsReportedButRead()
{
    QFETCH(QString, uid);
    QFETCH(bool, legal);
    QCOMPARE(VersionFile::isValidUid(uid), legal);
    // The expected message has to be registered before the read that logs it. Qt Test fails the
    // test if a registered message never arrives, so nothing is registered for legal uids.
    if (!legal)
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression("^The component's 'uid' contains illegal characters!"));
    const auto file = VersionFileJson::read(QJsonDocument(QJsonObject{{"uid", uid}, {"mainClass", "M"}}),
                                            "x/1.json", false);
    QVERIFY2(file, qPrintable(file.error()));
    QCOMPARE((*file)->mainClass, QStringLiteral("M"));
    QCOMPARE((*file)->problemSeverity(), legal ? ProblemSeverity::None : ProblemSeverity::Error);
    if (!legal)
        QCOMPARE(problemTexts(**file),
                 QStringList{"The component's 'uid' contains illegal characters! This can cause "
                             "security issues."});
}

// 'fileId' counts only when 'uid' is absent. The value is written back under 'uid', so the older
// key does not survive a save.
void VersionFileJsonTest::fileIdStandsInForUid()
{
    const auto onlyFileId = VersionFileJson::read(documentFrom(R"({"fileId":"a.b"})"), "x/1.json", false);
    QVERIFY2(onlyFileId, qPrintable(onlyFileId.error()));
    QCOMPARE((*onlyFileId)->uid, QStringLiteral("a.b"));
    QCOMPARE(compact(VersionFileJson::write(**onlyFileId)), QByteArray(R"({"formatVersion":1,"uid":"a.b"})"));

    const auto both =
        VersionFileJson::read(documentFrom(R"({"fileId":"a.b","uid":"c.d"})"), "x/1.json", false);
    QVERIFY2(both, qPrintable(both.error()));
    QCOMPARE((*both)->uid, QStringLiteral("c.d"));
}

// Both lists are kept, those under 'libraries' first, although '+libraries' stands first in the
// text and also sorts first in a QJsonObject. The result is g:a:1, g:b:1, p:q:1 plus one warning.
void VersionFileJsonTest::bothLibraryKeysAreReadInOrder()
{
    const auto file = VersionFileJson::read(
        documentFrom(
            R"({"uid":"a","+libraries":[{"name":"p:q:1"}],"libraries":[{"name":"g:a:1"},{"name":"g:b:1"}]})"),
        "x/1.json", false);
    QVERIFY2(file, qPrintable(file.error()));
    QCOMPARE(libraryNames((*file)->libraries), (QStringList{"g:a:1", "g:b:1", "p:q:1"}));
    QCOMPARE((*file)->problems(),
             (QList<PatchProblem>{{ProblemSeverity::Warning,
                                   "Version file has both '+libraries' and 'libraries'. This is "
                                   "no longer supported."}}));
}

// Entries under '+jarMods' name plain files, so the reader makes up a coordinate for each: a fixed
// group, a UUID as artifact and version 1. The file name and the display name are kept beside it.
void VersionFileJsonTest::legacyJarModsBecomeLocalLibraries()
{
    const VersionFile::Ptr file =
        VersionFileJson::readFile(QFileInfo(fixture("org.zephlor.jarmod.example.json")));
    QVERIFY2(file->problems().isEmpty(), qPrintable(problemTexts(*file).join('\n')));
    QCOMPARE(file->jarMods.size(), 2);
    const Library &first = *file->jarMods.at(0);
    QVERIFY(first.isLocal());
    QCOMPARE(first.fileNameOverride, QStringLiteral("old-tweaks.zip"));
    QCOMPARE(first.displayName, QStringLiteral("Old Tweaks"));
    QCOMPARE(first.name.groupId(), QStringLiteral("org.zephlor.jarmods"));
    QCOMPARE(first.name.version(), QStringLiteral("1"));
    // fromString() gives a null UUID for text it cannot parse, so this proves the artifact id is a
    // real UUID without knowing its value.
    QVERIFY(!QUuid::fromString(first.name.artifactId()).isNull());
    QCOMPARE(file->jarMods.at(1)->displayName, QStringLiteral("More Tweaks.zip"));
    // Two entries must not share a coordinate, since group and version do not tell them apart.
    QVERIFY(first.name.artifactId() != file->jarMods.at(1)->name.artifactId());

    // Writing converts the entries to the current form: they appear under 'jarMods' with their
    // file name in 'ZLR-filename', and the legacy key is gone.
    const QJsonObject written = VersionFileJson::write(*file).object();
    QVERIFY(!written.contains("+jarMods"));
    QCOMPARE(written.value("jarMods").toArray().size(), 2);
    QCOMPARE(written.value("jarMods").toArray().at(0).toObject().value("ZLR-filename").toString(),
             QStringLiteral("old-tweaks.zip"));

    // 'originalName' cannot replace 'name': an entry with only the former fails the whole read.
    const auto noName = VersionFileJson::read(
        documentFrom(R"({"uid":"a","+jarMods":[{"originalName":"x"}]})"), "x/1.json", false);
    QVERIFY(!noName);
    QCOMPARE(noName.error(), QStringLiteral("x/1.json contains a jarmod that doesn't have a 'name' field"));
}

// The two jar mod keys are not merged as the library keys are. Once 'jarMods' is present, the
// legacy entry is left out of the result.
void VersionFileJsonTest::jarModsWinOverLegacyJarMods()
{
    const auto file = VersionFileJson::read(documentFrom(R"({"uid":"a","jarMods":[{"name":"g:j:1"}],
        "+jarMods":[{"name":"legacy.zip"}],"mods":[{"name":"g:m:1"}]})"),
                                            "x/1.json", false);
    QVERIFY2(file, qPrintable(file.error()));
    QCOMPARE(libraryNames((*file)->jarMods), QStringList{"g:j:1"});
    const QJsonObject written = VersionFileJson::write(**file).object();
    QCOMPARE(written.value("jarMods").toArray().at(0).toObject().value("name").toString(),
             QStringLiteral("g:j:1"));
    QCOMPARE(written.value("mods").toArray().at(0).toObject().value("name").toString(),
             QStringLiteral("g:m:1"));
}

// A null text in the second column means that no game requirement is expected. In the "requires
// wins" row the explicit 1.6 stays and the 1.5.2 from mcVersion is not used.
void VersionFileJsonTest::mcVersionAddsGameRequirement_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("equals");
    QTest::newRow("alone") << QByteArray(R"({"uid":"a","mcVersion":"1.5.2"})") << "1.5.2";
    QTest::newRow("requires wins")
        << QByteArray(
               R"({"uid":"a","mcVersion":"1.5.2","requires":[{"uid":"net.minecraft","equals":"1.6"}]})")
        << "1.6";
    QTest::newRow("empty adds nothing") << QByteArray(R"({"uid":"a","mcVersion":""})") << QString();
}

void VersionFileJsonTest::mcVersionAddsGameRequirement()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, equals);
    const auto file = VersionFileJson::read(documentFrom(json), "x/1.json", false);
    QVERIFY2(file, qPrintable(file.error()));
    // The lookup value has a uid and nothing else, yet it must find an entry whose equals is
    // "1.5.2". This relies on the set ordering its entries by uid alone.
    const auto game = (*file)->requirements.find(Meta::Require{"net.minecraft", {}, {}});
    QCOMPARE(game != (*file)->requirements.end(), !equals.isNull());
    if (!equals.isNull())
        QCOMPARE(game->equals, equals);
    // Written back it is an ordinary requirement.
    QVERIFY(!VersionFileJson::write(**file).object().contains("mcVersion"));
}

// Covers three sources for the main jar: the game version alone, the game version with a client
// download, and an explicit 'mainJar'.
void VersionFileJsonTest::mainJarFromGameVersion()
{
    const auto withoutClient =
        VersionFileJson::read(documentFrom(R"({"uid":"net.minecraft","id":"1.2.5"})"), "x/1.json", false);
    QVERIFY2(withoutClient, qPrintable(withoutClient.error()));
    // From the id 1.2.5 the coordinate com.mojang:minecraft:1.2.5:client is built. With no client
    // download there is nothing to fetch it from, so the jar has no downloads and a problem is
    // recorded.
    QVERIFY((*withoutClient)->mainJar);
    QCOMPARE((*withoutClient)->mainJar->name.toText(), QStringLiteral("com.mojang:minecraft:1.2.5:client"));
    QVERIFY(!(*withoutClient)->mainJar->downloads);
    QCOMPARE(problemTexts(**withoutClient),
             QStringList{"URL for the main jar could not be determined - Mojang removed "
                         "the server that we used as fallback."});

    const auto withClient = VersionFileJson::read(documentFrom(R"({"uid":"net.minecraft","id":"1.2.5",
        "downloads":{"client":{"sha1":"ab","size":1,"url":"https://a.example/client.jar"}}})"),
                                                  "x/1.json", false);
    QVERIFY2(withClient, qPrintable(withClient.error()));
    QVERIFY((*withClient)->problems().isEmpty());
    // The client entry under 'downloads' becomes the artifact of the main jar, and the problem
    // seen above no longer appears.
    QCOMPARE((*withClient)->mainJar->downloads->artifact, (*withClient)->downloads.value("client"));

    // An explicit main jar takes precedence over the one derived from 'id', and it brings no
    // problem although it names no download.
    const auto explicitJar = VersionFileJson::read(documentFrom(R"({"uid":"a","id":"1.2.5",
        "mainJar":{"name":"org.example:custom:1"}})"),
                                                   "x/1.json", false);
    QVERIFY2(explicitJar, qPrintable(explicitJar.error()));
    QCOMPARE((*explicitJar)->mainJar->name.toText(), QStringLiteral("org.example:custom:1"));
    QVERIFY((*explicitJar)->problems().isEmpty());
}

// The rows sit on either side of the limit: 18 is the highest supported value and 19 is the first
// that warns.
void VersionFileJsonTest::minimumLauncherVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("warned");
    QTest::newRow("18") << 18 << false;
    QTest::newRow("19") << 19 << true;
}

void VersionFileJsonTest::minimumLauncherVersion()
{
    QFETCH(int, version);
    QFETCH(bool, warned);
    const auto file = VersionFileJson::read(
        QJsonDocument(QJsonObject{{"uid", "a"}, {"minimumLauncherVersion", version}}), "x/1.json", false);
    QVERIFY2(file, qPrintable(file.error()));
    QCOMPARE((*file)->problemSeverity(), warned ? ProblemSeverity::Warning : ProblemSeverity::None);
    if (warned)
        QCOMPARE(problemTexts(**file),
                 QStringList{
                     QStringLiteral("The 'minimumLauncherVersion' value of this version (19) is higher than "
                                    "supported by %1 (18). It might not work properly!")
                         .arg(BuildInfo::current().displayName)});
    // The value is written back unchanged even when it was too high; the warning does not alter
    // the data.
    QCOMPARE(VersionFileJson::write(**file).object().value("minimumLauncherVersion").toInt(), version);
}

// The presence of a key is what counts: the empty lists and texts here are reported as well. The
// order of the problems is the reader's own, since a QJsonObject would list '+minecraftArguments'
// first. The rest of the file is still read.
void VersionFileJsonTest::unsupportedKeysAreProblems()
{
    const auto file = VersionFileJson::read(documentFrom(R"({"uid":"a","mainClass":"M","tweakers":[],
        "-libraries":[],"-tweakers":[],"-minecraftArguments":"","+minecraftArguments":""})"),
                                            "x/1.json", false);
    QVERIFY2(file, qPrintable(file.error()));
    QCOMPARE((*file)->mainClass, QStringLiteral("M"));
    QCOMPARE(problemTexts(**file),
             (QStringList{"Version file contains unsupported element 'tweakers'",
                          "Version file contains unsupported element '-libraries'",
                          "Version file contains unsupported element '-tweakers'",
                          "Version file contains unsupported element '-minecraftArguments'",
                          "Version file contains unsupported element '+minecraftArguments'"}));
    QCOMPARE((*file)->problemSeverity(), ProblemSeverity::Error);
}

// The table passes fragments of JSON, which the test splices into a library object. In the "both"
// row the older spelling comes first, so the expected result cannot come from taking the first
// match.
void VersionFileJsonTest::absoluteUrlKeys_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QString>("url");
    QTest::newRow("current key") << QByteArray("\"ZLR-absoluteUrl\":\"https://new.example/a.jar\"")
                                 << "https://new.example/a.jar";
    QTest::newRow("older key") << QByteArray("\"ZLR-absulute_url\":\"https://old.example/a.jar\"")
                               << "https://old.example/a.jar";
    QTest::newRow("both") << QByteArray("\"ZLR-absulute_url\":\"https://old.example/a.jar\","
                                        "\"ZLR-absoluteUrl\":\"https://new.example/a.jar\"")
                          << "https://new.example/a.jar";
}

void VersionFileJsonTest::absoluteUrlKeys()
{
    QFETCH(QByteArray, keys);
    QFETCH(QString, url);
    ProblemContainer problems;
    const auto library = VersionFileJson::readLibrary(
        problems, documentFrom("{\"name\":\"g:a:1\"," + keys + "}").object(), "x/1.json");
    QVERIFY2(library, qPrintable(library.error()));
    QCOMPARE((*library)->absoluteUrl, url);
    // Whichever key was read, only the current spelling is written. It precedes "name" because
    // capital letters sort before small ones.
    QCOMPARE(compact(QJsonDocument(VersionFileJson::writeLibrary(**library))),
             "{\"ZLR-absoluteUrl\":\"" + url.toUtf8() + "\",\"name\":\"g:a:1\"}");
}

// A bare 'assets' name still creates an asset index object, but with known false. The writer then
// repeats the name only and makes up no 'assetIndex' record. readsVanillaFixture covers the
// opposite case, where known is true and the record is written.
void VersionFileJsonTest::assetIndexWrittenOnlyWhenRead()
{
    const auto fromAssets =
        VersionFileJson::read(documentFrom(R"({"uid":"a","assets":"legacy"})"), "x/1.json", false);
    QVERIFY2(fromAssets, qPrintable(fromAssets.error()));
    QCOMPARE((*fromAssets)->assetIndex->id, QStringLiteral("legacy"));
    QVERIFY(!(*fromAssets)->assetIndex->known);
    const QJsonObject written = VersionFileJson::write(**fromAssets).object();
    QCOMPARE(written.value("assets").toString(), QStringLiteral("legacy"));
    QVERIFY(!written.contains("assetIndex"));
}

// Each row breaks a single member, and the message must lead to it from the outside in. For a
// library whose url is 5 that gives the file, 'libraries', the coordinate g:a:1, then 'url'.
void VersionFileJsonTest::errorsNameFileAndMember_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("libraries an object")
        << QByteArray(R"({"libraries":{}})") << "x/1.json: 'libraries': Value is not an array";
    QTest::newRow("library member") << QByteArray(R"({"libraries":[{"name":"g:a:1","url":5}]})")
                                    << "x/1.json: 'libraries': library g:a:1: 'url': Value is not a string";
    QTest::newRow("library without name") << QByteArray(R"({"mavenFiles":[{}]})")
                                          << "x/1.json contains a library that doesn't have a 'name' field";
    QTest::newRow("tweaker a number")
        << QByteArray(R"({"+tweakers":[1]})") << "x/1.json: '+tweakers': Value is not a string";
    QTest::newRow("agent argument") << QByteArray(R"({"+agents":[{"name":"g:a:1","argument":1}]})")
                                    << "x/1.json: '+agents': 'argument': Value is not a string";
    QTest::newRow("main class a number")
        << QByteArray(R"({"mainClass":1})") << "x/1.json: 'mainClass': Value is not a string";
    QTest::newRow("asset index a text")
        << QByteArray(R"({"assetIndex":"x"})") << "x/1.json: 'assetIndex' is not an object";
    QTest::newRow("download record")
        << QByteArray(R"({"downloads":{"client":{"sha1":"a","url":"u"}}})")
        << "x/1.json: 'downloads': 'client': 'size' is missing from its parent object";
    // 8.5 is a valid JSON number, so this row tests the check for whole numbers and not the one
    // for the type.
    QTest::newRow("java majors") << QByteArray(R"({"compatibleJavaMajors":[8.5]})")
                                 << "x/1.json: 'compatibleJavaMajors': Value is not an integer";
    QTest::newRow("main jar a list") << QByteArray(R"({"mainJar":[]})")
                                     << "x/1.json: 'mainJar' is not an object";
    QTest::newRow("volatile a text") << QByteArray(R"({"volatile":"yes"})")
                                     << "x/1.json: 'volatile' is not a bool";
    // The game version must be usable as a folder name. "../../x" contains path separators, and
    // the whole file is refused instead of the text being altered.
    QTest::newRow("game version leaves the folder")
        << QByteArray(R"({"id":"../../x"})")
        << "x/1.json: the game version 'id' ../../x cannot be a folder name: \"../../x\" holds a path "
           "separator or a NUL character";
    QTest::newRow("requires an object")
        << QByteArray(R"({"requires":{}})") << "x/1.json: 'requires' is not an array";
}

void VersionFileJsonTest::errorsNameFileAndMember()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    const QJsonDocument document = documentFrom(json);
    // Guards the table itself: a row with broken JSON would otherwise fail later with a misleading
    // message.
    QVERIFY(document.isObject());
    QJsonObject object = document.object();
    // Gives every row a legal uid, so that the member under test is the only thing wrong with the
    // document.
    object.insert("uid", "a");
    const auto file = VersionFileJson::read(QJsonDocument(object), "x/1.json", false);
    QVERIFY(!file);
    QCOMPARE(file.error(), error);
}

void VersionFileJsonTest::fixturesRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("game") << "net.minecraft.json";
    QTest::newRow("loader") << "org.example.loader.json";
    QTest::newRow("legacy jar mod") << "org.zephlor.jarmod.example.json";
}

// The second output is compared with the first, not with the fixture, because writing may change
// the form: legacy jar mods move to another key. The UUIDs made up for them must also survive the
// second read, or the two texts would differ.
void VersionFileJsonTest::fixturesRoundTrip()
{
    QFETCH(QString, name);
    const VersionFile::Ptr file = VersionFileJson::readFile(QFileInfo(fixture(name)));
    QVERIFY2(file->problems().isEmpty(), qPrintable(problemTexts(*file).join('\n')));
    const QJsonDocument written = VersionFileJson::write(*file);
    // What was written reads back to the same file.
    const auto again = VersionFileJson::read(written, "again.json", false);
    QVERIFY2(again, qPrintable(again.error()));
    QVERIFY((*again)->problems().isEmpty());
    QCOMPARE(compact(VersionFileJson::write(**again)), compact(written));
}

// Checks a full game file field by field, including the derived main jar, whose download must
// carry the client's address.
void VersionFileJsonTest::readsVanillaFixture()
{
    const VersionFile::Ptr file = VersionFileJson::readFile(QFileInfo(fixture("net.minecraft.json")));
    QVERIFY2(file->problems().isEmpty(), qPrintable(problemTexts(*file).join('\n')));
    QCOMPARE(file->uid, QStringLiteral("net.minecraft"));
    QCOMPARE(file->gameVersion, QStringLiteral("1.12.2"));
    QCOMPARE(file->order, 0); // a custom file's order is not read
    QCOMPARE(file->releaseTime, QDateTime(QDate(2017, 9, 18), QTime(8, 39, 46), Qt::UTC));
    QCOMPARE(file->assetIndex->id, QStringLiteral("1.12"));
    QVERIFY(file->assetIndex->known);
    QCOMPARE(file->compatibleJavaMajors, QList<qint32>{8});
    QCOMPARE(libraryNames(file->libraries),
             (QStringList{"com.mojang:patchy:1.1", "com.google.guava:guava:21.0",
                          "com.mojang:text2speech:1.10.3", "com.mojang:macos-only:1.0"}));
    QCOMPARE(file->mainJar->downloads->artifact->url,
             QStringLiteral("https://launcher.example/v1/objects/0f275bc1/client.jar"));

    const QJsonObject written = VersionFileJson::write(*file).object();
    // A UTC time is written with the offset "+00:00", not with "Z". The comparison is on the text,
    // so a change of format shows up here.
    QCOMPARE(written.value("releaseTime").toString(), QStringLiteral("2017-09-18T08:39:46+00:00"));
    QCOMPARE(written.value("assetIndex").toObject().value("totalSize").toInt(), 129336389);
    QVERIFY(!written.contains("order"));
}

// Covers the members that a loader file uses: tweakers, traits, agents, maven files, mods and
// conflicts. It has no main jar.
void VersionFileJsonTest::readsLoaderFixture()
{
    const VersionFile::Ptr file = VersionFileJson::readFile(QFileInfo(fixture("org.example.loader.json")));
    QVERIFY2(file->problems().isEmpty(), qPrintable(problemTexts(*file).join('\n')));
    QCOMPARE(file->tweakers, QStringList{"org.example.loader.Tweaker"});
    QCOMPARE(file->traits, (QSet<QString>{"noapplet", "texturepacks"}));
    QCOMPARE(file->agents.size(), 2);
    QCOMPARE(file->agents.at(0).argument, QStringLiteral("mode=client"));
    QVERIFY(file->agents.at(1).argument.isEmpty());
    QCOMPARE(libraryNames(file->mavenFiles), QStringList{"org.example:installer-data:1.0@zip"});
    QCOMPARE(file->mods.at(0)->displayName, QStringLiteral("Example API"));
    QCOMPARE(file->conflicts.size(), std::size_t(1));
    QVERIFY(!file->mainJar);

    const QJsonObject written = VersionFileJson::write(*file).object();
    // The traits are held in a QSet, which has no fixed iteration order, so the writer has to
    // settle one. The expected list is alphabetical, which keeps the output the same from one save
    // to the next.
    QCOMPARE(written.value("+traits").toArray(), (QJsonArray{"noapplet", "texturepacks"}));
    QCOMPARE(written.value("+agents").toArray().at(0).toObject().value("argument").toString(),
             QStringLiteral("mode=client"));
    // An agent without an argument is written without the key, not with an empty text.
    QVERIFY(!written.value("+agents").toArray().at(1).toObject().contains("argument"));
}

void VersionFileJsonTest::hostileFilesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("member"); // named in the message
    QTest::newRow("coordinate") << "hostile-coordinate.json"
                                << "org.example:..:..";
    QTest::newRow("file name") << "hostile-filename.json"
                               << "'ZLR-filename'";
    QTest::newRow("jar mod name") << "hostile-jarmod-name.json"
                                  << "jarmod whose 'name'";
}

// A refused file still yields an object, but one with a single problem, a uid taken from the file
// name, and none of the libraries, agents or jar mods. The message must hold the full path and the
// fragment from the table.
void VersionFileJsonTest::hostileFilesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, member);
    const QFileInfo info(fixture(name));
    const VersionFile::Ptr file = VersionFileJson::readFile(info);
    QCOMPARE(file->problems().size(), 1);
    const QString message = file->problems().first().description;
    QVERIFY2(message.contains(info.absoluteFilePath()) && message.contains(member), qPrintable(message));
    QVERIFY(file->libraries.isEmpty() && file->agents.isEmpty() && file->jarMods.isEmpty());
    QCOMPARE(file->uid, info.completeBaseName());
}

// Unlike the refused files above, this one is read in full and keeps its illegal uid word for
// word. Callers therefore have to look at the problems or at isValidUid() before using the uid as
// part of a path.
void VersionFileJsonTest::hostileUidIsReported()
{
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression("^The component's 'uid' contains illegal characters!"));
    const VersionFile::Ptr file = VersionFileJson::readFile(QFileInfo(fixture("hostile-uid.json")));
    QCOMPARE(file->uid, QStringLiteral("../../patches/net.minecraft"));
    QVERIFY(!VersionFile::isValidUid(file->uid));
    QCOMPARE(file->problemSeverity(), ProblemSeverity::Error);
    QCOMPARE(file->mainClass, QStringLiteral("org.example.Evil"));
}

void VersionFileJsonTest::unreadableFilesBecomeErrorFiles_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QByteArray() << "Unable to open the version file broken.json: ";
    // The third line is two spaces, then "name" in columns 3 to 8, a space in column 9 and the
    // next quote in column 10. That is where a colon was expected.
    QTest::newRow("syntax error on the third line") << QByteArray("{\n  \"uid\": \"a\",\n  \"name\" \"b\"\n}")
                                                    << "Unable to process the version file broken.json: "
                                                       "missing name separator at line 3 column 10.";
    QTest::newRow("libraries an object")
        << QByteArray(R"({"uid":"a","libraries":{}})") << "'libraries': Value is not an array";
}

// Missing files, syntax errors and wrong members all end the same way: one problem of severity
// Error, with uid and name taken from the file name. In the last row the content says "a", yet the
// uid is still "broken".
void VersionFileJsonTest::unreadableFilesBecomeErrorFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
    const QString path = dir.filePath("broken.json");
    // Null and empty byte arrays differ here: null means that no file is created, while an empty
    // one would create an empty file.
    if (!content.isNull())
        QVERIFY(TestFiles::write(path, content));
    const VersionFile::Ptr file = VersionFileJson::readFile(QFileInfo(path));
    QCOMPARE(file->uid, QStringLiteral("broken"));
    QCOMPARE(file->name, QStringLiteral("broken"));
    QCOMPARE(file->problems().size(), 1);
    QCOMPARE(file->problemSeverity(), ProblemSeverity::Error);
    // Only part of the message is compared, because the rest can hold the temporary path or the
    // system's own reason.
    QVERIFY2(file->problems().first().description.contains(message),
             qPrintable(file->problems().first().description));
}

// Saving over an existing file must replace its content completely and leave no helper file in the
// directory.
void VersionFileJsonTest::savesAtomically()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
    const QString path = dir.filePath("a.json");
    QVERIFY(TestFiles::write(path, "old"));
    const QJsonDocument document(QJsonObject{{"uid", "a"}, {"formatVersion", 1}});
    QVERIFY(VersionFileJson::saveFile(document, path));
    QCOMPARE(QJsonDocument::fromJson(TestFiles::read(path)), document);
    // A line break in the output shows that files are saved in indented form, not as the compact
    // text used for comparisons here.
    QVERIFY(TestFiles::read(path).contains('\n'));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.json"});

    // The parent folder is not created on demand: the save logs a warning and returns false.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Couldn't open .*missing/a.json for writing:"));
    QVERIFY(!VersionFileJson::saveFile(document, dir.filePath("missing/a.json")));
}

// Both texts exceed the limit of 16 set in the test, but at different moments. The long one is too
// big to wait in a write buffer, while the short one can stay there until the final flush, so the
// save has to check both steps for errors.
void VersionFileJsonTest::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<int>("size"); // of a text in the document
    QTest::newRow("fails while writing") << 64 * 1024;
    QTest::newRow("fails at the last flush") << 64;
}

// A full disk: the save fails and the patch keeps its old content.
void VersionFileJsonTest::failedSaveKeepsTheOldFile()
{
    QFETCH(int, size);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
    const QString path = dir.filePath("a.json");
    QVERIFY(TestFiles::write(path, "old"));
    const QJsonDocument document(QJsonObject{{"uid", "a"}, {"name", QString(size, 'n')}});
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Couldn't save .*a.json error: "));
    // Starts as true so that the check below can pass only if saveFile() itself returned false.
    bool saved = true;
    {
        // The inner block confines the limit to the save, so it is gone before the results are
        // checked.
        FileSizeLimit limit(16);
        saved = VersionFileJson::saveFile(document, path);
    }
    QVERIFY(!saved);
    QCOMPARE(TestFiles::read(path), QByteArray("old"));
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // also be found.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.json"});
}

// Generates main() with a QCoreApplication, so the tests need no display. The macro needs only the
// class definition, which is why a member function can still be defined after it.
QTEST_GUILESS_MAIN(VersionFileJsonTest)
// A named pipe among the patches of an instance is not waited on.
void VersionFileJsonTest::namedPipeBecomesAnErrorFile()
{
    // Opening a pipe for reading normally blocks until something opens it for writing. The file
    // type must therefore be checked before the open, or this test would hang instead of failing.
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
    const QString path = dir.filePath(QStringLiteral("patches/net.minecraft.json"));
    QVERIFY(TestFiles::makeNamedPipe(path));
    const VersionFile::Ptr file = VersionFileJson::readFile(QFileInfo(path));
    // Only the last suffix is cut from the file name, so "net.minecraft.json" gives
    // "net.minecraft" and not "net".
    QCOMPARE(file->uid, QStringLiteral("net.minecraft"));
    QCOMPARE(file->problemSeverity(), ProblemSeverity::Error);
    QCOMPARE(file->problems().size(), 1);
    QVERIFY2(file->problems().first().description.endsWith(QStringLiteral("it is no regular file.")),
             qPrintable(file->problems().first().description));
}

#include "VersionFileJsonTest.moc"
