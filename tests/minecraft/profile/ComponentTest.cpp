/*
 * Checks how a single Component behaves: its enabled state, patch file path, cached data, metadata
 * loading, version changes and the switch to and from a custom patch. Tests that need no files or
 * metadata build the component with a null profile, while the others open an instance from a
 * ProfileFixture and use its profile. Metadata has to be served by the fixture before a component
 * loads it. The load reports back through the event loop, so those tests wait before they look at
 * the result.
 */
#include "minecraft/profile/Component.h"

#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/PackProfile.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/profile/ProfileFixture.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QFile>

namespace {

Meta::RequireSet requirements(const QList<Meta::Require> &list)
{
    return Meta::RequireSet(list.cbegin(), list.cend());
}

// Sets the game component to 1.20.1 and waits for its metadata.
bool loadGame(Component &component)
{
    // Assigned straight to the field rather than through setVersion(), so nothing but the field
    // changes before the load starts.
    component.version = QStringLiteral("1.20.1");
    bool done = false;
    QObject context;
    // The callback writes to a local variable. context is declared after done and is therefore
    // destroyed first, which matters if the wait below times out while the load is still pending.
    component.loadMetadata(&context, [&done] { done = true; });
    // qWaitFor() runs the event loop until done is set. It gives up after 5000 ms and returns
    // false, so callers have to check the result before they rely on a loaded component.
    return QTest::qWaitFor([&done] { return done; }, 5000);
}

} // namespace

class ComponentTest : public QObject {
    Q_OBJECT

private slots:
    void setsActiveState_data();
    void setsActiveState();
    void namesItsPatchFileInsideTheInstance_data();
    void namesItsPatchFileInsideTheInstance();
    void knowsLoaderConflicts();
    void comparesRequirementSetsWhole();
    void refreshesCachedDataOnlyWhenChanged();
    void loadsMetadataFromTheEventLoop();
    void versionChangeLeavesUnloadedWhenNotInMemory();
    void versionChangeOfCustomKeepsItsFile();
    void customizesAndReverts();
    void refusesCustomizeWithoutVersionFile();
};

void ComponentTest::setsActiveState_data()
{
    QTest::addColumn<bool>("important");
    QTest::addColumn<bool>("dependencyOnly");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("changed");

    // A new component starts enabled: turning it off is a change, and turning it on is none.
    // Important and dependency-only components refuse to be turned off, so for them even false
    // reports no change.
    QTest::newRow("plain disabled") << false << false << false << true;
    QTest::newRow("plain enabled again") << false << false << true << false;
    QTest::newRow("important stays enabled") << true << false << false << false;
    QTest::newRow("dependency stays enabled") << false << true << false << false;
}

void ComponentTest::setsActiveState()
{
    QFETCH(bool, important);
    QFETCH(bool, dependencyOnly);
    QFETCH(bool, active);
    QFETCH(bool, changed);
    Component component(nullptr, QStringLiteral("org.example.thing"));
    component.important = important;
    component.dependencyOnly = dependencyOnly;
    // The spy is attached after the two flags are set, so it counts only what setActive() emits.
    // The returned bool and the signal must agree: one signal for true, none for false.
    QSignalSpy spy(&component, &Component::dataChanged);
    QCOMPARE(component.setActive(active), changed);
    QCOMPARE(spy.size(), changed ? 1 : 0);
    // For "plain disabled" all three operands are false, so the component must be off. For
    // "important stays enabled" the first is true, so it must still be on although false was asked
    // for.
    QCOMPARE(component.isEnabled(), important || dependencyOnly || active);
    // Asking for the same state again changes nothing.
    QVERIFY(!component.setActive(active));
}

void ComponentTest::namesItsPatchFileInsideTheInstance_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<bool>("valid");

    // Only a plain dotted uid passes. "patches/net.minecraft" would stay inside the instance and
    // is still refused because of its slash, and "net..minecraft" is refused for the empty part
    // between its dots.
    QTest::newRow("game") << "net.minecraft" << true;
    QTest::newRow("climbs out") << "../../evil" << false;
    QTest::newRow("names a folder") << "patches/net.minecraft" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("empty part") << "net..minecraft" << false;
    QTest::newRow("empty") << "" << false;
}

void ComponentTest::namesItsPatchFileInsideTheInstance()
{
    QFETCH(QString, uid);
    QFETCH(bool, valid);
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openInstance();
    const Component component(instance->packProfile(), uid);
    // The result holds either the path or an error text, so it may only be dereferenced in the
    // valid branch. The error has to quote the refused uid, so that a user can tell which
    // component is meant.
    const auto path = component.customPatchPath();
    QCOMPARE(path.has_value(), valid);
    if (valid)
        QCOMPARE(QFileInfo(*path).absoluteFilePath(), env.instanceRoot() + QStringLiteral("/patches/") + uid + ".json");
    else
        QVERIFY2(path.error().contains(QLatin1Char('"') + uid + QLatin1Char('"')), qPrintable(path.error()));
}

