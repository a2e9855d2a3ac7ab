/*
 * Builds a small game out of bytes held in memory and offers it to a launch under test. The
 * constructor makes the archives, the asset index and the metadata, serves them and keeps copies;
 * serveBeside adds packages to the kept metadata and serves the whole again. openTestGame writes
 * those same copies to the data folder when asked for a cached game, so packages have to be added
 * before that call to be on disk too. LaunchRun then drives the launch task through its pauses and
 * reads the log back as plain strings.
 */
#include "tests/minecraft/launch/LaunchFixture.h"

#include "core/logs/LogModel.h"
#include "core/settings/SettingsObject.h"
#include "java/JavaChecker.h"
#include "minecraft/auth/AuthSession.h"
#include "minecraft/profile/PackProfile.h"
#include "tests/common/TestFiles.h"
#include "tests/core/archive/ArchiveFixtures.h"
#include "tests/meta/MetaDocuments.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QJsonObject>

namespace {

// Each path is used twice: after /maven/ on the server and after libraries/ in the data folder. It
// has to match the name in the metadata, so com.mojang:minecraft:1.20.1:client gives
// com/mojang/minecraft/1.20.1/minecraft-1.20.1-client.jar.
const QString gameJarPath = QStringLiteral("com/mojang/minecraft/1.20.1/minecraft-1.20.1-client.jar");
const QString libraryJarPath = QStringLiteral("org/example/testlib/1.0/testlib-1.0.jar");
const QString nativesJarPath = QStringLiteral("org/example/testnatives/1.0/testnatives-1.0-natives-test.jar");

// The archive is made as a file at scratch and read back whole, so the caller has to remove that
// file at the end. Empty bytes mean the archive could not be made.
QByteArray zipOf(const QString &scratch, const QList<ArchiveFixtures::Entry> &entries)
{
    return ArchiveFixtures::makeArchive(scratch, entries) ? TestFiles::read(scratch) : QByteArray();
}

// Building the entry also puts the content on the server, so the URL, SHA-1 and size belong to the
// bytes served.
QJsonObject download(LaunchFixture &env, const QString &path, const QByteArray &content)
{
    return {{"path", path}, {"url", env.serverUrl("/maven/" + path)}, {"sha1", env.serve("/maven/" + path, content)},
            {"size", content.size()}};
}

// The served game's package: the test game's one version.
MetaDocuments::TreePackage gamePackage()
{
    return {
        QStringLiteral("net.minecraft"), QStringLiteral("Minecraft"), {{QStringLiteral("1.20.1"), 2000, {}}}};
}

} // namespace

// Objects of one source file are initialized in the order they are defined, so the three paths
// have to stay above this list.
const QStringList LaunchFixture::libraryFiles{gameJarPath, libraryJarPath, nativesJarPath};
const QList<QByteArray> LaunchFixture::assetObjects{"a sound", "a picture"};

