/*
 * Checks what a MinecraftInstance hands over for a launch: Java and game arguments, the launch
 * script, the values to censor, the environment and the readable description. Each test that needs
 * an instance describes its game component as a JSON patch; the fixture below writes that to disk,
 * opens the instance and lets the test change global settings before it asks for a result. Results
 * are largely compared as whole lists or texts, so order counts as much as content. ready() has to
 * be checked before instance(), which dereferences its pointer unchecked.
 */
#include "minecraft/MinecraftInstance.h"

#include "core/BuildInfo.h"
#include "minecraft/launch/MinecraftTarget.h"
#include "minecraft/mod/Mod.h"
#include "minecraft/mod/ModFolderModel.h"
#include "minecraft/profile/PackProfile.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/launch/RecordingLaunchWindows.h"
#include "tests/minecraft/launch/TestSession.h"
#include "tests/minecraft/profile/ProfileFixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QSize>
#include <QTest>
#include <QJsonObject>
#include <QMap>
#include <QProcessEnvironment>

#include <optional>

namespace {

// buildsJavaArguments expects this in each row, between the global JVM argument and the memory
// options.
const QString heapDump = QStringLiteral("-XX:HeapDumpPath=MojangTricksIntelDriversForPerformance_javaw.exe_minecraft.exe.heapdump");

// The world is filled in on purpose: no expected result mentions it, which shows that the address
// takes precedence. The port is left at the target's own default.
std::shared_ptr<MinecraftTarget> serverTarget(const QString &address = QStringLiteral("play.example.org"))
{
    auto target = std::make_shared<MinecraftTarget>();
    target->address = address;
    target->world = QStringLiteral("ignored world");
    return target;
}

// The empty address is what makes this a world target.
std::shared_ptr<MinecraftTarget> worldTarget(const QString &world)
{
    auto target = std::make_shared<MinecraftTarget>();
    target->world = world;
    return target;
}

// An instance whose game component is the given version file, on global settings with the
// application's defaults for everything a launch reads.
class LaunchFixture {
public:
    // The patch is taken by value because the constructor completes it before writing it out. A
    // failure on the way does not throw; it leaves the instance null and ready() false.
    explicit LaunchFixture(QJsonObject patch, const QString &name = QStringLiteral("inst"))
    {
        SettingsObject &global = m_env.global();
        const QList<std::pair<const char *, QVariant>> defaults{
            {"MinMemAlloc", 512},         {"PermGen", 128},           {"OnlineFixes", false},
            {"UseNativeOpenAL", false},   {"CustomOpenALPath", ""},   {"UseNativeGLFW", false},
            {"CustomGLFWPath", ""},       {"UseNativeSDL", false},    {"CustomSDLPath", ""},
            {"LaunchMaximized", false},   {"MinecraftWinWidth", 854}, {"MinecraftWinHeight", 480},
            {"Env", ""},                  {"JavaVersion", "17.0.8"},  {"JavaSignature", ""},
            {"JavaVendor", ""},           {"IgnoreJavaCompatibility", false},
        };
        // The settings are registered before the instance is opened at the end of the constructor,
        // so they already have their defaults when it loads.
        for (const auto &[id, value] : defaults)
            global.registerSettingKey(QLatin1String(id), value);
        // These four inserts overwrite whatever the caller's patch holds under the same keys, so a
        // test cannot choose another uid or version.
        patch.insert(QStringLiteral("formatVersion"), 1);
        patch.insert(QStringLiteral("uid"), QStringLiteral("net.minecraft"));
        patch.insert(QStringLiteral("version"), QStringLiteral("1.20.1"));
        patch.insert(QStringLiteral("id"), QStringLiteral("1.20.1"));
        // The main class is filled in only when the key is missing. A patch that has the key with
        // an empty value keeps it, which is how the legacy applet row gets by without a main
        // class.
        if (!patch.contains(QStringLiteral("mainClass")))
            patch.insert(QStringLiteral("mainClass"), QStringLiteral("net.minecraft.client.main.Main"));
        // The chain stops at the first failure. The name goes unescaped into the text of the
        // settings file, so one with a line break cannot be passed this way and has to be assigned
        // to the open instance.
        m_ready = m_env.error().isEmpty() && m_env.writeFile(QStringLiteral("instance.cfg"), "[General]\nname=" + name.toUtf8() + '\n')
                  && m_env.writeFile(QStringLiteral("patches/net.minecraft.json"), QJsonDocument(patch).toJson())
                  && m_env.writePack({ProfileFixture::component(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"), true)});
        if (m_ready)
            m_instance = m_env.openLoaded();
    }

    // Opening can fail even after all files were written, so the pointer is tested too.
    bool ready() const { return m_ready && m_instance; }
    MinecraftInstance &instance() { return *m_instance; }
    ProfileFixture &env() { return m_env; }
    // Writes a global setting, which the instance sees as long as it has no value of its own for
    // it.
    void set(const char *id, const QVariant &value) { m_env.global().setValue(QLatin1String(id), value); }

private:
    // Declared before the instance so that it is destroyed after it: the files and settings
    // outlive the object that uses them.
    ProfileFixture m_env;
    std::unique_ptr<MinecraftInstance> m_instance;
    bool m_ready = false;
};

QJsonArray strings(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

} // namespace

class MinecraftInstanceLaunchTest : public QObject {
    Q_OBJECT

private slots:
    void substitutesTokens_data();
    void substitutesTokens();
    void buildsJavaArguments_data();
    void buildsJavaArguments();
    void addsProfileJvmArguments();
    void listsJarModsInProfileOrder();
    void buildsGameArguments_data();
    void buildsGameArguments();
    void writesLaunchScript_data();
    void writesLaunchScript();
    void windowSizeOfTheScript_data();
    void windowSizeOfTheScript();
    void refusesLineBreakInScriptValue_data();
    void refusesLineBreakInScriptValue();
    void buildsCensorMap_data();
    void buildsCensorMap();
    void buildsLaunchEnvironment_data();
    void buildsLaunchEnvironment();
    void describesLaunch();
};

void MinecraftInstanceLaunchTest::substitutesTokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("known token") << "--username ${name}" << "--username Steve";
    // A token without a value is removed rather than left in the text for the game to see.
    QTest::newRow("unknown token vanishes") << "${nothing}" << "";
    QTest::newRow("two tokens and a dash") << "${name}-${version}" << "Steve-1.20.1";
    // A token needs a name of at least one character, so "${}" is kept as ordinary text.
    QTest::newRow("empty braces are no token") << "a${}b" << "a${}b";
    // The token ends at the first "}", which gives "Steve"; the second brace is left over and
    // stays.
    QTest::newRow("closest closing brace ends the token") << "${name}}" << "Steve}";
    QTest::newRow("no token") << "plain text" << "plain text";
}

void MinecraftInstanceLaunchTest::substitutesTokens()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QMap<QString, QString> tokens{{QStringLiteral("name"), QStringLiteral("Steve")},
                                        {QStringLiteral("version"), QStringLiteral("1.20.1")}};
    QCOMPARE(MinecraftInstance::substituteTokens(text, tokens), expected);
}

void MinecraftInstanceLaunchTest::buildsJavaArguments_data()
{
    QTest::addColumn<int>("minMem");
    QTest::addColumn<int>("maxMem");
    QTest::addColumn<QString>("javaVersion");
    QTest::addColumn<int>("permGen");
    QTest::addColumn<bool>("legacyServices");
    QTest::addColumn<bool>("onlineFixes");
    QTest::addColumn<QStringList>("tail"); // after the heap dump path

    const QStringList addOpens{QStringLiteral("--add-opens"), QStringLiteral("java.base/java.net=ALL-UNNAMED")};
    // The smaller value becomes -Xms and the larger -Xmx whichever setting it came from: 2048 and
    // 1024 give -Xms1024m and -Xmx2048m.
    QTest::newRow("min above max") << 2048 << 1024 << "17.0.8" << 128 << false << false
                                   << QStringList{"-Xms1024m", "-Xmx2048m"};
    QTest::newRow("equal memory") << 1024 << 1024 << "17.0.8" << 128 << false << false
                                  << QStringList{"-Xms1024m", "-Xmx1024m"};
    // "1.8" is read as Java 8. That is too new for the perm gen option and too old for
    // --add-opens, so neither appears although the fixes are wanted.
    QTest::newRow("java 8 has no perm gen") << 512 << 1024 << "1.8.0_382" << 128 << true << true
                                            << QStringList{"-Xms512m", "-Xmx1024m"};
    QTest::newRow("java 7 gets perm gen") << 512 << 1024 << "1.7.0_80" << 128 << false << false
                                          << QStringList{"-Xms512m", "-Xmx1024m", "-XX:PermSize=128m"};
    // Java 7 would take the option, but a value of 64 is left out.
    QTest::newRow("perm gen 64 is left out") << 512 << 1024 << "1.7.0_80" << 64 << false << false
                                             << QStringList{"-Xms512m", "-Xmx1024m"};
    // A version that cannot be read is treated like an old Java: it gets the perm gen option, and
    // no --add-opens even with the trait and the setting both on.
    QTest::newRow("unparsable version") << 512 << 1024 << "garbage" << 256 << true << true
                                        << QStringList{"-Xms512m", "-Xmx1024m", "-XX:PermSize=256m"};
    // --add-opens takes three things together: the trait, the setting and a Java with modules. The
    // two rows below each lack one of them.
    QTest::newRow("java 17 with online fixes") << 512 << 1024 << "17.0.8" << 128 << true << true
                                               << QStringList{"-Xms512m", "-Xmx1024m"} + addOpens;
    QTest::newRow("online fixes off") << 512 << 1024 << "17.0.8" << 128 << true << false
                                      << QStringList{"-Xms512m", "-Xmx1024m"};
    QTest::newRow("online fixes without the trait") << 512 << 1024 << "17.0.8" << 128 << false << true
                                                    << QStringList{"-Xms512m", "-Xmx1024m"};
}

void MinecraftInstanceLaunchTest::buildsJavaArguments()
{
    QFETCH(int, minMem);
    QFETCH(int, maxMem);
    QFETCH(QString, javaVersion);
    QFETCH(int, permGen);
    QFETCH(bool, legacyServices);
    QFETCH(bool, onlineFixes);
    QFETCH(QStringList, tail);
    QJsonObject patch;
    if (legacyServices)
        patch.insert(QStringLiteral("+traits"), strings({QStringLiteral("legacyServices")}));
    LaunchFixture fixture(patch);
    QVERIFY(fixture.ready());
    fixture.set("MinMemAlloc", minMem);
    fixture.set("MaxMemAlloc", maxMem);
    fixture.set("JavaVersion", javaVersion);
    fixture.set("PermGen", permGen);
    fixture.set("OnlineFixes", onlineFixes);

    MinecraftInstance &instance = fixture.instance();
    // The need for the fixes does not depend on the Java version: the Java 8 row expects true here
    // and still has no --add-opens.
    QCOMPARE(instance.needsOnlineFixes(), legacyServices && onlineFixes);
    // "-Dglobal=1" is set neither in the patch nor by this test; it comes with the profile
    // fixture's global settings.
    QCOMPARE(instance.javaArguments(),
             QStringList({QStringLiteral("-Duser.language=en"), QStringLiteral("-Dglobal=1"), heapDump}) + tail);
}

void MinecraftInstanceLaunchTest::addsProfileJvmArguments()
{
    // Tokens in JVM arguments are replaced too: ${version_name} becomes 1.20.1, while the unknown
    // one leaves a bare "-Dx=". One agent has an argument and the other has none, to cover both
    // forms of -javaagent.
    const QJsonObject patch{
        {QStringLiteral("+jvmArgs"), strings({QStringLiteral("-Dversion=${version_name}"), QStringLiteral("-Dx=${unknown}")})},
        {QStringLiteral("+agents"),
         QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("org.example:agent:1.0")},
                                {QStringLiteral("argument"), QStringLiteral("mode=fast")}},
                    QJsonObject{{QStringLiteral("name"), QStringLiteral("org.example:plain:2.0")}}}},
        {QStringLiteral("+jarMods"),
         QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("betterblocks.jar")}}}},
    };
    LaunchFixture fixture(patch);
    QVERIFY(fixture.ready());
    QTemporaryDir natives;
    const QString glfw = natives.filePath(QStringLiteral("libglfw.so"));
    // The path is used only if the file exists. Its content is not a real library, so nothing but
    // its presence can matter here.
    QVERIFY(TestFiles::write(glfw, "elf"));
    fixture.set("UseNativeGLFW", true);
    fixture.set("CustomGLFWPath", glfw);
    // Switched on, but without a file there is nothing to point the game at.
    fixture.set("UseNativeOpenAL", true);
    fixture.set("CustomOpenALPath", natives.filePath(QStringLiteral("missing.so")));
    // The path for SDL keeps its empty default, so this switch adds no argument either.
    fixture.set("UseNativeSDL", true);

    const QStringList arguments = fixture.instance().jvmArgumentList();
    // Libraries are found below the working directory, not in the instance folder.
    // org.example:agent:1.0 becomes org/example/agent/1.0/agent-1.0.jar.
    const QString agents = QDir::currentPath() + QStringLiteral("/libraries/org/example/");
    // The two fml switches are expected here, where the patch has a jar mod, and not in the rows
    // of buildsJavaArguments, which have none. An agent's argument follows its path after "=".
    QCOMPARE(arguments, (QStringList{
                            QStringLiteral("-Dglobal=1"),
                            QStringLiteral("-Dfml.ignoreInvalidMinecraftCertificates=true"),
                            QStringLiteral("-Dfml.ignorePatchDiscrepancies=true"),
                            QStringLiteral("-Dversion=1.20.1"),
                            QStringLiteral("-Dx="),
                            QStringLiteral("-javaagent:") + agents + QStringLiteral("agent/1.0/agent-1.0.jar=mode=fast"),
                            QStringLiteral("-javaagent:") + agents + QStringLiteral("plain/2.0/plain-2.0.jar"),
                            QStringLiteral("-Dorg.lwjgl.glfw.libname=") + glfw,
                        }));
}

