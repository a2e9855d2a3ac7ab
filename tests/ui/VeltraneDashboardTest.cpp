/*
 * Checks the dashboard presenter against a real instance list and shell widget, with a recording
 * host and recording dialogs in place of the main window. A test writes instances and, where
 * needed, a client manifest into the fixture's data folder, then starts the bench, which loads the
 * list and builds the presenter over it. It calls one presenter method, waits for client work to
 * end and compares the boxes, launches, status text and files left behind. Files written for the
 * list must exist before the bench starts, since that is when the list is loaded.
 */
#include "ui/dashboard/VeltraneDashboard.h"

#include "minecraft/instances/InstanceList.h"
#include "minecraft/launch/LaunchTask.h"
#include "tests/client/ClientFixture.h"
#include "tests/ui/MainWindowFakes.h"
#include "ui/dashboard/VeltraneDashboardHost.h"
#include "ui/icons/IconList.h"
#include "ui/pages/BasePage.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/PageView.h"
#include "ui/shell/VeltraneShellWidget.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimeZone>

#include <algorithm>

namespace {

// Relative to the game folder. The manifest names the jar by this path and the tests look for it
// there.
const QString dashboardClientJar = QStringLiteral("mods/veltrane-client.jar");

// The selection is the instance list's; the progress dialog runs the task to its end.
class FakeDashboardHost : public VeltraneDashboardHost {
public:
    BaseInstance *selectedInstance() const override { return selected; }
    // An unknown id leaves the earlier selection in place. In the "vanished" row of the recent
    // play test, "inst" therefore stays selected, and launching it by mistake would show up in
    // launched.
    void selectInstance(const QString &id) override
    {
        if (BaseInstance *instance = list->findInstance(id))
            selected = instance;
    }
    // Returns once the task has finished, as a modal dialog would. The spy has to exist before
    // start(), because a task may finish inside that call and its signal would otherwise be
    // missed.
    void runTaskWithDialog(Task *task) override
    {
        QSignalSpy finished(task, &Task::finished);
        task->start();
        if (finished.isEmpty())
            QVERIFY(finished.wait(10000));
    }
    // Only notes the id. No game starts, so launched tells which instances got as far as a launch,
    // and in what order.
    void launchInstance(BaseInstance *instance) override { launched << instance->id(); }
    QWidget *dialogParent() override { return nullptr; }

    InstanceList *list = nullptr;
    QPointer<BaseInstance> selected;
    QStringList launched;
};

// Records every box as "<kind> <title>: <text>".
class TitledDialogs : public ScriptedDialogs {
public:
    // The question is recorded before it is answered, so a declined one is listed too. The answer
    // is the one startWith() put into the dialogs.
    bool askYesNo(QWidget *, QMessageBox::Icon, const QString &title, const QString &text,
                  QMessageBox::StandardButton) override
    {
        shown << "ask " + title + ": " + text;
        return answer;
    }
    void showError(QWidget *, const QString &title, const QString &text) override
    {
        shown << "critical " + title + ": " + text;
    }
    void showMessage(QWidget *, QMessageBox::Icon icon, const QString &title, const QString &text, Blocking) override
    {
        // Any icon other than Warning is recorded as "information".
        shown << (icon == QMessageBox::Warning ? "warning " : "information ") + title + ": " + text;
    }
};

// A game instance whose launch log censors as a real launch's does.
class LaunchedInstance : public MinecraftInstance {
public:
    using MinecraftInstance::MinecraftInstance;
    // Attaches a launch task that carries the filter but is never started, so the instance has
    // something to censor with although no game ran.
    void censor(const QMap<QString, QString> &filter)
    {
        auto task = LaunchTask::makeForInstance(this);
        task->setCensorFilter(filter);
        setLaunchTask(task);
    }
};

// Compares whole label texts, not parts of them. Labels at any depth count, and their visibility
// is not looked at.
bool shellShows(const VeltraneShellWidget &shell, const QString &text)
{
    const QList<QLabel *> labels = shell.findChildren<QLabel *>();
    return std::any_of(labels.cbegin(), labels.cend(), [&text](const QLabel *label) { return label->text() == text; });
}

// Gives each entry as "data=text", for example "1.21.1=Fabric 1.21.1", so one comparison covers
// the stored value, the visible text and the order.
QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemData(i, Qt::UserRole).toString() + '=' + combo->itemText(i);
    return items;
}

} // namespace

class VeltraneDashboardTest : public QObject {
    Q_OBJECT

    // A data folder with a client manifest, an instance list, the shell and the presenter.
    struct Dashboard {
        // The member order matters: the presenter holds pointers to the host, shell, dialogs, list
        // and icons, and members are destroyed from the last to the first. Declared after all of
        // these, dashboard goes before them.
        GameInstanceType gameType;
        ClientFixture env;
        std::unique_ptr<InstanceList> list;
        std::unique_ptr<IconList> icons;
        VeltraneShellWidget shell;
        FakeDashboardHost host;
        TitledDialogs dialogs;
        std::unique_ptr<VeltraneDashboard> dashboard;
        // Initialised before the constructor body runs, which serves these bytes. writeManifest()
        // hashes the same bytes, so the served file matches its manifest entry.
        QByteArray jar = ClientFixture::jar("client");

