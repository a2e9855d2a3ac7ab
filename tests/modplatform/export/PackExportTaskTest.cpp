/*
 * Runs Modrinth and CurseForge pack exports from start to end and inspects the archive they write.
 * Each test fills the instance folder, tells the fake platforms what they know, opens the instance
 * and only then builds and runs the task. A kept file reaches the pack in one of two ways: listed
 * in the index as something to download, or copied under "overrides" when the platform cannot
 * supply it. The fixture owns the folder, the fakes and the instance the task points to, so it has
 * to outlive the task.
 */
#include "modplatform/flame/FlamePackExportTask.h"
#include "modplatform/modrinth/ModrinthPackExportTask.h"

#include "core/BuildInfo.h"
#include "minecraft/mod/ModFolderModel.h"
#include "minecraft/modindex/Hashing.h"
#include "minecraft/modindex/Packwiz.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/core/archive/ArchiveFixtures.h"
#include "tests/minecraft/profile/ProfileFixture.h"
#include "tests/modplatform/fakes/PlatformFakes.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <tuple>

namespace {

// Returns the digest as text. Callers parse the Murmur2 one with toUInt, so that form has to be a
// decimal number.
QString hashOf(const QByteArray &bytes, Hashing::Algorithm algorithm)
{
    QBuffer buffer;
    buffer.setData(bytes);
    return Hashing::hash(&buffer, algorithm);
}

// A mod jar whose descriptor names its id, name and authors.
QByteArray modJar(const QString &id, const QStringList &authors = {})
{
    // The jar exists on disk only while its bytes are read back; the directory vanishes on return.
    // Tests then write those bytes where they need them and hash the same bytes for the fakes.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.jar"));
    // The name is the id in capitals, so "mr" is named "MR". That differs from the names given to
    // records and platform projects, so a test can tell which source a printed name came from.
    const QJsonObject descriptor{{"schemaVersion", 1}, {"id", id}, {"name", id.toUpper()}, {"version", "1.0"},
                                 {"authors", QJsonArray::fromStringList(authors)}};
    ArchiveFixtures::makeArchive(path, {ArchiveFixtures::fileEntry(QStringLiteral("fabric.mod.json"),
                                                                   QJsonDocument(descriptor).toJson())});
    return TestFiles::read(path);
}

// A game instance with mods, resource packs and config files, the loopback platforms, and the
// export's output path.
struct PackExportTaskFixture {
    // Members are destroyed in reverse order, so the instance goes before the fakes and the folder
    // it was opened from.
    ProfileFixture env;
    PlatformFakes fakes;
    QTemporaryDir outside;
    std::unique_ptr<MinecraftInstance> instance;
    QString output;

