/*
 * Runs a news checker against a local HTTP server and looks at the entries, signals and error
 * texts that come out. init() gives each test a new directory, network manager, cache, service set
 * and server; the test scripts the answers for /feed.xml, builds a checker with makeChecker() and
 * loads through refresh(). refresh() folds the two possible signals into one bool, so a test that
 * needs the failure text attaches a spy of its own beforehand. The scenarios cover parsing,
 * keeping old entries through a failed load, reuse of the cached copy, overlapping refreshes, and
 * bounds on endless, deeply nested or very long feeds.
 */
#include "net/services/NewsChecker.h"

#include "net/cache/HttpMetaCache.h"
#include "tests/common/TestHttpServer.h"
#include "tests/common/TestServices.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QRegularExpression>

namespace {

// A file that can't be opened gives an empty array rather than an error, so a misspelt fixture
// name shows up as an empty feed body in the test that uses it.
QByteArray fixture(const QString &name)
{
    QFile file(QFINDTESTDATA(QStringLiteral("data/news/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A reply the cache must not keep fresh, so the next refresh asks the server again.
TestHttpReply feed(const QString &name)
{
    return TestHttpReply::ok(fixture(name)).header("Cache-Control", "max-age=0");
}

// The entries go in unchecked and unescaped, which lets callers pass deliberately broken or
// absurdly nested fragments inside a valid feed element.
QByteArray feedOf(const QByteArray &entries)
{
    return "<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\">" + entries + "</feed>";
}

QByteArray entryXml(int number)
{
    return QStringLiteral("<entry><title>Post %1</title><id>https://news.example/%1</id></entry>")
        .arg(number)
        .toUtf8();
}

QStringList titles(const QList<NewsEntry::Ptr> &entries)
{
    QStringList result;
    for (const auto &entry : entries)
        result.append(entry->title);
    return result;
}

} // namespace

class NewsCheckerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsEntries_data();
    void readsEntries();
    void malformedFeedKeepsPreviousEntries();
    void downloadFailureKeepsPreviousEntries();
    void freshCachedFeedNeedsNoTraffic();
    void refreshWhileLoadingIsIgnored();
    void hostileFeedFailsQuickly_data();
    void hostileFeedFailsQuickly();
    void readsOnlyTheFirstEntries();

private:
    // Refreshes once and waits for the one outcome; true when the news loaded.
    bool refresh(NewsChecker &checker);
    // The checker gets the raw pointer of m_network. Tests hold it in a local variable, so it is
    // gone before cleanup() destroys the network manager.
    std::unique_ptr<NewsChecker> makeChecker() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<HttpMetaCache> m_cache;
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
};

void NewsCheckerTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
    m_network = std::make_unique<QNetworkAccessManager>();
    m_cache = std::make_unique<HttpMetaCache>(m_dir->filePath(QStringLiteral("metacache")));
    m_cache->registerBase(QStringLiteral("feed"), m_dir->filePath(QStringLiteral("cache/feed")));
    m_cache->loadFile();
    m_services = std::make_unique<TestServices>();
    // The services hold plain pointers; the fixture stays the owner. That is why cleanup() drops
    // m_services before the cache and the network manager.
    m_services->networkManager = m_network.get();
    m_services->cache = m_cache.get();
    m_server = std::make_unique<TestHttpServer>();
    QVERIFY2(m_server->isListening(), qPrintable(m_server->errorString()));
}

void NewsCheckerTest::cleanup()
{
    // The reverse of the order in init(): what borrows a pointer goes before what it points to,
    // and the directory goes last because the cache's files lie inside it.
    m_server.reset();
    m_services.reset();
    m_cache.reset();
    m_network.reset();
    m_dir.reset();
}

std::unique_ptr<NewsChecker> NewsCheckerTest::makeChecker() const
{
    return std::make_unique<NewsChecker>(m_network.get(),
                                         m_server->url(QStringLiteral("/feed.xml")).toString());
}

// False covers three cases: a failure signal, no signal within 15 seconds, and more than one
// outcome. Callers that expect a failure therefore also check the error text or count the failure
// signals.
bool NewsCheckerTest::refresh(NewsChecker &checker)
{
    // Both spies exist before refreshFeed() runs, so an outcome emitted from within that call is
    // counted too.
    QSignalSpy loaded(&checker, &NewsChecker::newsLoaded);
    QSignalSpy failed(&checker, &NewsChecker::newsLoadingFailed);
    checker.refreshFeed();
    if (!QTest::qWaitFor([&] { return loaded.size() + failed.size() > 0; }, 15000))
        return false;
    QCoreApplication::processEvents(); // a second outcome would show up now
    return loaded.size() == 1 && failed.isEmpty() && !checker.isLoading();
}

void NewsCheckerTest::readsEntries_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("contents");
    QTest::addColumn<QStringList>("links");

    QTest::newRow("three entries in feed order")
        << "three-entries.xml" << QStringList{"First post", "Second post", "Third post"}
        << QStringList{"<p>Hello &amp; welcome</p>", "<p>More</p>", "<p>Last</p>"}
        << QStringList{"https://news.example/first", "https://news.example/second",
                       "https://news.example/third"};
    // In the second entry "No content" is the title the feed gives, while "No content." with its
    // full stop is the default body. A missing id gives an empty link.
    QTest::newRow("missing title, content and id take their defaults")
        << "missing-fields.xml" << QStringList{"Untitled", "No content", "No id"}
        << QStringList{"Body without a title", "No content.", "Body without an id"}
        << QStringList{"https://news.example/no-title", "https://news.example/no-content", ""};
    QTest::newRow("nested entries count")
        << "nested-entries.xml" << QStringList{"Top level", "Deep inside"} << QStringList{"Top", "Deep"}
        << QStringList{"https://news.example/top", "https://news.example/deep"};
    // The link is opened on a click: only web addresses become links.
    QTest::newRow("ids that are no web addresses give no link")
        << "hostile-links.xml" << QStringList{"Runs a program", "Runs a script", "Atom identifier", "Web address"}
        << QStringList{"<p>a</p>", "<p>b</p>", "<p>c</p>", "<p>d</p>"}
        << QStringList{"", "", "", "https://news.example/ok"};
}

void NewsCheckerTest::readsEntries()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, contents);
    QFETCH(QStringList, links);
    m_server->on(QStringLiteral("/feed.xml"), feed(fixture));
    auto checker = makeChecker();

    QVERIFY2(refresh(*checker), qPrintable(checker->lastError()));

    const auto entries = checker->entries();
    // The global qualifier is needed because the fetched column of the same name hides the helper.
    // This comparison also fixes the number of entries, so the loop below stays inside the
    // contents and links lists.
    QCOMPARE(::titles(entries), titles);
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i]->content, contents[i]);
        QCOMPARE(entries[i]->link, links[i]);
    }
    QVERIFY(checker->lastError().isEmpty());
}

