#include "tests/common/TestFiles.h"
#include "tests/common/TestHttpProxy.h"
#include "tests/common/TestHttpServer.h"
#include "tests/core/archive/ArchiveFixtures.h"
#include "tests/minecraft/launch/LaunchFixture.h"
#include "tests/minecraft/servers/PingFixtures.h"
#include "tests/modplatform/fakes/FakeCurseForge.h"
#include "tests/modplatform/fakes/FakeModrinth.h"
#include "tests/road/RoadRun.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>
#include <QTest>

namespace {

// One file of a pack: where it goes, what it holds, whether the user may leave it out, and
// whether it comes from a host other than the platform's.
struct PackFile {
    QString path;
    QByteArray bytes;
    bool optional = false;
    bool foreign = false;
    bool wrongHash = false;
};

QString hexHash(const QByteArray &bytes, QCryptographicHash::Algorithm algorithm)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}

// A small picture of one colour and a frame, so a drawn logo shows more than one colour.
QByteArray logo(const QColor &colour)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::white);
    for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 28; ++x)
            image.setPixelColor(x, y, colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A mod jar as the loaders read it: its "fabric.mod.json" names it and its icon, a logo of a
// colour of its own.
QByteArray modJar(const QString &scratch, const QString &id, const QString &name,
                  const QString &version = QStringLiteral("1.0.0"))
{
    const QString icon = "assets/" + id + "/icon.png";
    const QJsonObject info{{"schemaVersion", 1}, {"id", id}, {"version", version}, {"name", name}, {"icon", icon}};
    // The same colour each run, so the screenshots stay comparable.
    const int hue = quint8(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Md5).at(0)) * 360 / 256;
    const QColor colour = QColor::fromHsv(hue, 160, 200);
    if (!ArchiveFixtures::makeArchive(scratch, {ArchiveFixtures::fileEntry("fabric.mod.json",
                                                                            QJsonDocument(info).toJson()),
                                                ArchiveFixtures::fileEntry(icon, logo(colour))}))
        return {};
    const QByteArray bytes = TestFiles::read(scratch);
    QFile::remove(scratch);
    return bytes;
}

