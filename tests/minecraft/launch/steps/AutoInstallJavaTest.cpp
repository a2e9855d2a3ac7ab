/*
 * Runs the AutoInstallJava step as the only step of a launch and checks which Java path ends up in
 * the instance's settings, what is logged and what is left on disk. init() builds a fresh
 * environment for each test and hands the metadata index and a fake installation list to the step
 * through the environment's services. A test then sets the switches and the profile, fills the
 * list or the server, and calls runStep(), which returns the end events and leaves the log lines
 * and the failure reason in members. Several tests also check that the server received no request
 * at all.
 */
#include "minecraft/launch/steps/java/AutoInstallJava.h"

#include "core/files/FileSystem.h"
#include "core/settings/SettingsObject.h"
#include "java/JavaCommon.h"
#include "java/JavaInstall.h"
#include "java/JavaInstallList.h"
#include "meta/Index.h"
#include "meta/versionfile/LaunchProfile.h"
#include "minecraft/launch/LaunchTask.h"
#include "net/cache/HttpMetaCache.h"
#include "platform/JavaPlatform.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/java/download/RuntimeFixtures.h"
#include "tests/meta/MetaDocuments.h"
#include "tests/meta/MetaTestEnvironment.h"
#include "tests/minecraft/launch/TestInstance.h"

#include <QTimer>
#include <QTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <memory>

namespace {

// Serves both as the name the profile asks for and as the folder below javaFolder() in which the
// runtime is expected.
const QString runtimeName = QStringLiteral("java-runtime-gamma");
// Taken from the running machine, so that served entries match it. Entries for another system are
// made by replacing "runtimeOS".
const QString platform = JavaCommon::javaRuntimePlatformName();

// A detection that finds what the test put into its list, a moment after it starts.
class FakeDetection : public Task {
public:
    FakeDetection(JavaInstallList *list, QList<BaseVersion::Ptr> installs)
        : m_list(list), m_installs(std::move(installs))
    {
    }

protected:
    void executeTask() override
    {
        // The zero timer puts the end off until the event loop runs, so whoever receives the task
        // can still connect to it before it finishes.
        QTimer::singleShot(0, this, [this] {
            // The list is filled before success is reported, because the receiver reads it in
            // reaction to that signal.
            m_list->updateListData(m_installs);
            emitSucceeded();
        });
    }

private:
    // Not owned. The list has to outlive the detection.
    JavaInstallList *m_list;
    QList<BaseVersion::Ptr> m_installs;
};

// Replaces the real search for installations, so the result does not depend on what the machine
// has installed.
class FakeInstallList : public JavaInstallList {
public:
    Task::Ptr createLoadTask(bool) override
    {
        // Counts the requests, which lets a test tell whether the step looked for installations or
        // did without.
        ++loads;
        auto detection = makeShared<FakeDetection>(this, installs);
        // The task is returned already started. That works because FakeDetection never finishes
        // inside start().
        detection->start();
        return detection;
    }

    // What the next detection will find. Set it before runStep().
    QList<BaseVersion::Ptr> installs;
    int loads = 0;
};

// Architecture name and 64-bit flag are set together, so a 32-bit installation is consistent in
// both.
BaseVersion::Ptr install(const QString &version, const QString &path, bool is64Bit = true)
{
    return std::make_shared<JavaInstall>(JavaVersionInfo(version), is64Bit ? "amd64" : "x86", path, is64Bit);
}

} // namespace

// The automatic choice of a Java for a launch: among the detected installations, or a runtime
// of the metadata package "net.minecraft.java" downloaded from the loopback server.
class AutoInstallJavaTest : public QObject {
    Q_OBJECT

private:
    // The environment, index, list and instance are created in this order by init() and released
    // in reverse by cleanup().
    std::unique_ptr<MetaTestEnvironment> m_env;
    std::unique_ptr<Meta::Index> m_index;
    std::unique_ptr<FakeInstallList> m_installs;
    std::unique_ptr<TestInstance> m_instance;
    // The step gets this through a function that reads the member when called, so setProfile() may
    // replace the object at any time before the step asks.
    std::shared_ptr<LaunchProfile> m_profile;
    QList<std::pair<QString, MessageLevel>> m_lines; // of the last run

