#include "bench/BenchServices.h"

#include "core/archive/ArchiveOperations.h"
#include "core/settings/INISettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/modindex/Hashing.h"
#include "minecraft/modindex/Packwiz.h"
#include "modplatform/modrinth/ModrinthPackExportTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTextStream>

// Exports an instance folder as a Modrinth pack the way the export dialog does: every mod jar
// with a record on the platform's file host becomes a download entry with both digests, read
// once. Only the export runs here; the job's reference, "sha1sum" and "sha512sum" of the same
// jars, is timed by the caller as a process of its own. A jar without a usable record is looked
// up by its SHA-512 at the API base given (a loopback stand-in such as one answering "{}": no
// match, the jar becomes an override); without one, no request leaves the process.
// Make the instance with: veltrane_bench mods --generate 300 DIR/minecraft/mods, then
// mrpack-export --prepare DIR writes the records.

namespace {

class ExportServices : public BenchServices {
public:
    ExportServices(const QString &settingsFile, const QString &apiBase) : m_settings(settingsFile)
    {
        m_settings.registerSettingKey(QStringLiteral("NumberOfConcurrentTasks"), 10);
        for (const char *id : {"ShowGameTime", "RecordGameTime"})
            m_settings.registerSettingKey(QString::fromLatin1(id), true);
        m_settings.registerSettingKey(QStringLiteral("ShowGameTimeWithoutDays"), false);
        m_settings.registerSettingKey(QStringLiteral("MaxMemAlloc"), 4096);
        m_platforms = BuildInfo::current().platformServices();
        m_platforms.modrinthApiBase = apiBase;
        if (!apiBase.isEmpty())
            m_network = std::make_unique<QNetworkAccessManager>();
    }

    SettingsObject *globalSettings() override { return &m_settings; }
    QNetworkAccessManager *network() override { return m_network.get(); }
    QString userAgent() const override { return BuildInfo::current().userAgent; }
    PlatformServices platformServices() const override { return m_platforms; }

private:
    INISettingsObject m_settings;
    PlatformServices m_platforms;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

// A Modrinth record on the platform's file host, with the jar's real SHA-512, for every jar
// whose record is missing or unreadable.
int writeRecords(const QString &mods)
{
    const QDir index(mods + QStringLiteral("/.index"));
    const auto jars = QDir(mods).entryList({QStringLiteral("*.jar")}, QDir::Files, QDir::Name);
    int written = 0;
    for (const QString &jar : jars) {
        Packwiz::V1::Mod record;
        record.slug = QFileInfo(jar).completeBaseName();
        if (QFileInfo::exists(index.filePath(Packwiz::V1::indexFileName(record.slug))) &&
            Packwiz::V1::loadMetadata(index, record.slug).isValid())
            continue;
        QFile file(QDir(mods).filePath(jar));
        record.hash = Hashing::hash(&file, Hashing::Algorithm::Sha512);
        if (record.hash.isEmpty())
            continue;
        record.name = record.slug;
        record.filename = jar;
        record.mode = QStringLiteral("url");
        record.url = QStringLiteral("https://%1/data/%2/%3").arg(BuildInfo::current().modrinthCdnHost, record.slug, jar);
        record.hashFormat = QStringLiteral("sha512");
        record.projectId = record.slug;
        record.fileId = record.slug;
        if (Packwiz::V1::storeMetadata(index, record))
            ++written;
    }
    return written;
}

// What the written pack's index lists: entries, and of them those with both digests.
struct IndexCount {
    int files = 0;
    int withBothDigests = 0;
};

Expected<IndexCount> countIndex(const QString &pack, const QString &scratch)
{
    const QString indexFile = scratch + QStringLiteral("/modrinth.index.json");
    if (auto extracted = ZLRZip::extractOneFile(pack, QStringLiteral("modrinth.index.json"), indexFile); !extracted)
        return Unexpected(extracted.error());
    QFile file(indexFile);
    if (!file.open(QIODevice::ReadOnly))
        return Unexpected(QStringLiteral("Cannot open %1: %2").arg(indexFile, file.errorString()));
    IndexCount count;
    const QJsonArray files = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("files")).toArray();
    for (const QJsonValue &entry : files) {
        const QJsonObject hashes = entry.toObject().value(QStringLiteral("hashes")).toObject();
        ++count.files;
        if (hashes.value(QStringLiteral("sha1")).toString().size() == 40 &&
            hashes.value(QStringLiteral("sha512")).toString().size() == 128)
            ++count.withBothDigests;
    }
    return count;
}

} // namespace

int mrpackExportBench(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const bool preparing = args.value(0) == QLatin1String("--prepare");
    if (preparing ? args.size() != 2 : (args.isEmpty() || args.size() > 2)) {
        err << "usage: veltrane_bench mrpack-export DIR [API] | --prepare DIR  (DIR: an instance folder with "
               "minecraft/mods; prepare first: a record for every jar; API: the Modrinth API base jars without a "
               "record are looked up at, a loopback stand-in)\n";
        return 2;
    }
    const QString root = QFileInfo(args.value(preparing ? 1 : 0)).absoluteFilePath();
    const QString game = root + QStringLiteral("/minecraft");
    if (!QFileInfo(game + QStringLiteral("/mods")).isDir()) {
        err << game << "/mods is not a folder\n";
        return 2;
    }
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    QTemporaryDir scratch;
    ExportServices services(scratch.filePath(QStringLiteral("settings.cfg")), preparing ? QString() : args.value(1));
    AppServices::install(&services);
    if (preparing) {
        out << writeRecords(game + QStringLiteral("/mods")) << " records written\n";
        QFile config(root + QStringLiteral("/instance.cfg"));
        if (!config.exists() && config.open(QIODevice::WriteOnly))
            config.write("[General]\nname=Bench\n");
        AppServices::install(nullptr);
        return 0;
    }

    int result = 0;
    {
        MinecraftInstance instance(services.globalSettings(),
                                   std::make_unique<INISettingsObject>(root + QStringLiteral("/instance.cfg")), root);
        const QString output = scratch.filePath(QStringLiteral("export.mrpack"));
        QElapsedTimer timer;
        timer.start();
        ModrinthPackExportTask task(QStringLiteral("Bench"), QStringLiteral("1.0.0"), QString(), true, &instance, output,
                                    [](const QFileInfo &file) { return file.fileName().endsWith(QLatin1String(".pw.toml")); });
        QObject::connect(&task, &Task::finished, qApp, &QCoreApplication::quit);
        task.start();
        if (task.isRunning())
            QCoreApplication::exec();
        const qint64 exportMs = timer.elapsed();
        // A failed export has no figure to give.
        if (!task.wasSuccessful()) {
            err << "export failed: " << task.failReason() << '\n';
            result = 1;
        } else if (const auto count = countIndex(output, scratch.path()); !count) {
            err << "exported pack unreadable: " << count.error() << '\n';
            result = 1;
        } else {
            out << "mrpack export " << exportMs << " ms, " << QFileInfo(output).size() << " bytes; index lists "
                << count->files << " files, " << count->withBothDigests << " with SHA-1 and SHA-512\n";
        }
    }
    AppServices::install(nullptr);
    return result;
}
