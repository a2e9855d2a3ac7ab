/*
 * Runs the dependency resolution of a PackProfile against a local metadata server and checks the
 * resulting component rows, the saved pack and the failure texts. A test serves its metadata and
 * writes or copies a pack first, then opens the instance, calls reloadComponents() to start the
 * update task and waits for it to end. A table of fixtures covers the resolution rules. The
 * remaining tests cover offline use after a restart, progress, aborting and version changes. A run
 * that fails or is aborted must leave the profile as it was.
 */
#include "minecraft/profile/ComponentUpdateTask.h"

#include "core/settings/SettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/PackProfile.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/meta/MetaDocuments.h"
#include "tests/minecraft/profile/ProfileFixture.h"
#include "tests/minecraft/profile/ProfileMetaTree.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QFileInfo>
#include <QJsonValue>
#include <QMap>

namespace {

// Two packages whose versions keep asking for each other's other version.
QList<ProfileMetaTree::TreePackage> loopingPackages()
{
    using MetaDocuments::requirement;
    const auto on = [](const char *uid, const char *version) {
        return QJsonArray{requirement(QLatin1String(uid), QLatin1String(version))};
    };
    // No pair of versions satisfies both sides. Starting at a 1, it asks for b 1, which asks for a
    // 2, which asks for b 2, which asks for a 1 again. Resolution can only end here through its
    // limit on rounds.
    return {
        {QStringLiteral("org.example.a"), QStringLiteral("A"),
         {{QStringLiteral("1"), 100, on("org.example.b", "1")}, {QStringLiteral("2"), 200, on("org.example.b", "2")}}},
        {QStringLiteral("org.example.b"), QStringLiteral("B"),
         {{QStringLiteral("1"), 100, on("org.example.a", "2")}, {QStringLiteral("2"), 200, on("org.example.a", "1")}}},
    };
}

// Every file below the folder but the instance settings, with its content.
QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    // Mapping each path to its content lets one comparison catch added, missing and changed files
    // alike. The instance settings are left out, so a change to them does not count as a
    // difference.
    QMap<QString, QByteArray> files;
    for (const QString &file : TestFiles::filesBelow(folder)) {
        if (!file.endsWith(QLatin1String("instance.cfg")))
            files.insert(file, TestFiles::read(QDir(folder).filePath(file)));
    }
    return files;
}

QStringList savedUids(const QByteArray &pack)
{
    QStringList uids;
    // Text that cannot be parsed gives an empty document and so an empty list, which makes the
    // caller's comparison fail instead of crashing. The uids keep the order they have in the file.
    const QJsonArray components = QJsonDocument::fromJson(pack).object().value(QStringLiteral("components")).toArray();
    for (const QJsonValue &component : components)
        uids.append(component.toObject().value(QStringLiteral("uid")).toString());
    return uids;
}

} // namespace

class ComponentUpdateTaskTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void resolves_data();
    void resolves();
    void resolvesOfflineFromLocalMirrorAfterRestart();
    void reportsProgressPerRound();
    void abortedLoadNamesItsComponent();
    void linkedComponentsFollowImportantChange();
    void abortUndoesChanges();

private:
    // Shared by the rows of resolves() and owned here, since the fixtures get only a raw pointer.
    // It has to outlive each of them. The other tests use a fixture without it.
    std::unique_ptr<Meta::Index> m_tableIndex;
};

void ComponentUpdateTaskTest::initTestCase()
{
    m_tableIndex = std::make_unique<Meta::Index>();
}

