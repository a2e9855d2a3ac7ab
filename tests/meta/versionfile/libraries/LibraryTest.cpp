/*
 * Exercises a library entry from its JSON through choosing files for a platform to downloading
 * them and finding them again at launch. applicableFiles() turns a library into requests and also
 * reports missing local files and refused addresses, while collectFiles() gives the paths the
 * launch uses; both have to agree on the same place on disk. Every test gets a fresh data folder,
 * cache, service set and HTTP server, built by init() and torn down by cleanup(). Requests do
 * nothing until they are started, so tests that only look at addresses stay off the network.
 */
#include "meta/versionfile/libraries/Library.h"

#include "core/BuildInfo.h"
#include "meta/versionfile/ProblemContainer.h"
#include "meta/versionfile/VersionFileJson.h"
#include "net/cache/HttpMetaCache.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestHttpServer.h"
#include "tests/common/TestServices.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

namespace {

// Goes through the same reader as a version file does. A refused entry comes back as null and the
// collected problems are dropped, so callers have to check the pointer before using it.
Library::Ptr libraryFrom(const QByteArray &json)
{
    ProblemContainer problems;
    const auto library = VersionFileJson::readLibrary(problems, QJsonDocument::fromJson(json).object(),
                                                      QStringLiteral("test.json"));
    return library ? *library : nullptr;
}

// The fields are word size, Java architecture and system name. The tests pass the platform
// explicitly, so the results do not depend on the machine that runs them.
const LaunchPlatform windows64{"64", "amd64", "windows"};

} // namespace

// Owns the whole environment of a test. The services keep plain pointers to the network manager
// and the cache, which therefore live in members here and have to be there for as long as requests
// run.
class LibraryTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void picksNativeClassifier_data();
    void picksNativeClassifier();
    void launchCopyDropsReaderFlagsAndDisplayName();
    void collectsLaunchFiles_data();
    void collectsLaunchFiles();
    void leavesOutPathsThatLeaveTheirFolder();
    void requestsDownloads_data();
    void requestsDownloads();
    void downloadedLibraryIsFoundAtLaunch_data();
    void downloadedLibraryIsFoundAtLaunch();
    void wrongChecksumFailsTheDownload();
    void checksMd5WhenNoSha1IsKnown_data();
    void checksMd5WhenNoSha1IsKnown();
    void bodyPastTheDeclaredSizeIsStopped();
    void alwaysStaleIsFetchedEvenWhenCached();
    void localLibraryIsNeverDownloaded();

private:
    // Runs the library's one request to its end; false when it failed.
    bool download(const Library &library, const LaunchPlatform &platform);
    // "g:a:1", whose artifact is the 8 bytes "original" at "/a.jar" of the server.
    Library::Ptr originalArtifactLibrary() const;

    // Declared first and reset last, because the cache file and the libraries folder lie inside
    // it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The working directory belongs to the whole process, so it is remembered here and put back
    // after each test.
    QString m_previousCurrent;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<HttpMetaCache> m_cache;
    std::unique_ptr<TestHttpServer> m_server;
};

// QtTest calls this before every test function and again for every data row, so no row sees
// downloads or cache entries left by another.
void LibraryTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
    // Libraries live in "libraries" of the data folder, the working directory of a run.
    m_previousCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_network = std::make_unique<QNetworkAccessManager>();
    m_services = std::make_unique<TestServices>();
    m_services->networkManager = m_network.get();
    m_cache = std::make_unique<HttpMetaCache>(m_dir->filePath(QStringLiteral("metacache")));
    // The base has to be the same folder that collectFiles() finds from the working directory;
    // otherwise a download would land where the launch does not look.
    m_cache->registerBase(QStringLiteral("libraries"), m_dir->filePath(QStringLiteral("libraries")));
    // The folder was only just created, so there is no metacache file yet and the cache starts
    // without entries.
    m_cache->loadFile();
    m_services->cache = m_cache.get();
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY2(m_server->isListening(), qPrintable(m_server->errorString()));
}