        Dashboard()
        {
            // Turned off so that making an instance does not fetch the game files, which these
            // tests do not need.
            env.global().registerSettingKey("DownloadGameFilesDuringInstanceCreation", false);
            env.server().on("/client.jar", TestHttpReply::ok(jar));
        }

        // Two channels on one game version; the default is not the first.
        // served: from the loopback server, through the manifest address.
        bool writeManifest(const QString &jarPath = QStringLiteral("/client.jar"), bool served = false)
        {
            // The hash is that of the real jar whatever the path. A path with no reply on the
            // server, such as "/gone.jar", thus gives a valid manifest whose download fails.
            const QJsonArray files{
                ClientFixture::file(dashboardClientJar, env.server().url(jarPath).toString(), ClientFixture::sha256(jar))};
            // This channel keeps the fixture's own version, which the selector rows show as 1.2;
            // the beta channel below gets 1.3, so the two can be told apart.
            QJsonObject stable = ClientFixture::channel(files, "stable");
            stable["name"] = "Veltrane Stable";
            QJsonObject beta = ClientFixture::channel(files, "beta");
            beta["name"] = "Veltrane Beta";
            beta["version"] = "1.3";
            beta["fabricLoader"] = "0.16.5";
            QJsonObject manifest = ClientFixture::manifest({stable, beta});
            // Ending on "beta" shows that this key was used, whereas "stable" can come from the
            // instance's settings or from the selectors.
            manifest["defaultChannel"] = "beta";
            if (served) {
                env.serveManifest(manifest);
                return true;
            }
            return env.writeLocalManifest(manifest);
        }

        // lines: more of instance.cfg; components: the game and loader versions, empty for none.
        bool addInstance(const QString &id, const QByteArray &lines = {}, const QString &game = {},
                         const QString &loader = {})
        {
            // The id serves as both the folder and the display name. The extra lines land in the
            // [General] section, so they are plain key=value lines, each with its own line end.
            if (!env.profile().writeFile("instance.cfg", "[General]\nname=" + id.toUtf8() + '\n' + lines, id))
                return false;
            // As the program writes them: with the version the last resolution found.
            const auto component = [](const QString &uid, const QString &version) {
                QJsonObject object = ProfileFixture::component(uid, version, true);
                object.insert("cachedVersion", version);
                return object;
            };
            QList<QJsonObject> components;
            if (!game.isEmpty())
                components << component("net.minecraft", game);
            if (!loader.isEmpty())
                components << component("net.fabricmc.fabric-loader", loader);
            // With neither version given, no component list is written and that counts as success.
            // The "never" instance, for example, has only its instance.cfg.
            return components.isEmpty() || env.profile().writePack(components, id);
        }

        void start(const QString &selectedId = {})
        {
            // The instances have to be on disk before this point, because the list is loaded here
            // and start() does not load it again.
            list = std::make_unique<InstanceList>(&env.global(), QStringList{QStringLiteral("instances")});
            list->reloadInstances();
            // The instances read their component lists once the event loop runs.
            QCoreApplication::processEvents();
            // The folder is made first so that the icon list opens one that exists.
            QDir().mkpath(env.dataFolder() + "/icons");
            icons = std::make_unique<IconList>(QStringList{}, env.dataFolder() + "/icons");
            host.list = list.get();
            // Needs host.list, set just above, because the host looks the id up there. If nothing
            // is found, host.selected stays null, and that is the "nothing selected" case.
            host.selectInstance(selectedId);
            VeltraneDashboardServices services;
            services.host = &host;
            services.shell = &shell;
            services.dialogs = &dialogs;
            services.instances = list.get();
            services.icons = icons.get();
            services.settings = &env.global();
            dashboard = std::make_unique<VeltraneDashboard>(services);
        }

        // One instance "inst" with these settings, selected unless lines is "none"; the selectors
        // show another channel than the manifest's default.
        bool startWith(const QByteArray &lines, bool running, bool answer)
        {
            // "none" still adds the instance but leaves it unselected. The list then holds one
            // row, which lets play() see that no second one was made, and channelOf("inst") still
            // has an instance to look up.
            const bool selected = lines != "none";
            if (!addInstance("inst", selected ? lines : QByteArray(), "1.20.1"))
                return false;
            start(selected ? QStringLiteral("inst") : QString());
            // The running flag is set on the loaded instance, so it can only follow start().
            if (host.selected)
                host.selected->setRunning(running);
            dialogs.answer = answer;
            // The selectors say "stable" while the manifest's default is "beta". The channel a
            // converted instance ends on therefore shows which source was used: Play takes the
            // default, repair takes the selectors.
            shell.setSelectors({"1.21.1"}, {{"stable", "Stable"}, {"beta", "Beta"}}, "1.21.1", "stable");
            return true;
        }
        // Whether the boxes shown begin with these texts, in order.
        bool showedBoxes(const QStringList &prefixes) const
        {
            // The counts must match as well, so an extra box fails the check even when the
            // expected ones came first. Prefixes are enough for the texts because the end of a
            // download error is not fixed here.
            if (dialogs.shown.size() != prefixes.size())
                return false;
            for (qsizetype i = 0; i < prefixes.size(); ++i) {
                if (!dialogs.shown.at(i).startsWith(prefixes.at(i)))
                    return false;
            }
            return true;
        }
        // The channel the instance is managed on; empty for an unmanaged one.
        QString channelOf(const QString &id) const
        {
            // The id must be in the list, as the instance found is used without a check.
            SettingsObject *settings = list->findInstance(id)->settingsObject();
            // A channel left in the settings of an unmanaged instance is not reported, so an empty
            // result can mean unmanaged or managed without a channel.
            return settings->value("VeltraneManaged").toBool() ? settings->value("VeltraneChannel").toString()
                                                               : QString();
        }
        // Waits for a running client task to end.
        void settle() { QTRY_VERIFY_WITH_TIMEOUT(!shell.busyText().startsWith("Preparing") &&
                                                     !shell.busyText().startsWith("Checking"), 10000); }
    };

private slots:
    // Qt Test runs a slot once for each row of the slot with the same name and "_data" at the end.
    void play_data();
    void play();
    void firstInstanceIsTheCommittedOne();
    void playFetchesServedManifestOnce();
    void recentPlayOnlyForTheNewSelection_data();
    void recentPlayOnlyForTheNewSelection();
    void repair_data();
    void repair();
    void moduleSwitch_data();
    void moduleSwitch();
    void relativeTime_data();
    void relativeTime();
    void recentInstances();
    void homeCountsFollowTheFolders();
    void selectors_data();
    void selectors();
    void logPreview_data();
    void logPreview();
    void instancePages();
};

