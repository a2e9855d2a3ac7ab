/*
 * Tests the instance list model against real folders on disk. A test writes small instance folders
 * into a fixture, has makeList build the list and a model tester over one or more roots, loads
 * them at once or in the background, then compares rows, objects, groups and files with what it
 * expects. The list and its tester are members shared by the tests, and cleanup destroys them.
 * Results that arrive through the event loop are awaited with signal spies or retrying checks,
 * while a warning a test wants is announced before the call that logs it.
 */
#include "core/settings/Setting.h"
#include "minecraft/instances/discovery/InstanceFactory.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/instances/tasks/InstanceTask.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/TestInstance.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>

namespace {

// A task that has built its instance already; only its fields matter to the commit.
class BuiltTask : public InstanceTask {
public:
    // No test here starts the task; it goes straight to placeStagedInstance as the test filled it
    // in.
    void executeTask() override { emitSucceeded(); }
};

// Ids come in row order, so comparing the result directly also checks the order of the rows. Tests
// that do not care about order sort both sides first.
QStringList ids(const InstanceList &list)
{
    QStringList result;
    for (int row = 0; row < list.rowCount(); ++row)
        result.append(list.instanceAt(row)->id());
    return result;
}

// Each row as a user sees it: id, name, group and whether it is broken, in row order.
QStringList shown(const InstanceList &list)
{
    QStringList result;
    for (int row = 0; row < list.rowCount(); ++row) {
        const BaseInstance *instance = list.instanceAt(row);
        // Passing the strings in one call fills the markers in a single pass, so an instance name
        // that itself contains "%3" is not expanded again. A sound instance "a" named A and
        // without a group gives "a|A||".
        result.append(QStringLiteral("%1|%2|%3|%4")
                          .arg(instance->id(), instance->instanceName(), list.groupNameOf(instance->id()),
                               instance->isBroken() ? QStringLiteral("broken") : QString()));
    }
    return result;
}

using FileSet = QMap<QString, QByteArray>;

// Keys are paths relative to the fixture's folder. Stops at the first file that cannot be written
// and returns false, leaving the caller to QVERIFY it, because QVERIFY returns without a value and
// cannot stand in a function that returns bool. An empty set writes nothing and succeeds.
bool writeFiles(const InstanceFixture &fixture, const FileSet &files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!TestFiles::write(fixture.path(it.key()), it.value()))
            return false;
    }
    return true;
}

// With their uuids, so that opening them writes nothing.
FileSet manyInstances(int count)
{
    FileSet files;
    // Folder names are padded to three digits and uuids to 32 hexadecimal digits. For i = 69 that
    // gives folder i069, the name "Instance 69" and a uuid of thirty zeros followed by 45. Other
    // tests name folders such as i050 directly, so they rely on this padding.
    for (int i = 0; i < count; ++i)
        files.insert(QStringLiteral("instances/i%1/instance.cfg").arg(i, 3, 10, QLatin1Char('0')),
                     QStringLiteral("[General]\nname=Instance %1\nuuid=%2\n")
                         .arg(i)
                         .arg(i, 32, 16, QLatin1Char('0'))
                         .toUtf8());
    return files;
}

} // namespace

// Lets a test data column hold a FileSet. The alias is needed because the comma in the written-out
// map type would split the macro's argument, and the macro stands outside the unnamed namespace
// because it specialises a template of Qt's.
Q_DECLARE_METATYPE(FileSet)

class InstanceListTest : public QObject {
    Q_OBJECT

    TestGameType m_gameType;
    // Held as a member and not as a local of the test, because a failed check returns from the
    // test early and cleanup must still find the list. It is declared before the tester, so the
    // tester is also destroyed first when the test object goes.
    std::unique_ptr<InstanceList> m_list;
    std::unique_ptr<QAbstractItemModelTester> m_tester;

    // Replaces the list of an earlier call, so references to that one are dead afterwards. A test
    // that wants rows still has to start a load itself. The default root is relative and names the
    // same folder the tests fill through fixture.path("instances").
    InstanceList &makeList(InstanceFixture &fixture, const QStringList &roots = {QStringLiteral("instances")})
    {
        // The old tester still refers to the old list, which the next assignment destroys, so it
        // has to go first.
        m_tester.reset();
        m_list = std::make_unique<InstanceList>(&fixture.global(), roots);
        // Attached before any load, so the tester sees every row signal the list sends from here
        // on. In this mode a broken model rule counts as a failure of the running test.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_list.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        return *m_list;
    }

private slots:
    // The model goes before the fixture's folder and settings.
    void cleanup()
    {
        // QtTest calls this slot after each test function and data row, failed ones included. Some
        // tests also call it themselves to end the list at a chosen moment; the later call then
        // finds both pointers empty and does nothing. The tester goes first because it refers to
        // the list.
        m_tester.reset();
        m_list.reset();
    }

    // A load in the background ends with the rows, groups and disk a reload of the same folders
    // gives, whatever the folders hold.
    void backgroundLoadListsWhatAReloadLists_data()
    {
        // The rows hold no expected result: the test loads the same files twice, in two ways, and
        // compares the outcomes with each other.
        QTest::addColumn<FileSet>("files");
        QTest::addColumn<QStringList>("roots");
        const QStringList one{QStringLiteral("instances")};
        QTest::newRow("no instances") << FileSet{} << one;
        // More than one step of the interface thread.
        QTest::newRow("many instances") << manyInstances(70) << one;
        // Only "broken" and "fine" are to be listed. The first has a section header without its
        // closing bracket, so it shows as broken; "other" is of another type and "no settings" has
        // no instance.cfg, so both stay hidden.
        QTest::newRow("broken and hidden ones")
            << FileSet{{"instances/broken/instance.cfg", "[General\nname=Broken\n"},
                       {"instances/other/instance.cfg", "[General]\nInstanceType=Legacy\n"},
                       {"instances/no settings/readme.txt", "not an instance"},
                       {"instances/fine/instance.cfg", "[General]\nname=Fine\n"}}
            << one;
        // The id b exists in both roots, so the order of the roots decides which folder gets it.
        // The groups file puts a and c, which lie in different roots, into one group.
        QTest::newRow("groups and a second root")
            << FileSet{{"instances/a/instance.cfg", "[General]\nname=A\n"},
                       {"instances/b/instance.cfg", "[General]\nname=B\n"},
                       {"more/b/instance.cfg", "[General]\nname=Other B\n"},
                       {"more/c/instance.cfg", "[General]\nname=C\n"},
                       {"instgroups.json", R"({"formatVersion": "1", "groups": {"G": {"instances": ["a", "c"]}}})"}}
            << QStringList{QStringLiteral("instances"), QStringLiteral("more")};
        // The settings file was set aside by an update that was killed: the load puts it back.
        QTest::newRow("update cut short")
            << FileSet{{"instances/pack/.instance-commit/plan.json", R"({"place":[{"path":"instance.cfg","replaces":true}],"remove":[]})"},
                       {"instances/pack/.instance-commit/old/instance.cfg", "[General]\nname=Before the update\n"},
                       {"instances/pack/.instance-commit/new/mods/new.jar", "new"}}
            << one;
        // The lock's process is gone: the folder is removed.
        QTest::newRow("install cut short")
            << FileSet{{"instances/.tmp/abc123/instance.cfg", "[General]\nname=Half made\n"},
                       {"instances/.tmp/abc123.lock", "2147483646\nveltrane\n\n"},
                       {"instances/kept/instance.cfg", "[General]\nname=Kept\n"}}
            << one;
    }