void LibraryTest::cleanup()
{
    // Teardown runs in the reverse of the order in which the members are declared, and the folder
    // goes last.
    m_server.reset();
    m_cache.reset();
    m_services.reset();
    m_network.reset();
    // Has to come before the folder is removed, or the process would be left in a directory that
    // no longer exists.
    QDir::setCurrent(m_previousCurrent);
    m_dir.reset();
}

void LibraryTest::picksNativeClassifier_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<LaunchPlatform>("platform");
    QTest::addColumn<QString>("classifier"); // null: none
    QTest::addColumn<bool>("applicable");
    QTest::addColumn<QString>("fileName");

    // A natives key follows the same matching as a rule's system name: "windows" serves amd64 and
    // x86, but aarch64 needs "windows-arm64".
    const QByteArray windowsOnly =
        R"({"name":"org.lwjgl:lwjgl:3.3.1","natives":{"windows":"natives-windows"}})";
    const QByteArray withArm = R"({"name":"org.lwjgl:lwjgl:3.3.1",
        "natives":{"windows":"natives-windows","windows-arm64":"natives-windows-arm64"}})";
    const QByteArray linuxOnly = R"({"name":"org.lwjgl:lwjgl:3.3.1","natives":{"linux":"natives-linux"}})";
    const QByteArray plainForLinux = R"({"name":"g:a:1","rules":[{"action":"allow","os":{"name":"linux"}}]})";

    QTest::newRow("windows, amd64") << windowsOnly << windows64 << "natives-windows" << true
                                    << "lwjgl-3.3.1-natives-windows.jar";
    QTest::newRow("windows, x86") << windowsOnly << LaunchPlatform{"32", "x86", "windows"}
                                  << "natives-windows" << true << "lwjgl-3.3.1-natives-windows.jar";
    // No key fits, so the classifier is null and the library does not apply. The file name still
    // gets built, with INVALID in place of the classifier.
    QTest::newRow("windows, aarch64") << windowsOnly << LaunchPlatform{"64", "aarch64", "windows"}
                                      << QString() << false << "lwjgl-3.3.1-INVALID.jar";
    QTest::newRow("windows-arm64, aarch64")
        << withArm << LaunchPlatform{"64", "aarch64", "windows"} << "natives-windows-arm64" << true
        << "lwjgl-3.3.1-natives-windows-arm64.jar";
    QTest::newRow("linux natives on linux") << linuxOnly << LaunchPlatform{"64", "amd64", "linux"}
                                            << "natives-linux" << true << "lwjgl-3.3.1-natives-linux.jar";
    QTest::newRow("windows natives on linux") << windowsOnly << LaunchPlatform{"64", "amd64", "linux"}
                                              << QString() << false << "lwjgl-3.3.1-INVALID.jar";
    // Without natives the classifier is always null and says nothing about applicability, which
    // then rests on the rules alone. The file name does not depend on the rules either.
    QTest::newRow("not native, rules say no")
        << plainForLinux << windows64 << QString() << false << "a-1.jar";
    QTest::newRow("not native, rules say yes")
        << plainForLinux << LaunchPlatform{"64", "amd64", "linux"} << QString() << true << "a-1.jar";
}

void LibraryTest::picksNativeClassifier()
{
    QFETCH(QByteArray, json);
    QFETCH(LaunchPlatform, platform);
    QFETCH(QString, classifier);
    QFETCH(bool, applicable);
    QFETCH(QString, fileName);
    const Library::Ptr library = libraryFrom(json);
    QVERIFY(library);
    QCOMPARE(library->nativeClassifierFor(platform), classifier);
    // QString compares null and empty as equal, so the line before cannot tell them apart. Null is
    // what means "no classifier", hence the separate check.
    QCOMPARE(library->nativeClassifierFor(platform).isNull(), classifier.isNull());
    QCOMPARE(library->isApplicable(platform), applicable);
    QCOMPARE(library->storageFileName(platform), fileName);
}