void ComponentUpdateTaskTest::resolves_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("online");
    QTest::addColumn<QStringList>("rows");  // after success
    QTest::addColumn<QString>("failure"); // the start of the reason; empty: succeeds

    const QString conflicting = QStringLiteral("Instance has conflicting dependencies.");
    QTest::newRow("game adds LWJGL at its suggested version")
        << "game-adds-lwjgl" << true << QStringList{"org.lwjgl3@3.3.1*", "net.minecraft@1.20.1"} << QString();
    // The order of insertion shows in the result. Intermediary sorts before LWJGL, so it goes in
    // at row 1 first, and LWJGL at row 0 then pushes everything down, which leaves intermediary
    // next to its loader. In the Quilt row below, LWJGL goes in first and hashed then takes row 1,
    // ahead of the game.
    QTest::newRow("Fabric adds intermediary at the game version")
        << "fabric-adds-intermediary" << true
        << QStringList{"org.lwjgl3@3.3.1*", "net.minecraft@1.20.1", "net.fabricmc.intermediary@1.20.1*",
                       "net.fabricmc.fabric-loader@0.15.0"}
        << QString();
    // Additions go in uid order at the rows recorded before any of them.
    QTest::newRow("Quilt adds hashed at the game version")
        << "quilt-adds-hashed" << true
        << QStringList{"org.lwjgl3@3.3.1*", "org.quiltmc.hashed@1.20.2*", "net.minecraft@1.20.2",
                       "org.quiltmc.quilt-loader@0.20.0"}
        << QString();
    QTest::newRow("custom components need no network")
        << "custom-only" << true
        << QStringList{"net.minecraft@1.20.1", "org.example.lib@", "net.fabricmc.fabric-loader@",
                       "org.quiltmc.quilt-loader@"}
        << QString();
    QTest::newRow("different exact versions of one requirement")
        << "conflicting-equals" << true << QStringList()
        << "Conflicting requirements detected during dependency checking!";
    // A version the user chose is not overwritten to meet an exact requirement, so this fails. In
    // the next row the component is a mere dependency, and its version may be changed.
    QTest::newRow("exact version of a component the user chose") << "locked-version" << true << QStringList() << conflicting;
    QTest::newRow("exact version changes a dependency")
        << "dependency-version-changes" << true << QStringList{"org.example.app@", "org.lwjgl3@3.3.1*"} << QString();
    QTest::newRow("unneeded volatile dependency goes")
        << "obsolete-removed" << true << QStringList{"org.example.app@", "org.example.kept@*"} << QString();
    // When several components suggest versions of the same missing dependency, it is added once,
    // at the higher of them.
    QTest::newRow("two suggestions add the higher once")
        << "suggestions-merge" << true << QStringList{"org.lwjgl3@3.3.1*", "org.example.a@", "org.example.b@"}
        << QString();
    QTest::newRow("LWJGL 3 without versions") << "lwjgl3-default" << true
                                               << QStringList{"org.lwjgl3@3.1.2*", "org.example.app@"} << QString();
    QTest::newRow("intermediary follows the game")
        << "intermediary-follows-game" << true
        << QStringList{"org.lwjgl3@3.3.1*", "net.minecraft@1.20.2", "net.fabricmc.intermediary@1.20.2*",
                       "org.example.app@"}
        << QString();
    // Without a game there is no version to follow. The load then fails, and the message names the
    // uid with no version after it.
    QTest::newRow("intermediary without a game")
        << "intermediary-without-game" << true << QStringList()
        << "Component metadata update task failed while downloading from remote server:\nCould not download "
           "metadata for net.fabricmc.intermediary";
    QTest::newRow("requirements that loop for ever")
        << "requirements-loop" << true << QStringList() << "The components did not settle after 32 rounds";
    QTest::newRow("removal before a failure is undone") << "removal-undone" << true << QStringList() << conflicting;
    QTest::newRow("uid that would leave the instance")
        << "hostile-uid" << true << QStringList() << "Some component metadata load tasks failed.";
    // Uses the same fixture as the first row. Offline, the missing LWJGL is reported as a failure
    // instead of being added.
    QTest::newRow("offline only checks")
        << "game-adds-lwjgl" << false << QStringList()
        << "Instance has unresolved dependencies while loading/checking for launch.";
}

