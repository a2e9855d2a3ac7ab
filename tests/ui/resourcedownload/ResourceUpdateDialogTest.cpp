/*
 * Runs the update check of ResourceUpdateDialog against fake Modrinth and CurseForge servers and
 * checks the rows, reports, tasks and files it leaves. Fixture provides folder, settings and
 * fakes; its add functions write a file, register the remote versions and append to the list that
 * makeDialog() passes on, so mods are added before the dialog is made. runCheck() starts the
 * check, plays the user from a script and returns the windows it met. The tests then read the
 * tree, the selected tasks and the requests the servers received. The retry prompt of network jobs
 * is shared by the whole process, so a fixture sets it and clears it again.
 */
#include "ui/resourcedownload/ResourceUpdateDialog.h"

#include "core/settings/INISettingsObject.h"
#include "core/text/Json.h"
#include "minecraft/mod/Mod.h"
#include "minecraft/mod/ModFolderModel.h"
#include "net/NetJob.h"
#include "tests/common/HostileTexts.h"
#include "tests/common/StallMeter.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"
#include "tests/minecraft/profile/ProfileFixture.h"
#include "tests/modplatform/fakes/PlatformFakes.h"
#include "ui/dialogs/ChooseProviderDialog.h"
#include "ui/dialogs/ScrollMessageBox.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QMessageBox>
#include <QDialogButtonBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include <memory>

using namespace ModPlatform;

namespace {

// A mods folder with its settings, the loopback platforms and the retry questions of the
// network jobs. With an instance (game 1.20.1, Fabric), the folder is its mods folder and the services
// are those of its world.
struct Fixture {
    // Declared first because ownSettings builds its file path from it; members are initialised in
    // this order and destroyed in reverse, so the folder on disk outlives its users.
    QTemporaryDir dir;
    QNetworkAccessManager network;
    INISettingsObject ownSettings{dir.filePath(QStringLiteral("settings.cfg"))};
    // Null without an instance, and tested wherever the two setups differ. It stands before
    // instance and folder, so it is destroyed after them.
    std::unique_ptr<ProfileFixture> profile;
    // Set only without an instance; with one, the services of the profile are used.
    std::unique_ptr<TestServices> ownServices;
    PlatformFakes fakes;
    std::unique_ptr<MinecraftInstance> instance;
    // Gets a raw pointer to instance, so it is declared after it and goes first.
    std::unique_ptr<ModFolderModel> folder;
    QList<Resource::Ptr> resources;
    // Filled in step with answers: calling answers.at(i) settles questions.at(i).
    QList<NetJobRetryQuestion> questions;
    QList<std::function<void(bool)>> answers;

