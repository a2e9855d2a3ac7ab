// A child process for the pack update trials: updates the instance "pack" below ROOT/instances
// to version 2.0 of a Modrinth pack served by a loopback fake, as the user's program does it,
// and at the chosen change of the commit's disk work is killed (kill) or finds the disk full
// from there on (full).
//   pack_update_kill_helper kill|full POINT ROOT
// The points count the commit's changes of the disk from 0. Ends with 0 when the update arrived
// and 1 when it failed; killed (SIGKILL) when it reached POINT in the kill mode.

#include "minecraft/MinecraftInstance.h"
#include "minecraft/instances/commit/CommitDisk.h"
#include "minecraft/instances/discovery/InstanceFactory.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/instances/tasks/InstanceStaging.h"
#include "modplatform/modrinth/ModrinthCreationTask.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/ScriptedInstancePrompter.h"
#include "tests/modplatform/fakes/FakeModrinth.h"
#include "tests/modplatform/fakes/ScriptedModpackPrompter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <csignal>
#include <system_error>

namespace {

class TrialDisk : public CommitDisk {
public:
    TrialDisk(bool kill, int point) : m_kill(kill), m_point(point) {}

    std::error_code rename(const QString &from, const QString &to) override
    {
        return reach() ? full() : CommitDisk::rename(from, to);
    }
    std::error_code makeFolder(const QString &path) override
    {
        return reach() ? full() : CommitDisk::makeFolder(path);
    }
    std::error_code write(const QString &path, const QByteArray &bytes) override
    {
        return reach() ? full() : CommitDisk::write(path, bytes);
    }
    // Needs no room: a full disk lets it through.
    std::error_code remove(const QString &path) override
    {
        reach();
        return CommitDisk::remove(path);
    }

private:
    // True from the chosen change on, in the full mode; the kill mode ends there.
    bool reach()
    {
        if (m_reached++ < m_point)
            return false;
        if (m_kill)
            std::raise(SIGKILL);
        return true;
    }
    static std::error_code full() { return std::make_error_code(std::errc::no_space_on_device); }

    bool m_kill;
    int m_point;
    int m_reached = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    TrialDisk disk(args.at(1) == QLatin1String("kill"), args.at(2).toInt());
    const QString root = args.at(3) + QStringLiteral("/instances");

    InstanceFixture fixture;
    QNetworkAccessManager network;
    FakeModrinth modrinth;
    TestHttpServer::trustCertificate();
    fixture.services().settings = &fixture.global();
    fixture.services().networkManager = &network;
    modrinth.install(fixture.services().platforms);
    InstanceFactory::setGameCreator(
        [](SettingsObject *global, std::unique_ptr<SettingsObject> settings, const QString &folder) {
            return std::unique_ptr<BaseInstance>(
                std::make_unique<MinecraftInstance>(global, std::move(settings), folder));
        });
    ScriptedInstancePrompter instancePrompter;
    instancePrompter.similarPack = InstancePrompter::SimilarPackAction::UpdateExisting;
    ScriptedModpackPrompter prompter;
    prompter.rename = false;

    InstanceList list(&fixture.global(), {root});
    list.reloadInstances();
    auto task = makeShared<ModrinthCreationTask>(QString(), true, &fixture.global(), &list,
                                                 QStringLiteral("proj"), QString());
    task->setBaseName(QStringLiteral("Pack"));
    task->setBaseVersion(QStringLiteral("2.0"));
    task->setIconKey(QStringLiteral("default"));
    InstanceStaging staging(&list, task, &fixture.global());
    staging.setBackoffUnit(std::chrono::milliseconds(1));
    const QByteArray bytes = "new";
    const QJsonObject file{
        {"path", "mods/new.jar"},
        {"hashes",
         QJsonObject{{"sha1", "00"},
                     {"sha512", QString::fromLatin1(
                                    QCryptographicHash::hash(bytes, QCryptographicHash::Sha512).toHex())}}},
        {"downloads", QJsonArray{modrinth.addFile(QStringLiteral("/data/new.jar"), bytes)}}};
    const QJsonObject index{{"formatVersion", 1},
                            {"game", "minecraft"},
                            {"name", "Pack"},
                            {"versionId", "v2"},
                            {"dependencies", QJsonObject{{"minecraft", "1.20.1"}}},
                            {"files", QJsonArray{file}}};
    if (staging.stagingPath().isEmpty() ||
        !TestFiles::write(staging.stagingPath() + QStringLiteral("/modrinth.index.json"),
                          QJsonDocument(index).toJson()) ||
        !TestFiles::write(staging.stagingPath() + QStringLiteral("/overrides/config/new.cfg"), "n"))
        return 2;

    CommitDisk::install(&disk);
    int result = 1;
    QObject::connect(&staging, &Task::succeeded, &app, [&result] { result = 0; });
    QObject::connect(&staging, &Task::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    staging.start();
    app.exec();
    CommitDisk::install(nullptr);
    InstanceFactory::setGameCreator({});
    return result;
}