void MinecraftInstanceLaunchTest::listsJarModsInProfileOrder()
{
    // The names are in reverse alphabetical order, so a listing sorted by name would fail.
    const QJsonObject patch{
        {QStringLiteral("+jarMods"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("zeta.jar")}},
                                                QJsonObject{{QStringLiteral("name"), QStringLiteral("alpha.zip")}}}},
    };
    LaunchFixture fixture(patch);
    QVERIFY(fixture.ready());
    // The test creates neither file, so the list has to come from the profile and not from reading
    // the folder.
    QStringList paths;
    for (const auto &mod : fixture.instance().jarModFiles())
        paths << mod->fileinfo().filePath();
    const QString jarMods = fixture.instance().jarModsFolder();
    QCOMPARE(paths, (QStringList{jarMods + QStringLiteral("/zeta.jar"), jarMods + QStringLiteral("/alpha.zip")}));
}

void MinecraftInstanceLaunchTest::buildsGameArguments_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QStringList>("traits");
    QTest::addColumn<bool>("withSession");
    QTest::addColumn<std::shared_ptr<MinecraftTarget>>("target");
    QTest::addColumn<QStringList>("expected");

    // The double space before --accessToken is deliberate: splitting must not turn it into an
    // empty argument.
    const QString identity = QStringLiteral("--username ${auth_player_name} --uuid ${auth_uuid}  --accessToken ${auth_access_token}");
    QTest::newRow("session tokens") << identity << QStringList() << true << MinecraftTarget::Ptr()
                                    << QStringList{"--username", "Steve", "--uuid", "0123456789abcdef0123456789abcdef",
                                                   "--accessToken", "secret-token"};
    // Without a session the tokens become empty but keep their places as empty arguments. The text
    // therefore has to be split before tokens are replaced; the other way round, each option would
    // lose its value and take the next option for it.
    QTest::newRow("no session empties its tokens") << identity << QStringList() << false << MinecraftTarget::Ptr()
                                                   << QStringList{"--username", "", "--uuid", "", "--accessToken", ""};
    // With no user properties the token gives an empty JSON object, and a patch that names no
    // asset index gets "legacy".
    QTest::newRow("profile tokens") << "--version ${version_name} ${user_properties} ${assets_index_name}"
                                    << QStringList() << true << MinecraftTarget::Ptr()
                                    << QStringList{"--version", "1.20.1", "{}", "legacy"};
    // No index file here: old versions read their assets from the index's virtual folder.
    QTest::newRow("game assets") << "--assetsDir ${game_assets}" << QStringList() << false << MinecraftTarget::Ptr()
                                 << QStringList{"--assetsDir", QDir(QStringLiteral("assets/virtual/legacy")).absolutePath()};
    QTest::newRow("server without quick play") << "" << QStringList() << false << serverTarget()
                                               << QStringList{"--server", "play.example.org", "--port", "25565"};
    // The trait changes the form: host and port travel as one argument, "play.example.org:25565",
    // instead of two pairs.
    QTest::newRow("server with quick play")
        << "" << QStringList{"feature:is_quick_play_multiplayer"} << false << serverTarget()
        << QStringList{"--quickPlayMultiplayer", "play.example.org:25565"};
    // Without the matching trait there is no argument for joining a world, so the target is left
    // out silently.
    QTest::newRow("world without quick play") << "" << QStringList() << false << worldTarget("My World") << QStringList();
    // The name is added as one argument after splitting, so its space does not break it in two.
    QTest::newRow("world with quick play") << "" << QStringList{"feature:is_quick_play_singleplayer"} << false
                                           << worldTarget("My World")
                                           << QStringList{"--quickPlaySingleplayer", "My World"};
}

