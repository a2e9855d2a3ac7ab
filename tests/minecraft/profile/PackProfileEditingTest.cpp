/*
 * Exercises the edits a user can make to a component list: adding, moving, removing, customizing,
 * importing and changing versions. EditingSetup opens an instance on an empty pack file, waits for
 * its resolution and adds custom components with matching patch files; the tests then check the
 * rows together with the files in the patches, jar mods and libraries folders. Refused edits must
 * leave both the list and the files as they were. A model tester is attached in each setup, so
 * wrong row signals fail the test as well.
 */
#include "minecraft/profile/PackProfile.h"

#include "meta/versionfile/VersionFileJson.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/ComponentImports.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/profile/ProfileFixture.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QSet>

namespace {

QString importFixture(const QString &name)
{
    return ProfileFixture::dataPath(QStringLiteral("import/") + name);
}

// An instance whose list was read (so saves are allowed), holding custom components made from
// version files that are also written as their patches.
struct EditingSetup {
    // Members are destroyed from the last to the first, so the model tester goes before the
    // instance whose profile it watches, and the fixture with its folders goes last.
    ProfileFixture env;
    std::unique_ptr<MinecraftInstance> instance;
    PackProfile *profile = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;

    // Reports failure as a bool because QVERIFY can only leave the function it stands in; callers
    // wrap the call in QVERIFY. The pack file must be written before the instance is opened, and
    // the reload must be over before components are added, since a load replaces the rows.
    bool open(const QStringList &customUids = {})
    {
        if (!env.error().isEmpty() || !env.writePack({}))
            return false;
        instance = env.openInstance();
        profile = instance->packProfile();
        // The QtTest mode turns each broken model rule into a failure of the running test, not
        // just a log line.
        tester = std::make_unique<QAbstractItemModelTester>(profile, QAbstractItemModelTester::FailureReportingMode::QtTest);
        if (!profile->reloadComponents(Meta::NetworkMode::Offline) || !ProfileFixture::waitForResolution(*profile))
            return false;
        for (const QString &uid : customUids) {
            if (!addCustom(uid))
                return false;
        }
        return true;
    }

    // The patch goes to disk first and the component is pushed only if that worked, so a listed
    // custom component has its file. The uid serves as the name too.
    bool addCustom(const QString &uid)
    {
        const VersionFile::Ptr file = ComponentImports::emptyComponent(uid, uid);
        return VersionFileJson::saveFile(VersionFileJson::write(*file), patchPath(uid))
               && profile->pushComponent(makeShared<Component>(profile, uid, file));
    }

    // Creates the patches folder on each call, so a test can write straight to the returned path
    // even before the profile has stored a patch itself.
    QString patchPath(const QString &uid) const
    {
        QDir().mkpath(env.instanceRoot() + QStringLiteral("/patches"));
        return env.instanceRoot() + QStringLiteral("/patches/") + uid + QStringLiteral(".json");
    }

    QStringList uids() const
    {
        QStringList list;
        for (int row = 0; row < profile->rowCount(); ++row)
            list.append(profile->componentAt(row)->uid());
        return list;
    }

    // Gives an empty path when writing fails, so the import that receives it has no jar to read.
    // The source jar lies in a downloads folder, which keeps the file counts of the instance
    // folders down to the copies made by the import.
    QString writeJar(const QString &name, const QByteArray &content)
    {
        const QString path = env.meta().dataFolder() + QStringLiteral("/downloads/") + name;
        return TestFiles::write(path, content) ? path : QString();
    }
};

// Sorting by name makes the result comparable with a fixed list. A folder that does not exist
// yields an empty list, the same as an empty folder.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class PackProfileEditingTest : public QObject {
    Q_OBJECT

private slots:
    void refusesEmptyOrListedUid();
    void placesAtRow();
    void removesComponentsWithTheirFiles();
    void keepsComponentWhosePatchCannotBeDeleted();
    void findsUidForRemovalExactly();
    void shiftsComponents_data();
    void shiftsComponents();
    void refusesCustomizeAndRevertOutsideTheRules();
    void importsComponentFiles();
    void refusesImportsThatWouldOverwriteOrEscape();
    void createsEmptyComponent();
    void importsJarMods();
    void replacesCustomMainJar();
    void importsAgents();
    void assignsComponentVersion();
};

