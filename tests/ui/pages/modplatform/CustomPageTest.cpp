/*
 * Drives the choice of game and mod loader in the new-instance dialog and checks what the dialog
 * then offers: the suggested name, the OK button, the task and the texts of empty lists. All cases
 * but the last start from a fixture that serves the games, builds the dialog and waits until
 * 1.20.1 is suggested. Two helpers read and select rows through the filtered model of a list, so a
 * test sees what a user would. Lists arrive asynchronously: a check that depends on an arrival
 * retries, while a plain compare demands that the state already holds.
 */
#include "ui/pages/modplatform/CustomPage.h"

#include "meta/BaseVersionList.h"
#include "tests/ui/dialogs/NewInstanceBench.h"
#include "ui/pages/PageContainer.h"
#include "ui/widgets/versions/VersionListView.h"
#include "ui/widgets/versions/VersionProxyModel.h"
#include "ui/widgets/versions/VersionSelectWidget.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>

namespace {

// Rows that the filters hide are absent, because the ids come from the proxy model. Sorting them
// as strings frees the expected lists from the view's order: "1.13.2", "1.20.1", "23w13a", then
// the ids that start with a letter.
QStringList shownVersions(const VersionSelectWidget &list)
{
    QStringList ids;
    const QAbstractItemModel *model = list.proxyModel();
    for (int row = 0; row < model->rowCount(); ++row)
        ids << model->index(row, 0).data(BaseVersionList::VersionIdRole).toString();
    ids.sort();
    return ids;
}

// Makes the row current as a click would, replacing any earlier selection. False means that no
// visible row has the id, be it filtered out or not loaded yet, and the selection is then left as
// it was.
bool selectVersion(VersionSelectWidget &list, const QString &id)
{
    const QAbstractItemModel *model = list.proxyModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(BaseVersionList::VersionIdRole).toString() == id) {
            list.listView()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                          QItemSelectionModel::Rows);
            return true;
        }
    }
    return false;
}

// The dialog over the served games, its custom page loaded with the recommended game chosen.
struct LoadedPage {
    // Declared before the dialog so that it is destroyed after it: the dialog is built on the
    // bench's services.
    NewInstanceBench bench;
    std::unique_ptr<NewInstanceDialog> dialog;
    CustomPage *page = nullptr;

    // The games are served before the dialog is built, so that its first load finds them. The
    // result is false if the bench fails, the page is absent or of another type, or 1.20.1 is not
    // suggested before the wait times out.
    bool open()
    {
        if (!bench.setUp())
            return false;
        bench.serveGames();
        dialog = std::make_unique<NewInstanceDialog>(bench.services(), QString());
        page = dynamic_cast<CustomPage *>(dialog->container()->getPage(QStringLiteral("vanilla")));
        return page && QTest::qWaitFor([this] { return dialog->suggestedName() == QLatin1String("1.20.1"); });
    }
    // An unknown name gives null, and the callers use the result at once, so the name must be the
    // object name of a widget on the page.
    template <typename T> T *child(const QString &name) const { return page->findChild<T *>(name); }
};

} // namespace

class CustomPageTest : public QObject {
    Q_OBJECT

private slots:
    // Nothing is clicked here: name, button and task all come from the preselected game, with no
    // loader chosen.
    void offersTheRecommendedGameOnceLoaded()
    {
        LoadedPage custom;
        QVERIFY(custom.open());
        QVERIFY(NewInstanceBench::okButton(*custom.dialog)->isEnabled());
        QCOMPARE(custom.dialog->instName(), QStringLiteral("1.20.1"));
        QVERIFY(custom.dialog->extractTask());
        QCOMPARE(custom.page->loaderVersionList()->listView()->currentEmptyText(),
                 QStringLiteral("No mod loader is selected."));
    }

    void typeFilters_data()
    {
        // The first column holds the object names of the boxes to check, the second the ids left
        // visible, in the string order that shownVersions() gives.
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("releases") << QStringList{"releaseFilter"} << QStringList{"1.13.2", "1.20.1"};
        QTest::newRow("nothing checked shows all")
            << QStringList{} << QStringList{"1.13.2", "1.20.1", "23w13a", "a1.0", "b1.7.3"};
        QTest::newRow("betas match old_beta") << QStringList{"betaFilter"} << QStringList{"b1.7.3"};
        QTest::newRow("alphas and snapshots")
            << QStringList{"alphaFilter", "snapshotFilter"} << QStringList{"23w13a", "a1.0"};
    }