void VeltraneDashboardTest::play_data()
{
    QTest::addColumn<bool>("manifest");
    QTest::addColumn<QByteArray>("lines"); // more of the selected instance's settings; "none": nothing selected
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("jarPath");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("launched");
    QTest::addColumn<QString>("channel"); // of the instance afterwards

    const QString convert =
        "ask Install Veltrane Client into this profile?: The selected Minecraft profile is not a Veltrane Client "
        "profile. Launching it unchanged will not enable Right Shift or C.\n\nConvert this profile to Veltrane Client "
        "1.21.11 with Fabric and install the in-game mod? This changes the profile's Minecraft and loader versions.";
    // Managed on the channel that is not the manifest's default. The rows using it expect "stable"
    // afterwards, so a sync must not move the instance to "beta".
    const QByteArray managed = "VeltraneManaged=true\nVeltraneChannel=stable\n";
    QTest::newRow("managed instance synced and launched")
        << true << managed << false << false << "/client.jar" << QStringList{} << QStringList{"inst"} << "stable";
    // The unselected "inst" is present but must be neither adopted nor launched. Without a
    // manifest there is nothing to make an instance from, which ends in one error box.
    QTest::newRow("nothing selected, no manifest: nothing created")
        << false << QByteArray("none") << false << false << "/client.jar"
        << QStringList{"critical Veltrane Client: "} << QStringList{} << "";
    // The running flag ends Play quietly: no box, no launch and no client jar in the game folder.
    QTest::newRow("running instance left alone")
        << true << managed << true << false << "/client.jar" << QStringList{} << QStringList{} << "stable";
    QTest::newRow("conversion declined")
        << true << QByteArray() << false << false << "/client.jar" << QStringList{convert} << QStringList{} << "";
    // The selectors show "stable" here, yet the expected channel is "beta", the manifest's
    // default.
    QTest::newRow("conversion to the manifest's default channel")
        << true << QByteArray() << false << true << "/client.jar" << QStringList{convert} << QStringList{"inst"}
        << "beta";
    // The sync fails before the launch, so launched stays empty, while the instance keeps its
    // management and its channel.
    QTest::newRow("client file missing on the server")
        << true << managed << false << false << "/gone.jar"
        << QStringList{"critical Veltrane Client: Download failed: "} << QStringList{} << "stable";
}

void VeltraneDashboardTest::play()
{
    QFETCH(bool, manifest);
    QFETCH(QByteArray, lines);
    QFETCH(bool, running);
    QFETCH(bool, answer);
    QFETCH(QString, jarPath);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, launched);
    QFETCH(QString, channel);
    Dashboard bench;
    QVERIFY2(bench.env.error().isEmpty(), qPrintable(bench.env.error()));
    // Without the manifest flag nothing is written, and the presenter finds no manifest in the
    // data folder.
    QVERIFY(!manifest || bench.writeManifest(jarPath));
    QVERIFY(bench.startWith(lines, running, answer));

    bench.dashboard->playSelectedInstance();
    bench.settle();

    QVERIFY2(bench.showedBoxes(boxes), qPrintable(bench.dialogs.shown.join('\n')));
    QCOMPARE(bench.host.launched, launched);
    QCOMPARE(bench.channelOf("inst"), channel);
    // The client jar must be there exactly when a launch was asked for. Both sides are "is empty"
    // tests: a launch gives false on each, and a declined, refused or failed Play gives true on
    // each.
    QCOMPARE(TestFiles::read(bench.env.gamePath(dashboardClientJar)).isEmpty(), launched.isEmpty());
    // A failed preparation leaves its reason in the status line.
    if (jarPath != "/client.jar")
        QVERIFY2(bench.shell.busyText().startsWith("Download failed: "), qPrintable(bench.shell.busyText()));
    // Still the one instance from startWith(), so Play did not create another, not even with
    // nothing selected.
    QCOMPARE(bench.list->rowCount(), 1);
    // Takes back the running flag before the bench and its instance list are destroyed.
    if (bench.host.selected)
        bench.host.selected->setRunning(false);
}

