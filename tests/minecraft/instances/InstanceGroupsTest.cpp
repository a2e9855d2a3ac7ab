/*
 * Checks how InstanceList reads, changes and saves instgroups.json in the data folder. Most tests
 * write a groups file first and then call makeList, because that is when the file is read. They
 * change groups through the list and compare what it answers with what the file holds afterwards.
 * The tests treat a change as saved as soon as the call returns. The cases also cover input that
 * must not be overwritten: unusable files, a named pipe, and a list whose instances are not loaded
 * yet.
 */
#include "minecraft/instances/InstanceList.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/TestInstance.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QFileInfo>
#include <QFile>
#include <QJsonValue>
#include <QRegularExpression>

// The groups file through the instance list: "a" and "b" are listed instances.
class InstanceGroupsTest : public QObject {
    Q_OBJECT

    TestGameType m_gameType;
    // Kept as a member so that the helper can return a reference that stays valid for the whole
    // test.
    std::unique_ptr<InstanceList> m_list;

    // A groups file has to be in place before this call. With discover set to false the list is
    // built but never looks for its instances, so "a" and "b" exist on disk and are still unknown
    // to it.
    InstanceList &makeList(InstanceFixture &fixture, bool discover = true)
    {
        fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("a"));
        fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("b"));
        m_list = std::make_unique<InstanceList>(&fixture.global(), QStringList{QStringLiteral("instances")});
        if (discover)
            m_list->reloadInstances();
        return *m_list;
    }

    static QString groupsFile(const InstanceFixture &fixture) { return fixture.path(QStringLiteral("instgroups.json")); }

    static QJsonObject savedGroups(const InstanceFixture &fixture)
    {
        // A missing or unreadable file gives an empty object, so looking up a key in it gives an
        // undefined value and the comparison fails without a crash.
        return QJsonDocument::fromJson(TestFiles::read(groupsFile(fixture))).object();
    }

