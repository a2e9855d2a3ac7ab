/*
 * Checks how GameVersionJson turns the JSON of downloads, asset indexes, libraries and time stamps
 * into objects and back. The usual path is a round trip: text to QJsonObject, through a read
 * function, through the matching write function, and back to compact text that is compared byte
 * for byte. Malformed input has to come back as an error in the returned value, whereas a library
 * name that merely cannot be understood is noted in the ProblemContainer passed in and the library
 * is still returned.
 */
#include "meta/versionfile/GameVersionJson.h"

#include "meta/versionfile/ProblemContainer.h"

#include <QJsonDocument>
#include <QTest>
#include <QMap>
#include <QJsonObject>

namespace {

// Text that does not parse gives an empty object and no message, so a typing error in a row shows
// up as missing members.
QJsonObject objectFrom(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// QJsonObject keeps its keys sorted and the compact form has no spaces. Expected texts therefore
// need their keys in alphabetical order, such as path, sha1, size, url, or the byte comparison
// fails on equal content.
QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

class GameVersionJsonTest : public QObject {
    Q_OBJECT

private slots:
    void readsDownloadInfo_data();
    void readsDownloadInfo();
    void assetIndexRoundTrip();
    void assetIndexFromId_data();
    void assetIndexFromId();
    void refusesMalformedLibraries_data();
    void refusesMalformedLibraries();
    void libraryRoundTrip_data();
    void libraryRoundTrip();
    void brokenNameIsAProblemNotAnError();
    void skipsNativesThatAreNoText();
    void lookingUpMissingClassifierChangesNothing();
    void timeStamps_data();
    void timeStamps();
};

// The path may be left out, but must be a text if it is there. Checksum and size have to be
// present, and the size must be a whole number: 3 passes, 1.5 does not.
void GameVersionJsonTest::readsDownloadInfo_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error"); // empty: reads and writes back unchanged
    QTest::newRow("without path") << QByteArray(R"({"sha1":"ab","size":3,"url":"https://a.example/x"})")
                                  << "";
    QTest::newRow("with path")
        << QByteArray(R"({"path":"g/a.jar","sha1":"ab","size":3,"url":"https://a.example/x"})") << "";
    QTest::newRow("no size") << QByteArray(R"({"sha1":"ab","url":"u"})")
                             << "'size' is missing from its parent object";
    QTest::newRow("fractional size") << QByteArray(R"({"sha1":"ab","size":1.5,"url":"u"})")
                                     << "'size' is not an integer";
    QTest::newRow("path a number") << QByteArray(R"({"path":1,"sha1":"ab","size":1,"url":"u"})")
                                   << "Value is not a string";
    QTest::newRow("no checksum") << QByteArray(R"({"size":1,"url":"u"})")
                                 << "'sha1' is missing from its parent object";
    QTest::newRow("address a number")
        << QByteArray(R"({"sha1":"ab","size":1,"url":2})") << "'url' is not a string";
}

void GameVersionJsonTest::readsDownloadInfo()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    const auto info = GameVersionJson::readDownloadInfo(objectFrom(json));
    // The error column decides which way the row has to go; the result is then looked into on the
    // matching side alone.
    QCOMPARE(info.has_value(), error.isEmpty());
    if (info)
        QCOMPARE(compact(GameVersionJson::writeDownloadInfo(**info)), json);
    else
        QVERIFY2(info.error().endsWith(error), qPrintable(info.error()));
}

void GameVersionJsonTest::assetIndexRoundTrip()
{
    const QByteArray json =
        R"({"id":"17","sha1":"ab","size":5,"totalSize":900,"url":"https://a.example/17.json"})";
    const auto info = GameVersionJson::readAssetIndex(objectFrom(json));
    QVERIFY2(info, qPrintable(info.error()));
    // An index read from a section has its size and checksum from there and counts as known,
    // unlike one made by MojangAssetIndexInfo::fromId.
    QVERIFY((*info)->known);
    QCOMPARE(compact(GameVersionJson::writeAssetIndex(**info)), json);

    // The id is required as well. The message is compared whole here, so nothing may be put in
    // front of it.
    const auto noId =
        GameVersionJson::readAssetIndex(objectFrom(R"({"sha1":"ab","size":5,"totalSize":9,"url":"u"})"));
    QVERIFY(!noId);
    QCOMPARE(noId.error(), QStringLiteral("'id' is missing from its parent object"));
}

// The exact id "legacy" has an address of its own. Other ids are put into a common pattern, so
// "1.7.10" ends in indexes/1.7.10.json, and "Legacy" with a capital letter follows that pattern
// too.
void GameVersionJsonTest::assetIndexFromId_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("url");
    QTest::newRow("legacy") << "legacy"
                            << "https://piston-meta.mojang.com/mc/assets/legacy/"
                               "c0fd82e8ce9fbc93119e40d96d5a4e62cfa3f729/legacy.json";
    QTest::newRow("other") << "1.7.10"
                           << "https://s3.amazonaws.com/Minecraft.Download/indexes/1.7.10.json";
    QTest::newRow("case matters") << "Legacy"
                                  << "https://s3.amazonaws.com/Minecraft.Download/indexes/Legacy.json";
}

void GameVersionJsonTest::assetIndexFromId()
{
    QFETCH(QString, id);
    QFETCH(QString, url);
    const auto info = MojangAssetIndexInfo::fromId(id);
    QCOMPARE(info->id, id);
    QCOMPARE(info->url, url);
    // An id says nothing about size or checksum. They stay zero and empty, and known is false so
    // that users of the index can tell these from real values.
    QVERIFY(!info->known);
    QCOMPARE(info->size, 0);
    QCOMPARE(info->totalSize, 0);
    QVERIFY(info->sha1.isEmpty());
}

// Each row breaks one member and leaves the rest valid, so the message has to come from that
// member. The expected part names the section where there is one, which helps to find the spot in
// a long file.
void GameVersionJsonTest::refusesMalformedLibraries_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error"); // contained in the message
    QTest::newRow("no name") << QByteArray(R"({"url":"https://a.example/"})")
                             << "v.json contains a library that doesn't have a 'name' field";
    QTest::newRow("address a number")
        << QByteArray(R"({"name":"g:a:1","url":5})") << "'url': Value is not a string";
    // A missing "exclude" is reported as a value that is not an array, under the name of the
    // section around it.
    QTest::newRow("extract without exclude")
        << QByteArray(R"({"name":"g:a:1","extract":{}})") << "'extract': Value is not an array";
    QTest::newRow("exclude of numbers")
        << QByteArray(R"({"name":"g:a:1","extract":{"exclude":[1]}})") << "Value is not a string";
    QTest::newRow("natives an array")
        << QByteArray(R"({"name":"g:a:1","natives":[]})") << "'natives': Value is not an object";
    QTest::newRow("rules an object") << QByteArray(R"({"name":"g:a:1","rules":{}})")
                                     << "'rules': Value is not an array";
    QTest::newRow("rule a text") << QByteArray(R"({"name":"g:a:1","rules":["allow"]})")
                                 << "Value is not an object";
    QTest::newRow("downloads an array")
        << QByteArray(R"({"name":"g:a:1","downloads":[]})") << "'downloads': Value is not an object";
    QTest::newRow("artifact a text") << QByteArray(R"({"name":"g:a:1","downloads":{"artifact":"x"}})")
                                     << "'artifact' is not an object";
    QTest::newRow("classifier a text")
        << QByteArray(R"({"name":"g:a:1","downloads":{"classifiers":{"n":"x"}}})")
        << "Value is not an object";
    // Parts of a library name become folders and file names, as in g/a/1/a-1.jar for g:a:1. A part
    // such as ".." or one holding a separator would lead out of the library folder, so the library
    // is refused outright and not just noted as a problem. Native classifiers end up in the file
    // name as well, hence the same rule in the last row.
    QTest::newRow("name leaves the folder")
        << QByteArray(R"({"name":"g:..:1"})") << "v.json contains a library whose name g:..:1";
    QTest::newRow("name with separator")
        << QByteArray(R"({"name":"g:a:1/../../../x"})") << "v.json contains a library whose name";
    QTest::newRow("classifier leaves the folder")
        << QByteArray(R"({"name":"g:a:1","natives":{"windows":"../../../x"}})")
        << "v.json contains a library g:a:1 whose native classifier for windows";
}

void GameVersionJsonTest::refusesMalformedLibraries()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    ProblemContainer problems;
    const auto library = GameVersionJson::readLibrary(problems, objectFrom(json), QStringLiteral("v.json"));
    // Must come before the error is read, as a result that holds a library has no error to show.
    QVERIFY(!library);
    QVERIFY2(library.error().contains(error), qPrintable(library.error()));
}

