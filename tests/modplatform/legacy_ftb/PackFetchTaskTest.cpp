/*
 * Checks how PackFetchTask reads FTB's legacy pack lists, first by giving XML straight to
 * parseAndAddPacks and then the whole way from a local fake server to the task's signals. Public
 * and third party lists are fetched together and end in one finished or failed signal; private
 * packs are asked for by code and have a pair of signals of their own. The server's content and
 * the signal spies therefore have to be in place before a fetch starts. Packs are compared as
 * one-line texts made by describe().
 */
#include "modplatform/legacy_ftb/PackFetchTask.h"

#include "tests/common/LogCapture.h"
#include "tests/common/TestServices.h"
#include "tests/modplatform/fakes/FakeLegacyFtb.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <algorithm>

using namespace LegacyFTB;

namespace {

// name|versions|bugged|broken|dir|file
QString describe(const Modpack &pack)
{
    // Fields that are empty keep their bars, so the position tells them apart:
    // "A|1.1|bugged||ADir|A.zip" is a bugged pack that is not broken.
    return QStringList{pack.name, pack.oldVersions.join(','), pack.bugged ? "bugged" : "", pack.broken ? "broken" : "",
                       pack.dir, pack.file}
        .join('|');
}

// Folder and file name follow from the name: A gives ADir and A.zip. The version attributes go
// into extra, and leaving it empty makes a pack without a version. Nothing is escaped, so the
// parts must be plain XML text.
QByteArray pack(const QByteArray &name, const QByteArray &extra)
{
    return "<modpack name=\"" + name + "\" dir=\"" + name + "Dir\" url=\"" + name + ".zip\" " + extra + "/>";
}

// Has to outlive the fetcher, which works with its network manager; the tests declare it first, so
// it is destroyed last.
struct Environment {
    QNetworkAccessManager network;
    TestServices services;
    FakeLegacyFtb server;

    Environment()
    {
        services.networkManager = &network;
        // The fake server takes the place of the real addresses here, before a test can start a
        // fetch.
        server.install(services.platforms);
    }

    // Serves the list and fetches it: "public", "third party" or a "private" pack's file.
    void fetch(PackFetchTask &fetcher, const QString &list, const QByteArray &xml)
    {
        // Both lists start out empty but well-formed. The list that is not under test thus reads
        // without error and adds no packs, and what is seen comes from the named one.
        server.publicList = server.thirdPartyList = "<modpacks></modpacks>";
        if (list == "public")
            server.publicList = xml;
        else if (list == "third party")
            server.thirdPartyList = xml;
        else
            server.servePrivateList("secret", xml);
        if (list == "private")
            fetcher.fetchPrivatePack({"secret"});
        else
            fetcher.fetchPackLists();
    }
};

// The names of the packs the fetcher gave, public, third party and private ones alike.
struct FetchedPacks {
    QSignalSpy finished;
    QSignalSpy failed;
    QSignalSpy privateFound;
    QSignalSpy privateFailed;

    explicit FetchedPacks(PackFetchTask &fetcher)
        : finished(&fetcher, &PackFetchTask::finished), failed(&fetcher, &PackFetchTask::failed),
          privateFound(&fetcher, &PackFetchTask::privateFileDownloadFinished),
          privateFailed(&fetcher, &PackFetchTask::privateFileDownloadFailed)
    {
    }
    bool ended() const
    {
        return finished.count() + failed.count() + privateFailed.count() > 0 || !privateFound.isEmpty();
    }
    QStringList names() const
    {
        QStringList names;
        for (const auto &arguments : finished) {
            for (const QVariant &list : arguments) {
                for (const Modpack &pack : list.value<ModpackList>())
                    names << pack.name;
            }
        }
        for (const auto &arguments : privateFound)
            names << arguments.first().value<Modpack>().name;
        return names;
    }
    QString failure() const
    {
        if (!failed.isEmpty())
            return failed.first().first().toString();
        return privateFailed.isEmpty() ? QString() : privateFailed.first().first().toString();
    }
};

} // namespace

class PackFetchTaskTest : public QObject {
    Q_OBJECT

private slots:
    void readsPackElements_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QStringList>("packs");