void MinecraftInstanceLaunchTest::buildsGameArguments()
{
    QFETCH(QString, arguments);
    QFETCH(QStringList, traits);
    QFETCH(bool, withSession);
    QFETCH(std::shared_ptr<MinecraftTarget>, target);
    QFETCH(QStringList, expected);
    QJsonObject patch{{QStringLiteral("minecraftArguments"), arguments},
                      {QStringLiteral("+tweakers"), strings({QStringLiteral("org.example.Tweaker")})}};
    if (!traits.isEmpty())
        patch.insert(QStringLiteral("+traits"), strings(traits));
    LaunchFixture fixture(patch);
    QVERIFY(fixture.ready());
    // The tweaker is part of each row's patch. Rows with a target have an empty argument text, so
    // the two orders compared below cover both positions.
    const QStringList tweak{QStringLiteral("--tweakClass"), QStringLiteral("org.example.Tweaker")};
    const QStringList got = fixture.instance().gameArguments(withSession ? testOnlineSession() : nullptr, target);
    // Tweakers follow the argument text; a join target comes last.
    QCOMPARE(got, target ? tweak + expected : expected + tweak);
}

void MinecraftInstanceLaunchTest::writesLaunchScript_data()
{
    QTest::addColumn<QJsonObject>("patch");
    QTest::addColumn<bool>("withSession");
    QTest::addColumn<std::shared_ptr<MinecraftTarget>>("target");
    QTest::addColumn<QString>("head");   // lines before "windowTitle"
    QTest::addColumn<QString>("ending"); // lines after "instanceIconPath"

    const QJsonObject plain{{QStringLiteral("minecraftArguments"), QStringLiteral("--username ${auth_player_name}")}};
    // Each argument gets a "param" line of its own. The session id joins "token", the access token
    // and the profile id with colons.
    QTest::newRow("online, no target") << plain << true << MinecraftTarget::Ptr()
                                       << "mainClass net.minecraft.client.main.Main\nparam --username\nparam Steve\n"
                                       << "userName Steve\nsessionId token:secret-token:0123456789abcdef0123456789abcdef\n"
                                          "launcher standard\n";
    // The target is written as serverAddress and serverPort, so no --server argument appears among
    // the params. Without a session the user name is empty, yet its "param" line stays, with just
    // the space after the key.
    QTest::newRow("server target travels on its own lines")
        << plain << false << serverTarget()
        << "mainClass net.minecraft.client.main.Main\nserverAddress play.example.org\nserverPort 25565\n"
           "param --username\nparam \n"
        << "launcher standard\n";
    QTest::newRow("world target") << QJsonObject() << false << worldTarget("My World")
                                  << "mainClass net.minecraft.client.main.Main\nworldName My World\n"
                                  << "launcher standard\n";
    // A world target without a name writes no worldName line rather than one with an empty value.
    QTest::newRow("world target without a name") << QJsonObject() << false << worldTarget(QString())
                                                 << "mainClass net.minecraft.client.main.Main\n"
                                                 << "launcher standard\n";
    // The empty main class keeps the fixture from adding its default, so the script starts with
    // the applet class alone.
    const QJsonObject legacy{{QStringLiteral("mainClass"), QString()},
                             {QStringLiteral("appletClass"), QStringLiteral("net.minecraft.client.MinecraftApplet")},
                             {QStringLiteral("+traits"), strings({QStringLiteral("legacyLaunch")})}};
    // The legacyLaunch trait is also what turns the last line from "launcher standard" into
    // "launcher legacy".
    QTest::newRow("legacy applet") << legacy << false << MinecraftTarget::Ptr()
                                   << "appletClass net.minecraft.client.MinecraftApplet\n"
                                   << "traits legacyLaunch\nlauncher legacy\n";
    const QJsonObject fixes{{QStringLiteral("+traits"), strings({QStringLiteral("legacyServices")})}};
    QTest::newRow("online fixes") << fixes << false << MinecraftTarget::Ptr()
                                  << "mainClass net.minecraft.client.main.Main\n"
                                  << "traits legacyServices\nonlineFixes true\nlauncher standard\n";
}

