#include "bench/BenchServices.h"
#include "core/files/FileSystem.h"
#include "core/text/Json.h"
#include "meta/BaseEntityLoadTask.h"
#include "meta/Index.h"
#include "meta/VersionList.h"
#include "net/cache/HttpMetaCache.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QThreadPool>

#include <utility>

// Loads a metadata mirror from disk as a run without network does: the index, then every
// version list, each through its load task, all at once; then merges every document once more into the
// loaded lists, as a refresh that finds the same documents does.

namespace {

constexpr int defaultComponents = 20;
constexpr int defaultVersions = 10000;

// The services a load from disk needs: the download cache whose base "meta" is the mirror.
class MetaLoadServices : public BenchServices {
public:
    // The cache's own index goes to a folder of its own and is never written: it is not loaded.
    MetaLoadServices(const QString &mirror, const QString &scratch)
        : m_cache(scratch + QStringLiteral("/metacache"))
    {
        m_cache.registerBase(QStringLiteral("meta"), mirror);
    }

    HttpMetaCache *metacache() override { return &m_cache; }

private:
    HttpMetaCache m_cache;
};

QByteArray toBytes(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject versionEntry(const QString &uid, int component, int number)
{
    const QString version = QStringLiteral("%1.%2.%3").arg(component).arg(number / 100).arg(number % 100);
    QJsonObject entry{
        {QStringLiteral("version"), version},
        {QStringLiteral("releaseTime"),
         QDateTime::fromSecsSinceEpoch(1500000000 + qint64(number) * 3600, Qt::UTC).toString(Qt::ISODate)},
        {QStringLiteral("type"), number % 7 == 0 ? QStringLiteral("snapshot") : QStringLiteral("release")},
        {QStringLiteral("sha256"), QString::fromLatin1(QCryptographicHash::hash((uid + version).toUtf8(),
                                                                               QCryptographicHash::Sha256)
                                                           .toHex())},
    };
    if (component > 0)
        entry.insert(QStringLiteral("requires"),
                     QJsonArray{QJsonObject{{QStringLiteral("uid"), QStringLiteral("net.minecraft")},
                                            {QStringLiteral("equals"), QStringLiteral("0.%1.0").arg(number % 50)}}});
    return entry;
}

int generate(const QStringList &args)
{
    QTextStream err(stderr);
    const QString folder = args.value(1);
    bool componentsOk = true;
    bool versionsOk = true;
    const int components = args.size() > 2 ? args.at(2).toInt(&componentsOk) : defaultComponents;
    const int versions = args.size() > 3 ? args.at(3).toInt(&versionsOk) : defaultVersions;
    if (folder.isEmpty() || !componentsOk || !versionsOk || components < 1 || versions < 0) {
        err << "usage: meta-load --generate DIR [COMPONENTS VERSIONS]\n";
        return 2;
    }

    QJsonArray packages;
    for (int component = 0; component < components; ++component) {
        const QString uid = component == 0 ? QStringLiteral("net.minecraft")
                                           : QStringLiteral("org.bench.component%1").arg(component);
        QJsonArray entries;
        // The versions are dealt out evenly; the first components take the remainder.
        const int count = versions / components + (component < versions % components ? 1 : 0);
        for (int number = 0; number < count; ++number)
            entries.append(versionEntry(uid, component, number));
        const QByteArray list = toBytes({{QStringLiteral("formatVersion"), 1},
                                         {QStringLiteral("uid"), uid},
                                         {QStringLiteral("name"), QStringLiteral("Component %1").arg(component)},
                                         {QStringLiteral("versions"), entries}});
        if (auto written = FS::writeBytes(folder + QLatin1Char('/') + uid + QStringLiteral("/index.json"), list);
            !written) {
            err << written.error() << '\n';
            return 1;
        }
        packages.append(QJsonObject{
            {QStringLiteral("uid"), uid},
            {QStringLiteral("name"), QStringLiteral("Component %1").arg(component)},
            {QStringLiteral("sha256"),
             QString::fromLatin1(QCryptographicHash::hash(list, QCryptographicHash::Sha256).toHex())}});
    }
    const QByteArray index = toBytes({{QStringLiteral("formatVersion"), 1}, {QStringLiteral("packages"), packages}});
    if (auto written = FS::writeBytes(folder + QStringLiteral("/index.json"), index); !written) {
        err << written.error() << '\n';
        return 1;
    }
    QTextStream(stdout) << "generated " << components << " components with " << versions << " versions in "
                        << folder << '\n';
    return 0;
}

// Mirror files are read and parsed on worker threads, the lists side by side as a program that
// wants them all starts their loads; the loads end from the event loop. A load that wants the
// network has nothing to reach and fails.
bool runToEnd(const QList<Task::Ptr> &tasks, QTextStream &err)
{
    QEventLoop loop;
    qsizetype running = 0;
    for (const Task::Ptr &task : tasks) {
        QObject::connect(task.get(), &Task::finished, &loop, [&running, &loop] {
            if (--running == 0)
                loop.quit();
        });
        ++running;
    }
    for (const Task::Ptr &task : tasks)
        task->start();
    if (running > 0)
        loop.exec();
    for (const Task::Ptr &task : tasks) {
        if (!task->wasSuccessful()) {
            err << "Load failed: " << task->failReason() << '\n';
            return false;
        }
    }
    return true;
}

// As a refresh that downloads the same documents reads them: from their bytes, on the threads the
// mirror files are read on, and through the JSON document only when the entity's reader does not
// take them; then each is merged on this thread.
struct ReadDocument {
    QByteArray bytes;
    std::shared_ptr<Meta::BaseEntity> parsed;
    QString error;
};

ReadDocument readDocument(const QString &path, const Meta::BaseEntity::DocumentReader &reader, QThread *home)
{
    ReadDocument document;
    auto bytes = FS::readBytes(path);
    if (!bytes) {
        document.error = bytes.error();
        return document;
    }
    if (reader && (document.parsed = reader(*bytes))) {
        document.parsed->moveToHomeThread(home);
        return document;
    }
    document.bytes = std::move(*bytes);
    return document;
}

Expected<void> mergeDocument(Meta::BaseEntity &entity, const QString &path, const ReadDocument &document)
{
    if (!document.error.isEmpty())
        return Unexpected(document.error);
    if (document.parsed) {
        entity.mergeParsed(document.parsed);
        return {};
    }
    const auto object = Json::parseObjectOrError(document.bytes, path);
    if (!object)
        return Unexpected(object.error());
    return entity.loadFromJson(*object);
}

// Parses every document again and merges it into the loaded entities, each as soon as it is
// read, as the refresh's load tasks do: the fresh copy of a list is dropped once merged, not
// kept until every other document has been read too.
bool mergeAgain(const QString &mirror, Meta::Index &index, QTextStream &err)
{
    QList<std::pair<Meta::BaseEntity *, QString>> entities{{&index, mirror + QStringLiteral("/index.json")}};
    for (const auto &list : index.lists())
        entities.append({list.get(), mirror + QLatin1Char('/') + list->mirrorFileName()});
    QThread *home = QThread::currentThread();
    QEventLoop loop;
    qsizetype waiting = entities.size();
    QString failure;
    for (const auto &[entity, path] : std::as_const(entities)) {
        Meta::BaseEntityLoadTask::readingPool().start([&loop, &waiting, &failure, home, entity, path] {
            auto document = std::make_shared<ReadDocument>(readDocument(path, entity->documentReader(), home));
            QMetaObject::invokeMethod(&loop, [&loop, &waiting, &failure, entity, path, document] {
                if (auto merged = mergeDocument(*entity, path, *document); !merged && failure.isEmpty())
                    failure = merged.error();
                if (--waiting == 0)
                    loop.quit();
            });
        });
    }
    if (waiting > 0)
        loop.exec();
    if (!failure.isEmpty()) {
        err << "Merge failed: " << failure << '\n';
        return false;
    }
    return true;
}

} // namespace

int metaLoadBench(const QStringList &args)
{
    if (args.value(0) == QLatin1String("--generate"))
        return generate(args);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "usage: meta-load DIR | --generate DIR [COMPONENTS VERSIONS]\n";
        return 2;
    }
    // Every load task logs its start and end; thousands of lines would time the terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("launcher.task*.debug=false"));
    const QString mirror = QDir(args.first()).absolutePath();
    if (!QFileInfo::exists(mirror + QStringLiteral("/index.json"))) {
        err << mirror << " holds no index.json\n";
        return 1;
    }
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        err << "Cannot create a temporary folder: " << scratch.errorString() << '\n';
        return 1;
    }
    MetaLoadServices services(mirror, scratch.path());
    AppServices::install(&services);

    QElapsedTimer timer;
    timer.start();
    Meta::Index index;
    bool ok = runToEnd({index.makeLoadTask(Meta::NetworkMode::Offline)}, err);
    QList<Task::Ptr> listLoads;
    for (const auto &list : index.lists())
        listLoads.append(list->makeLoadTask(Meta::NetworkMode::Offline));
    ok = ok && runToEnd(listLoads, err);
    qsizetype versions = 0;
    for (const auto &list : index.lists())
        versions += list->versionCount();
    const qint64 loadMs = timer.restart();
    ok = ok && mergeAgain(mirror, index, err);
    const qint64 mergeMs = timer.elapsed();
    AppServices::install(nullptr);
    if (!ok)
        return 1;
    out << index.rowCount() << " lists with " << versions << " versions loaded in " << loadMs
        << " ms, merged again in " << mergeMs << " ms\n";
    return 0;
}