LaunchFixture::LaunchFixture()
{
    SettingsObject &settings = global();
    const QList<std::pair<const char *, QVariant>> defaults{
        {"MinMemAlloc", 64},         {"PermGen", 128},           {"OnlineFixes", false},     {"LaunchMaximized", false},
        {"MinecraftWinWidth", 854},  {"MinecraftWinHeight", 480}, {"WrapperCommand", ""},    {"PreLaunchCommand", ""},
        {"PreLoadCommand", ""},      {"PostExitCommand", ""},    {"QuitAfterGameStop", false}, {"JavaSignature", ""},
        {"JavaVersion", ""},         {"JavaVendor", ""},         {"IgnoreJavaCompatibility", false},
        {"LowMemWarning", true},     {"CountGameTime", true},
        {"Env", R"({"CUSTOM_VARIABLE": "custom"})"},
    };
    for (const auto &[id, value] : defaults)
        settings.findOrRegister(QLatin1String(id), value);
    settings.setValue(QStringLiteral("JavaPath"), javaProgram());
    settings.setValue(QStringLiteral("MaxMemAlloc"), 128);
    settings.setValue(QStringLiteral("JvmArgs"), QString());
    TestServices &services = meta().services();
    services.jarFiles.insert(QStringLiteral("NewLaunch.jar"), QStringLiteral(NEW_LAUNCH_JAR));
    services.jarFiles.insert(QStringLiteral("NewLaunchLegacy.jar"), QStringLiteral(NEW_LAUNCH_LEGACY_JAR));
    services.jarFiles.insert(JavaChecker::jarFileName(), QStringLiteral(JAVA_CHECK_JAR));

    const QString scratch = dataPath(QStringLiteral("scratch.zip"));
    // The bytes are kept as well as served, so the cached files on disk match the SHA-1s in the
    // metadata.
    m_libraries.insert(gameJarPath, TestFiles::read(QStringLiteral(TEST_GAME_JAR)));
    m_libraries.insert(libraryJarPath, zipOf(scratch, {ArchiveFixtures::fileEntry("testlib.txt", "library")}));
    m_libraries.insert(nativesJarPath, zipOf(scratch, {ArchiveFixtures::fileEntry("libtestgame.so", "native")}));
    QFile::remove(scratch);

    QJsonObject objects;
    for (const QByteArray &object : assetObjects) {
        const QString hash = sha1(object);
        objects.insert("object-" + hash, QJsonObject{{"hash", hash}, {"size", object.size()}});
        serve("/objects/" + hash.left(2) + '/' + hash, object);
    }
    // One byte array is served, hashed, measured and kept for the cached case; the SHA-1 and size
    // in the game's document hold only for exactly these bytes.
    const QByteArray index = QJsonDocument(QJsonObject{{"objects", objects}}).toJson();
    serve(QStringLiteral("/indexes/test.json"), index);
    m_assetIndex = index;

    const QString system = LaunchPlatform::current().systemName;
    // The classifier is listed under the current system's name, so the natives fit whatever
    // platform runs the test. natives-test is then the key of the download and the ending of the
    // jar's name.
    const QJsonObject natives{
        {"name", "org.example:testnatives:1.0"},
        {"natives", QJsonObject{{system, "natives-test"}}},
        {"downloads", QJsonObject{{"classifiers", QJsonObject{{"natives-test", download(*this, nativesJarPath,
                                                                                         m_libraries.value(nativesJarPath))}}}}},
    };
    QJsonObject game =
        QJsonDocument::fromJson(MetaDocuments::tree({gamePackage()}).value("net.minecraft/1.20.1.json"))
            .object();
    game.insert("mainClass", "TestGame");
    game.insert("minecraftArguments", "--username ${auth_player_name} --session ${auth_session} --uuid ${auth_uuid} "
                                      "--accessToken ${auth_access_token} --assetIndex ${assets_index_name}");
    game.insert("mainJar", QJsonObject{{"name", "com.mojang:minecraft:1.20.1:client"},
                                       {"downloads", QJsonObject{{"artifact", download(*this, gameJarPath,
                                                                                       m_libraries.value(gameJarPath))}}}});
    game.insert("libraries",
                QJsonArray{QJsonObject{{"name", "org.example:testlib:1.0"},
                                       {"downloads", QJsonObject{{"artifact", download(*this, libraryJarPath,
                                                                                       m_libraries.value(libraryJarPath))}}}},
                           natives});
    game.insert("assetIndex", QJsonObject{{"id", "test"},
                                          {"url", serverUrl("/indexes/test.json")},
                                          {"sha1", sha1(index)},
                                          {"size", index.size()},
                                          {"totalSize", 20}});
    // The tree is generated anew and the finished document put in place of the plain one. reseal
    // has to come after that change and before serving, as in serveBeside.
    m_metadata = MetaDocuments::tree({gamePackage()});
    m_metadata.insert("net.minecraft/1.20.1.json", QJsonDocument(game).toJson());
    MetaDocuments::reseal(m_metadata);
    meta().serve(m_metadata);
}

