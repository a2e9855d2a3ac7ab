/*
 * Runs the dependency resolver against fake Modrinth and CurseForge servers and checks what it
 * finds, warns about and asks for. The Modrinth cases describe projects as a small text graph: the
 * fixture loads it into the fake, and the chosen packs and expected reverse links are derived from
 * the same graph. The CurseForge case fills its fake file by file, because there the download
 * address is what matters. Loose file name comparison is tested on its own, without a fixture.
 */
#include "modplatform/updates/GetModDependenciesTask.h"

#include "minecraft/modindex/Packwiz.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestServices.h"
#include "tests/modplatform/fakes/PlatformFakes.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTest>

using namespace ModPlatform;

namespace {

// "A>B,C" : project A's only version needed B and C.
using Graph = QStringList;

// The network manager is declared before the services that are given its address, so it is
// destroyed after them. A fresh fixture per data row also starts the request counts from nothing.
struct GetModDependenciesTaskFixture {
    QNetworkAccessManager network;
    TestServices services;
    PlatformFakes fakes;

    GetModDependenciesTaskFixture()
    {
        services.networkManager = &network;
        fakes.install(services);
    }

    // Every project of the graph gets one version "<id>-v" for 1.20.1 and Fabric.
    QHash<QString, QStringList> load(const Graph &graph)
    {
        QHash<QString, QStringList> needed;
        for (const QString &edge : graph) {
            const QString from = edge.section('>', 0, 0);
            // "A>" leaves an empty string after the '>'; skipping empty parts turns it into no
            // needs at all instead of one project with an empty id.
            needed[from] = edge.section('>', 1).split(',', Qt::SkipEmptyParts);
            // A project named only as a need gets an entry with an empty list, so it exists in the
            // fake too. One already read keeps its needs: in the cycle row, "C>B,A" leaves B with
            // [C].
            for (const QString &to : needed[from])
                needed.insert(to, needed.value(to));
        }
        // The fake is filled only after all edges are read, since a project's needs may come on a
        // later line than its first mention.
        for (auto it = needed.cbegin(); it != needed.cend(); ++it) {
            fakes.modrinth.addProject(FakeModrinth::project(it.key(), it.key().toLower(), it.key()));
            QJsonObject version = FakeModrinth::version(it.key() + "-v", it.key(), "1.0", {"1.20.1"}, {"fabric"},
                                                        QStringLiteral("https://127.0.0.1:9/%1.jar").arg(it.key()));
            version.insert("dependencies", dependencies(it.value()));
            fakes.modrinth.addVersion(version);
        }
        return needed;
    }

    static QJsonArray dependencies(const QStringList &ids)
    {
        QJsonArray list;
        for (const QString &id : ids)
            list.append(QJsonObject{{"project_id", id}, {"dependency_type", "required"}});
        return list;
    }

    // Builds the record the user would have picked, with the same "<id>-v" version id that load()
    // registers. The needs are written straight into the version, so the task is handed them with
    // the pack.
    static PackDependency::Ptr chosen(const QString &id, const QStringList &needed)
    {
        auto pack = std::make_shared<ModPlatform::IndexedPack>();
        pack->projectId = id;
        pack->name = id;
        pack->provider = ResourceProvider::MODRINTH;
        ModPlatform::IndexedVersion version;
        version.projectId = id;
        version.fileId = id + "-v";
        version.fileName = id + ".jar";
        version.gameVersions = {"1.20.1"};
        version.loaders = Fabric;
        for (const QString &dep : needed)
            version.dependencies.append({dep, DependencyKind::REQUIRED, QString()});
        return std::make_shared<PackDependency>(pack, version);
    }

    int lookups(const QString &project) const
    {
        return int(fakes.modrinth.api.requests(QStringLiteral("/v2/project/%1/version").arg(project)).size());
    }
};

// Sorting makes the result independent of the order in which the task found things, so expected
// lists must be sorted as text as well. Duplicates are kept, so a library returned twice fails the
// comparison.
QStringList ids(const QList<PackDependency::Ptr> &records)
{
    QStringList list;
    for (const auto &record : records)
        list << record->pack->projectId.toString();
    list.sort();
    return list;
}

} // namespace