    PackExportTaskFixture()
    {
        // The fakes go into the services before the instance is opened, so lookups reach them and
        // not the real platforms.
        fakes.install(env.meta().services());
        // These two components reappear in the exported index as the Minecraft version and the
        // Fabric loader version.
        env.writePack({ProfileFixture::component(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"), true),
                       ProfileFixture::component(QStringLiteral("net.fabricmc.fabric-loader"), QStringLiteral("0.15.0"))});
        // One level above the instance root, so the archive can never be among the files being
        // exported.
        output = env.instanceRoot() + QStringLiteral("/../pack.out");
    }

    // The path is relative to the game folder, which is also what the paths inside the pack are
    // relative to.
    bool write(const QString &relative, const QByteArray &bytes)
    {
        return env.writeFile(QStringLiteral("minecraft/") + relative, bytes);
    }

    // A record of the mod file, as an installed mod from that platform keeps it.
    bool record(const QString &fileName, ModPlatform::ResourceProvider provider, const QVariant &projectId,
                const QVariant &fileId, const QString &url = {})
    {
        Packwiz::V1::Mod mod;
        // Takes the part before the first dot, so "foreign.jar.disabled" gives the slug "foreign".
        mod.slug = fileName.section(QLatin1Char('.'), 0, 0);
        mod.name = QStringLiteral("Record ") + mod.slug;
        mod.filename = fileName;
        mod.provider = provider;
        mod.mode = provider == ModPlatform::ResourceProvider::FLAME ? QStringLiteral("metadata:curseforge")
                                                                   : QStringLiteral("url");
        mod.url = url;
        mod.hashFormat = QStringLiteral("sha1");
        // The same for each record and not computed from the file, so an export that copied it
        // instead of hashing the file would be noticed.
        mod.hash = QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709");
        mod.projectId = projectId;
        mod.fileId = fileId;
        mod.side = 1;
        return Packwiz::V1::storeMetadata(QDir(env.instanceRoot() + QStringLiteral("/minecraft/mods/.index")), mod);
    }

    // Called after the files and records are written. The fixture keeps ownership, so the returned
    // pointer is valid until the fixture goes or open is called again.
    MinecraftInstance *open()
    {
        instance = env.openLoaded();
        return instance.get();
    }

    QStringList run(Task &task)
    {
        // Attached before start, so that an end signalled at once is recorded too.
        TaskEndRecorder recorder(&task);
        task.start();
        // A task that never ends gives a list that no test expects, so the failure shows up as an
        // ordinary comparison.
        if (!QTest::qWaitFor([&recorder] { return recorder.ended(); }, 15000))
            return {QStringLiteral("no end")};
        QTest::qWait(50); // a second ending signal would come now
        return recorder.events;
    }

    // The map sorts entries by name, so the order in which they lie in the archive is available
    // only through the optional list.
    QMap<QString, QByteArray> archive(QStringList *order = nullptr) const { return ArchiveFixtures::readArchive(output, order); }

    // As the export dialogs' filter: the platform records are never exported.
    static PackExportTask::Filter keepAll()
    {
        // True means leave the file out, so this filter drops the ".pw.toml" records and keeps the
        // rest.
        return [](const QFileInfo &file) { return file.fileName().endsWith(QLatin1String(".pw.toml")); };
    }
};

// Uses a host from the build's own list, so a record with this address can be taken without asking
// the platform.
QString trustedUrl(const QString &name)
{
    return QStringLiteral("https://%1/data/%2").arg(BuildInfo::current().trustedDownloadHosts.first(), name);
}

} // namespace

class PackExportTaskTest : public QObject {
    Q_OBJECT

private slots:
    // Trusted records resolve without a request; an other-host record and a file without one are
    // looked up, and what the platform does not know (or gives no address for) stays an override.
    void modrinthResolvesFromRecordsAndLookup()
    {
        PackExportTaskFixture f;
        const QByteArray trusted = modJar(QStringLiteral("trusted"));
        const QByteArray foreign = modJar(QStringLiteral("foreign"));
        const QByteArray known = "resource pack bytes";
        const QByteArray noAddress = "shader bytes";
        QVERIFY(f.write(QStringLiteral("mods/trusted.jar"), trusted));
        QVERIFY(f.record(QStringLiteral("trusted.jar"), ModPlatform::ResourceProvider::MODRINTH, "P1", "V1",
                         trustedUrl(QStringLiteral("trusted.jar"))));
        // A disabled mod whose record points to an unlisted host. The fake knows no version with
        // its hash, so it ends as an override and keeps its ".disabled" ending.
        QVERIFY(f.write(QStringLiteral("mods/foreign.jar.disabled"), foreign));
        QVERIFY(f.record(QStringLiteral("foreign.jar.disabled"), ModPlatform::ResourceProvider::MODRINTH, "P2", "V2",
                         QStringLiteral("https://elsewhere.example/foreign.jar")));
        QVERIFY(f.write(QStringLiteral("resourcepacks/pack.jar"), known));
        QVERIFY(f.write(QStringLiteral("shaderpacks/shade.zip"), noAddress));
        // A jar in a subfolder of mods and a file that is no jar must both still arrive, as
        // overrides.
        QVERIFY(f.write(QStringLiteral("mods/sub/deep.jar"), "deep"));
        QVERIFY(f.write(QStringLiteral("mods/notes.txt"), "notes"));
        QVERIFY(f.write(QStringLiteral("config/a.cfg"), "a=1"));
        QVERIFY(f.write(QStringLiteral("config/.hidden"), "h"));
        // An empty folder leaves no trace in the archive, as the list of names further down shows.
        QVERIFY(QDir().mkpath(f.env.instanceRoot() + QStringLiteral("/minecraft/empty")));

        QJsonObject version = FakeModrinth::version(QStringLiteral("rp"), QStringLiteral("RP"), QStringLiteral("1"),
                                                    {"1.20.1"}, {"minecraft"}, QStringLiteral("https://cdn.example/pack.jar"));
        QJsonObject file = version.value(QLatin1String("files")).toArray().first().toObject();
        // The lookup goes by hash, so the version must carry the digests of the very bytes written
        // above.
        file.insert(QStringLiteral("hashes"), QJsonObject{{"sha1", hashOf(known, Hashing::Algorithm::Sha1)},
                                                          {"sha512", hashOf(known, Hashing::Algorithm::Sha512)}});
        file.insert(QStringLiteral("size"), known.size());
        // The file object taken out above is a copy, so it has to be put back for the new hashes
        // and size to count.
        version.insert(QStringLiteral("files"), QJsonArray{file});
        f.fakes.modrinth.addVersion(version);
        QJsonObject bare = FakeModrinth::version(QStringLiteral("sh"), QStringLiteral("SH"), QStringLiteral("1"), {}, {},
                                                 QString());
        // Known by its hash but without an address: the match alone is not enough, and shade.zip
        // must become an override.
        QJsonObject bareFile{{"hashes", QJsonObject{{"sha512", hashOf(noAddress, Hashing::Algorithm::Sha512)}}}};
        bare.insert(QStringLiteral("files"), QJsonArray{bareFile});
        f.fakes.modrinth.addVersion(bare);

        QVERIFY(f.open());
        ModrinthPackExportTask task(QStringLiteral("Pack"), QStringLiteral("1.0"), QString(), true, f.instance.get(),
                                    f.output, PackExportTaskFixture::keepAll());
        QCOMPARE(f.run(task), TaskEndRecorder::endedWith(QStringLiteral("succeeded")));
        // The files that no record resolves are asked about together, in a single request.
        QCOMPARE(f.fakes.modrinth.api.requests(QStringLiteral("/v2/version_files")).size(), 1);

        QStringList order;
        const auto entries = f.archive(&order);
        // The index must be the first entry written, which the sorted map could not show.
        QCOMPARE(order.first(), QStringLiteral("modrinth.index.json"));
        QStringList names = entries.keys();
        // trusted.jar and pack.jar are absent because the index lists them for download; a file
        // must not be in both places.
        QCOMPARE(names, (QStringList{"modrinth.index.json", "overrides/config/.hidden", "overrides/config/a.cfg",
                                     "overrides/mods/foreign.jar.disabled", "overrides/mods/notes.txt",
                                     "overrides/mods/sub/deep.jar", "overrides/shaderpacks/shade.zip"}));
        QCOMPARE(entries.value(QStringLiteral("overrides/config/a.cfg")), QByteArray("a=1"));

        const QJsonObject index = QJsonDocument::fromJson(entries.value(QStringLiteral("modrinth.index.json"))).object();
        // Component ids are translated to the names the index uses: "net.minecraft" becomes
        // "minecraft", and "net.fabricmc.fabric-loader" becomes "fabric-loader".
        QCOMPARE(index.value(QLatin1String("dependencies")).toObject(),
                 (QJsonObject{{"minecraft", "1.20.1"}, {"fabric-loader", "0.15.0"}}));
        const QJsonArray files = index.value(QLatin1String("files")).toArray();
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0).toObject().value(QLatin1String("path")).toString(), QStringLiteral("mods/trusted.jar"));
        QCOMPARE(files.at(0).toObject().value(QLatin1String("downloads")).toArray().first().toString(),
                 trustedUrl(QStringLiteral("trusted.jar")));
        // Must be the digest of the file itself; the record holds a different value.
        QCOMPARE(files.at(0).toObject().value(QLatin1String("hashes")).toObject().value(QLatin1String("sha1")).toString(),
                 hashOf(trusted, Hashing::Algorithm::Sha1));
        QCOMPARE(files.at(1).toObject().value(QLatin1String("path")).toString(), QStringLiteral("resourcepacks/pack.jar"));
        QCOMPARE(files.at(1).toObject().value(QLatin1String("fileSize")).toInt(), known.size());
    }

    void modrinthNeedsNoRequestWhenRecordsResolveAll()
    {
        PackExportTaskFixture f;
        QVERIFY(f.write(QStringLiteral("mods/a.jar"), modJar(QStringLiteral("a"))));
        QVERIFY(f.record(QStringLiteral("a.jar"), ModPlatform::ResourceProvider::MODRINTH, "P1", "V1",
                         trustedUrl(QStringLiteral("a.jar"))));
        // A file directly in the game folder belongs to no mod and goes to overrides without a
        // lookup.
        QVERIFY(f.write(QStringLiteral("options.txt"), "o"));
        QVERIFY(f.open());
        ModrinthPackExportTask task(QStringLiteral("Pack"), QStringLiteral("1.0"), QStringLiteral("sum"), false,
                                    f.instance.get(), f.output, PackExportTaskFixture::keepAll());
        // Another rescan asked for meanwhile must not start a second archive.
        f.instance->modsModel()->update();
        QCOMPARE(f.run(task), TaskEndRecorder::endedWith(QStringLiteral("succeeded")));
        // No request of any kind was made: the single mod has a usable record and nothing else
        // needs one.
        QVERIFY(f.fakes.modrinth.api.requests().isEmpty());
        QCOMPARE(f.archive().keys(), (QStringList{"modrinth.index.json", "overrides/options.txt"}));
    }

    // What the filter leaves out, and what a link leads to outside the instance, is not exported.
    void exportHoldsOnlyKeptFilesOfTheInstance()
    {
        PackExportTaskFixture f;
        QVERIFY(f.write(QStringLiteral("config/keep.cfg"), "k"));
        QVERIFY(f.write(QStringLiteral("config/drop.cfg"), "d"));
        // Lies in a separate temporary directory, so the links below are the only way to it from
        // the instance.
        QVERIFY(TestFiles::write(f.outside.filePath(QStringLiteral("secret.txt")), "secret"));
        // Both kinds are tried, a link to a folder and a link to a file, since walking a tree
        // meets them differently.
        QVERIFY(QFile::link(f.outside.path(), f.env.instanceRoot() + QStringLiteral("/minecraft/linked")));
        QVERIFY(QFile::link(f.outside.filePath(QStringLiteral("secret.txt")),
                            f.env.instanceRoot() + QStringLiteral("/minecraft/secret-link.txt")));
        QVERIFY(f.open());
        ModrinthPackExportTask task(QStringLiteral("Pack"), QStringLiteral("1.0"), QString(), false, f.instance.get(),
                                    f.output, [](const QFileInfo &file) { return file.fileName() == QLatin1String("drop.cfg"); });
        QCOMPARE(f.run(task), TaskEndRecorder::endedWith(QStringLiteral("succeeded")));
        // Neither link leaves an entry, not even an empty one, and the filtered file is missing as
        // well.
        QCOMPARE(f.archive().keys(), (QStringList{"modrinth.index.json", "overrides/config/keep.cfg"}));
    }

    void failedOrAbortedExportLeavesNoFile_data()
    {
        QTest::addColumn<bool>("abort");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lookup fails") << false << "failed";
        QTest::newRow("aborted during lookup") << true << "aborted";
    }

    void failedOrAbortedExportLeavesNoFile()
    {
        QFETCH(bool, abort);
        QFETCH(QString, expected);
        PackExportTaskFixture f;
        QVERIFY(f.write(QStringLiteral("mods/a.jar"), modJar(QStringLiteral("a"))));
        // A file already stands at the output path, as when a user exports over an earlier pack.
        QVERIFY(TestFiles::write(f.output, "old"));
        // A hanging request keeps the task in its lookup until the abort arrives; a server error
        // makes the lookup fail by itself.
        f.fakes.modrinth.api.fail(abort ? FakePlatformServer::Failure::Hang : FakePlatformServer::Failure::ServerError);
        QVERIFY(f.open());
        ModrinthPackExportTask task(QStringLiteral("Pack"), QStringLiteral("1.0"), QString(), false, f.instance.get(),
                                    f.output, PackExportTaskFixture::keepAll());
        QVERIFY(!task.abort()); // nothing runs yet
        if (abort) {
            // The abort is queued, so it runs from the event loop after the status signal has
            // returned and not in the middle of the task's own step. The text must equal the
            // task's status exactly, or the abort is never sent.
            QObject::connect(&task, &Task::status, &task, [&task](const QString &status) {
                if (status == QLatin1String("Finding versions for hashes..."))
                    QMetaObject::invokeMethod(&task, [&task] { task.abort(); }, Qt::QueuedConnection);
            });
        }
        const QStringList events = f.run(task);
        QCOMPARE(events, TaskEndRecorder::endedWith(expected));
        // Lets go of the held reply only after the end has been recorded; the file check that
        // follows must hold all the same.
        f.fakes.modrinth.api.releaseHeld();
        // The old pack may remain or be gone, but a partly written archive must not be in its
        // place.
        QVERIFY(!QFileInfo::exists(f.output) || TestFiles::read(f.output) == "old");
    }

    // Each platform reply is read on a worker: an entry that does not read is logged there, and
    // the rest of the reply still goes into the pack.
    void repliesAreReadOffTheInterfaceThread_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("logged");  // a part of the line logged for the unreadable entry
        QTest::addColumn<QString>("applied"); // "file: text" that the pack's file holds
        QTest::newRow("modrinth versions by hash") << "versions"
                                                   << "Modrinth names no download of mods/b.jar"
                                                   << "modrinth.index.json: mods/a.jar";
        // The comma at the end of the expected text keeps a longer id that starts with 222 from
        // matching.
        QTest::newRow("curseforge fingerprint matches") << "fingerprints"
                                                        << "'modId'"
                                                        << "manifest.json: \"fileID\":222,";
        QTest::newRow("curseforge projects") << "projects"
                                             << "'name'"
                                             << "modlist.html: >Mr Mod (by tester)<";
    }
    void repliesAreReadOffTheInterfaceThread()
    {
        QFETCH(QString, reply);
        QFETCH(QString, logged);
        QFETCH(QString, applied);
        PackExportTaskFixture f;
        // CurseForge identifies files by a Murmur2 number, so the digest text is turned into an
        // integer for the fake.
        const auto print = [](const QByteArray &bytes) {
            return hashOf(bytes, Hashing::Algorithm::Murmur2).toUInt();
        };
        std::unique_ptr<PackExportTask> task;
        if (reply == "versions") {
            const QByteArray known = "a bytes";
            const QByteArray bare = "b bytes";
            QVERIFY(f.write(QStringLiteral("mods/a.jar"), known));
            QVERIFY(f.write(QStringLiteral("mods/b.jar"), bare));
            // Two versions are registered, each with the real hashes of its file. Only "va" has an
            // address; "vb" has an empty one, which is the entry to be logged, while mods/a.jar
            // must still be listed.
            for (const auto &[id, bytes, url] :
                 {std::tuple{"va", known, "https://cdn.example/a.jar"}, std::tuple{"vb", bare, ""}}) {
                QJsonObject version = FakeModrinth::version(id, id, QStringLiteral("1"), {}, {}, url);
                QJsonObject file = version.value(QLatin1String("files")).toArray().first().toObject();
                file.insert(QStringLiteral("hashes"),
                            QJsonObject{{"sha1", hashOf(bytes, Hashing::Algorithm::Sha1)},
                                        {"sha512", hashOf(bytes, Hashing::Algorithm::Sha512)}});
                version.insert(QStringLiteral("files"), QJsonArray{file});
                f.fakes.modrinth.addVersion(version);
            }
            QVERIFY(f.open());
            task = std::make_unique<ModrinthPackExportTask>(QStringLiteral("Pack"), QStringLiteral("1.0"),
                                                            QString(), false, f.instance.get(), f.output,
                                                            PackExportTaskFixture::keepAll());
        } else {
            // Both CurseForge rows share this readable mod, project 22 with file 222, which has to
            // reach the pack whatever is wrong with the other entry.
            const QByteArray mr = modJar(QStringLiteral("mr"));
            QVERIFY(f.write(QStringLiteral("mods/mr.jar"), mr));
            f.fakes.curseForge.addMod(
                FakeCurseForge::mod(22, QStringLiteral("mr"), QStringLiteral("Mr Mod")));
            f.fakes.curseForge.addFile(
                FakeCurseForge::file(222, 22, QStringLiteral("mr.jar"), QString(), print(mr)));
            if (reply == "fingerprints") {
                // A second match for the same fingerprint, with text where the project number
                // belongs. It must be logged and skipped without spoiling the match with file 222.
                QJsonObject unnamed =
                    FakeCurseForge::file(223, 22, QStringLiteral("mr.jar"), QString(), print(mr));
                unnamed.insert(QStringLiteral("modId"), QStringLiteral("twenty-two"));
                f.fakes.curseForge.addFile(unnamed);
            } else {
                const QByteArray other = modJar(QStringLiteral("other"));
                QVERIFY(f.write(QStringLiteral("mods/other.jar"), other));
                // Here the fingerprint matches well and the fault comes one step later: project 33
                // has no name, so its entry fails when the projects are read.
                QJsonObject nameless = FakeCurseForge::mod(33, QStringLiteral("other"), QString());
                nameless.remove(QStringLiteral("name"));
                f.fakes.curseForge.addMod(nameless);
                f.fakes.curseForge.addFile(
                    FakeCurseForge::file(333, 33, QStringLiteral("other.jar"), QString(), print(other)));
            }
            QVERIFY(f.open());
            task = std::make_unique<FlamePackExportTask>(QStringLiteral("Pack"), QStringLiteral("2"),
                                                         QString(), true, f.instance.get(), f.output,
                                                         PackExportTaskFixture::keepAll(), 0);
        }

        // Has to start capturing before the run, since the line is logged while the task works.
        LogCapture log;
        QCOMPARE(f.run(*task), TaskEndRecorder::endedWith(QStringLiteral("succeeded")));
        const QList<QThread *> readers = log.threadsLogging(logged);
        // Checked first because an empty list would also pass the next check, though nothing had
        // been logged.
        QVERIFY2(!readers.isEmpty(), qPrintable(log.messages().join('\n')));
        QVERIFY(!readers.contains(QThread::currentThread()));
        // Splits at the first ": " only, so the text searched for may hold colons of its own, as
        // the JSON one does.
        const QString file = applied.section(QStringLiteral(": "), 0, 0);
        const QString text = applied.section(QStringLiteral(": "), 1);
        const QString written = QString::fromUtf8(f.archive().value(file));
        QVERIFY2(written.contains(text), qPrintable(written));
    }

    // Mods with CurseForge records need no request; the rest is fingerprinted and looked up.
    void flameBuildsManifestAndModList()
    {
        PackExportTaskFixture f;
        QVERIFY(f.write(QStringLiteral("mods/cf.jar"), modJar(QStringLiteral("cf"))));
        // Project 11 and file 111 go straight into the manifest, and the mod list takes its name
        // from the record too: "Record cf", not "CF" from the jar.
        QVERIFY(f.record(QStringLiteral("cf.jar"), ModPlatform::ResourceProvider::FLAME, 11, 111));
        const QByteArray mr = modJar(QStringLiteral("mr"));
        QVERIFY(f.write(QStringLiteral("mods/mr.jar"), mr));
        // A Modrinth record gives no CurseForge ids, so this jar is looked up by fingerprint in
        // spite of its record.
        QVERIFY(f.record(QStringLiteral("mr.jar"), ModPlatform::ResourceProvider::MODRINTH, "P", "V",
                         trustedUrl(QStringLiteral("mr.jar"))));
        const QByteArray pack = "pack zip";
        // Found by its contents, so the ".disabled" ending does not stand in the way of the match.
        QVERIFY(f.write(QStringLiteral("resourcepacks/p.zip.disabled"), pack));
        const QByteArray hidden = "not offered";
        QVERIFY(f.write(QStringLiteral("resourcepacks/gone.zip"), hidden));
        // The fake has no fingerprint for the shader or the core mod, so both stay overrides.
        QVERIFY(f.write(QStringLiteral("shaderpacks/s.zip"), "shader"));
        QVERIFY(f.write(QStringLiteral("coremods/c.jar"), "core"));
        QVERIFY(f.write(QStringLiteral("config/x.cfg"), "x"));

        const auto print = [](const QByteArray &bytes) { return hashOf(bytes, Hashing::Algorithm::Murmur2).toUInt(); };
        f.fakes.curseForge.addMod(FakeCurseForge::mod(22, QStringLiteral("mr"), QStringLiteral("Mr <&> Mod")));
        f.fakes.curseForge.addMod(FakeCurseForge::mod(33, QStringLiteral("p"), QStringLiteral("Pack")));
        f.fakes.curseForge.addFile(FakeCurseForge::file(222, 22, QStringLiteral("mr.jar"), QString(), print(mr)));
        f.fakes.curseForge.addFile(FakeCurseForge::file(333, 33, QStringLiteral("p.zip"), QString(), print(pack)));
        QJsonObject unavailable = FakeCurseForge::file(444, 33, QStringLiteral("gone.zip"), QString(), print(hidden));
        // The fingerprint of gone.zip does match, but a file marked as not available could not be
        // downloaded, so it has to be shipped as an override.
        unavailable.insert(QStringLiteral("isAvailable"), false);
        f.fakes.curseForge.addFile(unavailable);

        QVERIFY(f.open());
        FlamePackExportTask task(QStringLiteral("Pack"), QStringLiteral("2"), QStringLiteral("Me"), true,
                                 f.instance.get(), f.output, PackExportTaskFixture::keepAll(), 4096);
        QCOMPARE(f.run(task), TaskEndRecorder::endedWith(QStringLiteral("succeeded")));
        // Files without a CurseForge record share one fingerprint request.
        QCOMPARE(f.fakes.curseForge.api.requests(QStringLiteral("/v1/fingerprints")).size(), 1);

        const auto entries = f.archive();
        QCOMPARE(entries.keys(), (QStringList{"manifest.json", "modlist.html", "overrides/config/x.cfg",
                                             "overrides/coremods/c.jar", "overrides/resourcepacks/gone.zip",
                                             "overrides/shaderpacks/s.zip"}));
        // Compared byte for byte, in compact form with sorted keys. File 333 is the disabled
        // resource pack and the only one that is not required; the 4096 passed to the task appears
        // as recommended memory.
        QCOMPARE(entries.value(QStringLiteral("manifest.json")),
                 QByteArray(R"({"author":"Me","files":[{"fileID":111,"projectID":11,"required":true},)"
                            R"({"fileID":222,"projectID":22,"required":true},)"
                            R"({"fileID":333,"projectID":33,"required":false}],"manifestType":"minecraftModpack",)"
                            R"("manifestVersion":1,"minecraft":{"modLoaders":[{"id":"fabric-0.15.0","primary":true}],)"
                            R"("recommendedRam":4096,"version":"1.20.1"},"name":"Pack","overrides":"overrides","version":"2"})"));
        // The name from the platform is escaped, and its author follows in brackets. The resource
        // pack is in the manifest but not in this list, which names the two mods only.
        QCOMPARE(QString::fromUtf8(entries.value(QStringLiteral("modlist.html"))),
                 QStringLiteral("<ul><li><a href=\"https://www.curseforge.com/projects/11\">Record cf</a></li>\n"
                                "<li><a href=\"https://www.curseforge.com/projects/22\">Mr &lt;&amp;&gt; Mod (by tester)</a></li>\n</ul>"));
    }

    // A failed fingerprint lookup costs only the download entry: the export succeeds with a
    // warning, cf.jar still resolves from its record, and other.jar is copied as an override.
    void flameWithoutFingerprintsKeepsOverrides()
    {
        PackExportTaskFixture f;
        QVERIFY(f.write(QStringLiteral("mods/cf.jar"), modJar(QStringLiteral("cf"))));
        QVERIFY(f.record(QStringLiteral("cf.jar"), ModPlatform::ResourceProvider::FLAME, 11, 111));
        QVERIFY(f.write(QStringLiteral("mods/other.jar"), modJar(QStringLiteral("other"))));
        // Only this path fails, so a request for projects would still be answered and counted
        // below.
        f.fakes.curseForge.api.fail(FakePlatformServer::Failure::ServerError, QStringLiteral("/v1/fingerprints"));
        QVERIFY(f.open());
        FlamePackExportTask task(QStringLiteral("Pack"), QStringLiteral("2"), QString(), false, f.instance.get(),
                                 f.output, PackExportTaskFixture::keepAll(), 0);
        QCOMPARE(f.run(task), TaskEndRecorder::endedWith(QStringLiteral("succeeded")));
        QCOMPARE(f.archive().keys(), (QStringList{"manifest.json", "modlist.html", "overrides/mods/other.jar"}));
        // No fingerprint match means no project left to ask about, and the record already supplies
        // the name for cf.jar.
        QVERIFY(f.fakes.curseForge.api.requests(QStringLiteral("/v1/mods")).isEmpty());
        QVERIFY(!task.warningList().isEmpty());
    }
};

QTEST_GUILESS_MAIN(PackExportTaskTest)
#include "PackExportTaskTest.moc"