        QTest::newRow("clean versions") << "<modpacks>" + pack("A", R"(version="1.1" oldVersions="1.0;1.1")") + "</modpacks>"
                                        << true << QStringList{"A|1.0,1.1|||ADir|A.zip"};
        QTest::newRow("no old versions takes the current one")
            << "<modpacks>" + pack("A", R"(version="1.1")") + "</modpacks>" << true
            << QStringList{"A|1.1|bugged||ADir|A.zip"};
        QTest::newRow("no version at all is broken") << "<modpacks>" + pack("A", "") + "</modpacks>" << true
                                                     << QStringList{"A||bugged|broken|ADir|A.zip"};
        QTest::newRow("empty entry between versions")
            << "<modpacks>" + pack("A", R"(version="1.1" oldVersions="1.0;;1.1")") + "</modpacks>" << true
            << QStringList{"A|1.0,1.1|bugged||ADir|A.zip"};
        QTest::newRow("trailing separator") << "<modpacks>" + pack("A", R"(version="1.0" oldVersions="1.0;")") + "</modpacks>"
                                            << true << QStringList{"A|1.0|bugged||ADir|A.zip"};
        QTest::newRow("nested and in order")
            << "<lists><x>" + pack("A", R"(version="1")") + "</x>" + pack("B", R"(version="2")") + "</lists>" << true
            << QStringList{"A|1|bugged||ADir|A.zip", "B|2|bugged||BDir|B.zip"};
        QTest::newRow("element name in another case") << QByteArray(R"(<modpacks><ModPack name="A" version="1"/></modpacks>)")
                                                      << true << QStringList{};
        QTest::newRow("no pack elements") << QByteArray("<modpacks></modpacks>") << true << QStringList{};
        QTest::newRow("not well-formed") << "<modpacks>" + pack("A", R"(version="1")") << false << QStringList{};
        QTest::newRow("empty body") << QByteArray() << false << QStringList{};
    }

    void readsPackElements()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, readable);
        QFETCH(QStringList, packs);
        ModpackList list{Modpack{}};
        if (!readable)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to fetch modpack data: "));
        QCOMPARE(PackFetchTask::parseAndAddPacks(xml, PackType::ThirdParty, list), readable);
        QStringList read;
        for (qsizetype i = 1; i < list.size(); ++i) {
            QCOMPARE(list.at(i).type, PackType::ThirdParty);
            read << describe(list.at(i));
        }
        QCOMPARE(read, packs);
    }

    void fetchesLists_data()
    {
        QTest::addColumn<QByteArray>("publicList");
        QTest::addColumn<QByteArray>("thirdPartyList");
        QTest::addColumn<QString>("failure"); // empty: finished

        const QByteArray good = "<modpacks>" + pack("A", R"(version="1")") + "</modpacks>";
        const QByteArray broken = "<modpacks";
        QTest::newRow("both readable") << good << good << "";
        QTest::newRow("third party list broken") << good << broken << "Failed to download some pack lists: Third Party Packs";
        QTest::newRow("both broken") << broken << broken
                                     << "Failed to download some pack lists: Public Packs\n- Third Party Packs";
    }

    void fetchesLists()
    {
        QFETCH(QByteArray, publicList);
        QFETCH(QByteArray, thirdPartyList);
        QFETCH(QString, failure);
        Environment env;
        QVERIFY(env.server.isListening());
        env.server.publicList = publicList;
        env.server.thirdPartyList = thirdPartyList;
        PackFetchTask fetcher(&env.network);
        QSignalSpy finished(&fetcher, &PackFetchTask::finished);
        QSignalSpy failed(&fetcher, &PackFetchTask::failed);

        // A second fetch starts from empty lists.
        for (int round = 1; round <= 2; ++round) {
            fetcher.fetchPackLists();
            QTRY_COMPARE(finished.count() + failed.count(), round);
        }
        if (!failure.isEmpty()) {
            QCOMPARE(finished.count(), 0);
            QCOMPARE(failed.last().first().toString(), failure);
            return;
        }
        const auto publicPacks = finished.last().at(0).value<ModpackList>();
        const auto thirdPartyPacks = finished.last().at(1).value<ModpackList>();
        QCOMPARE(publicPacks.size(), 1);
        QCOMPARE(thirdPartyPacks.size(), 1);
        QCOMPARE(publicPacks.first().type, PackType::Public);
        QCOMPARE(thirdPartyPacks.first().type, PackType::ThirdParty);
    }

    // The user reads which list failed and from where, not a count of subtasks.
    void reportsFailedListDownload_data()
    {
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("third party list") << QStringList{"thirdparty.xml"} << QStringList{"Third Party Packs"};
        QTest::newRow("public list") << QStringList{"modpacks.xml"} << QStringList{"Public Packs"};
        QTest::newRow("both lists") << QStringList{"modpacks.xml", "thirdparty.xml"}
                                    << QStringList{"Public Packs", "Third Party Packs"};
    }

    void reportsFailedListDownload()
    {
        QFETCH(QStringList, missing);
        QFETCH(QStringList, named);
        Environment env;
        QVERIFY(env.server.isListening());
        for (const QString &file : missing)
            env.server.fail(FakePlatformServer::Failure::NotFound, "/FTB2/static/" + file);
        PackFetchTask fetcher(&env.network);
        QSignalSpy finished(&fetcher, &PackFetchTask::finished);
        QSignalSpy failed(&fetcher, &PackFetchTask::failed);
        fetcher.fetchPackLists();
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(finished.count(), 0);
        const QString reason = failed.first().first().toString();
        const QString host = QUrl(env.services.platforms.legacyFtbDownloadBase).host();
        QVERIFY2(!reason.contains("subtasks"), qPrintable(reason));
        const QStringList lines = reason.split('\n');
        QCOMPARE(lines.size(), named.size());
        for (const QString &list : named) {
            const bool found = std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
                return line.contains(list) && line.contains(host) && line.contains("Not Found");
            });
            QVERIFY2(found, qPrintable(reason));
        }
    }

    // The lists come from outside and may be long: they are read, and their broken packs
    // reported, on a worker; what reads is still given.
    void readsListsOnAWorker_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("public list") << "public";
        QTest::newRow("third party list") << "third party";
        QTest::newRow("private pack file") << "private";
    }

    void readsListsOnAWorker()
    {
        QFETCH(QString, list);
        Environment env;
        QVERIFY(env.server.isListening());
        PackFetchTask fetcher(&env.network);
        FetchedPacks fetched(fetcher);
        LogCapture log;
        env.fetch(fetcher, list,
                  "<modpacks>" + pack("Good", R"(version="1")") + pack("Broken", "") + "</modpacks>");
        QTRY_VERIFY(fetched.ended());
        QTRY_COMPARE(fetched.names(), (QStringList{"Good", "Broken"}));
        const QList<QThread *> threads = log.threadsLogging("Broken pack:");
        QCOMPARE(threads.size(), 1);
        QVERIFY(threads.first() != QThread::currentThread());
    }

    // A list names each pack in one element: one of megabytes is no list of the distribution.
    void refusesListPastItsCap_data() { readsListsOnAWorker_data(); }

    void refusesListPastItsCap()
    {
        QFETCH(QString, list);
        Environment env;
        QVERIFY(env.server.isListening());
        PackFetchTask fetcher(&env.network);
        FetchedPacks fetched(fetcher);
        env.fetch(fetcher, list, "<modpacks>" + QByteArray(8 * 1024 * 1024, ' ') + "</modpacks>");
        QTRY_VERIFY_WITH_TIMEOUT(fetched.ended(), 20000);
        QVERIFY(fetched.names().isEmpty());
        QVERIFY2(fetched.failure().contains("bytes allowed for it"), qPrintable(fetched.failure()));
    }

    void fetchesPrivatePacks_data()
    {
        QTest::addColumn<QByteArray>("xml"); // empty: not served
        QTest::addColumn<QStringList>("packs");
        QTest::addColumn<QString>("failure");

        QTest::newRow("two packs in one file")
            << "<modpacks>" + pack("A", R"(version="1")") + pack("B", R"(version="2")") + "</modpacks>"
            << QStringList{"A|1|bugged||ADir|A.zip", "B|2|bugged||BDir|B.zip"} << "";
        QTest::newRow("malformed file") << QByteArray("<modpacks><modpack") << QStringList{}
                                        << "The file of the private pack secret cannot be read";
        QTest::newRow("unknown code") << QByteArray() << QStringList{} << "Not Found";
    }

    void fetchesPrivatePacks()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, packs);
        QFETCH(QString, failure);
        Environment env;
        QVERIFY(env.server.isListening());
        if (!xml.isEmpty())
            env.server.servePrivateList("secret", xml);
        PackFetchTask fetcher(&env.network);
        QSignalSpy found(&fetcher, &PackFetchTask::privateFileDownloadFinished);
        QSignalSpy failed(&fetcher, &PackFetchTask::privateFileDownloadFailed);
        fetcher.fetchPrivatePack({"secret"});
        QTRY_VERIFY_WITH_TIMEOUT(found.count() == packs.size() && failed.count() == (failure.isEmpty() ? 0 : 1), 10000);
        QStringList read;
        for (const auto &arguments : found) {
            const auto modpack = arguments.first().value<Modpack>();
            QCOMPARE(modpack.type, PackType::Private);
            QCOMPARE(modpack.packCode, QString("secret"));
            read << describe(modpack);
        }
        QCOMPARE(read, packs);
        if (!failure.isEmpty()) {
            QVERIFY2(failed.first().at(0).toString().contains(failure), qPrintable(failed.first().at(0).toString()));
            QCOMPARE(failed.first().at(1).toString(), QString("secret"));
        }
    }
};

QTEST_GUILESS_MAIN(PackFetchTaskTest)
#include "PackFetchTaskTest.moc"