// With a manifest address and nothing fetched yet, Play fetches the manifest before it makes
// the first managed instance from it, and its check of the client files uses that fetch.
void VeltraneDashboardTest::playFetchesServedManifestOnce()
{
    Dashboard bench;
    QVERIFY2(bench.env.error().isEmpty(), qPrintable(bench.env.error()));
    // The fetched manifest is kept in static state that outlives a bench. It is dropped at the
    // start so that an earlier test cannot supply it, and at the end so that later tests do not
    // see this one's.
    ClientManager::forgetFetchedManifest();
    QVERIFY(bench.writeManifest(QStringLiteral("/client.jar"), true));
    bench.start();
    // The selectors fetch it on their own and show its channels once it is there.
    bench.dashboard->refreshSelectors();
    // The fetch runs in the background, so the two channels appear only after the event loop has
    // run for a while.
    QTRY_COMPARE(bench.shell.channelCombo->count(), 2);
    // Drops what the selectors fetched, so Play has to fetch the manifest itself.
    ClientManager::forgetFetchedManifest();

    bench.dashboard->playSelectedInstance();
    // A dialog ends the wait too, so a failure is reported with its text at once instead of after
    // ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!bench.host.launched.isEmpty() || !bench.dialogs.shown.isEmpty(), 10000);
    QVERIFY2(bench.dialogs.shown.isEmpty(), qPrintable(bench.dialogs.shown.join('\n')));
    QCOMPARE(bench.host.launched.size(), 1);
    QCOMPARE(bench.channelOf(bench.host.launched.first()), QStringLiteral("beta"));
    // One request came from the selectors and one from Play, which makes 2. If the check of the
    // client files fetched the manifest again, the count would be 3.
    QCOMPARE(bench.env.server().hits("/manifest.json"), 2);
    ClientManager::forgetFetchedManifest();
}

void VeltraneDashboardTest::firstInstanceIsTheCommittedOne()
{
    Dashboard bench;
    QVERIFY2(bench.env.error().isEmpty(), qPrintable(bench.env.error()));
    QVERIFY(bench.writeManifest());
    // An older managed instance of the same name comes first in the list.
    QVERIFY(bench.addInstance("Veltrane Client", "VeltraneManaged=true\n", "1.20.1"));
    bench.start();

    QVERIFY(bench.dashboard->createFirstManagedProfile());

    QVERIFY(bench.host.selected);
    const QString id = bench.host.selected->id();
    // Picking the instance by its display name would find the older one. The id shows that the
    // selection is the instance just made.
    QVERIFY2(id != "Veltrane Client", qPrintable(id));
    QCOMPARE(bench.channelOf(id), QStringLiteral("beta"));
    QCOMPARE(bench.list->groupNameOf(id), QStringLiteral("Veltrane"));
    QCOMPARE(bench.host.selected->instanceName(), QStringLiteral("Veltrane Client"));
}

void VeltraneDashboardTest::recentPlayOnlyForTheNewSelection_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("launched");
    QTest::newRow("listed instance") << "other" << QStringList{"other"};
    QTest::newRow("instance gone meanwhile") << "vanished" << QStringList{};
}

void VeltraneDashboardTest::recentPlayOnlyForTheNewSelection()
{
    QFETCH(QString, id);
    QFETCH(QStringList, launched);
    Dashboard bench;
    QVERIFY2(bench.env.error().isEmpty(), qPrintable(bench.env.error()));
    QVERIFY(bench.writeManifest());
    // Both instances are managed, so either could be launched without a conversion question. Only
    // the selection decides which one is.
    const QByteArray managed = "VeltraneManaged=true\nVeltraneChannel=stable\n";
    QVERIFY(bench.addInstance("inst", managed, "1.21.1"));
    QVERIFY(bench.addInstance("other", managed, "1.21.1"));
    // "inst" is selected from the start. Asking for an id that is gone must not fall back to
    // launching it.
    bench.start("inst");

    bench.dashboard->playRecentInstance(id);
    bench.settle();

    QCOMPARE(bench.host.launched, launched);
}

void VeltraneDashboardTest::repair_data()
{
    QTest::addColumn<QByteArray>("lines"); // "none": nothing selected
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("jarPath");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("channel");

    // Repair words its question differently from Play, so the recorded text also shows which of
    // the two paths was taken.
    const QString ask = "ask Manage with Veltrane Client: Make this instance a Veltrane-managed instance and install "
                        "the Veltrane client into it?";
    const QByteArray managed = "VeltraneManaged=true\nVeltraneChannel=beta\n";
    QTest::newRow("nothing selected")
        << QByteArray("none") << false << false << "/client.jar"
        << QStringList{"information Veltrane Client: Select or create a Veltrane instance first."} << "" << "";
    // A successful repair opens no box and only leaves its message in the status line.
    QTest::newRow("managed instance repaired")
        << managed << false << false << "/client.jar" << QStringList{} << "Veltrane Client is ready." << "beta";
    QTest::newRow("conversion declined") << QByteArray() << false << false << "/client.jar" << QStringList{ask} << ""
                                         << "";
    // Expects "stable" from the selectors although the manifest's default is "beta", the opposite
    // of a conversion through Play.
    QTest::newRow("converted to the selectors' channel")
        << QByteArray() << false << true << "/client.jar" << QStringList{ask} << "Veltrane Client is ready."
        << "stable";
    // The question comes first and the refusal only after a yes, hence two boxes in this order.
    // The instance stays unmanaged.
    QTest::newRow("running instance not converted")
        << QByteArray() << true << true << "/client.jar"
        << QStringList{ask, "critical Veltrane Client: inst is running."} << "" << "";
    QTest::newRow("client file missing on the server")
        << managed << false << false << "/gone.jar"
        << QStringList{"critical Veltrane Client repair failed: Download failed: "} << "Download failed: " << "beta";
}

