/*
 * Runs the update helper as a child process again and again, cutting it off one disk change later
 * each time, until an update arrives. Before each run the old version is laid out afresh on disk,
 * and after it this process loads the instance list and compares the files with what either
 * version should hold. Parent and child share only the folder tree and the exit status, so a
 * killed child cannot take the test down with it.
 */
#include "minecraft/MinecraftInstance.h"
#include "minecraft/instances/commit/InstanceCommit.h"
#include "minecraft/instances/discovery/InstanceFactory.h"
#include "minecraft/instances/InstanceList.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/instances/InstanceFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

// One line of the overrides record: the SHA-256 in hex, two spaces, the path below the game folder
// and a newline.
QByteArray placedLine(const QByteArray &path, const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + "  " + path + "\n";
}

// Version 1.0 of the pack as installed, and what the user did with it since: changed a file
// its overrides placed, made a world, wrote notes and played.
bool installOldVersion(InstanceFixture &fixture, const QString &root)
{
    const QString instance = root + "/instances/pack";
    // The SHA-512 is that of the bytes written to mods/old.jar below, so the jar counts as
    // unchanged. The download host cannot resolve.
    const QJsonObject old{
        {"path", "mods/old.jar"},
        {"hashes",
         QJsonObject{{"sha512", QString::fromLatin1(
                                    QCryptographicHash::hash("old", QCryptographicHash::Sha512).toHex())}}},
        {"downloads", QJsonArray{"https://cdn.invalid/old.jar"}}};
    const QJsonObject index{{"formatVersion", 1},
                            {"game", "minecraft"},
                            {"name", "Pack"},
                            {"versionId", "v1"},
                            {"dependencies", QJsonObject{{"minecraft", "1.20.1"}}},
                            {"files", QJsonArray{old}}};
    // The recorded hashes tell the two overrides apart: options.txt is recorded as "pack options"
    // but holds "mine", so it is the user's, while config/pack.cfg still matches its record and
    // may go with the old version. The chain stops at the first write that fails and returns
    // false.
    return fixture.writeInstance(
               root + "/instances", "pack",
               "name=Pack 1.0\nManagedPack=true\nManagedPackType=modrinth\nManagedPackName=Pack\n"
               "ManagedPackVersionName=1.0\nnotes=mine\ntotalTimePlayed=77\n") &&
           TestFiles::write(instance + "/mrpack/modrinth.index.json", QJsonDocument(index).toJson()) &&
           TestFiles::write(instance + "/mrpack/overrides.txt", "options.txt\nconfig/pack.cfg\n") &&
           TestFiles::write(instance + "/mrpack/overrides.sha256",
                            placedLine("options.txt", "pack options") +
                                placedLine("config/pack.cfg", "pack")) &&
           TestFiles::write(instance + "/minecraft/options.txt", "mine") &&
           TestFiles::write(instance + "/minecraft/config/pack.cfg", "pack") &&
           TestFiles::write(instance + "/minecraft/mods/old.jar", "old") &&
           TestFiles::write(instance + "/minecraft/saves/World/level.dat", "world");
}

} // namespace

// Pack updates cut short by a kill or a full disk at each change of the disk the commit makes,
// with the next start after them: the instance is the old version or the new one, and nothing of
// the user's is lost either way.
class PackUpdateTrialTest : public QObject {
    Q_OBJECT

private slots:
    void updateCutShortKeepsTheUsersFiles_data()
    {
        // The mode goes to the helper unchanged as its first argument; the helper takes anything
        // but "kill" as the full disk.
        QTest::addColumn<QString>("mode");
        QTest::newRow("killed") << "kill";
        QTest::newRow("disk full") << "full";
    }

