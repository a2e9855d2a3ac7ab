/*
 * Runs the main window's actions for folders, groups, icons, export and shortcuts and checks their
 * effect. Each test sets the dialog answers in the bench, builds a window on its services and
 * starts the action through trigger() or a method by its name. The results are read from the
 * opened URLs, the recorded dialogs, the instance list or the selected instance. One test replaces
 * the function that creates game instances, which is state outside the bench, so cleanup() puts
 * the test game type back after each row.
 */
#include "ui/mainwindow/MainWindow.h"

#include "core/settings/SettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/discovery/InstanceFactory.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/profile/Component.h"
#include "minecraft/profile/PackProfile.h"
#include "tests/common/ImageChecks.h"
#include "tests/common/TestFiles.h"
#include "tests/ui/MainWindowFakes.h"
#include "tests/ui/OpenedUrls.h"
#include "ui/themes/ThemeRegistry.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

// Needed to use the type as a data column with addColumn() and QFETCH, and it has to stand at
// global scope before the first use. The optional lets a row tell a cancelled dialog from an empty
// answer.
Q_DECLARE_METATYPE(std::optional<QString>)

class MainWindowFoldersTest : public QObject {
    Q_OBJECT

    MainWindowBench m_bench;

    // The selection is stored before the window is constructed, because the window reads it then.
    // A theme registry stays with the caller and has to outlive the window.
    std::unique_ptr<MainWindow> makeWindow(const QString &selected = {}, ThemeRegistry *themes = nullptr)
    {
        m_bench.fixture->global().setValue(QStringLiteral("SelectedInstance"), selected);
        MainWindowServices services = m_bench.services();
        services.themes = themes;
        return std::make_unique<MainWindow>(services);
    }

    // A failed check inside this helper returns only from the helper, so the calling test goes on
    // to its own comparisons after the failure is recorded.
    static void trigger(const MainWindow &window, const QString &name)
    {
        QAction *found = window.findChild<QAction *>(name);
        QVERIFY2(found, qPrintable(name));
        // QAction::trigger() has no effect on a disabled action. Enabling it by force makes the
        // handler run, so tests without a selection check the handler's own guard and not just the
        // enabled state.
        found->setEnabled(true);
        found->trigger();
    }

    // alpha in "Mods", beta in "Tools".
    void makeGroups()
    {
        m_bench.instances->assignGroup(QStringLiteral("alpha"), QStringLiteral("Mods"));
        m_bench.instances->assignGroup(QStringLiteral("beta"), QStringLiteral("Tools"));
    }

    // A game instance "snap" whose game component is a release or a snapshot.
    bool writeGameInstance(const QString &type)
    {
        const QString root = m_bench.fixture->instanceRoot(QStringLiteral("instances"), QStringLiteral("snap"));
        // The version is the same for a release and a snapshot, so the type field alone can make
        // the difference in the export test.
        const QJsonObject patch{{QStringLiteral("formatVersion"), 1},
                                {QStringLiteral("uid"), QStringLiteral("net.minecraft")},
                                {QStringLiteral("version"), QStringLiteral("24w14a")},
                                {QStringLiteral("type"), type}};
        // Uid and version match the patch above, whose file is named after the uid. The pack file
        // lists the component, the patch file describes it.
        const QJsonObject component{{QStringLiteral("uid"), QStringLiteral("net.minecraft")},
                                    {QStringLiteral("version"), QStringLiteral("24w14a")},
                                    {QStringLiteral("important"), true}};
        const QJsonObject pack{{QStringLiteral("formatVersion"), 1},
                               {QStringLiteral("components"), QJsonArray{component}}};
        // Stops at the first file that cannot be written and then returns false, which the test
        // turns into a failure.
        return m_bench.fixture->writeInstance(QStringLiteral("instances"), QStringLiteral("snap"), "name=snap\n") &&
               TestFiles::write(root + QStringLiteral("/patches/net.minecraft.json"), QJsonDocument(patch).toJson()) &&
               TestFiles::write(root + QStringLiteral("/zlr-pack.json"), QJsonDocument(pack).toJson());
    }

private slots:
    void init() { QVERIFY(m_bench.setUp()); }