void MinecraftInstanceLaunchTest::writesLaunchScript()
{
    QFETCH(QJsonObject, patch);
    QFETCH(bool, withSession);
    QFETCH(std::shared_ptr<MinecraftTarget>, target);
    QFETCH(QString, head);
    QFETCH(QString, ending);
    LaunchFixture fixture(patch, QStringLiteral("My Pack 2"));
    QVERIFY(fixture.ready());
    // The setting is on for every row, so the trait alone decides whether the onlineFixes line is
    // written; only the last row has it.
    fixture.set("OnlineFixes", true);
    fixture.set("MinecraftWinWidth", 1280);
    fixture.set("MinecraftWinHeight", 720);

    const auto script = fixture.instance().launchScript(withSession ? testOnlineSession() : nullptr, target);
    QVERIFY2(script, qPrintable(script.error()));
    const BuildInfo &build = BuildInfo::current();
    // The middle part is the same for each row. No icon is assigned, and the instance name is
    // expected as the icon key.
    const QString middle = QStringLiteral("windowTitle Veltrane Client: My Pack 2\nwindowParams 1280x720\n"
                                          "launcherBrand VeltraneClient\nlauncherVersion %1\n"
                                          "instanceName My Pack 2\ninstanceIconKey My Pack 2\ninstanceIconPath icon.png\n")
                               .arg(build.versionText());
    // Comparing the whole text also catches extra lines and a changed order.
    QCOMPARE(*script, head + middle + ending);
}