void PackProfileEditingTest::refusesEmptyOrListedUid()
{
    EditingSetup setup;
    QVERIFY(setup.open({QStringLiteral("org.example.a")}));
    // Capturing starts after the setup, so messages logged while opening the instance do not add
    // to the counts below.
    LogCapture log;
    QVERIFY(!setup.profile->pushComponent(makeShared<Component>(setup.profile, QString())));
    QVERIFY(!setup.profile->pushComponent(makeShared<Component>(setup.profile, QStringLiteral("org.example.a"))));
    QCOMPARE(setup.uids(), QStringList{QStringLiteral("org.example.a")});
    QCOMPARE(log.linesWith(QStringLiteral("Attempt to add a component with empty ID!")).size(), 1);
    QCOMPARE(log.linesWith(QStringLiteral("Attempt to add a component that is already present!")).size(), 1);
}

void PackProfileEditingTest::placesAtRow()
{
    EditingSetup setup;
    QVERIFY(setup.open({QStringLiteral("org.example.a"), QStringLiteral("org.example.b")}));
    QSignalSpy inserted(setup.profile, &QAbstractItemModel::rowsInserted);
    QVERIFY(setup.profile->placeComponent(0, makeShared<Component>(setup.profile, QStringLiteral("org.example.top"))));
    QCOMPARE(inserted.size(), 1);
    // The arguments of rowsInserted are parent, first and last, so index 1 is the first inserted
    // row.
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(setup.uids(), QStringList({"org.example.top", "org.example.a", "org.example.b"}));
    QVERIFY(setup.profile->hasPendingSave());
}

void PackProfileEditingTest::removesComponentsWithTheirFiles()
{
    EditingSetup setup;
    QVERIFY(setup.open({QStringLiteral("org.example.custom")}));
    PackProfile &profile = *setup.profile;
    auto game = makeShared<Component>(&profile, QStringLiteral("net.minecraft"));
    // This flag is what makes the removal further down refuse the component.
    game->important = true;
    QVERIFY(profile.pushComponent(game));
    QVERIFY(profile.importJarMods({setup.writeJar(QStringLiteral("mod.jar"), "jar mod")}));
    QVERIFY(profile.importAgents({setup.writeJar(QStringLiteral("agent.jar"), "agent")}));
    const QString jarMods = setup.instance->jarModsFolder();
    const QString libraries = setup.instance->librariesFolder();
    // One file in each folder is the starting point; without it the later checks for deleted or
    // kept jars would prove nothing.
    QCOMPARE(filesIn(jarMods).size(), 1);
    QCOMPARE(filesIn(libraries).size(), 1);

    LogCapture log;
    QVERIFY(!profile.removeComponentByUid(QStringLiteral("net.minecraft")));
    QCOMPARE(log.linesWith(QStringLiteral("Patch net.minecraft is non-removable")).size(), 1);

    // A custom component takes its patch along when it goes. Left behind, the patch would block a
    // later import of the same uid.
    QVERIFY(profile.removeComponentByUid(QStringLiteral("org.example.custom")));
    QVERIFY(!QFileInfo::exists(setup.patchPath(QStringLiteral("org.example.custom"))));

    // The rows were custom, game, jar mod, agent. With the custom one gone the jar mod moved from
    // row 2 to row 1. Its uid is read now because the row no longer exists when the patch path is
    // checked.
    const QString jarModUid = profile.componentAt(1)->uid();
    QVERIFY(jarModUid.startsWith(QLatin1String("custom.jarmod.")));
    QVERIFY(profile.removeComponentAt(1));
    QVERIFY(filesIn(jarMods).isEmpty());
    QVERIFY(!QFileInfo::exists(setup.patchPath(jarModUid)));

    // An agent's jar stays in the libraries folder.
    const QString agentUid = profile.componentAt(1)->uid();
    // Removing the jar mod moved the agent up to row 1 in turn, so the same row number now means
    // another component.
    QVERIFY(agentUid.startsWith(QLatin1String("custom.agent.")));
    QVERIFY(profile.removeComponentAt(1));
    QVERIFY(!QFileInfo::exists(setup.patchPath(agentUid)));
    QCOMPARE(filesIn(libraries).size(), 1);
    QCOMPARE(setup.uids(), QStringList{QStringLiteral("net.minecraft")});
    // One row is left, so 1 is just past the end and -1 just before the start; both must be
    // refused without touching the game.
    QVERIFY(!profile.removeComponentAt(1));
    QVERIFY(!profile.removeComponentAt(-1));
}

