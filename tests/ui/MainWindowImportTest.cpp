/*
 * Feeds addresses and file links to a MainWindow and checks where each one ends up: in an error
 * box, in the new-instance dialog or as a file offered to an instance. Downloads and CurseForge
 * lookups are answered by a loopback HTTP server with canned replies, while fake dialogs record
 * what the window asked for. init() builds the cache, network manager and server, and makeWindow()
 * hands them to the window as raw pointers, so a window must be made after init() and be gone
 * before cleanup(). The tests read the recorded results as soon as openUrlOrFile() returns,
 * without waiting for anything further.
 */
#include "ui/mainwindow/MainWindow.h"

#include "core/AppServices.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/instances/InstanceList.h"
#include "net/cache/HttpMetaCache.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestHttpServer.h"
#include "tests/ui/MainWindowFakes.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// The argument is pasted in as raw JSON, so the caller supplies the quotes of a string itself.
// Passing null without quotes yields a record whose downloadUrl is a JSON null rather than the
// text "null".
QByteArray importTestFileRecord(const QByteArray &downloadUrl)
{
    return R"({"data": {"id": 456, "modId": 123, "fileName": "cf-mod.jar", "displayName": "cf-mod", )"
           R"("fileDate": "2024-01-01T00:00:00Z", "releaseType": 1, "gameVersions": ["1.20.1"], "downloadUrl": )"
        + downloadUrl + "}}";
}

} // namespace

class MainWindowImportTest : public QObject {
    Q_OBJECT

    MainWindowBench m_bench;
    // Shared by the window's services and the fixture's services, which both keep only the raw
    // pointer.
    std::unique_ptr<HttpMetaCache> m_cache;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<TestHttpServer> m_server;
    // Absolute path of the folder registered as the "general" cache base; the "cache:"
    // expectations are resolved against it.
    QString m_cacheFolder;

    QString base() const { return m_server->url(QStringLiteral("/")).toString().chopped(1); }

    // The window borrows the cache and network manager, so the tests keep it in a local variable
    // that is destroyed before cleanup() releases them.
    std::unique_ptr<MainWindow> makeWindow()
    {
        MainWindowServices services = m_bench.services();
        services.network = m_network.get();
        services.metacache = m_cache.get();
        // Sends the CurseForge lookups to the loopback server, where init() has registered replies
        // below /v1/mods.
        services.flameApiBaseUrl = base() + QStringLiteral("/v1");
        // Goes by the suffix alone because the served bodies are plain text such as "bytes of
        // mod.jar", which no content check could recognise. A zip or mrpack file comes out as
        // Unidentified, and the rows expect those in the new-instance dialog.
        services.classifyFile = [](const QFileInfo &file) {
            return file.suffix() == QLatin1String("jar") ? LocalResourceType::Mod
                                                         : LocalResourceType::Unidentified;
        };
        return std::make_unique<MainWindow>(services);
    }

private slots:
    void init()
    {
        // Starts without instances: the row "mod jar without instance" depends on that, and the
        // other tests write "alpha" themselves.
        QVERIFY(m_bench.setUp({}));
        SettingsObject &settings = m_bench.fixture->global();
        m_cacheFolder = m_bench.fixture->path(QStringLiteral("cache"));
        // The folder has to exist by the time addresses() asks for its canonical path, since QDir
        // returns an empty string for a missing one.
        QVERIFY(QDir().mkpath(m_cacheFolder));
        m_cache = std::make_unique<HttpMetaCache>(m_bench.fixture->path(QStringLiteral("metacache")));
        m_cache->registerBase(QStringLiteral("general"), m_cacheFolder);
        m_network = std::make_unique<QNetworkAccessManager>();
        m_server = std::make_unique<TestHttpServer>();
        // Checked before any reply is registered, because record 456 embeds the server's own
        // address.
        QVERIFY2(m_server->isListening(), qPrintable(m_server->errorString()));
        TestServices &services = m_bench.fixture->services();
        services.settings = &settings;
        services.networkManager = m_network.get();
        services.cache = m_cache.get();
        // A key is set: it must still never travel to a server that is not the platform's own.
        services.capabilityFlags = AppServices::SupportsFlame;
        services.flameKey = QStringLiteral("flame-key");
        // Makes the fake dialogs agree to questions; without it the import link would stop at
        // "Install modpack" and not reach the new-instance dialog.
        m_bench.dialogs.answer = true;

        for (const char *name : {"pack.zip", "mod.jar", "pack.mrpack", "cf-mod.jar"})
            m_server->on(QStringLiteral("/files/") + QLatin1String(name), TestHttpReply::ok("bytes of " + QByteArray(name)));
        // Matches the row that asks for "%2e%2e%2fescape.zip". QUrl decodes %2e, as a dot needs no
        // escaping, but keeps the encoded slash, so the path arrives as "..%2Fescape.zip".
        m_server->on(QStringLiteral("/files/..%2Fescape.zip"), TestHttpReply::ok("escape"));
        // The record points back at this server, so a link to file 456 leads to two requests: one
        // for the record and one for the jar it names.
        m_server->on(QStringLiteral("/v1/mods/123/files/456"),
                     TestHttpReply::ok(importTestFileRecord('"' + base().toUtf8() + "/files/cf-mod.jar\"")));
        m_server->on(QStringLiteral("/v1/mods/123/files/789"), TestHttpReply::ok(importTestFileRecord("null")));
        // Two kinds of broken reply: 666 fails while the JSON is parsed, whereas 667 parses but
        // lacks the fields of a file record.
        m_server->on(QStringLiteral("/v1/mods/123/files/666"), TestHttpReply::ok("<html>not json</html>"));
        m_server->on(QStringLiteral("/v1/mods/123/files/667"), TestHttpReply::ok(R"({"data": {"id": "x"}})"));
    }