void LibraryTest::launchCopyDropsReaderFlagsAndDisplayName()
{
    // Sets nearly every field to something other than its default, so a field the copy forgets
    // makes a comparison below fail instead of matching by chance.
    const Library::Ptr library = libraryFrom(R"({"name":"g:a:1","url":"https://repo.example/",
        "natives":{"linux":"natives-linux"},"extract":{"exclude":["META-INF/"]},"rules":[],
        "ZLR-displayname":"Shown","ZLR-hint":"local","ZLR-filename":"x.jar","ZLR-absoluteUrl":"https://a.example/x",
        "downloads":{"artifact":{"sha1":"","size":1,"url":"https://a.example/y"}}})");
    QVERIFY(library);
    // Set in code, since the JSON above does not provide it.
    library->storagePrefix = QStringLiteral("elsewhere/");
    const Library::Ptr copy = Library::launchCopy(*library);
    // Compares the pointers: the launch needs an object of its own, not a second handle on the
    // same library.
    QVERIFY(copy != library);
    QCOMPARE(copy->name.toText(), library->name.toText());
    QCOMPARE(copy->repositoryUrl, library->repositoryUrl);
    QCOMPARE(copy->absoluteUrl, library->absoluteUrl);
    QCOMPARE(copy->fileNameOverride, library->fileNameOverride);
    QCOMPARE(copy->hint, library->hint);
    QCOMPARE(copy->storagePrefix, library->storagePrefix);
    QCOMPARE(copy->extractExcludes, library->extractExcludes);
    QCOMPARE(copy->nativeClassifiers, library->nativeClassifiers);
    QCOMPARE(copy->rules, library->rules);
    QCOMPARE(copy->downloads, library->downloads);
    // The original must have both flags set first, or their absence in the copy would prove
    // nothing. The empty "rules" array is enough to count as a section.
    QVERIFY(library->hasExtractSection && library->hasRulesSection);
    QVERIFY(!copy->hasExtractSection && !copy->hasRulesSection);
    QVERIFY(copy->displayName.isEmpty());
}

void LibraryTest::collectsLaunchFiles_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("jars");
    QTest::addColumn<QStringList>("natives");
    QTest::addColumn<QStringList>("natives32");
    QTest::addColumn<QStringList>("natives64");
    // Paths below the data folder; "override/" stands for the override folder.

    QTest::newRow("class path") << QByteArray(R"({"name":"g.h:a:1"})")
                                << QStringList{"libraries/g/h/a/1/a-1.jar"} << QStringList() << QStringList()
                                << QStringList();
    QTest::newRow("native") << QByteArray(R"({"name":"g:a:1","natives":{"windows":"natives-windows"}})")
                            << QStringList() << QStringList{"libraries/g/a/1/a-1-natives-windows.jar"}
                            << QStringList() << QStringList();
    // With ${arch} in the classifier both word sizes are collected, each in its own list, even
    // though the platform is 64 bit. The plain natives list stays empty.
    QTest::newRow("native per word size")
        << QByteArray(R"({"name":"g:a:1","natives":{"windows":"natives-windows-${arch}"}})") << QStringList()
        << QStringList() << QStringList{"libraries/g/a/1/a-1-natives-windows-32.jar"}
        << QStringList{"libraries/g/a/1/a-1-natives-windows-64.jar"};
    // The override replaces only the last part of the path; the folder still comes from the
    // coordinate.
    QTest::newRow("file name override")
        << QByteArray(R"({"name":"g:a:1","ZLR-filename":"custom.jar"})")
        << QStringList{"libraries/g/a/1/custom.jar"} << QStringList() << QStringList() << QStringList();
    // A local library ignores the coordinate's folders and is taken straight from the override
    // folder.
    QTest::newRow("local, in the override folder")
        << QByteArray(R"({"name":"g:a:1","ZLR-hint":"local","ZLR-filename":"custom.jar"})")
        << QStringList{"override/custom.jar"} << QStringList() << QStringList() << QStringList();
    // The "!" turns into "-" in the version folder as well as in the file name.
    QTest::newRow("character file names cannot hold")
        << QByteArray(R"({"name":"g:a:1!"})") << QStringList{"libraries/g/a/1-/a-1-.jar"} << QStringList()
        << QStringList() << QStringList();
    // "g:a" lacks a version. The reader still returns a library for it, but no path can be formed,
    // so all four lists stay empty.
    QTest::newRow("broken name") << QByteArray(R"({"name":"g:a"})") << QStringList() << QStringList()
                                 << QStringList() << QStringList();
}

