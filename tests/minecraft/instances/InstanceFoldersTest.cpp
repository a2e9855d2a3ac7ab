/*
 * Checks what happens to an instance's folder when the instance is renamed, and the question asked
 * before a change that may break instances linked to it. Each test fills a fixture with instances,
 * scripts the user's answers in a ScriptedInstancePrompter and calls InstanceFolders. It then
 * compares the returned path or answer, the folders on disk and the prompts that were recorded.
 * The prompter is not an argument of these calls, so it is created before them. The fixture and
 * the list are members shared by the helpers, filled by makeList and emptied after each test.
 */
#include "minecraft/instances/InstanceFolders.h"

#include "minecraft/instances/InstanceList.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/ScriptedInstancePrompter.h"
#include "tests/minecraft/instances/TestInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using Kind = ScriptedInstancePrompter::Kind;

class InstanceFoldersTest : public QObject {
    Q_OBJECT

    TestGameType m_gameType;
    // Declared before the list, which points into its settings, so that it is also destroyed after
    // the list.
    std::unique_ptr<InstanceFixture> m_fixture;
    std::unique_ptr<InstanceList> m_list;

    // The instances below "instances", by id.
    InstanceList &makeList(const QStringList &ids)
    {
        // The pointer has to be empty here, which cleanup() sees to. Assigned over a live fixture,
        // the new one would be built first, and the destructor of the old one would then switch
        // the current folder away from it.
        m_fixture = std::make_unique<InstanceFixture>();
        // The fixture does not register this key itself, so it is done before a test sets or reads
        // it.
        m_fixture->global().registerSettingKey("InstRenamingMode", "AskEverytime");
        for (const QString &id : ids)
            m_fixture->writeInstance("instances", id, "name=" + id.toUtf8() + "\n");
        // The relative root is found because the fixture has made its data folder current.
        m_list = std::make_unique<InstanceList>(&m_fixture->global(), QStringList{"instances"});
        m_list->reloadInstances();
        return *m_list;
    }

    void link(const QString &from, const QStringList &to)
    {
        // The setting holds a JSON array as one string: {"c", "target"} is stored as
        // ["c","target"].
        const QString ids =
            QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(to)).toJson(QJsonDocument::Compact));
        m_list->findInstance(from)->settingsObject()->setValue("linkedInstances", ids);
    }

    QString root(const QString &id) const { return m_list->instanceRoots().first() + '/' + id; }

