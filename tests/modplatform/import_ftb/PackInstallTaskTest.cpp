/*
 * Runs PackInstallTask on a folder that stands for an FTB app instance and checks what it leaves
 * in the staging folder: the copied game files, instance.cfg and the list of components. The
 * Modpack is filled in by hand, not read from the folder, whose instance.json is just {}.
 * install() sets the task up, starts it, runs the event loop until it ends and returns the
 * outcome. The tests look at that outcome first and then read the results back from disk.
 */
#include "modplatform/import_ftb/PackInstallTask.h"

#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/PackFileComponents.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using Loader = std::optional<ModPlatform::ModLoaderType>;
Q_DECLARE_METATYPE(Loader)

namespace {

// What is kept of a task after install() has returned and the task is gone. The reason stays empty
// unless the task reported a failure.
struct Run {
    QStringList events;
    QString reason;
};

// Runs the task into a fresh staging folder below the fixture and waits for its end.
Run install(InstanceFixture &fixture, const FTBImportAPP::Modpack &pack, const QString &staging,
            const QString &iconKey = "default")
{
    FTBImportAPP::PackInstallTask task(pack);
    task.setStagingPath(staging);
    task.setGlobalSettings(&fixture.global());
    task.setBaseName(pack.name);
    task.setIconKey(iconKey);
    // The recorder and the connection to failed are in place before start(), so an end that comes
    // while start() still runs is not missed.
    TaskEndRecorder ends(&task);
    Run run;
    QObject::connect(&task, &Task::failed, &task, [&run](const QString &why) { run.reason = why; });
    task.start();
    // Keeps the event loop running, which the task's signals may need, for at most 10 seconds. A
    // timeout just warns here; the caller's comparison of the events then fails for want of an
    // end.
    if (!QTest::qWaitFor([&ends] { return ends.ended(); }, 10000))
        qWarning() << "The task did not end in time";
    run.events = ends.events;
    return run;
}

// Has no loader, and leaves play time and Java arguments for the test to set.
FTBImportAPP::Modpack appInstance(const QString &path)
{
    FTBImportAPP::Modpack pack;
    pack.path = path;
    pack.name = "All the Mods";
    pack.mcVersion = "1.20.1";
    return pack;
}

} // namespace

class PackInstallTaskTest : public QObject {
    Q_OBJECT

private slots:
    // Play time goes in as milliseconds and is stored as whole seconds, rounded down: 59999
    // becomes 59 and 999 becomes 0. The icon key "default" is replaced by "ftb_logo", while other
    // keys are stored as given.
    void importsInstance_data()
    {
        QTest::addColumn<qint64>("playTime");
        // There is no column for the arguments that should be stored, because the answer is the
        // same for all rows: none.
        QTest::addColumn<QVariant>("jvmArgs");
        QTest::addColumn<Loader>("loader");
        QTest::addColumn<QString>("iconKey");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("storedIcon");
        QTest::addColumn<QStringList>("components");

        using namespace ModPlatform;
        QTest::newRow("forge, java arguments, default icon")
            << qint64(59999) << QVariant("-Xss4M") << Loader(Forge) << "default" << qint64(59) << "ftb_logo"
            << QStringList{"net.minecraft@1.20.1!", "net.minecraftforge@47.2.0!"};
        // The capital letter matters: "Default" is not the key that gets replaced, so it is stored
        // unchanged.
        QTest::newRow("no loader, under a second")
            << qint64(999) << QVariant() << Loader() << "Default" << qint64(0) << "Default"
            << QStringList{"net.minecraft@1.20.1!"};
        QTest::newRow("java arguments that run a program")
            << qint64(0) << QVariant("-XX:OnOutOfMemoryError=/tmp/x.sh -Xmx4G") << Loader() << "default"
            << qint64(0) << "ftb_logo" << QStringList{"net.minecraft@1.20.1!"};
        // LiteLoader is a known loader, but the import adds no component for it and still succeeds
        // with Minecraft alone.
        QTest::newRow("liteloader gets no component, empty java arguments")
            << qint64(0) << QVariant("") << Loader(LiteLoader) << "ftb_logo" << qint64(0) << "ftb_logo"
            << QStringList{"net.minecraft@1.20.1!"};
        // The optional holds a value here, though one that matches no loader; it has to end like
        // having no loader, not as a failure.
        QTest::newRow("unknown loader") << qint64(0) << QVariant() << Loader(ModLoaderType(0)) << "x" << qint64(0)
                                        << "x" << QStringList{"net.minecraft@1.20.1!"};
        // 5000000000 milliseconds do not fit into 32 bits; divided by 1000 they give the 5000000
        // seconds expected.
        QTest::newRow("long play time, neoforge")
            << qint64(5000000000) << QVariant() << Loader(NeoForge) << "default" << qint64(5000000) << "ftb_logo"
            << QStringList{"net.minecraft@1.20.1!", "net.neoforged@47.2.0!"};
        QTest::newRow("fabric") << qint64(1000) << QVariant() << Loader(Fabric) << "default" << qint64(1)
                                << "ftb_logo" << QStringList{"net.minecraft@1.20.1!", "net.fabricmc.fabric-loader@47.2.0!"};
        QTest::newRow("quilt") << qint64(1000) << QVariant() << Loader(Quilt) << "default" << qint64(1) << "ftb_logo"
                               << QStringList{"net.minecraft@1.20.1!", "org.quiltmc.quilt-loader@47.2.0!"};
    }