void LibraryTest::collectsLaunchFiles()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, jars);
    QFETCH(QStringList, natives);
    QFETCH(QStringList, natives32);
    QFETCH(QStringList, natives64);
    const Library::Ptr library = libraryFrom(json);
    QVERIFY(library);

    const QDir data(m_dir->path());
    // Takes the list by value, so the fetched columns keep their relative paths and only the
    // returned copy is changed.
    const auto absolute = [&data](QStringList paths) {
        for (QString &path : paths)
            path = data.absoluteFilePath(path);
        return paths;
    };
    // The entry already present checks that collectFiles() appends to its output lists and does
    // not clear them. Several libraries can thus be collected into the same lists.
    QStringList outJars{"kept"};
    QStringList outNatives;
    QStringList out32;
    QStringList out64;
    library->collectFiles(windows64, outJars, outNatives, out32, out64, data.absoluteFilePath("override"));
    QCOMPARE(outJars, QStringList{"kept"} + absolute(jars));
    QCOMPARE(outNatives, absolute(natives));
    QCOMPARE(out32, absolute(natives32));
    QCOMPARE(out64, absolute(natives64));
}

void LibraryTest::leavesOutPathsThatLeaveTheirFolder()
{
    // The reader refuses such names; a library made in code must not slip through either.
    Library library;
    // Artifact and version are both "..", so the path would climb from "libraries/g" to above
    // "libraries".
    library.name = MavenCoordinate::parse("g:..:..");
    QStringList jars;
    QStringList natives;
    // One list serves as all three native outputs, since this library has no natives and only the
    // jars matter here.
    library.collectFiles(windows64, jars, natives, natives, natives, {});
    QVERIFY(jars.isEmpty());

    QStringList missing;
    QStringList refused;
    QVERIFY(library.applicableFiles(windows64, *m_cache, missing, refused, {}).isEmpty());
    // The path is reported as refused, not silently skipped, so the caller can tell the user why a
    // file is lacking.
    QCOMPARE(refused.size(), 1);

    library.name = MavenCoordinate::parse("g:a:1");
    // The library's own folder, g/a/1, is three levels below "libraries". Three steps up would end
    // in "libraries" itself; the fourth leaves it.
    library.fileNameOverride = QStringLiteral("../../../../escape.jar");
    // Emptied so that the count below belongs to this call alone.
    refused.clear();
    QVERIFY(library.applicableFiles(windows64, *m_cache, missing, refused, {}).isEmpty());
    QCOMPARE(refused.size(), 1);

    // A local file is looked for by its last name only, inside the override folder.
    library.hint = QStringLiteral("local");
    refused.clear();
    // The folder is not created, so the file cannot exist and has to be reported as missing.
    const QString jarMods = m_dir->filePath("jarmods");
    QVERIFY(library.applicableFiles(windows64, *m_cache, missing, refused, jarMods).isEmpty());
    QVERIFY(refused.isEmpty());
    // The list was never cleared in this test, so a single entry also shows that the two refused
    // calls above added nothing to it.
    QCOMPARE(missing, QStringList{QDir(jarMods).absoluteFilePath("escape.jar")});
    QVERIFY(m_server->requests().isEmpty());
}

