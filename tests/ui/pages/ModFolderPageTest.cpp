/*
 * Exercises the mod folder pages over jars written into a temporary folder, from toolbar layout
 * and selection to removal, updates, downloads and export. A typical test writes jars, opens the
 * page, which scans the folder and waits until the mods are read, triggers an action, and then
 * looks at the files on disk and at what the scripted prompts recorded. Prompts and dialogs are
 * replaced before an action runs, so questions are answered by the script and opened dialogs are
 * only remembered. The page points to the model and the model to the folder, which fixes the order
 * in which they are torn down. Work that finishes through the event loop is awaited with the QTRY
 * macros.
 */
#include "ui/pages/instance/resources/ModFolderPage.h"

#include "meta/Version.h"
#include "minecraft/mod/Mod.h"
#include "minecraft/mod/ModFolderModel.h"
#include "minecraft/modindex/Packwiz.h"
#include "minecraft/profile/PackProfile.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/mod/ModJars.h"
#include "tests/minecraft/profile/ProfileFixture.h"
#include "tests/ui/pages/ResourcePageFixture.h"
#include "ui/pages/instance/resources/CoreModFolderPage.h"
#include "ui/pages/instance/resources/NilModFolderPage.h"
#include "ui/resourcedownload/ResourceDownloadDialog.h"
#include "ui/resourcedownload/ResourceUpdateDialog.h"
#include "ui/widgets/InfoFrame.h"
#include "ui/widgets/WideBar.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace ResourcePageTesting;

namespace {

// The action texts of the bar in order, "|" for separators and spacers.
QStringList barLayout(const ModFolderPage &page)
{
    QStringList texts;
    // Entries without an action are the separators and spacers. Object names are collected and not
    // the displayed texts, so the expected list does not depend on wording or language.
    for (const WideBar::BarEntry &entry : page.form().actionsToolbar->entries())
        texts.append(entry.action ? entry.action->objectName() : QStringLiteral("|"));
    return texts;
}

// A game component of that release time, loaded.
Component::Ptr loadedComponent(PackProfile &profile, const QString &uid, const QString &version,
                               const QString &released)
{
    auto component = makeShared<Component>(&profile, uid);
    component->cachedVersion = version;
    auto meta = std::make_shared<Meta::Version>(uid, version);
    // The release time decides whether core mods are listed. The strings carry an explicit UTC
    // offset, so the resulting seconds are the same in whatever time zone the test runs.
    meta->setTime(QDateTime::fromString(released, Qt::ISODate).toSecsSinceEpoch());
    component->setMetaVersion(meta);
    // Marked as loaded with its version data attached, the component needs no resolving; the core
    // mods test checks that no update task was started.
    component->setLoaded(true);
    return component;
}

} // namespace

