/*
 * Runs the instance creation task against a temporary launcher setup and checks what it leaves on
 * disk. One test drives the task alone and reads the staging folder; the others wrap it in
 * InstanceStaging, which commits the result to the instance list or discards it. Each test builds
 * its own Creation, attaches its recorders before start(), then waits for the end before it looks
 * at any file.
 */
#include "client/VeltraneInstanceCreationTask.h"

#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/instances/tasks/InstanceStaging.h"
#include "tests/client/ClientFixture.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/PackFileComponents.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

class VeltraneInstanceCreationTaskTest : public QObject {
    Q_OBJECT

    // The data folder with an instance list over its "instances" folder.
    struct Creation {
        // Members are built from top to bottom and destroyed in reverse, so the list goes before
        // the fixture whose global settings it points to.
        GameInstanceType gameType;
        ClientFixture env;
        std::unique_ptr<InstanceList> list;

        Creation()
        {
            // The key is registered before the list and the task receive these settings, with
            // downloads during creation turned off.
            env.global().registerSettingKey("DownloadGameFilesDuringInstanceCreation", false);
            list = std::make_unique<InstanceList>(&env.global(), QStringList{QStringLiteral("instances")});
            list->reloadInstances();
        }
    };

private slots:
    void createsManagedInstance_data();
    void createsManagedInstance();
    void stagingCommitsTheInstance();
    void failedWriteDiscardsInstance_data();
    void failedWriteDiscardsInstance();
};

// The first four columns are what goes in and what zlr-pack.json must hold; the last two are the
// name and icon read back from the settings file.
void VeltraneInstanceCreationTaskTest::createsManagedInstance_data()
{
    QTest::addColumn<QString>("loader");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QStringList>("components");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedIcon");

    QTest::newRow("game and loader, named")
        << "0.16.0" << "My Client" << "grass" << QStringList{"net.minecraft@1.21.1!", "net.fabricmc.fabric-loader@0.16.0!"}
        << "My Client" << "grass";
    // An empty loader version must leave the loader component out altogether, not write one with
    // an empty version: the expected list has just the game.
    QTest::newRow("channel without a loader")
        << "" << "My Client" << "grass" << QStringList{"net.minecraft@1.21.1!"} << "My Client" << "grass";
    // An empty name and icon fall back to "Veltrane Client" and "default".
    QTest::newRow("nothing named by the creator")
        << "0.16.0" << "" << "" << QStringList{"net.minecraft@1.21.1!", "net.fabricmc.fabric-loader@0.16.0!"}
        << "Veltrane Client" << "default";
}

void VeltraneInstanceCreationTaskTest::createsManagedInstance()
{
    QFETCH(QString, loader);
    QFETCH(QString, name);
    QFETCH(QString, icon);
    QFETCH(QStringList, components);
    QFETCH(QString, storedName);
    QFETCH(QString, storedIcon);
    Creation creation;
    QVERIFY2(creation.env.error().isEmpty(), qPrintable(creation.env.error()));
    const QString staging = creation.list->createStagingFolder({});
    QVERIFY(!staging.isEmpty());

    auto task = makeShared<VeltraneInstanceCreationTask>("1.21.1", loader, "beta");
    task->setModifiedName(name);
    task->setIconKey(icon);
    // Without InstanceStaging around it, the task needs its folder and settings set by hand before
    // start(). Nothing commits or removes the folder here, so the files can be read from it
    // afterwards.
    task->setStagingPath(staging);
    task->setGlobalSettings(&creation.env.global());
    // Attached before start(), so that even an end reached during that call is recorded.
    TaskEndRecorder end(task.get());
    task->start();
    QTRY_VERIFY(end.ended());

    QCOMPARE(end.events, TaskEndRecorder::endedWith("succeeded"));
    QCOMPARE(task->statusText(), QStringLiteral("Creating Veltrane Client 1.21.1 instance"));
    const QString config = staging + "/instance.cfg";
    QCOMPARE(PackFileComponents::describe(staging + "/zlr-pack.json"), components);
    // A new settings object over the written file makes the name and icon come from disk, not from
    // the state of the task.
    MinecraftInstance made(&creation.env.global(), std::make_unique<INISettingsObject>(config), staging);
    QCOMPARE(made.instanceName(), storedName);
    QCOMPARE(made.iconName(), storedIcon);
    QCOMPARE(InstanceFixture::fileValue(config, "VeltraneManaged").toBool(), true);
    QCOMPARE(InstanceFixture::fileValue(config, "VeltraneChannel").toString(), QStringLiteral("beta"));
    QCOMPARE(InstanceFixture::fileValue(config, "VeltraneMinecraftVersion").toString(), QStringLiteral("1.21.1"));
    // The client files come with the first launch, not with the instance.
    QVERIFY(!QFileInfo::exists(staging + "/minecraft/.veltrane/state.json"));
    // The whole creation has to work without a single request to the fixture's server.
    QVERIFY(creation.env.server().requests().isEmpty());
}

