/*
 * Drives SkinDownloadTask against a local HTTP server and checks which file lands in a temporary
 * skins folder and why a download fails. An address import needs a single reply; a player import
 * needs three, where the look-up gives the id, the profile under that id gives the texture
 * address, and the texture gives the image. Replies have to be registered on the server before
 * run() starts the task and waits for its end. The folder, the services and the server are made
 * anew for each test and each data row, while one network manager is shared by them all.
 */
#include "minecraft/skins/SkinDownloadTask.h"

#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestHttpServer.h"
#include "tests/common/TestServices.h"
#include "tests/minecraft/skins/SkinImages.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

class SkinDownloadTaskTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
        m_folder = m_dir->filePath("skins");
        QVERIFY(QDir().mkpath(m_folder));
        m_services = std::make_unique<TestServices>();
        // A borrowed pointer: the manager belongs to this test object and has to outlive the
        // services that use it.
        m_services->networkManager = &m_network;
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY2(m_server->isListening(), qPrintable(m_server->errorString()));
        // Drops the slash that the address of the root ends with, so that a path starting with a
        // slash can be appended without doubling it.
        const QString base = m_server->url("/").toString().chopped(1);
        m_services->login.minecraftServicesBase = base;
        m_services->login.sessionServerBase = base;
    }

    // Runs after a failed test too, so the next one starts with no replies, recorded requests or
    // files left over. The folder goes last, when the server and the services are already gone.
    void cleanup()
    {
        m_server.reset();
        m_services.reset();
        m_dir.reset();
    }

    void addressImport_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("savedAs"); // empty: refused
        QTest::addColumn<int>("failure");

        const QByteArray square = SkinImages::encoded(SkinImages::unique(64, 64));
        const int none = int(SkinDownloadTask::Failure::None);
        const int notASkin = int(SkinDownloadTask::Failure::NotASkin);
        const int download = int(SkinDownloadTask::Failure::Download);
        QTest::newRow("64x64") << "/skins/steve.png" << square << 200 << "steve.png" << none;
        QTest::newRow("64x32 legacy") << "/old.png" << SkinImages::encoded(SkinImages::unique(64, 32)) << 200 << "old.png" << none;
        // With no suffix the last part of the path gets one: 5ab1e7 becomes 5ab1e7.png. In the
        // next row a foreign suffix is kept and .png added after it, so face.php becomes
        // face.php.png.
        QTest::newRow("no suffix") << "/texture/5ab1e7" << square << 200 << "5ab1e7.png" << none;
        QTest::newRow("other suffix") << "/face.php" << square << 200 << "face.php.png" << none;
        QTest::newRow("ends with slash") << "/skins/" << square << 200 << "skin.png" << none;
        // Decoded, the last part reads ../../evil.png. What counts is the name after the last
        // decoded slash, so the file is evil.png inside the folder and not one two levels above
        // it.
        QTest::newRow("encoded traversal") << "/a/..%2F..%2Fevil.png" << square << 200 << "evil.png" << none;
        // Decoded this is ../.. and leaves .. as the last name, which cannot name a file, so the
        // fallback skin.png is expected. The hidden name in the next row ends the same way.
        QTest::newRow("encoded parent") << "/x/..%2F.." << square << 200 << "skin.png" << none;
        QTest::newRow("hidden name") << "/.bashrc" << square << 200 << "skin.png" << none;
        QTest::newRow("128x128") << "/big.png" << SkinImages::encoded(SkinImages::unique(128, 128)) << 200 << "" << notASkin;
        // The size is right and the name ends in .png, so the format of the bytes is the one thing
        // left to refuse it for.
        QTest::newRow("not a PNG") << "/fake.png" << SkinImages::encoded(SkinImages::unique(64, 64), "BMP") << 200 << "" << notASkin;
        QTest::newRow("text") << "/page.png" << QByteArray("<html>not found</html>") << 200 << "" << notASkin;
        QTest::newRow("server error") << "/gone.png" << QByteArray() << 404 << "" << download;
    }

    void addressImport()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, savedAs);
        QFETCH(int, failure);
        // Whatever the download brings, the skins already there stay as they were.
        QVERIFY(SkinImages::save(SkinImages::unique(64, 64, 200), QDir(m_folder).filePath("kept.png")));
        // The bytes are kept, not the decoded image, so that even writing the same picture again
        // in another encoding would show.
        const QByteArray kept = TestFiles::read(QDir(m_folder).filePath("kept.png"));
        m_server->on(path, TestHttpReply::withStatus(status, body));

        const auto task = SkinDownloadTask::fromAddress(m_folder, m_server->url(path));
        QVERIFY(run(task.get()));
        QCOMPARE(int(task->failure()), failure);
        QStringList expected{"kept.png"};
        if (!savedAs.isEmpty()) {
            QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason()));
            QCOMPARE(task->savedPath(), QDir(m_folder).absoluteFilePath(savedAs));
            // The file has to hold the server's bytes unchanged; an image decoded and saved again
            // could differ here.
            QCOMPARE(TestFiles::read(task->savedPath()), body);
            expected.append(savedAs);
        } else {
            QVERIFY(!task->failReason().isEmpty());
        }
        // The folder is listed by name, so the expected names need the same order: evil.png comes
        // before kept.png, but old.png after it. Hidden files are listed as well, so a partial
        // download left under a dotted name fails the comparison.
        expected.sort();
        QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        QCOMPARE(TestFiles::read(QDir(m_folder).filePath("kept.png")), kept);
        // The temporary folder itself holds nothing but the skins folder, so a file found here was
        // written one level too high.
        QVERIFY(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void addressImportNeverReplacesASkin()
    {
        const QString existing = QDir(m_folder).filePath("steve.png");
        // The old skin is 64x32 and the downloaded one 64x64, so their bytes differ and an
        // overwrite cannot go unnoticed. The new one has to move on to the next free name,
        // steve1.png.
        QVERIFY(SkinImages::save(SkinImages::unique(64, 32), existing));
        const QByteArray before = TestFiles::read(existing);
        const QByteArray body = SkinImages::encoded(SkinImages::unique(64, 64));
        m_server->on("/steve.png", TestHttpReply::ok(body));
        const auto task = SkinDownloadTask::fromAddress(m_folder, m_server->url("/steve.png"));
        QVERIFY(run(task.get()));
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason()));
        QCOMPARE(QFileInfo(task->savedPath()).fileName(), QString("steve1.png"));
        QCOMPARE(TestFiles::read(existing), before);
        QCOMPARE(TestFiles::read(task->savedPath()), body);
    }

    void playerImportFollowsLookupProfileAndSkin()
    {
        const QByteArray skin = SkinImages::encoded(SkinImages::unique(64, 64));
        servePlayer("Alex_1", "0123456789abcdef0123456789abcdef", "slim", skin);
        const auto task = SkinDownloadTask::fromPlayer(m_folder, "Alex_1", "GAME-TOKEN");
        QVERIFY(run(task.get()));
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason()));
        QCOMPARE(task->savedPath(), QDir(m_folder).absoluteFilePath("Alex_1.png"));
        QCOMPARE(TestFiles::read(task->savedPath()), skin);
        QCOMPARE(task->playerProfile().skin.variant, QString("slim"));
        // This address is found only inside the base64 text of the profile reply, so a match shows
        // that the text was decoded and read.
        QCOMPARE(task->playerProfile().skin.url, m_server->url("/texture/alex").toString());
        // constFirst needs a list that is not empty; the success checked above is what shows that
        // a look-up reached the server.
        const TestHttpRequest lookup = m_server->requests("/minecraft/profile/lookup/name/Alex_1").constFirst();
        QCOMPARE(lookup.header("Authorization"), QByteArray("Bearer GAME-TOKEN"));
        // The id in this path comes from the look-up reply, which ties the second request to the
        // first. One hit means the profile was not asked for twice.
        QCOMPARE(m_server->hits("/session/minecraft/profile/0123456789abcdef0123456789abcdef"), 1);
    }

    // Each row spoils one of the three replies and leaves the other two good, so the reason it
    // expects can come from that step alone.
    void playerImportFailures_data()
    {
        QTest::addColumn<TestHttpReply>("lookup");
        QTest::addColumn<TestHttpReply>("profile"); // a body "valid": the player's profile
        QTest::addColumn<TestHttpReply>("image");
        QTest::addColumn<QString>("reason");

        const TestHttpReply found = TestHttpReply::ok(R"({"id":"0123456789abcdef0123456789abcdef","name":"Alex_1"})");
        // A marker and not the real profile: data functions run before init(), when there is no
        // server yet whose address the profile could contain. The test puts the real body in its
        // place.
        const TestHttpReply profile = TestHttpReply::ok("valid");
        const TestHttpReply image = TestHttpReply::ok(SkinImages::encoded(SkinImages::unique(64, 64)));
        QTest::newRow("unknown player") << TestHttpReply::withStatus(404, "{}") << profile << image
                                        << "failed to get user UUID";
        QTest::newRow("empty id") << TestHttpReply::ok(R"({"id":"","name":"Alex_1"})") << profile << image
                                  << "user id is empty";
        QTest::newRow("look-up not JSON") << TestHttpReply::ok("<html>") << profile << image
                                          << "failed to parse get user UUID response";
        QTest::newRow("profile refused") << found << TestHttpReply::withStatus(500) << image
                                         << "failed to get user profile";
        QTest::newRow("profile without textures") << found << TestHttpReply::ok(R"({"id":"x","name":"Alex_1"})")
                                                  << image << "failed to parse get user profile response";
        QTest::newRow("skin missing") << found << profile << TestHttpReply::withStatus(404)
                                      << "failed to download skin";
        QTest::newRow("skin too large") << found << profile << TestHttpReply::ok(SkinImages::encoded(SkinImages::unique(128, 128)))
                                        << "the skin is invalid";
    }

    void playerImportFailures()
    {
        QFETCH(TestHttpReply, lookup);
        QFETCH(TestHttpReply, profile);
        QFETCH(TestHttpReply, image);
        QFETCH(QString, reason);
        if (profile.body == "valid")
            profile.body = profileReply("classic", m_server->url("/texture/alex").toString());
        m_server->on("/minecraft/profile/lookup/name/Alex_1", lookup);
        m_server->on("/session/minecraft/profile/0123456789abcdef0123456789abcdef", profile);
        m_server->on("/texture/alex", image);
        const auto task = SkinDownloadTask::fromPlayer(m_folder, "Alex_1", "token");
        QVERIFY(run(task.get()));
        QCOMPARE(task->failReason(), reason);
        // Holds for the too large image as well, whose bytes did arrive: a refused image must
        // leave nothing behind, not even a hidden partial file.
        QVERIFY(QDir(m_folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void playerNameIsCheckedBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "Steve_42" << true;
        QTest::newRow("too short") << "ab" << false;
        // Seventeen letters, one more than a Minecraft name may have; the row before has two, one
        // fewer than the minimum of three.
        QTest::newRow("too long") << "abcdefghijklmnopq" << false;
        QTest::newRow("path") << "../../x" << false;
        QTest::newRow("query") << "a?b=c" << false;
        QTest::newRow("space") << "Steve 42" << false;
    }

    void playerNameIsCheckedBeforeAnyRequest()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(SkinDownloadTask::isPlayerName(name), valid);
        // A valid name ends here, since no replies are registered for it. For the others the task
        // still has to run to an end of its own, without a single request, because the name would
        // become part of an address.
        if (valid)
            return;
        const auto task = SkinDownloadTask::fromPlayer(m_folder, name, "token");
        QVERIFY(run(task.get()));
        QVERIFY(!task->wasSuccessful());
        QVERIFY(m_server->requests().isEmpty());
    }

private:
    // Builds a profile as the session server sends it: the textures are a JSON text of their own,
    // packed as base64 into the value of a property. With the model "slim" the skin gets metadata
    // {"model":"slim"}; with an empty model it gets no metadata at all.
    static QByteArray profileReply(const QString &model, const QString &skinUrl)
    {
        QJsonObject skin{{"url", skinUrl}};
        if (!model.isEmpty())
            skin.insert("metadata", QJsonObject{{"model", model}});
        const QJsonObject textures{{"textures", QJsonObject{{"SKIN", skin}}}};
        const QByteArray value = QJsonDocument(textures).toJson(QJsonDocument::Compact).toBase64();
        const QJsonObject reply{{"id", "0123456789abcdef0123456789abcdef"},
                                {"name", "Alex_1"},
                                {"properties", QJsonArray{QJsonObject{{"name", "textures"}, {"value", QString(value)}}}}};
        return QJsonDocument(reply).toJson(QJsonDocument::Compact);
    }

    // Registers the three replies so that each leads to the next. The profile body holds a fixed
    // id whatever is passed here, so a caller has to pass that same id for the path and the body
    // to agree.
    void servePlayer(const QString &name, const QString &id, const QString &model, const QByteArray &skin)
    {
        m_server->on("/minecraft/profile/lookup/name/" + name,
                     TestHttpReply::ok(QJsonDocument(QJsonObject{{"id", id}, {"name", name}}).toJson()));
        m_server->on("/session/minecraft/profile/" + id,
                     TestHttpReply::ok(profileReply(model, m_server->url("/texture/alex").toString())));
        m_server->on("/texture/alex", TestHttpReply::ok(skin));
    }

    // Runs the task to its end; false when it never ended or did not end exactly once.
    static bool run(Task *task)
    {
        // Listens before the start, because a task that refuses its input may end while start() is
        // still running.
        TaskEndRecorder recorder(task);
        task->start();
        if (!QTest::qWaitFor([&recorder] { return recorder.ended(); }, 5000))
            return false;
        // Two recorded events stand for one end; any other number counts as a failure.
        return recorder.events.size() == 2;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    // Declared before the services, which hold a pointer to it: members are destroyed in reverse
    // order, so the services go first.
    QNetworkAccessManager m_network;
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
};

QTEST_GUILESS_MAIN(SkinDownloadTaskTest)
#include "SkinDownloadTaskTest.moc"