    void backgroundLoadListsWhatAReloadLists()
    {
        QFETCH(FileSet, files);
        QFETCH(QStringList, roots);
        // Indexed by the loop's bool: 0 holds the result of the plain reload, 1 that of the
        // background load.
        QStringList rows[2];
        QStringList disk[2];
        for (const bool background : {false, true}) {
            // Each pass writes the files anew into its own fixture, because a load may change the
            // disk and the second pass must not start from what the first one left.
            InstanceFixture fixture;
            QVERIFY(writeFiles(fixture, files));
            InstanceList &list = makeList(fixture, roots);
            if (background) {
                // The spy has to exist before the load starts, or an early signal would go
                // uncounted.
                QSignalSpy loaded(&list, &InstanceList::instancesLoaded);
                list.loadInBackground();
                // loadInBackground returns while the load is still under way. The rows may only be
                // read once instancesLoaded has arrived, whereas reloadInstances has them ready
                // when it returns.
                QVERIFY(list.isLoading());
                QTRY_COMPARE(loaded.size(), 1);
                QVERIFY(!list.isLoading());
            } else {
                list.reloadInstances();
            }
            rows[background] = shown(list);
            // The disk is compared as well as the rows, because a load also acts on files: it puts
            // back the settings of an update cut short and removes the folder of an install cut
            // short.
            disk[background] = TestFiles::filesBelow(fixture.path(QString()));
            // Ends the list while this pass's fixture still exists; the fixture goes out of scope
            // at the end of the loop body.
            cleanup();
        }
        QCOMPARE(rows[1], rows[0]);
        QCOMPARE(disk[1], disk[0]);
    }

    // Folders that come, go or change their name while the load runs (after it found the
    // folders) are in step once it is done: nothing lost, nothing twice.
    void folderChangesDuringTheLoadAreTakenIn_data()
    {
        // An empty column means that nothing is added or nothing is removed. With both filled in,
        // the folder in "removed" is renamed to the one in "added".
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("removed");
        QTest::newRow("folder added") << "new" << "";
        // i050 and i060 are among the seventy folders i000 to i069 the test writes.
        QTest::newRow("folder removed") << "" << "i050";
        QTest::newRow("folder renamed") << "renamed" << "i060";
    }

    void folderChangesDuringTheLoadAreTakenIn()
    {
        QFETCH(QString, added);
        QFETCH(QString, removed);
        InstanceFixture fixture;
        // Seventy instances take the load more than one step, which leaves time to change a folder
        // between the first inserted rows and the end.
        QVERIFY(writeFiles(fixture, manyInstances(70)));
        // Without a uuid, an instance writes one into its settings file as soon as it is made.
        if (!removed.isEmpty())
            QVERIFY(fixture.writeInstance(QStringLiteral("instances"), removed));
        InstanceList &list = makeList(fixture);
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QSignalSpy loaded(&list, &InstanceList::instancesLoaded);
        list.loadInBackground();
        // The first inserted rows show that the search for folders is over. The next check makes
        // sure that the load is still running, since otherwise the change below would come too
        // late to test anything.
        QVERIFY(inserted.wait());
        QVERIFY(list.isLoading());

        // Keeps its trailing slash, because folder names are appended to it directly.
        const QString root = fixture.path(QStringLiteral("instances/"));
        if (!added.isEmpty() && !removed.isEmpty())
            QVERIFY(QDir().rename(root + removed, root + added));
        else if (!added.isEmpty())
            QVERIFY(fixture.writeInstance(QStringLiteral("instances"), added));
        else
            QVERIFY(QDir(root + removed).removeRecursively());

        // Read from the disk after the change, so one expectation serves all three cases: 71
        // folders after adding, 69 after removing and 70 after renaming. Without QDir::Hidden, a
        // dot folder such as .tmp is not counted on Unix.
        QStringList expected = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QTRY_COMPARE(loaded.size(), 1);
        // Retried, because the list may take in the folder change only after the load has been
        // announced as done.
        QTRY_COMPARE(list.rowCount(), int(expected.size()));
        // Both sides are sorted because a late folder may land in any row. Comparing whole lists,
        // not only counts, also catches one id listed twice while another is missing.
        QStringList listed = ids(list);
        listed.sort();
        expected.sort();
        QCOMPARE(listed, expected);
    }

    // Whatever cuts the load short (a reload, a commit, a change of roots, the list's end), the
    // list ends whole, each instance once, and the end of the load is announced once.
    void loadCutShortEndsOnce_data()
    {
        // The word in this column picks the branch the test takes to interrupt the load; a word
        // the test does not know would end up in the branch that destroys the list.
        QTest::addColumn<QString>("cut");
        QTest::newRow("reload") << "reload";
        QTest::newRow("commit") << "commit";
        QTest::newRow("roots changed") << "roots";
        QTest::newRow("list destroyed") << "destroyed";
    }

