/*
 * Fills the given folder with generated jars, gives each one a Mod with a Packwiz record and
 * versions in a FakeModrinth, then runs a single ModrinthCheckUpdate over them all. The jar on
 * disk, the record and the fake's first version share one sha512, so a lookup by hash leads back
 * to the right project. The timer starts only after this preparation, which keeps writing and
 * hashing the jars out of the measured time. The exit code follows the success of the task, not
 * the number of updates.
 */
#include "minecraft/mod/Mod.h"
#include "minecraft/modindex/Hashing.h"
#include "minecraft/modindex/Packwiz.h"
#include "minecraft/resources/ResourceFolderModel.h"
#include "modplatform/modrinth/ModrinthCheckUpdate.h"
#include "tests/common/TestServices.h"
#include "tests/modplatform/fakes/FakeModrinth.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTextStream>

#include <sys/resource.h>

// A whole Modrinth update check of a mods folder whose resources have records, against the
// loopback Modrinth stand-in: how many requests it makes, how long it takes to the answer and
// the peak memory. One resource in ten has a record without its sha512 and is hashed.

namespace {

// Keep this a multiple of 10: the summary prints modCount / 10 as the number of hashed mods, here
// 50.
constexpr int modCount = 500;

QString sha512Of(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    return Hashing::hash(&buffer, Hashing::Algorithm::Sha512);
}

// Starts from the fake's standard version and swaps the hashes of its first file for the sha512 of
// `content`.
QJsonObject versionWithContent(const QString &id, const QString &project, const QString &number,
                               const QByteArray &content, const QString &date)
{
    QJsonObject version = FakeModrinth::version(id, project, number, {"1.20.1"}, {"fabric"},
                                                QStringLiteral("https://127.0.0.1:9/%1.jar").arg(id), date);
    // Qt's JSON types are values, so each level taken out is a copy and has to be put back: file
    // into array, array into version.
    QJsonArray files = version.value(QLatin1String("files")).toArray();
    QJsonObject file = files.first().toObject();
    file.insert(QStringLiteral("hashes"), QJsonObject{{"sha512", sha512Of(content)}});
    files[0] = file;
    version.insert(QStringLiteral("files"), files);
    return version;
}

} // namespace

int updateCheckBench(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "usage: update-check DIR\n";
        return 2;
    }
    const QDir dir(args.at(0));
    if (!QDir().mkpath(dir.path())) {
        err << "Cannot create " << dir.path() << '\n';
        return 1;
    }

    QNetworkAccessManager network;
    TestServices services;
    services.networkManager = &network;
    FakeModrinth modrinth;
    modrinth.install(services.platforms);

    QList<Resource::Ptr> resources;
    for (int i = 0; i < modCount; ++i) {
        const QString project = QStringLiteral("proj%1").arg(i, 4, 10, QLatin1Char('0'));
        // The project name in front makes every jar's hash different; with "proj0007" the content
        // is 8 + 65536 = 65544 bytes.
        const QByteArray content = project.toUtf8() + QByteArray(64 * 1024, 'x');
        const QString path = dir.filePath(project + QStringLiteral(".jar"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            err << "Cannot write " << path << ": " << file.errorString() << '\n';
            return 1;
        }
        modrinth.addVersion(versionWithContent(project + "-1", project, "1.0", content, "2024-01-01"));
        // Even mods get a later version, so 250 of the 500 have something newer than their record.
        // Its content differs from the jar's, and so does its hash.
        if (i % 2 == 0)
            modrinth.addVersion(versionWithContent(project + "-2", project, "2.0", project.toUtf8() + " 2", "2024-02-01"));
        Packwiz::V1::Mod record;
        record.slug = project;
        record.name = project;
        record.filename = project + QStringLiteral(".jar");
        record.projectId = project;
        record.fileId = project + "-1";
        record.loaders = ModPlatform::Fabric;
        record.versionNumber = QStringLiteral("1.0");
        // Mods 0, 10, 20 and so on keep a record without a hash. They are all even, so each hashed
        // mod also has a newer version.
        if (i % 10 != 0) {
            record.hashFormat = QStringLiteral("sha512");
            record.hash = sha512Of(content);
        }
        auto resource = std::make_shared<Mod>(QFileInfo(path));
        resource->setMetadata(record);
        resource->setIndexState(IndexState::Indexed);
        resources << resource;
    }

    ResourceFolderModel model(dir, nullptr, true, false);
    QElapsedTimer timer;
    timer.start();
    ModrinthCheckUpdate check(resources, {Version("1.20.1")}, {ModPlatform::Fabric}, &model, {});
    int failures = 0;
    QObject::connect(&check, &CheckUpdateTask::checkFailed, &check, [&failures] { ++failures; });
    QEventLoop loop;
    QObject::connect(&check, &Task::finished, &loop, &QEventLoop::quit);
    check.start();
    // A task that ends inside start() has already emitted finished, and a quit sent before the
    // loop runs is lost; exec would then wait forever.
    if (check.isRunning())
        loop.exec();
    const qint64 elapsed = timer.elapsed();

    // The peak is that of the whole process, preparation included. Linux gives ru_maxrss in KiB,
    // the unit printed below.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto updates = check.getUpdates();
    out << modCount << " mods checked (" << modCount / 10 << " hashed): " << (check.wasSuccessful() ? "succeeded" : "failed")
        << ", " << updates.size() << " updates, " << check.getDependencies().size() << " known, " << failures
        << " not found; " << modrinth.api.requests().size() << " requests, " << elapsed << " ms, peak "
        << usage.ru_maxrss << " KiB\n";
    return check.wasSuccessful() ? 0 : 1;
}