// The second column differs from the first where the writer leaves something out.
void GameVersionJsonTest::libraryRoundTrip_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("written");
    // Uses each section once. The "@zip" in the name has to survive, which shows that the
    // extension is written back and not lost when the name is taken apart.
    const QByteArray full =
        R"({"downloads":{"artifact":{"path":"g/a/1/a-1.jar","sha1":"ab","size":1,"url":"https://a.example/a.jar"},)"
        R"("classifiers":{"natives-linux":{"sha1":"cd","size":2,"url":"https://a.example/n.jar"}}},)"
        R"("extract":{"exclude":["META-INF/"]},"name":"g:a:1@zip","natives":{"linux":"natives-linux"},)"
        R"("rules":[{"action":"allow","os":{"name":"linux"}}],"url":"https://repo.example/"})";
    QTest::newRow("everything") << full << full;
    // An empty list of rules restricts nothing, so the written form drops it.
    QTest::newRow("empty rules not written")
        << QByteArray(R"({"name":"g:a:1","rules":[]})") << QByteArray(R"({"name":"g:a:1"})");
    // Excludes concern the unpacking of natives. Without a "natives" section they are not written,
    // even though the input had them.
    QTest::newRow("extract of no native dropped")
        << QByteArray(R"({"extract":{"exclude":["META-INF/"]},"name":"g:a:1"})")
        << QByteArray(R"({"name":"g:a:1"})");
}