// The mods folder of the instance of that name; empty when there is no such instance.
QString modsFolderOf(const QString &instances, const QString &name)
{
    for (const QString &folder : QDir(instances).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString root = instances + QLatin1Char('/') + folder;
        if (!TestFiles::read(root + "/instance.cfg").split('\n').contains("name=" + name.toUtf8()))
            continue;
        QDirIterator it(root, {QStringLiteral("mods")}, QDir::Dirs, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }
    return {};
}

// The jars of the instance's mods folder by name, each with its SHA-512; empty when there is no
// instance of that name.
QMap<QString, QString> modsOf(const QString &instances, const QString &name)
{
    QMap<QString, QString> mods;
    const QString modsFolder = modsFolderOf(instances, name);
    if (modsFolder.isEmpty())
        return mods;
    for (const QString &jar : QDir(modsFolder).entryList(QDir::Files))
        mods.insert(jar, hexHash(TestFiles::read(modsFolder + QLatin1Char('/') + jar), QCryptographicHash::Sha512));
    return mods;
}

// The metadata record the instance keeps of the mod of that slug.
QString recordOf(const QString &instances, const QString &name, const QString &slug)
{
    return QString::fromUtf8(TestFiles::read(modsFolderOf(instances, name) + "/.index/" + slug + ".pw.toml"));
}

// Every file and folder below the folder, relative to it, hidden ones too.
QStringList treeOf(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

} // namespace

// A user's modded game through the program's windows: a modpack found on the Modrinth fake,
// installed with its optional and foreign files, its mods managed on the instance's mods page
// (one updated, one downloaded with its library), launched with the pack's loader, which lists
// the mods it finds; and the ways an install or a search fails, each told in the window with
// the data folder left as it was.
class ModdedGameTest : public QObject {
    Q_OBJECT

private:
    LaunchFixture m_fixture;
    FakeModrinth m_modrinth;
    FakeCurseForge m_curseForge;
    // The mod of the CurseForge pack its author lets no other program download: the user
    // fetches it by hand into the Downloads folder.
    QByteArray m_blockedJar;
    // Another host than the platform's file host: a file from it needs the user's consent.
    TestHttpServer m_foreign;
    // A game server on this machine, answering the servers page's status pings.
    StatusServer m_server;
    // The HTTP proxy the settings road sets, on this machine; it records what goes through it.
    TestHttpProxy m_proxy;
    // A game server that takes the connection and the status request and hangs up unanswered.
    StatusServer m_silentServer;
    QTemporaryDir m_scratch;
    // The SHA-512 of the newer Alpha the update check offers.
    QString m_alpha2;

    QString scratch(const QString &name) const { return m_scratch.filePath(name); }

    // A pack on the Modrinth fake: a project with one version, whose ".mrpack" lists the files,
    // each served where its index says, and needs the game and the test loader.
    void addPack(const QString &id, const QString &title, const QString &body, const QList<PackFile> &files)
    {
        QJsonArray entries;
        for (const PackFile &file : files) {
            const QString name = id + QLatin1Char('/') + file.path.section(QLatin1Char('/'), -1);
            const QString url = file.foreign ? m_foreign.url(QLatin1Char('/') + name).toString()
                                             : m_modrinth.addFile(QLatin1Char('/') + name, file.bytes);
            if (file.foreign)
                m_foreign.on(QLatin1Char('/') + name, TestHttpReply::ok(file.bytes));
            const QByteArray hashed = file.wrongHash ? file.bytes + "changed" : file.bytes;
            entries.append(QJsonObject{
                {"path", file.path},
                {"hashes", QJsonObject{{"sha1", hexHash(hashed, QCryptographicHash::Sha1)},
                                       {"sha512", hexHash(hashed, QCryptographicHash::Sha512)}}},
                {"env", QJsonObject{{"client", file.optional ? "optional" : "required"}, {"server", "required"}}},
                {"downloads", QJsonArray{url}},
                {"fileSize", file.bytes.size()},
            });
        }
        const QJsonObject index{
            {"formatVersion", 1},
            {"game", "minecraft"},
            {"versionId", "1.0"},
            {"name", title},
            {"files", entries},
            {"dependencies", QJsonObject{{"minecraft", "1.20.1"}, {"fabric-loader", "0.15.0"}}},
        };
        const QString packPath = scratch(id + ".mrpack");
        QVERIFY(ArchiveFixtures::makeArchive(
            packPath, {ArchiveFixtures::fileEntry("modrinth.index.json", QJsonDocument(index).toJson())}));
        const QByteArray pack = TestFiles::read(packPath);

        QJsonObject project = FakeModrinth::project(id, id, title, QStringLiteral("modpack"));
        project.insert("body", body);
        project.insert("icon_url", m_modrinth.addFile("/icons/" + id + ".png", logo(QColor(40, 120, 200))));
        m_modrinth.addProject(project);
        m_modrinth.addVersion(withHashes(FakeModrinth::version(id + "-1", id, "1.0", {"1.20.1"}, {"fabric"},
                                                               m_modrinth.addFile("/packs/" + id + ".mrpack", pack)),
                                         pack));
    }

    // The version's file given the hashes of the bytes it serves, so a look-up by hash finds it.
    static QJsonObject withHashes(QJsonObject version, const QByteArray &bytes)
    {
        QJsonObject file = version.value("files").toArray().first().toObject();
        file.insert("hashes", QJsonObject{{"sha1", hexHash(bytes, QCryptographicHash::Sha1)},
                                          {"sha512", hexHash(bytes, QCryptographicHash::Sha512)}});
        version.insert("files", QJsonArray{file});
        return version;
    }

    // A mod project on the Modrinth fake with its logo, and one version of it per entry (number,
    // jar, publishing date), each for the game and the test loader, needing the projects named.
    struct ModVersion {
        QString number;
        QByteArray jar;
        QString date;
    };
    void addMod(const QString &id, const QString &title, const QList<ModVersion> &versions,
                const QStringList &needs = {})
    {
        QJsonObject project = FakeModrinth::project(id, id, title);
        project.insert("icon_url", m_modrinth.addFile("/icons/" + id + ".png", logo(QColor(60, 160, 90))));
        m_modrinth.addProject(project);
        QJsonArray dependencies;
        for (const QString &required : needs)
            dependencies.append(QJsonObject{{"project_id", required}, {"dependency_type", "required"}});
        for (const ModVersion &entry : versions) {
            const QString file = QStringLiteral("/mods/%1-%2.jar").arg(id, entry.number);
            QJsonObject version = withHashes(FakeModrinth::version(id + "-" + entry.number, id, entry.number,
                                                                   {"1.20.1"}, {"fabric"},
                                                                   m_modrinth.addFile(file, entry.jar), entry.date),
                                             entry.jar);
            version.insert("dependencies", dependencies);
            m_modrinth.addVersion(version);
        }
    }

    // What the mods page finds: the pack's Alpha on the platform, with a newer version than the
    // pack's, and a mod that needs a library, both found by a search.
    void addModsForThePage(const QByteArray &packAlpha)
    {
        const QString jar = scratch("mod.jar");
        const QByteArray alpha2 = modJar(jar, "alpha", "Alpha", "2.0.0");
        m_alpha2 = hexHash(alpha2, QCryptographicHash::Sha512);
        addMod("alpha", "Alpha",
               {{"1.0.0", packAlpha, "2024-01-01T00:00:00Z"}, {"2.0.0", alpha2, "2024-06-01T00:00:00Z"}});
        addMod("road-lib", "Road Library", {{"1.0.0", modJar(jar, "roadlib", "Road Library"), "2024-02-01T00:00:00Z"}});
        addMod("road-tools", "Road Tools", {{"1.0.0", modJar(jar, "roadtools", "Road Tools"), "2024-03-01T00:00:00Z"}},
               {"road-lib"});
    }

    // A CurseForge pack of one free mod and one blocked one, for the game and the test loader.
    void addCurseForgePack()
    {
        const QString jar = scratch("mod.jar");
        const QByteArray freeJar = modJar(jar, "free", "Free");
        m_blockedJar = modJar(jar, "hidden", "Hidden");
        m_curseForge.addMod(FakeCurseForge::mod(901, "free-mod", "Free Mod"));
        m_curseForge.addFile(withSha1(FakeCurseForge::file(9011, 901, "free.jar",
                                                            m_curseForge.addDownload("/files/free.jar", freeJar), 11),
                                      freeJar));
        m_curseForge.addMod(FakeCurseForge::mod(902, "hidden-mod", "Hidden Mod"));
        m_curseForge.addFile(withSha1(FakeCurseForge::file(9021, 902, "hidden.jar", QString(), 12), m_blockedJar));

        const QJsonObject manifest{
            {"minecraft", QJsonObject{{"version", "1.20.1"},
                                      {"modLoaders", QJsonArray{QJsonObject{{"id", "fabric-0.15.0"}, {"primary", true}}}}}},
            {"manifestType", "minecraftModpack"},
            {"manifestVersion", 1},
            {"name", "Blocked Pack"},
            {"version", "1.0"},
            {"author", "Road"},
            {"files", QJsonArray{QJsonObject{{"projectID", 901}, {"fileID", 9011}, {"required", true}},
                                 QJsonObject{{"projectID", 902}, {"fileID", 9021}, {"required", true}}}},
            {"overrides", "overrides"},
        };
        const QString packPath = scratch("blocked-pack.zip");
        QVERIFY(ArchiveFixtures::makeArchive(
            packPath, {ArchiveFixtures::fileEntry("manifest.json", QJsonDocument(manifest).toJson()),
                       ArchiveFixtures::fileEntry("overrides/options.txt", "lang:en_us\n")}));
        QJsonObject pack = FakeCurseForge::mod(900, "blocked-pack", "Blocked Pack", 4471);
        m_curseForge.addMod(pack);
        m_curseForge.addFile(FakeCurseForge::file(
            9001, 900, "blocked-pack.zip", m_curseForge.addDownload("/files/blocked-pack.zip", TestFiles::read(packPath)),
            10));
    }

    static QJsonObject withSha1(QJsonObject file, const QByteArray &bytes)
    {
        file.insert("hashes", QJsonArray{QJsonObject{{"value", hexHash(bytes, QCryptographicHash::Sha1)}, {"algo", 1}}});
        file.insert("fileLength", bytes.size());
        return file;
    }

    QVariantMap platformEnvironment() const
    {
        return {
            {"VELTRANE_ROAD_MODRINTH_API", m_modrinth.apiBase()},
            {"VELTRANE_ROAD_MODRINTH_FILES", m_modrinth.files.base(QStringLiteral("/")).chopped(1)},
            {"VELTRANE_ROAD_CURSEFORGE_API", m_curseForge.apiBase()},
            {"VELTRANE_ROAD_CURSEFORGE_FILES", m_curseForge.files.base(QStringLiteral("/")).chopped(1)},
            {"VELTRANE_ROAD_CA", QStringLiteral(LOOPBACK_CERTIFICATE)},
        };
    }

    // What the settings and servers roads find before the program starts, and what a run
    // leaves to compare with.
    struct RoadExtras {
        qsizetype proxied = 0;
        QStringList instances;
    };

    // A German translation the user placed in the data folder, for the language page; for the
    // silent server's road, an instance whose servers page the user visits. The proxy's and
    // the silent server's addresses go into the environment.
    void prepareExtras(const QString &data, const QStringList &scripts, QVariantMap &environment, RoadExtras &before)
    {
        m_silentServer.pieces = {QByteArray()};
        m_silentServer.closeAfterReply = true;
        environment.insert("ROAD_PROXY_PORT", m_proxy.port());
        environment.insert("ROAD_SILENT_SERVER_ADDRESS", QStringLiteral("127.0.0.1:%1").arg(m_silentServer.port()));
        if (scripts.contains(QStringLiteral("modded-play"))) {
            const QByteArray po = "msgctxt \"LanguageSelectionWidget\"\n"
                                  "msgid \"Use system regional standards\"\n"
                                  "msgstr \"Regionale Standards des Systems verwenden\"\n"
                                  "\n"
                                  "msgctxt \"LanguagePage\"\n"
                                  "msgid \"Language\"\n"
                                  "msgstr \"Sprache\"\n";
            QVERIFY(TestFiles::write(data + "/translations/de_DE.po", po));
        }
        if (scripts.contains(QStringLiteral("server-silent")))
            QVERIFY(TestFiles::write(data + "/instances/silent/instance.cfg", "InstanceType=OneSix\nname=Silent World\n"));
        before = {m_proxy.requests().size(), treeOf(data + "/instances")};
    }

    // The Modrinth search after the proxy was set went through it, and nothing before it did;
    // the silent server's road changed nothing but the server list, which holds the server.
    void checkExtras(const RoadExtras &before, const QString &data, const QStringList &scripts)
    {
        const QStringList proxied = m_proxy.requests().mid(before.proxied);
        if (scripts.contains(QStringLiteral("modded-play"))) {
            const QString modrinth = QStringLiteral("CONNECT 127.0.0.1:%1").arg(QUrl(m_modrinth.apiBase()).port());
            QVERIFY2(proxied.contains(modrinth), qPrintable(proxied.join(", ")));
        } else {
            QVERIFY2(proxied.isEmpty(), qPrintable(proxied.join(", ")));
        }
        if (!scripts.contains(QStringLiteral("server-silent")))
            return;
        // The pages of the instance's window keep their folders, empty; the one file added is
        // the server list.
        QStringList added = treeOf(data + "/instances");
        for (const QString &entry : before.instances)
            QVERIFY2(added.removeOne(entry), qPrintable(entry + " is gone"));
        QStringList serverList;
        for (const QString &entry : std::as_const(added))
            if (!QFileInfo(data + "/instances/" + entry).isDir())
                serverList << entry;
        QCOMPARE(serverList.size(), 1);
        QVERIFY2(serverList.first().endsWith(QStringLiteral("/servers.dat")), qPrintable(serverList.first()));
        QVERIFY(TestFiles::read(data + "/instances/" + serverList.first()).contains("Silent Server"));
    }

    // The mods the mods page left: the pack's, the optional one left out disabled, Alpha
    // updated, its record naming the new file and version, and the mod downloaded with its
    // library.
    void checkModsPage(const QString &instances, const QMap<QString, QString> &mods)
    {
        QCOMPARE(mods.keys(), (QStringList{"alpha-2.0.0.jar", "beta.jar", "foreign.jar", "gamma.jar.disabled",
                                           "road-lib-1.0.0.jar", "road-tools-1.0.0.jar"}));
        QCOMPARE(mods.value("alpha-2.0.0.jar"), m_alpha2);
        const QString record = recordOf(instances, "Road Pack", "alpha");
        QVERIFY2(record.contains("filename = 'alpha-2.0.0.jar'") && record.contains("version = 'alpha-2.0.0'") &&
                     record.contains(m_alpha2),
                 qPrintable(record));
    }

    // The pack's mods as it brought them, the optional one left out disabled, and Alpha's record
    // still naming its file and version.
    void checkPackMods(const QString &instances, const QMap<QString, QString> &mods)
    {
        QCOMPARE(mods.keys(), (QStringList{"alpha.jar", "beta.jar", "foreign.jar", "gamma.jar.disabled"}));
        const QString record = recordOf(instances, "Road Pack", "alpha");
        QVERIFY2(record.contains("filename = 'alpha.jar'") && record.contains("version = 'alpha-1.0.0'"),
                 qPrintable(record));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_fixture.error().isEmpty(), qPrintable(m_fixture.error()));
        QVERIFY(m_modrinth.isListening() && m_curseForge.isListening() && m_foreign.isListening() &&
                m_server.isListening());
        addCurseForgePack();
        m_server.pieces = {StatusServer::reply(R"({"players":{"online":17,"max":20},"version":{"name":"1.20.1"}})")};
        QVERIFY(m_scratch.isValid());
        m_fixture.serveLoader(QStringLiteral("net.fabricmc.fabric-loader"), QStringLiteral("0.15.0"));

        // Enough other packs that the one looked for lies below the list's first screen.
        for (int number = 1; number <= 14; ++number) {
            const QString id = QStringLiteral("filler-%1").arg(number);
            QJsonObject project =
                FakeModrinth::project(id, id, QStringLiteral("Filler Pack %1").arg(number), QStringLiteral("modpack"));
            project.insert("icon_url", m_modrinth.addFile("/icons/" + id + ".png", logo(QColor(200, 80, 40))));
            m_modrinth.addProject(project);
        }
        const QString jar = scratch("mod.jar");
        const QByteArray alpha = modJar(jar, "alpha", "Alpha");
        // The description's markup comes from the pack's author: shown, never run or followed.
        addPack("road-pack", "Road Pack",
                "A pack for the road.\n\n| Part | Works with |\n|---|---|\n| Alpha | ~~1.19~~ 1.20.1 |\n\n"
                "<script>document.title='owned'</script>"
                "<img src=\"http://127.0.0.1:9/track.png\" onerror=\"alert(1)\">"
                "<a href=\"file:///etc/passwd\">local file</a>",
                {{"mods/alpha.jar", alpha},
                 {"mods/beta.jar", modJar(jar, "beta", "Beta"), true},
                 {"mods/gamma.jar", modJar(jar, "gamma", "Gamma"), true},
                 {"mods/foreign.jar", modJar(jar, "foreign", "Foreign"), false, true}});
        // Its index sends a file out of the instance, into the data folder.
        addPack("escape-pack", "Escape Pack", "Leads out.",
                {{"mods/alpha.jar", modJar(jar, "alpha", "Alpha")},
                 {"../../escaped.jar", modJar(jar, "escaped", "Escaped")}});
        // One of its mods does not have the hash the index gives it.
        addPack("broken-pack", "Broken Pack", "A file was changed.",
                {{"mods/alpha.jar", modJar(jar, "alpha", "Alpha")},
                 {"mods/changed.jar", modJar(jar, "changed", "Changed"), false, false, true}});
        addModsForThePage(alpha);
    }

    void road_data()
    {
        // Scripts run one after the other.
        QTest::addColumn<QStringList>("scripts");
        QTest::addColumn<bool>("newUser");
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QVariantMap>("environment");
        // What the run leaves: the pack, its mods changed, played, exported and imported again
        // ("played"), the pack installed and its mods changed ("installed"), the pack installed
        // with its mods as it brought them ("pack"), the instances folder as it found it, empty
        // ("untouched"), or as it found it but for the server list the user edited ("server list").
        QTest::addColumn<QString>("leaves");
        const QVariantMap played{{"TEST_GAME_SLEEP_MS", 1000}};
        QTest::newRow("modded game") << QStringList{"modded-pack", "modded-mods", "modded-play"} << true
                                     << QVariantMap() << played << "played";
        // The pack's install and its mods page again with the dark theme and fonts half as big
        // again: every window it visits fits its texts.
        QVariantMap bigFont = played;
        bigFont.insert("QT_FONT_DPI", 144);
        bigFont.insert("QT_ENABLE_HIGHDPI_SCALING", 0);
        QTest::newRow("modded pack, dark theme, big font")
            << QStringList{"modded-pack", "modded-mods", "close"} << true << QVariantMap{{"ApplicationTheme", "dark"}}
            << bigFont << "installed";
        // The newer version of a mod the update check offers arrives changed: the pack's mods
        // and their records stay as they were.
        QTest::newRow("mod update changed") << QStringList{"modded-pack", "mods-update-fails"} << true
                                            << QVariantMap() << QVariantMap() << "pack";
        // The pages, windows and dialogs the pack's user sees, on a 1366x768 laptop at 100 % and
        // at 150 %, in each theme and after two live switches from it: at 100 % on to the next
        // theme of the list and the one after, at 150 % the other way round, so every switch
        // from one theme to another is made. Before the rows after which the platform fails its
        // searches.
        const QList<std::pair<const char *, const char *>> themes{
            {"veltrane", "Veltrane"}, {"dark", "Dark"}, {"bright", "Bright"}};
        for (const char *scale : {"1", "1.5"}) {
            const int step = QByteArray(scale) == "1" ? 1 : 2;
            for (int at = 0; at < themes.size(); ++at) {
                const char *theme = themes.at(at).first;
                const QVariantMap environment{{"ROAD_SCREEN", "1366x768"},
                                              {"QT_SCALE_FACTOR", scale},
                                              {"ROAD_THEME_NEXT", themes.at((at + step) % 3).second},
                                              {"ROAD_THEME_LAST", themes.at((at + 2 * step) % 3).second}};
                const QStringList scripts{"modded-pack", "mended-home", "mended-pages", "every-window", "close"};
                QTest::addRow("mended pages, %s theme, scale %s", theme, scale)
                    << scripts << true
                    << QVariantMap{{"ApplicationTheme", theme}, {"EditInstanceOnDoubleClick", true}} << environment
                    << "pack";
            }
        }
        // The same laptop at 150 % with fonts half as big again, in the theme a new user finds:
        // the pack's Home page shows Play and its buttons without scrolling sideways, its texts
        // legible.
        QVariantMap bigFontScaled{{"ROAD_SCREEN", "1366x768"}, {"QT_SCALE_FACTOR", "1.5"}};
        bigFontScaled.insert("QT_FONT_DPI", 144);
        bigFontScaled.insert("QT_ENABLE_HIGHDPI_SCALING", 0);
        QTest::newRow("home, scale 1.5, big font")
            << QStringList{"modded-pack", "mended-home", "close"} << true << QVariantMap() << bigFontScaled << "pack";
        QTest::newRow("pack leads out") << QStringList{"pack-escape"} << false << QVariantMap() << QVariantMap()
                                        << "untouched";
        QTest::newRow("wrong hash") << QStringList{"pack-wrong-hash"} << false << QVariantMap() << QVariantMap()
                                    << "untouched";
        QTest::newRow("platform error") << QStringList{"platform-error"} << false << QVariantMap() << QVariantMap()
                                        << "untouched";
        // A server that never answers its ping, on the servers page of an instance the user
        // opens with a double click.
        QTest::newRow("server never answers")
            << QStringList{"server-silent"} << false << QVariantMap{{"EditInstanceOnDoubleClick", true}}
            << QVariantMap() << "server list";
    }

    // The script passes, the program ends by itself with 0, and nothing it started is left.
    void road()
    {
        QFETCH(QStringList, scripts);
        QFETCH(bool, newUser);
        QFETCH(QVariantMap, settings);
        QFETCH(QVariantMap, environment);
        QFETCH(QString, leaves);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString data = dir.filePath("data");
        // The CurseForge key as a user sets it; the Downloads folder the blocked-files dialog watches.
        const QString downloads = dir.filePath("downloads");
        QVERIFY(QDir().mkpath(downloads));
        settings.insert("FlameKeyOverride", QString::fromUtf8(m_curseForge.apiKey));
        settings.insert("DownloadsDir", downloads);
        QVERIFY(RoadRun::prepareDataFolder(m_fixture, data, settings, !newUser));
        const bool platformFails = scripts.contains(QStringLiteral("platform-error"));
        if (platformFails)
            m_modrinth.api.fail(FakePlatformServer::Failure::ServerError, QStringLiteral("/v2/search"));
        // An HTML page instead of the jar: other bytes than the version's hashes.
        if (scripts.contains(QStringLiteral("mods-update-fails")))
            m_modrinth.files.fail(FakePlatformServer::Failure::NotJson, QStringLiteral("/mods/alpha-2.0.0.jar"));

        const QString mrpack = dir.filePath("exported.mrpack");
        const QString curseForgeZip = dir.filePath("exported-curseforge.zip");
        environment.insert("ROAD_SERVER_ADDRESS", QStringLiteral("127.0.0.1:%1").arg(m_server.port()));
        environment.insert("ROAD_EXPORT_MRPACK", mrpack);
        environment.insert("ROAD_EXPORT_CURSEFORGE", curseForgeZip);
        const QVariantMap platforms = platformEnvironment();
        for (auto it = platforms.cbegin(); it != platforms.cend(); ++it)
            environment.insert(it.key(), it.value());
        RoadExtras extras;
        prepareExtras(data, scripts, environment, extras);
        if (QTest::currentTestFailed())
            return;
        const QString shots = RoadRun::shotsFolder(QStringLiteral(ROAD_SHOTS_DIR), QTest::currentDataTag());
        QVERIFY(QDir(shots).removeRecursively());
        qInfo().noquote() << "Screenshots of this run:" << shots;
        QStringList scriptPaths;
        for (const QString &script : scripts)
            scriptPaths << QFINDTESTDATA("data/" + script + ".road");
        // The user fetches the blocked file by hand when the dialog asks for it.
        const auto onMark = [&](const QString &word) {
            if (word == QLatin1String("download-blocked-file"))
                TestFiles::write(downloads + "/hidden.jar", m_blockedJar);
        };
        const RoadOutcome outcome =
            RoadRun::drive(data, scriptPaths.join(QLatin1Char(':')), shots, environment, onMark);
        m_modrinth.api.fail(FakePlatformServer::Failure::None);
        m_modrinth.files.fail(FakePlatformServer::Failure::None);
        const QList<qint64> left = RoadRun::leftOver(data);
        QVERIFY2(outcome.passed(), qPrintable(outcome.describe()));
        QVERIFY2(left.isEmpty(), "processes were left running");
        checkExtras(extras, data, scripts);
        if (leaves == QLatin1String("installed") || leaves == QLatin1String("played") || leaves == QLatin1String("pack")) {
            const QMap<QString, QString> mods = modsOf(data + "/instances", "Road Pack");
            if (leaves == QLatin1String("pack")) {
                checkPackMods(data + "/instances", mods);
                return;
            }
            checkModsPage(data + "/instances", mods);
            if (leaves == QLatin1String("played")) {
                // The exports written, and the instance imported from the Modrinth one holds the
                // very same mods.
                QCOMPARE(modsOf(data + "/instances", "Road Pack Again"), mods);
                // The CurseForge pack got its blocked file from the Downloads folder.
                QCOMPARE(modsOf(data + "/instances", "Blocked Pack").keys(), (QStringList{"free.jar", "hidden.jar"}));
                QVERIFY(QFileInfo(mrpack).size() > 0);
                QVERIFY(QFileInfo(curseForgeZip).size() > 0);
            }
        } else if (leaves == QLatin1String("untouched")) {
            // Not even the staging folder the installs share is left.
            const QStringList left = treeOf(data + "/instances");
            QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
            QVERIFY(!QFile::exists(data + "/escaped.jar"));
            QVERIFY(!QFile::exists(dir.filePath("escaped.jar")));
        }
    }
};

QTEST_GUILESS_MAIN(ModdedGameTest)
#include "ModdedGameTest.moc"
