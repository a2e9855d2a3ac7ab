/*
 * Runs the four pack pages through shared data-driven tests of their listing, texts, toolbar,
 * metadata removal and the refusals before an update. A row's kind string picks the page class
 * through makerOf, and makePage returns the page with its model, built over a folder below the
 * test's instance root. Tests that need rows write packs to disk, scan the model and install
 * scripted prompts before triggering an action. The last test puts a real MinecraftInstance in a
 * PageContainer and follows the page that makes and drops an inner data pack page as settings
 * change.
 */
#include "core/settings/INISettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/packs/datapacks/DataPackFolderModel.h"
#include "minecraft/packs/datapacks/ResourcePackFolderModel.h"
#include "minecraft/packs/shaderpacks/ShaderPackFolderModel.h"
#include "minecraft/packs/texturepacks/TexturePackFolderModel.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"
#include "tests/minecraft/instances/TestInstance.h"
#include "tests/ui/pages/ResourcePageFixture.h"
#include "ui/pages/GenericPageProvider.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/instance/resources/DataPackPage.h"
#include "ui/pages/instance/resources/GlobalDataPackPage.h"
#include "ui/pages/instance/resources/ResourcePackPage.h"
#include "ui/pages/instance/resources/ShaderPackPage.h"
#include "ui/pages/instance/resources/TexturePackPage.h"
#include "ui/widgets/WideBar.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ResourcePageTesting;

namespace {

// A page that is only a name in the list, so that the data pack page can be left and entered.
class NamePage : public QWidget, public BasePage {
public:
    // The last test passes this id to PageContainer as the default page, so the two strings must
    // match.
    QString id() const override { return QStringLiteral("first"); }
    QString displayName() const override { return QStringLiteral("First"); }
    QIcon icon() const override { return {}; }
};

using PackPageMaker = std::function<ExternalResourcesPage *(BaseInstance *, const QString &folder)>;

// A kind that matches none of the three comparisons gets the data pack page, so a mistyped kind
// does not fail here. It shows up in listedByTraits, which compares the page's id with the kind.
PackPageMaker makerOf(const QString &kind)
{
    if (kind == QLatin1String("resourcepacks"))
        return [](BaseInstance *instance, const QString &folder) -> ExternalResourcesPage * {
            return new ResourcePackPage(instance, new ResourcePackFolderModel(folder, instance, true));
        };
    if (kind == QLatin1String("texturepacks"))
        return [](BaseInstance *instance, const QString &folder) -> ExternalResourcesPage * {
            return new TexturePackPage(instance, new TexturePackFolderModel(folder, instance, true));
        };
    if (kind == QLatin1String("shaderpacks"))
        return [](BaseInstance *instance, const QString &folder) -> ExternalResourcesPage * {
            return new ShaderPackPage(instance, new ShaderPackFolderModel(folder, instance, true));
        };
    return [](BaseInstance *instance, const QString &folder) -> ExternalResourcesPage * {
        return new DataPackPage(instance, new DataPackFolderModel(folder, instance, true, true));
    };
}

// The page and the model it shows, which the page does not own.
struct MadePage {
    // Members are destroyed in reverse order, so the page goes while its model still exists.
    // Swapping the two fields would leave the page holding a dead model during its own
    // destruction.
    std::unique_ptr<ResourceFolderModel> model;
    std::unique_ptr<ExternalResourcesPage> page;
};

MadePage makePage(const QString &kind, BaseInstance *instance, const QString &folder)
{
    MadePage made;
    // The maker creates the model inside the call that builds the page, so page->model() is the
    // way to get at it afterwards and take ownership.
    made.page.reset(makerOf(kind)(instance, folder));
    made.model.reset(made.page->model());
    return made;
}

} // namespace