    void cleanup()
    {
        // Undoes the game creator set by curseForgeExportRefusesSnapshots(), also when that test
        // failed halfway, so later tests get test instances again.
        TestGameType::install();
        m_bench.tearDown();
    }

    void folderViewsOpenTheirFolders_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("folder"); // relative to the data folder; empty: nothing opened
        QTest::addColumn<bool>("made");      // a missing folder is made first
        QTest::newRow("data folder") << "actionViewLauncherRootFolder" << "." << true;
        // The only row whose folder must not be created: the path from the InstanceDir setting is
        // opened although nothing exists there.
        QTest::newRow("instances") << "actionViewInstanceFolder" << "elsewhere" << false;
        QTest::newRow("central mods") << "actionViewCentralModsFolder" << "mods" << true;
        QTest::newRow("icon themes") << "actionViewIconThemeFolder" << "iconthemes" << true;
        QTest::newRow("widget themes") << "actionViewWidgetThemeFolder" << "themes" << true;
        QTest::newRow("cat packs") << "actionViewCatPackFolder" << "catpacks" << true;
        QTest::newRow("icons") << "actionViewIconsFolder" << "icons" << true;
        QTest::newRow("logs") << "actionViewLogsFolder" << "logs" << true;
        QTest::newRow("java") << "actionViewJavaFolder" << "java" << true;
        QTest::newRow("skins") << "actionViewSkinsFolder" << "skins" << true;
        QTest::newRow("selected instance") << "actionViewSelectedInstFolder" << "instances/alpha" << true;
    }

    void folderViewsOpenTheirFolders()
    {
        QFETCH(QString, action);
        QFETCH(QString, folder);
        QFETCH(bool, made);
        // Declared before the window, so it is destroyed after it.
        ThemeRegistry themes;
        const auto window = makeWindow(QStringLiteral("alpha"), &themes);
        // The instance folder is opened as it is set, without being made.
        m_bench.fixture->global().setValue(QStringLiteral("InstanceDir"), QStringLiteral("elsewhere"));
        // Has to exist before the action is triggered, as it collects the URLs that the action
        // opens.
        OpenedUrls opened;
        trigger(*window, action);
        QCOMPARE(opened.urls.size(), 1);
        // Both sides are cleaned before the comparison. Otherwise the "." of the data folder row
        // would stay in the path as "/." and not match.
        const QString expected = QDir::cleanPath(m_bench.fixture->path(folder));
        QCOMPARE(QDir::cleanPath(opened.urls.first().toLocalFile()), expected);
        QCOMPARE(QFileInfo(expected).isDir(), made);
    }

    // The action is forced on by trigger(), so this shows that the handler itself opens nothing
    // when no instance is selected.
    void selectedFolderNeedsASelection()
    {
        const auto window = makeWindow();
        OpenedUrls opened;
        trigger(*window, QStringLiteral("actionViewSelectedInstFolder"));
        QVERIFY(opened.urls.isEmpty());
    }

    void changeGroupOffersTheGroups_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("group");
        // The blanks around the name are dropped, so the instance joins the existing group and no
        // second one with blanks in its name appears.
        QTest::newRow("another group") << std::optional<QString>(QStringLiteral(" Tools ")) << "Tools";
        // An empty string is a real answer and takes the instance out of its group, whereas the
        // cancelled row leaves it in "Mods".
        QTest::newRow("the empty entry") << std::optional<QString>(QString()) << "";
        QTest::newRow("a new name, spaces collapsed") << std::optional<QString>(QStringLiteral("New   Group"))
                                                      << "New Group";
        QTest::newRow("cancelled") << std::optional<QString>() << "Mods";
    }

    void changeGroupOffersTheGroups()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, group);
        makeGroups();
        m_bench.dialogs.textAnswer = answer;
        const auto window = makeWindow(QStringLiteral("alpha"));
        trigger(*window, QStringLiteral("actionChangeInstGroup"));
        QCOMPARE(m_bench.dialogs.itemLists.size(), 1);
        QStringList offered = m_bench.dialogs.itemLists.first();
        // The empty entry in front means no group.
        QCOMPARE(offered.takeFirst(), QString());
        // Sorted because the order in which the groups are offered is not part of the check.
        offered.sort();
        QCOMPARE(offered, (QStringList{"Mods", "Tools"}));
        // The current group is the one offered first.
        QCOMPARE(m_bench.dialogs.shown, QStringList{"item Group name: Mods"});
        QCOMPARE(m_bench.instances->groupNameOf(QStringLiteral("alpha")), group);
    }

    void renameGroupKeepsNamesApart_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("refusal"); // empty: none
        QTest::addColumn<QStringList>("groups");
        // Sorting is case sensitive and puts capitals first, so "Tools" comes before "mods" in the
        // expected list.
        QTest::newRow("change of case only") << std::optional<QString>(QStringLiteral("mods")) << ""
                                             << QStringList{"Tools", "mods"};
        // Names that differ only in case count as the same group, so "tools" collides with
        // "Tools". In the row above, "mods" is accepted because the only group it matches is the
        // one being renamed.
        QTest::newRow("another group in other case") << std::optional<QString>(QStringLiteral("tools"))
                                                     << "Group already exists. :/" << QStringList{"Mods", "Tools"};
        // Trimmed, the answer equals the old name, which is neither refused nor a change.
        QTest::newRow("unchanged") << std::optional<QString>(QStringLiteral(" Mods ")) << ""
                                   << QStringList{"Mods", "Tools"};
        // Only blanks are left with nothing after trimming and are refused as an empty name.
        QTest::newRow("empty") << std::optional<QString>(QStringLiteral("   ")) << "Cannot set empty name."
                               << QStringList{"Mods", "Tools"};
        QTest::newRow("cancelled") << std::optional<QString>() << "" << QStringList{"Mods", "Tools"};
        QTest::newRow("new name") << std::optional<QString>(QStringLiteral(" Big  Mods ")) << ""
                                  << QStringList{"Big Mods", "Tools"};
    }

    void renameGroupKeepsNamesApart()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, refusal);
        QFETCH(QStringList, groups);
        makeGroups();
        m_bench.dialogs.textAnswer = answer;
        const auto window = makeWindow();
        // Called by name through the meta-object, so the method must stay invokable with one
        // QString.
        QVERIFY(QMetaObject::invokeMethod(window.get(), "renameGroup", Q_ARG(QString, QStringLiteral("Mods"))));
        // The name prompt is recorded in each row, and a refusal adds exactly one message box
        // after it.
        QStringList expected{"text Rename group: Mods"};
        if (!refusal.isEmpty())
            expected << "Cannot rename group: " + refusal;
        QCOMPARE(m_bench.dialogs.shown, expected);
        QStringList names = m_bench.instances->groupNames();
        names.sort();
        QCOMPARE(names, groups);
    }

    void changeIconStoresTheChoice_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("key");
        // The key is stored although no icon with that name exists; the action then shows the
        // default icon.
        QTest::newRow("key the list lacks") << std::optional<QString>(QStringLiteral("flower")) << "flower";
        QTest::newRow("cancelled") << std::optional<QString>() << "";
    }

    void changeIconStoresTheChoice()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, key);
        m_bench.dialogs.iconAnswer = answer;
        // The default icon is the user's red one.
        const QString icons = m_bench.fixture->path(QStringLiteral("icons"));
        // The picture is one solid colour, so a single pixel is enough to recognise it later.
        QVERIFY(TestFiles::write(icons + QStringLiteral("/grass.png"), ImageChecks::filledPng(16, 16, Qt::red)));
        // Called directly, so the list reads the new file now and the test need not wait for a
        // file system notification.
        m_bench.icons->directoryChanged(icons);
        const auto window = makeWindow(QStringLiteral("alpha"));
        BaseInstance *alpha = window->selectedInstance();
        // Remembered before the action runs, because the prompt has to offer this key and
        // cancelling has to keep it.
        const QString before = alpha->iconName();
        QSignalSpy changed(alpha, &BaseInstance::propertiesChanged);
        trigger(*window, QStringLiteral("actionChangeInstIcon"));
        QCOMPARE(m_bench.dialogs.shown, QStringList{"icon: " + before});
        QCOMPARE(alpha->iconName(), key.isEmpty() ? before : key);
        // A stored choice must be announced exactly once, and a cancelled one not at all.
        QCOMPARE(changed.size(), key.isEmpty() ? 0 : 1);
        if (!key.isEmpty()) {
            const QImage shown = window->findChild<QAction *>(QStringLiteral("actionChangeInstIcon"))
                                     ->icon()
                                     .pixmap(16, 16)
                                     .toImage();
            // The pixel in the middle of the 16 by 16 icon. Red means that the default icon is
            // drawn for the unknown key.
            QCOMPARE(shown.pixelColor(8, 8), QColor(Qt::red));
        }
    }

    void curseForgeExportRefusesSnapshots_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("shown");
        // Starts with a colon because the dialogs record title, colon and text, and the title of
        // this box is empty.
        const QString refusal = QStringLiteral(": Snapshots are currently not supported by CurseForge modpacks.");
        QTest::newRow("snapshot as CurseForge pack") << "snapshot" << "actionExportInstanceFlamePack" << refusal;
        // The refusal concerns the CurseForge format alone: the same snapshot can be exported as a
        // Modrinth pack or a zip.
        QTest::newRow("snapshot as Modrinth pack") << "snapshot" << "actionExportInstanceMrPack"
                                                   << "export modrinth: snap";
        QTest::newRow("snapshot as zip") << "snapshot" << "actionExportInstanceZip" << "export zip: snap";
        QTest::newRow("release as CurseForge pack") << "release" << "actionExportInstanceFlamePack"
                                                    << "export curseforge: snap";
    }

    void curseForgeExportRefusesSnapshots()
    {
        QFETCH(QString, type);
        QFETCH(QString, action);
        QFETCH(QString, shown);
        // Installed before the reload below, so that "snap" is created as a real MinecraftInstance
        // and not as a test instance.
        InstanceFactory::setGameCreator(
            [](SettingsObject *global, std::unique_ptr<SettingsObject> settings, const QString &root) {
                return std::unique_ptr<BaseInstance>(std::make_unique<MinecraftInstance>(global, std::move(settings), root));
            });
        QVERIFY(writeGameInstance(type));
        // The bench loaded its list before the files of "snap" were written, so it has to load
        // again before the window can select it.
        m_bench.instances->reloadInstances();
        const auto window = makeWindow(QStringLiteral("snap"));
        auto *game = qobject_cast<MinecraftInstance *>(window->selectedInstance());
        // The cast gives null if the instance is of another type, and game is used in the lambda
        // below.
        QVERIFY(game);
        // A game instance reads its component list and their files once the event loop runs.
        const auto gameFileRead = [game] {
            const Component::Ptr component = game->packProfile()->findComponent(QStringLiteral("net.minecraft"));
            return component && component->versionFile();
        };
        // Runs the event loop until the file is read or the time is up. An action triggered
        // earlier could not tell a snapshot from a release.
        QTRY_VERIFY(gameFileRead());
        trigger(*window, action);
        QCOMPARE(m_bench.dialogs.shown, QStringList{shown});
    }

    // Tries the same window twice: without a selection the forced action must do nothing, and
    // after beta is selected it asks for exactly one shortcut.
    void shortcutNeedsASelection()
    {
        const auto window = makeWindow();
        trigger(*window, QStringLiteral("actionCreateInstanceShortcut"));
        QVERIFY(m_bench.dialogs.shown.isEmpty());
        // Selects by id while the window is already open, in contrast to makeWindow(), which sets
        // the selection before construction.
        QVERIFY(QMetaObject::invokeMethod(window.get(), "instanceSelectRequest", Q_ARG(QString, QStringLiteral("beta"))));
        trigger(*window, QStringLiteral("actionCreateInstanceShortcut"));
        QCOMPARE(m_bench.dialogs.shown, QStringList{"shortcut: beta"});
    }
};

// Makes this a test program of its own with a widget application, separate from
// MainWindowActionsTest.
QTEST_MAIN(MainWindowFoldersTest)
#include "MainWindowFoldersTest.moc"