private slots:
    // The list goes before the fixture's folder and settings.
    void cleanup()
    {
        m_list.reset();
        m_fixture.reset();
    }

    void folderFollowsRename_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("linked");    // peer links to old; the user declines
        QTest::addColumn<QString>("folder"); // the folder afterwards; "old": left alone
        QTest::addColumn<QList<Kind>>("prompts");
        QTest::addColumn<QString>("storedMode");
        const QList<Kind> none;
        const QList<Kind> asked{Kind::FolderRename};

        // An unchanged name does nothing, even in the mode that renames folders without asking.
        QTest::newRow("same name") << "PhysicalDir"
                                   << "old" << true << false << false << false << "old" << none
                                   << "PhysicalDir";
        QTest::newRow("metadata only")
            << "MetadataOnly"
            << "New" << true << false << false << false << "old" << none << "MetadataOnly";
        // The scripted answer is no, yet the folder is renamed: in this mode nobody is asked.
        QTest::newRow("physical folder without asking")
            << "PhysicalDir"
            << "New" << false << false << false << false << "New" << none << "PhysicalDir";
        QTest::newRow("asked, yes") << "AskEverytime"
                                    << "New" << true << false << false << false << "New" << asked
                                    << "AskEverytime";
        QTest::newRow("asked, no") << "AskEverytime"
                                   << "New" << false << false << false << false << "old" << asked
                                   << "AskEverytime";
        // A remembered answer becomes the stored mode: no turns into "MetadataOnly" here, and yes
        // into "PhysicalDir" in the next row.
        QTest::newRow("asked, no, remembered")
            << "AskEverytime"
            << "New" << false << true << false << false << "old" << asked << "MetadataOnly";
        QTest::newRow("asked, yes, remembered")
            << "AskEverytime"
            << "New" << true << true << false << false << "New" << asked << "PhysicalDir";
        // The folder "peer" belongs to the other instance, so the new one gets a number:
        // "peer(1)".
        QTest::newRow("name taken by another instance folder")
            << "PhysicalDir"
            << "peer" << true << false << false << false << "peer(1)" << none << "PhysicalDir";
        // Characters that cannot be part of a folder name are replaced one by one: the slash and
        // the colon of "a/b:c" each become a dash.
        QTest::newRow("name not a folder name")
            << "PhysicalDir"
            << "a/b:c" << true << false << false << false << "a-b-c" << none << "PhysicalDir";
        // A running instance keeps its folder. The user gets a warning in place of the question,
        // so the scripted yes is never used.
        QTest::newRow("running instance") << "AskEverytime"
                                          << "New" << true << false << true << false << "old"
                                          << QList<Kind>{Kind::FolderRenameWarning} << "AskEverytime";
        // Two questions in a row: the rename is accepted, then the one about linked instances is
        // declined, and that keeps the folder. The mode stays as it was.
        QTest::newRow("linked instance, declined")
            << "AskEverytime"
            << "New" << true << false << false << true << "old"
            << QList<Kind>{Kind::FolderRename, Kind::LinkedInstances} << "AskEverytime";
    }

    void folderFollowsRename()
    {
        QFETCH(QString, mode);
        QFETCH(QString, newName);
        QFETCH(bool, answerYes);
        QFETCH(bool, remember);
        QFETCH(bool, running);
        QFETCH(bool, linked);
        QFETCH(QString, folder);
        QFETCH(QList<Kind>, prompts);
        QFETCH(QString, storedMode);
        InstanceList &list = makeList({"old", "peer"});
        if (linked)
            link("peer", {"old"});
        m_fixture->global().setValue("InstRenamingMode", mode);
        ScriptedInstancePrompter prompter;
        prompter.folderRename = {answerYes, remember};
        BaseInstance *instance = list.findInstance("old");
        QVERIFY(instance);
        // Set after the list was loaded, and taken back at the end of the test so that the
        // instance is not still running when the list is destroyed.
        instance->setRunning(running);

        const QString renamed = InstanceFolders::askInstanceFolderRename(*instance, list, "old", newName);

        QCOMPARE(prompter.kinds(), prompts);
        QCOMPARE(m_fixture->global().value("InstRenamingMode").toString(), storedMode);
        // The result is the new root when the folder was moved and an empty string when it was
        // left alone, whatever the reason.
        QCOMPARE(renamed, folder == "old" ? QString() : root(folder));
        // The settings file has to be in the expected folder, and after a move the old folder must
        // be gone, so a copy would not pass.
        QVERIFY(QFileInfo::exists(root(folder) + "/instance.cfg"));
        if (folder != "old")
            QVERIFY(!QFileInfo::exists(root("old")));
        // The question shows the new name as the user typed it, not the folder name made from it.
        if (prompts.contains(Kind::FolderRename))
            QCOMPARE(prompter.prompts.first().text,
                     "Would you also like to rename the instance folder?\n\nOld name: old\nNew name: " +
                         newName);
        instance->setRunning(false);
    }

    // The free name is chosen among the instance roots; a folder beside an instance that lives
    // elsewhere is found only when the rename comes to it.
    void existingTargetFolderKeepsTheOldOne()
    {
        InstanceList &list = makeList({"old"});
        m_fixture->global().setValue("InstRenamingMode", "PhysicalDir");
        ScriptedInstancePrompter prompter;
        const QString elsewhere = m_fixture->path("elsewhere");
        QVERIFY(m_fixture->writeInstance(elsewhere, "Old"));
        // The target is a bare folder without an instance in it; that it exists is enough to stop
        // the rename.
        QVERIFY(QDir().mkpath(elsewhere + "/New"));
        // This instance is not in the list and lives outside its roots, so the list cannot know
        // that "New" is taken there.
        TestInstance instance(&m_fixture->global(), m_fixture->openSettings(elsewhere + "/Old"),
                              elsewhere + "/Old");

        // An empty result tells the caller that the folder is still the old one, although the user
        // was not asked anything.
        QCOMPARE(InstanceFolders::askInstanceFolderRename(instance, list, "Old", "New"), QString());

        QCOMPARE(prompter.kinds(), QList<Kind>{Kind::FolderRenameWarning});
        QCOMPARE(prompter.prompts.first().title, QStringLiteral("Cannot rename instance"));
        QCOMPARE(prompter.prompts.first().text,
                 QStringLiteral("New instance root (%1) already exists. <br />Only the "
                                "metadata will be renamed.")
                     .arg(elsewhere + "/New"));
        QVERIFY(QFileInfo::exists(elsewhere + "/Old/instance.cfg"));
    }

    void linkedInstancesWarning_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<bool>("proceeds");
        QTest::addColumn<bool>("asked");
        // Nobody links to "b", although "b" links to others. The scripted answer is no, so the
        // expected true can come just from not asking at all.
        QTest::newRow("nobody links") << "b" << false << true << false;
        QTest::newRow("two link, yes") << "target" << true << true << true;
        QTest::newRow("two link, no") << "target" << false << false << true;
    }

    void linkedInstancesWarning()
    {
        QFETCH(QString, id);
        QFETCH(bool, answerYes);
        QFETCH(bool, proceeds);
        QFETCH(bool, asked);
        InstanceList &list = makeList({"target", "a", "b", "c"});
        link("a", {"target"});
        // The wanted id stands second in the array, so looking at the first entry alone would miss
        // this link.
        link("b", {"c", "target"});
        // "targets" begins with "target" but is another id. A plain text search in the stored
        // string would wrongly name "c" in the warning.
        link("c", {"targets"});
        ScriptedInstancePrompter prompter;
        prompter.proceedDespiteLinks = answerYes;

        // The word given here is put into the text of the question, as "Deleting it could break".
        QCOMPARE(InstanceFolders::confirmLinkedInstancesChange(list, id, "Deleting"), proceeds);

        QCOMPARE(prompter.prompts.size(), asked ? 1 : 0);
        if (!asked)
            return;
        QCOMPARE(prompter.prompts.first().kind, Kind::LinkedInstances);
        QCOMPARE(prompter.prompts.first().title, QStringLiteral("There are linked instances"));
        // One id a line, in list order.
        QStringList linkers;
        // The order of the rows is not assumed, so the expected lines are collected from the list
        // itself: "a" and "b", in whichever order it holds them.
        for (int row = 0; row < list.rowCount(); ++row) {
            if (const QString linker = list.instanceAt(row)->id(); linker == "a" || linker == "b")
                linkers.append(linker);
        }
        QCOMPARE(prompter.prompts.first().text,
                 QStringLiteral(
                     "The following instance(s) might reference files in this instance:\n\n%1\n\nDeleting "
                     "it could break the other instance(s), \n\nDo you wish to proceed?")
                     .arg(linkers.join('\n')));
    }
};

QTEST_GUILESS_MAIN(InstanceFoldersTest)
#include "InstanceFoldersTest.moc"