    QString javaFolder() const { return m_env->dataFolder() + "/java"; }
    // Where a downloaded runtime must end up: <java folder>/<runtime name>/bin/<binary>. A file
    // already here counts as downloaded.
    QString runtimeJava() const { return javaFolder() + "/" + runtimeName + "/bin/" + JavaPlatform::binaryName(); }
    SettingsObject &instanceSettings() { return *m_instance->settingsObject(); }

    // Replaces the whole profile. The order of the majors counts for downloads, where the first
    // one offered wins, but not for detected installations, which are taken in the order of their
    // list.
    void setProfile(const QList<qint32> &majors, const QString &name = runtimeName)
    {
        m_profile = std::make_shared<LaunchProfile>();
        m_profile->applyCompatibleJavaMajors(majors);
        m_profile->applyCompatibleJavaName(name);
    }

    // The first switch governs the whole step, the second only the download. With the first off,
    // the second has no effect.
    void setAutomatic(bool switchOn, bool download)
    {
        m_env->settings().setValue("AutomaticJavaSwitch", switchOn);
        m_env->settings().setValue("AutomaticJavaDownload", download);
    }

    // Serves the package with one version per major; each lists the given runtimes.
    void serveRuntimes(const QMap<int, QJsonArray> &runtimesByMajor)
    {
        using namespace MetaDocuments;
        // Built from the bottom up: version documents, then the package's list, then the root
        // index. Each upper level carries the SHA-256 of the one below, so a lower document must
        // be final before its checksum is taken.
        QMap<QString, QByteArray> tree;
        QList<QJsonObject> entries;
        // The map runs in ascending order of major, so 17 is listed before 21 even if the profile
        // prefers 21.
        for (auto it = runtimesByMajor.cbegin(); it != runtimesByMajor.cend(); ++it) {
            const QString id = QStringLiteral("java%1").arg(it.key());
            // Major 17 gives id "java17", number 1017 and path "net.minecraft.java/java17.json".
            // The entry below repeats the same number.
            QJsonObject document = versionDocument("net.minecraft.java", id, "Java " + id, 1000 + it.key());
            document.insert("runtimes", it.value());
            const QString path = "net.minecraft.java/" + id + ".json";
            tree.insert(path, bytes(document));
            entries.append(versionEntry(id, 1000 + it.key(), "release", sha256(tree.value(path))));
        }
        tree.insert("net.minecraft.java/index.json", bytes(versionList("net.minecraft.java", "Java Runtimes", entries)));
        tree.insert("index.json", bytes(index({package("net.minecraft.java", "Java Runtimes",
                                                       sha256(tree.value("net.minecraft.java/index.json")))})));
        m_env->serve(tree);
    }

    // A runtime archive served at /runtimes/gamma.zip, and its entry for this platform.
    QJsonObject servedArchive(const QString &checksum = QString())
    {
        // The folder vanishes when the function returns. The server gets the archive's bytes, not
        // its path.
        QTemporaryDir dir;
        if (!RuntimeFixtures::makeRuntimeArchive(dir.filePath("gamma.zip"), "jdk-17"))
            return {};
        const QByteArray archive = TestFiles::read(dir.filePath("gamma.zip"));
        m_env->server().on("/runtimes/gamma.zip", TestHttpReply::ok(archive));
        // A null checksum means the correct one is computed. Any other value is served as given,
        // which lets a test provoke a mismatch.
        return RuntimeFixtures::runtimeEntry(runtimeName, platform, "archive",
                                             m_env->server().url("/runtimes/gamma.zip").toString(),
                                             checksum.isNull() ? RuntimeFixtures::sha256(archive) : checksum, 17);
    }