void ComponentUpdateTaskTest::resolves()
{
    QFETCH(QString, fixture);
    QFETCH(bool, online);
    QFETCH(QStringList, rows);
    QFETCH(QString, failure);
    ProfileFixture env(m_tableIndex.get());
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    // The looping packages are served for every row, and only packs that use org.example.a and
    // org.example.b from the service can run into them.
    env.meta().serve(MetaDocuments::tree(ProfileMetaTree::standardPackages() + loopingPackages()));
    QVERIFY(env.copyFixture(QStringLiteral("resolve/") + fixture));
    // Taken after the fixture is copied but before the instance is opened, so files written by
    // opening it would also show up as a difference.
    const QMap<QString, QByteArray> filesBefore = filesBelow(env.instanceRoot());
    auto instance = env.openInstance();
    PackProfile &profile = *instance->packProfile();
    // With no delay a save is due as soon as the event loop runs, which keeps the wait for it
    // short.
    profile.setSaveDelay(0);

    QVERIFY(profile.reloadComponents(online ? Meta::NetworkMode::Online : Meta::NetworkMode::Offline));
    // Has to be read between the reload and the wait. The rows are already there from the pack,
    // and this is the state a failed run must return to.
    const QStringList rowsBefore = ProfileFixture::describe(profile);
    QString reason;
    const bool succeeded = ProfileFixture::waitForResolution(profile, &reason);
    // Fails both ways: when a row that should succeed fails, and when one that should fail gets
    // through.
    QVERIFY2(succeeded == failure.isEmpty(), qPrintable(reason));
    if (!succeeded) {
        QVERIFY2(reason.startsWith(failure), qPrintable(reason));
        // Whatever it did is undone, in memory and on disk.
        QCOMPARE(ProfileFixture::describe(profile), rowsBefore);
        QVERIFY(!profile.hasPendingSave());
        // The instance is destroyed before its files are compared, so anything written while it
        // goes away is caught too.
        instance.reset();
        QCOMPARE(filesBelow(env.instanceRoot()), filesBefore);
        // Concerns the "hostile-uid" row, whose uid must not place a file outside the folder meant
        // for it. For the other failing rows it holds trivially.
        QVERIFY(!QFileInfo::exists(env.meta().dataFolder() + QStringLiteral("/evil.json")));
        return;
    }
    QCOMPARE(ProfileFixture::describe(profile), rows);
    // The save happens after resolution has ended, so the pack file can only be read once nothing
    // is pending.
    QTRY_VERIFY(!profile.hasPendingSave());
    QStringList uids;
    for (const QString &row : std::as_const(rows))
        uids.append(row.section(QLatin1Char('@'), 0, 0));
    QCOMPARE(savedUids(env.readFile(QStringLiteral("zlr-pack.json"))), uids);
    if (fixture == QLatin1String("custom-only"))
        QVERIFY(env.meta().server().requests().isEmpty());
    if (fixture == QLatin1String("obsolete-removed"))
        QVERIFY(!profile.findComponent(QStringLiteral("org.lwjgl3")));
}

void ComponentUpdateTaskTest::resolvesOfflineFromLocalMirrorAfterRestart()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveStandardTree();
    QVERIFY(env.copyFixture(QStringLiteral("resolve/fabric-adds-intermediary")));
    {
        // The scope ends the first instance before the index is restarted, so nothing from the
        // first run still holds on to the old index.
        auto instance = env.openInstance();
        QVERIFY(instance->packProfile()->reloadComponents(Meta::NetworkMode::Online));
        QString reason;
        QVERIFY2(ProfileFixture::waitForResolution(*instance->packProfile(), &reason), qPrintable(reason));
    }

    // A new run knows nothing in memory; the service is out of reach.
    env.restartIndex();
    // The online run has already made requests, so the check is that their number does not grow,
    // not that it is zero.
    const int requestsBefore = int(env.meta().server().requests().size());
    auto instance = env.openInstance();
    PackProfile &profile = *instance->packProfile();
    QVERIFY(profile.reloadComponents(Meta::NetworkMode::Offline));
    QString reason;
    QVERIFY2(ProfileFixture::waitForResolution(profile, &reason), qPrintable(reason));
    QCOMPARE(env.meta().server().requests().size(), requestsBefore);
    // LWJGL, the game, intermediary and the loader. An offline run adds nothing, so the two
    // dependencies must have come from the pack saved by the first run.
    QCOMPARE(profile.rowCount(), 4);
    QVERIFY(profile.findComponent(QStringLiteral("net.fabricmc.intermediary"))->versionFile());
}

