/*
 * Checks how a PackProfile reads, saves, shows and resolves its component list. The usual path is
 * to write a pack file, open an instance on it, reload the profile and wait for the resolution
 * that follows; tests of single steps call PackProfileFile directly. Saves are delayed and merged,
 * and they depend on a list having been read successfully, so many tests flush the pending save
 * first or compare the bytes on disk. The launch profile is cached and must be rebuilt once the
 * list or an enabled state has changed.
 */
#include "minecraft/profile/PackProfile.h"

#include "core/settings/SettingsObject.h"
#include "meta/versionfile/VersionFileJson.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/ComponentUpdateTask.h"
#include "minecraft/profile/PackProfileFile.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/profile/ProfileFixture.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QFileInfo>

namespace {

const QString packFile = QStringLiteral("zlr-pack.json");

// Builds a version file in memory that stands for a custom component. The fixed version "1" shows
// up later as "1 (Custom)", and the main class lets a test tell which component had the last word
// in the launch profile.
VersionFile::Ptr customFile(const QString &uid, const QString &mainClass = {})
{
    auto file = std::make_shared<VersionFile>();
    file->uid = uid;
    file->name = uid;
    file->version = QStringLiteral("1");
    file->mainClass = mainClass;
    return file;
}

// Bytes that are not valid JSON give an empty object, so the lookups that follow fall back to
// defaults and the comparison fails without a crash.
QJsonObject readJson(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

class PackProfileTest : public QObject {
    Q_OBJECT

private slots:
    void loadsPackFile_data();
    void loadsPackFile();
    void keepsListAndFileWhenReloadFails();
    void roundTripsEveryField();
    void writesOnlyTheKeysThatCarrySomething();
    void reportsFailedWrite();
    void savesOnceAfterBurstOfChanges();
    void refusesScheduledSaveBeforeFirstLoad();
    void staysConsistentUnderModelTester();
    void showsComponents();
    void checkBoxFollowsRunningState();
    void togglesCheckBox();
    void reloadJoinsOrReplacesRunningResolution();
    void buildsLaunchProfileFromEnabledComponentsInOrder();
    void bumpsGameVersion_data();
    void bumpsGameVersion();
};

void PackProfileTest::loadsPackFile_data()
{
    QTest::addColumn<QString>("fixture"); // empty: no file at all
    QTest::addColumn<QString>("error");   // empty: the load succeeds
    QTest::addColumn<QStringList>("rows");

    // Shared by the rows whose file is valid JSON of the wrong shape; text that is not JSON at all
    // gets another message. One bad component is enough to refuse the whole file.
    const QString badFormat = QStringLiteral("Couldn't parse zlr-pack.json : bad file format");
    QTest::newRow("format version 2") << "format-version-2.json" << badFormat << QStringList();
    QTest::newRow("component without uid") << "missing-uid.json" << badFormat << QStringList();
    QTest::newRow("numeric uid") << "numeric-uid.json" << badFormat << QStringList();
    QTest::newRow("component not an object") << "non-object-component.json" << badFormat << QStringList();
    QTest::newRow("requirements not an array") << "bad-requirements.json" << badFormat << QStringList();
    QTest::newRow("not json") << "not-json.json" << "Couldn't parse file: zlr-pack.json" << QStringList();
    QTest::newRow("no file") << QString() << "doesn't exist. This should never happen." << QStringList();
    // An empty list is a valid result and counts as loaded, unlike a missing file.
    QTest::newRow("empty components") << "empty-components.json" << QString() << QStringList();
    QTest::newRow("duplicate uid keeps the first")
        << "duplicate-uid.json" << QString() << QStringList{QStringLiteral("net.minecraft@1.20.1")};
}

void PackProfileTest::loadsPackFile()
{
    QFETCH(QString, fixture);
    QFETCH(QString, error);
    QFETCH(QStringList, rows);
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveStandardTree();
    if (!fixture.isEmpty())
        QVERIFY(env.writePackFixture(fixture));
    // Read before the instance is opened, so a write made while opening, loading or closing would
    // show in the comparison at the end.
    const QByteArray before = env.readFile(packFile);
    auto instance = env.openInstance();
    PackProfile &profile = *instance->packProfile();

    LogCapture log;
    const auto loaded = profile.reloadComponents(Meta::NetworkMode::Offline);
    // The return value and isLoaded() have to agree, because later saves are allowed or refused by
    // whether a list was read.
    QCOMPARE(loaded.has_value(), error.isEmpty());
    QCOMPARE(profile.isLoaded(), error.isEmpty());
    QCOMPARE(ProfileFixture::describe(profile), rows);
    if (!error.isEmpty()) {
        // Only a part of the message is expected, so the error may carry more detail around it.
        QVERIFY2(loaded.error().contains(error), qPrintable(loaded.error()));
        QVERIFY(!profile.currentUpdateTask());
        // Nothing read from a bad file is ever written back over it.
        profile.scheduleSave();
        QVERIFY(!profile.hasPendingSave());
        // Destroying the instance is the last chance for a leftover save to reach the disk, so the
        // file is compared only after that.
        instance.reset();
        QCOMPARE(env.readFile(packFile), before);
    } else {
        // Lets the resolution started by the load end before the instance goes. Its result is not
        // checked, since these rows are about reading the file.
        ProfileFixture::waitForResolution(profile);
    }
    if (fixture == QLatin1String("format-version-2.json"))
        QVERIFY(!log.linesWith(QStringLiteral("Invalid component file version, expected 1")).isEmpty());
    if (fixture == QLatin1String("duplicate-uid.json"))
        QVERIFY(!log.linesWith(QStringLiteral("Ignoring duplicate component entry net.minecraft")).isEmpty());
}

void PackProfileTest::keepsListAndFileWhenReloadFails()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveStandardTree();
    QVERIFY(env.writePackFixture(QStringLiteral("full-fields.json")));
    auto instance = env.openLoaded();
    QVERIFY(instance);
    PackProfile &profile = *instance->packProfile();
    const QStringList rows = ProfileFixture::describe(profile);

    // The user breaks the file by hand; a reload must neither take it nor replace it.
    const QByteArray broken = "{ \"formatVersion\": 1, \"components\": [ { \"uid\": 7 } ] }";
    QVERIFY(env.writeFile(packFile, broken));
    const auto reloaded = profile.reloadComponents(Meta::NetworkMode::Offline);
    QVERIFY(!reloaded);
    QCOMPARE(reloaded.error(), QStringLiteral("Couldn't parse zlr-pack.json : bad file format"));
    // The rows from the last good load must survive, and the profile still counts as loaded
    // although the latest reload failed.
    QCOMPARE(ProfileFixture::describe(profile), rows);
    QVERIFY(profile.isLoaded());

    // With no delay, a scheduled save would run as soon as it could. The lines below try each way
    // to the disk: a change to the list, a direct save, a flush and the end of the instance. None
    // may replace the broken file.
    profile.setSaveDelay(0);
    QVERIFY(profile.setData(profile.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(!profile.save_internal());
    profile.flushPendingSave();
    instance.reset();
    QCOMPARE(env.readFile(packFile), broken);
}

void PackProfileTest::roundTripsEveryField()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveStandardTree();
    const QString fixture = ProfileFixture::dataPath(QStringLiteral("pack/full-fields.json"));
    auto instance = env.openInstance();
    PackProfile &profile = *instance->packProfile();
    // Returns the components without putting them into the profile, which serves only as their
    // parent here. That leaves the profile's own loading rules out of this test.
    auto components = PackProfileFile::loadPackProfile(&profile, fixture);
    QVERIFY2(components, qPrintable(components.error()));

    // Another name than the profile's own file, so the round trip cannot mix with a save made by
    // the profile.
    const QString copy = env.instanceRoot() + QStringLiteral("/copy.json");
    QVERIFY(PackProfileFile::savePackProfile(copy, *components));
    auto again = PackProfileFile::loadPackProfile(&profile, copy);
    QVERIFY2(again, qPrintable(again.error()));
    QCOMPARE(again->size(), components->size());
    for (int row = 0; row < components->size(); ++row) {
        const Component &first = *components->at(row);
        const Component &second = *again->at(row);
        QCOMPARE(second.uid(), first.uid());
        QCOMPARE(second.version, first.version);
        QCOMPARE(second.dependencyOnly, first.dependencyOnly);
        QCOMPARE(second.important, first.important);
        QCOMPARE(second.disabled, first.disabled);
        QCOMPARE(second.cachedName, first.cachedName);
        QCOMPARE(second.cachedVersion, first.cachedVersion);
        // Requirements are compared as whole sets, since each entry carries more than a uid, such
        // as the exact version checked below.
        QVERIFY(Component::requireSetsEqual(second.cachedRequires, first.cachedRequires));
        QVERIFY(Component::requireSetsEqual(second.cachedConflicts, first.cachedConflicts));
        QCOMPARE(second.cachedVolatile, first.cachedVolatile);
    }
    // Fixed expectations on top of the comparison: a field that both loads dropped would be equal
    // to itself on either side and go unnoticed in the loop.
    QVERIFY(again->at(1)->cachedVolatile);
    QVERIFY(!again->at(0)->cachedVolatile);
    QVERIFY(again->at(2)->disabled);
    QCOMPARE(again->at(2)->cachedConflicts.begin()->equals, QStringLiteral("0.20.0"));
    // Only known fields are held by a component, so a key the loader does not know is gone after
    // saving.
    QVERIFY(!TestFiles::read(copy).contains("someFutureKey"));
}

void PackProfileTest::writesOnlyTheKeysThatCarrySomething()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveStandardTree();
    auto instance = env.openInstance();
    Component bare(instance->packProfile(), QStringLiteral("org.example.bare"));
    // Flags that are false and texts that are empty leave no key behind, which brings the object
    // down to its uid.
    QCOMPARE(PackProfileFile::componentToJson(bare), QJsonObject({{QStringLiteral("uid"), QStringLiteral("org.example.bare")}}));

    Component flagged(instance->packProfile(), QStringLiteral("net.minecraft"));
    flagged.version = QStringLiteral("1.20.1");
    flagged.important = true;
    flagged.cachedName = QStringLiteral("Minecraft");
    flagged.cachedVersion = QStringLiteral("1.20.1");
    const QJsonObject expected{{QStringLiteral("uid"), QStringLiteral("net.minecraft")},
                               {QStringLiteral("version"), QStringLiteral("1.20.1")},
                               {QStringLiteral("important"), true},
                               {QStringLiteral("cachedName"), QStringLiteral("Minecraft")},
                               {QStringLiteral("cachedVersion"), QStringLiteral("1.20.1")}};
    // Objects are compared without regard to key order, but an extra key such as a false
    // "disabled" would make them differ.
    QCOMPARE(PackProfileFile::componentToJson(flagged), expected);
}

void PackProfileTest::reportsFailedWrite()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveStandardTree();
    // A folder where the file should be: no write can replace it.
    QVERIFY(QDir().mkpath(env.instanceRoot() + QLatin1Char('/') + packFile));
    auto instance = env.openInstance();
    // The list is empty because its content does not matter here: the write itself has to fail,
    // and the error has to name the file.
    const auto saved = PackProfileFile::savePackProfile(env.instanceRoot() + QLatin1Char('/') + packFile, {});
    QVERIFY(!saved);
    QVERIFY2(saved.error().contains(packFile), qPrintable(saved.error()));
    // The profile's own save goes to the same path and must pass the failure on to its caller.
    QVERIFY(!instance->packProfile()->save_internal());
}