void GameVersionJsonTest::libraryRoundTrip()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, written);
    ProblemContainer problems;
    const auto library = GameVersionJson::readLibrary(problems, objectFrom(json), QStringLiteral("v.json"));
    QVERIFY2(library, qPrintable(library.error()));
    QCOMPARE(compact(GameVersionJson::writeLibrary(**library)), written);
    // A clean read must not leave notes behind either; a library can be returned and still have
    // raised a problem.
    QCOMPARE(problems.problemSeverity(), ProblemSeverity::None);
}

// "a:b" has no version part. One such library must not make the whole version file unreadable, so
// the reader records an error-level problem and returns the library.
void GameVersionJsonTest::brokenNameIsAProblemNotAnError()
{
    ProblemContainer problems;
    const auto library = GameVersionJson::readLibrary(problems, objectFrom(R"({"name":"a:b"})"), "v.json");
    QVERIFY2(library, qPrintable(library.error()));
    QCOMPARE(problems.problems(),
             (QList<PatchProblem>{
                 {ProblemSeverity::Error, "Library a:b name is broken and cannot be processed."}}));
    // The original text is kept and written back as it was, so saving a file does not change a
    // name that could not be understood.
    QCOMPARE(compact(GameVersionJson::writeLibrary(**library)), QByteArray(R"({"name":"a:b"})"));
}

void GameVersionJsonTest::skipsNativesThatAreNoText()
{
    ProblemContainer problems;
    // Has to be set before the call that logs. It also makes the test fail if the warning does not
    // come.
    QTest::ignoreMessage(QtWarningMsg, "v.json contains an invalid native (skipping)");
    const auto library = GameVersionJson::readLibrary(
        problems, objectFrom(R"({"name":"g:a:1","natives":{"windows":"natives-windows","linux":3}})"),
        "v.json");
    QVERIFY2(library, qPrintable(library.error()));
    // Just the entry with the number is gone; its valid neighbour stays.
    QCOMPARE((*library)->nativeClassifiers, (QMap<QString, QString>{{"windows", "natives-windows"}}));
}

// "natives-windows" is named under "natives" but has no download. Looking it up has to give
// nothing and leave the map of classifiers alone: an indexing lookup on a QMap that is not const
// would insert an empty entry.
void GameVersionJsonTest::lookingUpMissingClassifierChangesNothing()
{
    const QByteArray json =
        R"({"downloads":{"classifiers":{"natives-linux":{"sha1":"cd","size":2,"url":"u"}}},)"
        R"("name":"g:a:1","natives":{"linux":"natives-linux","windows":"natives-windows"}})";
    ProblemContainer problems;
    const auto library = GameVersionJson::readLibrary(problems, objectFrom(json), "v.json");
    QVERIFY2(library, qPrintable(library.error()));
    QVERIFY(!(*library)->downloads->downloadFor(QStringLiteral("natives-windows")));
    // A null classifier is looked up as well and must find nothing.
    QVERIFY(!(*library)->downloads->downloadFor(QString()));
    // An entry inserted by one of the lookups would appear here as an additional classifier in the
    // written text.
    QCOMPARE(compact(GameVersionJson::writeLibrary(**library)), json);
}

// The offset is part of what is kept. 15:08:56+02:00 must not come back as 13:08:56 in UTC or as
// local time, although these name the same moment. UTC is the one row whose text changes, from "Z"
// to "+00:00".
void GameVersionJsonTest::timeStamps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written"); // null: no time
    QTest::newRow("positive offset") << "2013-06-25T15:08:56+02:00"
                                     << "2013-06-25T15:08:56+02:00";
    QTest::newRow("negative offset") << "2009-05-16T11:48:00-05:30"
                                     << "2009-05-16T11:48:00-05:30";
    QTest::newRow("utc") << "2021-01-01T00:00:00Z"
                         << "2021-01-01T00:00:00+00:00";
    // The expected text is a null QString and not an empty one, because the test tells the two
    // kinds of row apart with isNull().
    QTest::newRow("empty") << "" << QString();
    QTest::newRow("not a time") << "yesterday" << QString();
}

void GameVersionJsonTest::timeStamps()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    const QDateTime time = GameVersionJson::timeFromText(text);
    // Text that is no time has to give a null QDateTime; there is then nothing to write, so the
    // second comparison is skipped.
    QCOMPARE(time.isNull(), written.isNull());
    if (!time.isNull())
        QCOMPARE(GameVersionJson::timeToText(time), written);
}

QTEST_GUILESS_MAIN(GameVersionJsonTest)
#include "GameVersionJsonTest.moc"