void ComponentTest::knowsLoaderConflicts()
{
    // QStringList comparison is sensitive to order, so this fixes the order of the conflicts as
    // well as their uids. The loader does not list itself, and an unknown uid gets an empty list.
    const Component quilt(nullptr, QStringLiteral("org.quiltmc.quilt-loader"));
    QCOMPARE(quilt.knownConflicts(), QStringList({QStringLiteral("net.minecraftforge"), QStringLiteral("net.neoforged"),
                                                  QStringLiteral("net.fabricmc.fabric-loader")}));
    QVERIFY(Component(nullptr, QStringLiteral("org.example.loader")).knownConflicts().isEmpty());
}

void ComponentTest::comparesRequirementSetsWhole()
{
    // The third value of each entry is the suggested version. The sets compared with base each
    // differ in one way: another suggestion for "b", a missing "b", and "c" in place of "b" at the
    // same size. Comparing only sizes or only uids would miss one of them.
    const auto base = requirements({{QStringLiteral("a"), QStringLiteral("1"), {}}, {QStringLiteral("b"), {}, QStringLiteral("2")}});
    QVERIFY(Component::requireSetsEqual(base, base));
    QVERIFY(!Component::requireSetsEqual(
        base, requirements({{QStringLiteral("a"), QStringLiteral("1"), {}}, {QStringLiteral("b"), {}, QStringLiteral("3")}})));
    QVERIFY(!Component::requireSetsEqual(base, requirements({{QStringLiteral("a"), QStringLiteral("1"), {}}})));
    QVERIFY(!Component::requireSetsEqual(
        base, requirements({{QStringLiteral("a"), QStringLiteral("1"), {}}, {QStringLiteral("c"), {}, QStringLiteral("2")}})));
}

void ComponentTest::refreshesCachedDataOnlyWhenChanged()
{
    auto file = std::make_shared<VersionFile>();
    file->uid = QStringLiteral("org.example.lib");
    file->name = QStringLiteral("Library");
    file->version = QStringLiteral("1.0");
    file->requirements = requirements({{QStringLiteral("a"), {}, QStringLiteral("1.2")}});
    Component component(nullptr, file->uid, file);
    // Makes the cache stale on purpose: it suggests 1.0 while the version file suggests 1.2. The
    // first refresh copies 1.2 and signals once. The second finds no difference, so the count
    // stays at 1.
    component.cachedRequires = requirements({{QStringLiteral("a"), {}, QStringLiteral("1.0")}});
    QSignalSpy spy(&component, &Component::dataChanged);
    component.refreshCachedData();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(component.cachedRequires.begin()->suggests, QStringLiteral("1.2"));
    component.refreshCachedData();
    QCOMPARE(spy.size(), 1);

    // Without a version file the sets go; what was shown stays.
    Component unloaded(nullptr, QStringLiteral("org.example.unloaded"));
    unloaded.cachedName = QStringLiteral("Unloaded");
    unloaded.cachedRequires = file->requirements;
    unloaded.refreshCachedData();
    QVERIFY(unloaded.cachedRequires.empty());
    QCOMPARE(unloaded.cachedName, QStringLiteral("Unloaded"));
    // With no version file, the component reports this one error itself, and the overall severity
    // follows from it.
    QCOMPARE(unloaded.problems(), QList<PatchProblem>({{ProblemSeverity::Error, QStringLiteral("Patch is not loaded yet.")}}));
    QCOMPARE(unloaded.problemSeverity(), ProblemSeverity::Error);
}

void ComponentTest::loadsMetadataFromTheEventLoop()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveStandardTree();
    auto instance = env.openInstance();
    Component component(instance->packProfile(), QStringLiteral("net.minecraft"));
    component.version = QStringLiteral("1.20.1");
    bool done = false;
    QObject context;
    // True means that a load was started. Checking done right after the call, before the event
    // loop has run, proves that the callback is never made from inside loadMetadata(), so callers
    // can finish their own setup first.
    QVERIFY(component.loadMetadata(&context, [&done] { done = true; }));
    QVERIFY(!done);
    QTRY_VERIFY(done);
    QVERIFY(component.isLoaded());
    QVERIFY(component.isCustomizable());
    QCOMPARE(component.cachedName, QStringLiteral("Minecraft"));
    QCOMPARE(component.releaseDateTime(), QDateTime::fromSecsSinceEpoch(2000, Qt::UTC));

    // Loaded, nothing is fetched again, and the answer still comes from the event loop.
    done = false;
    // False means that there was nothing to load, not that something failed. Callers may still
    // count on the callback in this case.
    QVERIFY(!component.loadMetadata(&context, [&done] { done = true; }));
    QVERIFY(!done);
    QTRY_VERIFY(done);
}