// One object serves every test and row, so init() has to reset the recording members while
// cleanup() destroys the page and what it stands on.
class ModFolderPageTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_env = std::make_unique<ProfileFixture>();
        QVERIFY2(m_env->error().isEmpty(), qPrintable(m_env->error()));
        // The keys are registered with both features switched on. Tests that turn one off do so on
        // this fixture's settings, which the next init() replaces.
        m_env->global().findOrRegister(QStringLiteral("ModDependenciesDisabled"), false);
        m_env->global().findOrRegister(QStringLiteral("ModMetadataDisabled"), false);
        m_env->global().findOrRegister(QStringLiteral("NumberOfConcurrentDownloads"), 6);
        m_modsDir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_modsDir->isValid());
        // These members survive from one row to the next. Without the reset, a test that expects
        // exactly one question would also count those of the test before it, and an old hook could
        // delete files in the new folder.
        m_script = ScriptedResourcePrompts();
        m_exported.clear();
        m_loaderDialogs = 0;
        m_whileAsking = {};
        m_env->global().findOrRegister(QStringLiteral("ModDownloadGeometry"), QString());
    }
    void cleanup()
    {
        // The page goes first because it holds raw pointers to the model and the instance, then
        // the model, which may point to the instance. The folder is removed last, when nothing is
        // left that reads from it.
        m_page.reset();
        m_model.reset();
        m_instance.reset();
        m_env.reset();
        m_modsDir.reset();
    }

    void barHoldsTheModActionsInOrder()
    {
        openPage();
        QCOMPARE(barLayout(*m_page),
                 (QStringList{"actionDownloadItem", "actionUpdateItem", "actionChangeVersion", "actionLockUpdates",
                              "actionUnlockUpdates", "actionAddItem", "|", "actionRemoveItem", "actionEnableItem",
                              "actionDisableItem", "|", "actionViewHomepage", "actionExportMetadata", "|",
                              "actionViewFolder", "actionViewConfigs"}));
        // Downloading needs no selection, so the action is enabled even on this empty folder.
        QVERIFY(m_page->form().actionDownloadItem->isEnabled());
        QCOMPARE(m_page->form().actionDownloadItem->text(), QStringLiteral("Download Mods"));
    }

    // A page shorter than the bar's buttons, as a small screen at a large scale gives, scrolls
    // the bar: none of its buttons goes into the bar's extension menu, each can be brought into
    // sight and they keep the bar's order. A taller page needs no scrolling.
    void barButtonsStayOnThePageWhateverItsHeight_data()
    {
        QTest::addColumn<double>("heightOfBar");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("half the bar's height") << 0.5 << true;
        QTest::newRow("twice the bar's height") << 2.0 << false;
    }
    void barButtonsStayOnThePageWhateverItsHeight()
    {
        QFETCH(double, heightOfBar);
        QFETCH(bool, scrolls);
        openPage();
        // The larger font makes the buttons taller, as a large display scale does. It is set
        // before the height is worked out, so that the factor applies to the bar's enlarged size.
        QFont font = m_page->font();
        font.setPointSizeF(font.pointSizeF() * 1.5);
        m_page->setFont(font);
        WideBar *bar = m_page->form().actionsToolbar;
        m_page->resize(700, int(bar->sizeHint().height() * heightOfBar));
        m_page->show();
        // Positions and visible regions mean something only once the window has been laid out and
        // exposed, so the checks below have to wait for it.
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));

        // This is the object name Qt gives the button that opens a toolbar's extension menu. The
        // button may exist while hidden; only a visible one would mean that actions were moved
        // into the menu.
        const auto *more = bar->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(!more || !more->isVisible());
        // A widget inside a scroll area is a child of the area's viewport, so the area itself is
        // two parents up.
        auto *area = qobject_cast<QScrollArea *>(bar->parentWidget() ? bar->parentWidget()->parentWidget() : nullptr);
        QVERIFY(area);
        // A scroll bar's maximum is zero when the content fits the viewport, which is expected for
        // the page twice the bar's height and not for the one at half of it.
        QCOMPARE(area->verticalScrollBar()->maximum() > 0, scrolls);
        // Starts below zero so that a first button at the very top, y 0, passes the strict
        // comparison. Every further button must lie lower than the one before, which proves both
        // the order and a single column.
        int previousTop = -1;
        for (const WideBar::BarEntry &entry : bar->entries()) {
            if (!entry.action || !entry.action->isVisible())
                continue;
            // The entry keeps the action placed in the bar apart from the one the page owns. The
            // button is found by the former, while the latter gives the name and the visibility.
            QWidget *button = bar->widgetForAction(entry.barAction);
            QVERIFY2(button && button->isVisible(), qPrintable(entry.action->objectName()));
            QVERIFY2(button->y() > previousTop, qPrintable(entry.action->objectName()));
            previousTop = button->y();
            // Scrolls with no margin, after which the visible part must equal the button's whole
            // rectangle; a button cut off by even one pixel fails.
            area->ensureWidgetVisible(button, 0, 0);
            QVERIFY2(button->visibleRegion().boundingRect() == button->rect(),
                     qPrintable(entry.action->objectName()));
        }
    }

    void verifyDependenciesFollowsTheSettingLive()
    {
        openPage();
        QAction *verify = m_page->form().actionVerifyItemDependencies;
        QVERIFY(m_page->updateMenu()->actions().contains(verify));
        QVERIFY(verify->isVisible());
        // The setting changes while the page is open, and the menu entry has to follow without a
        // new page. Resetting returns to the registered default, false, which brings the entry
        // back.
        m_env->global().setValue(QStringLiteral("ModDependenciesDisabled"), true);
        QVERIFY(!verify->isVisible());
        m_env->global().resetValue(QStringLiteral("ModDependenciesDisabled"));
        QVERIFY(verify->isVisible());
    }

    void removalAsksAboutDependents_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("files");
        // Cancel leaves the folder alone. Yes removes a.jar and disables its dependents, which
        // shows as a .disabled suffix on the file names; No removes a.jar and leaves the
        // dependents enabled.
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << QStringList{"a.jar", "b.jar", "c.jar"};
        QTest::newRow("disable them") << int(QMessageBox::Yes) << QStringList{"b.jar.disabled", "c.jar.disabled"};
        QTest::newRow("leave them") << int(QMessageBox::No) << QStringList{"b.jar", "c.jar"};
    }
    void removalAsksAboutDependents()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, files);
        writeMod("a.jar");
        writeMod("b.jar", {"a"});
        writeMod("c.jar", {"a"});
        openPage();
        // The count of dependents is filled in after the mods are read. Triggering the removal
        // before it reads 2 could find no dependents and skip the question.
        QTRY_COMPARE(m_model->index(0, ModFolderModel::RequiredByColumn).data().toString(), QStringLiteral("2"));
        selectFiles(*m_page, {"a.jar"});
        m_script.answer = QMessageBox::StandardButton(answer);
        m_page->form().actionRemoveItem->trigger();

        QCOMPARE(m_script.asked.size(), 1);
        const SettingsPrompts::Box &box = m_script.asked.first();
        QCOMPARE(box.title, QStringLiteral("Confirm Disable"));
        QVERIFY2(box.text.contains(QStringLiteral("required by 2 mods")), qPrintable(box.text));
        // Cancel is the default button, so that pressing Enter by reflex changes no file.
        QCOMPARE(box.defaultButton, QMessageBox::Cancel);
        QVERIFY(box.detailedText.contains(QStringLiteral("\n- b.jar (b mod)")));
        QVERIFY(box.detailedText.contains(QStringLiteral("\n- c.jar (c mod)")));
        QTRY_COMPARE(modFiles(), files);
    }

    void removalActsOnTheModsAskedAbout_data()
    {
        QTest::addColumn<QString>("goes"); // the file removed while the question is open
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("files");
        // Each row names a file that vanishes during the question. The expected files show that
        // the answer applies to the mods named in the question and not to whatever now stands in
        // their rows.
        QTest::newRow("a mod listed before, disable them")
            << "a.jar" << int(QMessageBox::Yes) << QStringList{"c.jar.disabled", "d.jar.disabled"};
        QTest::newRow("a mod listed before, leave them") << "a.jar" << int(QMessageBox::No) << QStringList{"c.jar", "d.jar"};
        QTest::newRow("a dependent") << "c.jar" << int(QMessageBox::Yes) << QStringList{"a.jar", "d.jar.disabled"};
        QTest::newRow("the chosen mod")
            << "b.jar" << int(QMessageBox::Yes) << QStringList{"a.jar", "c.jar.disabled", "d.jar.disabled"};
    }
    void removalActsOnTheModsAskedAbout()
    {
        QFETCH(QString, goes);
        QFETCH(int, answer);
        QFETCH(QStringList, files);
        writeMod("a.jar");
        writeMod("b.jar");
        writeMod("c.jar", {"b"});
        writeMod("d.jar", {"b"});
        openPage();
        QTRY_COMPARE(m_model->index(1, ModFolderModel::RequiredByColumn).data().toString(), QStringLiteral("2"));
        selectFiles(*m_page, {"b.jar"});
        // The files are listed as a, b, c, d in rows 0 to 3. When a.jar goes, b.jar moves from row
        // 1 to row 0 and c.jar takes row 1, so a page that remembered row numbers would remove
        // c.jar in place of b.jar.
        m_whileAsking = [&] {
            QVERIFY(QFile::remove(m_modsDir->filePath(goes)));
            QVERIFY(scan(*m_model));
        };
        m_script.answer = QMessageBox::StandardButton(answer);
        m_page->form().actionRemoveItem->trigger();

        QCOMPARE(m_script.asked.size(), 1);
        QTRY_COMPARE(modFiles(), files);
        // Only b.jar and its dependents were part of the question. If one of those is gone, the
        // user is told which; the disappearance of a.jar has no bearing on the answer and stays
        // unmentioned.
        const bool askedAboutIt = goes != QLatin1String("a.jar");
        QCOMPARE(m_script.informed.size(), askedAboutIt ? 1 : 0);
        if (askedAboutIt)
            QVERIFY2(m_script.informed.first().text.contains(goes), qPrintable(m_script.informed.first().text));
    }

    void removalWithoutDependentsAsksNothing()
    {
        writeMod("a.jar");
        writeMod("b.jar");
        openPage();
        // Neither mod requires the other, so the removal goes ahead without a question.
        selectFiles(*m_page, {"a.jar"});
        m_page->form().actionRemoveItem->trigger();
        QVERIFY(m_script.asked.isEmpty());
        QTRY_COMPARE(modFiles(), QStringList{"b.jar"});
    }

    // A removal or an update takes the selected row away: no other row stays marked with its
    // details shown while the actions, which need a selection, are off.
    void goneSelectionLeavesNoRowMarked_data()
    {
        QTest::addColumn<bool>("byThePage");
        QTest::newRow("removed by the page") << true;
        QTest::newRow("replaced by an update") << false;
    }

    void goneSelectionLeavesNoRowMarked()
    {
        QFETCH(bool, byThePage);
        writeMod("a.jar");
        writeMod("b.jar");
        writeMod("c.jar");
        openPage();
        QItemSelectionModel *selection = m_page->form().treeView->selectionModel();
        // The view shows the proxy's rows, whose order may differ from the model's. Each row is
        // mapped back to the model to read the file name, while the selection needs the proxy's
        // index.
        QModelIndex b;
        for (int row = 0; row < m_page->proxy()->rowCount(); ++row) {
            const QModelIndex index = m_page->proxy()->index(row, 0);
            if (m_model->resourceAtRow(m_page->proxy()->mapToSource(index).row()).fileinfo().fileName() == "b.jar")
                b = index;
        }
        QVERIFY(b.isValid());
        // Makes the row current as well as selected, as a click does. Both states are checked at
        // the end, since the details frame can follow one and the actions the other.
        selection->setCurrentIndex(b, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QVERIFY(!m_page->form().frame->isHidden());
        QVERIFY(m_page->form().actionRemoveItem->isEnabled());

        if (byThePage) {
            m_page->form().actionRemoveItem->trigger();
        } else {
            // A rename followed by a scan looks like an update to the model: the row of b.jar goes
            // and a row for b-2.0.jar comes. The count therefore stays at three, whereas a removal
            // leaves two.
            QVERIFY(QFile::rename(m_modsDir->filePath("b.jar"), m_modsDir->filePath("b-2.0.jar")));
            QVERIFY(scan(*m_model));
        }
        QTRY_VERIFY(!QFileInfo::exists(m_modsDir->filePath("b.jar")));
        QTRY_COMPARE(m_model->rowCount(), byThePage ? 2 : 3);
        QVERIFY(!selection->hasSelection());
        QVERIFY(!m_page->form().actionRemoveItem->isEnabled());
        // When the current row is removed, Qt's selection model makes a neighbouring row current
        // without selecting it. The page has to clear that too, or the frame would show the
        // neighbour's details.
        QVERIFY(!selection->currentIndex().isValid());
        QVERIFY(m_page->form().frame->isHidden());
    }

    // The view makes a row current when it gets the focus back without one (a dialog over the
    // window closed): that row showed its details, marked, while the actions were off.
    void focusComingBackMarksNoRow_data()
    {
        QTest::addColumn<bool>("selectedFirst");
        QTest::newRow("nothing selected yet") << false;
        QTest::newRow("selected mod replaced by an update") << true;
    }

    void focusComingBackMarksNoRow()
    {
        QFETCH(bool, selectedFirst);
        writeMod("a.jar");
        writeMod("b.jar");
        openPage();
        QItemSelectionModel *selection = m_page->form().treeView->selectionModel();
        if (selectedFirst) {
            selectFiles(*m_page, {"a.jar"});
            QVERIFY(m_page->form().actionRemoveItem->isEnabled());
            QVERIFY(QFile::rename(m_modsDir->filePath("a.jar"), m_modsDir->filePath("a-2.0.jar")));
            QVERIFY(scan(*m_model));
            // The loss of the selection is awaited first, so that the focus event meets a view
            // with no current row.
            QTRY_VERIFY(!selection->hasSelection());
        }
        // The event is made by hand with the reason Qt gives when a window becomes active again,
        // which spares the test a second window. sendEvent() delivers it before returning, so the
        // checks can follow directly.
        QFocusEvent focusBack(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(m_page->form().treeView, &focusBack);
        QVERIFY(!selection->currentIndex().isValid());
        QVERIFY(m_page->form().frame->isHidden());
        QVERIFY(!m_page->form().actionRemoveItem->isEnabled());
    }

    // The frame shows a mod's lines at once and its logo once read aside: no archive is opened
    // while the user waits. A logo that comes after the user moved on stays off the frame.
    void frameLogoIsReadAside_data()
    {
        QTest::addColumn<bool>("movedOn");
        QTest::newRow("still on the mod") << false;
        QTest::newRow("moved to a mod without a logo") << true;
    }

    void frameLogoIsReadAside()
    {
        QFETCH(bool, movedOn);
        QVERIFY(ModJars::make(m_modsDir->filePath("a.jar"),
                              {{"fabric.mod.json", ModJars::fabricJson("a", {}, "logo.png")},
                               {"logo.png", ModJars::png(16, 16)}}));
        writeMod("b.jar");
        openPage();
        // Attached after openPage() has seen every mod read, so changes reported during the first
        // read are not taken for the logo's arrival.
        QSignalSpy changes(m_model.get(), &ModFolderModel::dataChanged);
        QItemSelectionModel *selection = m_page->form().treeView->selectionModel();
        const auto *logo = m_page->form().frame->findChild<QLabel *>(QStringLiteral("iconLabel"));
        QVERIFY(logo);
        const auto select = [&](const QString &fileName) {
            for (int row = 0; row < m_page->proxy()->rowCount(); ++row) {
                const QModelIndex index = m_page->proxy()->index(row, 0);
                if (m_model->resourceAtRow(m_page->proxy()->mapToSource(index).row()).fileinfo().fileName() == fileName)
                    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            }
        };

        select(QStringLiteral("a.jar"));
        QVERIFY(!m_page->form().frame->isHidden());
        // No event loop has run since the selection, so a logo present here would mean the archive
        // was opened while the user waited.
        QVERIFY(logo->pixmap().isNull());
        if (movedOn)
            select(QStringLiteral("b.jar"));
        // The third argument of dataChanged is the list of changed roles. Looking for the
        // decoration role tells the logo's arrival from other changes to the row.
        const auto logoRead = [&changes] {
            return std::any_of(changes.cbegin(), changes.cend(), [](const QList<QVariant> &change) {
                return change.at(2).value<QList<int>>().contains(Qt::DecorationRole);
            });
        };
        // Waiting for the logo matters most in the row that moved on: checked earlier, the frame
        // would be empty merely because nothing had been read yet.
        QTRY_VERIFY(logoRead());
        QCOMPARE(logo->pixmap().isNull(), movedOn);
        QCOMPARE(logo->isHidden(), movedOn);
    }

    void coreModsListedForOldForgeOnly_data()
    {
        QTest::addColumn<QString>("loader");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("released");
        QTest::addColumn<bool>("listed");
        const QString forge = QStringLiteral("net.minecraftforge");
        // The rows vary one condition at a time: an old game with Forge is listed, while a later
        // game with Forge or an old game with another loader is not. The last row lies just past
        // the limit, so a comparison off by a day or by the version number alone would show.
        QTest::newRow("Forge on 1.5.2") << forge << "1.5.2" << "2013-05-02T10:00:00+00:00" << true;
        QTest::newRow("Forge on 1.6.4") << forge << "1.6.4" << "2013-09-19T15:52:37+00:00" << false;
        QTest::newRow("Fabric on 1.5.2") << "net.fabricmc.fabric-loader" << "1.5.2" << "2013-05-02T10:00:00+00:00"
                                         << false;
        QTest::newRow("Forge a second after the cut") << forge << "1.6" << "2013-06-25T13:08:57+00:00" << false;
    }
    void coreModsListedForOldForgeOnly()
    {
        QFETCH(QString, loader);
        QFETCH(QString, version);
        QFETCH(QString, released);
        QFETCH(bool, listed);
        m_instance = m_env->openInstance();
        PackProfile &profile = *m_instance->packProfile();
        QVERIFY(profile.pushComponent(loadedComponent(profile, QStringLiteral("net.minecraft"), version, released)));
        // The loader carries nothing but its uid, which is enough for the page to decide; its
        // version plays no part.
        QVERIFY(profile.pushComponent(makeShared<Component>(&profile, loader)));
        m_model = std::make_unique<ModFolderModel>(QDir(m_modsDir->path()), m_instance.get(), true, true);
        CoreModFolderPage page(m_instance.get(), m_model.get());
        QCOMPARE(page.shouldDisplay(), listed);
        // The game's version is known: nothing is resolved again for the page.
        QVERIFY(!profile.currentUpdateTask());
    }

    void nilModsListedWhileTheirFolderExists()
    {
        const QString folder = m_modsDir->filePath(QStringLiteral("nilmods"));
        // The model is built over a folder that does not exist yet. The same page object answers
        // differently once the folder is there, so the answer cannot be fixed at construction.
        m_model = std::make_unique<ModFolderModel>(QDir(folder), nullptr, false, false);
        NilModFolderPage page(nullptr, m_model.get());
        QVERIFY(!page.shouldDisplay());
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(page.shouldDisplay());
    }

    void missingLoaderIsOfferedBeforeDownloads_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("declined") << int(QMessageBox::No) << 0 << QStringList();
        QTest::newRow("installed nothing") << int(QMessageBox::Yes) << 1 << QStringList{"Error"};
    }
    void missingLoaderIsOfferedBeforeDownloads()
    {
        QFETCH(int, answer);
        QFETCH(int, dialogs);
        QFETCH(QStringList, boxes);
        m_instance = m_env->openInstance();
        m_model = std::make_unique<ModFolderModel>(QDir(m_modsDir->path()), m_instance.get(), true, true);
        // Built here and not through openPage(), which passes no instance: the question about a
        // missing loader needs an instance with a profile.
        m_page = std::make_unique<ModFolderPage>(m_instance.get(), m_model.get());
        script();
        m_script.answer = QMessageBox::StandardButton(answer);
        m_page->downloadMods();
        QCOMPARE(m_script.asked.size(), 1);
        QCOMPARE(m_script.asked.first().title, QStringLiteral("Missing Mod Loader"));
        QCOMPARE(m_loaderDialogs, dialogs);
        QStringList informed;
        for (const auto &box : m_script.informed)
            informed.append(box.title);
        QCOMPARE(informed, boxes);
    }

    void downloadDialogEndsInDownloadsOrSaysNothingCame_data()
    {
        QTest::addColumn<bool>("dialogGone");
        QTest::newRow("accepted") << false;
        QTest::newRow("dialog gone first") << true;
    }
    void downloadDialogEndsInDownloadsOrSaysNothingCame()
    {
        QFETCH(bool, dialogGone);
        openPage();
        m_page->form().actionDownloadItem->trigger();
        // The scripted opener only stores the pointer, so trigger() returns with the dialog still
        // alive and the test decides how it ends.
        QVERIFY(m_openedDialog);
        if (dialogGone) {
            // The dialog is destroyed before its result is handled, and the handler is called
            // directly with Accepted. With nothing left to take downloads from, the page runs no
            // task and tells the user so.
            delete m_openedDialog;
            m_page->downloadDialogFinished(QDialog::Accepted);
        } else {
            m_openedDialog->accept();
        }
        QCOMPARE(m_script.ranTasks.size(), dialogGone ? 0 : 1);
        QCOMPARE(m_script.informed.size(), dialogGone ? 1 : 0);
        if (dialogGone)
            QVERIFY(m_script.informed.first().text.contains(QStringLiteral("Nothing was downloaded")));
        // After a normal end the dialog is still there for a moment and is deleted through the
        // event loop. The QPointer turning null shows that it does not pile up behind the page.
        QTRY_VERIFY(!m_openedDialog);
    }

    void updatesRefusedWithoutMetadata()
    {
        writeMod("a.jar");
        openPage();
        // Set after the page is open, so the refusal has to come from reading the setting at the
        // moment of the click.
        m_env->global().setValue(QStringLiteral("ModMetadataDisabled"), true);
        // The update check is reached as the second entry of the update menu; putting another
        // entry before it means changing this index in the other update tests too.
        m_page->updateMenu()->actions().at(1)->trigger();
        QCOMPARE(m_script.asked.size(), 1);
        QCOMPARE(m_script.asked.first().title, QStringLiteral("Error"));
        QCOMPARE(m_script.asked.first().text, QStringLiteral("Mod updates are unavailable when metadata is disabled!"));
        QVERIFY(m_script.ranTasks.isEmpty());
    }

    void updateCheckWithNothingToUpdateSaysSo()
    {
        // The page hears the dialog's end by signal, even when the check ends at once.
        openPage();
        m_page->updateMenu()->actions().at(1)->trigger();
        QTRY_COMPARE(m_script.asked.size(), 1);
        QCOMPARE(m_script.asked.first().title, QStringLiteral("Update checker"));
        QCOMPARE(m_script.asked.first().text, QStringLiteral("All mods are up-to-date! :)"));
        // The dialog checks first and is opened only when it has something to offer. Here the
        // folder is empty, so the user sees the message box alone.
        QVERIFY(!m_openedDialog);
        QVERIFY(m_script.ranTasks.isEmpty());
    }

    // A check that asked about none of the mods must not call them up to date, and names the
    // mods it could not check; a long list names the first ten and counts the rest.
    void updateCheckNamesTheModsNotChecked_data()
    {
        QTest::addColumn<int>("lockedMods");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QStringList>("named");
        QTest::addColumn<QString>("counted");
        QTest::newRow("one locked mod") << 1 << "1 of 1 could not be checked" << QStringList{"m01 mod"} << "";
        QTest::newRow("two locked mods") << 2 << "2 of 2 could not be checked" << QStringList{"m01 mod", "m02 mod"}
                                         << "";
        // With twelve mods the first ten are listed, m01 to m10, and 12 - 10 = 2 are counted. That
        // is why m10 must appear and m11 must not.
        QTest::newRow("twelve locked mods") << 12 << "12 of 12 could not be checked"
                                            << QStringList{"m01 mod", "m10 mod"} << "and 2 more";
    }

    void updateCheckNamesTheModsNotChecked()
    {
        QFETCH(int, lockedMods);
        QFETCH(QString, said);
        QFETCH(QStringList, named);
        QFETCH(QString, counted);
        for (int i = 1; i <= lockedMods; ++i) {
            // Padding to two digits gives m01 to m12, whose alphabetical order is also the numeric
            // one. Without it m10 would sort before m2 and the ten names listed would be others.
            const QString id = QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0'));
            writeMod(id + ".jar");
            Packwiz::V1::Mod record;
            record.slug = id;
            record.name = "Mod " + id;
            record.filename = id + ".jar";
            record.mode = QStringLiteral("url");
            record.url = "https://cdn.example.org/" + id + ".jar";
            record.hashFormat = QStringLiteral("sha1");
            record.hash = QStringLiteral("0000000000000000000000000000000000000000");
            record.projectId = "project-" + id;
            record.fileId = "file-" + id;
            // The lock is what keeps the mod out of the check, so nothing has to be asked of the
            // network.
            record.updateLock = true;
            // The record goes into the .index folder below the mods before the page is opened, so
            // the scan finds the jar and its metadata together.
            QVERIFY(Packwiz::V1::storeMetadata(QDir(m_modsDir->filePath(QStringLiteral(".index"))), record));
        }
        openPage();
        m_page->updateMenu()->actions().at(1)->trigger();
        QTRY_COMPARE(m_script.asked.size(), 1);
        QCOMPARE(m_script.asked.first().title, QStringLiteral("Update checker"));
        const QString text = m_script.asked.first().text;
        QVERIFY2(text.contains(said), qPrintable(text));
        // The message uses the name from the jar, such as m01 mod, and not the record's name, Mod
        // m01. The two are spelt differently, so the check tells them apart.
        for (const QString &name : named)
            QVERIFY2(text.contains("- " + name), qPrintable(text));
        QVERIFY(!text.contains("m11 mod"));
        if (!counted.isEmpty())
            QVERIFY2(text.endsWith(counted), qPrintable(text));
        QVERIFY(m_script.ranTasks.isEmpty());
    }

    void versionChangeRefusedWithoutItsPlatformsPage()
    {
        // Without a CurseForge key the dialog has no CurseForge page: the page says so instead of
        // opening a dialog that would look the CurseForge id up elsewhere.
        writeMod("a.jar");
        Packwiz::V1::Mod record;
        record.slug = QStringLiteral("a");
        record.name = QStringLiteral("Mod A");
        record.filename = QStringLiteral("a.jar");
        record.mode = QStringLiteral("metadata:curseforge");
        record.hashFormat = QStringLiteral("sha1");
        record.hash = QStringLiteral("0000000000000000000000000000000000000000");
        record.provider = ModPlatform::ResourceProvider::FLAME;
        record.fileId = 2;
        record.projectId = 1;
        QVERIFY(Packwiz::V1::storeMetadata(QDir(m_modsDir->filePath(QStringLiteral(".index"))), record));
        openPage();
        selectFiles(*m_page, {"a.jar"});
        // The action is offered for this mod as usual; the refusal comes only when it is
        // triggered, as a message naming the mod and without a dialog.
        QVERIFY(m_page->form().actionChangeVersion->isEnabled());
        m_page->form().actionChangeVersion->trigger();
        QVERIFY(!m_openedDialog);
        QCOMPARE(m_script.informed.size(), 1);
        QVERIFY2(m_script.informed.first().text.contains(QStringLiteral("Mod A")),
                 qPrintable(m_script.informed.first().text));
    }

    void exportListsModsByName()
    {
        writeMod("zeta.jar");
        writeMod("alpha.jar");
        writeMod("mid.jar");
        openPage();
        // With nothing selected the export takes every mod; with a selection only those. The files
        // are written and later selected out of alphabetical order, so the sorted result has to
        // come from the page.
        m_page->form().actionExportMetadata->trigger();
        QCOMPARE(m_exported, (QStringList{"alpha mod", "mid mod", "zeta mod"}));
        selectFiles(*m_page, {"zeta.jar", "alpha.jar"});
        m_page->form().actionExportMetadata->trigger();
        QCOMPARE(m_exported, (QStringList{"alpha mod", "zeta mod"}));
    }

private:
    void writeMod(const QString &fileName, const QStringList &requires_ = {})
    {
        // The mod's id is the file name up to its first dot, so a.jar has the id a. Other jars
        // name that id in their requirements, which is how dependents are set up. The trailing
        // underscore of the parameter avoids the C++20 keyword.
        const QString id = fileName.section(QLatin1Char('.'), 0, 0);
        QVERIFY(ModJars::make(m_modsDir->filePath(fileName), {{"fabric.mod.json", ModJars::fabricJson(id, requires_)}}));
    }
    QStringList modFiles() const
    {
        // Sorting by name makes the list comparable with the expected one, and restricting it to
        // files leaves the .index folder out.
        QStringList files = QDir(m_modsDir->path()).entryList(QDir::Files, QDir::Name);
        return files;
    }
    // Must run after the page is created and before an action is triggered, or the page would
    // still use its real prompts and dialogs.
    void script()
    {
        ExternalResourcesPage::Prompts prompts = m_script.prompts();
        // The hook runs before the scripted answer is given, so the folder changes while the page
        // is still waiting. The original function is captured by copy because the local it comes
        // from is about to be overwritten.
        prompts.ask = [this, ask = prompts.ask](QWidget *parent, const SettingsPrompts::Box &box) {
            if (m_whileAsking)
                m_whileAsking();
            return ask(parent, box);
        };
        m_page->setPrompts(prompts);
        ModFolderPage::Dialogs dialogs;
        dialogs.installLoader = [this](PackProfile *, QWidget *) {
            ++m_loaderDialogs;
            return true;
        };
        // Cleared on each export, so the list holds the names of the latest one only, in the order
        // the page handed them over.
        dialogs.exportList = [this](QWidget *, const QString &, const QList<Mod *> &mods) {
            m_exported.clear();
            for (const Mod *mod : mods)
                m_exported.append(mod->displayName());
        };
        dialogs.makeDownloadDialog = [](QWidget *parent, ModFolderModel *mods, MinecraftInstance *instance,
                                        bool versionChange) {
            return new ResourceDownload::ResourceDownloadDialog(parent, mods, instance, QStringLiteral("mods"),
                                                                QStringLiteral("ModDownloadGeometry"),
                                                                versionChange);
        };
        // The update dialog is the real one, so the tests see the messages of an actual check;
        // only its opening is intercepted below.
        dialogs.makeUpdateDialog = ModFolderPage::Dialogs::desktop().makeUpdateDialog;
        dialogs.openDialog = [this](QDialog *dialog) { m_openedDialog = dialog; };
        m_page->setDialogs(dialogs);
    }
    // The page over the mods folder, every mod read.
    void openPage()
    {
        // No instance is given, so tests that depend on a profile build their own page.
        m_model = std::make_unique<ModFolderModel>(QDir(m_modsDir->path()), nullptr, true, true);
        m_page = std::make_unique<ModFolderPage>(nullptr, m_model.get());
        script();
        QVERIFY(scan(*m_model));
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const Resource &resource = m_model->resourceAtRow(row);
            // Mods are read in the background and the results arrive through the event loop, which
            // QTRY_VERIFY keeps running. Selecting or removing earlier could act on mods whose
            // names and requirements are not known yet.
            QTRY_VERIFY(!resource.isResolving());
        }
    }

    // Declared from the base upwards: members are destroyed in reverse, so the page still goes
    // before the model and the model before the instance and the folder if cleanup() has not reset
    // them.
    std::unique_ptr<ProfileFixture> m_env;
    std::unique_ptr<QTemporaryDir> m_modsDir;
    std::unique_ptr<MinecraftInstance> m_instance;
    std::unique_ptr<ModFolderModel> m_model;
    std::unique_ptr<ModFolderPage> m_page;
    ScriptedResourcePrompts m_script;
    QStringList m_exported;
    int m_loaderDialogs = 0;
    // Becomes null by itself when the dialog is deleted, so tests can check for its end without
    // holding a stale pointer.
    QPointer<QDialog> m_openedDialog;
    // Runs while a question is open, as the folder may change then.
    std::function<void()> m_whileAsking;
};

QTEST_MAIN(ModFolderPageTest)

#include "ModFolderPageTest.moc"