class GetModDependenciesTaskTest : public QObject {
    Q_OBJECT

private slots:
    void resolves_data()
    {
        QTest::addColumn<Graph>("graph");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("installed"); // project ids with metadata
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<bool>("warned");

        QTest::newRow("nothing required") << Graph{"A>"} << QStringList{"A"} << QStringList{} << QStringList{}
                                          << false;
        QTest::newRow("chain") << Graph{"A>B", "B>C"} << QStringList{"A"} << QStringList{}
                               << QStringList{"B", "C"} << false;
        // B is needed but has metadata, so only C may be returned, and the lookup check allows no
        // request for B.
        QTest::newRow("already installed is not asked for") << Graph{"A>B,C"} << QStringList{"A"}
                                                            << QStringList{"B"} << QStringList{"C"} << false;
        // C needs B, which is already found, and A, which was chosen. The task must still end, and
        // return neither A nor a second B.
        QTest::newRow("cycle among dependencies") << Graph{"A>B", "B>C", "C>B,A"} << QStringList{"A"}
                                                  << QStringList{} << QStringList{"B", "C"} << false;
        QTest::newRow("two chosen need one library") << Graph{"A>L", "B>L"} << QStringList{"A", "B"}
                                                     << QStringList{} << QStringList{"L"} << false;
        QTest::newRow("unknown project is left out") << Graph{"A>B,GONE"} << QStringList{"A"} << QStringList{}
                                                     << QStringList{"B"} << true;
        // Edges run from P0>P1 to P22>P23 and P0 is chosen, so P1 is the first level and P20 the
        // twentieth. P21 to P23 lie beyond the limit: they must be missing from the result, and
        // there must be a warning.
        Graph deep;
        QStringList kept;
        for (int i = 0; i < 23; ++i) {
            deep << QStringLiteral("P%1>P%2").arg(i).arg(i + 1);
            if (i >= 1 && i <= 20)
                kept << QStringLiteral("P%1").arg(i);
        }
        // Text order puts P10 before P2, which is the order ids() gives.
        kept.sort();
        QTest::newRow("chain deeper than twenty") << deep << QStringList{"P0"} << QStringList{} << kept << true;
    }

    void resolves()
    {
        QFETCH(Graph, graph);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, installed);
        QFETCH(QStringList, found);
        QFETCH(bool, warned);
        GetModDependenciesTaskFixture f;
        const auto needed = f.load(graph);
        // load() gave GONE a project like the others, so the failure has to be set explicitly for
        // the task to meet an unknown one.
        f.fakes.modrinth.api.fail(FakePlatformServer::Failure::NotFound, "/v2/project/GONE");

