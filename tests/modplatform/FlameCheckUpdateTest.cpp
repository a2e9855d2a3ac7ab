/*
 * Tests the update check for CurseForge mods against a fake platform: which installed files get an
 * update, which are reported as failed and with what download page, and how the check ends when
 * replies are late, broken or cut off. Each test first fills the fake and the resource list
 * through addProject, sets any faults, and only then creates the check with makeCheck, which also
 * connects the fixture's listener. File ids follow a pattern, so the expected values can be read
 * off: mod 5 has file 51 installed and file 52 as the newer one.
 */
#include "modplatform/flame/FlameCheckUpdate.h"

#include "tests/modplatform/LoggingThreads.h"
#include "tests/modplatform/UpdateCheckFixture.h"

#include <QCryptographicHash>
#include <QSignalSpy>

using namespace ModPlatform;

namespace {

// The sha1 the fake gives file `id`.
QString sha1Of(qint64 id)
{
    // Hashes the id's decimal digits, so file 51 has the SHA-1 of the text "51". It has to stay in
    // step with the fake, or installed files would no longer match their records.
    return QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(id), QCryptographicHash::Sha1).toHex());
}

QJsonObject fileOf(qint64 id, qint64 modId, const QString &date, bool downloadable = true)
{
    // A file that is not downloadable is listed like the others but has an empty download URL;
    // that is the whole difference between a normal and a blocked file in these tests.
    QJsonObject file = FakeCurseForge::file(id, modId, QStringLiteral("file-%1.jar").arg(id),
                                            downloadable ? QStringLiteral("https://127.0.0.1:9/%1.jar").arg(id)
                                                         : QString(),
                                            quint32(id));
    // Set afterwards because the fake's builder is given no date. The dates decide which file is
    // the newest.
    file.insert(QStringLiteral("fileDate"), date);
    return file;
}

// What the launcher has on record for an installed file. The hash and the file name are derived
// from fileId in the same way as in fileOf, so the record for 51 describes exactly the file 51
// that the fake offers.
Packwiz::V1::Mod record(qint64 modId, qint64 fileId)
{
    Packwiz::V1::Mod mod;
    mod.name = QStringLiteral("mod %1").arg(modId);
    mod.projectId = modId;
    mod.fileId = fileId;
    mod.provider = ResourceProvider::FLAME;
    mod.mode = QStringLiteral("metadata:curseforge");
    mod.hashFormat = QStringLiteral("sha1");
    mod.hash = sha1Of(fileId);
    mod.versionNumber = QStringLiteral("file-%1.jar").arg(fileId);
    return mod;
}

} // namespace

class FlameCheckUpdateTest : public QObject {
    Q_OBJECT

    static std::unique_ptr<FlameCheckUpdate> makeCheck(UpdateCheckFixture &f)
    {
        auto check = std::make_unique<FlameCheckUpdate>(f.resources, QList<Version>{Version("1.20.1")},
                                                        QList<ModLoaderType>{}, f.model.get(), QList<IndexedVersionType>{});
        // Connected before the check is handed out, so reports made during the run reach
        // f.failures and f.recoverUrls. Both lists of loaders and release types above are empty,
        // so the tests turn on dates, hashes and URLs alone.
        f.listen(*check);
        return check;
    }