    void typeFilters()
    {
        QFETCH(QStringList, checked);
        QFETCH(QStringList, shown);
        LoadedPage custom;
        QVERIFY(custom.open());
        // Every box is set, not only the named ones, so the page's default filters cannot leak
        // into a row. For "betaFilter" this also unchecks the release box.
        for (QCheckBox *box : custom.page->findChildren<QCheckBox *>())
            box->setChecked(checked.contains(box->objectName()));
        QCOMPARE(shownVersions(*custom.page->versionList()), shown);
    }

    void loaderChoice_data()
    {
        // The last two columns show how a loader counts: the name gains the loader's suffix only
        // if the loader has a version for the game, while the uid is expected either way. Fabric
        // on 1.13.2 lists nothing and keeps the plain name "1.13.2", yet its uid is reported.
        QTest::addColumn<QString>("game");
        QTest::addColumn<QString>("loader");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("uid");
        QTest::newRow("Fabric on 1.20.1") << "1.20.1"
                                          << "fabricFilter" << QStringList{"0.15.0"} << "1.20.1 Fabric"
                                          << "net.fabricmc.fabric-loader";
        QTest::newRow("Quilt on 1.20.1") << "1.20.1"
                                         << "quiltFilter" << QStringList{"0.20.0"} << "1.20.1 Quilt"
                                         << "org.quiltmc.quilt-loader";
        QTest::newRow("Fabric before 1.14") << "1.13.2"
                                            << "fabricFilter" << QStringList{} << "1.13.2"
                                            << "net.fabricmc.fabric-loader";
        QTest::newRow("Quilt before 1.14") << "1.13.2"
                                           << "quiltFilter" << QStringList{} << "1.13.2"
                                           << "org.quiltmc.quilt-loader";
        QTest::newRow("Forge of the game") << "1.20.1"
                                           << "forgeFilter" << QStringList{"47.2.0"} << "1.20.1 Forge"
                                           << "net.minecraftforge";
        QTest::newRow("no Forge for another game") << "1.13.2"
                                                   << "forgeFilter" << QStringList{} << "1.13.2"
                                                   << "net.minecraftforge";
        QTest::newRow("NeoForge radio") << "1.20.1"
                                        << "neoForgeFilter" << QStringList{"47.1.0"} << "1.20.1 NeoForge"
                                        << "net.neoforged";
    }

    void loaderChoice()
    {
        QFETCH(QString, game);
        QFETCH(QString, loader);
        QFETCH(QStringList, shown);
        QFETCH(QString, name);
        QFETCH(QString, uid);
        LoadedPage custom;
        QVERIFY(custom.open());
        QVERIFY(selectVersion(*custom.page->versionList(), game));
        // The game has to take effect before the loader is chosen. For the 1.20.1 rows this holds
        // from the start; for 1.13.2 it proves that the selection got through.
        QTRY_COMPARE(custom.dialog->suggestedName(), game);
        custom.child<QRadioButton>(loader)->setChecked(true);
        VersionSelectWidget *loaders = custom.page->loaderVersionList();
        // Where no loader version fits, the expected name is the same before and after the loader
        // list arrives. Waiting for the list keeps those rows from passing on the earlier state.
        QTRY_VERIFY(custom.bench.profile.index().versionList(uid)->isReady());
        QTRY_COMPARE(custom.dialog->suggestedName(), name);
        QCOMPARE(shownVersions(*loaders), shown);
        QCOMPARE(custom.page->selectedLoader(), uid);
        if (shown.isEmpty())
            QCOMPARE(loaders->listView()->currentEmptyText(),
                     QStringLiteral("No versions are currently available for Minecraft %1").arg(game));
        // This holds for the empty lists too: a loader without a version for the game still leaves
        // the plain game on offer.
        QVERIFY(NewInstanceBench::okButton(*custom.dialog)->isEnabled());
    }