// Qt Test calls init() and cleanup() around each data row as well as each plain test, so every row
// gets new settings, a new instance and an empty instance folder.
class PackPagesTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Each test starts from the defaults, whatever the last one stored.
        QFile::remove(m_dir.filePath(QStringLiteral("global.cfg")));
        // The file has just been removed, so the object starts with no stored values. A
        // ModMetadataDisabled set to true by one row cannot reach the next.
        m_global = std::make_unique<INISettingsObject>(m_dir.filePath(QStringLiteral("global.cfg")));
        m_global->findOrRegister(QStringLiteral("ModMetadataDisabled"), false);
        m_global->findOrRegister(QStringLiteral("NumberOfConcurrentDownloads"), 3);
        // Only the address is handed over and m_global stays the owner. cleanup() deletes the
        // object, so the pointer has to be renewed for each test.
        m_services.settings = m_global.get();
        m_root = m_dir.filePath(QStringLiteral("inst"));
        QVERIFY(QDir().mkpath(m_root));
        m_instance = std::make_unique<TestInstance>(
            m_global.get(), std::make_unique<INISettingsObject>(m_root + QStringLiteral("/instance.cfg")),
            m_root);
    }

    void cleanup()
    {
        // The instance was built with a raw pointer to the global settings, so it has to go before
        // them.
        m_instance.reset();
        m_global.reset();
        // Packs and metadata records written by one row would otherwise be found by the next scan
        // of the same folder. global.cfg lies outside this folder, which is why init() removes it
        // separately.
        QDir(m_root).removeRecursively();
    }

    void listedByTraits_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("traits");
        QTest::addColumn<bool>("listed");
        const QList<std::pair<const char *, QStringList>> profiles{
            {"no traits", {}},
            {"texturepacks", {"texturepacks"}},
            {"no-texturepacks", {"no-texturepacks"}},
            {"both", {"texturepacks", "no-texturepacks"}}};
        // Each list lines up by position with profiles, which gives 4 x 4 = 16 rows. For
        // texturepacks the last value is true: with both traits present the page is listed, so
        // "no-texturepacks" does not cancel "texturepacks". For resourcepacks either trait is
        // enough to hide the page.
        const QMap<QString, QList<bool>> expected{{"resourcepacks", {true, false, false, false}},
                                                  {"texturepacks", {false, true, false, true}},
                                                  {"shaderpacks", {true, true, true, true}},
                                                  {"datapacks", {true, true, true, true}}};
        for (auto it = expected.begin(); it != expected.end(); ++it)
            for (int i = 0; i < profiles.size(); ++i)
                QTest::addRow("%s, %s", qPrintable(it.key()), profiles.at(i).first)
                    << it.key() << profiles.at(i).second << it.value().at(i);
    }

    void listedByTraits()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, traits);
        QFETCH(bool, listed);
        // Set before the page is made, so the result does not depend on whether the page reads the
        // traits when built or when asked.
        m_instance->traits = QSet<QString>(traits.begin(), traits.end());
        const MadePage made = makePage(kind, m_instance.get(), m_root + QLatin1Char('/') + kind);
        QCOMPARE(made.page->id(), kind);
        QCOMPARE(made.page->shouldDisplay(), listed);
    }

    // The texts are compared exactly, case included, and the kinds differ: "Resource Packs" but
    // "Texture packs", "Data-packs" but "shader-packs". The noun is the lower-case plural that the
    // page puts into its tooltips.
    void identities_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("noun");
        QTest::newRow("resource") << "resourcepacks"
                                  << "Resource Packs"
                                  << "Resource-packs"
                                  << "resource packs";
        QTest::newRow("texture") << "texturepacks"
                                 << "Texture packs"
                                 << "Texture-packs"
                                 << "texture packs";
        QTest::newRow("shader") << "shaderpacks"
                                << "Shader Packs"
                                << "shader-packs"
                                << "shader packs";
        QTest::newRow("data") << "datapacks"
                              << "Data Packs"
                              << "Data-packs"
                              << "data packs";
    }

    void identities()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, help);
        QFETCH(QString, noun);
        const MadePage made = makePage(kind, m_instance.get(), m_root + QLatin1Char('/') + kind);
        ExternalResourcesPage &page = *made.page;
        QCOMPARE(page.displayName(), name);
        QCOMPARE(page.helpPage(), help);
        const ExternalResourcesPage::Form &ui = page.form();
        QCOMPARE(ui.actionDownloadItem->text(), QStringLiteral("Download Packs"));
        QVERIFY(ui.actionDownloadItem->isEnabled());
        // For the shader row this expects "Download shader packs from online mod platforms".
        QCOMPARE(ui.actionDownloadItem->toolTip(),
                 QStringLiteral("Download %1 from online mod platforms").arg(noun));
        QVERIFY(ui.actionUpdateItem->toolTip().contains(noun));
        // A language change brings the base texts back first; the pack's own follow.
        page.retranslate();
        QCOMPARE(ui.actionDownloadItem->text(), QStringLiteral("Download Packs"));
        QVERIFY(ui.actionUpdateItem->toolTip().contains(noun));

        // Toolbar entries without an action are written as "|", so one comparison checks the order
        // of the actions and their grouping together. Adding or moving an action means changing
        // the list below.
        QStringList bar;
        for (const WideBar::BarEntry &entry : ui.actionsToolbar->entries())
            bar << (entry.action ? entry.action->objectName() : QStringLiteral("|"));
        QCOMPARE(bar, (QStringList{"actionDownloadItem", "actionUpdateItem", "actionChangeVersion",
                                   "actionLockUpdates", "actionUnlockUpdates", "actionAddItem", "|",
                                   "actionRemoveItem", "actionEnableItem", "actionDisableItem", "|",
                                   "actionViewHomepage", "|", "actionViewFolder"}));
        QMenu *menu = ui.actionUpdateItem->menu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Check for &Updates"));
        // Compared by pointer: the menu must hold the form's own action, the one that the metadata
        // removal test triggers, and not a second action with the same text.
        QCOMPARE(menu->actions().at(1), ui.actionResetItemMetadata);
    }

    void metadataRemovalAsksForSeveral_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("recordsLeft");
        for (const char *kind : {"resourcepacks", "datapacks"}) {
            // The answer is No on purpose. A single pack is handled without a question, so the
            // record goes all the same and 3 - 1 = 2 are left. With three selected the answer
            // counts: No keeps all 3 and Yes leaves 0.
            QTest::addRow("%s, one", kind) << kind << 1 << int(QMessageBox::No) << 2;
            QTest::addRow("%s, three, no", kind) << kind << 3 << int(QMessageBox::No) << 3;
            QTest::addRow("%s, three, yes", kind) << kind << 3 << int(QMessageBox::Yes) << 0;
        }
    }

    void metadataRemovalAsksForSeveral()
    {
        QFETCH(QString, kind);
        QFETCH(int, selected);
        QFETCH(int, answer);
        QFETCH(int, recordsLeft);
        const QString folder = m_root + QLatin1Char('/') + kind;
        // The records are files in .index below the pack folder, one for each pack, so counting
        // the files there counts the packs that still have metadata.
        const QDir index(folder + QStringLiteral("/.index"));
        QVERIFY(QDir().mkpath(index.path()));
        // Packs that parse: the model drops a row whose pack cannot be read.
        const QStringList files{"a", "b", "c"};
        for (const QString &file : files) {
            QVERIFY(TestFiles::write(folder + QLatin1Char('/') + file + QStringLiteral("/pack.mcmeta"),
                                     R"({"pack":{"pack_format":15,"description":"A pack"}})"));
            QVERIFY(Packwiz::V1::storeMetadata(index, recordFor(file)));
        }
        const MadePage made = makePage(kind, m_instance.get(), folder);
        QVERIFY(scan(*made.model));
        ScriptedResourcePrompts script;
        script.answer = QMessageBox::StandardButton(answer);
        made.page->setPrompts(script.prompts());
        // For the "one" rows mid(0, 1) selects only "a"; for the others mid(0, 3) selects all of
        // them.
        selectFiles(*made.page, files.mid(0, selected));
        QSignalSpy rescanned(made.model.get(), &ResourceFolderModel::updateFinished);
        made.page->form().actionResetItemMetadata->trigger();

        QCOMPARE(script.asked.size(), selected > 1 ? 1 : 0);
        if (selected > 1) {
            QCOMPARE(script.asked.first().title, QStringLiteral("Confirm Removal"));
            // The 3 can stand in the text because each row that selects more than one pack selects
            // three. A row with two would need the count filled in as well.
            QVERIFY(script.asked.first().text.startsWith(
                QStringLiteral("You are about to remove the metadata for 3 %1.")
                    .arg(kind == QLatin1String("datapacks") ? QStringLiteral("data packs")
                                                            : QStringLiteral("resource packs"))));
        }
        // Read from disk straight after trigger(), with no event loop run in between: the records
        // must be gone by the time the action returns.
        QCOMPARE(index.entryList(QDir::Files).size(), recordsLeft);
        // Only rows that end below 3 removed something, and there the model has to finish another
        // scan. wait() succeeds for a signal that arrives while it waits, not for one recorded
        // earlier, so the rescan must still be pending at this point.
        if (recordsLeft < 3)
            QVERIFY(rescanned.wait());
    }

    void updateAndVersionChangeRefusedWithoutMetadata_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("resource") << "resourcepacks"
                                  << "Resource pack updates are unavailable when metadata is disabled!";
        QTest::newRow("texture") << "texturepacks"
                                 << "Texture pack updates are unavailable when metadata is disabled!";
        QTest::newRow("shader") << "shaderpacks"
                                << "Shader pack updates are unavailable when metadata is disabled!";
        QTest::newRow("data") << "datapacks"
                              << "Data pack updates are unavailable when metadata is disabled!";
    }

    void updateAndVersionChangeRefusedWithoutMetadata()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        const QString folder = m_root + QLatin1Char('/') + kind;
        const QDir index(folder + QStringLiteral("/.index"));
        QVERIFY(QDir().mkpath(index.path()));
        QVERIFY(TestFiles::write(folder + QStringLiteral("/a.zip"), "x"));
        // With a record on disk for the selected file, the refusal can only come from the setting
        // and not from missing metadata.
        QVERIFY(Packwiz::V1::storeMetadata(index, recordFor(QStringLiteral("a.zip"))));
        // Switched before the page and its model are made, so both are built and scanned with
        // metadata disabled.
        m_global->setValue(QStringLiteral("ModMetadataDisabled"), true);
        const MadePage made = makePage(kind, m_instance.get(), folder);
        QVERIFY(scan(*made.model));
        ScriptedResourcePrompts script;
        made.page->setPrompts(script.prompts());
        selectFiles(*made.page, {"a.zip"});
        made.page->form().actionUpdateItem->trigger();
        made.page->form().actionChangeVersion->trigger();
        // Two triggers, two boxes: both actions give the same refusal, and neither stays silent
        // because the other has already reported.
        QCOMPARE(script.asked.size(), 2);
        for (const SettingsPrompts::Box &box : script.asked) {
            QCOMPARE(box.title, QStringLiteral("Error"));
            QCOMPARE(box.text, refusal);
            QCOMPARE(box.icon, QMessageBox::Critical);
        }
        // findChildren() searches the whole tree below the page, so an update or version dialog
        // opened in spite of the refusal would be found here.
        QVERIFY(made.page->findChildren<QDialog *>().isEmpty());
    }

    void updateWhileRunningAsksFirst()
    {
        const QString folder = m_root + QStringLiteral("/resourcepacks");
        QVERIFY(TestFiles::write(folder + QStringLiteral("/a.zip"), "x"));
        // The instance counts as running before the page is made and the action triggered. No row
        // is selected in this test, and the question is still expected.
        m_instance->setRunning(true);
        const MadePage made = makePage(QStringLiteral("resourcepacks"), m_instance.get(), folder);
        QVERIFY(scan(*made.model));
        ScriptedResourcePrompts script;
        made.page->setPrompts(script.prompts());
        made.page->form().actionUpdateItem->trigger();
        QCOMPARE(script.asked.size(), 1);
        QCOMPARE(script.asked.first().title, QStringLiteral("Confirm Update"));
        QVERIFY(script.asked.first().text.startsWith(
            QStringLiteral("Updating resource packs while the game is running")));
        // The script's answer is left at its default, and with it no dialog may follow the
        // question.
        QVERIFY(made.page->findChildren<QDialog *>().isEmpty());
        m_instance->setRunning(false);
    }

    void instanceWidePageFollowsItsSettings()
    {
        // A folder beside m_root, which cleanup() does not clear. It stays until m_dir itself
        // goes, so another test should not reuse the name.
        const QString root = m_dir.filePath(QStringLiteral("game"));
        QVERIFY(QDir().mkpath(root));
        // Not the TestInstance from init(): the GlobalDataPacks settings are set below without
        // being registered here, so the instance has to bring them itself. It is declared before
        // the container and so outlives the pages made from it.
        auto game = std::make_unique<MinecraftInstance>(
            m_global.get(), std::make_unique<INISettingsObject>(root + QStringLiteral("/instance.cfg")),
            root);
        // Packs that parse: the model drops a row whose pack cannot be read.
        const QByteArray meta(R"({"pack":{"pack_format":15,"description":"A pack"}})");
        // One pack lies in the default folder and two in the other, so a row count of 1 or 2 below
        // tells which folder the page is showing.
        for (const char *pack : {"/datapacks/a", "/other/b", "/other/c"})
            QVERIFY(TestFiles::write(
                game->gameFolder() + QLatin1String(pack) + QStringLiteral("/pack.mcmeta"), meta));

        // Filled in by the second creator when the container asks the provider for its pages. The
        // container owns the page, so the pointer is good only as long as the container lives.
        GlobalDataPackPage *global = nullptr;
        GenericPageProvider provider(QStringLiteral("Pages"));
        provider.addPageCreator([] { return static_cast<BasePage *>(new NamePage); });
        provider.addPageCreator([&game, &global] {
            global = new GlobalDataPackPage(game.get());
            return static_cast<BasePage *>(global);
        });
        PageContainer container(&provider, QStringLiteral("first"));
        QVERIFY(global);
        QVERIFY(!global->shouldDisplay());
        QVERIFY(!global->innerPage());
        // selectPage() falls back to the first listed page when it cannot select the id and still
        // returns true. A true result is therefore accepted, as long as the data pack page is not
        // the one shown.
        QVERIFY(!container.selectPage(QStringLiteral("datapacks")) ||
                container.selectedPage()->id() != QLatin1String("datapacks"));

        SettingsObject *settings = game->settingsObject();
        settings->setValue(QStringLiteral("GlobalDataPacksEnabled"), true);
        // Checked right after setValue(): the page makes its inner page within that call, without
        // waiting for the event loop.
        QVERIFY(global->innerPage());
        QCOMPARE(global->displayName(), QStringLiteral("Data Packs"));
        QVERIFY(container.selectPage(QStringLiteral("datapacks")));
        QCOMPARE(container.selectedPage(), global);
        // QPointers, because the path change below must delete both objects, and a plain pointer
        // could not show that.
        QPointer<DataPackPage> first = global->innerPage();
        QPointer<ResourceFolderModel> firstModel = first->model();
        // Opening the page has started a scan of its own; the rows come with the last one.
        QVERIFY(scan(*firstModel));
        QTRY_COMPARE(firstModel->rowCount(), 1);

        // The instance drops the model it made first; the old page must not reach it.
        settings->setValue(QStringLiteral("GlobalDataPacksPath"), QStringLiteral("other"));
        // Model and page must both be gone when setValue() returns. Code that holds innerPage() or
        // its model across a settings change is left with a dangling pointer.
        QVERIFY(!firstModel);
        QVERIFY(!first);
        DataPackPage *second = global->innerPage();
        QVERIFY(second);
        // The setting holds the relative path "other", which is taken from the game folder. Both
        // sides go through QDir so that the spelling of the path does not matter.
        QCOMPARE(second->model()->dir().absolutePath(),
                 QDir(game->gameFolder() + QStringLiteral("/other")).absolutePath());
        QVERIFY(scan(*second->model()));
        QTRY_COMPARE(second->model()->rowCount(), 2);
        // Sends the page's counts to the container's header. The scan of the other folder has to
        // be complete first, as the expected text counts its two packs.
        second->refreshHeaderInfo();
        QVERIFY(container.findChildren<QLabel *>().size() > 0);
        bool headerShown = false;
        // The search also reaches labels inside the pages, so the header is recognised by its text
        // and not by its position.
        for (const QLabel *label : container.findChildren<QLabel *>())
            headerShown |= label->text() == QLatin1String("Data Packs (2 installed, 2 enabled)");
        QVERIFY(headerShown);

        // A reset drops the model too: the page follows instead of keeping a page over nothing.
        QPointer<DataPackPage> beforeReset = second;
        // The default path takes effect again, so the new inner page must show the datapacks
        // folder.
        settings->resetValue(QStringLiteral("GlobalDataPacksPath"));
        QVERIFY(!beforeReset);
        QVERIFY(global->innerPage());
        QCOMPARE(global->innerPage()->model()->dir().absolutePath(),
                 QDir(game->gameFolder() + QStringLiteral("/datapacks")).absolutePath());

        // Switched off while the page is selected: the inner page goes, the name becomes empty,
        // and the container has to move to another page by itself.
        settings->setValue(QStringLiteral("GlobalDataPacksEnabled"), false);
        QVERIFY(!global->innerPage());
        QVERIFY(global->displayName().isEmpty());
        QVERIFY(container.selectedPage() != global);
    }

private:
    // Declared first and so destroyed last: the directory holds the files behind the settings and
    // the instance.
    QTemporaryDir m_dir;
    TestServices m_services;
    std::unique_ptr<INISettingsObject> m_global;
    // The instance folder, set in init(). Pack folders are named after their kind below it, for
    // example inst/shaderpacks inside m_dir.
    QString m_root;
    std::unique_ptr<TestInstance> m_instance;
};

QTEST_MAIN(PackPagesTest)
#include "PackPagesTest.moc"