    // Sets up one of two worlds, then registers the same settings, builds the folder and installs
    // the retry prompt in either case.
    explicit Fixture(bool withInstance = false)
    {
        if (withInstance) {
            profile = std::make_unique<ProfileFixture>();
            profile->serveStandardTree();
            profile->writePack(
                {ProfileFixture::component(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"), true),
                 ProfileFixture::component(QStringLiteral("net.fabricmc.intermediary"), QStringLiteral("1.20.1")),
                 ProfileFixture::component(QStringLiteral("net.fabricmc.fabric-loader"), QStringLiteral("0.15.0"))});
            // The instance is loaded after the pack is written, so that it finds the game version
            // and the loader there.
            instance = profile->openLoaded();
            fakes.install(profile->meta().services());
        } else {
            ownServices = std::make_unique<TestServices>();
            ownServices->networkManager = &network;
            ownServices->settings = &ownSettings;
            fakes.install(*ownServices);
        }
        // From here on both worlds are treated alike: the keys go to whichever settings object the
        // services in use belong to.
        SettingsObject &settings = profile ? profile->global() : ownSettings;
        // One manual retry lets a failing request reach the retry question; a test that wants no
        // question sets this to 0.
        settings.findOrRegister(QStringLiteral("NumberOfManualRetries"), 1);
        settings.findOrRegister(QStringLiteral("NumberOfConcurrentTasks"), 10);
        settings.findOrRegister(QStringLiteral("NumberOfConcurrentDownloads"), 6);
        settings.findOrRegister(QStringLiteral("RequestTimeout"), 60);
        settings.findOrRegister(QStringLiteral("ModDependenciesDisabled"), false);
        settings.findOrRegister(QStringLiteral("ModUpdateReleaseTypes"), QStringLiteral("[]"));
        const QString mods = profile ? profile->instanceRoot() + QStringLiteral("/mods") : dir.filePath(QStringLiteral("mods"));
        folder = std::make_unique<ModFolderModel>(QDir(mods), instance.get(), true, true);
        // The prompt only records the question and its answer function. Nothing answers by itself,
        // so the job stays undecided until a test calls the stored function.
        NetJob::setRetryPrompt(
            [this](const NetJobRetryQuestion &question, std::function<void(bool)> answer) -> NetJob::ClosePrompt {
                questions.append(question);
                answers.append(std::move(answer));
                return {};
            });
    }
    // The prompt captured this fixture; left in place, a later network job would call into a
    // destroyed object.
    ~Fixture() { NetJob::setRetryPrompt({}); }

    SettingsObject &settings() { return profile ? profile->global() : ownSettings; }
    QString path(const QString &fileName) const { return folder->dir().filePath(fileName); }

    // A mod installed as "<project>-1" of a Modrinth project, with its record; with newer, the
    // project has a "<project>-2" with that changelog.
    Resource::Ptr addModrinthMod(const QString &fileName, const QString &project, bool newer, bool locked = false,
                                 const QString &changelog = {})
    {
        // The download addresses point at the local machine. The tests inspect the download tasks
        // but start none of them, so nothing has to be served there.
        const QString url = QStringLiteral("https://127.0.0.1:9/%1.jar");
        fakes.modrinth.addVersion(FakeModrinth::version(project + "-1", project, "1.0", {"1.20.1"}, {"fabric"},
                                                        url.arg(project + "-1"), "2024-01-01T00:00:00Z"));
        if (newer) {
            // The later date and higher number make this the update: for project "Alpha" the
            // installed version is Alpha-1 and the offered one Alpha-2.
            QJsonObject version = FakeModrinth::version(project + "-2", project, "2.0", {"1.20.1"}, {"fabric"},
                                                        url.arg(project + "-2"), "2024-02-01T00:00:00Z");
            version.insert(QStringLiteral("changelog"), changelog);
            fakes.modrinth.addVersion(version);
        }
        Packwiz::V1::Mod record;
        record.name = project;
        record.slug = project.toLower();
        record.filename = fileName;
        record.projectId = project;
        record.fileId = project + "-1";
        record.provider = ResourceProvider::MODRINTH;
        record.hashFormat = QStringLiteral("sha512");
        // This is the hash the fake gives for the version, not that of the bytes written below, so
        // the version is recognised by the record. Replacing it in the record makes the mod
        // unknown to Modrinth.
        record.hash = FakeModrinth::sha512Of(project + "-1");
        record.versionNumber = QStringLiteral("1.0");
        record.updateLock = locked;
        // addFile() marks the resource as unindexed and puts it in the list; the two calls after
        // it turn it into a mod with a record, which the check takes without asking for a
        // provider.
        Resource::Ptr mod = addFile(fileName, project.toUtf8());
        mod->setMetadata(record);
        mod->setIndexState(IndexState::Indexed);
        return mod;
    }

    // A mod installed as file modId*10+1 of a CurseForge project, with its record; with a
    // changelog, the project has a newer file modId*10+2 with that changelog.
    Resource::Ptr addFlameMod(const QString &fileName, qint64 modId, const QString &changelog = {})
    {
        fakes.curseForge.addMod(FakeCurseForge::mod(modId, QStringLiteral("mod-%1").arg(modId), fileName));
        // Both files differ only in id and date. For modId 7 they are 71, which is installed, and
        // 72, which is newer and exists only when a changelog is given.
        const auto addRemoteFile = [this, modId](qint64 fileId, const QString &date) {
            QJsonObject file = FakeCurseForge::file(fileId, modId, QStringLiteral("file-%1.jar").arg(fileId),
                                                    QStringLiteral("https://127.0.0.1:9/%1.jar").arg(fileId),
                                                    quint32(fileId));
            file.insert(QStringLiteral("fileDate"), date);
            fakes.curseForge.addFile(file);
        };
        addRemoteFile(modId * 10 + 1, QStringLiteral("2024-01-01T00:00:00Z"));
        if (!changelog.isEmpty())
            addRemoteFile(modId * 10 + 2, QStringLiteral("2024-02-01T00:00:00Z"));
        fakes.curseForge.changelogs.insert(modId * 10 + 2, changelog);
        Packwiz::V1::Mod record;
        record.name = QStringLiteral("Flame %1").arg(modId);
        record.filename = fileName;
        // The ids are stored as numbers here, while the Modrinth records above hold text.
        record.projectId = modId;
        record.fileId = modId * 10 + 1;
        record.provider = ResourceProvider::FLAME;
        record.mode = QStringLiteral("metadata:curseforge");
        record.versionNumber = QStringLiteral("file-%1.jar").arg(modId * 10 + 1);
        Resource::Ptr mod = addFile(fileName, "flame");
        mod->setMetadata(record);
        mod->setIndexState(IndexState::Indexed);
        return mod;
    }

    // A file no platform knows, without a record.
    Resource::Ptr addFile(const QString &fileName, const QByteArray &content)
    {
        // Written before the resource is created, so that its QFileInfo describes an existing
        // file.
        TestFiles::write(path(fileName), content);
        // A plain resource: a mod whose archive could not be read is not looked up at all.
        auto mod = std::make_shared<Resource>(QFileInfo(path(fileName)));
        // The unindexed state is what makes the check ask which provider to search.
        mod->setIndexState(IndexState::Unindexed);
        resources.append(mod);
        return mod;
    }

    // Passes the list as it stands at this moment; mods added later are not seen. The dialog gets
    // plain pointers to the fixture's folder and instance, so it has to be destroyed before the
    // fixture, as happens when it is declared after it.
    std::unique_ptr<ResourceUpdateDialog> makeDialog(bool dependencies = false)
    {
        return std::make_unique<ResourceUpdateDialog>(nullptr, instance.get(), folder.get(), resources, dependencies,
                                                      QList<ModLoaderType>{}, QList<IndexedVersionType>{});
    }

    // Counts the request lines that contain the text anywhere, so a short text also matches longer
    // paths.
    int requestsTo(const FakePlatformServer &server, const QString &line) const
    {
        return int(server.requestLines().filter(line).size());
    }
};

// Returns the first visible top-level window of the type, or null. Hidden ones are passed over,
// because a dialog that was answered may still exist until it is deleted.
template <class T>
T *shownWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<T *>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// Waits for the check to end, answering every window it opens with the next of the script
// ("skipAll", "skipOne", "confirmAll", "confirmOne", "tryOthers" for confirmOne with the box
// ticked, "@curseforge" after one to choose CurseForge; for report boxes "ok", "option",
// "cancel"); the windows' titles and texts, in order.
QStringList runCheck(ResourceUpdateDialog &dialog, QStringList script)
{
    // The spy exists before the check starts, so an end reached inside runUpdateCheck() is still
    // counted.
    QSignalSpy finished(&dialog, &ResourceUpdateDialog::checkFinished);
    QStringList seen;
    dialog.runUpdateCheck();
    // Each pass answers at most one window and then lets events run for up to 20 ms, in which the
    // check goes on and may open the next.
    while (finished.isEmpty()) {
        if (auto *chooser = shownWindow<ChooseProviderDialog>()) {
            // A script that has run out skips one resource per chooser, and report boxes get Ok,
            // so an empty script plays a user who declines every search and goes on.
            const QString action = script.isEmpty() ? QStringLiteral("skipOne") : script.takeFirst();
            seen << QStringLiteral("chooser");
            // The box is set either way, so its state depends on this action alone and not on an
            // earlier answer. The widgets are found by object name, which ties this function to
            // the names in the dialogs.
            chooser->findChild<QCheckBox *>("tryOthersCheckbox")->setChecked(action.contains("tryOthers"));
            if (action.endsWith("@curseforge")) {
                for (QRadioButton *choice : chooser->findChildren<QRadioButton *>())
                    if (choice->text() == "CurseForge")
                        choice->click();
            }
            // The button's object name is made from the action: "confirmAll+tryOthers" and
            // "confirmOne@curseforge" lose what follows the sign and give confirmAllButton and
            // confirmOneButton, while plain "tryOthers" stands for confirmOne.
            const QString button = action.startsWith("tryOthers") ? QStringLiteral("confirmOne")
                                                                  : action.section('@', 0, 0).section('+', 0, 0);
            chooser->findChild<QPushButton *>(button + "Button")->click();
        } else if (auto *box = shownWindow<ScrollMessageBox>()) {
            const QString action = script.isEmpty() ? QStringLiteral("ok") : script.takeFirst();
            // Title and text are joined as "title: text", which is the form the tests search with
            // filter() and startsWith().
            seen << box->windowTitle() + QStringLiteral(": ") + box->findChild<QTextBrowser *>()->toPlainText();
            // "option" ticks the box and then goes on to press Ok; it differs from "ok" only in
            // the tick.
            box->findChild<QCheckBox *>("optionCheckBox")->setChecked(action == "option");
            box->findChild<QDialogButtonBox *>()
                ->button(action == "cancel" ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok)
                ->click();
        }
        // More than 20 windows means that the dialog keeps asking; leaving the loop turns that
        // into a failure below instead of a hang.
        if (!finished.wait(20) && seen.size() > 20)
            break;
    }
    // QVERIFY2 returns without a value when it fails, which does not compile in a function
    // returning a list. Inside the lambda it leaves only the lambda, and the windows seen so far
    // are still returned.
    [&] { QVERIFY2(finished.size() == 1 || finished.wait(5000), "the check never ended"); }();
    return seen;
}

// The updates are the children of the tree's first top-level item, so that item has to exist; the
// names come in display order.
QStringList rowNames(QTreeWidget *tree)
{
    QStringList names;
    for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
        names << tree->topLevelItem(0)->child(i)->text(0);
    return names;
}

// Names the version behind each task, in the order of the tasks, which tells apart downloads whose
// rows look the same.
QStringList fileIds(const QList<ResourceDownloadTask::Ptr> &tasks)
{
    QStringList ids;
    for (const auto &task : tasks)
        ids << task->getVersion().fileId.toString();
    return ids;
}

} // namespace

class ResourceUpdateDialogTest : public QObject {
    Q_OBJECT