        GetModDependenciesTask::Installed there;
        there.gameVersion = Version("1.20.1");
        there.loaderTypes = Fabric;
        for (const QString &id : installed) {
            auto record = std::make_shared<Packwiz::V1::Mod>();
            record->projectId = id;
            record->provider = ResourceProvider::MODRINTH;
            there.metadata << record;
        }
        QList<PackDependency::Ptr> chosen;
        for (const QString &id : selected)
            chosen << GetModDependenciesTaskFixture::chosen(id, needed.value(id));
        GetModDependenciesTask task(there, chosen);
        // Attached before start() so that the end of the task cannot be missed.
        TaskEndRecorder recorder(&task);
        task.start();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.ended(), 10000);
        // An unknown project or a chain cut short still counts as success; what was left out shows
        // up only as a warning.
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(ids(task.getDependencies()), found);
        QCOMPARE(!task.warningList().isEmpty(), warned);
        // Each dependency is asked for once at most; installed ones never.
        for (auto it = needed.cbegin(); it != needed.cend(); ++it)
            QVERIFY2(f.lookups(it.key()) <= (installed.contains(it.key()) ? 0 : 1), qPrintable(it.key()));

        // The reverse links must name every chosen or found project that needs this one. In the
        // cycle row B is needed by A and by C, while C is needed by B alone.
        const auto map = task.requiredByMap();
        for (const QString &id : found) {
            QStringList by = map.value(id).requiredBy;
            by.sort();
            QStringList expected;
            for (auto it = needed.cbegin(); it != needed.cend(); ++it)
                if (it.value().contains(id) && (selected.contains(it.key()) || found.contains(it.key())))
                    expected << it.key();
            expected.sort();
            QCOMPARE(by, expected);
        }
    }

    void quiltUsesItsOwnLibrary()
    {
        // The chosen pack asks for P7dR8mSH, yet the graph holds only qvIfYCYJ. On a Quilt
        // instance the task must swap the one for the other before looking up versions, so the
        // first is never asked for.
        GetModDependenciesTaskFixture f;
        f.load(Graph{"qvIfYCYJ>"});
        GetModDependenciesTask::Installed there;
        there.gameVersion = Version("1.20.1");
        there.loaderTypes = Quilt | Fabric;
        // The fake's versions are for Fabric; the Quilt instance asks for Quilt or Fabric ones.
        GetModDependenciesTask task(there, {GetModDependenciesTaskFixture::chosen("A", {"P7dR8mSH"})});
        TaskEndRecorder recorder(&task);
        task.start();
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(ids(task.getDependencies()), QStringList{"qvIfYCYJ"});
        QCOMPARE(f.lookups("P7dR8mSH"), 0);
    }

    // CurseForge gives no address for a file its author lets only the website give out: such
    // a file cannot be installed as a dependency, so an older one that can is taken, and with
    // none the user learns which mod is missing and why.
    void skipsFilesTheAuthorBlocks_data()
    {
        QTest::addColumn<bool>("olderDownloadable");
        QTest::newRow("older file downloadable") << true;
        QTest::newRow("every file blocked") << false;
    }

    void skipsFilesTheAuthorBlocks()
    {
        QFETCH(bool, olderDownloadable);
        GetModDependenciesTaskFixture f;
        auto &cf = f.fakes.curseForge;
        cf.addMod(FakeCurseForge::mod(200, QStringLiteral("lib"), QStringLiteral("Shared Library")));
        // The address decides: the older file 800 gets one or an empty string depending on the
        // row, while 801, a month newer, has none in either row.
        QJsonObject older = FakeCurseForge::file(
            800, 200, QStringLiteral("lib-1.jar"),
            olderDownloadable ? cf.addDownload(QStringLiteral("/files/800"), "lib 1") : QString(), 1);
        older.insert("fileDate", "2024-01-01T00:00:00Z");
        QJsonObject newest = FakeCurseForge::file(801, 200, QStringLiteral("lib-2.jar"), QString(), 2);
        newest.insert("fileDate", "2024-02-01T00:00:00Z");
        cf.addFile(older);
        cf.addFile(newest);

        auto pack = std::make_shared<ModPlatform::IndexedPack>();
        pack->projectId = 100;
        pack->name = QStringLiteral("Needs Library");
        pack->provider = ResourceProvider::FLAME;
        ModPlatform::IndexedVersion version;
        version.projectId = 100;
        version.fileId = 500;
        version.fileName = QStringLiteral("needs.jar");
        version.gameVersions = {"1.20.1"};
        version.dependencies.append({200, DependencyKind::REQUIRED, QString()});
        GetModDependenciesTask::Installed there;
        there.gameVersion = Version("1.20.1");
        GetModDependenciesTask task(there, {std::make_shared<PackDependency>(pack, version)});
        TaskEndRecorder recorder(&task);
        task.start();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.ended(), 10000);
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("succeeded"));

        const QList<PackDependency::Ptr> found = task.getDependencies();
        if (olderDownloadable) {
            QCOMPARE(found.size(), 1);
            QCOMPARE(found.first()->version.fileId.toString(), QStringLiteral("800"));
            QVERIFY(!found.first()->version.downloadUrl.isEmpty());
            QVERIFY(task.warningList().isEmpty());
        } else {
            QVERIFY(found.isEmpty());
            // Only the mod's name and the word "author" are checked, so the rest of the wording
            // may change freely.
            const QString warnings = task.warningList().join('\n');
            QVERIFY2(warnings.contains(QStringLiteral("Shared Library")) && warnings.contains(QStringLiteral("author")),
                     qPrintable(warnings));
        }
    }

    void comparesFileNamesLoosely_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::addColumn<bool>("equalWithoutDigits");
        QTest::newRow("separators, spaces and case") << "Some-Mod_1.2.jar" << "some  mod 1 2.jar" << true << true;
        // 1.3 against 1 2 differs only in a digit: unequal at first, equal once the third argument
        // tells looselyEqual() to ignore digits.
        QTest::newRow("other digits") << "Some-Mod_1.3.jar" << "some mod 1 2.jar" << false << true;
        QTest::newRow("other name") << "Other-Mod_1.2.jar" << "some mod 1 2.jar" << false << false;
    }

    void comparesFileNamesLoosely()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        QFETCH(bool, equalWithoutDigits);
        QCOMPARE(GetModDependenciesTask::looselyEqual(a, b, false), equal);
        QCOMPARE(GetModDependenciesTask::looselyEqual(a, b, true), equalWithoutDigits);
    }
};

// The task needs an event loop for its network calls but no window system. The .moc include below
// is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(GetModDependenciesTaskTest)
#include "GetModDependenciesTaskTest.moc"