void VeltraneDashboardTest::repair()
{
    QFETCH(QByteArray, lines);
    QFETCH(bool, running);
    QFETCH(bool, answer);
    QFETCH(QString, jarPath);
    QFETCH(QStringList, boxes);
    QFETCH(QString, status);
    QFETCH(QString, channel);
    Dashboard bench;
    QVERIFY2(bench.env.error().isEmpty(), qPrintable(bench.env.error()));
    QVERIFY(bench.writeManifest(jarPath));
    QVERIFY(bench.startWith(lines, running, answer));

    bench.dashboard->repairVeltraneClient();
    bench.settle();

    QVERIFY2(bench.showedBoxes(boxes), qPrintable(bench.dialogs.shown.join('\n')));
    // An empty expectation means that the status line must be empty. It has a branch of its own
    // because any text starts with an empty prefix and would pass.
    QVERIFY2(status.isEmpty() ? bench.shell.busyText().isEmpty() : bench.shell.busyText().startsWith(status),
             qPrintable(bench.shell.busyText()));
    QCOMPARE(bench.channelOf("inst"), channel);
    // The success message decides what is expected on disk: the client jar and modules.json are
    // both there after a repair and both absent otherwise.
    const bool repaired = status == "Veltrane Client is ready.";
    QCOMPARE(TestFiles::read(bench.env.gamePath(dashboardClientJar)).isEmpty(), !repaired);
    QCOMPARE(QFileInfo::exists(bench.env.gamePath("config/veltrane-client/modules.json")), repaired);
    if (bench.host.selected)
        bench.host.selected->setRunning(false);
}

void VeltraneDashboardTest::moduleSwitch_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("message"); // in the status line
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("managed instance") << QByteArray("VeltraneManaged=true\n") << "keystrokes"
                                      << "Keystrokes enabled for this Veltrane profile." << QStringList{};
    // With no managed instance to write to, the switch changes only the launcher-wide default, and
    // the message says so.
    QTest::newRow("unmanaged instance: the default")
        << QByteArray() << "keystrokes" << "Keystrokes enabled as the Veltrane default." << QStringList{};
    // An unknown name is refused with a warning box, and the status line stays empty.
    QTest::newRow("unknown module") << QByteArray("VeltraneManaged=true\n") << "jetpack" << ""
                                    << QStringList{"warning Veltrane Modules: Unknown Veltrane module preference: jetpack"};
}

void VeltraneDashboardTest::moduleSwitch()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, module);
    QFETCH(QString, message);
    QFETCH(QStringList, boxes);
    Dashboard bench;
    QVERIFY2(bench.env.error().isEmpty(), qPrintable(bench.env.error()));
    // No manifest is written in this test, as switching a module does not need one.
    QVERIFY(bench.addInstance("inst", lines, "1.21.1"));
    bench.start("inst");

    bench.dashboard->onModulePreferenceChanged(module, true);

    QCOMPARE(bench.shell.busyText(), message);
    QCOMPARE(bench.dialogs.shown, boxes);
    // True for the managed row only: the unmanaged row has no lines, and the unknown module has a
    // box. So modules.json is expected in the first case and must be absent in the other two.
    const bool inInstance = !lines.isEmpty() && boxes.isEmpty();
    QCOMPARE(QFileInfo::exists(bench.env.gamePath("config/veltrane-client/modules.json")), inInstance);
    // With no instance given, the launcher-wide default is read, falling back to false. It is
    // expected to be true after both accepted switches, so switching a module on in a managed
    // instance sets the default as well.
    QCOMPARE(ClientManager::modulePreference(nullptr, "keystrokes", false), boxes.isEmpty());
    // The message is temporary and has to disappear without another call.
    QTRY_VERIFY_WITH_TIMEOUT(bench.shell.busyText().isEmpty(), 5000);
}

void VeltraneDashboardTest::relativeTime_data()
{
    QTest::addColumn<qint64>("stamp"); // milliseconds before the clock's now; 0: the stamp of no launch
    QTest::addColumn<QString>("text");
    // The same fixed moment as in relativeTime(); the two must be changed together, because the
    // stamps here are worked out from this one.
    const QDateTime now(QDate(2026, 6, 15), QTime(12, 0));
    // Turns an age in seconds into an absolute time in milliseconds since the epoch. ago(30) lies
    // 30000 ms before now, and ago(-30) lies as far after it.
    const auto ago = [now](qint64 seconds) { return now.toMSecsSinceEpoch() - seconds * 1000; };
    QTest::newRow("never") << qint64(0) << "Never";
    QTest::newRow("in the future") << ago(-30) << "Just now";
    QTest::newRow("30 seconds") << ago(30) << "Just now";
    QTest::newRow("5 minutes") << ago(5 * 60) << "5 min ago";
    QTest::newRow("3 hours") << ago(3 * 3600) << "3 hr ago";
    // 30 hours before noon on 15 June is 06:00 on 14 June, the day before.
    QTest::newRow("30 hours") << ago(30 * 3600) << "Yesterday";
    QTest::newRow("3 days") << ago(3 * 86400) << "3 days ago";
    // An old launch is shown as a date, here 16 May 2026, in the short format of the locale the
    // test runs in. Because now is noon, a daylight saving shift of an hour between the two cannot
    // change the day.
    QTest::newRow("30 days") << ago(30 * 86400) << QLocale().toString(now.addDays(-30).date(), QLocale::ShortFormat);
}

