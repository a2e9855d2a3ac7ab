/*
 * Checks how the search models of the download pages turn a resource kind, the user's filter and
 * the instance into request arguments, and which versions and projects they let through. Each test
 * builds a ResourceModelBench around one model type, then either reads the arguments straight from
 * the model or looks at the searches that reached the bench. The texture pack tests depend on
 * their order: the list of old game versions is shared by the whole process, and the first test
 * needs it still empty.
 */
#include "ui/resourcedownload/kinds/DataPackResourceModel.h"
#include "ui/resourcedownload/kinds/FlameTexturePackModel.h"
#include "ui/resourcedownload/kinds/ModModel.h"
#include "ui/resourcedownload/kinds/ShaderPackResourceModel.h"
#include "ui/resourcedownload/kinds/TexturePackResourceModel.h"

#include "tests/meta/MetaDocuments.h"
#include "tests/ui/resourcedownload/ResourceModelBench.h"

#include <QElapsedTimer>

using namespace ResourceDownload;
using ModPlatform::SideSupport;

namespace {

// An absent list and an empty one both come out as an empty QStringList, so a comparison through
// this helper cannot tell them apart. Tests that care about the difference look at the optional
// itself.
QStringList texts(const std::optional<QList<Version>> &versions)
{
    QStringList list;
    if (versions)
        for (const Version &version : *versions)
            list << version.toString();
    return list;
}

// By default this is a release for 1.20.1 that names no loader, so a test spells out just the
// property it is about. The fields are filled because a blank IndexedVersion is refused by the
// texture pack model, as flameTexturePacksUseTheInstanceVersion checks.
ModPlatform::IndexedVersion
version(SideSupport side, ModPlatform::ModLoaderTypes loaders = {},
        const QStringList &gameVersions = {QStringLiteral("1.20.1")},
        ModPlatform::IndexedVersionType type = ModPlatform::IndexedVersionType::Release)
{
    ModPlatform::IndexedVersion v;
    v.side = side;
    v.loaders = loaders;
    v.gameVersions = gameVersions;
    v.releaseType = type;
    v.downloadUrl = QStringLiteral("https://127.0.0.1:9/x.jar");
    return v;
}

// The game's version list of the metadata service, with these versions.
QMap<QString, QByteArray> gameVersions(const QStringList &versions)
{
    MetaDocuments::TreePackage game{QStringLiteral("net.minecraft"), QStringLiteral("Minecraft"), {}};
    // The counter is raised before it is used, so the first version gets 2000, the second 3000 and
    // so on: each id has its own value, rising in list order.
    qint64 seconds = 1000;
    for (const QString &id : versions)
        game.versions.append(MetaDocuments::TreeVersion{id, seconds += 1000});
    return MetaDocuments::tree({game});
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. Moving the first test down would let a later
// one fill the shared version list before it.
class PerKindModelsTest : public QObject {
    Q_OBJECT

private slots:
    // First: the list of versions up to 1.6 is filled once for the whole process.
    void versionListThatNeverLoadsDelaysOneSearch()
    {
        // Precondition of the whole test: with a filled list there would be nothing to wait for,
        // and the search would not be delayed.
        QVERIFY(TexturePackResourceModel::legacyVersions().isEmpty());
        ResourceModelBench<TexturePackResourceModel> bench;
        QVERIFY(bench.isReady());
        // Stalled replies keep the version list from finishing, so the search can start only when
        // the model's own wait runs out.
        bench.env.meta().server().otherwise(
            [](const TestHttpRequest &) { return TestHttpReply::ok().stalled(); });
        bench.setHits(25);
        TexturePackResourceModel &model = bench.make();
        // The wait is longer than the 250 ms allowed below. A call that blocked until the wait was
        // over would take about 300 ms and fail that check.
        model.setVersionListWait(300);

        QElapsedTimer clock;
        clock.start();
        // Three requests for results arrive during the wait. They must end up as one search, which
        // the last comparison of this test confirms with its single entry.
        model.searchWithTerm(QStringLiteral("old"), 0);
        model.search();
        model.fetchMore({});
        QVERIFY(clock.elapsed() < 250); // nothing waited on the interface thread
        QVERIFY(model.isWaitingForVersionList());
        QCOMPARE(bench.searches().size(), 0);

        // QTRY_COMPARE keeps the event loop running while it polls, which the delayed search needs
        // in order to start at all.
        QTRY_COMPARE(bench.searches().size(), 1);
        QVERIFY(bench.settle());
        QCOMPARE(model.rowCount(), 25);
        // No game versions were sent: every texture pack is shown.
        const QString target = bench.modrinth.api.requests(QStringLiteral("/v2/search")).first().target;
        // The target is percent-decoded first, since an encoded colon would hide the text and let
        // the check pass for the wrong reason.
        QVERIFY2(!QUrl::fromPercentEncoding(target.toUtf8()).contains(QLatin1String("versions:")),
                 qPrintable(target));
        QCOMPARE(bench.searches(), QStringList{"0|old"});
    }

    void texturePacksAskForGameVersionsUpTo16_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("sent");
        // Rows in this order: only the second fills the shared list.
        QTest::newRow("all newer: none, asked again next time")
            << QStringList{"1.7.10", "1.20.1"} << QStringList{};
        // Traced by version order: 1.7.10 and 1.6.4 are above 1.6 and drop out, while 1.6 and
        // 1.5.2 stay. The limit is 1.6 itself, not the whole 1.6 series.
        QTest::newRow("1.6 itself included")
            << QStringList{"1.7.10", "1.6", "1.5.2", "1.6.4"} << QStringList{"1.6", "1.5.2"};
    }

    void texturePacksAskForGameVersionsUpTo16()
    {
        QFETCH(QStringList, listed);
        QFETCH(QStringList, sent);
        ResourceModelBench<TexturePackResourceModel> bench;
        QVERIFY(bench.isReady());
        // The list has to be served before the model searches, because the search is held back
        // until the list is there.
        bench.env.meta().serve(gameVersions(listed));
        bench.setHits(1);
        TexturePackResourceModel &model = bench.make();
        model.searchWithTerm(QStringLiteral("old"), 0);
        // Once the search has gone out, the wait for the version list is over, so the arguments
        // read below show its outcome.
        QTRY_COMPARE(bench.searches().size(), 1);
        QVERIFY(bench.settle());
        const ResourceAPI::SearchArgs args = model.createSearchArguments();
        // The two requests differ in type: the search asks for resource packs, while the request
        // for a project's versions further down asks for texture packs.
        QCOMPARE(args.type, ModPlatform::ResourceType::ResourcePack);
        QStringList expected = sent;
        // Both sides are sorted the same way, so the test fixes which versions are sent but not
        // their order.
        std::sort(expected.begin(), expected.end());
        QStringList got = texts(args.versions);
        std::sort(got.begin(), got.end());
        QCOMPARE(got, expected);
        // Row 0 exists because the bench was told to return one hit and has settled.
        const ResourceAPI::VersionSearchArgs versionArgs = model.createVersionsArguments(model.index(0));
        QCOMPARE(versionArgs.type, ModPlatform::ResourceType::TexturePack);
        QCOMPARE(texts(versionArgs.gameVersions).size(), sent.size());
    }

    void flameTexturePacksUseTheInstanceVersion()
    {
        ResourceModelBench<FlameTexturePackModel> bench;
        QVERIFY(bench.isReady());
        FlameTexturePackModel &model = bench.make();
        // With a wait of 0, this model is not held up by a version list that nobody serves here.
        model.setVersionListWait(0);
        // The blank version is both blocked and not accepted, whereas the filled one from the
        // helper passes although its side is unknown.
        QVERIFY(model.isVersionBlocked(ModPlatform::IndexedVersion{}));
        QVERIFY(!model.acceptsVersion(ModPlatform::IndexedVersion{}));
        QVERIFY(model.acceptsVersion(version(SideSupport::UnknownSide)));
        const ResourceAPI::SearchArgs args = model.createSearchArguments();
        QCOMPARE(args.versions->size(), 1); // the instance's game version (none here)
        // No game version limits the list of a project's versions, even though the search itself
        // names one.
        QVERIFY(!model.createVersionsArguments({}).gameVersions);
    }

    // The instance's loaders and game version stand in where the user's filter names none.
    void instanceGivesLoadersAndGameVersion()
    {
        ResourceModelBench<ModModel> bench;
        QVERIFY(bench.isReady());
        // The pack is written with the game at 1.20.1 and a Quilt loader, the two facts the models
        // have to pick up from the instance.
        QJsonObject game =
            ProfileFixture::component(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"), true);
        game.insert(QStringLiteral("cachedVersion"), QStringLiteral("1.20.1"));
        QVERIFY(
            bench.env.writePack({game, ProfileFixture::component(QStringLiteral("org.quiltmc.quilt-loader"),
                                                                 QStringLiteral("0.20.0"))}));
        auto instance = bench.env.openLoaded();
        QVERIFY(instance);
        // The instance must be handed over before make(), so that the model is built with it; the
        // next check confirms this.
        bench.useInstance(instance.get());
        ModModel &mods = bench.make();
        QCOMPARE(mods.instance(), instance.get());
        const ResourceAPI::SearchArgs args = mods.createSearchArguments();
        // No filter is set yet, so Quilt can come only from the instance's loader component. The
        // game version is left out of the mod search at this point.
        QVERIFY(args.loaders && args.loaders->testFlag(ModPlatform::Quilt));
        QVERIFY(!args.versions);
        // An empty filter names no loader, and the instance's Quilt is used instead: a Forge
        // version is refused, a Quilt one passes, and so does one that names no loader.
        mods.setFilter(std::make_shared<ModFilterWidget::Filter>());
        QVERIFY(!mods.acceptsVersion(version(SideSupport::Both, ModPlatform::Forge)));
        QVERIFY(mods.acceptsVersion(version(SideSupport::Both, ModPlatform::Quilt)));
        QVERIFY(mods.acceptsVersion(version(SideSupport::Both)));

        // Built directly rather than by the bench, to put a second model type on the same folder
        // and so on the same instance. The log name checked below starts with the name passed
        // here.
        FlameTexturePackModel textures(bench.folder.get(), bench.api, QStringLiteral("Flame"),
                                       QStringLiteral("FlameMods"));
        QCOMPARE(texts(textures.createSearchArguments().versions), QStringList{"1.20.1"});
        QCOMPARE(textures.logName(), QStringLiteral("Flame (Model)"));
    }

    void kindsSendTheirResourceType()
    {
        ResourceModelBench<ShaderPackResourceModel> shaders;
        QVERIFY(shaders.isReady());
        // Sort index 2 selects the method named "downloads", as checked below. The data pack model
        // further down is left without a choice and sends no sorting.
        shaders.make().setSortIndex(2);
        const ResourceAPI::SearchArgs shaderArgs = shaders.model->createSearchArguments();
        QCOMPARE(shaderArgs.type, ModPlatform::ResourceType::ShaderPack);
        QCOMPARE(shaderArgs.sorting->name, QStringLiteral("downloads"));
        QVERIFY(!shaderArgs.loaders);
        QCOMPARE(shaders.model->createVersionsArguments({}).type, ModPlatform::ResourceType::ShaderPack);
        QCOMPARE(shaders.model->logName(), QStringLiteral("Modrinth (Model)"));

        ResourceModelBench<DataPackResourceModel> data;
        data.make();
        const ResourceAPI::SearchArgs dataArgs = data.model->createSearchArguments();
        QCOMPARE(dataArgs.type, ModPlatform::ResourceType::DataPack);
        // Data packs are asked for through the loader field as well as the type, both in the
        // search and in the request for versions. Shader packs name no loader in their search.
        QCOMPARE(*dataArgs.loaders, ModPlatform::ModLoaderTypes(ModPlatform::DataPack));
        QVERIFY(!dataArgs.sorting); // no method has index 0
        QCOMPARE(*data.model->createVersionsArguments({}).loaders,
                 ModPlatform::ModLoaderTypes(ModPlatform::DataPack));
    }

    void modFilterRulesOutProjectsAndVersions_data()
    {
        // Sides and loaders travel as plain ints and are cast back in the test. A 0 means no wish
        // on the filter's side and no mark on the item's side.
        QTest::addColumn<int>("filterSide");
        QTest::addColumn<int>("filterLoaders");
        QTest::addColumn<QStringList>("filterVersions");
        QTest::addColumn<int>("itemSide");
        QTest::addColumn<int>("itemLoaders");
        QTest::addColumn<bool>("accepted");
        const int fabric = ModPlatform::Fabric;
        const int forge = ModPlatform::Forge;
        const int client = int(SideSupport::ClientSide);
        const int server = int(SideSupport::ServerSide);
        const int both = int(SideSupport::Both);
        QTest::newRow("server wish hides client-only")
            << server << 0 << QStringList{} << client << 0 << false;
        QTest::newRow("server wish keeps both") << server << 0 << QStringList{} << both << 0 << true;
        QTest::newRow("server wish keeps unmarked") << server << 0 << QStringList{} << 0 << 0 << true;
        QTest::newRow("no side wish keeps client-only") << 0 << 0 << QStringList{} << client << 0 << true;
        QTest::newRow("other loader") << 0 << fabric << QStringList{} << 0 << forge << false;
        // The item's loaders are combined as bit flags, and one flag shared with the filter is
        // enough: Forge and Fabric together pass a Fabric filter.
        QTest::newRow("one of its loaders") << 0 << fabric << QStringList{} << 0 << (forge | fabric) << true;
        QTest::newRow("version naming no loader") << 0 << fabric << QStringList{} << 0 << 0 << true;
        // The bench has no instance with a loader here, so nothing stands in for the empty filter
        // and a Forge version passes.
        QTest::newRow("no loader anywhere: no loader test") << 0 << 0 << QStringList{} << 0 << forge << true;
        QTest::newRow("game version asked for") << 0 << 0 << QStringList{"1.20.1"} << 0 << 0 << true;
        // The candidate names 1.20.1 by the helper's default, which is why a filter for 1.19.2
        // refuses it and the row above accepts it.
        QTest::newRow("other game version") << 0 << 0 << QStringList{"1.19.2"} << 0 << 0 << false;
    }

    void modFilterRulesOutProjectsAndVersions()
    {
        QFETCH(int, filterSide);
        QFETCH(int, filterLoaders);
        QFETCH(QStringList, filterVersions);
        QFETCH(int, itemSide);
        QFETCH(int, itemLoaders);
        QFETCH(bool, accepted);
        ResourceModelBench<ModModel> bench;
        QVERIFY(bench.isReady());
        ModModel &model = bench.make();
        const auto candidate = version(SideSupport(itemSide), ModPlatform::ModLoaderTypes(itemLoaders));
        // This baseline shows that a later refusal comes from the filter and not from the
        // candidate.
        QVERIFY(model.acceptsVersion(candidate)); // without a filter everything passes
        auto filter = std::make_shared<ModFilterWidget::Filter>();
        filter->side = SideSupport(filterSide);
        filter->loaders = ModPlatform::ModLoaderTypes(filterLoaders);
        for (const QString &text : filterVersions)
            filter->versions.append(Version(text));
        model.setFilter(filter);
        QCOMPARE(model.acceptsVersion(candidate), accepted);
        // A pack is given nothing but a side here, so it can be compared with the expected result
        // only in rows where the filter has no loader or game version wish.
        if (filterLoaders == 0 && filterVersions.isEmpty()) {
            auto pack = std::make_shared<ModPlatform::IndexedPack>();
            pack->side = SideSupport(itemSide);
            QCOMPARE(model.acceptsPack(pack), accepted);
        }
    }

    void modFilterReleaseTypesAndSearchArguments()
    {
        ResourceModelBench<ModModel> bench;
        QVERIFY(bench.isReady());
        ModModel &model = bench.make();
        auto filter = std::make_shared<ModFilterWidget::Filter>();
        filter->releases = {ModPlatform::IndexedVersionType::Release};
        filter->loaders = ModPlatform::Quilt;
        filter->versions = {Version(QStringLiteral("1.20.1"))};
        filter->categoryIds = {QStringLiteral("magic")};
        filter->openSource = true;
        filter->disclosures = {ModPlatform::DisclosureType::Telemetry};
        model.setFilter(filter);
        // This version and the next differ in release type alone, so the refusal must come from
        // the type. Neither names a loader, which the Quilt filter lets pass.
        QVERIFY(!model.acceptsVersion(version(SideSupport::Both, {}, {QStringLiteral("1.20.1")},
                                              ModPlatform::IndexedVersionType::Beta)));
        QVERIFY(model.acceptsVersion(version(SideSupport::Both, {}, {QStringLiteral("1.20.1")})));

        model.setSearchTerm(QStringLiteral("wands"));
        const ResourceAPI::SearchArgs args = model.createSearchArguments();
        QCOMPARE(args.type, ModPlatform::ResourceType::Mod);
        QCOMPARE(*args.search, QStringLiteral("wands"));
        QCOMPARE(*args.loaders, ModPlatform::ModLoaderTypes(ModPlatform::Quilt));
        QCOMPARE(texts(args.versions), QStringList{"1.20.1"});
        QCOMPARE(*args.categoryIds, QStringList{"magic"});
        // The filter's side was never set, yet the argument is present and carries UnknownSide
        // instead of being absent.
        QCOMPARE(*args.side, SideSupport::UnknownSide);
        QVERIFY(args.openSource);
        QCOMPARE(args.excludedDisclosures.size(), 1);
        // Even for an invalid index, loaders and game versions are taken from the filter, so the
        // version list is narrowed the same way as the search.
        const ResourceAPI::VersionSearchArgs versionArgs = model.createVersionsArguments({});
        QCOMPARE(*versionArgs.loaders, ModPlatform::ModLoaderTypes(ModPlatform::Quilt));
        QCOMPARE(texts(versionArgs.gameVersions), QStringList{"1.20.1"});
        QVERIFY(!versionArgs.includeChangelog);
    }
};

// QTEST_MAIN supplies the main function with the application object. The moc include after it is
// needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(PerKindModelsTest)
#include "PerKindModelsTest.moc"
