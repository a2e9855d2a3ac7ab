#include "bench/BenchServices.h"

#include "core/settings/INISettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/modindex/Packwiz.h"
#include "modplatform/modrinth/ModrinthPackExportTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

// Exports an instance folder as a Modrinth pack the way the export dialog does, every mod
// resolved from its record (no network), and times it against the job's own work done by the
// standard tools: "sha1sum" and "sha512sum" of the same jars, one after the other.
// Make the instance with: veltrane_bench mods --generate 300 DIR/minecraft/mods; the records
// are written on the first run.

namespace {

class ExportServices : public BenchServices {
public:
    explicit ExportServices(const QString &settingsFile) : m_settings(settingsFile)
    {
        m_settings.registerSettingKey(QStringLiteral("NumberOfConcurrentTasks"), 10);
        for (const char *id : {"ShowGameTime", "RecordGameTime"})
            m_settings.registerSettingKey(QString::fromLatin1(id), true);
        m_settings.registerSettingKey(QStringLiteral("ShowGameTimeWithoutDays"), false);
        m_settings.registerSettingKey(QStringLiteral("MaxMemAlloc"), 4096);
    }

    SettingsObject *globalSettings() override { return &m_settings; }

private:
    INISettingsObject m_settings;
};

// A Modrinth record on the platform's file host for every jar that has none.
int writeRecords(const QString &mods)
{
    const QDir index(mods + QStringLiteral("/.index"));
    const auto jars = QDir(mods).entryList({QStringLiteral("*.jar")}, QDir::Files, QDir::Name);
    int written = 0;
    for (const QString &jar : jars) {
        Packwiz::V1::Mod record;
        record.slug = QFileInfo(jar).completeBaseName();
        if (QFileInfo::exists(index.filePath(record.slug + QStringLiteral(".pw.toml"))))
            continue;
        record.name = record.slug;
        record.filename = jar;
        record.mode = QStringLiteral("url");
        record.url = QStringLiteral("https://%1/data/%2/%3").arg(BuildInfo::current().modrinthCdnHost, record.slug, jar);
        record.hashFormat = QStringLiteral("sha512");
        record.hash = QStringLiteral("00");
        record.projectId = record.slug;
        record.fileId = record.slug;
        if (Packwiz::V1::storeMetadata(index, record))
            ++written;
    }
    return written;
}

} // namespace

int mrpackExportBench(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "usage: veltrane_bench mrpack-export DIR  (DIR: an instance folder with minecraft/mods)\n";
        return 2;
    }
    const QString root = QFileInfo(args.first()).absoluteFilePath();
    const QString game = root + QStringLiteral("/minecraft");
    if (!QFileInfo(game + QStringLiteral("/mods")).isDir()) {
        err << game << "/mods is not a folder\n";
        return 2;
    }
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    QTemporaryDir scratch;
    ExportServices services(scratch.filePath(QStringLiteral("settings.cfg")));
    AppServices::install(&services);
    if (const int records = writeRecords(game + QStringLiteral("/mods")); records > 0)
        out << records << " records written\n";
    if (!QFileInfo::exists(root + QStringLiteral("/instance.cfg"))) {
        QFile config(root + QStringLiteral("/instance.cfg"));
        if (config.open(QIODevice::WriteOnly))
            config.write("[General]\nname=Bench\n");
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
        if (!task.wasSuccessful()) {
            err << "export failed: " << task.failReason() << '\n';
            result = 1;
        }

        const QStringList jars = QDir(game + QStringLiteral("/mods")).entryList({QStringLiteral("*.jar")}, QDir::Files);
        const auto digestTime = [&game, &jars](const QString &tool) -> qint64 {
            QElapsedTimer digest;
            digest.start();
            QProcess process;
            process.setWorkingDirectory(game + QStringLiteral("/mods"));
            process.setStandardOutputFile(QProcess::nullDevice());
            process.start(tool, jars);
            return process.waitForFinished(-1) && process.exitCode() == 0 ? digest.elapsed() : -1;
        };
        const qint64 sha1Ms = digestTime(QStringLiteral("sha1sum"));
        const qint64 sha512Ms = digestTime(QStringLiteral("sha512sum"));
        out << "mrpack export " << exportMs << " ms (" << QFileInfo(output).size() << " bytes); sha1sum + sha512sum of "
            << jars.size() << " jars ";
        if (sha1Ms < 0 || sha512Ms < 0) {
            out << "failed";
            result = 1;
        } else {
            out << sha1Ms << " + " << sha512Ms << " ms";
            if (sha1Ms + sha512Ms > 0)
                out << "; ratio " << QString::number(double(exportMs) / double(sha1Ms + sha512Ms), 'f', 2);
        }
        out << '\n';
    }
    AppServices::install(nullptr);
    return result;
}