void LibraryTest::requestsDownloads_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("urls"); // "LIBRARIES/" stands for the vendor's library server
    // Number of messages expected in the refused list, which is separate from simply having
    // nothing to request.
    QTest::addColumn<int>("refused");

    const QString sha1(40, QLatin1Char('a'));
    QTest::newRow("artifact") << QByteArray(R"({"name":"g:a:1","downloads":{"artifact":
        {"sha1":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","size":3,"url":"https://cdn.example/a.jar"}}})")
                              << QStringList{"https://cdn.example/a.jar"} << 0;
    // Both word sizes are requested whatever the platform's own is, and the 32 bit file comes
    // first; the comparison depends on that order.
    QTest::newRow("natives per word size")
        << QByteArray(R"({"name":"g:a:1",
        "natives":{"windows":"natives-windows-${arch}"},"downloads":{"classifiers":{
        "natives-windows-32":{"sha1":"","size":1,"url":"https://cdn.example/32.jar"},
        "natives-windows-64":{"sha1":"","size":1,"url":"https://cdn.example/64.jar"}}}})")
        << QStringList{"https://cdn.example/32.jar", "https://cdn.example/64.jar"} << 0;
    // Nothing fits windows, so nothing is requested. This is no refusal either, as the library
    // just does not apply.
    QTest::newRow("natives without a classifier here") << QByteArray(R"({"name":"g:a:1",
        "natives":{"osx":"natives-osx"},"downloads":{"classifiers":{
        "natives-osx":{"sha1":"","size":1,"url":"https://cdn.example/osx.jar"}}}})")
                                                       << QStringList() << 0;
    // Once a downloads section exists, it is the only source: a classifier it does not list is not
    // looked for on the library server. The next row shows the same for an empty section.
    QTest::newRow("classifier missing from downloads") << QByteArray(R"({"name":"g:a:1",
        "natives":{"windows":"natives-windows"},"downloads":{"classifiers":{}}})")
                                                       << QStringList() << 0;
    QTest::newRow("download section without files")
        << QByteArray(R"({"name":"g:a:1","downloads":{}})") << QStringList() << 0;
    // With neither "url" nor "downloads" the library server is used. The dots of the group become
    // folders, so "g.h" gives "g/h".
    QTest::newRow("vendor's library server")
        << QByteArray(R"({"name":"g.h:a:1"})") << QStringList{"LIBRARIES/g/h/a/1/a-1.jar"} << 0;
    QTest::newRow("repository with slash")
        << QByteArray(R"({"name":"g:a:1","url":"https://repo.example/maven/"})")
        << QStringList{"https://repo.example/maven/g/a/1/a-1.jar"} << 0;
    // The separator is added when the repository lacks it, so both spellings lead to the same
    // address.
    QTest::newRow("repository without slash")
        << QByteArray(R"({"name":"g:a:1","url":"https://repo.example/maven"})")
        << QStringList{"https://repo.example/maven/g/a/1/a-1.jar"} << 0;
    QTest::newRow("absolute address wins") << QByteArray(R"({"name":"g:a:1","url":"https://repo.example/",
        "ZLR-absoluteUrl":"https://files.example/a.jar"})")
                                           << QStringList{"https://files.example/a.jar"} << 0;
    // The placeholder is filled in the address too, which gives one request for each word size.
    QTest::newRow("absolute address per word size")
        << QByteArray(R"({"name":"g:a:1",
        "natives":{"windows":"natives-${arch}"},"ZLR-absoluteUrl":"https://files.example/a-${arch}.jar"})")
        << QStringList{"https://files.example/a-32.jar", "https://files.example/a-64.jar"} << 0;
    // Over plain HTTP, with no checksum to compare, a changed body would go unnoticed, so no
    // request is made and one refusal is noted.
    QTest::newRow("plain http without checksum")
        << QByteArray(R"({"name":"g:a:1","url":"http://repo.example/"})") << QStringList() << 1;
    // Loopback addresses are exempt from that rule. The port is never contacted here, because only
    // the address is compared.
    QTest::newRow("plain http to this machine")
        << QByteArray(R"({"name":"g:a:1","url":"http://127.0.0.1:1/"})")
        << QStringList{"http://127.0.0.1:1/g/a/1/a-1.jar"} << 0;
    QTest::newRow("plain http to localhost") << QByteArray(R"({"name":"g:a:1","url":"http://localhost:1/"})")
                                             << QStringList{"http://localhost:1/g/a/1/a-1.jar"} << 0;
    // A known SHA-1 is enough to accept plain HTTP, since the body can be checked after it
    // arrives.
    QTest::newRow("plain http with checksum") << QByteArray(R"({"name":"g:a:1","downloads":{"artifact":
        {"sha1":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","size":3,"url":"http://cdn.example/a.jar"}}})")
                                              << QStringList{"http://cdn.example/a.jar"} << 0;
    // Here a checksum does not help: the scheme itself is refused. The address stands in both
    // places a library can carry one, yet it is reported once.
    QTest::newRow("file address") << QByteArray(R"({"name":"g:a:1","ZLR-absoluteUrl":"file:///etc/passwd",
        "downloads":{"artifact":{"sha1":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","size":3,
        "url":"file:///etc/passwd"}}})")
                                  << QStringList() << 1;
}

void LibraryTest::requestsDownloads()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, urls);
    QFETCH(int, refused);
    const Library::Ptr library = libraryFrom(json);
    QVERIFY(library);

    QStringList missing;
    QStringList refusals;
    // The requests are only built and never started, so the example hosts are not contacted.
    const auto requests = library->applicableFiles(windows64, *m_cache, missing, refusals, {});
    QStringList requested;
    for (const auto &request : requests)
        requested.append(request->url().toString());
    // The server's address comes from the build settings, so the rows use a marker and keep
    // working when that setting changes.
    urls.replaceInStrings(QStringLiteral("LIBRARIES/"), BuildInfo::current().libraryBase);
    QCOMPARE(requested, urls);
    QCOMPARE(refusals.size(), refused);
    // The message has to name the library, or a reader could not find the entry at fault among
    // many.
    for (const QString &refusal : refusals)
        QVERIFY2(refusal.contains(QStringLiteral("g:a:1")), qPrintable(refusal));
    // Only local libraries are reported here; a file that can still be downloaded is not missing.
    QVERIFY(missing.isEmpty());
    for (const auto &request : requests)
        QVERIFY(request->options().testFlag(Net::Request::MakeEternal));
}

Library::Ptr LibraryTest::originalArtifactLibrary() const
{
    // The checksum is always that of "original". Each test decides by what it serves at "/a.jar"
    // whether the download matches.
    const QByteArray sha1 = QCryptographicHash::hash("original", QCryptographicHash::Sha1).toHex();
    // Filling both places in one arg() call keeps a percent sign in the address from being taken
    // for a marker.
    return libraryFrom(QStringLiteral(R"({"name":"g:a:1","downloads":{"artifact":
        {"sha1":"%1","size":8,"url":"%2"}}})")
                           .arg(QString::fromLatin1(sha1), m_server->url("/a.jar").toString())
                           .toUtf8());
}

