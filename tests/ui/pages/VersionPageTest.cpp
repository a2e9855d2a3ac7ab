/*
 * Drives a VersionPage over an instance written to disk and checks how its actions change the
 * component list, the settings and the patch files. Questions and dialogs are answered by the
 * callbacks from prompts(), which record what was asked and return answers that the test left in
 * members. init builds the environment and clears the leftovers before each row; openPage then
 * creates the page and waits for the resolution, select picks a component and trigger fires an
 * action by its object name. Several tests wait for the resolution once more before they end,
 * because cleanup destroys the instance.
 */
#include "ui/pages/instance/VersionPage.h"

#include "core/settings/SettingsObject.h"
#include "meta/Index.h"
#include "meta/VersionList.h"
#include "minecraft/profile/Component.h"
#include "minecraft/profile/PackProfile.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/instances/TestInstance.h"
#include "tests/ui/pages/GameSettingsFixture.h"
#include "ui/dialogs/instance/NewComponentDialog.h"
#include "ui/dialogs/instance/VersionSelectDialog.h"
#include "ui/pages/instance/IconProxy.h"
#include "ui/widgets/views/ModListView.h"
#include "ui/widgets/versions/VersionProxyModel.h"
#include "ui/widgets/versions/VersionSelectWidget.h"
#include "ui/widgets/versions/VersionListView.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <functional>

namespace {

const QString game = QStringLiteral("net.minecraft");
const QString lwjgl = QStringLiteral("org.lwjgl3");
const QString custom = QStringLiteral("org.example.custom");

// The actions whose state depends on the selected component. enabledSelectionActions reports in
// this order, so the expected lists in the tests have to follow it.
const QStringList selectionActions = {"actionChange_version", "actionMove_up", "actionMove_down", "actionRemove",
                                      "actionCustomize",      "actionEdit",    "actionRevert"};

// Gives the names of the enabled actions without the leading "action", six characters long:
// "actionMove_up" becomes "Move_up". Each listed name must exist on the page, as the result of
// findChild is used directly.
QStringList enabledSelectionActions(const VersionPage &page)
{
    QStringList enabled;
    for (const QString &name : selectionActions) {
        if (page.findChild<QAction *>(name)->isEnabled())
            enabled << name.mid(6);
    }
    return enabled;
}

void trigger(VersionPage &page, const char *action)
{
    page.findChild<QAction *>(QLatin1String(action))->trigger();
}

} // namespace

class VersionPageTest : public QObject {
    Q_OBJECT

    // Loaded metadata stays for the next row, as in a long run of the program.
    Meta::Index m_index;
    // Made anew for each row by init, around the index that all rows share.
    std::unique_ptr<GameSettingsFixture> m_env;
    std::unique_ptr<MinecraftInstance> m_instance;
    // Questions and notices both land here in the order they were shown, so a size of 2 can mean
    // one question followed by one notice.
    QList<SettingsPrompts::Box> m_boxes;
    // Taken from the front, one per question. Once the list is empty the answer is No, so a
    // question the test did not plan for is declined.
    QList<QMessageBox::StandardButton> m_answers;
    QString m_chosenVersion; // empty: the version dialog is cancelled
    // The ids marked as recommended when the version dialog last had rows; chooseVersion clears
    // the list before it fills it.
    QStringList m_recommendedWhenAsked;
    int m_versionDialogs = 0;
    QStringList m_pickedFiles;
    QStringList m_newComponent; // name, uid; empty: the dialog is cancelled
    // Whether the dialog would have let the user accept the name and uid typed into it.
    bool m_newComponentOk = false;
    QList<QStringList> m_picks; // context, filter, start folder
    // Runs while a question is open, as a resolution may end then.
    std::function<void()> m_whileAsking;