void LaunchFixture::serveJavaRuntimes(const QString &major, const QJsonArray &runtimes)
{
    serveBeside({QStringLiteral("net.minecraft.java"), QStringLiteral("Java"), {{major, 1000, {}}}},
                {{QStringLiteral("runtimes"), runtimes}});
}

void LaunchFixture::serveLoader(const QString &uid, const QString &version)
{
    serveBeside({uid, QStringLiteral("Test Loader"), {{version, 2100, {MetaDocuments::requirement("net.minecraft")}}}},
                {{QStringLiteral("mainClass"), QStringLiteral("TestLoader")}});
}

void LaunchFixture::serveBeside(const MetaDocuments::TreePackage &package, const QJsonObject &fields)
{
    // Packages add up over calls, so a test can have both a Java list and a loader: the tree is
    // made from the game and every package added so far.
    m_besideGame.append(package);
    QMap<QString, QByteArray> tree = MetaDocuments::tree(QList<MetaDocuments::TreePackage>{gamePackage()} + m_besideGame);
    // The documents served so far stay as they were made; only the index gains the package.
    for (auto it = m_metadata.cbegin(); it != m_metadata.cend(); ++it) {
        // Without this copy the game's document would fall back to the plain generated one,
        // without the test's main class, libraries and asset index. index.json is left out because
        // the old one does not know the new package.
        if (it.key() != QLatin1String("index.json"))
            tree.insert(it.key(), it.value());
    }
    // Only the first version's document gets the fields, so the package needs at least one
    // version. For major 17 of the Java list the path is net.minecraft.java/17.json.
    const QString path = package.uid + QLatin1Char('/') + package.versions.first().version + QStringLiteral(".json");
    QJsonObject document = QJsonDocument::fromJson(tree.value(path)).object();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        document.insert(it.key(), it.value());
    tree.insert(path, MetaDocuments::bytes(document));
    MetaDocuments::reseal(tree);
    m_metadata = tree;
    meta().serve(m_metadata);
}

QString LaunchFixture::error() const
{
    // An error of openTestGame goes before one of the base fixture. Nothing here clears it, so it
    // outlasts a later call that succeeds.
    return m_error.isEmpty() ? GameFilesFixture::error() : m_error;
}

QString LaunchFixture::assetObjectPath(const QByteArray &content)
{
    const QString hash = sha1(content);
    return QStringLiteral("assets/objects/") + hash.left(2) + '/' + hash;
}

QString LaunchFixture::javaProgram()
{
    return QStringLiteral(JAVA_PROGRAM);
}

std::unique_ptr<MinecraftInstance> LaunchFixture::openTestGame(bool cached)
{
    const auto fail = [this](const QString &error) {
        m_error = error;
        return nullptr;
    };
    // Of the assets this block writes only the index, not the objects.
    if (cached) {
        if (!meta().writeMirror(m_metadata))
            return fail(QStringLiteral("cannot write the metadata mirror"));
        for (auto it = m_libraries.cbegin(); it != m_libraries.cend(); ++it)
            if (!TestFiles::write(dataPath("libraries/" + it.key()), it.value()))
                return fail("cannot write " + it.key());
        if (!TestFiles::write(dataPath(QStringLiteral("assets/indexes/test.json")), m_assetIndex))
            return fail(QStringLiteral("cannot write the asset index"));
    }
    // The jar mod is not on the server: its jar is written into the instance's jarmods folder
    // below, as jarmod-1.0.jar, the file name that fits org.example:jarmod:1.0.
    const QJsonObject jarModPatch{{"formatVersion", 1}, {"uid", "org.example.jarmod"}, {"version", "1.0"},
                                  {"name", "Jar mod"},
                                  {"jarMods", QJsonArray{QJsonObject{{"name", "org.example:jarmod:1.0"},
                                                                      {"ZLR-hint", "local"}}}}};
    QJsonObject jarMod = component("org.example.jarmod", "1.0");
    jarMod.insert("cachedVersion", "1.0");
    // The chain stops at the first failure, and mkpath has to stand before makeArchive, which
    // writes into that folder.
    if (!writeFile("patches/org.example.jarmod.json", QJsonDocument(jarModPatch).toJson())
        || !writePack({component("net.minecraft", "1.20.1", true), jarMod})
        || !QDir().mkpath(instanceRoot() + "/jarmods")
        || !ArchiveFixtures::makeArchive(instanceRoot() + "/jarmods/jarmod-1.0.jar",
                                         {ArchiveFixtures::fileEntry("jarmod.txt", "modded")}))
        return fail(QStringLiteral("cannot write the instance"));
    auto instance = openLoaded();
    if (!instance)
        return fail(QStringLiteral("cannot read the component list"));
    return instance;
}