// Also returns false when there is not exactly one request, when an address is refused or when
// time runs out. A test that expects false should therefore check a further effect, such as the
// file on disk.
bool LibraryTest::download(const Library &library, const LaunchPlatform &platform)
{
    QStringList missing;
    QStringList refused;
    const auto requests = library.applicableFiles(platform, *m_cache, missing, refused, {});
    if (requests.size() != 1 || !refused.isEmpty())
        return false;
    // The spy is attached before start(), so a request that finishes within that call is still
    // recorded.
    QSignalSpy finished(requests.first().get(), &Task::finished);
    requests.first()->start();
    // Waiting is needed only if the signal has not come yet; otherwise wait() would sit out its
    // 5000 ms for a second one.
    if (finished.isEmpty() && !finished.wait(5000))
        return false;
    return requests.first()->wasSuccessful();
}

void LibraryTest::downloadedLibraryIsFoundAtLaunch_data()
{
    QTest::addColumn<QString>("version");
    QTest::newRow("plain") << "1.0";
    // The cache entry and the launch take the same cleaned name.
    QTest::newRow("character file names cannot hold") << "1.0!";
}

void LibraryTest::downloadedLibraryIsFoundAtLaunch()
{
    QFETCH(QString, version);
    const QByteArray content("library bytes");
    // The server is asked for the version as written, "1.0!", while the file on disk gets the
    // cleaned name with "1.0-".
    const QString path = QStringLiteral("/maven/g/a/%1/a-%1.jar").arg(version);
    m_server->on(path, TestHttpReply::ok(content));
    Library library;
    library.name = MavenCoordinate::parse("g:a:" + version);
    library.repositoryUrl = m_server->url(QStringLiteral("/maven/")).toString();
    QVERIFY(download(library, windows64));
    QCOMPARE(m_server->hits(path), 1);

    QStringList jars;
    QStringList natives;
    // No path is passed from the download to this call. Both work it out from the library, and
    // reading the content back shows that they agree.
    library.collectFiles(windows64, jars, natives, natives, natives, {});
    QCOMPARE(jars.size(), 1);
    QCOMPARE(TestFiles::read(jars.first()), content);

    // Present and current: nothing more to fetch.
    QStringList missing;
    QStringList refused;
    QVERIFY(library.applicableFiles(windows64, *m_cache, missing, refused, {}).isEmpty());
}