    // The callbacks capture this and read the members at the moment of the call, so a test may set
    // its answers after the page has been created.
    VersionPage::Prompts prompts()
    {
        VersionPage::Prompts prompts;
        prompts.ask = [this](QWidget *, const SettingsPrompts::Box &box) {
            m_boxes << box;
            // Runs after the box is recorded and before the answer is taken, so the list can
            // change between the page's question and its reaction to the answer.
            if (m_whileAsking)
                m_whileAsking();
            return m_answers.isEmpty() ? QMessageBox::No : m_answers.takeFirst();
        };
        prompts.inform = [this](QWidget *, const SettingsPrompts::Box &box) { m_boxes << box; };
        prompts.pickFiles = [this](const QString &context, const QString &, const QString &filter,
                                   const QString &start, QWidget *, bool) {
            m_picks << QStringList{context, filter, start};
            // The exchange empties the list, so a further import picks nothing unless the test
            // names files again.
            return std::exchange(m_pickedFiles, {});
        };
        prompts.chooseVersion = [this](VersionSelectDialog &dialog) { return chooseVersion(dialog); };
        prompts.newComponent = [this](NewComponentDialog &dialog) {
            if (m_newComponent.isEmpty())
                return false;
            dialog.findChild<QLineEdit *>(QStringLiteral("nameTextBox"))->setText(m_newComponent.at(0));
            dialog.findChild<QLineEdit *>(QStringLiteral("uidTextBox"))->setText(m_newComponent.at(1));
            // The state of OK is the dialog's own verdict on the two texts. With OK disabled a
            // user could only cancel, so false is returned in that case too.
            auto *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
            m_newComponentOk = ok->isEnabled();
            return m_newComponentOk;
        };
        prompts.installLoader = [](PackProfile *, QWidget *) {};
        // QFAIL leaves only this lambda: the test is marked as failed but runs on.
        // pageWithoutComponentList relies on it to show that downloading starts no task.
        prompts.runTask = [](Task *, QWidget *) { QFAIL("no task expected"); };
        prompts.editJsonFile = [](const QString &) {};
        prompts.openFolder = [](const QString &) {};
        return prompts;
    }

    // Plays the user in the version dialog: waits for the list, notes the recommended rows and
    // makes the row with m_chosenVersion current. It returns false, the same as a cancelled
    // dialog, when no rows arrive or the id is not among them.
    bool chooseVersion(VersionSelectDialog &dialog)
    {
        ++m_versionDialogs;
        dialog.openWithList();
        VersionProxyModel *versions = dialog.versionsWidget()->proxyModel();
        // qWaitFor keeps the event loop running, so rows that are loaded later can still arrive;
        // it gives up after its timeout.
        if (!QTest::qWaitFor([&] { return versions->rowCount() > 0; }))
            return false;
        m_recommendedWhenAsked.clear();
        QModelIndex wanted;
        for (int row = 0; row < versions->rowCount(); ++row) {
            const QModelIndex index = versions->index(row, 0);
            const QString id = index.data(BaseVersionList::VersionIdRole).toString();
            if (index.data(BaseVersionList::RecommendedRole).toBool())
                m_recommendedWhenAsked << id;
            // The loop goes on after a match, because the recommended ids of the remaining rows
            // have to be gathered as well.
            if (id == m_chosenVersion)
                wanted = index;
        }
        if (!wanted.isValid())
            return false;
        dialog.versionsWidget()->listView()->setCurrentIndex(wanted);
        return true;
    }

    // A page over an instance with the game, a custom component and, after the resolution, the
    // LWJGL the game asks for.
    std::unique_ptr<VersionPage> openPage()
    {
        auto page = std::make_unique<VersionPage>(m_instance.get(), nullptr, prompts());
        QString reason;
        // Only a warning, since tests such as reloadFailureNamesTheReason open a list that cannot
        // be read and check the page all the same.
        if (!ProfileFixture::waitForResolution(*m_instance->packProfile(), &reason))
            qWarning() << "resolution failed:" << reason;
        return page;
    }

    PackProfile &profile() { return *m_instance->packProfile(); }