void MinecraftInstanceLaunchTest::windowSizeOfTheScript_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("legacy");
    QTest::addColumn<bool>("desktop"); // the program's windows answer the screen's size
    QTest::addColumn<QString>("params");
    // Windows are available here, but a game that is not maximized takes its size from the
    // settings.
    QTest::newRow("chosen size") << false << false << true << "1280x720";
    QTest::newRow("maximized, from the desktop") << true << false << true << "1600x870";
    // With nobody to ask for the screen size, the script says 0x0 and is still built without an
    // error.
    QTest::newRow("maximized without a desktop") << true << false << false << "0x0";
    // A legacy game is told the word "maximized" instead of a size, even when the screen size is
    // known.
    QTest::newRow("maximized, legacy game") << true << true << true << "maximized";
}

// The size of a maximized game comes from the program's windows, which only the desktop side
// knows.
void MinecraftInstanceLaunchTest::windowSizeOfTheScript()
{
    QFETCH(bool, maximized);
    QFETCH(bool, legacy);
    QFETCH(bool, desktop);
    QFETCH(QString, params);
    QJsonObject patch;
    if (legacy)
        patch.insert(QStringLiteral("+traits"), strings({QStringLiteral("legacyLaunch")}));
    LaunchFixture fixture(patch);
    QVERIFY(fixture.ready());
    fixture.set("LaunchMaximized", maximized);
    fixture.set("MinecraftWinWidth", 1280);
    fixture.set("MinecraftWinHeight", 720);
    // The object is never handed to the instance, so constructing it is what makes it reachable.
    // The optional lets only the desktop rows create it, and it has to live until the script is
    // built.
    std::optional<RecordingLaunchWindows> windows;
    if (desktop)
        windows.emplace(QSize(1600, 870));

    const auto script = fixture.instance().launchScript(testOnlineSession(), nullptr);
    QVERIFY2(script, qPrintable(script.error()));
    // The script is split so that a whole line has to match; a search in the full text would also
    // accept 1280x7200 for 1280x720.
    QVERIFY2(script->split('\n').contains("windowParams " + params), qPrintable(*script));
    // Asking for the size must not cause anything that the windows write to their journal.
    if (windows)
        QVERIFY(windows->journal.isEmpty());
}