void PackProfileEditingTest::keepsComponentWhosePatchCannotBeDeleted()
{
    EditingSetup setup;
    QVERIFY(setup.open());
    // A folder where the patch file should be cannot be deleted as a file.
    const QString patch = setup.patchPath(QStringLiteral("org.example.stuck"));
    // Writing a file beneath the patch path makes the path itself a folder that is not empty.
    QVERIFY(TestFiles::write(patch + QStringLiteral("/inside"), "x"));
    QVERIFY(setup.profile->pushComponent(makeShared<Component>(setup.profile, QStringLiteral("org.example.stuck"))));
    LogCapture log;
    // Removal is refused as a whole: if the patch stays on disk, the row has to stay too, or list
    // and patches folder would disagree. One message gives the cause and another names the
    // component.
    QVERIFY(!setup.profile->removeComponentAt(0));
    QCOMPARE(setup.uids(), QStringList{QStringLiteral("org.example.stuck")});
    QCOMPARE(log.linesWith(QStringLiteral("could not be removed because:")).size(), 1);
    QCOMPARE(log.linesWith(QStringLiteral("Patch org.example.stuck could not be removed")).size(), 1);
}

void PackProfileEditingTest::findsUidForRemovalExactly()
{
    EditingSetup setup;
    QVERIFY(setup.open({QStringLiteral("org.example.a")}));
    // Differs from the listed uid only in the case of its last letter, so a match that ignores
    // case would remove the wrong component.
    QVERIFY(!setup.profile->removeComponentByUid(QStringLiteral("org.example.A")));
    QCOMPARE(setup.profile->rowCount(), 1);
}

void PackProfileEditingTest::shiftsComponents_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("order"); // rows by their first uid letter

    // Up means towards row 0: "c" at row 2 trades places with "b" at row 1, and "abcde" becomes
    // "acbde".
    QTest::newRow("middle up") << 5 << 2 << true << "acbde";
    QTest::newRow("middle down") << 5 << 2 << false << "abdce";
    // A row at the edge has no neighbour on that side, so it stays where it is and does not wrap
    // round to the other end.
    QTest::newRow("first up") << 5 << 0 << true << "abcde";
    QTest::newRow("last down") << 5 << 4 << false << "abcde";
    QTest::newRow("first down") << 5 << 0 << false << "bacde";
    QTest::newRow("last up") << 5 << 4 << true << "abced";
    QTest::newRow("only row") << 1 << 0 << true << "a";
    // With five rows the valid range is 0 to 4. Both -1 and 5 are ignored, even though the move
    // itself would lead into the list.
    QTest::newRow("row below the list") << 5 << -1 << false << "abcde";
    QTest::newRow("row past the list") << 5 << 5 << true << "abcde";
}

void PackProfileEditingTest::shiftsComponents()
{
    QFETCH(int, count);
    QFETCH(int, row);
    QFETCH(bool, up);
    QFETCH(QString, order);
    EditingSetup setup;
    QStringList uids;
    for (int i = 0; i < count; ++i)
        uids.append(QStringLiteral("%1.component").arg(QChar(u'a' + i)));
    QVERIFY(setup.open(uids));
    // Adding the components may have left a save waiting. Writing it out now means that a pending
    // save after the shift can only come from the shift.
    setup.profile->flushPendingSave();
    // Kept to compare pointers later: a real move has to drop the cached launch profile, and a
    // move that changes nothing has to keep it.
    const auto before = setup.profile->launchProfile();

    setup.profile->shiftComponent(row, up ? PackProfile::MoveDirection::MoveUp : PackProfile::MoveDirection::MoveDown);
    QString actual;
    for (const QString &uid : setup.uids())
        actual.append(uid.at(0));
    QCOMPARE(actual, order);
    // Whether anything moved follows from the expected order: for a count of 5 the untouched order
    // is "abcde", for a count of 1 it is "a".
    const bool moved = order != QStringLiteral("abcde").left(count);
    QCOMPARE(setup.profile->hasPendingSave(), moved);
    QCOMPARE(setup.profile->launchProfile() != before, moved);
}