    // The row in the profile itself, which differs from the row in the view while a search hides
    // components. The result is -1 for a component that is not listed, which is how the tests
    // check a removal.
    int rowOf(const QString &uid)
    {
        for (int row = 0; row < profile().rowCount(); ++row) {
            if (profile().componentAt(row)->uid() == uid)
                return row;
        }
        return -1;
    }

    // Selects the component in the view the way a click does.
    static bool select(VersionPage &page, const QString &uid)
    {
        // The view shows a filter on top of the icon proxy on top of the profile, so a view row
        // has to be mapped back through both before its uid can be compared. The casts depend on
        // this stacking order.
        QSortFilterProxyModel *rows = page.filterModel();
        const auto *icons = static_cast<QAbstractProxyModel *>(rows->sourceModel());
        const auto *list = static_cast<PackProfile *>(icons->sourceModel());
        for (int row = 0; row < rows->rowCount(); ++row) {
            const QModelIndex index = rows->index(row, 0);
            if (list->componentAt(icons->mapToSource(rows->mapToSource(index)).row())->uid() != uid)
                continue;
            // Replaces the earlier selection and also moves the current index, which
            // activatingToggles reads back from the view.
            page.view()->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return true;
        }
        // Reached when the component is missing or hidden by the filter; callers check the result
        // so that they do not go on without a selection.
        return false;
    }

private slots:
    void init()
    {
        m_env = std::make_unique<GameSettingsFixture>(&m_index);
        QVERIFY2(m_env->error().isEmpty(), qPrintable(m_env->error()));
        m_env->profiles.serveStandardTree();
        // LWJGL is left out on purpose: it enters the list as a dependency of the game, which
        // makes it the dependency-only case of the toggling test.
        QVERIFY(m_env->profiles.writePack(
            {ProfileFixture::component(game, "1.20.1", true), ProfileFixture::component(custom)}));
        // The patch file makes this a local component with a name of its own. That is why its row
        // offers Edit instead of Change_version and Customize, and why removing it asks first.
        QVERIFY(m_env->profiles.writeFile(
            "patches/org.example.custom.json",
            R"({"formatVersion": 1, "uid": "org.example.custom", "name": "Custom Thing", "version": "1"})"));
        m_instance = m_env->open();
        // Qt Test runs all rows on one object, so values left by one row would otherwise answer
        // the questions of the next.
        m_boxes.clear();
        m_answers.clear();
        m_chosenVersion.clear();
        m_versionDialogs = 0;
        m_pickedFiles.clear();
        m_newComponent.clear();
        m_picks.clear();
        m_whileAsking = {};
    }

    void cleanup()
    {
        // The instance was opened from the environment, so it goes first.
        m_instance.reset();
        m_env.reset();
    }