// The script holds one key and value per line, so a line break in a value would begin a new entry.
// The first name, for example, would add a second mainClass line.
void MinecraftInstanceLaunchTest::refusesLineBreakInScriptValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::shared_ptr<MinecraftTarget>>("target");
    QTest::newRow("line feed in the instance name") << "Pack\nmainClass evil.Main" << MinecraftTarget::Ptr();
    // A carriage return by itself counts as a line break as well.
    QTest::newRow("carriage return in a world name") << "Pack" << worldTarget("World\rparam --evil");
    QTest::newRow("line feed in a server address") << "Pack" << serverTarget("host\nlauncher legacy");
}

void MinecraftInstanceLaunchTest::refusesLineBreakInScriptValue()
{
    QFETCH(QString, name);
    QFETCH(std::shared_ptr<MinecraftTarget>, target);
    LaunchFixture fixture(QJsonObject{});
    QVERIFY(fixture.ready());
    // The name is assigned only now because a line break in the settings file would have ended the
    // value there.
    fixture.instance().assignName(name);
    const auto script = fixture.instance().launchScript(testOnlineSession(), target);
    // The whole script is refused; the value is neither shortened nor cleaned up.
    QVERIFY(!script);
    QVERIFY2(script.error().contains(QLatin1String("line break")), qPrintable(script.error()));
}