    void cleanup()
    {
        m_server.reset();
        m_cache.reset();
        m_network.reset();
        m_bench.tearDown();
    }

    // QtTest runs this once, before init() is called for the first row, so the server and its port
    // do not exist yet. That is why the rows carry the placeholder "{base}", which addresses()
    // fills in. An empty expectation means that nothing of that kind may happen.
    void addresses_data()
    {
        // "{base}" is the loopback server; "cache:" names a file below the download cache.
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("withInstance");
        QTest::addColumn<QString>("box");         // the start of the one box shown; empty: none
        QTest::addColumn<QString>("newInstance"); // the address the new-instance dialog got
        QTest::addColumn<QString>("imported");    // the file offered to an instance
        // The expected cache path has neither the port nor the query, and the word "secret" lets
        // the log check notice a leaked query.
        QTest::newRow("zip archive") << "{base}/files/pack.zip?token=secret" << true << ""
                                     << "cache:127.0.0.1/files/pack.zip" << "";
        QTest::newRow("mrpack") << "{base}/files/pack.mrpack" << true << "" << "cache:127.0.0.1/files/pack.mrpack"
                                << "";
        QTest::newRow("mod jar") << "{base}/files/mod.jar" << true << "" << "" << "cache:127.0.0.1/files/mod.jar";
        QTest::newRow("mod jar without instance")
            << "{base}/files/mod.jar" << false << "No instance!: No instance available" << "" << "";
        QTest::newRow("curseforge file") << "curseforge://install?addonId=123&fileId=456" << true << "" << ""
                                         << "cache:127.0.0.1/files/cf-mod.jar";
        QTest::newRow("own scheme curseforge file")
            << "veltraneclient://install?platform=CurseForge&addonId=123&fileId=456" << true << "" << ""
            << "cache:127.0.0.1/files/cf-mod.jar";
        QTest::newRow("curseforge file without download address")
            << "curseforge://install?addonId=123&fileId=789" << true
            << "Error: The modpack, mod, or resource cf-mod.jar is blocked" << "" << "";
        QTest::newRow("curseforge reply not json")
            << "curseforge://install?addonId=123&fileId=666" << true << "Error: Document" << "" << "";
        QTest::newRow("curseforge reply not a file")
            << "curseforge://install?addonId=123&fileId=667" << true << "Error: 'gameVersions' is missing" << "" << "";
        // With no fileId the link is dropped quietly: no box, no dialog and no import.
        QTest::newRow("curseforge link without file") << "curseforge://install?addonId=123" << true << "" << ""
                                                      << "";
        // init() registers no reply for missing.zip. Only the prefix "Error: " is compared, so the
        // rest of the wording may change.
        QTest::newRow("download fails") << "{base}/files/missing.zip" << true << "Error: " << "" << "";
        QTest::newRow("encoded dot-dot stays in the cache") << "{base}/files/%2e%2e%2fescape.zip" << true << ""
                                                            << "cache:*" << "";
        QTest::newRow("ftp link") << "ftp://127.0.0.1/files/pack.zip" << true << "Error: Cannot download" << ""
                                  << "";
        QTest::newRow("file link with a host") << "file://server/share/pack.zip" << true << "Error: Cannot open"
                                               << "" << "";
        QTest::newRow("import link") << "veltraneclient://import?url={base}/files/pack.zip" << true
                                     << "ask Install modpack" << "cache:127.0.0.1/files/pack.zip" << "";
        QTest::newRow("import link to ftp") << "vivivovudovid://import?url=ftp://127.0.0.1/pack.zip" << true
                                            << "Error: Invalid import link: URL must be http(s)." << "" << "";
        QTest::newRow("sign-in redirect nobody waits for") << "veltraneclient://auth?code=secret&state=abc" << true
                                                           << "Error: Cannot open veltraneclient://auth" << "" << "";
        // The dialog receives the address itself here, not a downloaded file.
        QTest::newRow("modrinth pack") << "modrinth://modpack/fabulously-optimized" << true << ""
                                       << "modrinth://modpack/fabulously-optimized" << "";
        QTest::newRow("modrinth other link") << "modrinth://mod/sodium" << true << "Error: Unsupported Modrinth link"
                                             << "" << "";
    }

    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, withInstance);
        QFETCH(QString, box);
        QFETCH(QString, newInstance);
        QFETCH(QString, imported);
        if (withInstance)
            QVERIFY(m_bench.fixture->writeInstance(QStringLiteral("instances"), QStringLiteral("alpha"), "name=alpha\n"));
        // Must follow writeInstance(), so that the list picks up the instance folder just written
        // to disk.
        m_bench.instances->reloadInstances();
        const auto window = makeWindow();
        address.replace(QStringLiteral("{base}"), base());
        LogCapture log;
        window->openUrlOrFile({QUrl(address)});

        QStringList boxes = m_bench.dialogs.shown;
        if (box.isEmpty()) {
            QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('\n')));
        } else {
            // Compares only the start of the first box; the joined list is printed on failure to
            // show any others.
            QVERIFY2(!boxes.isEmpty() && boxes.first().startsWith(box), qPrintable(boxes.join('\n')));
        }
        // Canonical on both sides, so a temporary folder reached through a symbolic link still
        // compares equal.
        const QString cacheRoot = QDir(m_cacheFolder).canonicalPath();
        const auto expectFile = [&cacheRoot](const QString &expected, const QString &got) {
            if (expected == "cache:*") {
                // canonicalFilePath() is empty for a file that does not exist, so this also proves
                // that the download was stored. The added slash keeps a sibling such as
                // "/t/cache2/x" from passing as being below "/t/cache".
                const QString canonical = QFileInfo(got).canonicalFilePath();
                return !canonical.isEmpty() && canonical.startsWith(cacheRoot + '/');
            }
            if (expected.startsWith("cache:"))
                return QFileInfo(got).canonicalFilePath() == cacheRoot + '/' + expected.mid(6);
            return got == expected;
        };
        // Fails on a second request as well as on a missing one, and guards the first() below
        // against an empty list.
        QCOMPARE(m_bench.dialogs.newInstanceRequests.size(), newInstance.isEmpty() ? 0 : 1);
        if (!newInstance.isEmpty())
            QVERIFY2(expectFile(newInstance, m_bench.dialogs.newInstanceRequests.first().address),
                     qPrintable(m_bench.dialogs.newInstanceRequests.first().address));
        QCOMPARE(m_bench.dialogs.importPaths.size(), imported.isEmpty() ? 0 : 1);
        if (!imported.isEmpty())
            QVERIFY2(expectFile(imported, m_bench.dialogs.importPaths.first()), qPrintable(m_bench.dialogs.importPaths.first()));
        // The cache folder lies directly in the fixture's folder, so this looks one level above it
        // for a file that climbed out.
        QVERIFY(!QFileInfo::exists(m_bench.fixture->path(QStringLiteral("escape.zip"))));

        for (const TestHttpRequest &request : m_server->requests())
            QVERIFY2(!request.hasHeader("x-api-key"), qPrintable(request.path));
        // The window's own lines name scheme and host, never a path or a query.
        const QUrl url(address);
        // Lines logged under a named category are skipped; the rule covers only uncategorised
        // messages.
        for (const LogCapture::Line &line : log.entries()) {
            if (line.category != QLatin1String("default"))
                continue;
            QVERIFY2(!line.message.contains("secret") && !line.message.contains("/files"), qPrintable(line.message));
            if (line.message.startsWith("Processing"))
                QCOMPARE(line.message, QStringLiteral("Processing \"%1://%2\"").arg(url.scheme(), url.host()));
        }
    }

    void curseForgeModKeepsItsRecord()
    {
        QVERIFY(m_bench.fixture->writeInstance(QStringLiteral("instances"), QStringLiteral("alpha"), "name=alpha\n"));
        m_bench.instances->reloadInstances();
        const auto window = makeWindow();
        window->openUrlOrFile({QUrl(QStringLiteral("curseforge://install?addonId=123&fileId=456")),
                               QUrl(), QUrl::fromLocalFile(m_bench.fixture->path(QStringLiteral("missing.zip")))});
        // The empty address and the missing file are passed over; the link is handled once.
        QCOMPARE(m_bench.dialogs.importPaths.size(), 1);
        // Counts requests for the record alone; the jar is fetched from a different path.
        QCOMPARE(m_server->hits(QStringLiteral("/v1/mods/123/files/456")), 1);
    }

    // The file's record is read on a worker (which logs its size), and imported from there.
    void curseForgeRecordIsReadOffTheInterfaceThread()
    {
        QVERIFY(m_bench.fixture->writeInstance(QStringLiteral("instances"), QStringLiteral("alpha"),
                                               "name=alpha\n"));
        m_bench.instances->reloadInstances();
        const auto window = makeWindow();
        LogCapture log;
        window->openUrlOrFile({QUrl(QStringLiteral("curseforge://install?addonId=123&fileId=456"))});
        // Finds the threads by the text of the log message, so rewording that message breaks this
        // test.
        const QList<QThread *> readers = log.threadsLogging(QStringLiteral("Returned CurseForge file record of"));
        QCOMPARE(readers.size(), 1);
        // The pointer is only compared, not dereferenced, so the worker may already have ended.
        QVERIFY(readers.first() != QThread::currentThread());
        QCOMPARE(m_bench.dialogs.importPaths.size(), 1);
        QVERIFY2(m_bench.dialogs.shown.isEmpty(), qPrintable(m_bench.dialogs.shown.join('\n')));
    }

    // A redirect is accepted only while its state is expected, and accepting it uses the
    // expectation up. Of four redirects, "early" comes before the expectation, "other" has the
    // wrong state, "one" matches and "two" repeats a spent state.
    void signInRedirectReachesTheWaitingFlowOnce()
    {
        const auto window = makeWindow();
        QSignalSpy replies(window.get(), &MainWindow::oauthReplyReceived);
        window->openUrlOrFile({QUrl(QStringLiteral("veltraneclient://auth?code=early&state=abc"))});
        window->expectOAuthReply(QStringLiteral("abc"));
        window->openUrlOrFile({QUrl(QStringLiteral("veltraneclient://auth?code=other&state=wrong")),
                               QUrl(QStringLiteral("veltraneclient://auth?code=one&state=abc")),
                               QUrl(QStringLiteral("veltraneclient://auth?code=two&state=abc"))});
        QCOMPARE(replies.size(), 1);
        // The outer first() picks the emission, the inner one its first argument.
        const QVariantMap reply = replies.first().first().toMap();
        QCOMPARE(reply.value(QStringLiteral("code")).toString(), QStringLiteral("one"));
        // One box for each refused redirect: "early", "other" and "two".
        QCOMPARE(m_bench.dialogs.shown.size(), 3);
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
QTEST_MAIN(MainWindowImportTest)
#include "MainWindowImportTest.moc"