void VeltraneDashboardTest::relativeTime()
{
    QFETCH(qint64, stamp);
    QFETCH(QString, text);
    Dashboard bench;
    QVERIFY2(bench.env.error().isEmpty(), qPrintable(bench.env.error()));
    bench.start();
    const QDateTime now(QDate(2026, 6, 15), QTime(12, 0));
    // Replaces the presenter's clock before the text is asked for, so the result does not depend
    // on when the test runs.
    bench.dashboard->setClock([now] { return now; });
    QCOMPARE(bench.dashboard->relativeTimeText(stamp), text);
}

void VeltraneDashboardTest::recentInstances()
{
    Dashboard bench;
    QVERIFY2(bench.env.error().isEmpty(), qPrintable(bench.env.error()));
    // This test keeps the real clock, so the stamps are taken from the current time. "5 min ago"
    // holds as long as less than a minute passes before the rows are filled.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Gives one settings line for addInstance(): launched(5) writes a time 5 * 60000 = 300000 ms
    // before now.
    const auto launched = [now](int minutesAgo) {
        return "lastLaunchTime=" + QByteArray::number(now - minutesAgo * 60000) + '\n';
    };
    QVERIFY(bench.addInstance("fabric", launched(5), "1.21.1", "0.16.0"));
    QVERIFY(bench.addInstance("vanilla", launched(10), "1.20.1"));
    QVERIFY(bench.addInstance("bare", launched(20)));
    // Has no launch time and must therefore be missing from the recent rows.
    QVERIFY(bench.addInstance("never"));
    QVERIFY(bench.addInstance("older", launched(30)));
    // The fifth most recent of the launched instances. The card is expected to stop at four rows,
    // so this one is left out.
    QVERIFY(bench.addInstance("oldest", launched(40)));
    bench.start();

    bench.dashboard->refreshDashboard();

    QStringList rows;
    for (const QWidget *row : bench.shell.findChildren<QWidget *>("veltraneRecentRow")) {
        QStringList texts;
        // Joins the visible texts of a row as name|version|time. Labels without text and the row's
        // "more" control are skipped, since they are not part of what is compared.
        for (const QLabel *label : row->findChildren<QLabel *>()) {
            if (!label->text().isEmpty() && label->objectName() != "veltraneRecentMore")
                texts << label->text();
        }
        rows << texts.join('|');
    }
    // The most recent launch comes first. The loader is named only for the instance that has one,
    // and "bare" and "older", which have no component list, get the general text instead of a
    // version.
    QCOMPARE(rows, QStringList({"fabric|Minecraft 1.21.1  \u2022  Fabric|5 min ago",
                                "vanilla|Minecraft 1.20.1|10 min ago", "bare|Minecraft instance|20 min ago",
                                "older|Minecraft instance|30 min ago"}));
}

// Mods come and go while the program runs: the home card counts what the folder holds now.
void VeltraneDashboardTest::homeCountsFollowTheFolders()
{
    Dashboard bench;
    QVERIFY2(bench.env.error().isEmpty(), qPrintable(bench.env.error()));
    QVERIFY(bench.addInstance("inst", {}, "1.20.1"));
    bench.start("inst");
    // Finds the card by its caption and returns the first other label on it that is not the icon,
    // which is the count. If no card has that caption the result is empty, and that does not equal
    // "0".
    const auto shownCount = [&bench](const QString &caption) {
        for (const QWidget *card : bench.shell.findChildren<QWidget *>("veltraneStatCard")) {
            const QList<QLabel *> labels = card->findChildren<QLabel *>();
            const bool captioned = std::any_of(labels.cbegin(), labels.cend(),
                                               [&caption](const QLabel *label) { return label->text() == caption; });
            if (!captioned)
                continue;
            for (const QLabel *label : labels) {
                if (label->text() != caption && label->objectName() != "veltraneStatIcon")
                    return label->text();
            }
        }
        return QString();
    };
    // The only refresh asked for in this test. The later counts have to follow from the presenter
    // noticing the folder changes itself, which is why they are waited for.
    bench.dashboard->refreshDashboard();
    QCOMPARE(shownCount("Mods"), QStringLiteral("0"));

    BaseInstance *instance = bench.host.selected;
    QVERIFY(instance);
    const QString mods = instance->modsFolder();
    QVERIFY(TestFiles::write(mods + "/a.jar", "a")); // the folder is made with its first mod
    QTRY_COMPARE(shownCount("Mods"), QStringLiteral("1"));
    QVERIFY(TestFiles::write(mods + "/b.jar", "b"));
    // Disabled mods count too: a.jar, b.jar and c.jar.disabled make 3, and removing a.jar leaves
    // 2.
    QVERIFY(TestFiles::write(mods + "/c.jar.disabled", "c"));
    QTRY_COMPARE(shownCount("Mods"), QStringLiteral("3"));
    QVERIFY(QFile::remove(mods + "/a.jar"));
    QTRY_COMPARE(shownCount("Mods"), QStringLiteral("2"));
    // Shows that the other cards follow their folders in the same way, here with the first file of
    // a folder.
    QVERIFY(TestFiles::write(instance->gameFolder() + "/resourcepacks/p.zip", "p"));
    QTRY_COMPARE(shownCount("Resource Packs"), QStringLiteral("1"));
}

