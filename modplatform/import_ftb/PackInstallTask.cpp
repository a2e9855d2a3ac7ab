/*
 * Turns one FTB app instance into a staged Minecraft instance in two stages joined by a future
 * watcher. executeTask checks the source folder and starts copyFolder on a pool thread; the
 * watcher then calls copySettings, which writes settings and components and starts the game-file
 * download. The worker reports only through the Expected value in the future, so it touches no
 * member of the task.
 */
#include "modplatform/import_ftb/PackInstallTask.h"

#include "core/files/FileCopy.h"
#include "core/files/FileSystem.h"
#include "core/settings/INISettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/ModLoaderComponents.h"
#include "minecraft/profile/PackProfile.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent>

namespace FTBImportAPP {

namespace {

// The names of a few files that failed, for the message: enough to look for the cause.
QString someOf(const QStringList &paths)
{
    constexpr qsizetype shown = 5;
    QString text = paths.mid(0, shown).join(QStringLiteral(", "));
    // Seven failed paths give the first five and then ", ..."; five or fewer are all named,
    // without dots.
    if (paths.size() > shown)
        text += QStringLiteral(", ...");
    return text;
}

Expected<void> copyFolder(const QString &source, const QString &target)
{
    FS::copy copy(source, target);
    if (copy.run(false))
        return {};
    // A copy can fail without naming a file, so the list of files is added only when there is one.
    if (copy.failedPaths().isEmpty())
        return Unexpected(PackInstallTask::tr("Could not copy the FTB app instance %1 to %2").arg(source, target));
    return Unexpected(PackInstallTask::tr("Could not copy the FTB app instance %1 to %2; these files failed: %3")
                          .arg(source, target, someOf(copy.failedPaths())));
}

} // namespace

PackInstallTask::PackInstallTask(const Modpack &pack) : m_pack(pack)
{
    // A cancelled future sends canceled and finished, so copySettings has to check for
    // cancellation itself.
    connect(&m_copyWatcher, &QFutureWatcher<Expected<void>>::finished, this, &PackInstallTask::copySettings);
    connect(&m_copyWatcher, &QFutureWatcher<Expected<void>>::canceled, this, &PackInstallTask::emitAborted);
}

PackInstallTask::~PackInstallTask()
{
    // Called in the destructor body, while m_instance, which the download was given, still exists.
    dropGameFilesDownload();
    if (m_copyFuture.isRunning())
        m_copyFuture.waitForFinished();
}

void PackInstallTask::executeTask()
{
    setStatus(tr("Copying files..."));
    setAbortable(false);
    setProgress(1, 2);
    // An instance without the app's files would look imported and hold nothing.
    if (m_pack.path.isEmpty() || !QFileInfo(m_pack.path).isDir()) {
        emitFailed(tr("Cannot import the FTB app instance %1: its folder %2 does not exist").arg(m_pack.name, m_pack.path));
        return;
    }
    // Made absolute before it goes to the worker, so a change of the working directory cannot
    // redirect the copy.
    const QString target = FS::joinPaths(QDir(stagingPath()).absolutePath(), QStringLiteral("minecraft"));
    m_copyFuture = QtConcurrent::run(&copyFolder, m_pack.path, target);
    m_copyWatcher.setFuture(m_copyFuture);
}

void PackInstallTask::copySettings()
{
    // emitAborted answers for this case, and a cancelled future may hold no result to read.
    if (m_copyFuture.isCanceled())
        return;
    if (const auto copied = m_copyFuture.result(); !copied) {
        emitFailed(copied.error());
        return;
    }
    setStatus(tr("Copying settings..."));
    setProgress(2, 2);

    auto settings = std::make_unique<INISettingsObject>(FS::joinPaths(stagingPath(), QStringLiteral("instance.cfg")));
    m_instance = std::make_unique<MinecraftInstance>(globalSettings(), std::move(settings), stagingPath());
    SettingsObject *instanceSettings = m_instance->settingsObject();
    // One write of the settings file for all that follows.
    instanceSettings->suspendSave();
    instanceSettings->setValue(QStringLiteral("InstanceType"), QStringLiteral("OneSix"));
    // The record's figure is divided by 1000: 90000 is stored as 90.
    instanceSettings->setValue(QStringLiteral("totalTimePlayed"), m_pack.totalPlayTime / 1000);
    // The app's instance file comes from outside this program: like every imported settings
    // file it chooses no Java arguments, which may run code ("-XX:OnOutOfMemoryError=...").
    if (m_pack.jvmArgs.isValid() && !m_pack.jvmArgs.toString().isEmpty())
        qInfo() << "The imported FTB app instance" << m_pack.name << "does not keep its Java arguments";

    PackProfile *components = m_instance->packProfile();
    components->markBuiltFromScratch();
    components->assignComponentVersion(QStringLiteral("net.minecraft"), m_pack.mcVersion, true);
    if (m_pack.loaderType) {
        // A loader without a known uid adds no component; the import goes on with Minecraft alone.
        if (const QString uid = ModLoaderComponents::packLoaderUid(*m_pack.loaderType); !uid.isEmpty())
            components->assignComponentVersion(uid, m_pack.loaderVersion, true);
    }
    // Flushed here so that a write error ends the import before the download starts. Saving is
    // resumed on this way out as well as at the end.
    if (!components->flushPendingSave()) {
        instanceSettings->resumeSave();
        emitFailed(tr("Could not write the component list of the new instance in %1").arg(stagingPath()));
        return;
    }

    m_instance->assignName(composedName());
    // Only the default key is replaced; an icon chosen earlier is kept.
    if (iconKey() == QLatin1String("default"))
        setIconKey(QStringLiteral("ftb_logo"));
    m_instance->assignIcon(iconKey());
    instanceSettings->resumeSave();
    runGameFilesDownload(m_instance.get());
}

} // namespace FTBImportAPP