    // The other form of download: the runtime entry points to a manifest, which in turn lists the
    // single file "bin/java" with its own address. Both levels carry a SHA-1 of the bytes served,
    // so the file is prepared before the manifest and the manifest before the entry.
    QJsonObject servedManifest()
    {
        const QByteArray java = RuntimeFixtures::javaScript();
        m_env->server().on("/runtimes/java", TestHttpReply::ok(java));
        const QJsonObject file = RuntimeFixtures::fileRecord(m_env->server().url("/runtimes/java"),
                                                             RuntimeFixtures::sha1(java), true);
        const QByteArray manifest = QJsonDocument(QJsonObject{{"files", QJsonObject{{"bin/java", file}}}}).toJson();
        m_env->server().on("/runtimes/manifest.json", TestHttpReply::ok(manifest));
        return RuntimeFixtures::runtimeEntry(runtimeName, platform, "manifest",
                                             m_env->server().url("/runtimes/manifest.json").toString(),
                                             RuntimeFixtures::sha1(manifest), 17, "sha1");
    }

    // Runs a launch of the one step; the events of its end.
    QStringList runStep(std::function<void(LaunchTask &)> whileRunning = {})
    {
        const LaunchTask::Ptr launch = LaunchTask::makeForInstance(m_instance.get());
        auto step = makeShared<AutoInstallJava>(launch.get(), [this] { return m_profile; });
        m_lines.clear();
        // Connected before the launch starts, as is the recorder below, so that lines and events
        // from the very beginning are kept.
        connect(step.get(), &LaunchStep::logLine, this,
                [this](const QString &line, MessageLevel level) { m_lines.append({line, level}); });
        launch->addStepAtEnd(step);
        TaskEndRecorder recorder(step.get());
        launch->start();
        // Called once, directly after start() and before the wait below. A callback that needs the
        // step to progress has to run the event loop itself.
        if (whileRunning)
            whileRunning(*launch);
        // A timeout only prints a warning. The events gathered so far are returned and the
        // caller's comparison decides.
        if (!QTest::qWaitFor([&recorder] { return recorder.ended(); }, 20000))
            qWarning() << "The step did not end";
        // Copied, because step and launch are local to this function.
        m_failReason = step->failReason();
        return recorder.events;
    }

    // Looks for a part of a line, but the level must match exactly. Only lines of the last run are
    // considered, since runStep() clears them.
    bool logged(const QString &text, MessageLevel level) const
    {
        return std::any_of(m_lines.cbegin(), m_lines.cend(), [&](const auto &line) {
            return line.first.contains(text) && line.second == level;
        });
    }

    // The visible result of a run: empty as long as the step has chosen nothing, because init()
    // registers an empty default.
    QString javaPathSetting() { return instanceSettings().value("JavaPath").toString(); }

    QString m_failReason;

private slots:
    void init()
    {
        m_env = std::make_unique<MetaTestEnvironment>();
        QVERIFY2(m_env->error().isEmpty(), qPrintable(m_env->error()));
        m_env->settings().registerSettingKey("AutomaticJavaSwitch", true);
        m_env->settings().registerSettingKey("AutomaticJavaDownload", true);
        // The download cache lies outside javaFolder(), so cached files do not show up when a test
        // lists that folder.
        m_env->cache().registerBase("java", m_env->dataFolder() + "/cache/java");
        m_index = std::make_unique<Meta::Index>();
        m_installs = std::make_unique<FakeInstallList>();
        // The services receive plain pointers. Ownership stays with the members of this class.
        m_env->services().javaDir = javaFolder();
        m_env->services().index = m_index.get();
        m_env->services().javaList = m_installs.get();

        m_instance = std::make_unique<TestInstance>(m_env->dataFolder() + "/instance");
        SettingsObject &settings = instanceSettings();
        // The defaults say "no override, no path, not automatic", so any other value after a run
        // was set by the test or by the step.
        settings.registerSettingKey("OverrideJavaLocation", false);
        settings.registerSettingKey("JavaPath", QString());
        settings.registerSettingKey("AutomaticJava", false);
        setProfile({17, 21});
    }