void PackProfileEditingTest::refusesCustomizeAndRevertOutsideTheRules()
{
    EditingSetup setup;
    QVERIFY(setup.open({QStringLiteral("org.example.custom")}));
    LogCapture log;
    // The component already has a custom file, so there is nothing left to customize.
    QVERIFY(!setup.profile->customizeComponent(0));
    QCOMPARE(log.linesWith(QStringLiteral("Patch org.example.custom is not customizable")).size(), 1);
    // The metadata does not list the uid, so there is nothing to go back to.
    QVERIFY(!setup.profile->revertComponent(0));
    QCOMPARE(log.linesWith(QStringLiteral("Patch org.example.custom is not revertible")).size(), 1);
    // A refused revert must not delete the patch, since it holds the only definition of this
    // component.
    QVERIFY(QFileInfo::exists(setup.patchPath(QStringLiteral("org.example.custom"))));
    // Made without a version file, this component is not custom and so has nothing to revert. It
    // also makes the list two rows long, which puts row 2 just past the end.
    QVERIFY(setup.profile->pushComponent(makeShared<Component>(setup.profile, QStringLiteral("org.example.plain"))));
    QVERIFY(!setup.profile->revertComponent(1));
    QVERIFY(!setup.profile->customizeComponent(2));
    QVERIFY(!setup.profile->revertComponent(-1));
}

void PackProfileEditingTest::importsComponentFiles()
{
    EditingSetup setup;
    QVERIFY(setup.open());
    PackProfile &profile = *setup.profile;
    // Clears any save left from opening, so the pending save checked at the end belongs to the
    // import.
    setup.profile->flushPendingSave();
    // The import as a whole succeeds even though the second file is no version file.
    QVERIFY(profile.importComponentFiles({importFixture(QStringLiteral("org.example.imported.json")),
                                          importFixture(QStringLiteral("not-a-version-file.json"))}));
    // The unusable file still gets a row, under its file name without the suffix.
    QCOMPARE(setup.uids(), QStringList({"org.example.imported", "not-a-version-file"}));
    // The bytes are compared, not the parsed content: the patch has to be a plain copy, so that
    // keys the parser would drop survive the import.
    QCOMPARE(TestFiles::read(setup.patchPath(QStringLiteral("org.example.imported"))),
             TestFiles::read(importFixture(QStringLiteral("org.example.imported.json"))));
    QCOMPARE(profile.componentAt(0)->cachedName, QStringLiteral("Imported Patch"));
    // The imported file must already count in the launch profile, without a reload.
    QCOMPARE(profile.launchProfile()->mainClass(), QStringLiteral("org.example.imported.Main"));
    // A file that is no version file is kept as it is and reports why it cannot be used.
    QVERIFY(QFileInfo::exists(setup.patchPath(QStringLiteral("not-a-version-file"))));
    QCOMPARE(profile.componentAt(1)->problemSeverity(), ProblemSeverity::Error);
    QVERIFY(profile.hasPendingSave());
}

