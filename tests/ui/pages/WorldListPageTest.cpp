/*
 * Drives a WorldListPage over a temporary saves folder and checks how joining, renaming, copying,
 * deleting, data packs and external tools treat the selected world. Script plays the user: its
 * callbacks write down what the page asks or shows and return preset answers. init prepares the
 * settings and the instance; a test then writes its worlds, calls openPage and select, and
 * triggers an action. Some results arrive only through the event loop, and those are polled with
 * the QTRY macros.
 */
#include "ui/pages/instance/WorldListPage.h"

#include "core/tasks/Task.h"
#include "minecraft/packs/datapacks/DataPackFolderModel.h"
#include "minecraft/world/WorldList.h"
#include "resources/ResourceBundles.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/TestInstance.h"
#include "tests/minecraft/world/WorldFixtures.h"
#include "ui/widgets/WideBar.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <memory>

using namespace WorldFixtures;

namespace {

// What the page asked and showed, with the answers a test gives.
struct Script {
    // No by default, so a question the test did not plan for changes nothing.
    QMessageBox::StandardButton answer = QMessageBox::No;
    // No value stands for a cancelled prompt, and an empty string for one that was accepted with
    // nothing typed. The rename and copy rows use both.
    std::optional<QString> text;
    QStringList asked;    // titles of the questions
    QStringList informed; // titles of the boxes shown without waiting
    // Filled together with informed, so the same position in both lists belongs to the same box.
    QStringList informedTexts;
    QStringList openedSettings;
    // Tasks are only counted here; the callback does not run them.
    int tasksShown = 0;
    int dialogsOpened = 0;
    // Runs while a question is open, as the game may change the saves folder then.
    std::function<void()> whileAsking;