    void importsInstance()
    {
        QFETCH(qint64, playTime);
        QFETCH(QVariant, jvmArgs);
        QFETCH(Loader, loader);
        QFETCH(QString, iconKey);
        QFETCH(qint64, seconds);
        QFETCH(QString, storedIcon);
        QFETCH(QStringList, components);

        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        // The services and, through install(), the task are given the same settings object, that
        // of the fixture.
        fixture.services().settings = &fixture.global();
        const QString app = fixture.path("ftba/instances/atm");
        // Files at three depths, so a copy that takes just the top folder or one level below it is
        // noticed.
        QVERIFY(TestFiles::write(app + "/instance.json", "{}"));
        QVERIFY(TestFiles::write(app + "/mods/a.jar", "jar"));
        QVERIFY(TestFiles::write(app + "/config/deep/b.toml", "toml"));
        FTBImportAPP::Modpack pack = appInstance(app);
        pack.totalPlayTime = playTime;
        pack.jvmArgs = jvmArgs;
        pack.loaderType = loader;
        // Set even for the rows without a loader: a version alone must not bring in a component.
        pack.loaderVersion = "47.2.0";
        const QString staging = fixture.path("instances/.tmp/new");
        QVERIFY(QDir().mkpath(staging));

        const Run run = install(fixture, pack, staging, iconKey);
        QCOMPARE(run.events, TaskEndRecorder::endedWith("succeeded"));

        // The files have to arrive below the minecraft folder with the same content, and the
        // originals must still be there: the app's instance is copied, not moved.
        for (const char *file : {"instance.json", "mods/a.jar", "config/deep/b.toml"}) {
            QCOMPARE(TestFiles::read(staging + "/minecraft/" + file), TestFiles::read(app + "/" + file));
            QVERIFY(QFileInfo::exists(app + "/" + file));
        }
        const QString cfg = staging + "/instance.cfg";
        QCOMPARE(InstanceFixture::fileValue(cfg, "InstanceType").toString(), QString("OneSix"));
        QCOMPARE(InstanceFixture::fileValue(cfg, "totalTimePlayed").toLongLong(), seconds);
        QCOMPARE(InstanceFixture::fileValue(cfg, "name").toString(), QString("All the Mods"));
        QCOMPARE(InstanceFixture::fileValue(cfg, "iconKey").toString(), storedIcon);
        // The app's file is from outside: whatever it holds, the instance runs no Java arguments of its choosing.
        QVERIFY(!InstanceFixture::fileValue(cfg, "OverrideJavaArgs").isValid());
        QVERIFY(!InstanceFixture::fileValue(cfg, "JvmArgs").isValid());
        // The whole list is compared, order included, so a surplus component fails the row as much
        // as a missing one.
        QCOMPARE(PackFileComponents::describe(staging + "/zlr-pack.json"), components);
    }

    void failsWhenFolderCannotBeCopied_data()
    {
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<QString>("error");
        // The blocked staging folder is there in this row as well, so the missing source has to be
        // what gets reported, not the failed copy.
        QTest::newRow("app folder gone") << false << "does not exist";
        // A file where the game folder goes: nothing can be copied into it.
        QTest::newRow("copy fails") << true << "Could not copy the FTB app instance";
    }

    void failsWhenFolderCannotBeCopied()
    {
        QFETCH(bool, folderExists);
        QFETCH(QString, error);
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        fixture.services().settings = &fixture.global();
        const QString app = fixture.path("ftba/instances/atm");
        if (folderExists)
            QVERIFY(TestFiles::write(app + "/mods/a.jar", "jar"));
        const QString staging = fixture.path("instances/.tmp/new");
        // Writing this file also puts a plain file at the very path where the task would need a
        // folder.
        QVERIFY(TestFiles::write(staging + "/minecraft", "in the way"));

        const Run run = install(fixture, appInstance(app), staging);
        QCOMPARE(run.events, TaskEndRecorder::endedWith("failed"));
        QVERIFY2(run.reason.contains(error), qPrintable(run.reason));
        // The path has to be in the message, so the user can tell which of several instances could
        // not be imported.
        QVERIFY2(run.reason.contains(app), qPrintable(run.reason));
        // A failed import must not leave a settings file behind that makes the staging folder look
        // like an instance.
        QVERIFY(!QFileInfo::exists(staging + "/instance.cfg"));
    }
};

// No picture is drawn here; a core application with its event loop is enough for the task.
QTEST_GUILESS_MAIN(PackInstallTaskTest)
#include "PackInstallTaskTest.moc"