void PackProfileTest::savesOnceAfterBurstOfChanges()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveStandardTree();
    QVERIFY(env.writePack({ProfileFixture::component(QStringLiteral("org.lwjgl3"), QStringLiteral("3.3.1"))}));
    auto instance = env.openLoaded();
    QVERIFY(instance);
    PackProfile &profile = *instance->packProfile();
    // Writes out whatever the load left waiting, so that the bytes read next are a settled
    // starting point.
    profile.flushPendingSave();
    const QByteArray before = env.readFile(packFile);

    profile.setSaveDelay(300);
    LogCapture log;
    // Each call flips the state whatever value is passed, so the number must be odd: after nine
    // flips an enabled component is disabled, after eight it would look untouched.
    for (int toggle = 0; toggle < 9; ++toggle)
        QVERIFY(profile.setData(profile.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(profile.hasPendingSave());
    // The loop never returns to the event loop, so the delayed save has had no chance to run yet.
    QCOMPARE(env.readFile(packFile), before);
    // QTRY_VERIFY keeps processing events until the condition holds, which lets the delayed save
    // take place.
    QTRY_VERIFY(!profile.hasPendingSave());
    // Nine changes, one save: each change joins the save that is already waiting.
    QCOMPARE(log.linesWith(QStringLiteral("Component list save performed now")).size(), 1);
    const QJsonObject saved = readJson(env.readFile(packFile));
    QVERIFY(saved.value(QStringLiteral("components")).toArray().at(0).toObject().value(QStringLiteral("disabled")).toBool());
}

void PackProfileTest::refusesScheduledSaveBeforeFirstLoad()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveStandardTree();
    auto instance = env.openInstance();
    PackProfile &profile = *instance->packProfile();
    // The push works, but no save may follow: a list that was never read could otherwise replace a
    // file the profile knows nothing about.
    QVERIFY(profile.pushComponent(makeShared<Component>(&profile, QStringLiteral("net.minecraft"))));
    QVERIFY(!profile.hasPendingSave());
    QVERIFY(!QFileInfo::exists(env.instanceRoot() + QLatin1Char('/') + packFile));

    // New instances write their first list directly.
    QVERIFY(profile.save_internal());
    const QJsonArray written = readJson(env.readFile(packFile)).value(QStringLiteral("components")).toArray();
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.at(0).toObject().value(QStringLiteral("uid")).toString(), QStringLiteral("net.minecraft"));
}