void LibraryTest::wrongChecksumFailsTheDownload()
{
    // Has 8 bytes just like "original", so the size check passes and only the SHA-1 can make the
    // download fail.
    m_server->on(QStringLiteral("/a.jar"), TestHttpReply::ok("tampered"));
    const Library::Ptr library = originalArtifactLibrary();
    QVERIFY(library);
    QVERIFY(!download(*library, windows64));
    // A rejected body must not be left under the final name, where the next launch would take it
    // for the library.
    QVERIFY(!QFileInfo::exists(m_dir->filePath("libraries/g/a/1/a-1.jar")));
}

void LibraryTest::checksMd5WhenNoSha1IsKnown_data()
{
    QTest::addColumn<QString>("md5");
    QTest::addColumn<bool>("downloaded");
    QTest::newRow("right") << QString::fromLatin1(QCryptographicHash::hash("original", QCryptographicHash::Md5).toHex())
                           << true;
    // Has the length of an MD5 and so is accepted as one, but it does not match the content.
    QTest::newRow("wrong") << QString(32, QLatin1Char('0')) << false;
}

// Pack libraries carry only an MD5 ("ZLR-md5"); it must survive the version file and be checked.
void LibraryTest::checksMd5WhenNoSha1IsKnown()
{
    QFETCH(QString, md5);
    QFETCH(bool, downloaded);
    m_server->on(QStringLiteral("/a.jar"), TestHttpReply::ok("original"));
    Library written;
    written.name = MavenCoordinate::parse(QStringLiteral("g:a:1"));
    written.absoluteUrl = m_server->url(QStringLiteral("/a.jar")).toString();
    written.md5 = md5;
    // Written and read back before use, so an MD5 lost by either the writer or the reader fails
    // the test.
    const Library::Ptr library =
        libraryFrom(QJsonDocument(VersionFileJson::writeLibrary(written)).toJson(QJsonDocument::Compact));
    QVERIFY(library);
    // The launch copy has to carry the MD5 too, as it is a further place where the field could be
    // dropped.
    QCOMPARE(Library::launchCopy(*library)->md5, md5);
    QCOMPARE(download(*library, windows64), downloaded);
    // The file exists exactly when the download succeeded, which also rules out a failure that
    // leaves the body behind.
    QCOMPARE(QFileInfo::exists(m_dir->filePath("libraries/g/a/1/a-1.jar")), downloaded);
}

