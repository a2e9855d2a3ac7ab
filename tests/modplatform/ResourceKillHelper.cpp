// A child process for the resource download tests: updates the project "alpha" in the mods
// folder given to its version a-1.1.jar, and is killed by the system at the chosen point of the
// update, as a user's program may be at any moment.
//   resource_kill_helper POINT FOLDER
// The points count from 0: the start of the record's write, and the moments before and after
// each change a commit makes on the disk, in the order they come. Ends with 0 when the update
// succeeded and 1 when it failed; killed (SIGKILL) when it reached POINT.

#include "minecraft/instances/commit/CommitDisk.h"
#include "minecraft/resources/ResourceFolderModel.h"
#include "modplatform/ResourceDownloadTask.h"
#include "tests/minecraft/profile/ProfileFixture.h"
#include "tests/modplatform/fakes/PlatformFakes.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QStringList>

#include <csignal>

namespace {

class KillingDisk : public CommitDisk {
public:
    explicit KillingDisk(int point) : m_point(point) {}

    void reach()
    {
        if (m_reached++ == m_point)
            std::raise(SIGKILL);
    }

    std::error_code rename(const QString &from, const QString &to) override
    {
        return around([&] { return CommitDisk::rename(from, to); });
    }
    std::error_code makeFolder(const QString &path) override
    {
        return around([&] { return CommitDisk::makeFolder(path); });
    }
    std::error_code write(const QString &path, const QByteArray &bytes) override
    {
        return around([&] { return CommitDisk::write(path, bytes); });
    }
    std::error_code remove(const QString &path) override
    {
        return around([&] { return CommitDisk::remove(path); });
    }

private:
    template <typename Change>
    std::error_code around(Change change)
    {
        reach();
        const std::error_code error = change();
        reach();
        return error;
    }

    int m_point;
    int m_reached = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    KillingDisk disk(args.at(1).toInt());
    CommitDisk::install(&disk);

    ProfileFixture env;
    PlatformFakes fakes;
    fakes.install(env.meta().services());
    ResourceFolderModel model(QDir(args.at(2)), nullptr, true, false);

    auto project = std::make_shared<ModPlatform::IndexedPack>();
    project->projectId = QStringLiteral("AAAA1111");
    project->provider = ModPlatform::ResourceProvider::MODRINTH;
    project->name = QStringLiteral("Alpha");
    project->slug = QStringLiteral("alpha");
    const QByteArray bytes = "a 1.1";
    ModPlatform::IndexedVersion version;
    version.projectId = project->projectId;
    version.fileId = QStringLiteral("ver-1.1");
    version.fileName = QStringLiteral("a-1.1.jar");
    version.downloadUrl = fakes.modrinth.addFile(QStringLiteral("/data/a-1.1.jar"), bytes);
    version.hashType = QStringLiteral("sha1");
    version.hash = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());

    auto task = makeShared<ResourceDownloadTask>(project, version, &model, true, QStringLiteral("update"));
    // The record's step begins: the new file is downloaded whole, its record not yet written.
    QObject::connect(task.get(), &Task::status, &app, [&disk](const QString &status) {
        if (status.startsWith(QLatin1String("Executing task 2")))
            disk.reach();
    });
    int result = 1;
    QObject::connect(task.get(), &Task::succeeded, &app, [&result] { result = 0; });
    QObject::connect(task.get(), &Task::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    task->start();
    app.exec();
    CommitDisk::install(nullptr);
    return result;
}
