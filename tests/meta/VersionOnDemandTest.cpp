/*
 * Feeds version documents to Meta::readVersionOnDemand and compares the outcome with what the JSON
 * document readers make of the same bytes. One table holds documents the reader has to take: both
 * results are flattened into lists of texts by versionRecords() and compared entry by entry. The
 * other table holds documents it has to give up: the test first checks the refusal, then sends the
 * bytes through a ParsingValidator that has the reader installed and compares the error or the
 * number of problems at the end. Most rows are built with document(), so that a row shows just the
 * members it is about.
 */
#include "meta/VersionOnDemand.h"

#include "meta/ParsingValidator.h"
#include "meta/Version.h"
#include "meta/versionfile/VersionFileJson.h"
#include "tests/meta/MetaDocuments.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QTest>

// The on-demand reader of version documents must give every document it takes the records the
// JSON document readers give it, and leave every document those refuse, or read into problems,
// to them, so that their messages and problems stay.
namespace {

// What the writer leaves out of a library: the flags of the sections read and the excludes of
// a library without natives.
QString libraryExtras(const Library::Ptr &library)
{
    // A version file without a main jar passes null here. The fixed text keeps its place in the
    // records, so a main jar found by one reader alone shows up as a difference.
    if (!library)
        return QStringLiteral("none");
    // The flags become "0" or "1". The last one is 1 when there is an artifact whose path is null;
    // a path that is present but empty gives 0, and so does a missing artifact. This tells
    // "path":"" apart from no path, which a comparison of the texts alone would treat as equal.
    return QStringList{library->name.toText(), QString::number(library->hasExtractSection),
                       QString::number(library->hasRulesSection), library->extractExcludes.join(QLatin1Char(';')),
                       QString::number(library->downloads && library->downloads->artifact &&
                                       library->downloads->artifact->path.isNull())}
        .join(QLatin1Char('|'));
}

// Everything the rest of the program reads of a parsed version and its version file.
QStringList versionRecords(const Meta::Version &version)
{
    QStringList records{version.uid(),
                        version.version(),
                        version.type(),
                        QString::number(version.rawTime()),
                        QString::number(version.isRecommended()),
                        QString::number(version.isVolatile()),
                        version.expectedSha256(),
                        MetaDocuments::requirementsText(version.requiredSet()),
                        MetaDocuments::requirementsText(version.conflictSet())};
    // A version may carry no file. The list then ends after the nine values above, so a file
    // present on one side alone makes the lists differ in length.
    const VersionFile::Ptr file = version.data();
    if (!file)
        return records;
    // The writer's JSON covers the bulk of the file in one text; the entries after it add what
    // does not show up there.
    records.append(QString::fromUtf8(VersionFileJson::write(*file).toJson(QJsonDocument::Compact)));
    records.append(QStringLiteral("order %1, %2 problems").arg(file->order).arg(file->problems().size()));
    // The runtimes are kept as raw JSON objects, so they are compared as one compact array, which
    // also fixes their order.
    QJsonArray runtimes;
    for (const QJsonObject &runtime : file->runtimes)
        runtimes.append(runtime);
    records.append(QString::fromUtf8(QJsonDocument(runtimes).toJson(QJsonDocument::Compact)));
    // Pointers to the lists keep the loop from copying them. The order of the four lists is part
    // of the records, so a library put into the wrong list is noticed if its extras differ.
    for (const auto *list : {&file->libraries, &file->mavenFiles, &file->jarMods, &file->mods}) {
        for (const Library::Ptr &library : *list)
            records.append(libraryExtras(library));
    }
    for (const AgentEntry &agent : file->agents)
        records.append(libraryExtras(agent.library));
    records.append(libraryExtras(file->mainJar));
    // An index made from an id alone and one read from a section can share id and address; the
    // known flag separates them.
    if (file->assetIndex)
        records.append(file->assetIndex->id + QLatin1Char('|') + file->assetIndex->url + QLatin1Char('|') +
                       QString::number(file->assetIndex->known));
    return records;
}

// Gives an empty array when the file cannot be opened. taken() refuses empty input, so a missing
// data file fails the test there instead of comparing two failures.
QByteArray dataFile(const QString &name)
{
    QFile file(QFINDTESTDATA(QStringLiteral("versionfile/data/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A version document around the given members.
QByteArray document(const QByteArray &members)
{
    // The head holds format version, uid, version and release time, and is left open so that the
    // members can follow. The comma is added just when there are members, since "05Z\",}" would be
    // broken JSON.
    return R"({"formatVersion":1,"uid":"org.example.a","version":"1.0","releaseTime":"2020-01-02T03:04:05Z")" +
           (members.isEmpty() ? QByteArray() : QByteArray(",") + members) + '}';
}

// The document as a download reads it: the reader, and the JSON document readers where it gives
// the document up; the error those give, if any.
Expected<std::shared_ptr<Meta::BaseEntity>> readAsDownload(const QByteArray &bytes, bool withReader)
{
    const Meta::Version version(QStringLiteral("org.example.a"), QStringLiteral("1.0"));
    // Without the reader the validator gets a null one and has to use the document parser, which
    // gives the reference result. With it, the reader gets the first try.
    Meta::ParsingValidator validator(version.documentParser(), withReader ? version.documentReader() : nullptr,
                                     QStringLiteral("org.example.a/1.0.json"));
    // The order is that of a download: init, then the bytes, then validate. The document is taken
    // after validate has succeeded, as that is where errors come out.
    validator.init();
    validator.write(bytes);
    if (auto valid = validator.validate(); !valid)
        return Unexpected(valid.error());
    return validator.takeDocument();
}

} // namespace

// Qt Test runs the private slots as tests and calls the slot with the same name and "_data" first
// to fill the table; each row is then one run of the test.
class VersionOnDemandTest : public QObject {
    Q_OBJECT

private slots:
    void taken_data();
    void taken();
    void leftToDocumentReader_data();
    void leftToDocumentReader();
};

void VersionOnDemandTest::taken_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("game version") << dataFile(QStringLiteral("net.minecraft.json"));
    QTest::newRow("loader") << dataFile(QStringLiteral("org.example.loader.json"));
    // Covers spellings and mixtures that compete with each other: the second library has both
    // spellings of the absolute address, and "mcVersion" 1.7.10 stands beside a requirement on
    // net.minecraft 1.8. Which value wins is not written down here, just that both readers agree.
    // 21.0 is a whole number written as a fraction, and launcher version 14 is accepted where 19
    // in the other table ends as a problem.
    QTest::newRow("family keys") << document(
        R"("name":"A","type":"snapshot","recommended":true,"volatile":true,"sha256":"ab","order":7,)"
        R"("+libraries":[{"name":"a:b:1","ZLR-hint":"local","ZLR-absulute_url":"https://old.example/b.jar",)"
        R"("ZLR-md5":"00ff","ZLR-filename":"b.jar","ZLR-displayname":"B"},)"
        R"({"name":"a:c:1","ZLR-absoluteUrl":"https://new.example/c.jar","ZLR-absulute_url":"https://old.example/c.jar"}],)"
        R"("jarMods":[{"name":"a:jar:1","ZLR-hint":"local"}],"mcVersion":"1.7.10",)"
        R"("requires":[{"uid":"net.minecraft","equals":"1.8"},{"uid":"x","suggests":"2"}],)"
        R"("conflicts":[{"uid":"y"}],"mainJar":{"name":"a:main:1","url":"https://maven.example/"},)"
        R"("minimumLauncherVersion":14,"compatibleJavaMajors":[17,21.0],"appletClass":"a.Applet")");
    // Sections that are present but empty, rules with an unknown action or a wrong type, and an
    // empty artifact path. The client size 99999999999 does not fit into 32 bits, so a narrower
    // integer on either side would show. The client download also belongs to "id": without it the
    // same id ends as a problem in the other table.
    QTest::newRow("sections as they come") << document(
        R"("libraries":[{"name":"a:n:1","natives":{"linux":"natives-linux"},"extract":{"exclude":[],"other":1},)"
        R"("rules":[{"action":"allow"},{"action":"disallow","os":{"name":"osx","version":"^10\\.5","arch":"x86"}},)"
        R"({"action":"maybe","os":{"version":"1"}},{"action":3,"os":"linux"},{}],)"
        R"("downloads":{"artifact":{"path":"","sha1":"","size":1.0,"url":"u"},"classifiers":{},"more":null}},)"
        R"({"name":"a:m:1","downloads":{}}],"assets":"legacy","id":"1.5.2",)"
        R"("downloads":{"client":{"sha1":"s","size":99999999999,"url":"https://x.example/c.jar"}})");
    // Wrong types that are tolerated, unlike "volatile":1, which is an error. The unknown member
    // is nested so that skipping it has to find its exact end; "fileId" follows to show that
    // reading goes on in the right place.
    QTest::newRow("lenient values") << document(
        R"("name":3,"recommended":"yes","sha256":[1],"time":5,"mcVersion":null,"runtimes":[{"name":"jre",)"
        R"("major":17,"nested":{"a":[1,2]}},7,{}],"unknown":{"deep":[{"x":null},true,-1e3]},"fileId":"x")");
    QTest::newRow("runtimes no array") << document(R"("runtimes":{"a":1})");
    QTest::newRow("escaped keys and texts")
        << QByteArray(R"({"formatVersion":0,"\u0075id":"org.example.a","version":"\u00fc","releaseTime":)"
                      R"("2020-01-02T03:04:05+02:00","mainClass":"a\nb\u00e9","libraries":[{"n\u0061me":"a:b:1"}]})");
}

void VersionOnDemandTest::taken()
{
    QFETCH(QByteArray, json);
    QVERIFY(!json.isEmpty());
    // Read from a buffer with no room behind the text, and from one with room, which is not copied.
    QByteArray padded = json;
    // Reserving gives this array a larger buffer of its own. The copies in the loop's list share
    // their buffers, so the spare room is still there when the reader sees it.
    padded.reserve(json.size() + 128);
    for (const QByteArray &bytes : {json, padded}) {
        // Called directly and not through the validator, which would hide a refusal by falling
        // back to the document parser.
        const auto read = Meta::readVersionOnDemand(bytes);
        QVERIFY(read);
        const auto parsed = readAsDownload(bytes, false);
        QVERIFY2(parsed, qPrintable(parsed.error()));
        // The cast is unchecked and relies on the parser having come from a Version in
        // readAsDownload().
        QCOMPARE(versionRecords(*read), versionRecords(static_cast<const Meta::Version &>(**parsed)));
    }
}

void VersionOnDemandTest::leftToDocumentReader_data()
{
    QTest::addColumn<QByteArray>("json");
    // What a download of the document ends with: its error, or how many problems its file has.
    QTest::addColumn<QString>("outcome");
    // The validator was given this name and puts it before the error. Several messages name the
    // file again themselves, which is why it appears twice in those rows.
    const QString file = QStringLiteral("org.example.a/1.0.json: ");
    QTest::newRow("no format version")
        << QByteArray(R"({"uid":"org.example.a","version":"1.0","releaseTime":"2020-01-02T03:04:05Z"})")
        << file + QStringLiteral("format version is missing");
    QTest::newRow("no release time") << QByteArray(R"({"formatVersion":1,"uid":"org.example.a","version":"1.0"})")
                                     << file + QStringLiteral("'releaseTime' is missing from its parent object");
    QTest::newRow("library without name")
        << document(R"("libraries":[{"url":"https://maven.example/"}])")
        << file + QStringLiteral("org.example.a/1.0.json contains a library that doesn't have a 'name' field");
    QTest::newRow("download size no number")
        << document(R"("libraries":[{"name":"a:b:1","downloads":{"artifact":{"sha1":"s","url":"u","size":"1"}}}])")
        << file + QStringLiteral("org.example.a/1.0.json: 'libraries': library a:b:1: 'size' is not a double");
    QTest::newRow("native classifier leaves its folder")
        << document(R"("libraries":[{"name":"a:b:1","natives":{"linux":"../x"}}])")
        << file + QStringLiteral("org.example.a/1.0.json contains a library a:b:1 whose native classifier for linux "
                                 "cannot be a file name: \"../x\" holds a path separator or a NUL character");
    QTest::newRow("volatile no bool") << document(R"("volatile":1)")
                                      << file + QStringLiteral("org.example.a/1.0.json: 'volatile' is not a bool");
    // The text is 41 bytes long, so offset 41 is its end, where the closing brace is missing.
    QTest::newRow("broken JSON") << QByteArray(R"({"formatVersion":1,"uid":"org.example.a",)")
                                 << file + QStringLiteral("Error parsing JSON at: 41 reason: unterminated object");
    QTest::newRow("both library lists") << document(R"("libraries":[],"+libraries":[])") << QStringLiteral("1 problems");
    QTest::newRow("launcher version too new") << document(R"("minimumLauncherVersion":19)")
                                              << QStringLiteral("1 problems");
    QTest::newRow("main jar without client download") << document(R"("id":"1.5.2")") << QStringLiteral("1 problems");
    QTest::newRow("broken library name") << document(R"("libraries":[{"name":"nothing"}])")
                                         << QStringLiteral("1 problems");
    QTest::newRow("unsupported key") << document(R"("tweakers":[])") << QStringLiteral("1 problems");
    // This row and the next two end without problems, yet the reader still has to leave them
    // alone: giving up is no sign that a document is bad.
    QTest::newRow("old jar mods") << document(R"("+jarMods":[{"name":"mod.jar"}])") << QStringLiteral("0 problems");
    QTest::newRow("key twice") << document(R"("mainClass":"a","mainClass":"b")") << QStringLiteral("0 problems");
    QTest::newRow("native no text") << document(R"("libraries":[{"name":"a:b:1","natives":{"linux":1}}])")
                                    << QStringLiteral("0 problems");
    // The empty document is 94 bytes long. The space at offset 94 is allowed, so the error points
    // at the "x" at offset 95.
    QTest::newRow("garbage at the end")
        << document({}) + " x" << file + QStringLiteral("Error parsing JSON at: 95 reason: garbage at the end of the document");
}

void VersionOnDemandTest::leftToDocumentReader()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, outcome);
    // Checked on its own first, because the outcome below would be the same if the reader took the
    // document and happened to agree.
    QVERIFY(!Meta::readVersionOnDemand(json));
    const auto read = readAsDownload(json, true);
    const auto version = read ? std::static_pointer_cast<Meta::Version>(*read) : nullptr;
    // Folds success and failure into one text, so that a row needs a single expected column and a
    // failure shows the real message.
    QCOMPARE(read ? QStringLiteral("%1 problems").arg(version->data()->problems().size()) : read.error(), outcome);
}

QTEST_GUILESS_MAIN(VersionOnDemandTest)
#include "VersionOnDemandTest.moc"