// A server that never stops sending must not fill the disk: the download ends once the body
// passes the size the version file declares.
void LibraryTest::bodyPastTheDeclaredSizeIsStopped()
{
    // The declared size is 8 bytes, so a body of 4096 is past the limit early on. Without that
    // limit the request would not end, as the reply has no end of its own.
    m_server->on(QStringLiteral("/a.jar"), TestHttpReply::ok(QByteArray(4096, 'x')).endless());
    const Library::Ptr library = originalArtifactLibrary();
    QVERIFY(library);
    QStringList missing;
    QStringList refused;
    const auto requests = library->applicableFiles(windows64, *m_cache, missing, refused, {});
    QCOMPARE(requests.size(), 1);
    QSignalSpy finished(requests.first().get(), &Task::finished);
    requests.first()->start();
    QVERIFY(finished.wait(5000));
    // Checks the reason as well, since a timeout or a lost connection would fail the request too.
    // The wording is part of the test and must change together with the message.
    QVERIFY2(requests.first()->failReason().contains(QStringLiteral("the file is 8 bytes long")),
             qPrintable(requests.first()->failReason()));
    // Polls instead of comparing once, because the partial file may be removed only after
    // finished() was sent.
    QTRY_COMPARE(TestFiles::filesBelow(m_dir->filePath(QStringLiteral("libraries"))), QStringList());
}

void LibraryTest::alwaysStaleIsFetchedEvenWhenCached()
{
    m_server->on(QStringLiteral("/maven/g/a/1/a-1.jar"), TestHttpReply::ok("bytes"));
    Library library;
    library.name = MavenCoordinate::parse("g:a:1");
    library.repositoryUrl = m_server->url(QStringLiteral("/maven")).toString();
    // Puts the file and its cache entry in place first. Without the hint, a second call would now
    // give no requests, as downloadedLibraryIsFoundAtLaunch() shows.
    QVERIFY(download(library, windows64));

    // Changing the hint on the same object leaves name and path alone, so the hint is the only
    // cause of the new request.
    library.hint = QStringLiteral("always-stale");
    QStringList missing;
    QStringList refused;
    const auto requests = library.applicableFiles(windows64, *m_cache, missing, refused, {});
    QCOMPARE(requests.size(), 1);
    QVERIFY(requests.first()->options().testFlag(Net::Request::AcceptLocalFiles));
}

void LibraryTest::localLibraryIsNeverDownloaded()
{
    // Has a repository address on purpose: the local hint must win over it.
    const Library::Ptr library = libraryFrom(R"({"name":"g:a:1","ZLR-hint":"local","ZLR-filename":"mine.jar",
        "url":"https://repo.example/"})");
    QVERIFY(library);
    const QString jarMods = m_dir->filePath(QStringLiteral("jarmods"));
    const QString expected = QDir(jarMods).absoluteFilePath(QStringLiteral("mine.jar"));

    QStringList missing;
    QStringList refused;
    QVERIFY(library->applicableFiles(windows64, *m_cache, missing, refused, jarMods).isEmpty());
    // The absolute path is reported, so the user can be told where to put the file.
    QCOMPARE(missing, QStringList{expected});

    QVERIFY(TestFiles::write(expected, "jar"));
    // The lists are only appended to, so the entry from the first call has to go before the second
    // is judged.
    missing.clear();
    // Still no request now that the file exists; the difference is that it no longer counts as
    // missing.
    QVERIFY(library->applicableFiles(windows64, *m_cache, missing, refused, jarMods).isEmpty());
    QVERIFY(missing.isEmpty());
    QVERIFY(refused.isEmpty());
    QCOMPARE(m_server->requests().size(), 0);
}

// No GUI is needed, but the core application it creates is: the downloads run on its event loop.
QTEST_GUILESS_MAIN(LibraryTest)
#include "LibraryTest.moc"
