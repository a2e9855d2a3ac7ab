/*
 * Tests the page that lists the files of a resource folder, using real files in a temporary
 * directory. A test writes files, scans them into a ResourceFolderModel, puts a minimal page on
 * the model and works it through actions, keys, mouse events or a drop. A scripted set of prompts
 * answers the page's questions and records them together with opened addresses and folders, so no
 * dialog appears. The results are read from the page, the model and the disk. The model has to be
 * scanned before its rows can be selected, and the page shows them through a proxy, so view
 * positions are taken from there.
 */
#include "ui/pages/instance/resources/ExternalResourcesPage.h"

#include "core/settings/INISettingsObject.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"
#include "tests/minecraft/instances/TestInstance.h"
#include "tests/ui/pages/ResourcePageFixture.h"
#include "ui/widgets/InfoFrame.h"
#include "ui/widgets/WideBar.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMouseEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace ResourcePageTesting;

namespace {

// The least page a folder can be shown in.
class PlainPage : public ExternalResourcesPage {
public:
    using ExternalResourcesPage::ExternalResourcesPage;
    // Comes as the first argument of updateExtraInfo, so the header checks expect it in front of
    // the counts.
    QString id() const override { return QStringLiteral("plain"); }
    // Becomes part of the file picker's title and replaces the "%1" in its filter;
    // keysAddAndRemove checks both.
    QString displayName() const override { return QStringLiteral("Plain Things"); }
    QIcon icon() const override { return {}; }
    // Handed to the file picker as its first argument.
    QString helpPage() const override { return QStringLiteral("Plain-things"); }
};

// A resource whose homepage its file name chooses, as a record or a mod's own file could.
class HomepageResource : public Resource {
public:
    using Resource::Resource;
    QString homepage() const override
    {
        // Only the last suffix is cut off, so "web.zip" is looked up as "web". Any other name ends
        // at the empty address below, which stands for a resource without a homepage.
        const QString name = fileinfo().completeBaseName();
        if (name == QLatin1String("web"))
            return QStringLiteral("https://example.org/web");
        if (name == QLatin1String("local"))
            return QStringLiteral("file:///etc/passwd");
        if (name == QLatin1String("script"))
            return QStringLiteral("javascript:alert(1)");
        return {};
    }
};

class HomepageFolderModel : public ResourceFolderModel {
public:
    using ResourceFolderModel::ResourceFolderModel;

protected:
    // Called by the model to learn how to turn a file into a resource, so every scanned file gets
    // the homepage its name chooses.
    ResourceMaker resourceMaker() const override
    {
        return [](const QFileInfo &file) { return std::make_shared<HomepageResource>(file); };
    }
};

// Only names that begin with "action" are taken, because child widgets can own actions that are
// not the page's. The map sorts by name, so the order in which the actions were made does not
// matter.
QMap<QString, bool> actionStates(const ExternalResourcesPage &page)
{
    QMap<QString, bool> states;
    for (const QAction *action : page.findChildren<QAction *>())
        if (action->objectName().startsWith(QLatin1String("action")))
            states.insert(action->objectName(), action->isEnabled());
    return states;
}

} // namespace

class ExternalResourcesPageTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The temporary directory is shared by all tests. Without it nothing below can work, so
        // every test stops here if it could not be made.
        QVERIFY(m_dir.isValid());
        m_global = std::make_unique<INISettingsObject>(m_dir.filePath(QStringLiteral("global.cfg")));
        // The keys have to exist before a model or page asks for them. "central" turns up again in
        // keysAddAndRemove as the folder the file picker starts in.
        m_global->findOrRegister(QStringLiteral("CentralModsDir"), QStringLiteral("central"));
        m_global->findOrRegister(QStringLiteral("ModMetadataDisabled"), false);
        m_global->findOrRegister(QStringLiteral("NumberOfConcurrentDownloads"), 3);
        // The services get a plain pointer while m_global keeps the ownership, so it has to be set
        // again for every new settings object.
        m_services.settings = m_global.get();
        m_folder = m_dir.filePath(QStringLiteral("things"));
    }

    void cleanup()
    {
        m_global.reset();
        // Removes only the resource folder. Whatever a test writes beside it, such as "inst" or
        // "new.zip", stays until the test object goes, so later tests must not expect those names
        // to be free.
        QDir(m_folder).removeRecursively();
    }

    void emptyFolderEnablesOnlyTheFolderActions()
    {
        ResourceFolderModel model(m_folder, nullptr, true, true);
        QVERIFY(scan(model));
        PlainPage page(nullptr, &model);
        QString header;
        // Stands in for the window that shows the counts beside the page's title. The test keeps
        // just the text and drops the page id.
        page.updateExtraInfo = [&header](const QString &, const QString &text) { header = text; };
        page.refreshHeaderInfo();
        // The complete set of actions, not a selection of them: a new action on the page makes
        // this comparison fail until it is listed here. Those that work on a selected row are off,
        // while adding files and opening folders need no row.
        const QMap<QString, bool> expected{{"actionAddItem", true},
                                           {"actionRemoveItem", false},
                                           {"actionEnableItem", false},
                                           {"actionDisableItem", false},
                                           {"actionViewConfigs", true},
                                           {"actionViewFolder", true},
                                           {"actionDownloadItem", false},
                                           {"actionUpdateItem", false},
                                           {"actionResetItemMetadata", false},
                                           {"actionVerifyItemDependencies", true},
                                           {"actionExportMetadata", false},
                                           {"actionChangeVersion", false},
                                           {"actionViewHomepage", false},
                                           {"actionLockUpdates", false},
                                           {"actionUnlockUpdates", false}};
        QCOMPARE(actionStates(page), expected);
        // The text starts with a space because it is appended to a title. With no resources the
        // enabled and selected parts are left out.
        QCOMPARE(header, QStringLiteral(" (0 installed)"));

        // Writes the bar as a list of names with "|" for an entry without an action, so the
        // grouping is checked along with the order.
        QStringList bar;
        for (const WideBar::BarEntry &entry : page.form().actionsToolbar->entries())
            bar << (entry.action ? entry.action->objectName() : QStringLiteral("|"));
        // Shorter than the set above: this page keeps several actions, such as those for updates
        // and versions, off its bar.
        QCOMPARE(bar, (QStringList{"actionAddItem", "|", "actionRemoveItem", "actionEnableItem",
                                   "actionDisableItem", "|", "actionViewHomepage", "|", "actionViewFolder"}));
    }

    void countsFollowEnabledAndSelected_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("text");
        // Two of the three files lack the ".disabled" suffix, so two count as enabled. The
        // selection may mix both kinds.
        QTest::newRow("enabled and selected")
            << QStringList{"a.zip", "b.zip", "c.zip.disabled"} << QStringList{"a.zip", "c.zip.disabled"}
            << " (3 installed, 2 enabled, 2 selected)";
        QTest::newRow("nothing selected")
            << QStringList{"a.zip", "b.zip.disabled"} << QStringList{} << " (2 installed, 1 enabled)";
        // With nothing enabled and nothing selected, the enabled part is dropped.
        QTest::newRow("all disabled")
            << QStringList{"a.zip.disabled", "b.zip.disabled"} << QStringList{} << " (2 installed)";
        // A selection brings the enabled part back even at zero, so the text reads "0 enabled"
        // here and not in the row above.
        QTest::newRow("all disabled, one selected")
            << QStringList{"a.zip.disabled"} << QStringList{"a.zip.disabled"}
            << " (1 installed, 0 enabled, 1 selected)";
    }

    void countsFollowEnabledAndSelected()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, selected);
        QFETCH(QString, text);
        for (const QString &file : files)
            QVERIFY(TestFiles::write(m_folder + QLatin1Char('/') + file, "x"));
        ResourceFolderModel model(m_folder, nullptr, true, true);
        QVERIFY(scan(model));
        PlainPage page(nullptr, &model);
        QStringList headers;
        // Joins the page id and the counts, so a single comparison covers both arguments.
        page.updateExtraInfo = [&headers](const QString &pageId, const QString &extra) {
            headers << pageId + extra;
        };
        selectFiles(page, selected);
        page.refreshHeaderInfo();
        // Only the last text counts, since changing the selection may already have sent some. The
        // explicit refresh before it makes sure that there is one.
        QCOMPARE(headers.last(), QStringLiteral("plain") + text);
    }

    void removalAsksForSeveralOrAFolder_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("question"); // empty: none asked
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        // A single file goes without a question. The answer in this row is no, so a page that
        // asked after all would keep the file and fail.
        QTest::newRow("one file") << QStringList{"a.zip"} << QString() << int(QMessageBox::No)
                                  << QStringList{"b.zip", "pack"};
        QTest::newRow("two files, no") << QStringList{"a.zip", "b.zip"} << "remove 2 items"
                                       << int(QMessageBox::No) << QStringList{"a.zip", "b.zip", "pack"};
        QTest::newRow("two files, yes") << QStringList{"a.zip", "b.zip"} << "remove 2 items"
                                        << int(QMessageBox::Yes) << QStringList{"pack"};
        // A folder brings up the question even when it is the only thing selected, and the
        // question names it.
        QTest::newRow("folder, yes") << QStringList{"pack"} << "remove the folder \"pack\""
                                     << int(QMessageBox::Yes) << QStringList{"a.zip", "b.zip"};
        QTest::newRow("folder, no") << QStringList{"pack"} << "remove the folder \"pack\""
                                    << int(QMessageBox::No) << QStringList{"a.zip", "b.zip", "pack"};
    }

    void removalAsksForSeveralOrAFolder()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, question);
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        QVERIFY(TestFiles::write(m_folder + QStringLiteral("/a.zip"), "x"));
        QVERIFY(TestFiles::write(m_folder + QStringLiteral("/b.zip"), "x"));
        QVERIFY(TestFiles::write(m_folder + QStringLiteral("/pack/pack.mcmeta"), "{}"));
        ResourceFolderModel model(m_folder, nullptr, true, true);
        QVERIFY(scan(model));
        ScriptedResourcePrompts script;
        // The data table holds the button as a plain number, which is turned back into the enum
        // here.
        script.answer = QMessageBox::StandardButton(answer);
        PlainPage page(nullptr, &model);
        page.setPrompts(script.prompts());
        selectFiles(page, selected);
        page.form().actionRemoveItem->trigger();

        QCOMPARE(script.asked.size(), question.isEmpty() ? 0 : 1);
        if (!question.isEmpty()) {
            QCOMPARE(script.asked.first().title, QStringLiteral("Confirm Removal"));
            QVERIFY2(script.asked.first().text.contains(question), qPrintable(script.asked.first().text));
            // No has to be the default button, so a hasty press of Return removes nothing.
            QCOMPARE(script.asked.first().defaultButton, QMessageBox::No);
        }
        // Lists what is really on the disk, without names that start with a dot, such as the
        // ".index" folder for metadata. The entries come sorted by name, and the expected lists
        // are written in that order.
        QCOMPARE(QDir(m_folder)
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                     .filter(QRegularExpression(QStringLiteral("^[^.]"))),
                 left);
    }

    void removalWhileRunningAsksFirst()
    {
        QVERIFY(TestFiles::write(m_folder + QStringLiteral("/a.zip"), "x"));
        const QString root = m_dir.filePath(QStringLiteral("inst"));
        QVERIFY(QDir().mkpath(root));
        // The instance gets its own root beside the resource folder, so its files cannot show up
        // among the resources.
        TestInstance instance(m_global.get(),
                              std::make_unique<INISettingsObject>(root + QStringLiteral("/i.cfg")), root);
        // Set before the page is built, so the page meets an instance that already runs.
        instance.setRunning(true);
        ResourceFolderModel model(m_folder, &instance, true, true);
        QVERIFY(scan(model));
        ScriptedResourcePrompts script;
        PlainPage page(&instance, &model);
        page.setPrompts(script.prompts());
        selectFiles(page, {"a.zip"});
        page.form().actionRemoveItem->trigger();
        // One plain file would go without a question otherwise, as the removal table shows, so
        // this one comes from the running instance. It has a title of its own.
        QCOMPARE(script.asked.size(), 1);
        QCOMPARE(script.asked.first().title, QStringLiteral("Confirm Delete"));
        // The script's answer was left at its starting value, which must not count as a yes: the
        // file has to be there still.
        QVERIFY(QFileInfo::exists(m_folder + QStringLiteral("/a.zip")));
        instance.setRunning(false);
    }

    void lockFlipsOnLeftClickOnly()
    {
        QVERIFY(TestFiles::write(m_folder + QStringLiteral("/a.zip"), "x"));
        // The lock is kept in the file's metadata record, so the record has to be in ".index"
        // before the scan. Without one the resource would have no metadata, which is checked right
        // after scanning.
        QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/.index")));
        QVERIFY(Packwiz::V1::storeMetadata(QDir(m_folder + QStringLiteral("/.index")), recordFor("a.zip")));
        ResourceFolderModel model(m_folder, nullptr, true, true);
        QVERIFY(scan(model));
        QVERIFY(model.resourceAtRow(0).metadata());
        PlainPage page(nullptr, &model);
        // The test takes the last column to be the one with the lock, so a column added behind it
        // would send the clicks to the wrong place.
        const int lockColumn = model.columnCount() - 1;
        ModListView *view = page.form().treeView;
        // A hidden column has no rectangle on screen, so there would be nothing to click.
        view->setColumnHidden(lockColumn, false);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The view shows the proxy's rows, so the index comes from there. The point is in viewport
        // coordinates, which is why the events below go to the viewport and not to the view.
        const QPoint cell = view->visualRect(page.proxy()->index(0, lockColumn)).center();
        // The centre of an empty rectangle is (0, 0), so this catches a cell that was never laid
        // out.
        QVERIFY(!cell.isNull());
        QWidget *viewport = view->viewport();
        const auto locked = [&model] { return model.resourceAtRow(0).updateLockFlag(); };

        QTest::mouseClick(viewport, Qt::LeftButton, {}, cell);
        QVERIFY(locked());
        // Reads the record from the disk again, so the lock has to be saved at once and not just
        // kept in the model.
        QVERIFY(Packwiz::V1::loadMetadata(QDir(m_folder + QStringLiteral("/.index")), QStringLiteral("a"))
                    .updateLock);
        // The lock is on at this point, and a right click on the same cell must not turn it off.
        QTest::mouseClick(viewport, Qt::RightButton, {}, cell);
        QVERIFY(locked());

        // A double click: two presses and releases, the second press also a double click.
        QTest::mousePress(viewport, Qt::LeftButton, {}, cell);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, cell);
        QTest::mousePress(viewport, Qt::LeftButton, {}, cell);
        QMouseEvent doubleClick(QEvent::MouseButtonDblClick, cell, viewport->mapToGlobal(cell),
                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &doubleClick);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, cell);
        // The lock was on before, so two clicks turn it off and on again. If the double-click
        // event flipped it as well, the third change would leave it off.
        QVERIFY(locked());
    }

    void lockActionsFollowTheSelection()
    {
        QVERIFY(TestFiles::write(m_folder + QStringLiteral("/a.zip"), "x"));
        QVERIFY(TestFiles::write(m_folder + QStringLiteral("/b.zip"), "x"));
        QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/.index")));
        // Only a.zip gets a record and b.zip stays without one, which gives the selections below a
        // resource that can be locked and one that cannot.
        QVERIFY(Packwiz::V1::storeMetadata(QDir(m_folder + QStringLiteral("/.index")), recordFor("a.zip")));
        ResourceFolderModel model(m_folder, nullptr, true, true);
        QVERIFY(scan(model));
        PlainPage page(nullptr, &model);
        const Form &ui = page.form();
        // Without a selection the update applies to the whole folder, so it is on although no row
        // is chosen.
        QVERIFY(ui.actionUpdateItem->isEnabled());

        selectFiles(page, {"a.zip"});
        QVERIFY(ui.actionLockUpdates->isEnabled());
        QVERIFY(!ui.actionUnlockUpdates->isEnabled());
        QVERIFY(ui.actionChangeVersion->isEnabled());
        ui.actionLockUpdates->trigger();
        // The order of the model's rows is not relied on, so either row may be the locked one.
        QVERIFY(model.resourceAtRow(0).updateLockFlag() || model.resourceAtRow(1).updateLockFlag());
        // The selection has not changed since the trigger: the page has to refresh its actions
        // when a lock changes, too.
        QVERIFY(!ui.actionLockUpdates->isEnabled());
        QVERIFY(ui.actionUnlockUpdates->isEnabled());
        // Every selected resource locked: nothing to check.
        QVERIFY(!ui.actionUpdateItem->isEnabled());
        // One resource that is not locked is enough for an update check, while changing the
        // version works on a single resource only.
        selectFiles(page, {"a.zip", "b.zip"});
        QVERIFY(ui.actionUpdateItem->isEnabled());
        QVERIFY(!ui.actionChangeVersion->isEnabled());
        // An empty selection stands for the whole folder again, and b.zip in it is not locked.
        selectFiles(page, {});
        QVERIFY(ui.actionUpdateItem->isEnabled());
        selectFiles(page, {"a.zip"});
        ui.actionUnlockUpdates->trigger();
        QVERIFY(!model.resourceAtRow(0).updateLockFlag() && !model.resourceAtRow(1).updateLockFlag());
    }

    void keysAddAndRemove()
    {
        QVERIFY(TestFiles::write(m_folder + QStringLiteral("/a.zip"), "x"));
        const QString outside = m_dir.filePath(QStringLiteral("new.zip"));
        QVERIFY(TestFiles::write(outside, "new"));
        ResourceFolderModel model(m_folder, nullptr, true, true);
        QVERIFY(scan(model));
        ScriptedResourcePrompts script;
        // The answer the scripted file picker will give, so adding a file needs no dialog.
        script.pickedFiles = {outside};
        PlainPage page(nullptr, &model);
        // The "%1" is filled with the page's display name; the picker call below shows the result.
        page.pickerFilter = QStringLiteral("%1 (*.zip)");
        page.setPrompts(script.prompts());

        QTest::keyClick(page.form().treeView, Qt::Key_Plus);
        QCOMPARE(script.pickerCalls.size(), 1);
        // The arguments in order: help page, title, filter and starting folder, the last one taken
        // from the CentralModsDir setting.
        QCOMPARE(script.pickerCalls.first(),
                 (QStringList{"Plain-things", "Select Plain Things", "Plain Things (*.zip)", "central"}));
        QVERIFY(QFileInfo::exists(m_folder + QStringLiteral("/new.zip")));
        // A file that was added is not announced; only a failure brings up a message.
        QVERIFY(script.informed.isEmpty());

        selectFiles(page, {"a.zip"});
        // The key follows the same rule as the action: one file is removed without a question.
        QTest::keyClick(page.form().treeView, Qt::Key_Delete);
        QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("/a.zip")));
        QVERIFY(script.asked.isEmpty());
    }

    void failedAddNamesTheFile()
    {
        ResourceFolderModel model(m_folder, nullptr, true, true);
        QVERIFY(scan(model));
        ScriptedResourcePrompts script;
        // This file is never written, so the picker hands the page a path that does not exist.
        script.pickedFiles = {m_dir.filePath(QStringLiteral("missing.zip"))};
        PlainPage page(nullptr, &model);
        page.setPrompts(script.prompts());
        page.form().actionAddItem->trigger();
        QCOMPARE(script.informed.size(), 1);
        QVERIFY(script.informed.first().text.contains(QStringLiteral("missing.zip")));
        // The failed copy must not leave an empty or partial file in the folder.
        QVERIFY(QDir(m_folder).entryList(QDir::Files).isEmpty());
    }

    void droppedFilesThatFailAreNamed()
    {
        QVERIFY(TestFiles::write(m_folder + QStringLiteral("/pack/pack.mcmeta"), "{}"));
        const QString otherPack = m_dir.filePath(QStringLiteral("other/pack"));
        // The dropped folder has the same name but different content, so a merge or an overwrite
        // would show in the file read at the end.
        QVERIFY(TestFiles::write(otherPack + QStringLiteral("/pack.mcmeta"), "{\"other\":1}"));
        ResourceFolderModel model(m_folder, nullptr, true, true);
        QVERIFY(scan(model));
        ScriptedResourcePrompts script;
        PlainPage page(nullptr, &model);
        page.setPrompts(script.prompts());
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(otherPack)});
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // What the view's viewport receives once the drag was let in.
        QVERIFY(page.eventFilter(page.form().treeView->viewport(), &drop));
        // The drop counts as accepted even though the folder could not be added: the failure is
        // told in a message, not by refusing the drop.
        QVERIFY(drop.isAccepted());
        // A folder of that name is there: it is not merged, and the user learns which one.
        QCOMPARE(script.informed.size(), 1);
        QVERIFY(script.informed.first().text.contains(QStringLiteral("pack")));
        QCOMPARE(TestFiles::read(m_folder + QStringLiteral("/pack/pack.mcmeta")), QByteArray("{}"));
    }

    void filterMatchesPlainText_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("rows");
        QTest::newRow("empty") << QString() << 3;
        // Read as a regular expression, "a.b" would match axb.zip as well and give 2 rows. As
        // plain text it matches a.b.zip only.
        QTest::newRow("dot is a dot") << "a.b" << 1;
        QTest::newRow("case") << "A.B" << 1;
        // Not a valid regular expression on its own. As plain text it simply matches no name.
        QTest::newRow("bracket") << "[" << 0;
        // As a wildcard this would find a.b.zip and axb.zip, but no file name has a star in it.
        QTest::newRow("star") << "a*" << 0;
    }

    void filterMatchesPlainText()
    {
        QFETCH(QString, filter);
        QFETCH(int, rows);
        for (const char *file : {"a.b.zip", "axb.zip", "other.zip"})
            QVERIFY(TestFiles::write(m_folder + QLatin1Char('/') + QLatin1String(file), "x"));
        ResourceFolderModel model(m_folder, nullptr, true, true);
        QVERIFY(scan(model));
        PlainPage page(nullptr, &model);
        page.form().filterEdit->setText(filter);
        // Counts the proxy's rows, because the model itself keeps all three files whatever the
        // filter says.
        QCOMPARE(page.proxy()->rowCount(), rows);
    }

    // A keystroke that hides the current row leaves nothing current and no details, as a removal
    // does; it neither hands the row on to a neighbour, whose details would be drawn and the list
    // scrolled to it, nor moves a current row it keeps, or the list.
    void filterSetsTheCurrentRowAside_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("stillCurrent");
        QTest::newRow("hidden by the filter") << "b-hide.zip" << QString();
        QTest::newRow("kept by the filter") << "keep-00.zip" << "keep-00.zip";
    }

    void filterSetsTheCurrentRowAside()
    {
        QFETCH(QString, current);
        QFETCH(QString, stillCurrent);
        // The first name sorts before the "keep" files and the second behind them, so the hidden
        // current row has a neighbour that could wrongly become current.
        QStringList files{QStringLiteral("b-hide.zip"), QStringLiteral("zz-hide.zip")};
        // The numbers are padded to two digits, from keep-00 to keep-39, so sorting by name
        // follows the count. With the two above there are 42 files, of which the filter leaves 40.
        for (int i = 0; i < 40; ++i)
            files.append(QStringLiteral("keep-%1.zip").arg(i, 2, 10, QLatin1Char('0')));
        for (const QString &file : std::as_const(files))
            QVERIFY(TestFiles::write(m_folder + QLatin1Char('/') + file, "x"));
        ResourceFolderModel model(m_folder, nullptr, true, true);
        QVERIFY(scan(model));
        PlainPage page(nullptr, &model);
        // Far too low for 42 rows, so the list has to scroll.
        page.resize(600, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        ModListView *view = page.form().treeView;
        QItemSelectionModel *selection = view->selectionModel();
        // Looks the row up by file name at each call, because the filter shifts the row numbers.
        // An unknown name gives an invalid index, so the empty name in the data table stands for
        // "no current row".
        const auto rowOf = [&page](const QString &fileName) {
            for (int row = 0; row < page.proxy()->rowCount(); ++row) {
                const QModelIndex index = page.proxy()->index(row, ResourceFolderModel::NameColumn);
                if (fileNameAt(page, index) == fileName)
                    return index;
            }
            return QModelIndex();
        };
        // NoUpdate makes the row current without selecting it, so the test is about the current
        // row alone.
        selection->setCurrentIndex(rowOf(current), QItemSelectionModel::NoUpdate);
        QVERIFY(selection->currentIndex().isValid());
        // The current row is near the top, so the list is moved to its end: any scrolling to the
        // current row then shows as a jump.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        const int scrolled = view->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        auto *name = page.form().frame->findChild<QLabel *>(QStringLiteral("nameLabel"));
        QVERIFY(name);
        const QString shownBefore = name->text();
        QStringList madeCurrent;
        // Connected after the current row was set, so only changes caused by the filter are
        // recorded. Changes to no row at all are left out, as they are allowed.
        connect(selection, &QItemSelectionModel::currentChanged, this, [&](const QModelIndex &now) {
            if (now.isValid())
                madeCurrent.append(fileNameAt(page, now));
        });

        page.form().filterEdit->setText(QStringLiteral("keep"));

        QCOMPARE(page.proxy()->rowCount(), 40);
        QCOMPARE(selection->currentIndex(), rowOf(stillCurrent));
        // No other row was current meanwhile.
        madeCurrent.removeAll(current);
        QCOMPARE(madeCurrent, QStringList());
        if (stillCurrent.isEmpty())
            QVERIFY2(name->text().isEmpty(), qPrintable(name->text()));
        else
            QCOMPARE(name->text(), shownBefore);
        // The list stays down where it was shown, not up at the current row.
        QVERIFY2(view->verticalScrollBar()->value() > scrolled / 2,
                 qPrintable(QString::number(view->verticalScrollBar()->value())));
    }

    void homepagesOpenOnlyWebAddresses()
    {
        // One file for each kind of address that HomepageResource knows: a web page, a local file,
        // a script and none.
        for (const char *file : {"web.zip", "local.zip", "script.zip", "none.zip"})
            QVERIFY(TestFiles::write(m_folder + QLatin1Char('/') + QLatin1String(file), "x"));
        HomepageFolderModel model(m_folder, nullptr, true, true);
        QVERIFY(scan(model));
        ScriptedResourcePrompts script;
        PlainPage page(nullptr, &model);
        page.setPrompts(script.prompts());
        selectFiles(page, {"none.zip"});
        QVERIFY(!page.form().actionViewHomepage->isEnabled());
        // One resource with an address is enough to enable the action, even if others in the
        // selection have none.
        selectFiles(page, {"web.zip", "local.zip", "script.zip", "none.zip"});
        QVERIFY(page.form().actionViewHomepage->isEnabled());
        page.form().actionViewHomepage->trigger();
        // Of four selected resources only the https address is opened; the file and script
        // addresses are dropped without being passed on.
        QCOMPARE(script.openedUrls, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/web"))}));
    }

    void foldersOpenTheModelsAndTheConfigFolder()
    {
        const QString root = m_dir.filePath(QStringLiteral("inst"));
        QVERIFY(QDir().mkpath(root));
        TestInstance instance(m_global.get(),
                              std::make_unique<INISettingsObject>(root + QStringLiteral("/i.cfg")), root);
        // The model is not scanned here, as opening folders depends on no rows.
        ResourceFolderModel model(m_folder, &instance, true, true);
        ScriptedResourcePrompts script;
        PlainPage page(&instance, &model);
        page.setPrompts(script.prompts());
        page.form().actionViewFolder->trigger();
        page.form().actionViewConfigs->trigger();
        // Both folders land in one list in the order of the triggers. The first is expected as an
        // absolute path.
        QCOMPARE(script.openedFolders, (QStringList{QDir(m_folder).absolutePath(), instance.configFolder()}));
    }

    // The model sends its row icons in the type the page's name column draws.
    void rowIconsArePaintedInThePage()
    {
        QVERIFY(TestFiles::write(m_folder + QStringLiteral("/a.zip"), "x"));
        IconFolderModel model(m_folder, nullptr, false, true);
        QVERIFY(scan(model));
        PlainPage page(nullptr, &model);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        ModListView *view = page.form().treeView;
        // The rectangle is in viewport coordinates, so the image has to be grabbed from the
        // viewport to match it.
        const QRect cell = view->visualRect(page.proxy()->index(0, ResourceFolderModel::NameColumn));
        const QImage image = view->viewport()->grab().toImage();
        // Counts the reddish pixels along the middle line of the cell, within its first 40 pixels,
        // where the icon is drawn.
        int red = 0;
        // The current row draws its icons in the selected mode, tinted a little.
        for (int x = cell.left(); x < cell.left() + 40; ++x) {
            const QColor pixel = image.pixelColor(x, cell.center().y());
            // The limits leave room for the tint: a pixel of (220, 60, 60) counts, while one of
            // (170, 60, 60) does not.
            red += pixel.red() > 180 && pixel.green() < 90 && pixel.blue() < 90 ? 1 : 0;
        }
        // A run of at least 12 red pixels is asked for, so a few stray ones do not pass as an
        // icon. The message gives the number found.
        QVERIFY2(red >= 12, qPrintable(QString::number(red)));
    }

    void modelThatGoesLeavesAQuietPage()
    {
        QVERIFY(TestFiles::write(m_folder + QStringLiteral("/a.zip"), "x"));
        // Held by pointer so that the model can be destroyed while the page still exists, the
        // reverse of the order in the other tests.
        auto model = std::make_unique<ResourceFolderModel>(m_folder, nullptr, true, true);
        QVERIFY(scan(*model));
        ScriptedResourcePrompts script;
        PlainPage page(nullptr, model.get());
        page.setPrompts(script.prompts());
        // The page is opened first, so it is in use at the moment its model goes.
        page.opened();
        model.reset();
        // The page must notice the loss by itself: model() has to give null and not the old
        // address.
        QVERIFY(!page.model());
        // Closing has to work without a model too, although the page was opened with one.
        page.closed();
        QCOMPARE(page.countsText(), QStringLiteral(" (0 installed)"));
        // Both actions can still be triggered, but they have to return without asking for files or
        // opening a folder.
        page.form().actionAddItem->trigger();
        page.form().actionViewFolder->trigger();
        QVERIFY(script.pickerCalls.isEmpty() && script.openedFolders.isEmpty());
    }

private:
    using Form = ExternalResourcesPage::Form;

    // Declared first and therefore destroyed last, after the settings object whose file lies in
    // it.
    QTemporaryDir m_dir;
    TestServices m_services;
    std::unique_ptr<INISettingsObject> m_global;
    // The path of the resource folder, the same for every test. Its content is removed in cleanup,
    // so each test starts without files from the one before.
    QString m_folder;
};

// Provides main() with a QApplication; the moc file below is needed because the test class is
// declared in this source file.
QTEST_MAIN(ExternalResourcesPageTest)
#include "ExternalResourcesPageTest.moc"
