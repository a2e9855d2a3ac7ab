/*
 * Checks the new-instance dialog from the outside: how page offers, typed text, icons, groups and
 * folders end up in what it reports. A page offers a name and a task; the offer fills the name
 * field, turns OK on and stays in the dialog until extractTask() takes it out. Each test builds a
 * NewInstanceBench first and the dialog after it, so the dialog is destroyed before the services
 * it uses. Modal windows are answered by a timer or found among the top-level widgets.
 */
#include "ui/dialogs/instance/NewInstanceDialog.h"

#include "core/files/FileSystem.h"
#include "minecraft/instances/tasks/InstanceTask.h"
#include "tests/common/TestFiles.h"
#include "tests/ui/dialogs/NewInstanceBench.h"
#include "ui/dialogs/instance/IconPickerDialog.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/modplatform/ImportPage.h"
#include "ui/pages/modplatform/ModpackProviderBasePage.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

// A task a stub page offers; it is never run.
class OfferedTask : public InstanceTask {
protected:
    // Succeeds at once if started; the tests just need a task object whose identity they can
    // compare.
    void executeTask() override { emitSucceeded(); }
};

shared_qobject_ptr<InstanceTask> offered()
{
    return makeShared<OfferedTask>();
}

// Finds a visible message box by its exact title, or gives nullptr. Hidden boxes are passed over
// because topLevelWidgets() lists windows that are not on screen too. Callers can poll it while a
// box is still on its way.
QMessageBox *openBoxTitled(const QString &title)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible() && box->windowTitle() == title)
            return box;
    }
    return nullptr;
}

} // namespace

class NewInstanceDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Until the name is edited, each offer replaces it: "Alpha", then "Gamma". Once the field
    // holds "Mine", the offer "Beta" leaves it alone but is still remembered as the suggestion.
    void offersFillTheNameUntilTheUserTypes()
    {
        NewInstanceBench bench;
        QVERIFY(bench.setUp());
        NewInstanceDialog dialog(bench.services(), QString());
        auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("instNameTextBox"));
        QVERIFY(!NewInstanceBench::okButton(dialog)->isEnabled());

        dialog.offerTask(QStringLiteral("Alpha"), offered());
        QCOMPARE(name->text(), QStringLiteral("Alpha"));
        dialog.offerTask(QStringLiteral("Gamma"), offered());
        QCOMPARE(name->text(), QStringLiteral("Gamma"));
        QVERIFY(NewInstanceBench::okButton(dialog)->isEnabled());

        name->setText(QStringLiteral("Mine"));
        dialog.offerTask(QStringLiteral("Beta"), offered());
        QCOMPARE(name->text(), QStringLiteral("Mine"));
        QCOMPARE(dialog.instName(), QStringLiteral("Mine"));

        // An empty field falls back to the page's name, which still allows OK.
        name->clear();
        QVERIFY(NewInstanceBench::okButton(dialog)->isEnabled());
        // instName() gives the name to use, here the suggestion, while enteredName() tells what is
        // really in the field and so stays empty.
        QCOMPARE(dialog.instName(), QStringLiteral("Beta"));
        QCOMPARE(dialog.enteredName(), QString());
        QCOMPARE(dialog.suggestedName(), QStringLiteral("Beta"));
    }

    void focusAfterAnOfferSelectsTheName()
    {
        NewInstanceBench bench;
        QVERIFY(bench.setUp());
        NewInstanceDialog dialog(bench.services(), QString());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("instNameTextBox"));
        dialog.offerTask(QStringLiteral("1.20.1 Fabric"), offered());
        // A mouse click is the telling case: QLineEdit selects its text by itself when focus comes
        // by Tab, but not by mouse, so the selection has to come from the dialog. With the name
        // selected, typing replaces it.
        name->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(name->selectedText(), QStringLiteral("1.20.1 Fabric"));
    }

    void withdrawnOfferDisablesOk()
    {
        NewInstanceBench bench;
        QVERIFY(bench.setUp());
        NewInstanceDialog dialog(bench.services(), QString());
        dialog.offerTaskWithVersion(QStringLiteral("Pack"), QStringLiteral("1.2"), offered());
        QCOMPARE(dialog.suggestedVersion(), QStringLiteral("1.2"));
        QVERIFY(NewInstanceBench::okButton(dialog)->isEnabled());
        // An offer without a task withdraws the one before it. The version has to go as well, or
        // "1.2" would stick to whatever is offered next.
        dialog.offerTask(QString(), nullptr);
        QVERIFY(!NewInstanceBench::okButton(dialog)->isEnabled());
        QCOMPARE(dialog.suggestedVersion(), QString());
        QVERIFY(!dialog.extractTask());
    }

    void extractedTaskLeavesTheDialog()
    {
        NewInstanceBench bench;
        QVERIFY(bench.setUp());
        NewInstanceDialog dialog(bench.services(), QString());
        const auto task = offered();
        dialog.offerTask(QStringLiteral("A"), task);
        // The dialog gives up the very task it was offered, not a copy. The second call finds
        // nothing, so one offer cannot be started twice.
        QCOMPARE(dialog.extractTask().get(), task.get());
        QVERIFY(!dialog.extractTask());
    }

    void groupChoice_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("no group") << QString() << 0 << QStringList{QString(), "Modded"};
        QTest::newRow("known group") << "Modded" << 1 << QStringList{QString(), "Modded"};
        // The empty entry for no group stays first, and a group that no instance has yet goes
        // right after it, before the known ones. A known group is selected where it stands and is
        // not listed twice.
        QTest::newRow("new group comes second") << "Zeta" << 1 << QStringList{QString(), "Zeta", "Modded"};
    }

    void groupChoice()
    {
        QFETCH(QString, initial);
        QFETCH(int, index);
        QFETCH(QStringList, entries);
        NewInstanceBench bench;
        QVERIFY(bench.setUp());
        QVERIFY(TestFiles::write(bench.path("instances/one/instance.cfg"), "[General]\nname=one\n"));
        // setUp() read the folder before "one" existed, so the list must read it again before the
        // instance can be put into a group.
        bench.instances->reloadInstances();
        bench.instances->assignGroup(QStringLiteral("one"), QStringLiteral("Modded"));

        NewInstanceDialog dialog(bench.services(), initial);
        auto *groups = dialog.findChild<QComboBox *>(QStringLiteral("groupBox"));
        QStringList shown;
        for (int row = 0; row < groups->count(); ++row)
            shown << groups->itemText(row);
        QCOMPARE(shown, entries);
        QCOMPARE(groups->currentIndex(), index);
        QCOMPARE(dialog.instGroup(), initial);
    }

    void vanishedLocationKeepsTheDialogOpen()
    {
        NewInstanceBench bench;
        QVERIFY(bench.setUp());
        const QString extra = bench.path(QStringLiteral("more"));
        QVERIFY(QDir().mkpath(extra));
        bench.profile.global().setValue(QStringLiteral("AdditionalInstanceDirs"), QStringList{extra});
        // Taken while the folder still exists, since canonicalFilePath() gives an empty string for
        // a missing one. The dialog reports resolved paths, so a plain path could differ where the
        // temporary folder lies behind a symbolic link.
        const QString canonical = QFileInfo(extra).canonicalFilePath();
        bench.profile.global().setValue(QStringLiteral("LastUsedInstDirForNewInstance"), canonical);

        NewInstanceDialog dialog(bench.services(), QString());
        QCOMPARE(dialog.instDir(), canonical);
        dialog.offerTask(QStringLiteral("A"), offered());
        // The folder goes after the dialog has chosen it and before OK, so the dialog has to
        // notice at the moment of accepting.
        QVERIFY(QDir(extra).removeRecursively());
        dialog.show();
        NewInstanceBench::okButton(dialog)->click();

        QMessageBox *box = nullptr;
        // The click above has returned although the box is open, so the warning does not block.
        // The extra parentheses mark the assignment inside the condition as intended.
        QTRY_VERIFY((box = openBoxTitled(QStringLiteral("Directory unavailable"))));
        QCOMPARE(box->text(),
                 QStringLiteral("The instance directory \"%1\" is no longer accessible. Please choose "
                                "another location.")
                     .arg(canonical));
        QVERIFY(dialog.isVisible());
        // Rejected is also the result of a QDialog that has not ended, so together with the
        // visible window this shows that OK was not carried out.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        box->accept();
        // The gone folder is no longer offered; the default one is chosen.
        QTRY_COMPARE(dialog.instDir(),
                     QFileInfo(bench.path(QStringLiteral("instances"))).canonicalFilePath());
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.instName(), QStringLiteral("A"));
    }

    void suggestedIconFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("iconFiles");
        // The icon key is the file name without its ending: "modrinth_pack.png" gives
        // "modrinth_pack".
        QTest::newRow("imported on accept")
            << "modrinth_pack.png" << true << "modrinth_pack" << QStringList{"modrinth_pack.png"};
        QTest::newRow("nothing on cancel") << "modrinth_pack.png" << false << "default" << QStringList{};
        // A suggested name must be a plain file name. One with a path part is dropped: the dialog
        // is still accepted, but the key stays "default" and no file is written.
        QTest::newRow("parent folder") << "../evil.png" << true << "default" << QStringList{};
        QTest::newRow("sub folder") << "sub/evil.png" << true << "default" << QStringList{};
        QTest::newRow("backslash") << "..\\evil.png" << true << "default" << QStringList{};
        QTest::newRow("dot dot") << ".." << true << "default" << QStringList{};
    }

    void suggestedIconFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, accept);
        QFETCH(QString, key);
        QFETCH(QStringList, iconFiles);
        NewInstanceBench bench;
        QVERIFY(bench.setUp());
        const QString logo = bench.path(QStringLiteral("logo.png"));
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(logo));

        NewInstanceDialog dialog(bench.services(), QString());
        dialog.offerTask(QStringLiteral("Pack"), offered());
        dialog.applySuggestedIconFile(logo, name);
        // Suggesting an icon must not touch the icons folder yet. The import waits for accept(),
        // so a cancelled dialog leaves nothing behind.
        QVERIFY2(QDir(bench.path(QStringLiteral("icons"))).isEmpty(), "imported before the dialog ended");
        if (accept)
            dialog.accept();
        else
            dialog.reject();
        QCOMPARE(dialog.result(), int(accept ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(dialog.iconKey(), key);
        QCOMPARE(QDir(bench.path(QStringLiteral("icons"))).entryList(QDir::Files), iconFiles);
        // "../evil.png" seen from the icons folder would land right here in the data folder, so
        // this looks one level up for a stray file.
        QCOMPARE(QDir(bench.profileFolder).entryList({QStringLiteral("evil*")}), QStringList{});
    }

    void iconButtonOpensThePicker_data()
    {
        QTest::addColumn<QString>("logo"); // a pack logo offered first; empty: none
        QTest::addColumn<QString>("pick"); // the icon double-clicked; empty: the picker is cancelled
        QTest::addColumn<QString>("key");
        QTest::newRow("picked icon") << ""
                                     << "castle"
                                     << "castle";
        QTest::newRow("picked over a logo") << "modrinth_sky.png"
                                            << "castle"
                                            << "castle";
        QTest::newRow("logo taken in when the picker opens") << "modrinth_sky.png"
                                                             << ""
                                                             << "modrinth_sky";
    }

    void iconButtonOpensThePicker()
    {
        QFETCH(QString, logo);
        QFETCH(QString, pick);
        QFETCH(QString, key);
        NewInstanceBench bench;
        QVERIFY(bench.setUp());
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(bench.path(QStringLiteral("icons/castle.png"))));
        QVERIFY(image.save(bench.path(QStringLiteral("logo.png"))));
        // Tells the icon list about castle.png directly instead of waiting for a file system
        // notification, which could come after the picker has opened.
        bench.icons->directoryChanged(bench.path(QStringLiteral("icons")));

        NewInstanceDialog dialog(bench.services(), QString());
        dialog.offerTask(QStringLiteral("Pack"), offered());
        if (!logo.isEmpty())
            dialog.applySuggestedIconFile(bench.path(QStringLiteral("logo.png")), logo);
        // Queued before the click because on_iconButton_clicked() does not return until the picker
        // is closed. The timer fires inside the picker's own event loop and acts as the user
        // there.
        QTimer::singleShot(0, &dialog, [&pick] {
            auto *picker = qobject_cast<IconPickerDialog *>(QApplication::activeModalWidget());
            if (!picker)
                return;
            const QAbstractItemModel *model = picker->iconView()->model();
            for (int row = 0; row < model->rowCount(); ++row) {
                // The model keeps the icon key under Qt::UserRole. An empty pick matches no row,
                // so the loop runs out and the picker is cancelled; an icon that is not listed
                // ends the same way and fails the key check instead of hanging.
                if (!pick.isEmpty() && model->index(row, 0).data(Qt::UserRole).toString() == pick) {
                    picker->activated(model->index(row, 0));
                    return;
                }
            }
            picker->reject();
        });
        dialog.on_iconButton_clicked();
        QCOMPARE(dialog.iconKey(), key);
        // Opening the picker imports the suggested logo, whatever is picked afterwards. With
        // "castle" picked the logo file is there but not chosen; with the picker cancelled it
        // becomes the icon.
        if (!logo.isEmpty())
            QVERIFY2(QFileInfo::exists(bench.path(QStringLiteral("icons/") + logo)),
                     "the logo was not taken in");
    }

    void curseForgePageNeedsAKey_data()
    {
        QTest::addColumn<int>("capabilities");
        QTest::addColumn<bool>("present");
        QTest::newRow("no key") << 0 << false;
        QTest::newRow("key") << int(AppServices::SupportsFlame) << true;
    }

    void curseForgePageNeedsAKey()
    {
        QFETCH(int, capabilities);
        QFETCH(bool, present);
        NewInstanceBench bench;
        QVERIFY(bench.setUp());
        // Set before the dialog is built, so the pages it creates already follow the flag.
        bench.profile.meta().services().capabilityFlags = capabilities;
        NewInstanceDialog dialog(bench.services(), QString());
        // getPage() gives null for an id that has no page, which is how the missing page shows.
        QCOMPARE(dialog.container()->getPage(QStringLiteral("flame")) != nullptr, present);
        for (const char *id :
             {"vanilla", "import", "atl", "ftb", "legacy_ftb", "import_ftb", "modrinth", "technic"})
            QVERIFY2(dialog.container()->getPage(QString::fromLatin1(id)), id);
        // Only the pages that can make something are listed; the custom page opens first.
        QCOMPARE(dialog.container()->selectedPage()->id(), QStringLiteral("vanilla"));
    }

    void searchTermSkipsPagesThatAreNoBrowsers()
    {
        NewInstanceBench bench;
        QVERIFY(bench.setUp());
        NewInstanceDialog dialog(bench.services(), QString());
        PageContainer *pages = dialog.container();
        auto *modrinth = dynamic_cast<ModpackProviderBasePage *>(pages->getPage(QStringLiteral("modrinth")));
        auto *technic = dynamic_cast<ModpackProviderBasePage *>(pages->getPage(QStringLiteral("technic")));
        QVERIFY(modrinth && technic);
        modrinth->setSearchTerm(QStringLiteral("sky"));
        // The page switches are reported by hand as previous page and new page. Going from
        // modrinth to vanilla and then to technic puts a page without a search field in between,
        // so the dialog has to remember "sky" itself; copying from the previous page would lose
        // it.
        dialog.selectedPageChanged(modrinth, pages->getPage(QStringLiteral("vanilla")));
        dialog.selectedPageChanged(pages->getPage(QStringLiteral("vanilla")), technic);
        QCOMPARE(technic->searchTerm(), QStringLiteral("sky"));
    }

    // With "pack_id" the link opens the Modrinth page (tested with the page).
    void modrinthLinkWithoutPackIdGoesToImport()
    {
        NewInstanceBench bench;
        QVERIFY(bench.setUp());
        const QString link = QStringLiteral("modrinth://modpack/abc");
        NewInstanceDialog dialog(bench.services(), QString(), link, {});
        QCOMPARE(dialog.container()->selectedPage()->id(), QStringLiteral("import"));
        // The whole link goes into the address field unchanged, not just the part after the
        // scheme.
        QCOMPARE(dialog.importPage()->addressEdit()->text(), link);
    }
};

QTEST_MAIN(NewInstanceDialogTest)
#include "NewInstanceDialogTest.moc"