void ComponentUpdateTaskTest::reportsProgressPerRound()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveStandardTree();
    // The pack lacks only intermediary, which gives two rounds of loading: first the three
    // components listed here, then the one that was added.
    QVERIFY(env.writePack({ProfileFixture::component(QStringLiteral("org.lwjgl3"), QStringLiteral("3.3.1")),
                           ProfileFixture::component(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"), true),
                           ProfileFixture::component(QStringLiteral("net.fabricmc.fabric-loader"), QStringLiteral("0.15.0"))}));
    auto instance = env.openInstance();
    PackProfile &profile = *instance->packProfile();
    QVERIFY(profile.reloadComponents(Meta::NetworkMode::Online));
    // The task exists only after the reload, and the spy must be attached before the event loop
    // runs, or early steps would be lost.
    QSignalSpy progress(profile.currentUpdateTask().get(), &Task::progress);
    QString reason;
    QVERIFY2(ProfileFixture::waitForResolution(profile, &reason), qPrintable(reason));
    QList<QPair<qint64, qint64>> steps;
    for (const QList<QVariant> &step : std::as_const(progress)) {
        // Steps with a current value of zero are dropped, so only finished loads are compared.
        if (step.at(0).toLongLong() > 0)
            steps.append({step.at(0).toLongLong(), step.at(1).toLongLong()});
    }
    // The count starts again in each round with that round's own total: three loads, then a single
    // one for intermediary.
    const QList<QPair<qint64, qint64>> expected{{1, 3}, {2, 3}, {3, 3}, {1, 1}};
    QCOMPARE(steps, expected);
}