    // The callbacks keep a pointer to this Script, so it has to stay in place as long as the page
    // lives. They read the answers when called, so a test may set them after the page is open.
    WorldListPage::Prompts prompts()
    {
        WorldListPage::Prompts prompts;
        prompts.ask = [this](QWidget *, const SettingsPrompts::Box &box) {
            asked.append(box.title);
            // The title is recorded first and the answer read last, so this hook can change the
            // folder, or even the answer, while the page is waiting.
            if (whileAsking)
                whileAsking();
            return answer;
        };
        prompts.inform = [this](QWidget *, const SettingsPrompts::Box &box) {
            informed.append(box.title);
            informedTexts.append(box.text);
        };
        // Nothing is recorded here, so asked holds only the titles of the confirmations and not
        // those of text prompts.
        prompts.askText = [this](QWidget *, const QString &, const QString &, const QString &) {
            if (whileAsking)
                whileAsking();
            return text;
        };
        prompts.pickFiles = [](const QString &, const QString &, const QString &, const QString &, QWidget *, bool) {
            return QStringList();
        };
        prompts.showTask = [this](Task *, QWidget *) { ++tasksShown; };
        prompts.openFolder = [](const QString &) {};
        prompts.openDialog = [this](QDialog *) { ++dialogsOpened; };
        prompts.openGlobalSettings = [this](QWidget *, const QString &pageId) { openedSettings.append(pageId); };
        return prompts;
    }
};

// Reads the bar's own entries; those without an action have no text and are skipped.
QStringList barTexts(const WorldListPage &page)
{
    QStringList texts;
    const auto *bar = page.findChild<WideBar *>(QStringLiteral("toolBar"));
    for (const auto &entry : bar->entries())
        if (entry.action)
            texts.append(entry.action->text());
    return texts;
}

// Separators become "-", so a test can check where they stand as well as the texts.
QStringList menuTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

class WorldListPageTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_fixture = std::make_unique<InstanceFixture>();
        QVERIFY(m_fixture->isValid());
        // The keys are registered before a page exists that could use them. The "{}" is a tools
        // setting without a single tool.
        m_fixture->global().registerSettingKey(QStringLiteral("WorldTools"), QStringLiteral("{}"));
        m_fixture->global().registerSettingKey(QStringLiteral("DataPackDownloadGeometry"), QString());
        m_fixture->global().registerSettingKey(QStringLiteral("ModMetadataDisabled"), false);
        m_root = m_fixture->instanceRoot(QStringLiteral("instances"), QStringLiteral("pack"));
        QVERIFY(QDir().mkpath(m_root));
        m_instance = std::make_unique<TestInstance>(&m_fixture->global(), m_fixture->openSettings(m_root), m_root);
        m_saves = m_root + QStringLiteral("/saves");
        m_joined.clear();
        // Resets the answers, the records and the hook in one go. It assigns to the same object,
        // whose address the next page's callbacks will hold.
        m_script = Script();
        // The launcher is set on the class and not on one page, so a recorder put here serves the
        // page opened later and no game is started.
        WorldListPage::setJoinLauncher([this](BaseInstance *instance, const MinecraftTarget::Ptr &target) {
            QCOMPARE(instance, m_instance.get());
            m_joined.append(target->world);
        });
    }
    void cleanup()
    {
        // The recorder captures this test object, so it is taken out again after each test.
        WorldListPage::setJoinLauncher({});
        // Page, list, instance and fixture go in the reverse order of their creation, as each was
        // given pointers to ones made before it.
        m_page.reset();
        m_worlds.reset();
        m_instance.reset();
        m_fixture.reset();
    }

    void joinNeedsTheQuickPlayTrait_data()
    {
        QTest::addColumn<bool>("trait");
        QTest::newRow("with the trait") << true;
        QTest::newRow("without the trait") << false;
    }
    void joinNeedsTheQuickPlayTrait()
    {
        QFETCH(bool, trait);
        // Set before the page is opened, since the bar is examined right afterwards.
        if (trait)
            m_instance->traits.insert(QStringLiteral("feature:is_quick_play_singleplayer"));
        // The folder is "First World" while the world calls itself "First", so the check at the
        // end tells which of the two is handed to the launcher: it has to be the folder.
        QVERIFY(writeWorld(m_saves + "/First World", Level{"First"}));
        openPage();
        QCOMPARE(barTexts(*m_page).contains(QStringLiteral("Join")), trait);
        select(0);
        // Activating the row must follow the same rule as the Join button and start nothing
        // without the trait.
        m_page->findChild<QTreeView *>()->activated(m_page->findChild<QTreeView *>()->currentIndex());
        QCOMPARE(m_joined, trait ? QStringList{QStringLiteral("First World")} : QStringList());
    }

    void namesSortIgnoringCaseAndIconsFallBack()
    {
        // The program's own icon theme, which draws the placeholder.
        ResourceBundles::registerAll();
        QIcon::setThemeSearchPaths({QStringLiteral(":/icons")});
        QIcon::setThemeName(QStringLiteral("zephlor"));
        // The last argument gives this world an icon.png; the other two have none and should get
        // the placeholder.
        QVERIFY(writeWorld(m_saves + "/b", Level{"beta"}, true));
        QVERIFY(writeWorld(m_saves + "/a", Level{"Alpha"}));
        QVERIFY(writeWorld(m_saves + "/c", Level{"Charlie"}));
        openPage();
        const auto *view = m_page->findChild<QTreeView *>();
        // Sorting by case would put "beta" after "Charlie", in row 2. Polling covers names that
        // are read only after the folders have been listed.
        QTRY_COMPARE(view->model()->index(1, 0).data().toString(), QStringLiteral("beta"));
        QCOMPARE(view->model()->index(0, 0).data().toString(), QStringLiteral("Alpha"));
        QCOMPARE(view->model()->index(2, 0).data().toString(), QStringLiteral("Charlie"));
        QCOMPARE(view->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>().name(),
                 QStringLiteral("unknown_server"));
        // An icon made from the world's own picture has no theme name, unlike the placeholder in
        // row 0.
        QCOMPARE(view->model()->index(1, 0).data(Qt::DecorationRole).value<QIcon>().name(), QString());

        select(0);
        QVERIFY(!action("actionReset_Icon")->isEnabled());
        select(1);
        QVERIFY(action("actionReset_Icon")->isEnabled());
        action("actionReset_Icon")->trigger();
        QVERIFY(!QFile::exists(m_saves + "/b/icon.png"));
        // The selection has not changed since the reset, so the page has to update the action by
        // itself.
        QVERIFY(!action("actionReset_Icon")->isEnabled());
    }

    void deleteKeyAsksOnlyAboutAWorld()
    {
        QVERIFY(writeWorld(m_saves + "/Keep", Level{"Keep"}));
        openPage();
        auto *view = m_page->findChild<QTreeView *>();
        // Nothing is selected yet, so the key must not bring up a question.
        QTest::keyClick(view, Qt::Key_Delete);
        QVERIFY(m_script.asked.isEmpty());

        select(0);
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(m_script.asked, QStringList{QStringLiteral("Confirm Deletion")});
        // The answer is No by default, so no deletion may start and the world's files stay.
        QCOMPARE(m_script.tasksShown, 0);
        QVERIFY(QFileInfo::exists(m_saves + "/Keep/level.dat"));
    }

    void renameAndCopyNeedANewName_data()
    {
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QStringList>("folders");
        const QStringList unchanged{QStringLiteral("World")};
        QTest::newRow("rename cancelled") << "actionRename" << std::optional<QString>() << unchanged;
        QTest::newRow("rename to nothing") << "actionRename" << std::optional<QString>(QString()) << unchanged;
        QTest::newRow("rename") << "actionRename" << std::optional<QString>(QStringLiteral("Renamed"))
                                << QStringList{QStringLiteral("Renamed")};
        QTest::newRow("copy cancelled") << "actionCopy" << std::optional<QString>() << unchanged;
        QTest::newRow("copy to nothing") << "actionCopy" << std::optional<QString>(QString()) << unchanged;
        QTest::newRow("copy") << "actionCopy" << std::optional<QString>(QStringLiteral("Copied"))
                              << QStringList{QStringLiteral("Copied"), QStringLiteral("World")};
    }
    void renameAndCopyNeedANewName()
    {
        QFETCH(QString, actionName);
        QFETCH(std::optional<QString>, text);
        QFETCH(QStringList, folders);
        QVERIFY(writeWorld(m_saves + "/World", Level{"World"}));
        openPage();
        select(0);
        // Waits until the world's details have been read, so that the action meets a fully loaded
        // entry.
        QTRY_VERIFY(m_worlds->worlds().value(0).detailsLoaded());
        m_script.text = text;
        action(actionName.toLatin1())->trigger();
        const auto listed = [this] {
            // Sorted by name, so the result does not depend on the order in which the file system
            // lists the folders.
            return QDir(m_saves).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        };
        QTRY_COMPARE(listed(), folders);
        // Watching is back once the copy ended.
        QVERIFY(QDir().mkpath(m_saves + "/Later"));
        // Written straight to disk without a call to reload, so the count below can rise only if
        // the list notices the change itself. After a copy it goes from 2 to 3.
        QVERIFY(writeWorld(m_saves + "/Later", Level{"Later"}));
        QTRY_COMPARE(m_worlds->rowCount(), int(folders.size()) + 1);
    }

    void actsOnTheWorldAskedAbout_data()
    {
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<bool>("askedGoes");
        QTest::addColumn<QStringList>("marks"); // each world's folder and first name afterwards
        QTest::newRow("delete, a world added") << "actionRemove" << false
                                               << QStringList{QStringLiteral("a/Alpha"), QStringLiteral("b/Bravo")};
        QTest::newRow("rename, a world added")
            << "actionRename" << false
            << QStringList{QStringLiteral("Renamed/Charlie"), QStringLiteral("a/Alpha"), QStringLiteral("b/Bravo")};
        // The copy carries the marker of its source, so "Charlie" is expected under both the new
        // folder and the old one.
        QTest::newRow("copy, a world added")
            << "actionCopy" << false << QStringList{QStringLiteral("Renamed/Charlie"), QStringLiteral("a/Alpha"),
                                                    QStringLiteral("b/Bravo"), QStringLiteral("c/Charlie")};
        QTest::newRow("delete, the world gone") << "actionRemove" << true
                                                << QStringList{QStringLiteral("a/Alpha"), QStringLiteral("b/Bravo")};
        QTest::newRow("rename, the world gone") << "actionRename" << true
                                                << QStringList{QStringLiteral("a/Alpha"), QStringLiteral("b/Bravo")};
        QTest::newRow("copy, the world gone") << "actionCopy" << true
                                              << QStringList{QStringLiteral("a/Alpha"), QStringLiteral("b/Bravo")};
    }
    // Changes the saves folder while the page waits for an answer and checks that the action still
    // treats the world it asked about. If that world has gone, nothing else may be changed and one
    // notice has to name it.
    void actsOnTheWorldAskedAbout()
    {
        QFETCH(QString, actionName);
        QFETCH(bool, askedGoes);
        QFETCH(QStringList, marks);
        // The marker file keeps the world's first name, so a folder's origin can still be told
        // after it has been renamed or copied.
        const auto addWorld = [this](const QString &folder, const QString &name) {
            return writeWorld(m_saves + QLatin1Char('/') + folder, Level{name})
                && TestFiles::write(m_saves + QStringLiteral("/%1/marker").arg(folder), name.toUtf8());
        };
        // A deleted world goes to a trash inside the test's folder.
        const TrashScope trash(m_fixture->path(QStringLiteral("home")), TrashScope::Trash::Present);
        QVERIFY(addWorld(QStringLiteral("b"), QStringLiteral("Bravo")));
        QVERIFY(addWorld(QStringLiteral("c"), QStringLiteral("Charlie")));
        openPage();
        QTRY_VERIFY(m_worlds->worlds().value(0).detailsLoaded() && m_worlds->worlds().value(1).detailsLoaded());
        // Charlie is in row 1. Once Alpha has been added and the list read again, row 1 is Bravo,
        // so an action that kept the row number would hit the wrong world.
        select(1);
        QCOMPARE(m_page->findChild<QTreeView *>()->currentIndex().data().toString(), QStringLiteral("Charlie"));

        // While the question is open, the game writes a world that sorts first, or the asked
        // world goes, and the list is read again.
        m_script.whileAsking = [&] {
            if (askedGoes)
                QVERIFY(QDir(m_saves + QStringLiteral("/c")).removeRecursively());
            QVERIFY(addWorld(QStringLiteral("a"), QStringLiteral("Alpha")));
            QVERIFY(m_worlds->reload());
        };
        // Both kinds of answer are set because the rows differ: deleting needs a Yes, while
        // renaming and copying take the text. The hook above runs in either prompt.
        m_script.answer = QMessageBox::Yes;
        m_script.text = QStringLiteral("Renamed");
        action(actionName.toLatin1())->trigger();

        // Each world's folder, with the name of the world it came from.
        const auto marked = [this] {
            QStringList marks;
            // The paths are relative to the saves folder: "a/marker" with the content "Alpha"
            // becomes "a/Alpha". Upper case sorts first, so "Renamed" is expected before "a".
            for (const QString &file : TestFiles::filesBelow(m_saves)) {
                if (file.endsWith(QLatin1String("/marker")))
                    marks.append(QFileInfo(file).path() + QLatin1Char('/')
                                 + QString::fromUtf8(TestFiles::read(m_saves + QLatin1Char('/') + file)));
            }
            return marks;
        };
        // Polled, because the files may reach their final state after the trigger has returned.
        QTRY_COMPARE(marked(), marks);
        QCOMPARE(m_script.informed.size(), askedGoes ? 1 : 0);
        if (askedGoes)
            QVERIFY(m_script.informedTexts.first().contains(QStringLiteral("\"Charlie\"")));
    }

    void runningInstanceAsksBeforeChanges()
    {
        QVERIFY(writeWorld(m_saves + "/World", Level{"World"}));
        m_instance->setRunning(true);
        openPage();
        select(0);
        m_script.answer = QMessageBox::No;
        // A usable new name is ready, so if the page went on in spite of the No, a folder called
        // "Other" would show up below.
        m_script.text = QStringLiteral("Other");
        action("actionRename")->trigger();
        action("actionCopy")->trigger();
        QCOMPARE(m_script.asked, (QStringList{QStringLiteral("Rename World"), QStringLiteral("Copy World")}));
        QCOMPARE(QDir(m_saves).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("World")});
    }

    void dataPacksDialogMakesTheWorldsFolder()
    {
        // The folder and the name differ, so the checks can tell that the dialog's title uses the
        // name and the data packs path uses the folder.
        QVERIFY(writeWorld(m_saves + "/World", Level{"Named"}));
        openPage();
        select(0);
        QTRY_VERIFY(m_worlds->worlds().value(0).detailsLoaded());
        action("actionData_Packs")->trigger();
        QVERIFY(m_page->dataPackDialog());
        QCOMPARE(m_script.dialogsOpened, 1);
        QCOMPARE(m_page->dataPackDialog()->windowTitle(), QStringLiteral("Data packs for Named"));
        QVERIFY(QFileInfo(m_saves + "/World/datapacks").isDir());
        QVERIFY(m_page->dataPackModel());
        // Compared as file information, so two spellings of the same folder still count as equal.
        QCOMPARE(QFileInfo(m_page->dataPackModel()->dir().absolutePath()),
                 QFileInfo(m_saves + "/World/datapacks"));

        // A second dialog replaces the first along with its model.
        QPointer<QDialog> first = m_page->dataPackDialog();
        action("actionData_Packs")->trigger();
        // No event loop runs between the trigger and this line, so the first dialog has to be
        // deleted at once and not by a deferred delete.
        QVERIFY(!first);
        QCOMPARE(m_script.dialogsOpened, 2);
        m_page->dataPackDialog()->reject();
        // Closing the dialog has to store its geometry, even when it is closed by rejecting it.
        QVERIFY(!m_fixture->global().value(QStringLiteral("DataPackDownloadGeometry")).toString().isEmpty());
    }

    void toolsMenuFollowsTheSetting()
    {
        QVERIFY(writeWorld(m_saves + "/World", Level{"World"}));
        openPage();
        QCOMPARE(menuTexts(*m_page->toolsMenu()),
                 (QStringList{QStringLiteral("No Tools Added"), QStringLiteral("-"), QStringLiteral("Open Settings")}));
        // "No Tools Added" is only a notice and cannot be clicked, while the last entry leads to
        // the settings page for tools.
        QVERIFY(!m_page->toolsMenu()->actions().first()->isEnabled());
        m_page->toolsMenu()->actions().last()->trigger();
        QCOMPARE(m_script.openedSettings, QStringList{QStringLiteral("external-tools")});
        QVERIFY(!action("actionWorldTools")->isEnabled());

        // Changes the setting while the page is open: the menu must follow, list the tools by name
        // and leave out the one without a name.
        m_fixture->global().setValue(QStringLiteral("WorldTools"), QStringLiteral(R"({"b":"x","a":"y","":"z"})"));
        QCOMPARE(menuTexts(*m_page->toolsMenu()), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        // The tools button stayed disabled until now because a tool needs a world to work on.
        select(0);
        QVERIFY(action("actionWorldTools")->isEnabled());
    }

    void toolThatCannotRunIsReported_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::newRow("empty") << " " << "Invalid command";
        QTest::newRow("missing program") << "/nonexistent folder/tool $WORLD_PATH" << "Tool failed to start!";
    }
    void toolThatCannotRunIsReported()
    {
        QFETCH(QString, command);
        QFETCH(QString, title);
        QVERIFY(writeWorld(m_saves + "/World", Level{"World"}));
        m_fixture->global().setValue(QStringLiteral("WorldTools"), QJsonDocumentText(command));
        openPage();
        select(0);
        // The setting holds a single tool, so the first entry is the one under test.
        m_page->toolsMenu()->actions().first()->trigger();
        QCOMPARE(m_script.informed, QStringList{title});
    }

    // The tool's path and the world's path contain spaces, both kinds of quotes and a variable
    // name. The tool must still be found and receive each argument whole and unchanged.
    void toolGetsQuotedPathsAsSingleArguments()
    {
        QTemporaryDir tools;
        QVERIFY(tools.isValid());
        const QString toolFolder = tools.path() + QStringLiteral("/my \"tools\" it's");
        const QString tool = toolFolder + QStringLiteral("/run tool.sh");
        const QString output = tools.path() + QStringLiteral("/args.txt");
        // The script prints its working folder and then each argument on a line of its own. It
        // writes to a ".part" file and renames that when done, so the output file never exists
        // half written and waiting for it to appear is enough.
        QVERIFY(TestFiles::write(tool, QStringLiteral("#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; "
                                                      "done; } > \"%1.part\" && mv \"%1.part\" \"%1\"\n")
                                           .arg(output)
                                           .toUtf8()));
        // Without the execute permission the tool could not be started.
        QVERIFY(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString world = m_saves + QStringLiteral("/A \"quoted\" world's $HOME");
        QVERIFY(writeWorld(world, Level{"Quoted"}));
        // The path is put inside double quotes in the command, so its own double quotes need a
        // backslash; the apostrophe can stay as it is.
        QString quotedTool = tool;
        quotedTool.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        m_fixture->global().setValue(QStringLiteral("WorldTools"),
                                QJsonDocumentText(QStringLiteral("\"%1\" $WORLD_PATH 'two words'").arg(quotedTool)));
        openPage();
        select(0);
        m_page->toolsMenu()->actions().first()->trigger();
        QVERIFY2(m_script.informed.isEmpty(), qPrintable(m_script.informedTexts.join('\n')));
        QTRY_VERIFY(QFile::exists(output));
        const QStringList lines = QString::fromUtf8(TestFiles::read(output)).split('\n', Qt::SkipEmptyParts);
        // The world's path comes twice: first as the working folder and then as the value of
        // $WORLD_PATH. Its "$HOME" must arrive as plain text.
        QCOMPARE(lines, (QStringList{world, world, QStringLiteral("two words")}));
    }

private:
    // The command as the only world tool, named "tool".
    static QString QJsonDocumentText(const QString &command)
    {
        // Backslashes are doubled before the quotes are escaped; the other way round, the
        // backslashes added for the quotes would be doubled too and the JSON string would end
        // early.
        QString escaped = command;
        escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return QStringLiteral("{\"tool\":\"%1\"}").arg(escaped);
    }

    // Called after the test has written its worlds and set up the instance. The list is made
    // before the page, which keeps a pointer to it.
    void openPage()
    {
        m_worlds = std::make_unique<WorldList>(m_saves, m_instance.get());
        m_page = std::make_unique<WorldListPage>(m_instance.get(), m_worlds.get(), nullptr, m_script.prompts());
        m_page->opened();
        // Existing worlds must be listed as soon as the page is opened. A failure leaves only this
        // helper, so the calling test is marked as failed but continues.
        QVERIFY(m_worlds->rowCount() > 0 || QDir(m_saves).isEmpty());
    }
    // The row counts in the order the view shows, sorted by name, and not in the order of the
    // folders or of m_worlds.
    void select(int row)
    {
        auto *view = m_page->findChild<QTreeView *>();
        view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Looks the action up by its object name; the page owns it, so the pointer must not be kept
    // beyond the page.
    QAction *action(const char *name) { return m_page->findChild<QAction *>(QString::fromLatin1(name)); }

    std::unique_ptr<InstanceFixture> m_fixture;
    std::unique_ptr<TestInstance> m_instance;
    std::unique_ptr<WorldList> m_worlds;
    std::unique_ptr<WorldListPage> m_page;
    Script m_script;
    QString m_root;
    QString m_saves;
    // The world folders handed to the recording launcher, in the order they were joined.
    QStringList m_joined;
};

QTEST_MAIN(WorldListPageTest)

#include "WorldListPageTest.moc"
