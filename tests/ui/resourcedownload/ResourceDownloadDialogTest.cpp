/*
 * Drives the download dialog the way a user would: opening it for a resource kind, picking
 * versions on a page, confirming, reviewing and closing. Each test sets up its own
 * DownloadDialogBench, adds projects to its fake platform, opens the dialog and then compares the
 * picks, written as project@version. Pressing OK starts a dependency check, which leads to the
 * review and from there to an accepted or rejected dialog. Much of this runs through the event
 * loop, so the tests poll with QTRY macros before they look at a result.
 */
#include "tests/ui/resourcedownload/DownloadDialogBench.h"

#include "minecraft/modindex/Packwiz.h"
#include "ui/dialogs/ProgressDialog.h"
#include "ui/pages/PageContainer.h"
#include "ui/resourcedownload/ReviewMessageBox.h"
#include "ui/WindowSettings.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>

using ResourceDownload::ResourceDownloadDialog;

namespace {

using Factory = DownloadDialogBench::Factory;

// The kind is the same text that ends the dialog's title, and factoryOf branches on the same
// strings. The two must stay in step, or a dialog would be opened on another kind's folder. Any
// other text, such as "mods", falls through to the mods folder.
ResourceFolderModel *folderOf(MinecraftInstance &instance, const QString &kind)
{
    if (kind == QLatin1String("resource packs"))
        return instance.resourcePacksModel();
    if (kind == QLatin1String("texture packs"))
        return instance.texturePacksModel();
    if (kind == QLatin1String("shader packs"))
        return instance.shaderPacksModel();
    if (kind == QLatin1String("data packs"))
        return instance.dataPacksModel();
    return instance.modsModel();
}

// Counterpart of folderOf, with the same fallback: a misspelt kind quietly gives the mod dialog,
// so a new kind has to be added in both functions.
Factory factoryOf(const QString &kind)
{
    if (kind == QLatin1String("resource packs"))
        return &ResourceDownload::createResourcePackDownloadDialog;
    if (kind == QLatin1String("texture packs"))
        return &ResourceDownload::createTexturePackDownloadDialog;
    if (kind == QLatin1String("shader packs"))
        return &ResourceDownload::createShaderPackDownloadDialog;
    if (kind == QLatin1String("data packs"))
        return &ResourceDownload::createDataPackDownloadDialog;
    return &ResourceDownload::createModDownloadDialog;
}

// The review's resource row of that key.
QTreeWidgetItem *reviewRow(ReviewMessageBox *review, const QString &key)
{
    // The resource rows are children of the tree's first top-level item. A missing tree or an
    // empty one leaves root null, which ends the loop at once and returns null. Rows are matched
    // by key because two projects may show the same name.
    auto *tree = review->findChild<QTreeWidget *>();
    QTreeWidgetItem *root = tree ? tree->topLevelItem(0) : nullptr;
    for (int i = 0; root && i < root->childCount(); ++i) {
        if (root->child(i)->data(0, ReviewMessageBox::KeyRole).toString() == key)
            return root->child(i);
    }
    return nullptr;
}

// Gives the names in the order shown, repeats included, so a test can see two resources of one
// name as two rows.
QStringList reviewNames(ReviewMessageBox *review)
{
    QStringList names;
    auto *tree = review->findChild<QTreeWidget *>();
    QTreeWidgetItem *root = tree ? tree->topLevelItem(0) : nullptr;
    for (int i = 0; root && i < root->childCount(); ++i)
        names << root->child(i)->text(0);
    return names;
}

// Builds the record of an already installed mod, as the version change needs it. The project id is
// a QVariant because Modrinth ids are text and CurseForge ids are numbers. The slug is just the
// name in lower case, for example "alpha" for "Alpha".
std::shared_ptr<Packwiz::V1::Mod> installedMod(ModPlatform::ResourceProvider provider, const QVariant &projectId,
                                               const QString &name)
{
    auto mod = std::make_shared<Packwiz::V1::Mod>();
    mod->provider = provider;
    mod->projectId = projectId;
    mod->name = name;
    mod->slug = name.toLower();
    return mod;
}

} // namespace