void VeltraneInstanceCreationTaskTest::stagingCommitsTheInstance()
{
    Creation creation;
    QVERIFY2(creation.env.error().isEmpty(), qPrintable(creation.env.error()));
    auto task = makeShared<VeltraneInstanceCreationTask>("1.21.1", "0.16.0", "stable");
    task->setModifiedName("Veltrane Client");
    task->setGroupName("Veltrane");
    auto staging = makeShared<InstanceStaging>(creation.list.get(), task, &creation.env.global());
    // The request to select the new instance carries its id, which is how the test learns it.
    QSignalSpy selected(creation.list.get(), &InstanceList::instanceSelectRequest);
    TaskEndRecorder end(staging.get());
    staging->start();
    QTRY_VERIFY(end.ended());

    QCOMPARE(end.events, TaskEndRecorder::endedWith("succeeded"));
    QCOMPARE(selected.size(), 1);
    const QString id = selected.first().first().toString();
    // Reloaded before the lookup, so that the instance must be found from what was committed to
    // the instances folder.
    creation.list->reloadInstances();
    BaseInstance *instance = creation.list->findInstance(id);
    QVERIFY(instance);
    QCOMPARE(instance->instanceName(), QStringLiteral("Veltrane Client"));
    QCOMPARE(instance->settingsObject()->value("VeltraneManaged").toBool(), true);
    QCOMPARE(creation.list->groupNameOf(id), QStringLiteral("Veltrane"));
}

void VeltraneInstanceCreationTaskTest::failedWriteDiscardsInstance_data()
{
    QTest::addColumn<QString>("blocked"); // the file of the staging folder that cannot be written
    QTest::addColumn<QString>("reason");

    // A folder that already has the file's name cannot be opened for writing as a file.
    QTest::newRow("component list in the way of a folder")
        << "zlr-pack.json" << "Could not write the component list of the new instance";
    // Writing through the link would have to create a file in a folder that does not exist, so the
    // write fails.
    QTest::newRow("settings file linked into a missing folder")
        << "instance.cfg" << "Could not write the settings of the new instance";
}

void VeltraneInstanceCreationTaskTest::failedWriteDiscardsInstance()
{
    QFETCH(QString, blocked);
    QFETCH(QString, reason);
    Creation creation;
    QVERIFY2(creation.env.error().isEmpty(), qPrintable(creation.env.error()));

    auto task = makeShared<VeltraneInstanceCreationTask>("1.21.1", "0.16.0", "stable");
    auto staging = makeShared<InstanceStaging>(creation.list.get(), task, &creation.env.global());
    // The staging folder exists before start(), which leaves time to put the obstacle in the
    // task's way.
    const QString stagingPath = staging->stagingPath();
    QVERIFY(!stagingPath.isEmpty());
    const QString target = stagingPath + '/' + blocked;
    // With "zlr-pack.json" this makes a folder of that name. The other row gets a symbolic link,
    // which can be created although its target is missing.
    if (blocked == QLatin1String("zlr-pack.json"))
        QVERIFY(QDir().mkpath(target));
    else
        QVERIFY(QFile::link(creation.env.dataFolder() + "/missing/folder/instance.cfg", target));
    QSignalSpy selected(creation.list.get(), &InstanceList::instanceSelectRequest);
    TaskEndRecorder end(staging.get());
    staging->start();
    QTRY_VERIFY(end.ended());

    QCOMPARE(end.events, TaskEndRecorder::endedWith("failed"));
    // Just the start is compared, so the reason may go on with details of the failed write.
    QVERIFY2(staging->failReason().startsWith(reason), qPrintable(staging->failReason()));
    QVERIFY(selected.isEmpty());
    // Neither the obstacle nor files written before the failure may keep the staging folder from
    // being removed.
    QVERIFY(!QFileInfo::exists(stagingPath));
    creation.list->reloadInstances();
    // Counted after a reload, so a half-made instance left in the instances folder would show up
    // as a row.
    QCOMPARE(creation.list->rowCount(), 0);
}

// Runs with a QCoreApplication: QTRY_VERIFY needs events processed while it waits, but no display
// is needed.
QTEST_GUILESS_MAIN(VeltraneInstanceCreationTaskTest)
#include "VeltraneInstanceCreationTaskTest.moc"
