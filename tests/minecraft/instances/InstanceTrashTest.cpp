/*
 * Moves instances to the trash, restores them and deletes them, on real folders below a fixture's
 * own directory. A test writes its instances to disk first, then calls makeList(), which puts a
 * rename into "bin", or a function that refuses, in place of the system's trash and loads what is
 * on disk. The checks then look at the folder, the launcher files, instgroups.json and the list
 * itself, since all of these have to agree after each operation. addLauncher() gives an instance a
 * launcher that is expected to go, and come back, with it.
 */
#include "core/files/links/ShellLink.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceList.h"
#include "tests/common/PinnedFile.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/TestInstance.h"

#include <QCoreApplication>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// Trash and deletion against a trash folder of the test's own ("bin"), or a trash that is not
// there at all.
class InstanceTrashTest : public QObject {
    Q_OBJECT

    TestGameType m_gameType;
    // Held here rather than in a test function, so the reference makeList() returns stays good
    // until cleanup() or the next makeList().
    std::unique_ptr<InstanceList> m_list;
    // Goes up with each move tried and is not reset between tests, so two folders of the same name
    // get different places in the bin.
    int m_binned = 0;

    // The instances must be on disk before this call: the list learns of them from the reload at
    // the end. A folder written later is unknown to it until it looks again.
    InstanceList &makeList(InstanceFixture &fixture, bool trashAvailable = true)
    {
        m_list = std::make_unique<InstanceList>(&fixture.global(), QStringList{QStringLiteral("instances")});
        const QString bin = fixture.path(QStringLiteral("bin"));
        QDir().mkpath(bin);
        if (trashAvailable) {
            m_list->setMoveToTrash([this, bin](const QString &path, QString *inTrash) {
                // As an example, a folder "pack" moved as the third one ends up as "bin/3-pack".
                const QString target = QStringLiteral("%1/%2-%3").arg(bin).arg(++m_binned).arg(QFileInfo(path).fileName());
                if (!QDir().rename(path, target))
                    return false;
                *inTrash = target;
                return true;
            });
        } else {
            m_list->setMoveToTrash([](const QString &, QString *) { return false; });
        }
        m_list->reloadInstances();
        return *m_list;
    }

    // A launcher for the instance, as the shortcut dialog writes and records it.
    static QString addLauncher(BaseInstance *instance, const QString &at)
    {
        // The path makeShellLink() returns, not the one asked for, is recorded and handed to the
        // test to look for.
        const QString path = FS::makeShellLink(at, QCoreApplication::applicationFilePath(),
                                               {QStringLiteral("--launch"), instance->uuid()}, instance->instanceName(),
                                               QString());
        // The records are read, extended and written back as one list, so launchers added earlier
        // stay recorded.
        QList<InstanceShortcut> shortcuts = instance->readShortcuts();
        shortcuts.append({instance->instanceName(), path, ShortcutTarget::Other});
        instance->writeShortcuts(shortcuts);
        return path;
    }

private slots:
    // QTest runs this after each test function and each data row, also after a failed one, so no
    // list is carried into the next.
    void cleanup() { m_list.reset(); }