void MinecraftInstanceLaunchTest::buildsCensorMap_data()
{
    QTest::addColumn<std::shared_ptr<AuthSession>>("session");
    // The secrets are compared with the keys as a list, so they have to stand in ascending order:
    // the profile id with its leading digit, then "secret-token", then the session beginning with
    // "token:".
    QTest::addColumn<QStringList>("secrets");
    QTest::newRow("no session") << std::shared_ptr<AuthSession>() << QStringList();
    const auto online = testOnlineSession();
    QTest::newRow("online session") << online << QStringList{online->uuid, "secret-token", online->session};
    auto offline = std::make_shared<AuthSession>();
    // The values "-" and "0" are no secrets and must not become keys: replacing them would garble
    // every dash and zero in the log.
    offline->session = QStringLiteral("-");
    offline->accessToken = QStringLiteral("0");
    offline->uuid = QStringLiteral("fedcba9876543210fedcba9876543210");
    QTest::newRow("offline session") << offline << QStringList{offline->uuid};
    // This copies the session itself, not the pointer. Clearing the id through a shared pointer
    // would also empty the session of the offline row above.
    auto empty = std::make_shared<AuthSession>(*offline);
    empty->uuid.clear();
    QTest::newRow("empty profile id is no secret") << empty << QStringList();
}

void MinecraftInstanceLaunchTest::buildsCensorMap()
{
    QFETCH(std::shared_ptr<AuthSession>, session);
    QFETCH(QStringList, secrets);
    LaunchFixture fixture(QJsonObject{});
    QVERIFY(fixture.ready());
    const auto map = fixture.instance().censorMap(session);
    QCOMPARE(map.keys(), secrets);
    // The map has the session string as a key only in the online row; the null test comes first
    // because one row has no session at all.
    if (session && map.contains(session->session))
        QCOMPARE(map.value(session->session), QStringLiteral("<SESSION ID>"));
}

void MinecraftInstanceLaunchTest::buildsLaunchEnvironment_data()
{
    QTest::addColumn<QString>("env");
    QTest::addColumn<QString>("instName");
    QTest::addColumn<QString>("foo");
    QTest::newRow("no custom variables") << "" << "inst" << "";
    // The setting holds a JSON object as text. Custom values are applied over the launcher's own,
    // so INST_NAME becomes "x".
    QTest::newRow("custom variables win") << R"({"FOO": "1", "INST_NAME": "x"})" << "x" << "1";
    // Valid JSON that is no object is ignored as a whole, and the launch environment is still
    // built.
    QTest::newRow("not an object") << R"(["FOO"])" << "inst" << "";
}

void MinecraftInstanceLaunchTest::buildsLaunchEnvironment()
{
    QFETCH(QString, env);
    QFETCH(QString, instName);
    QFETCH(QString, foo);
    LaunchFixture fixture(QJsonObject{});
    QVERIFY(fixture.ready());
    fixture.set("Env", env);
    MinecraftInstance &instance = fixture.instance();
    const QProcessEnvironment environment = instance.launchEnvironment();
    QCOMPARE(environment.value(QStringLiteral("INST_NAME")), instName);
    // value() gives an empty string for a variable that is not set, which is what the rows without
    // FOO expect.
    QCOMPARE(environment.value(QStringLiteral("FOO")), foo);
    QCOMPARE(environment.value(QStringLiteral("NO_COLOR")), QStringLiteral("1"));
    // The id stays "inst" even in the row where custom variables replace INST_NAME.
    QCOMPARE(environment.value(QStringLiteral("INST_ID")), QStringLiteral("inst"));
    QCOMPARE(environment.value(QStringLiteral("INST_DIR")), fixture.env().instanceRoot());
    QCOMPARE(environment.value(QStringLiteral("INST_MC_DIR")), fixture.env().instanceRoot() + QStringLiteral("/minecraft"));
    QCOMPARE(environment.value(QStringLiteral("INST_JAVA")), QStringLiteral("/usr/bin/java"));
    // The variable holds the same arguments as the Java command line, joined by single spaces.
    QCOMPARE(environment.value(QStringLiteral("INST_JAVA_ARGS")), instance.javaArguments().join(QLatin1Char(' ')));
}