void ComponentUpdateTaskTest::abortedLoadNamesItsComponent()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.global().setValue(QStringLiteral("MetaRefreshOnLaunch"), false);
    env.serveStandardTree();
    const QString stalledPath = MetaTestEnvironment::servicePath(QStringLiteral("net.minecraft/1.20.1.json"));
    // The reply never completes, which keeps the load running long enough to be aborted. It must
    // be set up before the reload sends its requests.
    env.meta().server().on(stalledPath, TestHttpReply::ok("{}").stalled());
    QVERIFY(env.writePack({ProfileFixture::component(QStringLiteral("org.lwjgl3"), QStringLiteral("3.3.1")),
                           ProfileFixture::component(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"), true)}));
    auto instance = env.openInstance();
    PackProfile &profile = *instance->packProfile();
    QVERIFY(profile.reloadComponents(Meta::NetworkMode::Online));
    // Keeps a pointer of its own, so the task can still be asked for its reason after the profile
    // has let go of it.
    const auto task = profile.currentUpdateTask();
    // Once the request has reached the server, the load task is sure to exist and to be waiting.
    QTRY_COMPARE(env.meta().server().hits(stalledPath), 1);
    const Task::Ptr load = env.index().versionList(QStringLiteral("net.minecraft"))->version(QStringLiteral("1.20.1"))->currentLoadTask();
    QVERIFY(load && load->isRunning());
    // Aborts only the load of this one version, not the update task, which has to notice and turn
    // it into its own failure.
    QVERIFY(load->abort());
    QString reason;
    QVERIFY(!ProfileFixture::waitForResolution(profile, &reason) || !reason.isEmpty());
    QTRY_VERIFY(!task->isRunning());
    QCOMPARE(task->failReason(),
             QStringLiteral("Component metadata update task failed while downloading from remote server:\nCould not "
                            "download metadata for net.minecraft 1.20.1. Please change the version or try again later."));
}

void ComponentUpdateTaskTest::linkedComponentsFollowImportantChange()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveStandardTree();
    QVERIFY(env.copyFixture(QStringLiteral("resolve/fabric-adds-intermediary")));
    auto instance = env.openInstance();
    PackProfile &profile = *instance->packProfile();
    QVERIFY(profile.reloadComponents(Meta::NetworkMode::Online));
    QString reason;
    QVERIFY2(ProfileFixture::waitForResolution(profile, &reason), qPrintable(reason));

    // Changing the version starts a new update task on its own, with no further reload. The
    // component carries the pending action until that task has dealt with it, after which it is
    // back to none.
    QVERIFY(profile.assignComponentVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.20.2"), true));
    QVERIFY(std::holds_alternative<UpdateActionImportantChanged>(profile.findComponent(QStringLiteral("net.minecraft"))->updateAction));
    QVERIFY(profile.currentUpdateTask());
    QCOMPARE(profile.currentUpdateTask()->netMode(), Meta::NetworkMode::Online);
    QVERIFY2(ProfileFixture::waitForResolution(profile, &reason), qPrintable(reason));
    // Only intermediary follows the game, from 1.20.1 to 1.20.2. LWJGL and the loader keep their
    // versions.
    const QStringList expected{"org.lwjgl3@3.3.1*", "net.minecraft@1.20.2", "net.fabricmc.intermediary@1.20.2*",
                               "net.fabricmc.fabric-loader@0.15.0"};
    QCOMPARE(ProfileFixture::describe(profile), expected);
    QVERIFY(std::holds_alternative<UpdateActionNone>(profile.findComponent(QStringLiteral("net.minecraft"))->updateAction));
    QCOMPARE(profile.findComponent(QStringLiteral("net.fabricmc.intermediary"))->problems(), QList<PatchProblem>());
}

void ComponentUpdateTaskTest::abortUndoesChanges()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveStandardTree();
    // The added dependency's metadata never comes.
    env.meta().server().on(MetaTestEnvironment::servicePath(QStringLiteral("org.lwjgl3/3.3.1.json")),
                           TestHttpReply::ok("{}").stalled());
    QVERIFY(env.copyFixture(QStringLiteral("resolve/game-adds-lwjgl")));
    auto instance = env.openInstance();
    PackProfile &profile = *instance->packProfile();
    QVERIFY(profile.reloadComponents(Meta::NetworkMode::Online));
    const auto task = profile.currentUpdateTask();
    TaskEndRecorder recorder(task.get());
    // Waits until LWJGL has been added to the profile. Aborting earlier would leave nothing to
    // undo, and the stalled reply keeps the task from finishing first.
    QTRY_VERIFY(profile.findComponent(QStringLiteral("org.lwjgl3")));

    QVERIFY(task->abort());
    // Checked without running the event loop again, so abort() must have ended the task and rolled
    // back the profile by the time it returns. The end must be reported as an abort and nothing
    // else.
    QCOMPARE(recorder.events, TaskEndRecorder::endedWith(QStringLiteral("aborted")));
    QCOMPARE(ProfileFixture::describe(profile), QStringList{"net.minecraft@1.20.1"});
    QVERIFY(!profile.currentUpdateTask());
    // The added row must not leave a save waiting, or the pack file would be written for a change
    // that no longer exists.
    QVERIFY(!profile.hasPendingSave());
}

QTEST_GUILESS_MAIN(ComponentUpdateTaskTest)
#include "ComponentUpdateTaskTest.moc"