// The account is made just for this call; unlike onlineSession, this method does not put it into
// the session itself.
std::shared_ptr<AuthSession> LaunchFixture::offlineSession(const QString &player)
{
    auto session = std::make_shared<AuthSession>();
    session->launchMode = LaunchMode::Offline;
    MinecraftAccount::makeOfflineAccount(player)->populateAuthSession(session);
    return session;
}

// The account must not be null, as it is used at once to fill the session.
std::shared_ptr<AuthSession> LaunchFixture::onlineSession(const MinecraftAccount::Ptr &account)
{
    auto session = std::make_shared<AuthSession>();
    session->launchMode = LaunchMode::Normal;
    account->populateAuthSession(session);
    session->account = account;
    return session;
}

// The recorder is attached before the launch can start, so it also sees an end that comes during
// start().
LaunchRun::LaunchRun(LaunchTask *task) : m_task(task), m_recorder(task)
{
    onReady = [](LaunchTask &launch) { launch.proceed(); };
    // Queued, so proceed() runs from the event loop after the step's signal has returned, not from
    // inside it. With m_context as the receiver both connections end with this object, so the
    // second lambda can't run with a dead this.
    QObject::connect(task, &LaunchTask::requestProgress, &m_context, [task] { task->proceed(); }, Qt::QueuedConnection);
    QObject::connect(task, &LaunchTask::readyForLaunch, &m_context, [this] { onReady(*m_task); }, Qt::QueuedConnection);
}

void LaunchRun::start()
{
    m_task->start();
}

bool LaunchRun::waitForEnd(int timeoutMs)
{
    // The wait runs the event loop, which the queued proceeds need; without it the launch would
    // stay at its first pause.
    return QTest::qWaitFor([this] { return m_recorder.ended(); }, timeoutMs);
}

QString LaunchRun::entry(MessageLevel level, const QString &text)
{
    return QString::number(int(level)) + QLatin1Char('|') + text;
}

QStringList LaunchRun::log() const
{
    QStringList lines;
    const auto model = m_task->ensureLogModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        lines << entry(MessageLevel::Value(model->data(index, LogModel::LevelRole).toInt()), index.data().toString());
    }
    return lines;
}

QStringList LaunchRun::linesAt(MessageLevel level) const
{
    QStringList lines;
    // The bar is part of the prefix, so level 1 looks for 1| and does not take a line that starts
    // with 10|.
    const QString prefix = entry(level, QString());
    for (const QString &line : log())
        if (line.startsWith(prefix))
            lines << line.mid(prefix.size());
    return lines;
}

QStringList LaunchRun::reported(const QString &kind) const
{
    QStringList values;
    const QString prefix = kind + QLatin1Char(':');
    for (const QString &line : log()) {
        // Everything after the first bar is kept, so bars in the text survive: 3|arg:a|b gives
        // arg:a|b and then the value a|b. The level plays no part.
        const QString text = line.section(QLatin1Char('|'), 1);
        if (text.startsWith(prefix))
            values << text.mid(prefix.size());
    }
    return values;
}