    void updateCutShortKeepsTheUsersFiles()
    {
        QFETCH(QString, mode);
        InstanceFixture fixture;
        QVERIFY(fixture.isValid());
        InstanceFactory::setGameCreator(
            [](SettingsObject *global, std::unique_ptr<SettingsObject> settings, const QString &folder) {
                return std::unique_ptr<BaseInstance>(
                    std::make_unique<MinecraftInstance>(global, std::move(settings), folder));
            });
        const QString root = fixture.path("trial");
        const QString instance = root + "/instances/pack";
        int cut = 0;
        int endedOld = 0;
        // Has no upper bound and ends at the first update that arrives. If the commit makes 12
        // changes, kill points 0 to 11 cut it short and point 12 is never reached. A full disk may
        // end the loop sooner, because the helper still lets removals through.
        for (int point = 0;; ++point) {
            const QString at = QStringLiteral("%1 at %2").arg(mode).arg(point);
            // What the last trial left must be gone, or its new files would be mistaken for this
            // trial's result.
            QVERIFY(QDir(root).removeRecursively() || !QFileInfo::exists(root));
            QVERIFY(installOldVersion(fixture, root));

            QProcess child;
            child.start(QStringLiteral(PACK_UPDATE_KILL_HELPER_PATH), {mode, QString::number(point), root});
            QVERIFY(child.waitForFinished(60000));
            const bool ended = child.exitStatus() == QProcess::NormalExit;
            // A killed child has no meaningful exit code, so the code is read only after a normal
            // exit. Code 2 means the helper could not set up its trial and must not count as a
            // failed update.
            QVERIFY2(!ended || child.exitCode() <= 1, qPrintable(at));
            const bool arrived = ended && child.exitCode() == 0;

            // Stands for the next start, so it has to come before the checks, which look at the
            // disk as this load leaves it.
            InstanceList list(&fixture.global(), {root + "/instances"});
            list.reloadInstances();
            QVERIFY2(list.findInstance("pack"), qPrintable(at));
            const QString game = instance + "/minecraft/";
            const QString cfg = instance + "/instance.cfg";
            QCOMPARE(TestFiles::read(game + "options.txt"), QByteArray("mine"));
            QCOMPARE(TestFiles::read(game + "saves/World/level.dat"), QByteArray("world"));
            QCOMPARE(InstanceFixture::fileValue(cfg, "notes").toString(), QStringLiteral("mine"));
            QCOMPARE(InstanceFixture::fileValue(cfg, "totalTimePlayed").toInt(), 77);
            const bool isNew = InstanceFixture::fileValue(cfg, "ManagedPackVersionName").toString() == "2.0";
            // Holds in one direction only: an update that arrived must be the new version, but one
            // cut short may end as either.
            QVERIFY2(arrived ? isNew : true, qPrintable(at));
            // All four files must agree with the version in instance.cfg, so a mix of old and new
            // fails.
            QCOMPARE(QFileInfo::exists(game + "mods/old.jar"), !isNew);
            QCOMPARE(QFileInfo::exists(game + "config/pack.cfg"), !isNew);
            QCOMPARE(TestFiles::read(game + "mods/new.jar"), isNew ? QByteArray("new") : QByteArray());
            QCOMPARE(TestFiles::read(game + "config/new.cfg"), isNew ? QByteArray("n") : QByteArray());
            QVERIFY2(!QFileInfo::exists(instance + "/" + InstanceCommit::journalName), qPrintable(at));
            QVERIFY2(!QFileInfo::exists(root + "/instances/.tmp"), qPrintable(at));
            if (arrived)
                break;
            ++cut;
            endedOld += isNew ? 0 : 1;
        }
        InstanceFactory::setGameCreator({});
        qInfo("%s: %d trials cut short, %d of them ended as the old version", qPrintable(mode), cut,
              endedOld);
        // If point 0 already arrived, nothing was cut short and the checks above proved nothing
        // about recovery.
        QVERIFY(cut > 0);
    }
};

QTEST_GUILESS_MAIN(PackUpdateTrialTest)
#include "PackUpdateTrialTest.moc"