void NewsCheckerTest::malformedFeedKeepsPreviousEntries()
{
    // The replies are served in turn. Their max-age=0 sends the second refresh back to the server,
    // where it meets the malformed feed; the hit count of 2 at the end confirms it.
    m_server->on(QStringLiteral("/feed.xml"), {feed("three-entries.xml"), feed("malformed.xml")});
    auto checker = makeChecker();
    QVERIFY2(refresh(*checker), qPrintable(checker->lastError()));
    // Made after the first load, so it counts the second refresh alone. Its single signal also
    // rules out that refresh() returned false on a time-out.
    QSignalSpy failed(checker.get(), &NewsChecker::newsLoadingFailed);

    QVERIFY(!refresh(*checker));

    QCOMPARE(failed.size(), 1);
    const QString message = failed.first().first().toString();
    // The message is a fixed head, the parser's own text and a line:column position, such as " at
    // 4:7."; the line is checked and the column left open.
    QVERIFY2(message.startsWith(QStringLiteral("Error parsing RSS feed XML. ")), qPrintable(message));
    // The closing tag on line 4 is the first thing that does not fit.
    QVERIFY2(QRegularExpression(QStringLiteral(R"( at 4:\d+\.$)")).match(message).hasMatch(),
             qPrintable(message));
    QCOMPARE(checker->lastError(), message);
    QCOMPARE(::titles(checker->entries()), (QStringList{"First post", "Second post", "Third post"}));
    QCOMPARE(m_server->hits(QStringLiteral("/feed.xml")), 2);
}

void NewsCheckerTest::downloadFailureKeepsPreviousEntries()
{
    m_server->on(QStringLiteral("/feed.xml"), {feed("three-entries.xml"), TestHttpReply::withStatus(404)});
    auto checker = makeChecker();
    QVERIFY2(refresh(*checker), qPrintable(checker->lastError()));
    QSignalSpy failed(checker.get(), &NewsChecker::newsLoadingFailed);

    QVERIFY(!refresh(*checker));

    QCOMPARE(failed.size(), 1);
    const QString message = failed.first().first().toString();
    QVERIFY2(message.startsWith(QStringLiteral("Failed to load news RSS feed:\n")), qPrintable(message));
    // Something must follow the fixed head, so a message without the actual error fails here.
    QVERIFY(message.size() > QStringLiteral("Failed to load news RSS feed:\n").size());
    QCOMPARE(checker->lastError(), message);
    QCOMPARE(checker->entries().size(), 3);
}