    // Mod `id` with its installed file id*10+1 and the given newer files.
    static Resource::Ptr addProject(UpdateCheckFixture &f, qint64 id, const QList<QJsonObject> &newer,
                                    bool fileThere = true, const QString &website = {})
    {
        // Adds the project in three places that must agree: the mod, its files in the fake, and
        // the local resource with its record. For id 5 the installed file is 51, dated January
        // 2024; files in `newer` need a later date to count as newer.
        QJsonObject mod = FakeCurseForge::mod(id, QStringLiteral("mod-%1").arg(id), QStringLiteral("Mod %1").arg(id));
        // Replaces the fake's own links only when a page is given; otherwise the mod keeps the
        // address from which the expected recover URLs are built.
        if (!website.isEmpty())
            mod.insert(QStringLiteral("links"), QJsonObject{{"websiteUrl", website}});
        f.fakes.curseForge.addMod(mod);
        f.fakes.curseForge.addFile(fileOf(id * 10 + 1, id, "2024-01-01T00:00:00Z"));
        for (const QJsonObject &file : newer)
            f.fakes.curseForge.addFile(file);
        return f.addMod(QStringLiteral("mod-%1.jar").arg(id), fileThere ? QByteArray("x") : QByteArray(),
                        record(id, id * 10 + 1));
    }

private slots:
    // Updates and dependencies are counted apart, because a project can be understood without
    // needing an update: when the installed file is the newest there are 0 updates and still 1
    // dependency entry.
    void decidesPerResource_data()
    {
        QTest::addColumn<QString>("files");     // what the platform has
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<int>("updates");
        QTest::addColumn<int>("dependencies");
        QTest::addColumn<QString>("reported");  // part of the checkFailed reason; empty: none
        QTest::addColumn<QString>("recoverUrl");

        QTest::newRow("newer downloadable file") << "newer" << true << 1 << 1 << "" << "";
        QTest::newRow("installed file is newest") << "installed" << true << 0 << 1 << "" << "";
        // With the local file gone, the newest version is offered again although the record
        // already names it.
        QTest::newRow("installed file is newest but gone") << "installed" << false << 1 << 1 << "" << "";
        // A blocked file gives no update but a report with a page for fetching it by hand: the
        // mod's page, then /download/ and the file id, here 52.
        QTest::newRow("newer file not downloadable") << "blocked" << true << 0 << 0 << "not downloadable"
                                                     << "https://127.0.0.1:9/minecraft/mc-mods/mod-5/download/52";
        // The report itself stays, but its URL is empty: a page address with the file scheme is
        // not passed on as something to open.
        QTest::newRow("blocked file on a page that is no web address")
            << "blocked file page" << true << 0 << 0 << "not downloadable" << "";
        // Without a hash the newer file is not offered, yet nothing is reported and the dependency
        // entry is kept.
        QTest::newRow("newer file without hash") << "no hash" << true << 0 << 1 << "" << "";
        QTest::newRow("no file at all") << "none" << true << 0 << 0 << "game version / mod loader" << "";
        QTest::newRow("unknown project") << "404" << true << 0 << 0 << "could not be asked" << "";
        QTest::newRow("unreadable file list") << "not json" << true << 0 << 0 << "could not be read" << "";
    }