private slots:
    void cleanup() { m_list.reset(); }

    // A file this version cannot use is left as it is, also when groups change afterwards.
    void readsTheFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("groupOfA");
        QTest::addColumn<bool>("kept");
        // The version is accepted as text and, in the next row, as a number.
        QTest::newRow("version as text") << QByteArray(R"({"formatVersion": "1", "groups": {"G": {"instances": ["a"]}}})")
                                         << "G" << false;
        QTest::newRow("version as number") << QByteArray(R"({"formatVersion": 1, "groups": {"G": {"instances": ["a"]}}})")
                                           << "G" << false;
        QTest::newRow("newer version") << QByteArray(R"({"formatVersion": 2, "groups": {"G": {"instances": ["a"]}}})")
                                       << "" << true;
        // Empty content stands for no file at all; the test then skips the write. Nothing needs
        // protecting, so the first change creates the file.
        QTest::newRow("no file") << QByteArray() << "" << false;
        QTest::newRow("not JSON") << QByteArray("{\"formatVersion\": \"1\", \"groups\": {") << "" << true;
        QTest::newRow("groups not an object") << QByteArray(R"({"formatVersion": "1", "groups": ["a"]})") << "" << true;
    }

    void readsTheFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, groupOfA);
        QFETCH(bool, kept);
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        if (!content.isEmpty())
            QVERIFY(TestFiles::write(groupsFile(fixture), content));
        InstanceList &list = makeList(fixture);
        QCOMPARE(list.groupNameOf(QStringLiteral("a")), groupOfA);

        // The change is made in every row. It always takes effect in the list; whether it reaches
        // the file depends on the file having been usable.
        list.assignGroup(QStringLiteral("b"), QStringLiteral("New"));
        QCOMPARE(list.groupNameOf(QStringLiteral("b")), QStringLiteral("New"));
        if (kept)
            QCOMPARE(TestFiles::read(groupsFile(fixture)), content);
        else
            QCOMPARE(savedGroups(fixture).value(QStringLiteral("groups"))[QStringLiteral("New")][QStringLiteral("instances")],
                     QJsonValue(QJsonArray{QStringLiteral("b")}));
    }

    void legacyFileIsCopiedToTheDataFolder()
    {
        InstanceFixture fixture;
        const QByteArray legacy(R"({"formatVersion": "1", "groups": {"Old": {"hidden": true, "instances": ["a"]}}})");
        QVERIFY(TestFiles::write(fixture.path(QStringLiteral("instances/instgroups.json")), legacy));
        InstanceList &list = makeList(fixture);
        QCOMPARE(list.groupNameOf(QStringLiteral("a")), QStringLiteral("Old"));
        // No group was changed, so finding the collapsed state in the data folder shows that
        // loading alone made the copy.
        QCOMPARE(savedGroups(fixture).value(QStringLiteral("groups"))[QStringLiteral("Old")][QStringLiteral("hidden")],
                 QJsonValue(true));
        // The file in the instances folder stays byte for byte as it was: copied, not moved.
        QCOMPARE(TestFiles::read(fixture.path(QStringLiteral("instances/instgroups.json"))), legacy);
    }

    void badEntriesAreSkippedWithAWarning()
    {
        InstanceFixture fixture;
        QVERIFY(TestFiles::write(groupsFile(fixture), R"({"formatVersion": "1", "groups": {
            "": {"instances": ["a"]},
            "NotObject": 5,
            "NoArray": {"instances": "a"},
            "Mixed": {"instances": [7, "", "b"]},
            "Good": {"instances": ["a"]}
        }})"));
        // The warnings are expected before makeList, which reads the file and logs them. Each call
        // takes up one message, and one that never comes fails the test.
        QTest::ignoreMessage(QtWarningMsg, "Redundant empty group found");
        QTest::ignoreMessage(QtWarningMsg, "Group 'NotObject' in the group list should be an object");
        QTest::ignoreMessage(QtWarningMsg,
                             "Group 'NoArray' in the group list is invalid. It should contain an array called 'instances'.");
        // Expected twice because "Mixed" has two entries that are no ids: the number 7 and the
        // empty string. Its third entry, "b", still counts.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Group 'Mixed' .* no instance id")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Group 'Mixed' .* no instance id")));
        InstanceList &list = makeList(fixture);
        // "a" is also named by the group without a name and by "NoArray", where it is text instead
        // of an array. Both are skipped, so "Good" is what remains.
        QCOMPARE(list.groupNameOf(QStringLiteral("a")), QStringLiteral("Good"));
        QCOMPARE(list.groupNameOf(QStringLiteral("b")), QStringLiteral("Mixed"));
        QCOMPARE(list.groupNames(), (QStringList{QStringLiteral("Good"), QStringLiteral("Mixed")}));
    }

    void idInTwoGroupsEndsInTheLater()
    {
        InstanceFixture fixture;
        // A QJsonObject goes through its keys in sorted order, so "A" is read before "B" and the
        // later one wins.
        QVERIFY(TestFiles::write(groupsFile(fixture),
                                 R"({"formatVersion": "1", "groups": {"A": {"instances": ["a"]}, "B": {"instances": ["a"]}}})"));
        InstanceList &list = makeList(fixture);
        QCOMPARE(list.groupNameOf(QStringLiteral("a")), QStringLiteral("B"));
    }

    void nothingIsSavedBeforeTheInstancesAreKnown()
    {
        InstanceFixture fixture;
        const QByteArray content(R"({"formatVersion": "1", "groups": {"G": {"instances": ["a"]}}})");
        QVERIFY(TestFiles::write(groupsFile(fixture), content));
        InstanceList &list = makeList(fixture, false);
        // Collapsing a group normally writes the file. Before the instances are loaded it must
        // not, and "hidden" does not appear in the file.
        list.on_GroupStateChanged(QStringLiteral("G"), true);
        QCOMPARE(TestFiles::read(groupsFile(fixture)), content);
    }

    void assigningTheSameGroupChangesNothing()
    {
        InstanceFixture fixture;
        InstanceList &list = makeList(fixture);
        list.assignGroup(QStringLiteral("a"), QStringLiteral("G"));
        // The file is removed so that any save shows up: if the second, equal assignment wrote
        // anything, the file would be back.
        QVERIFY(QFile::remove(groupsFile(fixture)));
        QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
        list.assignGroup(QStringLiteral("a"), QStringLiteral("G"));
        QCOMPARE(changed.size(), 0);
        QVERIFY(!QFile::exists(groupsFile(fixture)));

        list.assignGroup(QStringLiteral("a"), QStringLiteral("H"));
        QCOMPARE(changed.size(), 1);
        // The third argument of dataChanged lists the changed roles. Naming just the group role
        // spares views from refreshing the rest.
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{InstanceList::GroupNameRole});
        // "G" lost its last instance to "H" and is no longer listed.
        QCOMPARE(list.groupNames(), QStringList{QStringLiteral("H")});
    }

    void collapsedUngroupedSectionIsWritten()
    {
        InstanceFixture fixture;
        InstanceList &list = makeList(fixture);
        // The empty name means the instances without a group. Their state is saved under a key of
        // its own beside "groups", so it cannot clash with a real group.
        list.on_GroupStateChanged(QString(), true);
        QCOMPARE(savedGroups(fixture).value(QStringLiteral("ungrouped")), QJsonValue(QJsonObject{{"hidden", true}}));
        QCOMPARE(savedGroups(fixture).value(QStringLiteral("formatVersion")), QJsonValue(QStringLiteral("1")));
        list.on_GroupStateChanged(QString(), false);
        // Expanding removes the key altogether; it is not written as "hidden": false.
        QVERIFY(!savedGroups(fixture).contains(QStringLiteral("ungrouped")));
    }

    void renamingKeepsCollapsedStateAndMerges()
    {
        InstanceFixture fixture;
        QVERIFY(TestFiles::write(groupsFile(fixture), R"({"formatVersion": "1", "groups": {
            "A": {"hidden": true, "instances": ["a"]}, "B": {"instances": ["b"]}}})"));
        InstanceList &list = makeList(fixture);
        // "B" already exists, so the rename merges the two: "a" joins "b" there and "A"
        // disappears.
        list.renameGroup(QStringLiteral("A"), QStringLiteral("B"));
        QCOMPARE(list.groupNameOf(QStringLiteral("a")), QStringLiteral("B"));
        QCOMPARE(list.groupNames(), QStringList{QStringLiteral("B")});
        const QJsonObject b = savedGroups(fixture).value(QStringLiteral("groups"))[QStringLiteral("B")].toObject();
        // "A" was collapsed and "B" was not; the merged group takes over the state of the renamed
        // one.
        QCOMPARE(b.value(QStringLiteral("hidden")), QJsonValue(true));
        QCOMPARE(b.value(QStringLiteral("instances")).toArray().size(), 2);
    }

    void deletingAGroupUngroupsItsInstances()
    {
        InstanceFixture fixture;
        QVERIFY(TestFiles::write(groupsFile(fixture), R"({"formatVersion": "1", "groups": {
            "A": {"hidden": true, "instances": ["a", "b"]}}})"));
        InstanceList &list = makeList(fixture);
        list.deleteGroup(QStringLiteral("A"));
        QCOMPARE(list.groupNameOf(QStringLiteral("a")), QString());
        QVERIFY(list.groupNames().isEmpty());
        // The entry goes from the file as well, together with its collapsed state; no empty "A" is
        // left behind.
        QVERIFY(savedGroups(fixture).value(QStringLiteral("groups")).toObject().isEmpty());
    }

    void recordsOfVanishedInstancesAreKept()
    {
        InstanceFixture fixture;
        QVERIFY(TestFiles::write(groupsFile(fixture),
                                 R"({"formatVersion": "1", "groups": {"Old": {"instances": ["ghost"]}}})"));
        InstanceList &list = makeList(fixture);
        // Assigning another instance forces a save, which is the moment when the record of
        // "ghost", which has no folder, could get lost.
        list.assignGroup(QStringLiteral("a"), QStringLiteral("New"));
        QCOMPARE(savedGroups(fixture).value(QStringLiteral("groups"))[QStringLiteral("Old")][QStringLiteral("instances")],
                 QJsonValue(QJsonArray{QStringLiteral("ghost")}));
    }

    // A named pipe in place of the groups file is not waited on, and not written over.
    void namedPipeIsNeitherReadNorReplaced()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        // Opening a pipe for reading normally blocks until somebody writes to it, so a list that
        // simply opened the file would hang this test.
        QVERIFY(TestFiles::makeNamedPipe(groupsFile(fixture)));
        InstanceList &list = makeList(fixture);
        QCOMPARE(list.groupNameOf(QStringLiteral("a")), QString());
        list.assignGroup(QStringLiteral("b"), QStringLiteral("New"));
        QCOMPARE(list.groupNameOf(QStringLiteral("b")), QStringLiteral("New"));
        const QFileInfo pipe(groupsFile(fixture));
        // The path still exists and is not a regular file. A save that replaced it would have left
        // a regular file here.
        QVERIFY(pipe.exists() && !pipe.isFile());
    }
};

QTEST_GUILESS_MAIN(InstanceGroupsTest)
#include "InstanceGroupsTest.moc"