void VeltraneDashboardTest::selectors_data()
{
    QTest::addColumn<bool>("manifest");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QStringList>("versions");
    QTest::addColumn<QStringList>("channels");
    QTest::addColumn<QString>("currentChannel");
    QTest::addColumn<QString>("status"); // a text the client status shows; empty: not checked

    // The instance is on 1.20.1, but the version selector offers the manifest's 1.21.1, once,
    // although two channels use it. The channel shown is the instance's own.
    QTest::newRow("two channels on one version, instance selected")
        << true << true << QStringList{"1.21.1=Fabric 1.21.1"}
        << QStringList{"stable=Veltrane Stable  \u2022  1.2", "beta=Veltrane Beta  \u2022  1.3"} << "stable"
        << "Veltrane Client will install/update automatically before launch.";
    // With no instance to give a channel, the manifest's default is shown, though it is second in
    // the list.
    QTest::newRow("nothing selected: the default channel")
        << true << false << QStringList{"1.21.1=Fabric 1.21.1"}
        << QStringList{"stable=Veltrane Stable  \u2022  1.2", "beta=Veltrane Beta  \u2022  1.3"} << "beta"
        << "A managed Veltrane instance will be created on first play.";
    // Without a manifest the version comes from the instance, and "stable" stands as the only
    // channel, without a version number. The empty status sends the test to its error check.
    QTest::newRow("no manifest") << false << true << QStringList{"1.20.1=Fabric 1.20.1"}
                                 << QStringList{"stable=Veltrane Stable"} << "stable" << "";
}

void VeltraneDashboardTest::selectors()
{
    QFETCH(bool, manifest);
    QFETCH(bool, selected);
    QFETCH(QStringList, versions);
    QFETCH(QStringList, channels);
    QFETCH(QString, currentChannel);
    QFETCH(QString, status);
    Dashboard bench;
    QVERIFY2(bench.env.error().isEmpty(), qPrintable(bench.env.error()));
    QVERIFY(!manifest || bench.writeManifest());
    QVERIFY(bench.addInstance("inst", "VeltraneManaged=true\nVeltraneChannel=stable\n", "1.20.1"));
    // The instance is in the list in each row; only its selection differs.
    bench.start(selected ? QStringLiteral("inst") : QString());

    bench.dashboard->refreshDashboard();

    QCOMPARE(comboItems(bench.shell.profileCombo), versions);
    QCOMPARE(comboItems(bench.shell.channelCombo), channels);
    QCOMPARE(bench.shell.channelCombo->currentData(Qt::UserRole).toString(), currentChannel);
    if (!status.isEmpty()) {
        QVERIFY(shellShows(bench.shell, status));
        // Rows with a status end here. Only the row without a manifest goes on to the error text.
        return;
    }
    // The manifest's error replaces the client status.
    QString error;
    // Asks for the channels again just to get the error text, so the test does not repeat its
    // wording but requires the shell to show the same one.
    QVERIFY(ClientManager::listChannels(&error).isEmpty());
    QVERIFY(!error.isEmpty());
    QVERIFY(shellShows(bench.shell, error));
}

void VeltraneDashboardTest::logPreview_data()
{
    QTest::addColumn<QByteArray>("log"); // "none": no log file
    QTest::addColumn<QString>("shown"); // the whole text shown
    // The secret stands close to the end, so the shortened preview still contains it and has to
    // censor it.
    const QByteArray tail = "\nSession ID is token:secret\n";
    // The filler is sized so that filler and tail make exactly 1024 * 1024 bytes: the tail is 28
    // bytes long, which leaves 1048548 times 'x'.
    const QByteArray big = QByteArray(1024 * 1024 - tail.size(), 'x') + tail;
    // The expected text is cut to its last bytes first and censored afterwards. "<TOKEN>" has
    // seven characters and "secret" six, so with the secret inside the cut the text shown is one
    // character longer than logPreviewBytes.
    QTest::newRow("1 MiB log: its end, censored")
        << big << QString::fromLatin1(big.right(VeltraneDashboard::logPreviewBytes).replace("secret", "<TOKEN>"));
    // An empty array writes an empty file, while "none" writes no file at all. The preview has a
    // different message for each.
    QTest::newRow("empty log") << QByteArray() << "The current Minecraft log is empty.";
    QTest::newRow("no log") << QByteArray("none")
                            << "No Minecraft log is available yet for inst. Launch it once, then logs will appear here.";
}