    // The full round trip: folder, launcher and group all go with the trashing, and one undo
    // brings all three back.
    void trashedInstanceComesBack()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("pack"), "name=Pack\n"));
        InstanceList &list = makeList(fixture);
        BaseInstance *instance = list.findInstance(QStringLiteral("pack"));
        // Copied out now, because the instance belongs to the list and is not touched again once
        // it has been trashed.
        const QString root = instance->instanceRoot();
        list.assignGroup(QStringLiteral("pack"), QStringLiteral("G"));
        const QString launcher = addLauncher(instance, fixture.path(QStringLiteral("links/Pack")));

        QVERIFY(!list.canUndoTrash());
        QVERIFY(list.trashInstance(QStringLiteral("pack")));
        QVERIFY(!QFileInfo::exists(root));
        QVERIFY(!QFileInfo::exists(launcher));
        QVERIFY(!TestFiles::read(fixture.path(QStringLiteral("instgroups.json"))).contains("pack"));
        QVERIFY(list.canUndoTrash());
        // Polls while events are processed, so the row may leave the model at once or a little
        // later.
        QTRY_COMPARE(list.rowCount(), 0);

        QVERIFY(list.undoTrashInstance());
        QVERIFY(QFileInfo::exists(root + QStringLiteral("/instance.cfg")));
        QVERIFY(QFileInfo::exists(launcher));
        QVERIFY(list.findInstance(QStringLiteral("pack")));
        QCOMPARE(list.groupNameOf(QStringLiteral("pack")), QStringLiteral("G"));
        // The undo used up the only record, so there is nothing further to take back.
        QVERIFY(!list.canUndoTrash());
    }

    // No group is assigned here and the file is shown to be absent first, so only the trashing
    // itself can have written it.
    void trashingAnUngroupedInstanceRewritesTheGroups()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("pack")));
        InstanceList &list = makeList(fixture);
        QVERIFY(!QFileInfo::exists(fixture.path(QStringLiteral("instgroups.json"))));
        QVERIFY(list.trashInstance(QStringLiteral("pack")));
        QVERIFY(QFileInfo::exists(fixture.path(QStringLiteral("instgroups.json"))));
    }

    // While the folder is in the trash, its old name and the next candidate are both taken. A "1"
    // is appended until a name is free: "Pack" is in use, "Pack1" too, so the folder returns as
    // "Pack11".
    void restoredFolderTakesAFreeName()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("Pack"), "name=Old\n"));
        InstanceList &list = makeList(fixture);
        list.assignGroup(QStringLiteral("Pack"), QStringLiteral("G"));
        QVERIFY(list.trashInstance(QStringLiteral("Pack")));
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("Pack"), "name=New\n"));
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("Pack1"), "name=Newer\n"));
        QVERIFY(list.undoTrashInstance());
        BaseInstance *restored = list.findInstance(QStringLiteral("Pack11"));
        QVERIFY(restored);
        // Only the folder, and with it the id, changes. The display name still comes from the
        // restored settings, and the group is filed under the new id.
        QCOMPARE(restored->instanceName(), QStringLiteral("Old"));
        QCOMPARE(list.groupNameOf(QStringLiteral("Pack11")), QStringLiteral("G"));
    }

    // Trashed instances come back last in, first out: "a" goes before "b", so the first undo
    // restores "b" and leaves "a" in the trash.
    void undoGoesBackwards()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("a")));
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("b")));
        InstanceList &list = makeList(fixture);
        QVERIFY(list.trashInstance(QStringLiteral("a")));
        QVERIFY(list.trashInstance(QStringLiteral("b")));
        QVERIFY(list.undoTrashInstance());
        QVERIFY(QFileInfo::exists(fixture.path(QStringLiteral("instances/b"))));
        QVERIFY(!QFileInfo::exists(fixture.path(QStringLiteral("instances/a"))));
        QVERIFY(list.undoTrashInstance());
        QVERIFY(QFileInfo::exists(fixture.path(QStringLiteral("instances/a"))));
        // Has to be set before the call that warns, and fails the test if the warning does not
        // come. An undo with nothing left warns but still returns true.
        QTest::ignoreMessage(QtWarningMsg, "Nothing to recover from trash.");
        QVERIFY(list.undoTrashInstance());
    }

    // When the trash refuses, trashInstance() returns false and leaves folder and group as they
    // were, so that the caller can choose to call deleteInstance(). That second call then removes
    // the folder, the launcher and the group entry.
    void withoutATrashTheCallerDeletes()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("pack")));
        InstanceList &list = makeList(fixture, false);
        list.assignGroup(QStringLiteral("pack"), QStringLiteral("G"));
        BaseInstance *instance = list.findInstance(QStringLiteral("pack"));
        const QString root = instance->instanceRoot();
        const QString launcher = addLauncher(instance, fixture.path(QStringLiteral("links/Pack")));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Trash of instance .* has not been completely successful")));
        QVERIFY(!list.trashInstance(QStringLiteral("pack")));
        QVERIFY(QFileInfo::exists(root));
        // The instance stays, and so does its group, in memory and in the file.
        QCOMPARE(list.groupNameOf(QStringLiteral("pack")), QStringLiteral("G"));
        QVERIFY(TestFiles::read(fixture.path(QStringLiteral("instgroups.json"))).contains("pack"));
        // A refused trashing must not leave a record, or an undo would look for a folder that
        // never moved.
        QVERIFY(!list.canUndoTrash());

        list.deleteInstance(QStringLiteral("pack"));
        QVERIFY(!QFileInfo::exists(root));
        QVERIFY(!QFileInfo::exists(launcher));
        QVERIFY(!TestFiles::read(fixture.path(QStringLiteral("instgroups.json"))).contains("pack"));
    }

    // The group may be forgotten only once the folder is gone. Here one file resists removal, so
    // the instance is still there and has to keep its group in memory and on disk.
    void failedDeletionKeepsTheGroup()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("pack")));
        const QString world = fixture.path(QStringLiteral("instances/pack/saves/world.dat"));
        QVERIFY(TestFiles::write(world, "world"));
        InstanceList &list = makeList(fixture);
        list.assignGroup(QStringLiteral("pack"), QStringLiteral("G"));
        {
            // The pin holds only within this block, which covers the deletion; the file is read
            // back after its release.
            PinnedFile pin(world);
            // Without a working pin the deletion would succeed and the expected warnings would
            // never come, so the test is skipped instead of failing.
            if (!pin.pinned())
                QSKIP("This file system cannot keep the file from being removed");
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to remove files")));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Deletion of instance .* has not been completely successful")));
            list.deleteInstance(QStringLiteral("pack"));
        }
        QCOMPARE(TestFiles::read(world), QByteArray("world"));
        QCOMPARE(list.groupNameOf(QStringLiteral("pack")), QStringLiteral("G"));
        QVERIFY(TestFiles::read(fixture.path(QStringLiteral("instgroups.json"))).contains("pack"));
    }

    // The instance folder is itself a link to a folder outside the instance root. Deleting the
    // instance must take away the link alone and not descend into its target.
    void deletingALinkedFolderKeepsWhatItLeadsTo()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("elsewhere"), QStringLiteral("real")));
        QVERIFY(TestFiles::write(fixture.path(QStringLiteral("elsewhere/real/saves/world.dat")), "world"));
        // writeInstance() filled "elsewhere" only, so the folder that is to hold the link has to
        // be made here.
        QVERIFY(QDir().mkpath(fixture.path(QStringLiteral("instances"))));
        QVERIFY(QFile::link(fixture.path(QStringLiteral("elsewhere/real")), fixture.path(QStringLiteral("instances/linked"))));
        InstanceList &list = makeList(fixture);
        list.deleteInstance(QStringLiteral("linked"));
        // Asks about the link itself: exists() follows links, so it would also be false for a link
        // left behind with its target gone.
        QVERIFY(!QFileInfo(fixture.path(QStringLiteral("instances/linked"))).isSymLink());
        QCOMPARE(TestFiles::read(fixture.path(QStringLiteral("elsewhere/real/saves/world.dat"))), QByteArray("world"));
    }

    // Shortcut records arrive with imported packs; only the instance's own launchers may go.
    void hostileShortcutEntriesSurvive_data()
    {
        // Both ways of removing an instance deal with its launchers, so the same records are tried
        // through each.
        QTest::addColumn<bool>("trash");
        QTest::newRow("deleting") << false;
        QTest::newRow("trashing") << true;
    }

    // The instance records six paths, and only one is its own launcher. The other five are a
    // folder with a file in it, a settings file, another instance's launcher, a link to that
    // launcher, and the folder the launchers lie in. The one goes, the five stay.
    void hostileShortcutEntriesSurvive()
    {
        QFETCH(bool, trash);
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("pack")));
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("other")));
        InstanceList &list = makeList(fixture);
        BaseInstance *instance = list.findInstance(QStringLiteral("pack"));
        BaseInstance *other = list.findInstance(QStringLiteral("other"));

        const QString folder = fixture.path(QStringLiteral("documents"));
        QVERIFY(TestFiles::write(folder + QStringLiteral("/thesis.txt"), "years of work"));
        const QString file = fixture.path(QStringLiteral("config/settings.ini"));
        QVERIFY(TestFiles::write(file, "important"));
        const QString othersLauncher = addLauncher(other, fixture.path(QStringLiteral("links/Other")));
        const QString alias = fixture.path(QStringLiteral("links/alias.desktop"));
        // Named like a launcher, but it leads to the launcher of the other instance, so following
        // it must not make it count as this one's.
        QVERIFY(QFile::link(othersLauncher, alias));
        const QString ours = addLauncher(instance, fixture.path(QStringLiteral("links/Pack")));
        QList<InstanceShortcut> shortcuts = instance->readShortcuts();
        // Put in front of the instance's own record, so passing over these must not end the work
        // before that record is reached.
        for (const QString &path : {folder, file, othersLauncher, alias, fixture.path(QStringLiteral("links"))})
            shortcuts.prepend({QStringLiteral("hostile"), path, ShortcutTarget::Other});
        instance->writeShortcuts(shortcuts);

        // One warning is expected for each of the five foreign records; a record dropped silently
        // would leave an expectation unmet and fail the test.
        for (int n = 0; n < 5; ++n)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is left in place")));
        if (trash)
            QVERIFY(list.trashInstance(QStringLiteral("pack")));
        else
            list.deleteInstance(QStringLiteral("pack"));

        QVERIFY(!QFileInfo::exists(ours));
        QCOMPARE(TestFiles::read(folder + QStringLiteral("/thesis.txt")), QByteArray("years of work"));
        QCOMPARE(TestFiles::read(file), QByteArray("important"));
        QVERIFY(QFileInfo::exists(othersLauncher));
        // Tests the link and not its target, which the line before has already covered.
        QVERIFY(QFileInfo(alias).isSymLink());
        QVERIFY(QFileInfo(fixture.path(QStringLiteral("links"))).isDir());
    }
};

// Runs with a QCoreApplication and no GUI, which is enough for applicationFilePath() in
// addLauncher().
QTEST_GUILESS_MAIN(InstanceTrashTest)
#include "InstanceTrashTest.moc"