    void cleanup()
    {
        m_instance.reset();
        m_installs.reset();
        m_index.reset();
        m_env.reset();
    }

    void switchedOffDoesNothing()
    {
        // Download is left on to show that it does nothing by itself.
        setAutomatic(false, true);
        QCOMPARE(runStep(), TaskEndRecorder::endedWith("succeeded"));
        QVERIFY(javaPathSetting().isEmpty());
        QVERIFY(m_lines.isEmpty());
        QVERIFY(m_env->server().requests().isEmpty());
    }

    void overrideStandsWhileItsJavaExists_data()
    {
        QTest::addColumn<bool>("javaExists");
        QTest::newRow("java present") << true;
        QTest::newRow("java gone") << false;
    }

    void overrideStandsWhileItsJavaExists()
    {
        QFETCH(bool, javaExists);
        setAutomatic(true, false);
        const QString chosen = m_env->dataFolder() + "/chosen/bin/java";
        // In the other row the file is missing although the settings name it. The override then no
        // longer counts, and the step detects once and replaces the path.
        if (javaExists)
            QVERIFY(TestFiles::write(chosen, "java"));
        instanceSettings().setValue("OverrideJavaLocation", true);
        instanceSettings().setValue("JavaPath", chosen);
        // This path does not exist on disk. For a detected installation the list's word is enough.
        m_installs->installs = {install("17.0.2", "/detected/17/bin/java")};

        QCOMPARE(runStep(), TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(m_installs->loads, javaExists ? 0 : 1);
        QCOMPARE(javaPathSetting(), javaExists ? chosen : QString("/detected/17/bin/java"));
    }

    void picksDetectedJava_data()
    {
        QTest::addColumn<QList<qint32>>("majors");
        QTest::addColumn<QList<BaseVersion::Ptr>>("installs");
        QTest::addColumn<QString>("chosen"); // empty: none
        QTest::addColumn<bool>("warned32Bit");
        const QList<qint32> majors{17, 21};
        // 1.8.0_292 is Java 8, which is not among 17 and 21, so the second entry is expected
        // although the first comes earlier.
        QTest::newRow("the compatible one of two") << majors
                                                   << QList<BaseVersion::Ptr>{install("1.8.0_292", "/j8/java"),
                                                                              install("17.0.2", "/j17/java")}
                                                   << "/j17/java" << false;
        // The list keeps its installations in ascending order, whatever order detection found.
        QTest::newRow("first in the list's order, not the game's")
            << QList<qint32>{21, 17} << QList<BaseVersion::Ptr>{install("21", "/j21/java"), install("17.0.2", "/j17/java")}
            << "/j17/java" << false;
        // A 32-bit installation is still chosen if its major fits, but the log has to mention it.
        QTest::newRow("32-bit") << majors << QList<BaseVersion::Ptr>{install("17.0.2", "/j17-32/java", false)}
                                << "/j17-32/java" << true;
        QTest::newRow("none compatible") << majors << QList<BaseVersion::Ptr>{install("1.8.0_292", "/j8/java")}
                                         << QString() << false;
        QTest::newRow("none detected") << majors << QList<BaseVersion::Ptr>() << QString() << false;
    }

    void picksDetectedJava()
    {
        QFETCH(QList<qint32>, majors);
        QFETCH(QList<BaseVersion::Ptr>, installs);
        QFETCH(QString, chosen);
        QFETCH(bool, warned32Bit);
        setAutomatic(true, false);
        setProfile(majors);
        m_installs->installs = installs;

        // Finding nothing is no failure: the launch goes on with the default Java.
        QCOMPARE(runStep(), TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(javaPathSetting(), chosen);
        // Both flags change only together with a chosen path. Without one they keep their default
        // of false.
        QCOMPARE(instanceSettings().value("OverrideJavaLocation").toBool(), !chosen.isEmpty());
        QCOMPARE(instanceSettings().value("AutomaticJava").toBool(), !chosen.isEmpty());
        QCOMPARE(logged("32-bit installation", MessageLevel::Launcher), warned32Bit);
        if (chosen.isEmpty())
            QVERIFY(logged("No compatible Java version was found. Using the default one.", MessageLevel::Warning));
        else
            QVERIFY(logged("Compatible Java found at: " + chosen + ".", MessageLevel::Launcher));
        // Holds for the rows without a match too, since downloading is off.
        QVERIFY(m_env->server().requests().isEmpty());
    }

    void usesRuntimeAlreadyDownloaded()
    {
        setAutomatic(true, true);
        // The content is no working Java. Being present at the expected place is all that is
        // needed.
        QVERIFY(TestFiles::write(runtimeJava(), "java"));
        QCOMPARE(runStep(), TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(javaPathSetting(), runtimeJava());
        QVERIFY(m_env->server().requests().isEmpty());
    }

    void downloadsRuntimeOfFirstMajorOffered_data()
    {
        QTest::addColumn<bool>("manifest");
        QTest::newRow("archive") << false;
        QTest::newRow("manifest") << true;
    }

    void downloadsRuntimeOfFirstMajorOffered()
    {
        QFETCH(bool, manifest);
        setAutomatic(true, true);
        // 21 is preferred, but its document has only a runtime for another system and one of
        // another name. The step must pass over both and go on to 17.
        setProfile({21, 17});
        const QJsonObject runtime = manifest ? servedManifest() : servedArchive();
        QJsonObject elsewhere = runtime;
        elsewhere.insert("runtimeOS", "someos-x64");
        QJsonObject otherName = runtime;
        otherName.insert("name", "java-runtime-delta");
        // Under 17 the unsuitable entry comes first, so simply taking the first one would fail.
        serveRuntimes({{21, QJsonArray{elsewhere, otherName}}, {17, QJsonArray{elsewhere, runtime}}});

        QCOMPARE(runStep(), TaskEndRecorder::endedWith("succeeded"));
        QCOMPARE(javaPathSetting(), runtimeJava());
        QVERIFY(instanceSettings().value("AutomaticJava").toBool());
        // Starting the result shows more than its presence: the file must be complete and
        // executable.
        QVERIFY(RuntimeFixtures::runsJava(runtimeJava()));
        QCOMPARE(TestFiles::filesBelow(javaFolder(), TestFiles::Folders::Listed).first(), runtimeName);
    }

    void goesOnWithDefaultWhenNoMajorIsOffered()
    {
        setAutomatic(true, true);
        // 21 is offered only for another system and 99 not at all. 17 would suit this machine, but
        // the profile does not ask for it.
        setProfile({21, 99});
        QJsonObject elsewhere = servedArchive();
        elsewhere.insert("runtimeOS", "someos-x64");
        serveRuntimes({{17, QJsonArray{servedArchive()}}, {21, QJsonArray{elsewhere}}});

        QCOMPARE(runStep(), TaskEndRecorder::endedWith("succeeded"));
        QVERIFY(javaPathSetting().isEmpty());
        QVERIFY(logged("No versions of Java were found for your operating system: " + JavaPlatform::systemName(),
                       MessageLevel::Warning));
        QVERIFY(logged("No compatible version of Java was found. Using the default one.", MessageLevel::Warning));
        // The unrequested 17 must not be fetched, and no document may be asked for that the
        // package's list does not name.
        QCOMPARE(m_env->server().hits("/runtimes/gamma.zip"), 0);
        QCOMPARE(m_env->hits("net.minecraft.java/java99.json"), 0);
    }

    void failsWithoutLeavingRuntimeFolder_data()
    {
        QTest::addColumn<QString>("downloadType");
        QTest::addColumn<QString>("reason");
        QTest::newRow("checksum mismatch") << "archive" << "Checksum mismatch";
        // Differs from the valid "archive" only in its capital letter, so the type is compared
        // with regard to case.
        QTest::newRow("unknown download type") << "Archive" << "Could not determine Java download type!";
    }

    void failsWithoutLeavingRuntimeFolder()
    {
        QFETCH(QString, downloadType);
        QFETCH(QString, reason);
        setAutomatic(true, true);
        // The checksum of other content, so the archive arrives intact but does not match its
        // entry.
        QJsonObject runtime = servedArchive(RuntimeFixtures::sha256("something else"));
        runtime.insert("downloadType", downloadType);
        serveRuntimes({{17, QJsonArray{runtime}}});

        QCOMPARE(runStep(), TaskEndRecorder::endedWith("failed"));
        QVERIFY2(m_failReason.contains(reason), qPrintable(m_failReason));
        QVERIFY(javaPathSetting().isEmpty());
        // Not even an empty folder may remain, as listed folders count here.
        QCOMPARE(TestFiles::filesBelow(javaFolder(), TestFiles::Folders::Listed), QStringList());
    }

    void failsWhenRuntimeListCannotLoad()
    {
        setAutomatic(true, true);
        // No metadata is served, so the step cannot know what is on offer. That is a failure,
        // unlike a list that loads but has nothing suitable.
        QCOMPARE(runStep(), TaskEndRecorder::endedWith("failed"));
        QVERIFY(!m_failReason.isEmpty());
    }

    void refusesRuntimeNameThatIsNoFolderName()
    {
        setAutomatic(true, true);
        // Appended to the java folder, this name would lead to a folder beside it. The step must
        // fall back to the default without any request, even though a runtime is on offer.
        setProfile({17}, "../escape");
        serveRuntimes({{17, QJsonArray{servedArchive()}}});
        QCOMPARE(runStep(), TaskEndRecorder::endedWith("succeeded"));
        QVERIFY(javaPathSetting().isEmpty());
        QVERIFY(logged("Using the default Java path.", MessageLevel::Warning));
        QVERIFY(m_env->server().requests().isEmpty());
    }

    void abortDuringDownloadLeavesNothing()
    {
        setAutomatic(true, true);
        const QJsonObject runtime = servedArchive();
        // Registered after servedArchive(), which sets a full reply for the same path. This reply
        // stops after 5 bytes, so the download is still under way when the abort comes.
        m_env->server().on("/runtimes/gamma.zip", TestHttpReply::ok("partial archive data").cutAfter(5).stalled());
        serveRuntimes({{17, QJsonArray{runtime}}});

        const QStringList events = runStep([this](LaunchTask &launch) {
            // Runs the event loop until the archive has been requested; aborting earlier would not
            // test the download. A failed check in here leaves only the lambda, and runStep()
            // still waits for the end.
            QTRY_COMPARE_WITH_TIMEOUT(m_env->server().hits("/runtimes/gamma.zip"), 1, 10000);
            QVERIFY(launch.canAbort());
            // The launch is aborted, not the step. The recorder is attached to the step, so its
            // "aborted" event shows that the call was passed on.
            QVERIFY(launch.abort());
        });
        QCOMPARE(events, TaskEndRecorder::endedWith("aborted"));
        QVERIFY(javaPathSetting().isEmpty());
        QCOMPARE(TestFiles::filesBelow(javaFolder(), TestFiles::Folders::Listed), QStringList());
    }
};

QTEST_GUILESS_MAIN(AutoInstallJavaTest)
#include "AutoInstallJavaTest.moc"