    void noneAfterALoaderOffersAPlainGame()
    {
        LoadedPage custom;
        QVERIFY(custom.open());
        custom.child<QRadioButton>(QStringLiteral("fabricFilter"))->setChecked(true);
        QTRY_COMPARE(custom.dialog->suggestedName(), QStringLiteral("1.20.1 Fabric"));
        custom.child<QRadioButton>(QStringLiteral("noneFilter"))->setChecked(true);
        // Plain compares from here on: going back to no loader must take effect at once, without
        // waiting for a reply.
        QCOMPARE(shownVersions(*custom.page->loaderVersionList()), QStringList{});
        QCOMPARE(custom.page->loaderVersionList()->listView()->currentEmptyText(),
                 QStringLiteral("No mod loader is selected."));
        QCOMPARE(custom.dialog->suggestedName(), QStringLiteral("1.20.1"));
        // The page keeps the uid of the last loader even after "none" is chosen, so
        // selectedLoader() alone does not tell whether a loader is in use.
        QCOMPARE(custom.page->selectedLoader(), QStringLiteral("net.fabricmc.fabric-loader"));
    }

    // Fabric chosen, its version list unreadable: no plain game is made in its place.
    void aLoaderListThatFailsMakesNoOffer()
    {
        LoadedPage custom;
        QVERIFY(custom.open());
        // The unreadable index has to be in place before the radio button is checked, since that
        // choice asks for the list.
        custom.bench.profile.meta().serve(QStringLiteral("net.fabricmc.fabric-loader/index.json"), "not a list");
        custom.child<QRadioButton>(QStringLiteral("fabricFilter"))->setChecked(true);
        VersionSelectWidget *loaders = custom.page->loaderVersionList();
        // The mode tells a failed list from one that is merely empty, which would still allow the
        // plain game.
        QTRY_COMPARE(loaders->listView()->emptyMode(), VersionListView::EmptyMode::ErrorText);
        QVERIFY2(loaders->listView()->currentEmptyText().startsWith(QLatin1String("List update failed")),
                 qPrintable(loaders->listView()->currentEmptyText()));
        QVERIFY(!NewInstanceBench::okButton(*custom.dialog)->isEnabled());
        QVERIFY(!custom.dialog->extractTask());

        // Going back to no loader offers the plain game again.
        custom.child<QRadioButton>(QStringLiteral("noneFilter"))->setChecked(true);
        QCOMPARE(custom.dialog->suggestedName(), QStringLiteral("1.20.1"));
        QVERIFY(NewInstanceBench::okButton(*custom.dialog)->isEnabled());
    }

    void offersOnlyWhileShown()
    {
        LoadedPage custom;
        QVERIFY(custom.open());
        PageContainer *pages = custom.dialog->container();
        QVERIFY(pages->selectPage(QStringLiteral("import")));
        QCOMPARE(custom.dialog->suggestedName(), QString());
        // The hidden page accepts the selection but must not pass it on: the suggestion stays
        // empty and OK stays disabled.
        QVERIFY(selectVersion(*custom.page->versionList(), QStringLiteral("1.13.2")));
        QCOMPARE(custom.dialog->suggestedName(), QString());
        QVERIFY(!NewInstanceBench::okButton(*custom.dialog)->isEnabled());
        QVERIFY(pages->selectPage(QStringLiteral("vanilla")));
        // Coming back offers the game picked while the page was hidden, not the 1.20.1 it had
        // suggested before.
        QCOMPARE(custom.dialog->suggestedName(), QStringLiteral("1.13.2"));
    }

    void unavailableListMakesNoOffer()
    {
        NewInstanceBench bench;
        QVERIFY(bench.setUp());
        NewInstanceDialog dialog(bench.services(), QString());
        // Nothing is served: the list widget says why the list is empty.
        QMessageBox *box = nullptr;
        // The assignment inside the condition is intended: the macro evaluates it again until the
        // box exists, and the pointer then serves the checks below.
        QTRY_VERIFY((box = dialog.findChild<QMessageBox *>()));
        QVERIFY2(box->text().startsWith(QLatin1String("List update failed")), qPrintable(box->text()));
        QCOMPARE(dialog.suggestedName(), QString());
        QVERIFY(!NewInstanceBench::okButton(dialog)->isEnabled());
    }
};

// Widgets need the QApplication that this macro creates. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(CustomPageTest)
#include "CustomPageTest.moc"