void PackProfileTest::staysConsistentUnderModelTester()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveStandardTree();
    QVERIFY(env.writePackFixture(QStringLiteral("full-fields.json")));
    auto instance = env.openInstance();
    PackProfile &profile = *instance->packProfile();
    // Attached before the first load, so the tester also sees the change from an empty to a filled
    // model.
    QAbstractItemModelTester tester(&profile, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QVERIFY(profile.reloadComponents(Meta::NetworkMode::Offline));
    ProfileFixture::waitForResolution(profile);
    QVERIFY(profile.placeComponent(0, makeShared<Component>(&profile, QStringLiteral("org.example.first"), customFile(QStringLiteral("org.example.first")))));
    QVERIFY(profile.pushComponent(makeShared<Component>(&profile, QStringLiteral("org.example.last"), customFile(QStringLiteral("org.example.last")))));
    // The component placed at row 0 moves to row 1. The next shift only swaps rows 3 and 2, so row
    // 1 still holds it when its check box is toggled below.
    profile.shiftComponent(0, PackProfile::MoveDirection::MoveDown);
    profile.shiftComponent(3, PackProfile::MoveDirection::MoveUp);
    QVERIFY(profile.removeComponentByUid(QStringLiteral("org.example.last")));
    QVERIFY(profile.setData(profile.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    // A change of the running state makes the model report changed rows, which puts those signals
    // under the tester too.
    instance->setRunning(true);
    instance->setRunning(false);
    // A second load replaces a list that already has rows, which is another path through the model
    // than the first load.
    QVERIFY(profile.reloadComponents(Meta::NetworkMode::Online));
    ProfileFixture::waitForResolution(profile);
}

void PackProfileTest::showsComponents()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveStandardTree();
    QVERIFY(env.writePack({}));
    auto instance = env.openLoaded();
    QVERIFY(instance);
    PackProfile &profile = *instance->packProfile();

    // Has cached texts but no version file, so name and version can be shown while the icon
    // reports an error.
    auto game = makeShared<Component>(&profile, QStringLiteral("net.minecraft"));
    game->cachedName = QStringLiteral("Minecraft");
    game->cachedVersion = QStringLiteral("1.20.1");
    auto warned = customFile(QStringLiteral("org.example.warned"));
    warned->addProblem(ProblemSeverity::Warning, QStringLiteral("careful"));
    QVERIFY(profile.pushComponent(game));
    QVERIFY(profile.pushComponent(makeShared<Component>(&profile, QStringLiteral("org.example.warned"), warned)));
    QVERIFY(profile.pushComponent(makeShared<Component>(&profile, QStringLiteral("org.example.fine"), customFile(QStringLiteral("org.example.fine")))));

    // Builds a new index for each look, so the checks do not depend on indexes made before a row
    // was added or removed.
    const auto show = [&profile](int row, int column, int role = Qt::DisplayRole) {
        return profile.data(profile.index(row, column), role);
    };
    QCOMPARE(show(0, 0).toString(), QStringLiteral("Minecraft"));
    QCOMPARE(show(0, 1).toString(), QStringLiteral("1.20.1"));
    QCOMPARE(show(1, 1).toString(), QStringLiteral("1 (Custom)"));
    QCOMPARE(show(0, 0, Qt::DecorationRole).toString(), QStringLiteral("error"));
    QCOMPARE(show(1, 0, Qt::DecorationRole).toString(), QStringLiteral("warning"));
    // A component without problems gives an invalid value, which the view draws as no icon.
    QVERIFY(!show(2, 0, Qt::DecorationRole).isValid());
    QCOMPARE(show(2, 0, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The check box belongs to the name column alone.
    QVERIFY(!show(2, 1, Qt::CheckStateRole).isValid());
    // An index left over from a row that is gone reads nothing.
    QVERIFY(profile.pushComponent(makeShared<Component>(&profile, QStringLiteral("org.example.gone"), customFile(QStringLiteral("org.example.gone")))));
    // Three rows came before, so the new one is row 3. The index is kept past the removal on
    // purpose: Qt does not update a plain QModelIndex, so data() and flags() have to check the row
    // themselves.
    const QModelIndex stale = profile.index(3, 0);
    QVERIFY(profile.removeComponentAt(3));
    QVERIFY(!profile.data(stale, Qt::DisplayRole).isValid());
    QCOMPARE(profile.flags(stale), Qt::NoItemFlags);
    QCOMPARE(profile.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    QCOMPARE(profile.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Version"));

    // The auto-update mark follows the setting at once; a custom game shows as custom.
    QSignalSpy changed(&profile, &QAbstractItemModel::dataChanged);
    instance->settingsObject()->setValue(QStringLiteral("UseLatestMinecraftVersion"), true);
    QVERIFY(!changed.isEmpty());
    // The first argument of dataChanged is the top left index; the mark belongs to the game at row
    // 0.
    QCOMPARE(changed.last().at(0).value<QModelIndex>().row(), 0);
    QCOMPARE(show(0, 1).toString(), QStringLiteral("1.20.1 (auto-update)"));
    game->setCustomFile(customFile(QStringLiteral("net.minecraft")));
    // Custom wins over auto-update although the setting is still on. The number stays the cached
    // 1.20.1, not the "1" that the new file carries.
    QCOMPARE(show(0, 1).toString(), QStringLiteral("1.20.1 (Custom)"));
}

void PackProfileTest::checkBoxFollowsRunningState()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveStandardTree();
    QVERIFY(env.writePack({ProfileFixture::component(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"), true),
                           ProfileFixture::component(QStringLiteral("org.lwjgl3"), QStringLiteral("3.3.1"))}));
    auto instance = env.openLoaded();
    QVERIFY(instance);
    PackProfile &profile = *instance->packProfile();

    QVERIFY(!profile.flags(profile.index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
    QVERIFY(profile.flags(profile.index(1, 0)).testFlag(Qt::ItemIsUserCheckable));
    QSignalSpy changed(&profile, &QAbstractItemModel::dataChanged);
    instance->setRunning(true);
    // Editing is locked while the game runs, so even a component that can normally be switched
    // loses its check box.
    QVERIFY(!profile.flags(profile.index(1, 0)).testFlag(Qt::ItemIsUserCheckable));
    instance->setRunning(false);
    QVERIFY(profile.flags(profile.index(1, 0)).testFlag(Qt::ItemIsUserCheckable));
    // One signal for each change of the running state. Index 1 of the second signal is its bottom
    // right cell, and row 1 is the last row, so the report reaches the end of the list.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(1).at(1).value<QModelIndex>().row(), 1);
}

void PackProfileTest::togglesCheckBox()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveStandardTree();
    QVERIFY(env.writePackFixture(QStringLiteral("important-and-disabled.json")));
    auto instance = env.openLoaded();
    QVERIFY(instance);
    PackProfile &profile = *instance->packProfile();

    // Important and dependency-only components come out of the file enabled and stay so.
    QCOMPARE(profile.data(profile.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(profile.data(profile.index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(profile.data(profile.index(2, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // A refused toggle has to return false and leave the state alone, or the view would show a
    // change that never happened.
    QVERIFY(!profile.setData(profile.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(profile.componentAt(1)->isEnabled());
    // Only the check state role may change a component; the same value under another role is
    // refused.
    QVERIFY(!profile.setData(profile.index(2, 0), Qt::Checked, Qt::DisplayRole));

    QVERIFY(profile.setData(profile.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(profile.componentAt(2)->isEnabled());
    // The same value again turns the component off: setData() flips the current state and does not
    // read the value it is given.
    QVERIFY(profile.setData(profile.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(!profile.componentAt(2)->isEnabled());
    QVERIFY(profile.hasPendingSave());
}

void PackProfileTest::reloadJoinsOrReplacesRunningResolution()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveStandardTree();
    // The metadata service never answers, so a resolution keeps running.
    env.meta().server().on(QStringLiteral("/v1/index.json"), TestHttpReply::ok("{}").stalled());
    // Both the index and the version file have to hang, so that the resolution cannot end through
    // either of them.
    env.meta().server().on(QStringLiteral("/v1/net.minecraft/1.20.1.json"), TestHttpReply::ok("{}").stalled());
    QVERIFY(env.writePack({ProfileFixture::component(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"), true)}));
    auto instance = env.openInstance();
    PackProfile &profile = *instance->packProfile();
    QVERIFY(profile.reloadComponents(Meta::NetworkMode::Online));
    const auto online = profile.currentUpdateTask();
    QVERIFY(online && online->isRunning());
    // Has to be attached while the task is still running, as it records how the task ends.
    TaskEndRecorder recorder(online.get());

    // The file on disk now differs from the loaded list, so the row count tells whether a reload
    // has read it again.
    QVERIFY(env.writePack({}));
    QVERIFY(profile.reloadComponents(Meta::NetworkMode::Online));
    // A reload in the same mode joins the running resolution: the task is the same and the old row
    // is still there, although the file is now empty.
    QCOMPARE(profile.currentUpdateTask(), online);
    QCOMPARE(profile.rowCount(), 1);

    QVERIFY(profile.reloadComponents(Meta::NetworkMode::Offline));
    // Another mode cannot join, so the online task is aborted before reloadComponents() returns.
    // Only then is the empty file read and an offline task started.
    QCOMPARE(recorder.events, TaskEndRecorder::endedWith(QStringLiteral("aborted")));
    QVERIFY(profile.currentUpdateTask());
    QCOMPARE(profile.currentUpdateTask()->netMode(), Meta::NetworkMode::Offline);
    QCOMPARE(profile.rowCount(), 0);
}

void PackProfileTest::buildsLaunchProfileFromEnabledComponentsInOrder()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveStandardTree();
    QVERIFY(env.writePack({}));
    auto instance = env.openLoaded();
    QVERIFY(instance);
    PackProfile &profile = *instance->packProfile();
    QVERIFY(profile.pushComponent(makeShared<Component>(&profile, QStringLiteral("org.example.a"), customFile(QStringLiteral("org.example.a"), QStringLiteral("A")))));
    QVERIFY(profile.pushComponent(makeShared<Component>(&profile, QStringLiteral("org.example.b"), customFile(QStringLiteral("org.example.b"), QStringLiteral("B")))));

    const auto first = profile.launchProfile();
    // Components are applied from the top down and a later main class replaces an earlier one, so
    // "B" from the last row wins.
    QCOMPARE(first->mainClass(), QStringLiteral("B"));
    // Asking twice must give the same object; it is rebuilt only after the cached one was dropped.
    QCOMPARE(profile.launchProfile(), first);
    profile.shiftComponent(1, PackProfile::MoveDirection::MoveUp);
    // The order is now b, a, so "A" comes last. No explicit invalidation is needed here, because
    // the shift drops the cached profile itself.
    QCOMPARE(profile.launchProfile()->mainClass(), QStringLiteral("A"));
    // Row 1 holds org.example.a after the shift. With it disabled, only "B" is left to set the
    // main class.
    QVERIFY(profile.setData(profile.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    profile.invalidateLaunchProfile();
    QCOMPARE(profile.launchProfile()->mainClass(), QStringLiteral("B"));

    // A component without a version file only passes on its severity.
    QVERIFY(profile.pushComponent(makeShared<Component>(&profile, QStringLiteral("org.example.unloaded"))));
    profile.invalidateLaunchProfile();
    // The component has no file to apply, yet its error has to reach the launch profile, or a
    // launch would not notice that something is missing.
    QCOMPARE(profile.launchProfile()->problemSeverity(), ProblemSeverity::Error);
}

void PackProfileTest::bumpsGameVersion_data()
{
    QTest::addColumn<QString>("from"); // empty: no game component
    QTest::addColumn<bool>("releasesOnly");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("to");

    QTest::newRow("newer release") << "1.20.1" << true << true << "1.20.2";
    // With snapshots allowed the target is the newest version of any type, so the same start leads
    // to 23w45a and not to 1.20.2.
    QTest::newRow("newer snapshot when any type goes") << "1.20.1" << false << true << "23w45a";
    // Nothing newer is a success that reports false, unlike the row below, where the missing game
    // is an error.
    QTest::newRow("already the newest release") << "1.20.2" << true << false << "1.20.2";
    QTest::newRow("no game component") << QString() << true << false << QString();
}

void PackProfileTest::bumpsGameVersion()
{
    QFETCH(QString, from);
    QFETCH(bool, releasesOnly);
    QFETCH(bool, changed);
    QFETCH(QString, to);
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveStandardTree();
    QList<QJsonObject> components;
    if (!from.isEmpty())
        components.append(ProfileFixture::component(QStringLiteral("net.minecraft"), from, true));
    QVERIFY(env.writePack(components));
    auto instance = env.openInstance();
    PackProfile &profile = *instance->packProfile();
    // The list has to be loaded and resolved first, so that the task checked after the bump can
    // only come from the bump.
    QVERIFY(profile.reloadComponents(Meta::NetworkMode::Online));
    QString reason;
    QVERIFY2(ProfileFixture::waitForResolution(profile, &reason), qPrintable(reason));

    // Three states are kept apart: no answer yet, an error, and a bool telling whether the version
    // changed. It is declared before the context object, so it outlives it when the test returns.
    std::optional<Expected<bool>> result;
    QObject context;
    profile.bumpMinecraftVersion(releasesOnly, &context, [&result](const Expected<bool> &outcome) { result = outcome; });
    // The callback must not run inside the call; callers can rely on the answer coming later
    // through the event loop.
    QVERIFY(!result);
    QTRY_VERIFY(result);
    if (from.isEmpty()) {
        QVERIFY(!*result);
        QVERIFY(!result->error().isEmpty());
        return;
    }
    QVERIFY2(*result, qPrintable(result->error()));
    // The first star opens the optional and the second the Expected, which leaves the bool.
    QCOMPARE(**result, changed);
    QCOMPARE(profile.findComponent(QStringLiteral("net.minecraft"))->version, to);
    // A new resolution runs only if the version really changed; otherwise there is nothing to
    // resolve.
    QCOMPARE(bool(profile.currentUpdateTask()), changed);
    if (changed) {
        QVERIFY2(ProfileFixture::waitForResolution(profile, &reason), qPrintable(reason));
        // The assigned version was checked above; this asks again after the resolution, when the
        // component has loaded the data of the new version.
        QCOMPARE(profile.versionOfComponent(QStringLiteral("net.minecraft")), to);
    }
}

QTEST_GUILESS_MAIN(PackProfileTest)
#include "PackProfileTest.moc"