    void decidesPerResource()
    {
        QFETCH(QString, files);
        QFETCH(bool, fileThere);
        QFETCH(int, updates);
        QFETCH(int, dependencies);
        QFETCH(QString, reported);
        QFETCH(QString, recoverUrl);
        UpdateCheckFixture f;
        QList<QJsonObject> newer;
        if (files == "newer")
            newer << fileOf(52, 5, "2024-03-01T00:00:00Z");
        if (files.startsWith("blocked"))
            newer << fileOf(52, 5, "2024-03-01T00:00:00Z", false);
        if (files == "no hash") {
            QJsonObject file = fileOf(52, 5, "2024-03-01T00:00:00Z");
            file.insert(QStringLiteral("hashes"), QJsonArray());
            newer << file;
        }
        const Resource::Ptr resource =
            addProject(f, 5, newer, fileThere, files == "blocked file page" ? "file:///etc/passwd" : QString());
        // Mod 6 exists in the fake but has no files. The installed record is pointed at it below,
        // so the platform answers properly with an empty list, unlike the 404 row.
        if (files == "none")
            f.fakes.curseForge.addMod(FakeCurseForge::mod(6, "six", "Six"));
        if (files == "none")
            f.resources.first()->metadata()->projectId = 6;
        // Limited to this one path, so the other endpoints still answer as usual.
        if (files == "404")
            f.fakes.curseForge.api.fail(FakePlatformServer::Failure::NotFound, "/v1/mods/5/files");
        if (files == "not json")
            f.fakes.curseForge.api.fail(FakePlatformServer::Failure::NotJson, "/v1/mods/5/files");
        f.fakes.curseForge.changelogs.insert(52, QStringLiteral("<p>fixed</p>"));
        auto check = makeCheck(f);

        // The check succeeds in each row, even when a request fails: trouble with one resource is
        // reported for that resource and does not fail the task.
        QCOMPARE(UpdateCheckFixture::run(*check), TaskEndRecorder::endedWith("succeeded"));
        const auto found = check->getUpdates();
        QCOMPARE(int(found.size()), updates);
        QCOMPARE(check->getDependencies().size(), dependencies);
        // The row with the missing local file has an update too, but to file 51 rather than 52, so
        // these values are compared only for the newer file.
        if (updates && files == "newer") {
            QCOMPARE(found.front().newVersion, QStringLiteral("file-52.jar"));
            QCOMPARE(found.front().changelog, QStringLiteral("<p>fixed</p>"));
            QCOMPARE(found.front().oldHash, sha1Of(51));
        }
        // Exactly one report for a resource that cannot be updated, never one from each step that
        // noticed it.
        QCOMPARE(f.failureCount(), reported.isEmpty() ? 0 : 1);
        if (!reported.isEmpty()) {
            QVERIFY2(f.failures.value(resource.get()).first().contains(reported),
                     qPrintable(f.failures.value(resource.get()).first()));
            QCOMPARE(f.recoverUrls.value(resource.get()).toString(), recoverUrl);
        }
    }