void ComponentTest::versionChangeLeavesUnloadedWhenNotInMemory()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveStandardTree();
    auto instance = env.openInstance();
    Component component(instance->packProfile(), QStringLiteral("net.minecraft"));
    QVERIFY(loadGame(component));

    // Created after the load, so signals from loading are not counted. Setting the version it
    // already has must stay silent.
    QSignalSpy spy(&component, &Component::dataChanged);
    component.setVersion(QStringLiteral("1.20.1"));
    QVERIFY(spy.isEmpty());
    // Version 9.9 has not been loaded, so the component must let go of the 1.20.1 data instead of
    // showing it under the new number. Only the cached version moves on at once; the rest needs
    // another load.
    component.setVersion(QStringLiteral("9.9"));
    QVERIFY(!spy.isEmpty());
    QCOMPARE(component.cachedVersion, QStringLiteral("9.9"));
    QVERIFY(!component.isLoaded());
    QVERIFY(!component.metaVersion());
    QCOMPARE(component.problems(), QList<PatchProblem>({{ProblemSeverity::Error, QStringLiteral("Patch is not loaded yet.")}}));
}

void ComponentTest::versionChangeOfCustomKeepsItsFile()
{
    auto file = std::make_shared<VersionFile>();
    file->uid = QStringLiteral("org.example.custom");
    file->version = QStringLiteral("2");
    // The component gets its version file directly, with no metadata behind it. A version change
    // therefore has nothing to replace the file with.
    Component component(nullptr, file->uid, file);
    QSignalSpy spy(&component, &Component::dataChanged);
    component.setVersion(QStringLiteral("1"));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(component.version, QStringLiteral("1"));
    // The cached version comes from the file, which still says 2, and not from the version just
    // set. The last check compares shared pointers, so it must be the very same file object and
    // not an equal copy.
    QCOMPARE(component.cachedVersion, QStringLiteral("2"));
    QCOMPARE(component.versionFile(), file);
}

void ComponentTest::customizesAndReverts()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    env.serveStandardTree();
    auto instance = env.openInstance();
    Component component(instance->packProfile(), QStringLiteral("net.minecraft"));
    QVERIFY(loadGame(component));
    const QString patch = env.instanceRoot() + QStringLiteral("/patches/net.minecraft.json");

    // Reverting a component that is not custom succeeds and leaves no patch file behind.
    QVERIFY(component.revert());
    QVERIFY(!QFileInfo::exists(patch));
    QVERIFY(component.customize());
    QVERIFY(component.isCustom());
    QVERIFY(!component.isCustomizable());
    QCOMPARE(QJsonDocument::fromJson(TestFiles::read(patch)).object().value(QStringLiteral("uid")).toString(),
             QStringLiteral("net.minecraft"));
    const QByteArray written = TestFiles::read(patch);
    // A second customize() is refused, and the bytes are compared to make sure that it did not
    // rewrite a patch the user may have edited.
    QVERIFY(!component.customize());
    QCOMPARE(TestFiles::read(patch), written);

    QVERIFY(component.isRevertible());
    QVERIFY(component.revert());
    QVERIFY(!component.isCustom());
    QVERIFY(!QFileInfo::exists(patch));
    // After the patch is gone the component must have a version file again, without the test
    // loading anything in between.
    QVERIFY(component.versionFile());

    // A patch already gone is no reason to stay custom.
    QVERIFY(component.customize());
    QVERIFY(QFile::remove(patch));
    QVERIFY(component.revert());
    QVERIFY(!component.isCustom());
}

void ComponentTest::refusesCustomizeWithoutVersionFile()
{
    ProfileFixture env;
    QVERIFY2(env.error().isEmpty(), qPrintable(env.error()));
    auto instance = env.openInstance();
    Component component(instance->packProfile(), QStringLiteral("net.minecraft"));
    // No version was set and nothing was loaded, so there is nothing to write. The refusal has to
    // come before the patches folder is created, or a failed attempt would leave an empty folder
    // in the instance.
    QVERIFY(!component.customize());
    QVERIFY(!QFileInfo::exists(env.instanceRoot() + QStringLiteral("/patches")));
}

// Starts a core application without a GUI, which provides the event loop that the waits above
// need. The moc include below is required because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(ComponentTest)
#include "ComponentTest.moc"