class ResourceDownloadDialogTest : public QObject {
    Q_OBJECT

private slots:
    // The rows combine two limits. Mods need a loader and get no page without one, and LiteLoader
    // leaves Modrinth alone; resource, texture and shader packs have pages without any loader.
    // Separately, a missing CurseForge key takes away that platform's page whatever the kind.
    void pagesPerLoaderAndKey_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("loader");
        QTest::addColumn<bool>("curseForge");
        QTest::addColumn<QStringList>("pages");
        const QString fabric = QStringLiteral("net.fabricmc.fabric-loader");
        const QStringList both{"modrinth", "curseforge"};
        QTest::newRow("mods, Fabric") << "mods" << fabric << true << both;
        QTest::newRow("mods, Fabric, no CurseForge key") << "mods" << fabric << false << QStringList{"modrinth"};
        QTest::newRow("mods, LiteLoader") << "mods" << "com.mumfrey.liteloader" << true << QStringList{"modrinth"};
        QTest::newRow("mods, no loader") << "mods" << QString() << true << QStringList{};
        QTest::newRow("resource packs") << "resource packs" << QString() << true << both;
        QTest::newRow("resource packs, no key") << "resource packs" << QString() << false << QStringList{"modrinth"};
        QTest::newRow("texture packs") << "texture packs" << QString() << true << both;
        QTest::newRow("shader packs, no key") << "shader packs" << QString() << false << QStringList{"modrinth"};
        QTest::newRow("data packs") << "data packs" << fabric << true << both;
    }
    void pagesPerLoaderAndKey()
    {
        QFETCH(QString, kind);
        QFETCH(QString, loader);
        QFETCH(bool, curseForge);
        QFETCH(QStringList, pages);
        DownloadDialogBench bench;
        QVERIFY(bench.setUp(loader, curseForge));
        QVERIFY(bench.open(factoryOf(kind), folderOf(*bench.instance, kind), true));
        // The ids are compared as a list, so the order of the pages counts too: Modrinth comes
        // before CurseForge.
        QCOMPARE(bench.pageIds(), pages);
        QCOMPARE(bench.dialog->windowTitle(), QStringLiteral("Download %1").arg(kind));
        // Nothing is picked in a fresh dialog, so there is nothing to confirm yet.
        QVERIFY(!bench.okEnabled());
    }

    // Opened with room on the screen, the page shows whole: its version box and buttons are not
    // cut off at the side behind a scroll bar, also where a smaller size was saved before. Fitted
    // to the 911x512 logical pixels a 1366x768 screen at 150 % leaves, the dialog's buttons stay on it.
    void firstSizeShowsThePageWhole_data()
    {
        QTest::addColumn<bool>("smallerSaved");
        QTest::newRow("first opening") << false;
        QTest::newRow("a smaller size saved") << true;
    }

    void firstSizeShowsThePageWhole()
    {
        QFETCH(bool, smallerSaved);
        DownloadDialogBench bench;
        QVERIFY(bench.setUp());
        bench.addMod("alpha", "Alpha");
        if (smallerSaved) {
            // A plain widget that is never shown provides the saved geometry of 400 by 400. It is
            // stored under the key the mod dialog uses, and before the dialog is opened, since a
            // later write would come too late to affect its first size.
            QWidget earlier;
            earlier.resize(400, 400);
            WindowSettings::writeBytes(QStringLiteral("ModDownloadGeometry"), earlier.saveGeometry());
        }
        QVERIFY(bench.openMods());
        QVERIFY(bench.rowsShown(1));
        ResourceDownloadDialog &dialog = *bench.dialog;
        dialog.show();
        // Layout and scroll bars have their real state only once the window is on the screen, so
        // the measurements below must wait for it.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Each side is divided by 1.5: 768 gives 512, and 1366 gives about 910.7, rounded up to
        // 911.
        const QRect screen(0, 0, 911, 512);
        // The fitting is done against this made-up rectangle, so the result does not hang on the
        // size of the screen the test runs on.
        dialog.setGeometry(WindowSettings::fitted(QRect(QPoint(0, 0), dialog.size()), QSize(), screen, 1.0));
        // Applies the new size to the children now instead of when the pending layout event is
        // handled.
        dialog.layout()->activate();
        auto *shown = static_cast<QWidget *>(bench.page());
        // A QScrollArea puts its widget inside a viewport, so the page's parent is the viewport
        // and the parent after that is the area. The cast gives null if the page is ever nested
        // differently, which the next check catches.
        const auto *area = qobject_cast<QScrollArea *>(shown->parentWidget()->parentWidget());
        QVERIFY(area);
        QTRY_VERIFY2(!area->horizontalScrollBar()->isVisible(),
                     qPrintable(QStringLiteral("%1 wide, the page needs %2").arg(area->viewport()->width()).arg(shown->sizeHint().width())));
        QVERIFY(screen.contains(dialog.geometry()));
        // The buttons sit inside the button box, so their corners are mapped to the dialog's
        // coordinates before they are compared with its rectangle.
        for (const QAbstractButton *button : dialog.buttonBox()->buttons()) {
            const QRect placed(button->mapTo(&dialog, QPoint(0, 0)), button->size());
            QVERIFY2(dialog.rect().contains(placed), qPrintable(button->text()));
        }
    }

    void pickAndUntick()
    {
        DownloadDialogBench bench;
        QVERIFY(bench.setUp());
        bench.addMod("alpha", "Alpha");
        bench.addMod("beta", "Beta");
        QVERIFY(bench.openMods());
        QVERIFY(bench.rowsShown(2));
        QVERIFY(bench.selectRow(0));
        // One button both picks and drops the selected version. Its text follows the state, and
        // the version box marks the picked entry with a suffix.
        QPushButton *select = bench.page()->resourceSelectionButton();
        QCOMPARE(select->text(), QStringLiteral("Select mod for download"));
        select->click();
        QCOMPARE(bench.pickedIds(), QStringList{"alpha@alpha-1.0"});
        QVERIFY(bench.okEnabled());
        QCOMPARE(select->text(), QStringLiteral("Deselect mod for download"));
        QVERIFY(bench.page()->versionSelectionBox()->currentText().endsWith(" [selected]"));
        select->click();
        QVERIFY(bench.pickedIds().isEmpty());
        QVERIFY(!bench.okEnabled());

        // Two toggles of a row whose versions are still loading pick it once they arrive.
        const QModelIndex beta = bench.page()->model()->index(1, 0);
        // The signal is emitted directly, twice in a row, before the row's versions have arrived.
        // The toggles must not cancel each other out: the wish to pick is kept until there is a
        // version to pick.
        emit bench.page()->packView()->doubleClicked(beta);
        emit bench.page()->packView()->doubleClicked(beta);
        QTRY_COMPARE(bench.pickedIds(), QStringList{"beta@beta-1.0"});
        // Leaves time for a late second toggle. If one were still queued, it would drop the pick
        // after the first comparison had already passed.
        QTest::qWait(100);
        QCOMPARE(bench.pickedIds(), QStringList{"beta@beta-1.0"});
        QVERIFY(bench.errors.isEmpty());
    }

    // Return in the search field searches, and leaves the picks be; the dialog's default stays
    // its OK button after the user has used a page's button.
    void returnInTheSearchFieldSearches()
    {
        DownloadDialogBench bench;
        QVERIFY(bench.setUp());
        bench.addMod("alpha", "Alpha");
        QVERIFY(bench.openMods());
        bench.dialog->show();
        // Keyboard focus and the default button depend on the window being active, so being merely
        // visible is not enough here.
        QVERIFY(QTest::qWaitForWindowActive(bench.dialog.get()));
        QVERIFY(bench.rowsShown(1));
        QVERIFY(bench.selectRow(0));
        QPushButton *select = bench.page()->resourceSelectionButton();
        select->setFocus();
        // Space presses the focused button without the mouse. Focusing a push button in a dialog
        // can make it the default one, which is the state the checks below rule out afterwards.
        QTest::keyClick(select, Qt::Key_Space);
        QCOMPARE(bench.pickedIds(), QStringList{"alpha@alpha-1.0"});

        QLineEdit *search = bench.page()->searchEdit();
        search->setFocus();
        QPushButton *ok = bench.dialog->buttonBox()->button(QDialogButtonBox::Ok);
        // Return goes to the default button unless the search field handles it. Checking first
        // that OK is the default makes sure that the key press below could really set it off.
        QVERIFY(ok->isDefault());
        QVERIFY(!select->isDefault());
        QTest::keyClick(search, 'x');
        QTest::keyClick(search, Qt::Key_Return);
        // The search goes out some time after the key press, so the last request is polled until
        // it carries the typed text.
        QTRY_VERIFY(bench.fakes.modrinth.api.requests(QStringLiteral("/v2/search")).last().target.contains("query=x"));
        QCOMPARE(bench.pickedIds(), QStringList{"alpha@alpha-1.0"});
        // Neither the progress dialog of the check nor the review exists, which shows that Return
        // did not reach OK.
        QVERIFY(!bench.dialog->findChild<ProgressDialog *>());
        QVERIFY(!bench.dialog->findChild<ReviewMessageBox *>());
    }

    void refillKeepsTheUsersPick_data()
    {
        // The setting is written as the text of a list, once empty and once naming releases,
        // because the preferred type may influence which version the box offers first.
        QTest::addColumn<QString>("preferred");
        QTest::newRow("no preferred type") << "[]";
        QTest::newRow("releases preferred") << "[\"Release\"]";
    }
    void refillKeepsTheUsersPick()
    {
        QFETCH(QString, preferred);
        DownloadDialogBench bench;
        QVERIFY(bench.setUp());
        // Set before the dialog is opened, so that the preference is in place when the version box
        // is first filled.
        bench.profile.global().setValue(QStringLiteral("ModUpdateReleaseTypes"), preferred);
        bench.addMod("alpha", "Alpha", {"3.0", "2.0", "1.0"});
        QVERIFY(bench.openMods());
        QVERIFY(bench.rowsShown(1));
        QVERIFY(bench.selectRow(0));
        QVERIFY(bench.page()->versionSelectionBox()->currentText().startsWith("Version 3.0"));
        // The user picks 2.0 although the box starts at 3.0. Only a pick that differs from the
        // starting entry can reveal a refill that jumps back to it.
        QVERIFY(bench.chooseVersion("2.0"));
        bench.page()->resourceSelectionButton()->click();
        QCOMPARE(bench.pickedIds(), QStringList{"alpha@alpha-2.0"});

        // The box is filled again (the row's versions reported anew): the pick stays where the
        // user put it, and so does the box.
        bench.page()->versionListUpdated(bench.page()->packView()->currentIndex());
        QCOMPARE(bench.pickedIds(), QStringList{"alpha@alpha-2.0"});
        QVERIFY(bench.page()->versionSelectionBox()->currentText().startsWith("Version 2.0"));

        // Choosing another version in the box moves the pick.
        QVERIFY(bench.chooseVersion("1.0"));
        QCOMPARE(bench.pickedIds(), QStringList{"alpha@alpha-1.0"});
    }

    void closingWithPicksAsksFirst()
    {
        DownloadDialogBench bench;
        QVERIFY(bench.setUp());
        bench.addMod("alpha", "Alpha");
        QVERIFY(bench.openMods());
        bench.dialog->show();
        QVERIFY(bench.rowsShown(1));
        QVERIFY(bench.selectRow(0));
        bench.page()->resourceSelectionButton()->click();

        // With a pick present, the call returns with the question open and the dialog still there.
        // The test can therefore go on and press the question's buttons itself.
        bench.dialog->reject();
        // QPointer turns null when the message box is deleted, which is how the test notices below
        // that the question has gone.
        QPointer<QMessageBox> question = bench.dialog->closeQuestion();
        QVERIFY(question);
        QCOMPARE(question->windowTitle(), QStringLiteral("Confirmation Needed"));
        QCOMPARE(question->text(), QStringLiteral("You have 1 selected resources.\nAre you sure you want to close this dialog?"));
        question->button(QMessageBox::No)->click();
        QTRY_VERIFY(!question);
        QVERIFY(bench.dialog->isVisible());
        QCOMPARE(bench.pickedIds(), QStringList{"alpha@alpha-1.0"});

        // A refusal must not use up the question: the next attempt to close has to ask again.
        bench.dialog->reject();
        question = bench.dialog->closeQuestion();
        QVERIFY(question);
        question->button(QMessageBox::Yes)->click();
        QTRY_VERIFY(!bench.dialog->isVisible());
        QCOMPARE(bench.dialog->result(), int(QDialog::Rejected));
        // The geometry is saved even though the dialog was rejected, under the key that
        // firstSizeShowsThePageWhole fills by hand.
        QVERIFY(!bench.profile.global().value(QStringLiteral("ModDownloadGeometry")).toString().isEmpty());
    }

    void closingWithoutPicksClosesAtOnce()
    {
        DownloadDialogBench bench;
        QVERIFY(bench.setUp());
        QVERIFY(bench.openMods(true));
        bench.dialog->show();
        bench.dialog->reject();
        // Checked straight after reject(), without polling: with no picks the dialog closes within
        // the call and no question appears.
        QVERIFY(!bench.dialog->closeQuestion());
        QVERIFY(!bench.dialog->isVisible());
    }

    // A dependency of the same name as a project the user picked is another project: it joins
    // the picks, and the review keeps or drops it alone.
    void reviewOfADependencyNamedLikeAPick_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("untick"); // key of the row the user unticks; empty: none
        QTest::addColumn<QStringList>("picked");
        // The user's own picks, present in every row's result. The dependency "lib" is told apart
        // from "lib-fork" by its project id, since both are shown as "Shared Lib".
        const QStringList users{"app@app-1.0", "lib-fork@lib-fork-1.0"};
        QTest::newRow("accepted whole") << true << QString() << users + QStringList{"lib@lib-1.0"};
        // Unticking the dependency must drop "lib" alone; matching by name would also take away
        // the user's "lib-fork".
        QTest::newRow("dependency unticked") << true << "modrinth:lib" << users;
        // Cancelling takes away what the check added and undoes the user's own unticking.
        QTest::newRow("cancelled") << false << "modrinth:app" << users;
    }
    // Covers the path from OK through the dependency check to the review's answer. The check adds
    // the dependency to the picks before the review opens, so accepting keeps what is ticked,
    // while rejecting has to restore the picks as they were before OK.
    void reviewOfADependencyNamedLikeAPick()
    {
        QFETCH(bool, accept);
        QFETCH(QString, untick);
        QFETCH(QStringList, picked);
        DownloadDialogBench bench;
        QVERIFY(bench.setUp());
        bench.addMod("app", "App", {"1.0"}, {"lib"});
        bench.addMod("lib", "Shared Lib");
        bench.addMod("lib-fork", "Shared Lib");
        QVERIFY(bench.openMods());
        QVERIFY(bench.rowsShown(3));
        // Rows follow the order in which the mods were added. Row 1, "lib", is left out on
        // purpose, so that only the dependency check can bring it in.
        for (const int row : {0, 2}) {
            QVERIFY(bench.selectRow(row));
            bench.page()->resourceSelectionButton()->click();
        }

        bench.dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        QTRY_VERIFY(bench.dialog->reviewBox());
        ReviewMessageBox *review = bench.dialog->reviewBox();
        QCOMPARE(reviewNames(review), (QStringList{"App", "Shared Lib", "Shared Lib"}));
        // The dependency is already among the picks while the review is still open, which is why
        // cancelling has something to take away.
        QCOMPARE(bench.pickedIds(), (QStringList{"app@app-1.0", "lib-fork@lib-fork-1.0", "lib@lib-1.0"}));
        // The key joins the provider and the project id, so it finds the dependency and not the
        // fork of the same name.
        QTreeWidgetItem *dependency = reviewRow(review, "modrinth:lib");
        QVERIFY(dependency);
        QVERIFY(dependency->childCount() >= 3); // file, provider, required by, type
        // The row is unticked while the review is open. In the cancelled case this is "app", a
        // pick of the user's own, which must be back afterwards.
        if (!untick.isEmpty()) {
            QTreeWidgetItem *row = reviewRow(review, untick);
            QVERIFY(row);
            row->setCheckState(0, Qt::Unchecked);
        }
        if (accept)
            review->accept();
        else
            review->reject();
        QTRY_VERIFY(!bench.dialog->reviewBox());
        // The review's answer becomes the dialog's own result: accepting it accepts the download
        // dialog, and cancelling it rejects the dialog.
        QCOMPARE(bench.dialog->result(), accept ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(bench.pickedIds(), picked);
    }

    void abortedCheckAsksBeforeClosing()
    {
        DownloadDialogBench bench;
        QVERIFY(bench.setUp());
        bench.addMod("app", "App", {"1.0"}, {"lib"});
        bench.addMod("lib", "Lib");
        QVERIFY(bench.openMods());
        bench.dialog->show();
        QVERIFY(bench.rowsShown(2));
        QVERIFY(bench.selectRow(0));
        bench.page()->resourceSelectionButton()->click();

        // The request for the dependency's project is left hanging, so the check cannot finish by
        // itself. This is set before OK is pressed, because the request goes out during the check.
        bench.fakes.modrinth.api.fail(FakePlatformServer::Failure::Hang, QStringLiteral("/v2/project/lib"));
        bench.dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        // The check waits for the platform's answer about the dependency.
        QTRY_VERIFY(bench.fakes.modrinth.api.requestLines().join('\n').contains("/v2/project/lib"));
        // Looked up only after the request has been seen, so the skip button is pressed while the
        // check is really under way.
        auto *progress = bench.dialog->findChild<ProgressDialog *>();
        QVERIFY(progress);
        progress->findChild<QPushButton *>(QStringLiteral("skipButton"))->click();
        // Stopping the check leads to the closing question and not to a review of a half-checked
        // list.
        QTRY_VERIFY(bench.dialog->closeQuestion());
        QVERIFY(!bench.dialog->reviewBox());
        bench.dialog->closeQuestion()->button(QMessageBox::No)->click();
        QTRY_VERIFY(!bench.dialog->closeQuestion());
        QVERIFY(bench.dialog->isVisible());
        // After "No" the dialog is still open with the user's pick alone; the dependency that was
        // never resolved has not been added.
        QCOMPARE(bench.pickedIds(), QStringList{"app@app-1.0"});
        // Lifts the failure first and then lets the held request go, both before the bench is
        // destroyed at the end of the test.
        bench.fakes.modrinth.api.fail(FakePlatformServer::Failure::None);
        bench.fakes.modrinth.api.releaseHeld();
    }

    // Two ways to have no page for the mod's platform: a dialog without pages at all, and one that
    // has Modrinth while the installed resource comes from CurseForge.
    void versionChangeRefusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("loader");
        QTest::addColumn<bool>("curseForge");
        QTest::addColumn<int>("provider");
        QTest::newRow("no pages") << "mods" << QString() << true << int(ModPlatform::ResourceProvider::MODRINTH);
        QTest::newRow("no CurseForge page")
            << "resource packs" << QString() << false << int(ModPlatform::ResourceProvider::FLAME);
    }
    void versionChangeRefusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, loader);
        QFETCH(bool, curseForge);
        QFETCH(int, provider);
        DownloadDialogBench bench;
        QVERIFY(bench.setUp(loader, curseForge));
        QVERIFY(bench.open(factoryOf(kind), folderOf(*bench.instance, kind), true));
        const QString title = bench.dialog->windowTitle();
        // A refusal returns false and must leave the dialog as it was, which the unchanged title
        // stands for.
        QVERIFY(!bench.dialog->openProjectForVersionChange(
            installedMod(ModPlatform::ResourceProvider(provider), 1234, QStringLiteral("Old"))));
        QCOMPARE(bench.dialog->windowTitle(), title);
        // The absence of a request proves something only after a pause, because one sent by
        // mistake would arrive later. In the CurseForge row this also shows that its project id is
        // not looked up on Modrinth instead.
        QTest::qWait(100);
        QVERIFY(bench.fakes.modrinth.api.requests(QStringLiteral("/v2/project/1234")).isEmpty());
    }

    void versionChangeReinstallsTheChosenVersion()
    {
        DownloadDialogBench bench;
        QVERIFY(bench.setUp());
        bench.addMod("alpha", "Alpha", {"2.0", "1.0"});
        QVERIFY(bench.openMods(true));
        QVERIFY(bench.dialog->openProjectForVersionChange(
            installedMod(ModPlatform::ResourceProvider::MODRINTH, QStringLiteral("alpha"), QStringLiteral("Alpha"))));
        QCOMPARE(bench.dialog->windowTitle(), QStringLiteral("Change Alpha version"));
        // The dialog is never shown in this test, so isVisible() would be false in any case.
        // isVisibleTo() tells whether the box would appear once the dialog is shown.
        QVERIFY(!bench.dialog->buttonBox()->isVisibleTo(bench.dialog.get()));
        // The page brings its own OK and Cancel for a version change, in place of the dialog's
        // buttons.
        QDialogButtonBox *buttons = bench.page()->versionChangeButtons();
        QVERIFY(buttons);
        // OK stays disabled until a version can be chosen, so the test waits here for the
        // project's versions to load.
        QTRY_VERIFY(buttons->button(QDialogButtonBox::Ok)->isEnabled());
        // Chooses the older version rather than leaving the box alone, so the final pick shows the
        // user's choice and not a default.
        QVERIFY(bench.chooseVersion("1.0"));
        buttons->button(QDialogButtonBox::Ok)->click();
        // The result is there as soon as the click returns, with no polling: this route does not
        // stop for a review.
        QCOMPARE(bench.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(bench.pickedIds(), QStringList{"alpha@alpha-1.0"});
    }
};

QTEST_MAIN(ResourceDownloadDialogTest)
#include "ResourceDownloadDialogTest.moc"
