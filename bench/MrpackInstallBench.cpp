#include "bench/BenchServices.h"
#include "bench/ProcStatus.h"

#include "core/archive/ArchiveOperations.h"
#include "core/settings/INISettingsObject.h"
#include "modplatform/modrinth/ModrinthCreationTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTextStream>

// Installs a Modrinth pack (".mrpack") into a fresh folder the way an import does: unpacks the
// archive, then the installer reads the index, puts the overrides in place and downloads every
// file with its SHA-512 check, at most six at once, the files durable before it ends. No game
// files are fetched. Timed as a whole process against bench/mrpack_reference.py, which does the
// same with curl, sha512sum and unzip; bench/mrpack_reference.py --generate makes the pack and
// the files for the loopback server of bench/serve.sh. The mods' records are asked of the API
// base given (a loopback stand-in answering "{}": no mod known), as the installer does last.

namespace {

class MrpackServices : public BenchServices {
public:
    MrpackServices(const QString &settingsFile, const QString &apiBase) : m_settings(settingsFile)
    {
        m_platforms = BuildInfo::current().platformServices();
        if (!apiBase.isEmpty())
            m_platforms.modrinthApiBase = apiBase;
        m_settings.registerSettingKey(QStringLiteral("NumberOfConcurrentDownloads"), 6);
        m_settings.registerSettingKey(QStringLiteral("DownloadGameFilesDuringInstanceCreation"), false);
    }

    SettingsObject *globalSettings() override { return &m_settings; }
    QNetworkAccessManager *network() override { return &m_network; }
    QString userAgent() const override { return BuildInfo::current().userAgent; }
    PlatformServices platformServices() const override { return m_platforms; }

private:
    PlatformServices m_platforms;
    INISettingsObject m_settings;
    QNetworkAccessManager m_network;
};

} // namespace

int mrpackInstallBench(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() < 2 || args.size() > 3) {
        err << "usage: veltrane_bench mrpack-install PACK DIR [API]  (DIR: a new folder; API: the Modrinth API "
               "base the mods' records are asked of, a loopback stand-in)\n";
        return 2;
    }
    const QString folder = QFileInfo(args[1]).absoluteFilePath();
    if (QFileInfo::exists(folder) && !QDir(folder).isEmpty()) {
        err << folder << " is not empty\n";
        return 2;
    }
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    QTemporaryDir scratch;
    MrpackServices services(scratch.filePath(QStringLiteral("settings.cfg")), args.value(2));
    AppServices::install(&services);

    QElapsedTimer timer;
    timer.start();
    const auto extracted = ZLRZip::extractWholeArchive(args[0], folder);
    if (!extracted) {
        err << extracted.error() << '\n';
        AppServices::install(nullptr);
        return 1;
    }
    auto task = makeShared<ModrinthCreationTask>(folder, true, services.globalSettings(), nullptr, QString(), QString());
    task->setBaseName(QStringLiteral("Bench pack"));
    task->setIconKey(QStringLiteral("default"));
    QObject::connect(task.get(), &Task::finished, qApp, &QCoreApplication::quit);
    task->start();
    if (task->isRunning())
        QCoreApplication::exec();

    const bool good = task->wasSuccessful();
    out << "pack installed in " << timer.elapsed() << " ms, " << (good ? QStringLiteral("all good") : task->failReason())
        << '\n';
    // The peak is the whole process's; what is resident now tells the heap (anonymous) from the
    // program's and libraries' mapped pages (file).
    out << "peak " << ProcStatus::kiB("VmHWM") << " KiB; now anonymous " << ProcStatus::kiB("RssAnon") << " KiB, file "
        << ProcStatus::kiB("RssFile") << " KiB\n";
    AppServices::install(nullptr);
    return good ? 0 : 1;
}