void MinecraftInstanceLaunchTest::describesLaunch()
{
    const QJsonObject patch{
        {QStringLiteral("minecraftArguments"), QStringLiteral("--username ${auth_player_name} --accessToken ${auth_access_token}")},
        {QStringLiteral("+traits"), strings({QStringLiteral("texturepacks")})},
        {QStringLiteral("libraries"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("org.example:lib:1.0")}}}},
        {QStringLiteral("+jarMods"),
         QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("betterblocks.jar")}}}},
    };
    LaunchFixture fixture(patch);
    QVERIFY(fixture.ready());
    QVERIFY(fixture.env().writeFile(QStringLiteral("minecraft/mods/beta.jar"), "jar"));
    // The ".disabled" ending marks a mod that is switched off; the description drops it and says
    // "(disabled)" instead.
    QVERIFY(fixture.env().writeFile(QStringLiteral("minecraft/mods/Alpha.jar.disabled"), "jar"));
    // The folder stays empty: the core mod model gets something to read, while the expected text
    // has no section for core mods.
    QVERIFY(QDir().mkpath(fixture.env().instanceRoot() + QStringLiteral("/minecraft/coremods")));
    fixture.set("UseNativeGLFW", true);
    // The keys are given in reverse and one value is a number, while the description lists them
    // sorted, as A=one and B=2.
    fixture.set("Env", QStringLiteral(R"({"B": 2, "A": "one"})"));
    MinecraftInstance &instance = fixture.instance();
    // The description lists what the mod models hold; the launch reads the folders first.
    for (ResourceFolderModel *model : {static_cast<ResourceFolderModel *>(instance.modsModel()),
                                       static_cast<ResourceFolderModel *>(instance.coreModsModel())}) {
        // The spy is created before update() so that it cannot miss the signal. wait() then runs
        // the event loop until the folder has been read.
        QSignalSpy read(model, &ResourceFolderModel::updateFinished);
        QVERIFY(model->update());
        QVERIFY(read.wait());
    }

    const QString root = fixture.env().instanceRoot();
    // A session is passed in, yet the user name and the access token come out empty, since this
    // text is meant for reading. Native libraries keep their heading even with nothing below it,
    // and GLFW is mentioned although no path is set.
    const QStringList expected{
        "Components:", "  1) net.minecraft (net.minecraft) 1.20.1", "",
        "Launcher: standard", "Main class: net.minecraft.client.main.Main", "",
        "Mods:", "  [✘] Alpha.jar (disabled)", "  [✔] beta", "",
        "Jar Mods:", "  betterblocks.jar", "",
        "Traits:", "  texturepacks", "",
        "Using system GLFW.", "",
        "Libraries:", "  " + QDir::currentPath() + "/libraries/org/example/lib/1.0/lib-1.0.jar", "  " + root + "/minecraft/bin/minecraft.jar", "",
        "Native libraries:", "",
        "Natives path:", "  " + root + "/natives", "",
        "Minecraft arguments:", "  --username  --accessToken  --server play.example.org --port 25565", "",
        "Window size: 854 x 480", "",
        "Custom environment variables:", "  A=one", "  B=2", "",
    };
    const QStringList described = instance.detailedDescription(testOnlineSession(), serverTarget());
    // Joined with line feeds, the empty entries become the blank lines between sections, so
    // spacing is checked along with the content.
    QCOMPARE(described.join(QLatin1Char('\n')), expected.join(QLatin1Char('\n')));
}

QTEST_GUILESS_MAIN(MinecraftInstanceLaunchTest)
#include "MinecraftInstanceLaunchTest.moc"