    void answersInReplyOrder()
    {
        UpdateCheckFixture f;
        for (qint64 id : {1, 2, 3}) {
            addProject(f, id, {fileOf(id * 10 + 2, id, "2024-03-01T00:00:00Z")});
            f.fakes.curseForge.changelogs.insert(id * 10 + 2, QStringLiteral("log %1").arg(id));
        }
        // The first project's files come last.
        f.fakes.curseForge.api.failOnce(FakePlatformServer::Failure::Hang, "/v1/mods/1/files");
        auto check = makeCheck(f);
        TaskEndRecorder recorder(check.get());
        check->start();
        // Two entries mean that the replies for mods 2 and 3 have been read while the first is
        // still held. Releasing it earlier would leave the order to chance.
        QTRY_VERIFY(check->getDependencies().size() == 2);
        f.fakes.curseForge.api.releaseHeld();
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("succeeded"));
        QStringList order;
        for (const auto &update : check->getUpdates()) {
            order << update.name;
            // Each record carries its own file's changelog, whatever order the replies came in.
            QCOMPARE(update.changelog, QStringLiteral("log %1").arg(update.name.right(1)));
        }
        // Only the last place is certain. Mods 2 and 3 were answered freely, so their order is
        // left open.
        QCOMPARE(order.last(), QStringLiteral("mod 1"));
    }

    void blockedFilesLookedUpTogether()
    {
        UpdateCheckFixture f;
        const Resource::Ptr one = addProject(f, 1, {fileOf(12, 1, "2024-03-01T00:00:00Z", false)});
        const Resource::Ptr two = addProject(f, 2, {fileOf(22, 2, "2024-03-01T00:00:00Z", false)});
        auto check = makeCheck(f);
        QCOMPARE(UpdateCheckFixture::run(*check), TaskEndRecorder::endedWith("succeeded"));
        // Two blocked files cost one request to the bulk endpoint. The URLs below show that each
        // project in the shared reply is matched to its own resource: file 12 to mod-1, file 22 to
        // mod-2.
        QCOMPARE(f.fakes.curseForge.api.requests("/v1/mods").size(), 1);
        QCOMPARE(f.recoverUrls.value(one.get()).toString(),
                 QStringLiteral("https://127.0.0.1:9/minecraft/mc-mods/mod-1/download/12"));
        QCOMPARE(f.recoverUrls.value(two.get()).toString(),
                 QStringLiteral("https://127.0.0.1:9/minecraft/mc-mods/mod-2/download/22"));
        QCOMPARE(f.failureCount(), 2);
    }

    // The replies are read on a worker: a file list with a file that does not read, or a
    // blocked file's project that does not read, is logged there, and the other replies and
    // projects still count. Aborted while that reading is under way, the check ends once and
    // reports nothing of it.
    void readsRepliesOnAWorker_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<bool>("abortWhileReading");
        // Each kind of broken reply runs twice, once to its end and once aborted at the moment the
        // error is logged.
        for (const bool abort : {false, true}) {
            const QByteArray how = abort ? ", aborted while reading" : "";
            QTest::newRow("file list" + how)
                << "file list" << "Error while parsing JSON response from latest mod version:" << abort;
            QTest::newRow("blocked projects" + how) << "blocked projects" << "'name' is missing" << abort;
        }
    }

    void readsRepliesOnAWorker()
    {
        QFETCH(QString, broken);
        QFETCH(QString, logged);
        QFETCH(bool, abortWhileReading);
        UpdateCheckFixture f;
        const bool fileList = broken == QLatin1String("file list");
        // Downloadable only in the file list rows, where mod 1 must still get its update. In the
        // other rows it is blocked, so that its project is part of the lookup that also contains
        // the broken one.
        const Resource::Ptr one = addProject(f, 1, {fileOf(12, 1, "2024-03-01T00:00:00Z", fileList)});
        QJsonObject undated = fileOf(22, 2, "2024-03-01T00:00:00Z", false);
        // Without its date the file does not read, which spoils the list for mod 2. In the other
        // rows the date stays and this is simply a second blocked file.
        if (fileList)
            undated.remove(QStringLiteral("fileDate"));
        const Resource::Ptr two = addProject(f, 2, {undated});
        QJsonObject nameless = FakeCurseForge::mod(3, QStringLiteral("mod-3"), QStringLiteral("Mod 3"));
        nameless.remove(QStringLiteral("name"));
        f.fakes.curseForge.addMod(nameless);
        f.fakes.curseForge.addFile(fileOf(31, 3, "2024-01-01T00:00:00Z"));
        f.fakes.curseForge.addFile(fileOf(32, 3, "2024-03-01T00:00:00Z", false));
        // The nameless project is always in the fake, but only the blocked rows have a mod that
        // belongs to it. In the file list rows nothing asks for it and this pointer stays null.
        const Resource::Ptr three =
            fileList ? Resource::Ptr() : f.addMod(QStringLiteral("mod-3.jar"), "x", record(3, 31));
        LoggingThreads log(abortWhileReading ? logged : QString());
        auto check = makeCheck(f);

        if (abortWhileReading) {
            // Holds the worker at the expected log message and aborts there, so the reading is
            // surely under way when the abort comes.
            QCOMPARE(log.abortWhileHolding(*check), TaskEndRecorder::endedWith("aborted"));
            QCOMPARE(f.failureCount(), 0);
            return;
        }
        QCOMPARE(UpdateCheckFixture::run(*check), TaskEndRecorder::endedWith("succeeded"));
        QVERIFY(log.loggedOnlyOffTheInterfaceThread(logged));
        if (fileList) {
            const auto updates = check->getUpdates();
            // Mod 2's unreadable list costs only mod 2: mod 1 keeps its update, and the single
            // report belongs to the other.
            QCOMPARE(updates.size(), std::size_t(1));
            QCOMPARE(updates.front().name, QStringLiteral("mod 1"));
            QCOMPARE(f.failureCount(), 1);
            QVERIFY(f.failures.value(two.get()).first().contains(QStringLiteral("could not be read")));
            return;
        }
        QCOMPARE(f.recoverUrls.value(one.get()).toString(),
                 QStringLiteral("https://127.0.0.1:9/minecraft/mc-mods/mod-1/download/12"));
        QCOMPARE(f.recoverUrls.value(two.get()).toString(),
                 QStringLiteral("https://127.0.0.1:9/minecraft/mc-mods/mod-2/download/22"));
        // The project that does not read is still reported as blocked, just without a page to
        // open. Together with the two that do read, this makes the three reports counted below.
        QVERIFY(f.failures.contains(three.get()));
        QVERIFY(f.recoverUrls.value(three.get()).isEmpty());
        QCOMPARE(f.failureCount(), 3);
    }

    void blockedFileReportedWhenLookupFails()
    {
        UpdateCheckFixture f;
        const Resource::Ptr one = addProject(f, 1, {fileOf(12, 1, "2024-03-01T00:00:00Z", false)});
        // Holding the file list gives the test time to break the project lookup before the check
        // can reach it.
        f.fakes.curseForge.api.failOnce(FakePlatformServer::Failure::Hang, "/v1/mods/1/files");
        auto check = makeCheck(f);
        TaskEndRecorder recorder(check.get());
        check->start();
        QTRY_COMPARE(f.fakes.curseForge.api.requests("/v1/mods/1/files").size(), 1);
        // The file list is answered; the project lookup that follows it is not.
        f.fakes.curseForge.api.fail(FakePlatformServer::Failure::NotFound, "/v1/mods/1");
        f.fakes.curseForge.api.releaseHeld();
        QTRY_VERIFY(recorder.ended());
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("succeeded"));
        // With a single blocked file the project is asked for at its own address, not through the
        // bulk endpoint, and a failed lookup is not repeated.
        QCOMPARE(f.fakes.curseForge.api.requests("/v1/mods/1").size(), 1);
        QCOMPARE(f.failureCount(), 1);
        // The user still learns that the file is blocked; only the page is missing, because it
        // comes from the lookup that failed.
        QVERIFY(f.recoverUrls.value(one.get()).isEmpty());
    }

    void slowChangelogThenEnd_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("aborted") << false;
        QTest::newRow("released by its dialog") << true;
    }

    void slowChangelogThenEnd()
    {
        QFETCH(bool, destroy);
        UpdateCheckFixture f;
        addProject(f, 1, {fileOf(12, 1, "2024-03-01T00:00:00Z")});
        // A blocked file gives the check one more step to do after the file lists. It is what
        // would reveal a check that carries on after its end.
        addProject(f, 2, {fileOf(22, 2, "2024-03-01T00:00:00Z", false)});
        f.fakes.curseForge.api.fail(FakePlatformServer::Failure::Hang, "/v1/mods/1/files/12/changelog");
        auto check = makeCheck(f);
        TaskEndRecorder recorder(check.get());
        check->start();
        // Waits until the changelog request has reached the fake, so that the check is ended with
        // a reply outstanding and not before it asked.
        QTRY_COMPARE(f.fakes.curseForge.api.requests("/v1/mods/1/files/12/changelog").size(), 1);
        // Releasing the check must end it just as an abort does: the recorder has to see one
        // "aborted" in both rows.
        if (destroy)
            check.reset();
        else
            QVERIFY(check->abort());
        QTRY_VERIFY(recorder.ended());
        // The held reply is let go only after the end, and the short wait gives it time to arrive.
        // A late reply must neither add a second ending nor touch a check that no longer exists.
        f.fakes.curseForge.api.releaseHeld();
        QTest::qWait(100);
        QCOMPARE(recorder.events, TaskEndRecorder::endedWith("aborted"));
        // The blocked file's project is never looked up after the end.
        QVERIFY(f.fakes.curseForge.api.requests("/v1/mods/2").isEmpty());
    }
};

QTEST_GUILESS_MAIN(FlameCheckUpdateTest)
#include "FlameCheckUpdateTest.moc"