    void actionsFollowTheSelectedComponent_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QStringList>("enabled");
        // The game cannot be removed, while LWJGL can. Revert is in none of the rows, as nothing
        // has been customized yet.
        QTest::newRow("game") << game << QStringList{"Change_version", "Move_up", "Move_down", "Customize"};
        QTest::newRow("lwjgl") << lwjgl
                               << QStringList{"Change_version", "Move_up", "Move_down", "Remove", "Customize"};
        QTest::newRow("custom") << custom << QStringList{"Move_up", "Move_down", "Remove", "Edit"};
    }

    void actionsFollowTheSelectedComponent()
    {
        QFETCH(QString, uid);
        QFETCH(QStringList, enabled);
        auto page = openPage();
        // Watches the filter model for breaches of the item model rules while the test uses it and
        // reports them as test failures.
        QAbstractItemModelTester tester(page->filterModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // If LWJGL is missing, the resolution did not do its part; failing here prints the
        // components that are there instead of a puzzling selection error.
        QVERIFY2(rowOf(lwjgl) >= 0, qPrintable(ProfileFixture::describe(profile()).join(',')));
        QVERIFY(select(*page, uid));
        QCOMPARE(enabledSelectionActions(*page), enabled);
        // These do not depend on the selection, so they have to be enabled in each row.
        for (const char *always : {"actionInstall_Loader", "actionAdd_Empty", "actionReload", "actionDownload_All",
                                   "actionMinecraftFolder", "actionImport_Components"})
            QVERIFY2(page->findChild<QAction *>(always)->isEnabled(), always);
    }

    void emptyListSelectsNothing()
    {
        // Replaces the pack that init wrote, so it has to come before the page is opened.
        QVERIFY(m_env->profiles.writePack({}));
        auto page = openPage();
        QVERIFY(page->view()->selectionModel()->selectedIndexes().isEmpty());
        QCOMPARE(enabledSelectionActions(*page), QStringList());
    }

    // Activating a row flips a plain component; important and dependency-only ones stay enabled.
    void activatingToggles_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("disabledAfterOne");
        QTest::newRow("important game") << game << false;
        QTest::newRow("dependency-only lwjgl") << lwjgl << false;
        QTest::newRow("plain custom") << custom << true;
    }

    void activatingToggles()
    {
        QFETCH(QString, uid);
        QFETCH(bool, disabledAfterOne);
        auto page = openPage();
        QVERIFY(select(*page, uid));
        const QModelIndex index = page->view()->currentIndex();
        // Emitting the signal directly keeps the test independent of whether the platform
        // activates on a single or a double click.
        emit page->view()->activated(index);
        QCOMPARE(profile().findComponent(uid)->disabled, disabledAfterOne);
        // The second activation uses the same index. The custom component goes from enabled to
        // disabled and back, while the other two must read enabled both times.
        emit page->view()->activated(index);
        QCOMPARE(profile().findComponent(uid)->disabled, false);
    }

    void removalAsksOnlyForCustomFiles_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("removed");
        QTest::newRow("custom, no") << custom << int(QMessageBox::No) << 1 << false;
        QTest::newRow("custom, yes") << custom << int(QMessageBox::Yes) << 1 << true;
        // The queued answer is No and the component goes all the same, which shows that no
        // question was asked.
        QTest::newRow("metadata component") << lwjgl << int(QMessageBox::No) << 0 << true;
    }

    void removalAsksOnlyForCustomFiles()
    {
        QFETCH(QString, uid);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(bool, removed);
        auto page = openPage();
        QVERIFY(select(*page, uid));
        // Queued even when no question is expected; init discards an answer that was not used.
        m_answers << QMessageBox::StandardButton(answer);
        trigger(*page, "actionRemove");
        QCOMPARE(m_boxes.size(), questions);
        if (questions) {
            QCOMPARE(m_boxes.first().title, "Confirm Removal");
            QVERIFY(m_boxes.first().text.contains("\"Custom Thing\""));
            QCOMPARE(m_boxes.first().defaultButton, QMessageBox::No);
        }
        QCOMPARE(rowOf(uid) < 0, removed);
        // The patch file may vanish only in the row "custom, yes". For LWJGL removed is true as
        // well, but the uid differs, so the custom component's file has to stay.
        QCOMPARE(QFileInfo::exists(m_instance->instanceRoot() + "/patches/org.example.custom.json"),
                 !(removed && uid == custom));
        // If the removal started a resolution, it ends here, before cleanup destroys the instance.
        ProfileFixture::waitForResolution(profile());
    }

    void actsOnTheComponentAskedAbout_data()
    {
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("goes"); // the component leaves the list, else one is placed first
        QTest::newRow("remove, rows moved") << "actionRemove" << custom << false;
        QTest::newRow("remove, gone") << "actionRemove" << custom << true;
        QTest::newRow("revert, rows moved") << "actionRevert" << lwjgl << false;
        QTest::newRow("revert, gone") << "actionRevert" << lwjgl << true;
    }
    // Changes the list while the confirmation is open and checks that the action still hits the
    // component it asked about. A component placed at row 0 moves the others down by one, so a
    // page that remembered the row number would act on a neighbour.
    void actsOnTheComponentAskedAbout()
    {
        QFETCH(QString, actionName);
        QFETCH(QString, uid);
        QFETCH(bool, goes);
        const QString early = QStringLiteral("org.example.early");
        auto page = openPage();
        const QString lwjglPatch = m_instance->instanceRoot() + "/patches/org.lwjgl3.json";
        // Customizing writes LWJGL's patch file and gives the revert rows something to undo. The
        // remove rows do it too, to show that removing another component leaves this patch in
        // place.
        QVERIFY(profile().customizeComponent(rowOf(lwjgl)));
        QVERIFY(QFileInfo::exists(lwjglPatch));
        QVERIFY(select(*page, uid));
        // The two components that the action must not touch; for the custom component these are
        // the game and LWJGL.
        QStringList kept{game, lwjgl, custom};
        kept.removeAll(uid);
        // It captures locals by reference, so it must not run after this test has ended; init
        // drops it before the next row.
        m_whileAsking = [&] {
            if (goes)
                QVERIFY(profile().removeComponentByUid(uid));
            else
                QVERIFY(profile().placeComponent(0, makeShared<Component>(&profile(), early)));
        };
        m_answers << QMessageBox::Yes;
        // The temporary byte array lives until the end of the statement, so the pointer stays
        // valid while the action runs.
        trigger(*page, actionName.toLatin1());

        for (const QString &other : std::as_const(kept))
            QVERIFY2(rowOf(other) >= 0, qPrintable(other));
        // The custom component is the one acted on in both remove rows and a bystander in both
        // revert rows, so it is left only after a revert.
        QCOMPARE(rowOf(custom) >= 0, actionName == QLatin1String("actionRevert"));
        // Reverted or removed with the component: the customized lwjgl's patch goes only when asked.
        QCOMPARE(QFileInfo::exists(lwjglPatch), uid != lwjgl);
        // One box is the question. If the component went away meanwhile, a second box has to say
        // so instead of the action failing silently.
        QCOMPARE(m_boxes.size(), goes ? 2 : 1);
        if (goes)
            QVERIFY2(m_boxes.last().text.contains(QStringLiteral("is no longer in the list")),
                     qPrintable(m_boxes.last().text));
        ProfileFixture::waitForResolution(profile());
    }

    // With a search that hides rows, the actions and the problems are those of the component
    // selected in the view, not of the row with the same number in the list.
    void filteredRowsMapToTheirComponent()
    {
        auto page = openPage();
        // The markup in the text is there to be escaped; were it passed on as it is, the label
        // could render it as bold.
        profile().findComponent(custom)->addProblem(ProblemSeverity::Warning, QStringLiteral("<b>odd</b>"));
        // Upper case shows that the search ignores case, as the component is named "Custom Thing".
        page->filterEdit()->setText(QStringLiteral("CUSTOM THING"));
        QCOMPARE(page->filterModel()->rowCount(), 1);
        // Row 0 of the filtered view is the custom component, but in the profile it comes after
        // the game. A page that used the view's row number there would describe and act on a
        // different component.
        page->view()->selectionModel()->setCurrentIndex(page->filterModel()->index(0, 0),
                                                        QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
        const auto *title = page->findChild<QLabel *>(QStringLiteral("nameLabel"));
        const auto *description = page->findChild<QLabel *>(QStringLiteral("descriptionLabel"));
        QCOMPARE(title->text(), "Custom Thing possibly has issues.");
        // The problem's own words are shown as written, not as markup.
        QVERIFY2(description->text().contains("Warning: &lt;b&gt;odd&lt;/b&gt;"), qPrintable(description->text()));
        QCOMPARE(enabledSelectionActions(*page), (QStringList{"Move_up", "Move_down", "Remove", "Edit"}));

        m_answers << QMessageBox::Yes;
        trigger(*page, "actionRemove");
        QCOMPARE(rowOf(custom), -1);
        QVERIFY(rowOf(game) >= 0);
        ProfileFixture::waitForResolution(profile());
    }

    // The LWJGL version the game asks for is recommended in the dialog.
    void lwjglRecommendationFollowsTheGame_data()
    {
        QTest::addColumn<bool>("gameListed");
        QTest::addColumn<QStringList>("recommended");
        QTest::newRow("game asks for 3.3.1") << true << QStringList{"3.3.1"};
        QTest::newRow("game asks for nothing") << false << QStringList();
    }

    void lwjglRecommendationFollowsTheGame()
    {
        QFETCH(bool, gameListed);
        QFETCH(QStringList, recommended);
        // With only the game written, LWJGL is in the list solely because the game requires it.
        QVERIFY(m_env->profiles.writePack({ProfileFixture::component(game, "1.20.1", true)}));
        auto page = openPage();
        QVERIFY(rowOf(lwjgl) >= 0);
        if (!gameListed) {
            // Cleared after the resolution, so LWJGL is still listed but the game no longer names
            // a version for it, which must leave no recommendation.
            profile().findComponent(game)->cachedRequires.clear();
        }
        QVERIFY(select(*page, lwjgl));
        // No version has this id, so chooseVersion records the recommendations and then cancels.
        // That is why LWJGL is still at 3.3.1 at the end.
        m_chosenVersion = QStringLiteral("none");
        trigger(*page, "actionChange_version");
        QCOMPARE(m_versionDialogs, 1);
        QCOMPARE(m_recommendedWhenAsked, recommended);
        QCOMPARE(profile().findComponent(lwjgl)->version, QString("3.3.1"));
    }

    // The instance's own Java goes only with automatic switching everywhere; following the latest
    // version stops with any chosen game version.
    void gameVersionChangeResetsJava_data()
    {
        QTest::addColumn<bool>("globalSwitch");
        QTest::addColumn<bool>("automaticJava");
        QTest::addColumn<bool>("overridden");
        QTest::addColumn<bool>("overrideAfter");
        // Only here do all three conditions hold. The next two rows switch off one of them each
        // and keep the override; the last has no override to drop.
        QTest::newRow("all on") << true << true << true << false;
        QTest::newRow("global switch off") << false << true << true << true;
        QTest::newRow("instance automatic off") << true << false << true << true;
        QTest::newRow("no override") << true << true << false << false;
    }

    void gameVersionChangeResetsJava()
    {
        QFETCH(bool, globalSwitch);
        QFETCH(bool, automaticJava);
        QFETCH(bool, overridden);
        QFETCH(bool, overrideAfter);
        m_env->global().setValue("AutomaticJavaSwitch", globalSwitch);
        SettingsObject *settings = m_instance->settingsObject();
        settings->setValue("AutomaticJava", automaticJava);
        settings->setValue("OverrideJavaLocation", overridden);
        // An unusual path, so that it can be searched for in the text of the instance's settings
        // file afterwards.
        settings->setValue("JavaPath", "/opt/java/bin/java");
        settings->setValue("UseLatestMinecraftVersion", true);
        auto page = openPage();
        QVERIFY(select(*page, game));
        m_chosenVersion = QStringLiteral("1.20.2");
        trigger(*page, "actionChange_version");
        // The pack was written with 1.20.1, so this match shows that the change went through
        // before the settings are judged.
        QCOMPARE(profile().findComponent(game)->version, m_chosenVersion);
        QCOMPARE(settings->value("OverrideJavaLocation").toBool(), overrideAfter);
        // The instance's own Java path goes with its override.
        QCOMPARE(m_env->instanceFile().contains("/opt/java/bin/java"), !overridden || overrideAfter);
        QCOMPARE(settings->value("UseLatestMinecraftVersion").toBool(), false);
        ProfileFixture::waitForResolution(profile());
    }

    // The settings are those of the row "all on", where an accepted version would drop the
    // override. Finding them unchanged shows that the reset waits for the dialog to be accepted.
    void cancelledVersionChangeKeepsTheSettings()
    {
        m_env->global().setValue("AutomaticJavaSwitch", true);
        SettingsObject *settings = m_instance->settingsObject();
        settings->setValue("AutomaticJava", true);
        settings->setValue("OverrideJavaLocation", true);
        settings->setValue("UseLatestMinecraftVersion", true);
        auto page = openPage();
        QVERIFY(select(*page, game));
        // An id that is not listed makes chooseVersion return false, just as a cancelled dialog
        // would.
        m_chosenVersion = QStringLiteral("no such version");
        trigger(*page, "actionChange_version");
        QCOMPARE(profile().findComponent(game)->version, QString("1.20.1"));
        QCOMPARE(settings->value("OverrideJavaLocation").toBool(), true);
        QCOMPARE(settings->value("UseLatestMinecraftVersion").toBool(), true);
    }

    // Imported files are named by their uid only when it is a usable component id; the others
    // are named in a box and nothing is written for them.
    void importNamesWhatFailed()
    {
        auto page = openPage();
        // A description of the whole list, so the later comparison notices changed components as
        // well as added ones.
        const QStringList before = ProfileFixture::describe(profile());
        m_pickedFiles = {ProfileFixture::dataPath("import/hostile-uid.json")};
        trigger(*page, "actionImport_Components");
        QCOMPARE(m_picks, (QList<QStringList>{{"component", "Components (*.json)", "mods"}}));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().title, "Failed to import components");
        QCOMPARE(m_boxes.first().icon, QMessageBox::Warning);
        QCOMPARE(ProfileFixture::describe(profile()), before);
        // The only patch left is the one init wrote, so the refused file was not copied before it
        // was rejected.
        QCOMPARE(QDir(m_instance->instanceRoot() + "/patches").entryList(QDir::Files),
                 QStringList{"org.example.custom.json"});

        m_pickedFiles = {ProfileFixture::dataPath("import/org.example.imported.json")};
        trigger(*page, "actionImport_Components");
        // Still the one box from the first import, so the second import reported nothing.
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(rowOf("org.example.imported") >= 0);
    }

    // A new empty component needs a uid the instance does not have yet.
    void addEmptyRefusesListedUids_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("added");
        QTest::newRow("new uid") << "org.example.empty" << true;
        QTest::newRow("uid of the game") << "net.minecraft" << false;
    }

    void addEmptyRefusesListedUids()
    {
        QFETCH(QString, uid);
        QFETCH(bool, added);
        auto page = openPage();
        const int before = profile().rowCount();
        m_newComponent = {QStringLiteral("Empty Thing"), uid};
        trigger(*page, "actionAdd_Empty");
        // The dialog itself refuses a uid that is already listed by disabling OK. The callback
        // then returns false, and neither a row nor a patch file may appear.
        QCOMPARE(m_newComponentOk, added);
        QCOMPARE(profile().rowCount(), before + (added ? 1 : 0));
        // This also holds for the game's uid: the game comes from metadata and has no patch file
        // of its own here.
        QCOMPARE(QFileInfo::exists(m_instance->instanceRoot() + "/patches/" + uid + ".json"), added);
    }

    void reloadFailureNamesTheReason()
    {
        // Spoils the list before the page is opened, so that the failure occurs while the page
        // loads it.
        QVERIFY(m_env->profiles.writeFile("zlr-pack.json", "{ not json"));
        auto page = openPage();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().title, "Error");
        QVERIFY(!m_boxes.first().text.isEmpty());
        QCOMPARE(enabledSelectionActions(*page), QStringList());
    }

    void iconProxyShowsTheStatus_data()
    {
        QTest::addColumn<QVariant>("word");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("warning") << QVariant("warning") << QColor(Qt::yellow);
        QTest::newRow("error") << QVariant("error") << QColor(Qt::red);
        // The words are compared with their case, so "Error" counts as unknown and gets the same
        // green icon as a missing value.
        QTest::newRow("other case") << QVariant("Error") << QColor(Qt::green);
        QTest::newRow("none") << QVariant() << QColor(Qt::green);
    }

    void iconProxyShowsTheStatus()
    {
        QFETCH(QVariant, word);
        QFETCH(QColor, colour);
        // A theme of its own that draws each status icon in one colour.
        QTemporaryDir dir;
        const QString theme = dir.filePath(QStringLiteral("themes/test"));
        QVERIFY(TestFiles::write(theme + "/index.theme",
                                 "[Icon Theme]\nName=Test\nDirectories=scalable\n\n"
                                 "[scalable]\nSize=8\nType=Scalable\nMinSize=1\nMaxSize=256\n"));
        // The names the proxy is expected to look up. With a different fill for each, a single
        // pixel tells which icon was chosen.
        const std::pair<const char *, Qt::GlobalColor> icons[] = {
            {"status-yellow", Qt::yellow}, {"status-bad", Qt::red}, {"status-good", Qt::green}};
        for (const auto &[name, fill] : icons) {
            QImage image(8, 8, QImage::Format_ARGB32);
            image.fill(fill);
            // The folder must exist before the image is saved; mkpath also succeeds when an
            // earlier turn of the loop has made it.
            QVERIFY(QDir().mkpath(theme + "/scalable") && image.save(theme + "/scalable/" + name + ".png"));
        }
        QIcon::setThemeSearchPaths({dir.filePath(QStringLiteral("themes"))});
        QIcon::setThemeName(QStringLiteral("test"));

        // Both columns hold the same word, to show that the proxy turns it into an icon in column
        // 0 only and passes column 1 through.
        QStandardItemModel source(1, 2);
        source.setData(source.index(0, 0), word, Qt::DecorationRole);
        source.setData(source.index(0, 1), word, Qt::DecorationRole);
        // On the heap, because the test destroys the view halfway through while the proxy lives
        // on.
        auto *view = new QTreeView;
        auto *proxy = new IconProxy(view);
        proxy->setSourceModel(&source);
        QAbstractItemModelTester tester(proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QIcon shown = proxy->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
        QCOMPARE(shown.pixmap(8, 8).toImage().pixelColor(4, 4), colour);
        QCOMPARE(proxy->index(0, 1).data(Qt::DecorationRole), word);
        // Once the view is gone the words pass unchanged.
        proxy->setParent(nullptr);
        // The proxy was created as a child of the view. It had to be detached first, or it would
        // be deleted here along with the view.
        delete view;
        QCOMPARE(proxy->index(0, 0).data(Qt::DecorationRole), word);
        // Without a parent the proxy belongs to the test; its source is on the stack and outlives
        // it.
        delete proxy;
        // The icon theme name is shared by the whole process, so the test theme must not stay set
        // for the tests that follow.
        QIcon::setThemeName(QString());
    }

    // An instance without a component list gets an empty page; nothing there to download.
    void pageWithoutComponentList()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance("instances", "other", "name=Other\n"));
        const QString root = fixture.instanceRoot("instances", "other");
        // Declared between the fixture and the page, so destruction runs from the page to the
        // instance to the fixture.
        TestInstance instance(&fixture.global(), fixture.openSettings(root), root);
        VersionPage page(&instance, nullptr, prompts());
        QCOMPARE(page.filterModel()->rowCount(), 0);
        QCOMPARE(enabledSelectionActions(page), QStringList());
        // Both actions must do nothing here: a task would fail the test through runTask, and a
        // notice or question would show up in m_boxes.
        trigger(page, "actionDownload_All");
        trigger(page, "actionReload");
        QVERIFY(m_boxes.isEmpty());
    }
};

QTEST_MAIN(VersionPageTest)
#include "VersionPageTest.moc"