void NewsCheckerTest::freshCachedFeedNeedsNoTraffic()
{
    // Without freshness headers the copy stays fresh for a week.
    m_server->on(QStringLiteral("/feed.xml"), TestHttpReply::ok(fixture("three-entries.xml")));
    auto first = makeChecker();
    QVERIFY2(refresh(*first), qPrintable(first->lastError()));

    // A new checker starts without entries of its own. With the server's hit count still at 1, its
    // titles can have come from nowhere but the copy in the shared cache.
    auto second = makeChecker();
    QVERIFY2(refresh(*second), qPrintable(second->lastError()));

    QCOMPARE(m_server->hits(QStringLiteral("/feed.xml")), 1);
    QCOMPARE(::titles(second->entries()), ::titles(first->entries()));
}

void NewsCheckerTest::refreshWhileLoadingIsIgnored()
{
    m_server->on(QStringLiteral("/feed.xml"), feed("three-entries.xml").stalled());
    auto checker = makeChecker();
    QSignalSpy loaded(checker.get(), &NewsChecker::newsLoaded);

    checker->refreshFeed();
    QVERIFY(checker->isLoading());
    // Once the request has reached the server and the answer is held back, the next refreshFeed()
    // is certain to fall in the middle of a load.
    QTRY_COMPARE(m_server->hits(QStringLiteral("/feed.xml")), 1);
    checker->refreshFeed();
    m_server->releaseStalled();

    QTRY_COMPARE(loaded.size(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(m_server->hits(QStringLiteral("/feed.xml")), 1);
    QCOMPARE(checker->entries().size(), 3);
}

// A feed from a hostile server fails within moments and leaves nothing behind: no entries,
// no cached copy.
void NewsCheckerTest::hostileFeedFailsQuickly_data()
{
    QTest::addColumn<TestHttpReply>("reply");
    QTest::addColumn<QString>("reason");

    // 200,000 opening tags of 3 bytes and as many closing tags of 4 bytes make 1.4 MB of
    // well-formed XML, so nothing but a limit on depth can reject it.
    const QByteArray deep = QByteArray("<x>").repeated(200000) + QByteArray("</x>").repeated(200000);
    QTest::newRow("endless body") << TestHttpReply::ok(QByteArray(64 * 1024, ' ')).endless()
                                  << "Stopped the download";
    QTest::newRow("deep nesting in an entry")
        << TestHttpReply::ok(feedOf("<entry><content>" + deep + "</content></entry>")) << "nested deeper";
    QTest::newRow("deep nesting outside entries") << TestHttpReply::ok(feedOf(deep)) << "nested deeper";
}

void NewsCheckerTest::hostileFeedFailsQuickly()
{
    QFETCH(TestHttpReply, reply);
    QFETCH(QString, reason);
    m_server->on(QStringLiteral("/feed.xml"), reply);
    auto checker = makeChecker();
    QElapsedTimer timer;
    timer.start();

    // refresh() also returns false after waiting 15 seconds in vain, so the 10-second check that
    // follows is what tells a quick failure from a hang.
    QVERIFY(!refresh(*checker));

    // Without the bounds neither ends at all; with them each ends at the speed of a few MiB.
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(checker->lastError().contains(reason), qPrintable(checker->lastError()));
    QVERIFY(checker->entries().isEmpty());
    // Just the endless body is cut during its download and must leave no file. The nested feeds
    // arrive complete, so the cache folder isn't checked for them. A folder that was never made
    // also lists as empty.
    if (reason.startsWith(QStringLiteral("Stopped")))
        QCOMPARE(QDir(m_dir->filePath(QStringLiteral("cache/feed"))).entryList(QDir::Files), QStringList());
}

// A long feed is read up to its first entries; the rest is never shown.
void NewsCheckerTest::readsOnlyTheFirstEntries()
{
    QByteArray entries;
    for (int i = 0; i < NewsChecker::maxFeedEntries + 5; ++i)
        entries += entryXml(i);
    // The unfinished tag after the last entry would be a parse error if the reader got that far,
    // so success shows that it stopped at the limit.
    m_server->on(QStringLiteral("/feed.xml"), TestHttpReply::ok(feedOf(entries + "<broken")));
    auto checker = makeChecker();

    QVERIFY2(refresh(*checker), qPrintable(checker->lastError()));

    QCOMPARE(checker->entries().size(), NewsChecker::maxFeedEntries);
    // The kept entries must be the ones at the front; a reader that kept the last ones would start
    // at "Post 5".
    QCOMPARE(checker->entries().first()->title, QStringLiteral("Post 0"));
}

QTEST_GUILESS_MAIN(NewsCheckerTest)
#include "NewsCheckerTest.moc"