void VeltraneDashboardTest::logPreview()
{
    QFETCH(QByteArray, log);
    QFETCH(QString, shown);
    Dashboard bench;
    QVERIFY2(bench.env.error().isEmpty(), qPrintable(bench.env.error()));
    bench.start();
    auto *view = bench.shell.findChild<QPlainTextEdit *>();
    QVERIFY(view);
    // Run once with nothing selected, which must show the hint. It also makes sure that the text
    // checked at the end comes from the second refresh.
    bench.dashboard->refreshLogPreview();
    QCOMPARE(view->toPlainText(), QStringLiteral("Select an instance to view its latest Minecraft log."));

    const QString root = bench.env.profile().instanceRoot("inst");
    QVERIFY(TestFiles::write(root + "/instance.cfg", "[General]\nname=inst\n"));
    // Built by hand instead of being loaded by the list, because the test needs its own subclass
    // to attach a censoring launch task. It is declared after the bench, so it is destroyed first,
    // and the host's QPointer then becomes null.
    LaunchedInstance instance(&bench.env.global(), std::make_unique<INISettingsObject>(root + "/instance.cfg"), root);
    instance.censor({{"secret", "<TOKEN>"}});
    if (log != "none")
        QVERIFY(TestFiles::write(instance.gameFolder() + "/logs/latest.log", log));
    // Set directly, as selectInstance() looks only in the list and this instance is not in it.
    bench.host.selected = &instance;

    bench.dashboard->refreshLogPreview();

    // The sizes are compared first, so a wrong cut is reported as two numbers instead of two very
    // long texts.
    QCOMPARE(view->toPlainText().size(), shown.size());
    QCOMPARE(view->toPlainText(), shown);
}

void VeltraneDashboardTest::instancePages()
{
    Dashboard bench;
    QVERIFY2(bench.env.error().isEmpty(), qPrintable(bench.env.error()));
    QVERIFY(bench.addInstance("inst", {}, "1.21.1"));
    bench.start();

    // With nothing selected, the shell still moves to the page but shows only a hint, and no page
    // container is made.
    bench.dashboard->showInstancePageInShell(VeltraneShellWidget::Mods, "Mods", "The mods.", "mods");
    QCOMPARE(bench.shell.currentPage(), int(VeltraneShellWidget::Mods));
    QVERIFY(!bench.shell.findChild<PageContainer *>());
    QVERIFY(shellShows(bench.shell, "Select or create a Minecraft instance to use this page."));

    bench.host.selectInstance("inst");
    bench.dashboard->showInstancePageInShell(VeltraneShellWidget::Settings, "Instance Settings", "Configure.",
                                             "instance-settings");
    // Carries out pending deleteLater() calls, which do not run by themselves while the test stays
    // out of the event loop. Without it, content that has been replaced could still be found
    // below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(bench.shell.currentPage(), int(VeltraneShellWidget::Settings));
    auto containers = bench.shell.findChildren<PageContainer *>();
    // One container, not two: each page shown replaces the content of the one before.
    QCOMPARE(containers.size(), 1);
    QVERIFY(containers.first()->selectedPage());
    QVERIFY(!shellShows(bench.shell, "Select or create a Minecraft instance to use this page."));

    bench.dashboard->showInstancePageInShell(VeltraneShellWidget::Servers, "Servers", "The servers.", "servers");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    containers = bench.shell.findChildren<PageContainer *>();
    QCOMPARE(containers.size(), 1);
    BasePage *servers = containers.first()->selectedPage();
    QVERIFY(servers && servers->isOpened);
    // The page is reached through its BasePage side, so a cross cast gives the widget. The
    // QPointer becomes null when that widget is deleted, which the raw servers pointer cannot
    // tell.
    QPointer<QWidget> serversWidget = dynamic_cast<QWidget *>(servers);

    // The servers page is closed before the settings pages appear, and goes.
    bench.dashboard->showSettingsPageInShell();
    // The widget has to be alive here, because the next line reads the page through a raw pointer.
    // Its deletion is deferred, so this comes before the posted events are sent.
    QVERIFY(serversWidget);
    QVERIFY(!servers->isOpened);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!serversWidget);
    QCOMPARE(bench.shell.currentPage(), int(VeltraneShellWidget::Settings));
    containers = bench.shell.findChildren<PageContainer *>();
    QCOMPARE(containers.size(), 1);
    QCOMPARE(containers.first()->selectedPage()->id(), QStringLiteral("launcher-settings"));
    QVERIFY(shellShows(bench.shell, "Launcher, Minecraft, Java and appearance settings."));
    // The shell stands in for the settings dialog: each global page but the accounts (on the
    // Profiles page) is listed for the user to pick.
    const QStringList settingsPages{"launcher-settings", "minecraft-settings", "java-settings", "appearance-settings",
                                    "language-settings", "apis",             "external-tools", "proxy-settings"};
    for (const QString &id : settingsPages)
        QVERIFY2(containers.first()->getPage(id), qPrintable(id));
    const auto *list = containers.first()->findChild<PageView *>();
    QVERIFY(list && list->model());
    // The loop above proves that the eight named pages exist. The row count adds that nothing else
    // is listed, so an accounts page would make it nine and fail.
    QCOMPARE(list->model()->rowCount(), settingsPages.size());
}

QTEST_MAIN(VeltraneDashboardTest)
#include "VeltraneDashboardTest.moc"