void PackProfileEditingTest::refusesImportsThatWouldOverwriteOrEscape()
{
    EditingSetup setup;
    QVERIFY(setup.open({QStringLiteral("org.example.listed")}));
    PackProfile &profile = *setup.profile;
    const QString listedPatch = setup.patchPath(QStringLiteral("org.example.listed"));
    // Taken before the imports, so that any rewriting of the listed component's patch shows up as
    // a difference.
    const QByteArray listedBefore = TestFiles::read(listedPatch);
    // A leftover file of an unlisted uid is not replaced either.
    QVERIFY(TestFiles::write(setup.patchPath(QStringLiteral("org.example.imported")), "leftover"));

    LogCapture log;
    // Three refusals in one call: a uid that is really a path, a uid already in the list, and a
    // uid whose patch file lies on disk without being listed.
    QVERIFY(!profile.importComponentFiles({importFixture(QStringLiteral("hostile-uid.json")),
                                           importFixture(QStringLiteral("org.example.listed.json")),
                                           importFixture(QStringLiteral("org.example.imported.json"))}));
    QCOMPARE(setup.uids(), QStringList{QStringLiteral("org.example.listed")});
    QCOMPARE(TestFiles::read(listedPatch), listedBefore);
    QCOMPARE(TestFiles::read(setup.patchPath(QStringLiteral("org.example.imported"))), QByteArray("leftover"));
    // From the instance's own patches folder, two steps up lead to the folder that holds the
    // instances, so "../../patches/net.minecraft" would have created a patches folder there.
    QVERIFY(!QFileInfo::exists(setup.env.meta().dataFolder() + QStringLiteral("/instances/patches")));
    QVERIFY(!log.linesWith(QStringLiteral("\"../../patches/net.minecraft\"")).isEmpty());

    QVERIFY(!profile.createEmptyComponent(QStringLiteral("org.example.listed"), QStringLiteral("Empty")));
    QCOMPARE(TestFiles::read(listedPatch), listedBefore);
    QVERIFY(!profile.createEmptyComponent(QStringLiteral("../escape"), QStringLiteral("Escape")));
    // Joined to the patches folder, "../escape" would have ended up as escape.json in the instance
    // root.
    QVERIFY(!QFileInfo::exists(setup.env.instanceRoot() + QStringLiteral("/escape.json")));
    QCOMPARE(profile.rowCount(), 1);
}

void PackProfileEditingTest::createsEmptyComponent()
{
    EditingSetup setup;
    QVERIFY(setup.open());
    QVERIFY(setup.profile->createEmptyComponent(QStringLiteral("org.example.empty"), QStringLiteral("Empty One")));
    // Reads the patch back from disk, which shows that the component was stored and not just
    // listed. The version "1" is filled in, as the caller gives only uid and name.
    const VersionFile::Ptr written = VersionFileJson::readFile(QFileInfo(setup.patchPath(QStringLiteral("org.example.empty"))));
    QCOMPARE(written->uid, QStringLiteral("org.example.empty"));
    QCOMPARE(written->name, QStringLiteral("Empty One"));
    QCOMPARE(written->version, QStringLiteral("1"));
    QVERIFY(setup.profile->componentAt(0)->isCustom());
    QVERIFY(setup.profile->hasPendingSave());
}

void PackProfileEditingTest::importsJarMods()
{
    EditingSetup setup;
    QVERIFY(setup.open());
    QStringList jars;
    // The third name has two dots: only the last suffix may go, so "third.zip.jar" is shown as
    // "third.zip". Each jar holds its own name as content, which makes the three files differ.
    for (const char *name : {"first.jar", "second.jar", "third.zip.jar"})
        jars.append(setup.writeJar(QLatin1String(name), name));
    QVERIFY(setup.profile->importJarMods(jars));

    const QStringList uids = setup.uids();
    // A set drops duplicates, so a size of 3 proves that each jar got a uid of its own. A shared
    // uid would have been refused or would have replaced a patch.
    QCOMPARE(QSet<QString>(uids.cbegin(), uids.cend()).size(), 3);
    QCOMPARE(setup.profile->componentAt(2)->name(), QStringLiteral("third.zip (jar mod)"));
    QCOMPARE(filesIn(setup.instance->jarModsFolder()).size(), 3);
    for (const QString &uid : uids) {
        QVERIFY(uid.startsWith(QLatin1String("custom.jarmod.")));
        QVERIFY(QFileInfo::exists(setup.patchPath(uid)));
    }
    // The launch finds each copy by the name it was stored under.
    QCOMPARE(setup.profile->launchProfile()->jarMods().size(), 3);
    QStringList found;
    for (const Library::Ptr &jarMod : setup.profile->launchProfile()->jarMods()) {
        QStringList files, natives, natives32, natives64;
        // Collects the paths in the same way for each jar mod, with the jar mods folder given as
        // the place to look. This ties the file name in the patch to the name of the stored copy.
        jarMod->collectFiles(setup.instance->launchPlatform(), files, natives, natives32, natives64,
                             setup.instance->jarModsFolder());
        found += files;
    }
    for (const QString &file : std::as_const(found))
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    // Without the count, an empty list would pass the loop above.
    QCOMPARE(found.size(), 3);

    // A jar that cannot be read stops the import; what came before stays listed.
    QVERIFY(!setup.profile->importJarMods({setup.writeJar(QStringLiteral("fourth.jar"), "4"),
                                           setup.env.meta().dataFolder() + QStringLiteral("/missing.jar")}));
    // Three rows from before plus "fourth.jar" make 4; the missing jar adds none, and the launch
    // profile agrees.
    QCOMPARE(setup.profile->rowCount(), 4);
    QCOMPARE(setup.profile->launchProfile()->jarMods().size(), 4);
}