    void loadCutShortEndsOnce()
    {
        QFETCH(QString, cut);
        InstanceFixture fixture;
        QVERIFY(writeFiles(fixture, manyInstances(70)));
        // This folder lies outside the starting root, so it may appear only when the "roots" case
        // adds its parent folder.
        QVERIFY(fixture.writeInstance(QStringLiteral("more"), QStringLiteral("elsewhere")));
        InstanceList &list = makeList(fixture);
        const auto setting = fixture.global().findSetting(QStringLiteral("AdditionalInstanceDirs"));
        // The test connects the setting to the list itself. Of the four cases only "roots" changes
        // the setting, and the slot then runs inside that setValue call.
        connect(setting.get(), &Setting::SettingChanged, &list, &InstanceList::on_InstFolderChanged);
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QSignalSpy loaded(&list, &InstanceList::instancesLoaded);
        list.loadInBackground();
        QVERIFY(inserted.wait());
        QVERIFY(list.isLoading());

        // Taken before the interruption: the seventy folders of the first root. The commit and the
        // root change each add one id to this list, a reload adds none.
        QStringList expected = QDir(fixture.path(QStringLiteral("instances"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (cut == QLatin1String("reload")) {
            list.reloadInstances();
        } else if (cut == QLatin1String("commit")) {
            // A full commit in the middle of the load: the staged folder becomes the instance
            // "made", which must then be listed beside the seventy others, once.
            const QString staging = list.createStagingFolder(QString());
            QVERIFY(TestFiles::write(staging + QStringLiteral("/instance.cfg"), "[General]\nname=Made\n"));
            BuiltTask task;
            task.setModifiedName(QStringLiteral("made"));
            QVERIFY(list.placeStagedInstance(staging, &task, QString()));
            expected.append(QStringLiteral("made"));
        } else if (cut == QLatin1String("roots")) {
            fixture.global().setValue(QStringLiteral("AdditionalInstanceDirs"), QStringList{QStringLiteral("more")});
            expected.append(QStringLiteral("elsewhere"));
        } else {
            // The references into the list are dead after this call, hence the early return below.
            // The wait runs the event loop so that work the load had queued gets its turn with the
            // list gone; it must neither crash nor touch the list.
            cleanup();
            QTest::qWait(50);
            return;
        }
        // Checked without waiting: each of the three interruptions has to finish the load and
        // announce its end before its call returns.
        QVERIFY(!list.isLoading());
        QCOMPARE(loaded.size(), 1);
        // What the load had read but not listed yet is dropped, not listed a second time.
        QTest::qWait(50);
        QCOMPARE(loaded.size(), 1);
        QStringList listed = ids(list);
        listed.sort();
        expected.sort();
        QCOMPARE(listed, expected);
    }

    void listsFoldersOfTheGameType_data()
    {
        // The settings lines passed to writeInstance, which decide on their own whether the folder
        // is listed.
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("listed");
        QTest::newRow("OneSix") << QByteArray("InstanceType=OneSix\n") << true;
        // An empty type and a missing one both count as this game's type. A type that is set has
        // to match exactly, including letter case, so "onesix" is left out.
        QTest::newRow("empty type") << QByteArray("InstanceType=\n") << true;
        QTest::newRow("no type") << QByteArray() << true;
        QTest::newRow("other letter case") << QByteArray("InstanceType=onesix\n") << false;
        QTest::newRow("other type") << QByteArray("InstanceType=Legacy\n") << false;
    }

    void listsFoldersOfTheGameType()
    {
        QFETCH(QByteArray, lines);
        QFETCH(bool, listed);
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("pack"), lines));
        // A folder without a settings file is present in each case. The whole id list is compared
        // below, so listing this folder would fail the test.
        QVERIFY(QDir().mkpath(fixture.path(QStringLiteral("instances/no settings"))));
        InstanceList &list = makeList(fixture);
        list.reloadInstances();
        QCOMPARE(ids(list), listed ? QStringList{QStringLiteral("pack")} : QStringList{});
    }

    void eachRootIsSearchedOnce()
    {
        InstanceFixture fixture;
        QVERIFY(QDir().mkpath(fixture.path(QStringLiteral("instances"))));
        // The first three entries name one folder in different spellings: relative, absolute with
        // a trailing slash, and with a leading "./". They must shrink to a single root, which
        // leaves two with "extra".
        InstanceList &list = makeList(fixture, {QStringLiteral("instances"), fixture.path(QStringLiteral("instances/")),
                                                QStringLiteral("./instances"), QStringLiteral("extra")});
        // The expected paths are worked out after the list was made, since canonicalFilePath
        // returns an empty string for a folder that does not exist and the test itself never makes
        // "extra". The outer parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        QCOMPARE(list.instanceRoots(), (QStringList{QFileInfo(fixture.path(QStringLiteral("instances"))).canonicalFilePath(),
                                                    QFileInfo(fixture.path(QStringLiteral("extra"))).canonicalFilePath()}));
    }

    void emptyRootAtStartIsTheDataFolder()
    {
        InstanceFixture fixture;
        // This is one root with an empty path, not an empty list of roots, and it stands for the
        // current folder. An empty entry among the additional folders is treated differently:
        // changedRootsRebuildTheList expects it to be ignored.
        InstanceList &list = makeList(fixture, {QString()});
        QCOMPARE(list.instanceRoots(), QStringList{QDir::current().canonicalPath()});
    }

    void firstRootClaimsAnId()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("first"), QStringLiteral("pack"), "name=First\n"));
        QVERIFY(fixture.writeInstance(QStringLiteral("second"), QStringLiteral("pack"), "name=Second\n"));
        // A second, unclaimed folder shows that only the duplicate is skipped and not the rest of
        // its root.
        QVERIFY(fixture.writeInstance(QStringLiteral("second"), QStringLiteral("other")));
        InstanceList &list = makeList(fixture, {QStringLiteral("first"), QStringLiteral("second")});
        // Has to come before the reload that logs the warning. QtTest also fails the test if the
        // announced message never arrives, so this line checks that the duplicate is reported.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Duplicate instance ID \"pack\" found in .*second.* already claimed by .*first")));
        list.reloadInstances();
        // Two rows: "pack" from the first root and "other" from the second.
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.findInstance(QStringLiteral("pack"))->instanceName(), QStringLiteral("First"));
    }

    // A link whose folder is found anyway is left out; containment is by whole path components.
    void linksIntoRootsAreSkipped_data()
    {
        QTest::addColumn<QString>("linkTarget");
        QTest::addColumn<bool>("listed");
        QTest::newRow("into the same root") << "instances/real" << false;
        QTest::newRow("into another root") << "extra/real" << false;
        QTest::newRow("outside the roots") << "elsewhere/real" << true;
        // The path of instances2 begins with the same characters as that of instances but lies
        // beside it. A plain comparison of text prefixes would take the link for one into the root
        // and drop it.
        QTest::newRow("sibling sharing the root's name") << "instances2/real" << true;
    }

    void linksIntoRootsAreSkipped()
    {
        QFETCH(QString, linkTarget);
        QFETCH(bool, listed);
        InstanceFixture fixture;
        const QString target = fixture.path(linkTarget);
        // The target is a complete instance folder in each case, so only the place the link points
        // to can decide whether it is listed.
        QVERIFY(TestFiles::write(target + QStringLiteral("/instance.cfg"), "[General]\n"));
        QVERIFY(QDir().mkpath(fixture.path(QStringLiteral("instances"))));
        QVERIFY(QFile::link(target, fixture.path(QStringLiteral("instances/link"))));
        InstanceList &list = makeList(fixture, {QStringLiteral("instances"), QStringLiteral("extra")});
        list.reloadInstances();
        // Only the link is looked up. In the second case "real" may be listed as well, being an
        // instance folder directly inside the root "extra".
        QCOMPARE(list.findInstance(QStringLiteral("link")) != nullptr, listed);
    }

    void rowsShowTheInstances()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("pack"), "name=My Pack\niconKey=grass\n"));
        InstanceList &list = makeList(fixture);
        list.reloadInstances();
        list.assignGroup(QStringLiteral("pack"), QStringLiteral("Modded"));
        const QModelIndex row = list.index(0);
        BaseInstance *instance = list.instanceAt(0);
        QCOMPARE(row.data(Qt::DisplayRole).toString(), QStringLiteral("My Pack"));
        QCOMPARE(row.data(Qt::EditRole).toString(), QStringLiteral("My Pack"));
        QCOMPARE(row.data(Qt::DecorationRole).toString(), QStringLiteral("grass"));
        QCOMPARE(row.data(Qt::ToolTipRole).toString(), instance->instanceRoot());
        QCOMPARE(row.data(Qt::AccessibleTextRole).toString(), QStringLiteral("My Pack Instance"));
        QCOMPARE(row.data(InstanceList::GroupNameRole).toString(), QStringLiteral("Modded"));
        // The role hands out the very object the list holds, so the pointers must be equal.
        QCOMPARE(row.data(InstanceList::InstanceObjectRole).value<BaseInstance *>(), instance);
        QCOMPARE(row.data(InstanceList::InstanceKeyRole).toString(), QStringLiteral("pack"));
        // A role the model does not know has to give an invalid value and not an empty string, so
        // that a view can tell it has no data.
        QVERIFY(!row.data(Qt::UserRole + 7).isValid());
        QCOMPARE(list.flags(row), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        // The list has one row, so asking for row 1 gives an invalid index, which must carry no
        // flags.
        QCOMPARE(list.flags(list.index(1)), Qt::NoItemFlags);
    }

    // Hundreds of instances must not write hundreds of lines at every start.
    void loadingLogsNoLinePerInstanceUnlessAsked_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("logged");
        QTest::newRow("default rules") << QString() << false;
        QTest::newRow("instance load lines on") << QStringLiteral("launcher.instance.load.debug=true") << true;
    }

    void loadingLogsNoLinePerInstanceUnlessAsked()
    {
        QFETCH(QString, rules);
        QFETCH(bool, logged);
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        const QStringList packs{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")};
        for (const QString &id : packs)
            QVERIFY(fixture.writeInstance(QStringLiteral("instances"), id, "InstanceType=OneSix\nname=" + id.toUtf8()));
        // Filter rules hold for the whole process. The guard resets them even when a check below
        // fails and returns early, so that later tests do not log by these rules.
        const auto restoreRules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        QLoggingCategory::setFilterRules(rules);

        // Started before the list is made, so messages from its construction are captured as well.
        LogCapture capture;
        InstanceList &list = makeList(fixture);
        list.reloadInstances();
        QCOMPARE(list.rowCount(), packs.size());
        const QString log = capture.messages().join('\n');
        for (const QString &id : packs) {
            // Compared with the flag, not just tested, so a line that turns up unasked fails in
            // the same way as one that is missing. The whole captured log is passed on as the
            // failure text.
            QVERIFY2(log.contains(QStringLiteral("Found instance ID \"%1\"").arg(id)) == logged, qPrintable(log));
            QVERIFY2(log.contains(QStringLiteral("Loaded instance \"%1\"").arg(id)) == logged, qPrintable(log));
        }
    }

    void renamingThroughTheModel()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("pack"), "name=Pack\n"));
        InstanceList &list = makeList(fixture);
        list.reloadInstances();
        QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
        // Setting the name it already has is accepted but must announce no change; the count of
        // zero below checks that. Without a role, setData works on Qt::EditRole.
        QVERIFY(list.setData(list.index(0), QStringLiteral("Pack")));
        QCOMPARE(changed.size(), 0);
        QVERIFY(list.setData(list.index(0), QStringLiteral("Renamed")));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(list.index(0).data().toString(), QStringLiteral("Renamed"));
        // Only the edit role takes a new name. The line after it tries row 3 of a list with one
        // row, so it passes an invalid index, which must be refused too.
        QVERIFY(!list.setData(list.index(0), QStringLiteral("x"), Qt::DisplayRole));
        QVERIFY(!list.setData(list.index(3), QStringLiteral("x")));
    }

    void dragCarriesOneInstanceId()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("a")));
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("b")));
        InstanceList &list = makeList(fixture);
        list.reloadInstances();
        // mimeData hands its result over to the caller, hence the unique_ptr.
        const std::unique_ptr<QMimeData> one(list.mimeData({list.index(1)}));
        QCOMPARE(one->data(QStringLiteral("application/x-instanceid")), list.instanceAt(1)->id().toUtf8());
        // Row and column of -1 with an empty parent index mean a drop on the view as a whole, not
        // on or between particular items.
        QVERIFY(list.canDropMimeData(one.get(), Qt::MoveAction, -1, -1, {}));
        // A drag of two rows must not carry the id format at all, so the list refuses to take it
        // as a drop.
        const std::unique_ptr<QMimeData> two(list.mimeData({list.index(0), list.index(1)}));
        QVERIFY(!two->hasFormat(QStringLiteral("application/x-instanceid")));
        QVERIFY(!list.canDropMimeData(two.get(), Qt::MoveAction, -1, -1, {}));
        QVERIFY(list.mimeTypes().contains(QStringLiteral("application/x-instanceid")));
        QCOMPARE(list.supportedDragActions(), Qt::MoveAction);
    }

    void watcherFollowsTheFolders()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("stays")));
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("goes")));
        InstanceList &list = makeList(fixture);
        list.reloadInstances();
        // A QPointer becomes null when its object is deleted, so these two show which objects
        // outlive the folder changes.
        QPointer<BaseInstance> stays = list.findInstance(QStringLiteral("stays"));
        QPointer<BaseInstance> goes = list.findInstance(QStringLiteral("goes"));
        // The spy is set on the object that is about to go: it must report its new status before
        // it is deleted.
        QSignalSpy vanished(goes.data(), &BaseInstance::statusChanged);

        // Moved in whole, as a copy finishes.
        QVERIFY(fixture.writeInstance(QStringLiteral("outside"), QStringLiteral("new")));
        QVERIFY(QDir().rename(fixture.path(QStringLiteral("outside/new")), fixture.path(QStringLiteral("instances/new"))));
        // Retried, because the file system watcher reports changes through the event loop. The
        // test calls no reload after the first one, so only the watcher can bring this row in.
        QTRY_VERIFY(list.findInstance(QStringLiteral("new")));

        QVERIFY(QDir(fixture.path(QStringLiteral("instances/goes"))).removeRecursively());
        QTRY_VERIFY(goes.isNull());
        QCOMPARE(vanished.size(), 1);
        // The second argument of the signal is the status changed to.
        QCOMPARE(vanished.first().at(1).value<BaseInstance::Status>(), BaseInstance::Status::Vanished);
        // The surviving instance must be the same object as before, not one opened anew, or
        // pointers held elsewhere would dangle after an unrelated folder change. In the next check
        // the new folder comes after the row that stayed.
        QCOMPARE(list.findInstance(QStringLiteral("stays")), stays.data());
        QCOMPARE(ids(list), (QStringList{QStringLiteral("stays"), QStringLiteral("new")}));
    }

    void vanishedRunningInstanceLivesUntilItsGameEnds_data()
    {
        QTest::addColumn<QString>("renamedTo"); // empty: the folder is removed
        QTest::newRow("folder removed") << QString();
        QTest::newRow("folder renamed") << QStringLiteral("renamed");
    }

    // The object of the vanished folder still ends its game; nothing it writes then may bring
    // the folder back, or the next reload would list the instance twice.
    void vanishedRunningInstanceLivesUntilItsGameEnds()
    {
        QFETCH(QString, renamedTo);
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("pack"),
                                      "uuid=0123456789abcdef0123456789abcdef\n"));
        InstanceList &list = makeList(fixture);
        list.reloadInstances();
        QPointer<BaseInstance> running = list.instanceAt(0);
        // Kept from before the change, because the checks at the end need the original path after
        // the object is gone.
        const QString folder = running->instanceRoot();
        running->setRunning(true);
        // Begins recording play time, so that ending it after the folder has vanished gives the
        // object something to write.
        running->recordPlayTime(true);
        if (renamedTo.isEmpty())
            QVERIFY(QDir(folder).removeRecursively());
        else
            QVERIFY(QDir().rename(folder, fixture.path(QStringLiteral("instances/") + renamedTo)));
        list.reloadInstances();
        QCOMPARE(ids(list), renamedTo.isEmpty() ? QStringList{} : QStringList{renamedTo});
        // The row is gone but the object must live on, marked as vanished, since its game still
        // runs.
        QVERIFY(running);
        QCOMPARE(running->status(), BaseInstance::Status::Vanished);

        // Ending the play time and changing the name both store settings, which must not create
        // the old folder again. The object may go only after setRunning(false), and as that can
        // happen through the event loop, its end is awaited.
        running->recordPlayTime(false);
        running->assignName(QStringLiteral("Changed at the end"));
        running->setRunning(false);
        QTRY_VERIFY(running.isNull());
        QVERIFY(!QFileInfo::exists(folder));
        list.reloadInstances();
        QCOMPARE(ids(list), renamedTo.isEmpty() ? QStringList{} : QStringList{renamedTo});
    }

    // A launch asked for (its controller still asking the user) holds the object as a running
    // game does: it goes once the launch has ended, not under the launch.
    void instanceWithARequestedLaunchOutlivesItsRow()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("pack")));
        InstanceList &list = makeList(fixture);
        list.reloadInstances();
        QPointer<BaseInstance> requested = list.instanceAt(0);
        // The hold makes the instance busy without making it run; the two checks below pin down
        // this difference.
        requested->holdForLaunch();
        QVERIFY(requested->isBusy());
        QVERIFY(!requested->isRunning());
        QVERIFY(QDir(requested->instanceRoot()).removeRecursively());
        list.reloadInstances();
        QCOMPARE(list.rowCount(), 0);
        QVERIFY(requested);
        QCOMPARE(requested->status(), BaseInstance::Status::Vanished);

        // The launch task takes over before the request ends; the object waits for both.
        requested->setRunning(true);
        requested->releaseLaunchHold();
        // Carries out deletions already scheduled with deleteLater. Had releasing the hold
        // scheduled one although the game runs, the object would be gone here and the next check
        // would notice, instead of passing only because the event loop had not turned yet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(requested);
        requested->setRunning(false);
        QTRY_VERIFY(requested.isNull());
    }

    void unreadableSettingsFileShowsABrokenInstance()
    {
        InstanceFixture fixture;
        const QString cfg = fixture.path(QStringLiteral("instances/broken/instance.cfg"));
        // The section header lacks its closing bracket, which makes the file unreadable as
        // settings.
        const QByteArray content("[General\nname=Broken\n");
        QVERIFY(TestFiles::write(cfg, content));
        {
            InstanceList &list = makeList(fixture);
            list.reloadInstances();
            BaseInstance *instance = list.findInstance(QStringLiteral("broken"));
            QVERIFY(instance);
            QVERIFY(instance->isBroken());
            QVERIFY(!instance->canStartLaunch());
            // The status text has to name the file, so that a user can find and mend it.
            QVERIFY2(instance->statusText().contains(cfg), qPrintable(instance->statusText()));
            // Renaming a broken instance must not write its settings, or the file's contents,
            // which the user may still repair by hand, would be lost.
            instance->assignName(QStringLiteral("Renamed"));
            cleanup();
        }
        // Read only after cleanup has destroyed the list, so a write put off until the instance's
        // end would be caught too. The check after it makes sure that no other file was left
        // beside the settings.
        QCOMPARE(TestFiles::read(cfg), content);
        QStringList entries = QDir(fixture.path(QStringLiteral("instances/broken"))).entryList(QDir::Files);
        QCOMPARE(entries, QStringList{QStringLiteral("instance.cfg")});
    }

    void withoutGameCreatorFoldersOpenBroken()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("pack")));
        InstanceFactory::setGameCreator({});
        // The game creator is shared by the whole process, so the guard installs it again however
        // this test ends. No check stands between clearing it and making the guard, as a failure
        // there would return with the creator still missing.
        const auto reinstall = qScopeGuard([] { TestGameType::install(); });
        InstanceList &list = makeList(fixture);
        list.reloadInstances();
        QCOMPARE(list.rowCount(), 1);
        QVERIFY(list.instanceAt(0)->isBroken());
        QVERIFY(!list.instanceAt(0)->statusText().isEmpty());
    }

    void lookUps()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("base"),
                                      "uuid=0123456789abcdef0123456789abcdef\nManagedPackName=Big Pack\n"));
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("copy")));
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("other")));
        InstanceList &list = makeList(fixture);
        list.reloadInstances();
        // Writes the links as the text of a JSON array, the form the setting is stored in. Inside
        // the lambda the parameter hides the function ids.
        const auto link = [&list](const QString &id, const QString &ids) {
            list.findInstance(id)->settingsObject()->setValue(QStringLiteral("linkedInstances"), ids);
        };
        link(QStringLiteral("copy"), QStringLiteral("[\"base\"]"));
        link(QStringLiteral("other"), QStringLiteral("[\"else\"]"));
        BaseInstance *base = list.findInstance(QStringLiteral("base"));
        QVERIFY(base);
        // findInstance accepts the uuid from the settings file as well as the folder's name.
        QCOMPARE(list.findInstance(QStringLiteral("0123456789abcdef0123456789abcdef")), base);
        QCOMPARE(list.findInstance(QString()), nullptr);
        QCOMPARE(list.findByManagedPackName(QStringLiteral("Big Pack")), base);
        // The other two instances have no pack name, so an empty search must not match them.
        QCOMPARE(list.findByManagedPackName(QString()), nullptr);
        QCOMPARE(list.indexOfInstance(base), ids(list).indexOf(QStringLiteral("base")));
        // Links are followed backwards: "copy" names "base" in its own setting, so it is returned
        // when "base" is asked for. "other" points elsewhere and is left out.
        QCOMPARE(list.linkedInstancesOf(QStringLiteral("base")), QStringList{QStringLiteral("copy")});
    }

    void playTimeIsMigratedOnce()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("a"), "totalTimePlayed=10\n"));
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("b"), "totalTimePlayed=20\n"));
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("c"),
                                      "totalTimePlayed=400\nCountGameTime=false\n"));
        fixture.playTime().setValue(QStringLiteral("TotalPlayTime"), 5);
        InstanceList &list = makeList(fixture);
        list.reloadInstances();
        // The stored total of 5 grows by 10 and 20 to 35. The 400 of "c" is left out because that
        // instance has its game time excluded from counting.
        QCOMPARE(fixture.playTime().value(QStringLiteral("TotalPlayTime")).toLongLong(), 35);
        QVERIFY(fixture.playTime().value(QStringLiteral("TotalPlayTimeMigrated")).toBool());
        // With the migrated mark set, another reload must not add the times again; a second
        // migration would give 65.
        list.reloadInstances();
        QCOMPARE(fixture.playTime().value(QStringLiteral("TotalPlayTime")).toLongLong(), 35);
    }

    void changedRootsRebuildTheList()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("a")));
        QVERIFY(fixture.writeInstance(QStringLiteral("more"), QStringLiteral("b")));
        QVERIFY(fixture.writeInstance(QStringLiteral("more"), QStringLiteral("c")));
        QVERIFY(TestFiles::write(fixture.path(QStringLiteral("instgroups.json")),
                                 R"({"formatVersion": "1", "groups": {"G": {"instances": ["a"]}}})"));
        InstanceList &list = makeList(fixture);
        const auto setting = fixture.global().findSetting(QStringLiteral("AdditionalInstanceDirs"));
        connect(setting.get(), &Setting::SettingChanged, &list, &InstanceList::on_InstFolderChanged);
        list.reloadInstances();
        QCOMPARE(list.groupNameOf(QStringLiteral("a")), QStringLiteral("G"));
        // The groups have been read by now. Removing the file means that it can only exist again
        // later if the list wrote it from memory.
        QVERIFY(QFile::remove(fixture.path(QStringLiteral("instgroups.json"))));
        QPointer<BaseInstance> old = list.instanceAt(0);

        QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
        // The slot runs inside this call, so the checks below need no waiting. The empty entry
        // adds no root, which leaves "instances" and "more".
        fixture.global().setValue(QStringLiteral("AdditionalInstanceDirs"), QStringList{QString(), QStringLiteral("more")});
        // One removal signal has to cover the old rows, here from first row 0 to last row 0.
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.first().at(1).toInt(), 0);
        QCOMPARE(removed.first().at(2).toInt(), 0);
        // The old object must be gone by the time the call returns: nothing in between runs the
        // event loop, so a deletion put off until later would fail here.
        QVERIFY(old.isNull());
        QCOMPARE(ids(list), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(list.instanceRoots().size(), 2);
        // Saved before the roots changed, then read again.
        QVERIFY(QFile::exists(fixture.path(QStringLiteral("instgroups.json"))));
        QCOMPARE(list.groupNameOf(QStringLiteral("a")), QStringLiteral("G"));
    }

    void rootChangeWaitsForRunningGames_data()
    {
        QTest::addColumn<bool>("requested"); // a launch asked for, not yet running
        QTest::newRow("game running") << false;
        QTest::newRow("launch being prepared") << true;
    }

    void rootChangeWaitsForRunningGames()
    {
        QFETCH(bool, requested);
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("a")));
        QVERIFY(fixture.writeInstance(QStringLiteral("moved"), QStringLiteral("b")));
        InstanceList &list = makeList(fixture);
        const auto setting = fixture.global().findSetting(QStringLiteral("InstanceDir"));
        connect(setting.get(), &Setting::SettingChanged, &list, &InstanceList::on_InstFolderChanged);
        list.reloadInstances();
        BaseInstance *running = list.instanceAt(0);
        if (requested)
            running->holdForLaunch();
        else
            running->setRunning(true);

        // The change is announced as postponed and not dropped. Until the instance is free again,
        // the list must keep its row and its object.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("change applies once every game has ended")));
        fixture.global().setValue(QStringLiteral("InstanceDir"), QStringLiteral("moved"));
        QCOMPARE(ids(list), QStringList{QStringLiteral("a")});
        QCOMPARE(list.instanceAt(0), running);
        if (requested)
            running->releaseLaunchHold();
        else
            running->setRunning(false);
        // Retried, as the postponed change need not be applied within the call that frees the
        // instance. "b" stands alone because this setting replaces the main root instead of adding
        // one.
        QTRY_COMPARE(ids(list), QStringList{QStringLiteral("b")});
    }

    void stagingFolderLiesInAConfiguredRoot()
    {
        InstanceFixture fixture;
        InstanceList &list = makeList(fixture, {QStringLiteral("instances"), QStringLiteral("extra")});
        const QString staging = list.createStagingFolder(QString());
        // Puts something into the first staging folder, so that handing out the same folder twice
        // would also show as a second one that is not empty.
        QVERIFY(TestFiles::write(staging + QStringLiteral("/instance.cfg"), "[General]\n"));
        const QString next = list.createStagingFolder(QString());
        static const QRegularExpression sixHexDigits(QStringLiteral("^[0-9a-f]{6}$"));
        for (const QString &made : {staging, next}) {
            QCOMPARE(QFileInfo(made).dir().absolutePath(), list.instanceRoots().first() + QStringLiteral("/.tmp"));
            QVERIFY2(sixHexDigits.match(QFileInfo(made).fileName()).hasMatch(), qPrintable(made));
        }
        QVERIFY(next != staging);
        QVERIFY(QFileInfo(next).isDir());
        QVERIFY(QDir(next).isEmpty());
        // A root given explicitly is used in place of the first one.
        QVERIFY(list.createStagingFolder(list.instanceRoots().at(1)).startsWith(list.instanceRoots().at(1)));

        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("is no longer configured or accessible")));
        // An unknown root gives an empty path, and the folder must not be created on the way.
        // Callers therefore have to check the result before writing below it.
        QVERIFY(list.createStagingFolder(fixture.path(QStringLiteral("elsewhere"))).isEmpty());
        QVERIFY(!QFileInfo::exists(fixture.path(QStringLiteral("elsewhere"))));
    }

    void commitPlacesANewInstance_data()
    {
        QTest::addColumn<QString>("modifiedName");
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<QString>("id");
        // The typed name goes before the pack's own name, which is used only when none was typed,
        // as in the next row.
        QTest::newRow("typed name") << "My Pack" << "Pack" << "My Pack";
        QTest::newRow("pack name") << "" << "Pack" << "Pack";
        // The slash and the colon each become a dash, so the name stays a single folder. In the
        // row after it, "taken" exists already and the first free counter is added.
        QTest::newRow("name with a slash") << "a/b:c" << "" << "a-b-c";
        QTest::newRow("name taken") << "taken" << "" << "taken(1)";
    }

    void commitPlacesANewInstance()
    {
        QFETCH(QString, modifiedName);
        QFETCH(QString, baseName);
        QFETCH(QString, id);
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("taken")));
        InstanceList &list = makeList(fixture);
        list.reloadInstances();
        const QString staging = list.createStagingFolder(QString());
        // The name in the staged settings differs from the folder names in the data: the id comes
        // from the task, the shown name from the file.
        QVERIFY(TestFiles::write(staging + QStringLiteral("/instance.cfg"), "[General]\nname=Made\n"));
        BuiltTask task;
        task.setModifiedName(modifiedName);
        task.setBaseName(baseName);
        QSignalSpy selected(&list, &InstanceList::instanceSelectRequest);

        QVERIFY(list.placeStagedInstance(staging, &task, QStringLiteral("New")));
        // The staged folder has to be moved into the root, not copied, so nothing is left under
        // its old path.
        QVERIFY(!QFileInfo::exists(staging));
        BaseInstance *made = list.findInstance(id);
        QVERIFY(made);
        QCOMPARE(made->instanceName(), QStringLiteral("Made"));
        QCOMPARE(list.groupNameOf(id), QStringLiteral("New"));
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().first().toString(), id);
        // The group is checked on disk too, because the commit has to save it without a further
        // call.
        QVERIFY(TestFiles::read(fixture.path(QStringLiteral("instgroups.json"))).contains(id.toUtf8()));
    }

    // Until an instance is opened, the groups file may not have been read; a change made then
    // must not be saved over the groups in it, nor be wiped by its first read.
    void groupChangesKeepUnreadGroups_data()
    {
        QTest::addColumn<bool>("reloadFirst");
        QTest::addColumn<bool>("commit"); // else a group is collapsed
        QTest::newRow("commit that makes the first reload") << false << true;
        QTest::newRow("commit into an empty root") << true << true;
        QTest::newRow("group collapsed in an empty root") << true << false;
    }

    void groupChangesKeepUnreadGroups()
    {
        QFETCH(bool, reloadFirst);
        QFETCH(bool, commit);
        InstanceFixture fixture;
        const QString groupsFile = fixture.path(QStringLiteral("instgroups.json"));
        // The group "Old" holds an id that no root contains. It must survive anyway, since groups
        // of instances that cannot be found at the moment are not to be thrown away.
        QVERIFY(TestFiles::write(groupsFile, R"({"formatVersion": "1", "groups": {"Old": {"instances": ["elsewhere"]}}})"));
        InstanceList &list = makeList(fixture);
        if (reloadFirst)
            list.reloadInstances();

        if (commit) {
            const QString staging = list.createStagingFolder(QString());
            QVERIFY(TestFiles::write(staging + QStringLiteral("/instance.cfg"), "[General]\nname=Made\n"));
            BuiltTask task;
            task.setModifiedName(QStringLiteral("made"));
            QVERIFY(list.placeStagedInstance(staging, &task, QStringLiteral("New")));
            QCOMPARE(ids(list), QStringList{QStringLiteral("made")});
            QCOMPARE(list.groupNameOf(QStringLiteral("made")), QStringLiteral("New"));
        } else {
            // The second argument is true for a collapsed group, which the file stores as
            // "hidden".
            list.on_GroupStateChanged(QStringLiteral("Old"), true);
        }

        // Read from the file and not through the list, because losing groups when saving is the
        // fault this test looks for.
        const QJsonObject groups = QJsonDocument::fromJson(TestFiles::read(groupsFile)).object().value("groups").toObject();
        QCOMPARE(groups.value("Old").toObject().value("instances").toArray(), QJsonArray{"elsewhere"});
        if (commit)
            QCOMPARE(groups.value("New").toObject().value("instances").toArray(), QJsonArray{"made"});
        else
            QVERIFY(groups.value("Old").toObject().value("hidden").toBool());
    }

    // Each of these would have moved the staged folder onto the root itself or out of it.
    void commitRefusesFolderNamesThatAreNone_data()
    {
        QTest::addColumn<QString>("overrideId");
        QTest::newRow("empty") << "";
        QTest::newRow("dot") << ".";
        QTest::newRow("parent") << "..";
        QTest::newRow("nested") << "../outside";
    }

    void commitRefusesFolderNamesThatAreNone()
    {
        QFETCH(QString, overrideId);
        InstanceFixture fixture;
        InstanceList &list = makeList(fixture);
        list.reloadInstances();
        const QString staging = list.createStagingFolder(QString());
        QVERIFY(TestFiles::write(staging + QStringLiteral("/instance.cfg"), "[General]\n"));
        BuiltTask task;
        // With overriding on, the id is taken as the name of the folder to write into, so these
        // values reach the commit's own check of folder names.
        task.setOverrideExisting(true);
        task.setOverrideId(overrideId);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("no usable folder name")));
        QVERIFY(!list.placeStagedInstance(staging, &task, QString()));
        // A refusal must leave the staged files where they are, and the next check makes sure that
        // none of them landed in the root itself.
        QVERIFY(QFileInfo::exists(staging + QStringLiteral("/instance.cfg")));
        QVERIFY(!QFileInfo::exists(list.instanceRoots().first() + QStringLiteral("/instance.cfg")));
    }

    // The counter added to a taken name goes up to 9000 and no further.
    void commitTakesTheLastCounterThenRefuses()
    {
        InstanceFixture fixture;
        InstanceList &list = makeList(fixture);
        list.reloadInstances();
        const QString root = list.instanceRoots().first();
        // Any entry takes a name; plain files are quicker to make and remove than folders.
        QVERIFY(TestFiles::write(root + QStringLiteral("/x"), {}));
        // Together with the plain "x" this takes x(1) to x(8999), so x(9000) is the one name left.
        // Opening for writing creates each file, and the temporary QFile closes it again at once.
        for (int n = 1; n < 9000; ++n)
            QVERIFY(QFile(root + QStringLiteral("/x(%1)").arg(n)).open(QIODevice::WriteOnly));
        BuiltTask task;
        task.setModifiedName(QStringLiteral("x"));

        const QString last = list.createStagingFolder(QString());
        QVERIFY(TestFiles::write(last + QStringLiteral("/instance.cfg"), "[General]\n"));
        QVERIFY(list.placeStagedInstance(last, &task, QString()));
        QCOMPARE(ids(list), QStringList{QStringLiteral("x(9000)")});

        // The first commit has used up x(9000), so the same task now finds no free name. It must
        // be refused without touching the staged files, the root or the list.
        const QString refused = list.createStagingFolder(QString());
        QVERIFY(TestFiles::write(refused + QStringLiteral("/instance.cfg"), "[General]\n"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("no usable folder name")));
        QVERIFY(!list.placeStagedInstance(refused, &task, QString()));
        QVERIFY(QFileInfo::exists(refused + QStringLiteral("/instance.cfg")));
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/instance.cfg")));
        QCOMPARE(ids(list), QStringList{QStringLiteral("x(9000)")});
    }

    void commitToAnUnconfiguredRootIsRefused()
    {
        InstanceFixture fixture;
        InstanceList &list = makeList(fixture);
        const QString staging = list.createStagingFolder(QString());
        BuiltTask task;
        task.setModifiedName(QStringLiteral("x"));
        // The staging folder lies in a configured root but the target does not. The target alone
        // has to be enough for a refusal.
        task.setTargetRoot(fixture.path(QStringLiteral("gone")));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("for instance is no longer configured")));
        QVERIFY(!list.placeStagedInstance(staging, &task, QString()));
    }

    void overrideCommitReadsTheInstanceAgain()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("pack"), "name=Old\nManagedPackVersionName=1.0\n"));
        InstanceList &list = makeList(fixture);
        list.reloadInstances();
        list.assignGroup(QStringLiteral("pack"), QStringLiteral("Packs"));
        QPointer<BaseInstance> before = list.findInstance(QStringLiteral("pack"));

        const QString staging = list.createStagingFolder(QString());
        QVERIFY(TestFiles::write(staging + QStringLiteral("/instance.cfg"), "[General]\nname=Old\nManagedPackVersionName=2.0\n"));
        // A file the old instance does not have, to show that the commit brings over the staged
        // content and not only the settings.
        QVERIFY(TestFiles::write(staging + QStringLiteral("/mods/new.jar"), "jar"));
        BuiltTask task;
        task.setOverrideExisting(true);
        task.setOverrideId(QStringLiteral("pack"));
        QVERIFY(list.placeStagedInstance(staging, &task, QString()));

        BaseInstance *after = list.findInstance(QStringLiteral("pack"));
        QVERIFY(after);
        // The commit has to open the instance anew, so the old object is gone and pointers to it
        // must not be used after an override. The version changing from 1.0 to 2.0 shows that the
        // new settings were read.
        QVERIFY(before.isNull());
        QCOMPARE(after->managedPackVersionName(), QStringLiteral("2.0"));
        QVERIFY(QFileInfo::exists(after->instanceRoot() + QStringLiteral("/mods/new.jar")));
        QVERIFY(!QFileInfo::exists(staging));
        // The commit was given an empty group, which must leave the existing one as it is.
        QCOMPARE(list.groupNameOf(QStringLiteral("pack")), QStringLiteral("Packs"));
    }

    void overrideOfARunningInstanceIsRefused()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("pack"), "name=Old\n"));
        InstanceList &list = makeList(fixture);
        list.reloadInstances();
        // An instance in use must not have its files replaced under the game, so the commit below
        // has to be refused.
        list.instanceAt(0)->setRunning(true);
        const QString staging = list.createStagingFolder(QString());
        QVERIFY(TestFiles::write(staging + QStringLiteral("/instance.cfg"), "[General]\nname=New\n"));
        BuiltTask task;
        task.setOverrideExisting(true);
        task.setOverrideId(QStringLiteral("pack"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to override .* in use")));
        QVERIFY(!list.placeStagedInstance(staging, &task, QString()));
        QCOMPARE(list.instanceAt(0)->instanceName(), QStringLiteral("Old"));
        // The name is checked in memory and again on disk, since the refusal must come before any
        // file is moved.
        QVERIFY(TestFiles::read(list.instanceAt(0)->instanceRoot() + QStringLiteral("/instance.cfg")).contains("name=Old"));
        // Ends the game before the list is destroyed.
        list.instanceAt(0)->setRunning(false);
    }
};

// Runs with a core application: it provides the event loop that the watcher and the retrying
// checks need, without a window system. The include below it is required because the class with
// Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(InstanceListTest)
#include "InstanceListTest.moc"