    static QTreeWidget *treeOf(ResourceUpdateDialog &dialog) { return dialog.findChild<QTreeWidget *>(); }

private slots:
    // Qt Test runs this after each test and each data row. Dialogs left over are removed here, so
    // that shownWindow() does not find them in the next one.
    void cleanup()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(widget))
                widget->deleteLater();
        // Lets the event loop carry out the deferred deletions before the next test starts.
        QTest::qWait(0);
    }

    // Of three mods only Alpha gets a row: Beta has no newer version, and Gamma has one but is
    // locked.
    void reportsUpdates()
    {
        Fixture f;
        f.addModrinthMod("alpha.jar", "Alpha", true, false,
                         "**Fixed** [site](https://example.org/a) [trap](javascript:alert(1))");
        f.addModrinthMod("beta.jar", "Beta", false);
        f.addModrinthMod("gamma.jar", "Gamma", true, true);
        auto dialog = f.makeDialog();
        runCheck(*dialog, {});
        QVERIFY(!dialog->wasAborted());
        QVERIFY(!dialog->foundNoUpdates());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Confirm updates"));
        QTreeWidget *tree = treeOf(*dialog);
        QCOMPARE(rowNames(tree), QStringList{"Alpha"});

        QTreeWidgetItem *row = tree->topLevelItem(0)->child(0);
        QStringList lines;
        for (int i = 0; i < row->childCount(); ++i)
            lines << row->child(i)->text(0);
        QCOMPARE(lines, (QStringList{"Provider: Modrinth", "Old version: 1.0", "New version: 2.0",
                                     "New Version Type: Release", "Changelog of the latest version"}));
        // The changelog is a widget placed on the first child of the fifth line, so it is reached
        // through the tree and not through the text of an item.
        auto *view = qobject_cast<ProjectDescriptionPage *>(tree->itemWidget(row->child(4)->child(0), 0));
        QVERIFY2(view, "the changelog is shown in the safe view, also after the sort");
        // The view fills itself later, so its HTML is read only after the text has arrived.
        QTRY_VERIFY(view->toPlainText().contains("Fixed"));
        const QString html = view->document()->toHtml();
        QVERIFY(html.contains("https://example.org/a"));
        QVERIFY(!html.contains("javascript"));

        // The tasks follow the check marks: Alpha-2 is ticked from the start, and unticking its
        // row leaves no download.
        QCOMPARE(fileIds(dialog->selectedUpdateTasks()), QStringList{"Alpha-2"});
        row->setCheckState(0, Qt::Unchecked);
        QVERIFY(dialog->selectedUpdateTasks().isEmpty());
        // Alpha and Beta are looked up together, so the count stays at 1 with several mods.
        QVERIFY2(f.requestsTo(f.fakes.modrinth.api, "version_files/update") == 1, "one request for all");
    }

    // Changelogs shaped to be slow to render or lay out are shown without stopping the window,
    // also when it is widened.
    void hostileChangelogsDoNotStopTheWindow_data()
    {
        QTest::addColumn<QString>("changelog");
        for (const HostileTexts::Text &text : HostileTexts::all(16 * 1024, QStringLiteral("https://127.0.0.1:9"))) {
            // The changelog reaches the dialog through a Modrinth mod and is rendered as Markdown
            // there, so texts in other formats are left out.
            if (text.format == RemoteText::Format::Markdown)
                QTest::newRow(qPrintable(text.name)) << text.text;
        }
    }

    void hostileChangelogsDoNotStopTheWindow()
    {
        QFETCH(QString, changelog);
        Fixture f;
        f.addModrinthMod("alpha.jar", "Alpha", true, false, changelog);
        auto dialog = f.makeDialog();
        dialog->resize(900, 700);
        // Started before the check, so that the time spent filling the rows and the view is
        // measured too.
        StallMeter meter;
        runCheck(*dialog, {});
        QTreeWidgetItem *row = treeOf(*dialog)->topLevelItem(0)->child(0);
        auto *view = qobject_cast<ProjectDescriptionPage *>(treeOf(*dialog)->itemWidget(row->child(4)->child(0), 0));
        QVERIFY(view);
        QTRY_VERIFY(view->toPlainText().contains(HostileTexts::firstLine));
        // grab() paints the dialog into an image, which forces the layout even though the dialog
        // is not on screen. The second one, after the resize, forces it again for the wider text.
        dialog->grab();
        dialog->resize(1020, 700);
        dialog->grab();
        const qint64 ticks = meter.ticks();
        // A pause is known to the meter only once it ticks again. Twenty further ticks make sure
        // that work started by the last resize is over before the longest pause is read.
        QTRY_VERIFY(meter.ticks() > ticks + 20);
        const qint64 longest = meter.longestMs();
        QVERIFY2(longest < 500, qPrintable(QStringLiteral("the window stood still for %1 ms").arg(longest)));
    }

    void curseForgeChangelogGoesThroughTheSafeView()
    {
        Fixture f(true);
        QVERIFY(f.instance);
        // Mod 7 has file 71 installed and file 72 on offer. The changelog is HTML here, and its
        // script and javascript link must vanish while the ordinary link stays.
        f.addFlameMod("flame.jar", 7,
                      "<p>New <script>steal()</script><a href='javascript:steal()'>here</a> "
                      "<a href='https://example.org/c'>page</a></p>");
        auto dialog = f.makeDialog();
        // An empty list means that no chooser and no report box came up.
        QCOMPARE(runCheck(*dialog, {}), QStringList{});
        QTreeWidget *tree = treeOf(*dialog);
        QCOMPARE(rowNames(tree), QStringList{"Flame 7"});
        QTreeWidgetItem *row = tree->topLevelItem(0)->child(0);
        QCOMPARE(row->child(0)->text(0), QStringLiteral("Provider: CurseForge"));
        QTreeWidgetItem *changelog = row->child(row->childCount() - 1);
        QCOMPARE(changelog->text(0), QStringLiteral("Changelog of the latest version"));
        auto *view = qobject_cast<ProjectDescriptionPage *>(tree->itemWidget(changelog->child(0), 0));
        QVERIFY(view);
        QTRY_VERIFY(view->toPlainText().contains("New"));
        const QString html = view->document()->toHtml();
        QVERIFY(html.contains("https://example.org/c"));
        // "steal" is searched for as well, because dropping only the script tags would leave their
        // content as visible text.
        QVERIFY(!html.contains("javascript") && !html.contains("steal"));
        QCOMPARE(fileIds(dialog->selectedUpdateTasks()), QStringList{"72"});
    }

    // The window opens over the one it was asked from, wherever that is on the screen.
    void opensOverItsWindow()
    {
        Fixture f;
        QWidget window;
        window.setGeometry(400, 300, 300, 200);
        window.show();
        // Built directly because makeDialog() passes no parent, and the parent is what the dialog
        // has to be placed over.
        ResourceUpdateDialog dialog(&window, nullptr, f.folder.get(), {}, false, {});
        dialog.resize(200, 100);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Compares the centres of both frames. The distance is the sum of both offsets, so 10
        // across and 20 down counts as 30 and passes the limit of 40.
        const QPoint offset = dialog.frameGeometry().center() - window.frameGeometry().center();
        QVERIFY2(offset.manhattanLength() < 40, qPrintable(QStringLiteral("the dialog's centre is %1, %2 off its window's")
                                                               .arg(offset.x())
                                                               .arg(offset.y())));
    }

    void nothingToUpdate_data()
    {
        QTest::addColumn<bool>("newer");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("requests");
        // One request is needed to learn that nothing is newer, whereas a locked mod is left out
        // before anything is asked: a newer version exists there, and still the count is 0.
        QTest::newRow("up to date") << false << false << 1;
        QTest::newRow("locked") << true << true << 0;
    }

    void nothingToUpdate()
    {
        QFETCH(bool, newer);
        QFETCH(bool, locked);
        QFETCH(int, requests);
        Fixture f;
        f.addModrinthMod("alpha.jar", "Alpha", newer, locked);
        auto dialog = f.makeDialog();
        QCOMPARE(runCheck(*dialog, {}), QStringList{});
        QVERIFY(!dialog->wasAborted());
        QVERIFY(dialog->foundNoUpdates());
        QCOMPARE(f.requestsTo(f.fakes.modrinth.api, "version_files/update"), requests);
    }

    // Two projects recorded under one name: two rows, two downloads.
    void rowsOfOneNameAreTwoTasks()
    {
        Fixture f;
        // The record is renamed after the mod was added; the list shares the resource, so the
        // dialog sees the new name. The second file name ends in ".disabled", which makes it a
        // disabled mod.
        f.addModrinthMod("same.jar", "Pone", true)->metadata()->name = QStringLiteral("Same");
        f.addModrinthMod("same.jar.disabled", "Ptwo", true)->metadata()->name = QStringLiteral("Same");
        auto dialog = f.makeDialog();
        runCheck(*dialog, {});
        QTreeWidget *tree = treeOf(*dialog);
        QCOMPARE(rowNames(tree), (QStringList{"Same", "Same"}));
        QTreeWidgetItem *root = tree->topLevelItem(0);
        // Rows with equal names have no order to rely on, so the disabled mod is recognised by its
        // missing tick.
        const int disabledRow = root->child(0)->checkState(0) == Qt::Unchecked ? 0 : 1;
        QCOMPARE(root->child(disabledRow)->checkState(0), Qt::Unchecked);
        QCOMPARE(root->child(disabledRow)->toolTip(0), QStringLiteral("Mod was disabled as it may be already installed."));
        QCOMPARE(fileIds(dialog->selectedUpdateTasks()), QStringList{"Pone-2"});

        // Ticking the top item ticks the rows under it, the one of the disabled mod included.
        root->setCheckState(0, Qt::Checked);
        QStringList both = fileIds(dialog->selectedUpdateTasks());
        // Sorted because the order of the two equal names is not part of the claim.
        both.sort();
        QCOMPARE(both, (QStringList{"Pone-2", "Ptwo-2"}));
    }

    // Adds two rows by hand, without a check, whose names are equal and whose tasks are not. A row
    // matched to its task by name would select the wrong download.
    void addedRowsKeepTheirOwnTasks()
    {
        Fixture f;
        auto dialog = f.makeDialog();
        QList<ResourceDownloadTask::Ptr> made;
        for (const char *fileId : {"first", "second"}) {
            auto pack = std::make_shared<IndexedPack>();
            pack->name = QStringLiteral("Same");
            IndexedVersion version;
            version.fileId = QString::fromLatin1(fileId);
            CheckUpdateTask::UpdateCandidate candidate;
            candidate.name = pack->name;
            candidate.download = makeShared<ResourceDownloadTask>(pack, version, f.folder.get());
            made << candidate.download;
            dialog->addUpdateEntry(candidate);
        }
        // The tasks must be the very ones that were added, in the order of adding.
        QCOMPARE(dialog->selectedUpdateTasks(), made);
        treeOf(*dialog)->topLevelItem(0)->child(0)->setCheckState(0, Qt::Unchecked);
        // Unticking the first "Same" must leave the second task selected, not both and not none.
        QCOMPARE(dialog->selectedUpdateTasks(), QList<ResourceDownloadTask::Ptr>{made.at(1)});
    }

    void answersOfTheProviderChoice_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<int>("choosers");
        QTest::addColumn<int>("modrinthLookups");
        QTest::addColumn<int>("flameLookups");
        QTest::addColumn<int>("reported"); // resources in "Metadata generation failed"; 0: no box

        QTest::newRow("skip all") << QStringList{"skipAll"} << 1 << 0 << 0 << 0;
        // The folder and the mod with a record are not asked about, which leaves three questions
        // for five resources.
        QTest::newRow("skip each") << QStringList{"skipOne", "skipOne", "skipOne"} << 3 << 0 << 0 << 0;
        // One answer covers the three unknown files, and one request carries them all; Modrinth
        // knows none of them, so all three are reported.
        QTest::newRow("confirm for all") << QStringList{"confirmAll"} << 1 << 1 << 0 << 3;
        // The first file is looked up on Modrinth and then on CurseForge, found on neither and
        // reported. The second chooser ends the questions, so the skipped files are not reported.
        QTest::newRow("one with a second try, then skip all")
            << QStringList{"tryOthers", "skipAll"} << 2 << 1 << 1 << 1;
        // The first try is shared by the three files, but the second goes file by file: one
        // Modrinth lookup and three on CurseForge.
        QTest::newRow("all with second tries") << QStringList{"confirmAll+tryOthers"} << 1 << 1 << 3 << 3;
    }

    void answersOfTheProviderChoice()
    {
        QFETCH(QStringList, script);
        QFETCH(int, choosers);
        QFETCH(int, modrinthLookups);
        QFETCH(int, flameLookups);
        QFETCH(int, reported);
        Fixture f;
        f.addFile("one.jar", "unknown one");
        f.addModrinthMod("known.jar", "Known", true);
        f.addFile("two.jar", "unknown two");
        // A folder cannot come from addFile(), which writes a file, so it is made and added by
        // hand in the same unindexed state.
        QDir().mkpath(f.path("folderpack"));
        f.resources.append(std::make_shared<Resource>(QFileInfo(f.path("folderpack"))));
        f.resources.last()->setIndexState(IndexState::Unindexed);
        f.addFile("three.jar", "unknown three");
        auto dialog = f.makeDialog();
        // The report comes after the last chooser, so its answer belongs at the end of the script.
        if (reported > 0)
            script << "ok";
        const QStringList seen = runCheck(*dialog, script);

        QCOMPARE(int(seen.filter("chooser").size()), choosers);
        // This counts only the exact path. The update check of known.jar goes to
        // /v2/version_files/update and is not included, which is why the rows with skipped files
        // expect 0.
        QCOMPARE(int(f.fakes.modrinth.api.requests(QStringLiteral("/v2/version_files")).size()), modrinthLookups);
        QCOMPARE(f.requestsTo(f.fakes.curseForge.api, "POST /v1/fingerprints"), flameLookups);
        const QStringList reports = seen.filter("Metadata generation failed");
        QCOMPARE(int(reports.size()), reported > 0 ? 1 : 0);
        if (reported > 0) {
            // Each reported resource has one "Mod name:" in the text, so counting it gives the
            // number of resources.
            QCOMPARE(int(reports.first().count("Mod name:")), reported);
            QVERIFY(reports.first().contains("Reason: Couldn't find a valid version on the selected mod provider(s)"));
            QVERIFY2(!reports.first().contains("folderpack"), "a folder is never looked up");
        }
        QVERIFY(!dialog->wasAborted());
        // Whatever was answered for the unknown files, the mod with a record keeps its update.
        QCOMPARE(rowNames(treeOf(*dialog)), QStringList{"Known"});
    }

    void dependenciesJoinTheRows_data()
    {
        QTest::addColumn<bool>("include");
        QTest::addColumn<bool>("settingOff");
        QTest::addColumn<QStringList>("rows");
        // Lib appears only when the dialog is asked for dependencies and the setting does not
        // switch them off; either one alone is enough to leave it out.
        QTest::newRow("included") << true << false << QStringList{"Alpha", "Lib"};
        QTest::newRow("not asked for") << false << false << QStringList{"Alpha"};
        QTest::newRow("switched off in the settings") << true << true << QStringList{"Alpha"};
    }

    void dependenciesJoinTheRows()
    {
        QFETCH(bool, include);
        QFETCH(bool, settingOff);
        QFETCH(QStringList, rows);
        Fixture f(true);
        QVERIFY(f.instance);
        f.settings().setValue(QStringLiteral("ModDependenciesDisabled"), settingOff);
        f.addModrinthMod("alpha.jar", "Alpha", true);
        // The helper has already made Alpha-2, which has no dependencies. Alpha-3 is dated a month
        // later, so it is the version offered, and its requirement brings in Lib.
        QJsonObject newer = FakeModrinth::version("Alpha-3", "Alpha", "3.0", {"1.20.1"}, {"fabric"},
                                                  "https://127.0.0.1:9/Alpha-3.jar", "2024-03-01T00:00:00Z");
        newer.insert("dependencies", QJsonArray{QJsonObject{{"project_id", "Lib"}, {"dependency_type", "required"}}});
        f.fakes.modrinth.addVersion(newer);
        f.fakes.modrinth.addProject(FakeModrinth::project("Lib", "lib", "Lib"));
        f.fakes.modrinth.addVersion(FakeModrinth::version("Lib-1", "Lib", "1.0", {"1.20.1"}, {"fabric"},
                                                          "https://127.0.0.1:9/Lib-1.jar"));
        auto dialog = f.makeDialog(include);
        QCOMPARE(runCheck(*dialog, {}), QStringList{});
        QTreeWidget *tree = treeOf(*dialog);
        QCOMPARE(rowNames(tree), rows);
        // The dialog is not on screen, so isVisible() would be false in any case; isVisibleTo()
        // tells whether the button would show with it. It is expected only when a dependency has a
        // row.
        QCOMPARE(dialog->findChild<QPushButton *>("toggleDepsButton")->isVisibleTo(dialog.get()), rows.size() > 1);
        if (rows.size() == 1)
            return;
        QTreeWidgetItem *lib = tree->topLevelItem(0)->child(1);
        QStringList lines;
        for (int i = 0; i < lib->childCount(); ++i)
            lines << lib->child(i)->text(0);
        // A dependency has one line more than an update, naming the mod that needs it, and no old
        // version because it is not installed.
        QCOMPARE(lines, (QStringList{"Required by: Alpha", "Provider: Modrinth", "Old version: Not installed",
                                     "New version: Version 1.0", "New Version Type: Release",
                                     "Changelog of the latest version"}));
        // Both rows are ticked from the start, so accepting would fetch Lib-1 along with Alpha-3.
        QCOMPARE(fileIds(dialog->selectedUpdateTasks()), (QStringList{"Alpha-3", "Lib-1"}));
    }

    // A jar without a mod inside cannot be hashed for a lookup; it is reported, not dropped.
    void unreadableFileIsReported()
    {
        Fixture f;
        TestFiles::write(f.path("library.jar"), "not a mod");
        // A Mod and not the plain Resource that addFile() makes, because it is the mod whose
        // archive gives nothing to read that matters here.
        f.resources.append(std::make_shared<Mod>(QFileInfo(f.path("library.jar"))));
        f.resources.last()->setIndexState(IndexState::Unindexed);
        auto dialog = f.makeDialog();
        // Two windows are expected: the chooser, where a search is confirmed, and then the report
        // of the file that could not be looked up.
        const QStringList seen = runCheck(*dialog, {"confirmOne", "ok"});
        QCOMPARE(int(seen.size()), 2);
        QVERIFY2(seen.at(1).startsWith("Metadata generation failed: Mod name: library"), qPrintable(seen.at(1)));
        QVERIFY(seen.at(1).contains("File name: library.jar"));
        QVERIFY(dialog->foundNoUpdates());
    }

    void failedChecksAreReported_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("aborted");
        // The same Ok as in the next row, but with the box ticked: lost.jar is renamed to
        // lost.jar.disabled and the check goes on.
        QTest::newRow("disable unavailable mods") << "option" << true << false;
        QTest::newRow("go on without them") << "ok" << false << false;
        // Cancel stops the check and must leave both files under their names.
        QTest::newRow("stop") << "cancel" << false << true;
    }

    void failedChecksAreReported()
    {
        QFETCH(QString, answer);
        QFETCH(bool, disabled);
        QFETCH(bool, aborted);
        Fixture f;
        f.addModrinthMod("alpha.jar", "Alpha", true);
        Resource::Ptr lost = f.addModrinthMod("lost.jar", "Lost", false);
        // The record now holds a hash that belongs to no version on the fake, so the check gets no
        // answer for this mod, while Alpha beside it is found.
        lost->metadata()->hash = FakeModrinth::sha512Of("nowhere");
        auto dialog = f.makeDialog();
        const QStringList seen = runCheck(*dialog, {answer});

        QCOMPARE(int(seen.size()), 1);
        QVERIFY2(seen.first().startsWith("Failed to check for updates: Mod name: Lost"), qPrintable(seen.first()));
        QCOMPARE(QFileInfo::exists(f.path("lost.jar.disabled")), disabled);
        QCOMPARE(QFileInfo::exists(f.path("lost.jar")), !disabled);
        QVERIFY(QFileInfo::exists(f.path("alpha.jar")));
        QCOMPARE(dialog->wasAborted(), aborted);
        if (!aborted)
            QCOMPARE(rowNames(treeOf(*dialog)), QStringList{"Alpha"});
    }

    // A platform that fails as a whole (its search for records, or its check) leaves what the other
    // platform found offered; the failure is named once, in the report of what could not be done,
    // and no box of its own comes.
    void onePlatformFailingLeavesTheOtherOffered_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("the only platform's check") << "modrinth check" << "Failed to check for updates"
                                                   << "The check on Modrinth failed: " << QStringList{};
        QTest::newRow("Modrinth's check") << "modrinth check+flame" << "Failed to check for updates"
                                          << "The check on Modrinth failed: " << QStringList{"Flame 7"};
        QTest::newRow("CurseForge's search for records")
            << "flame search" << "Metadata generation failed" << "The search on CurseForge failed: "
            << QStringList{"Alpha"};
    }

    void onePlatformFailingLeavesTheOtherOffered()
    {
        QFETCH(QString, failing);
        QFETCH(QString, report);
        QFETCH(QString, failure);
        QFETCH(QStringList, rows);
        Fixture f(true);
        QVERIFY(f.instance);
        // Without retries a failed request is final at once. Otherwise the fixture's prompt would
        // hold the question, and the check would wait for an answer nobody gives.
        f.settings().setValue(QStringLiteral("NumberOfManualRetries"), 0);
        f.addModrinthMod("alpha.jar", "Alpha", true);
        QStringList script;
        if (failing.startsWith("modrinth check")) {
            // Only the path of the update check fails, so other requests to Modrinth still work.
            f.fakes.modrinth.api.fail(FakePlatformServer::Failure::NotJson, QStringLiteral("/v2/version_files/update"));
            if (failing.endsWith("+flame"))
                f.addFlameMod("flame.jar", 7, "<p>Newer</p>");
        } else {
            // The search by fingerprint fails here, not the update check. It is reached only for a
            // file without a record, for which the script then chooses CurseForge.
            f.fakes.curseForge.api.fail(FakePlatformServer::Failure::NotFound, QStringLiteral("/v1/fingerprints"));
            f.addFile("mystery.jar", "a file of unknown origin");
            script << "confirmOne@curseforge";
        }
        auto dialog = f.makeDialog();
        const QStringList seen = runCheck(*dialog, script << "ok");

        const QStringList reports = seen.filter(report + ": ");
        QCOMPARE(int(reports.size()), 1);
        QVERIFY2(reports.first().startsWith(report + ": " + failure), qPrintable(reports.first()));
        // Counted over all windows together, so that a second mention in another report would be
        // noticed too.
        QCOMPARE(int(seen.join('\n').count(failure)), 1);
        QVERIFY(!dialog->wasAborted());
        QCOMPARE(dialog->foundNoUpdates(), rows.isEmpty());
        if (!rows.isEmpty())
            QCOMPARE(rowNames(treeOf(*dialog)), rows);
        QStringList boxes;
        // runCheck() answers only choosers and scrolling reports. A plain message box would still
        // be open now, and its title and text are collected so that a failure shows them.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                boxes << box->windowTitle() + ": " + box->text();
        }
        QCOMPARE(boxes, QStringList{});
        QVERIFY(QFileInfo::exists(f.path("alpha.jar")));
    }

    void failingPlatformOffersRetry_data()
    {
        QTest::addColumn<bool>("retry");
        QTest::newRow("retry") << true;
        QTest::newRow("give up") << false;
    }

    void failingPlatformOffersRetry()
    {
        QFETCH(bool, retry);
        Fixture f;
        f.addModrinthMod("alpha.jar", "Alpha", true);
        // Unlike the case above, the fixture's single manual retry is kept, so this failure leads
        // to the question.
        f.fakes.modrinth.api.fail(FakePlatformServer::Failure::ServerError, QStringLiteral("/v2/version_files/update"));
        auto dialog = f.makeDialog();
        QSignalSpy finished(dialog.get(), &ResourceUpdateDialog::checkFinished);
        // Started directly, because runCheck() waits for the end of the check, which cannot come
        // before the question is answered.
        dialog->runUpdateCheck();
        QTRY_COMPARE_WITH_TIMEOUT(f.questions.size(), 1, 10000);
        const NetJobRetryQuestion &question = f.questions.first();
        QCOMPARE(int(question.failures.size()), 1);
        // A failure is a pair of the address that was asked and the reason, and both have to reach
        // the user.
        QVERIFY(question.failures.first().first.startsWith(f.fakes.modrinth.api.base("/v2/version_files/update")));
        QVERIFY(!question.failures.first().second.isEmpty());
        QVERIFY2(QFileInfo::exists(f.path("alpha.jar")), "nothing changes while the user is asked");

        // The server works again before the answer is given, so a retry succeeds, whereas giving
        // up must still end in a report although asking again would now work.
        f.fakes.modrinth.api.fail(FakePlatformServer::Failure::None, QStringLiteral("/v2/version_files/update"));
        f.answers.first()(retry);
        // Follows the check to its end. The one report expected after giving up stems from the
        // failure above, since the server itself no longer fails.
        const QStringList seen = runCheck(*dialog, {"ok"});
        if (retry) {
            QCOMPARE(seen, QStringList{});
            QCOMPARE(rowNames(treeOf(*dialog)), QStringList{"Alpha"});
        } else {
            // The resource is reported with the platform's failure; going on finds nothing.
            QCOMPARE(int(seen.size()), 1);
            QVERIFY2(seen.first().contains("Modrinth could not be asked"), qPrintable(seen.first()));
            QVERIFY(dialog->foundNoUpdates());
        }
        QVERIFY(!dialog->wasAborted());
        QVERIFY(QFileInfo::exists(f.path("alpha.jar")));
    }

    void failedChecksReportIsSafe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("report");
        // Empty parts are left out along with their labels, and each entry ends with two line
        // breaks.
        QTest::newRow("name only") << "Plain" << "" << "" << "Mod name: Plain<br><br>";
        QTest::newRow("reason and web page")
            << "Plain" << "Blocked" << "https://example.org/p"
            << "Mod name: Plain<br>Reason: Blocked<br>Possible solution: Getting the latest version manually:<br>"
               "<a href='https://example.org/p'>https://example.org/p</a><br><br>";
        // The report is HTML, so names and reasons that come from outside are escaped and appear
        // as typed.
        QTest::newRow("markup is text") << "<b>Bold</b>" << "<img src=x>" << ""
                                        << "Mod name: &lt;b&gt;Bold&lt;/b&gt;<br>Reason: &lt;img src=x&gt;<br><br>";
        // The address is still shown, but as text: unlike the web page above, it gets no link to
        // click.
        QTest::newRow("no link to a local file")
            << "Plain" << "" << "file:///etc/passwd"
            << "Mod name: Plain<br>Possible solution: Getting the latest version manually:<br>file:///etc/passwd<br><br>";
    }

    void failedChecksReportIsSafe()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QFETCH(QString, url);
        QFETCH(QString, report);
        // The file need not exist: the report takes the name from the record, and the function is
        // static, so no dialog is needed.
        Resource resource(QFileInfo(QStringLiteral("/nowhere/plain.jar")));
        Packwiz::V1::Mod record;
        record.name = name;
        resource.setMetadata(record);
        QCOMPARE(ResourceUpdateDialog::failedChecksReport({{&resource, reason, QUrl(url)}}), report);
    }

    void releaseTypesFromTheSetting_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<IndexedVersionType>>("types");
        // "BETA" counts as beta, and the unknown name is dropped without affecting the other two.
        QTest::newRow("names in any case")
            << "[\"release\",\"BETA\",\"unknown\"]"
            << QList<IndexedVersionType>{IndexedVersionType::Release, IndexedVersionType::Beta};
        // One entry that is not text empties the whole list, so "release" is lost with it, unlike
        // beside an unknown name.
        QTest::newRow("a number spoils the list") << "[\"release\",3]" << QList<IndexedVersionType>{};
        QTest::newRow("not json") << "release" << QList<IndexedVersionType>{};
    }

    void releaseTypesFromTheSetting()
    {
        QFETCH(QString, stored);
        QFETCH(QList<IndexedVersionType>, types);
        // The stored text is first parsed as a JSON list of strings and then mapped to types; text
        // that cannot be parsed ends as an empty list and not as an error.
        QCOMPARE(versionTypesFromNames(Json::parseStringList(stored)), types);
    }
};

QTEST_MAIN(ResourceUpdateDialogTest)
#include "ResourceUpdateDialogTest.moc"