void PackProfileEditingTest::replacesCustomMainJar()
{
    EditingSetup setup;
    QVERIFY(setup.open());
    QVERIFY(setup.profile->setCustomMainJar(setup.writeJar(QStringLiteral("client.jar"), "first")));
    // The second jar takes over the first one's slot: one row, one file under a fixed name, with
    // new content. The shown name stays "client" although the new file was called patched.jar.
    QVERIFY(setup.profile->setCustomMainJar(setup.writeJar(QStringLiteral("patched.jar"), "second")));
    QCOMPARE(setup.uids(), QStringList{QStringLiteral("customjar")});
    QCOMPARE(setup.profile->componentAt(0)->name(), QStringLiteral("client (custom jar)"));
    QCOMPARE(filesIn(setup.instance->librariesFolder()), QStringList{QStringLiteral("customjar-1.jar")});
    QCOMPARE(TestFiles::read(setup.instance->librariesFolder() + QStringLiteral("/customjar-1.jar")), QByteArray("second"));

    // A jar that cannot be read leaves the one in use.
    QVERIFY(!setup.profile->setCustomMainJar(setup.env.meta().dataFolder() + QStringLiteral("/missing.jar")));
    QCOMPARE(TestFiles::read(setup.instance->librariesFolder() + QStringLiteral("/customjar-1.jar")), QByteArray("second"));
}

void PackProfileEditingTest::importsAgents()
{
    EditingSetup setup;
    QVERIFY(setup.open());
    QVERIFY(setup.profile->importAgents({setup.writeJar(QStringLiteral("profiler.jar"), "agent")}));
    const Component::Ptr agent = setup.profile->componentAt(0);
    QVERIFY(agent->uid().startsWith(QLatin1String("custom.agent.")));
    QCOMPARE(agent->name(), QStringLiteral("profiler (agent)"));
    const auto agents = setup.profile->launchProfile()->agents();
    QCOMPARE(agents.size(), 1);
    // "custom.agent." is 13 characters long, so mid(13) leaves the part that makes the uid unique,
    // and the stored jar is named after that part.
    QCOMPARE(filesIn(setup.instance->librariesFolder()), QStringList{agent->uid().mid(13) + QStringLiteral(".jar")});
}

void PackProfileEditingTest::assignsComponentVersion()
{
    EditingSetup setup;
    QVERIFY(setup.open({QStringLiteral("org.example.custom")}));
    PackProfile &profile = *setup.profile;
    // The uid is not in the list yet, so assigning a version also adds the component, with the
    // last argument ending up in its important flag.
    QVERIFY(profile.assignComponentVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"), true));
    const Component::Ptr game = profile.findComponent(QStringLiteral("net.minecraft"));
    QCOMPARE(game->version, QStringLiteral("1.20.1"));
    QVERIFY(game->important);
    // Assigning a version starts no resolution by itself; whoever calls it has to ask for one.
    QVERIFY(!profile.currentUpdateTask());

    // Not important: only the version changes, and a custom component goes back to metadata first.
    QVERIFY(profile.assignComponentVersion(QStringLiteral("org.example.custom"), QStringLiteral("3"), false));
    const Component::Ptr custom = profile.findComponent(QStringLiteral("org.example.custom"));
    QVERIFY(!custom->isCustom());
    // Going back to metadata deletes the patch; if it stayed, it would go on standing for the
    // component in place of the chosen version.
    QVERIFY(!QFileInfo::exists(setup.patchPath(QStringLiteral("org.example.custom"))));
    QCOMPARE(custom->version, QStringLiteral("3"));
    QVERIFY(std::holds_alternative<UpdateActionNone>(custom->updateAction));
    QVERIFY(!profile.currentUpdateTask());
}

QTEST_GUILESS_MAIN(PackProfileEditingTest)
#include "PackProfileEditingTest.moc"
