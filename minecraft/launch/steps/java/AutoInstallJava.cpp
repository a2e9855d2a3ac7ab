/*
 * Finds a Java that suits the game and stores its path in the instance's settings. With downloads
 * switched off it picks among the installed ones; otherwise it reuses the runtime in its own
 * folder or goes through the compatible major versions until one offers a matching download. The
 * waiting stages are chained by waitFor(), which follows one task at a time and runs a
 * continuation at its end. Finding no match ends in success with a warning, whereas a failed list
 * load, a failed download or an unknown download type fails the step.
 */
#include "minecraft/launch/steps/java/AutoInstallJava.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/settings/SettingsObject.h"
#include "java/JavaCommon.h"
#include "java/JavaInstall.h"
#include "java/JavaInstallList.h"
#include "java/download/ArchiveDownloadTask.h"
#include "java/download/ManifestDownloadTask.h"
#include "java/download/Metadata.h"
#include "meta/Index.h"
#include "meta/VersionList.h"
#include "meta/versionfile/LaunchProfile.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/launch/LaunchTask.h"
#include "platform/JavaPlatform.h"

#include <QFileInfo>
#include <QSysInfo>

namespace {

const QString javaPackage = QStringLiteral("net.minecraft.java");

// Null when the services are absent; callers treat that as having no installations.
JavaInstallList *javaInstallList()
{
    AppServices *services = AppServices::instance();
    return services ? services->javaInstallList() : nullptr;
}

QString javaFolder()
{
    AppServices *services = AppServices::instance();
    return services ? services->javaInstallDir() : QString();
}

} // namespace

// The profile is handed over as a function and asked for when the step runs, not when it is made.
AutoInstallJava::AutoInstallJava(LaunchTask *parent, ProfileSource profile)
    : LaunchStep(parent), m_profileSource(std::move(profile))
{
}

// The detection and the metadata loads belong to their lists and may have other waiters; only
// a download is the step's own to stop.
AutoInstallJava::~AutoInstallJava()
{
    if (!m_current)
        return;
    // Disconnecting comes before the abort, so that the task's end cannot call back into a step
    // being destroyed.
    disconnect(m_current.get(), nullptr, this, nullptr);
    if (m_currentIsDownload && m_current->isRunning())
        m_current->abort();
}

bool AutoInstallJava::isAbortable() const
{
    return m_current && m_current->isAbortable();
}

bool AutoInstallJava::abort()
{
    if (!m_current || !m_current->isAbortable())
        return LaunchStep::abort();
    // The task's end may already have ended the step before its abort returns.
    const bool aborted = m_current->abort();
    if (aborted && isRunning())
        emitAborted();
    return aborted;
}

void AutoInstallJava::executeTask()
{
    m_profile = m_profileSource ? m_profileSource() : nullptr;
    // A step that is run again starts over with the first compatible major version.
    m_nextMajor = 0;
    if (!AppServices::boolSetting(QStringLiteral("AutomaticJavaSwitch"))) {
        emitSucceeded();
        return;
    }
    // The user's choice, or an earlier one of this step, stands while its Java is there.
    SettingsObject *settings = instanceSettings();
    // Both conditions are needed: an override whose file has disappeared falls through to a new
    // search.
    if (settings && settings->value(QStringLiteral("OverrideJavaLocation")).toBool() &&
        QFileInfo::exists(settings->value(QStringLiteral("JavaPath")).toString())) {
        emitSucceeded();
        return;
    }

    if (!AppServices::boolSetting(QStringLiteral("AutomaticJavaDownload"))) {
        JavaInstallList *installs = javaInstallList();
        // A detection that ended at once leaves no task to wait for.
        const Task::Ptr detection = installs ? installs->createLoadTask(false) : Task::Ptr();
        if (!detection || detection->isFinished()) {
            pickInstalledJava();
            return;
        }
        requestProgressReporting();
        // The outcome of the detection is not looked at; after a failure the list is searched as
        // it stands.
        waitFor(detection, [this](const Task &) { pickInstalledJava(); });
        return;
    }

    // This also covers a missing profile, for which compatibleName() is empty.
    if (compatibleName().isEmpty()) {
        emit logLine(tr("Your meta information is out of date or doesn't have the information necessary to "
                        "determine what installation of Java should be used. Using the default Java path."),
                     MessageLevel::Warning);
        emitSucceeded();
        return;
    }
    const auto folder = Java::Metadata::runtimeFolder(javaFolder(), compatibleName());
    if (!folder) {
        // The name comes from the metadata; one that is no folder name gets no folder.
        emit logLine(tr("%1. Using the default Java path.").arg(folder.error()), MessageLevel::Warning);
        emitSucceeded();
        return;
    }
    // Set before the first runtimeJava() call, which builds its path from it; the download later
    // writes to the same folder.
    m_runtimeFolder = *folder;
    // A runtime already in place is used without loading metadata.
    if (const QString java = runtimeJava(); QFileInfo::exists(java)) {
        useJava(java);
        return;
    }

    Meta::Index *index = AppServices::metaIndexInUse();
    if (!index) {
        emit logLine(tr("No compatible version of Java was found. Using the default one."), MessageLevel::Warning);
        emitSucceeded();
        return;
    }
    requestProgressReporting();
    // tryNextMajor() asks the list which versions it has, so the list must be loaded first.
    // Without it no major can be tried, hence the failure here.
    waitFor(index->versionList(javaPackage)->createLoadTask(false), [this](const Task &load) {
        if (load.wasSuccessful())
            tryNextMajor();
        else
            emitFailed(load.failReason());
    });
}

// The first installation, in the list's order, whose major version the game supports.
void AutoInstallJava::pickInstalledJava()
{
    JavaInstallList *installs = javaInstallList();
    const QList<qint32> majors = compatibleMajors();
    // A missing list skips the loop and ends in the warning below, as does an empty list of
    // majors.
    for (int row = 0; installs && row < installs->versionCount(); ++row) {
        const auto install = std::dynamic_pointer_cast<JavaInstall>(installs->versionAt(row));
        if (!install || !majors.contains(install->version.major))
            continue;
        // A 32-bit Java is only mentioned in the log; it is still chosen.
        if (!install->is64Bit)
            emit logLine(tr("The automatic Java mechanism detected a 32-bit installation of Java."),
                         MessageLevel::Launcher);
        useJava(install->path);
        return;
    }
    emit logLine(tr("No compatible Java version was found. Using the default one."), MessageLevel::Warning);
    emitSucceeded();
}

void AutoInstallJava::useJava(const QString &path)
{
    // The first two values are what executeTask() checks at the next launch, which then ends early
    // while this file exists.
    if (SettingsObject *settings = instanceSettings()) {
        settings->setValue(QStringLiteral("OverrideJavaLocation"), true);
        settings->setValue(QStringLiteral("JavaPath"), path);
        settings->setValue(QStringLiteral("AutomaticJava"), true);
    }
    emit logLine(tr("Compatible Java found at: %1.").arg(path), MessageLevel::Launcher);
    emitSucceeded();
}

void AutoInstallJava::useDownloadedJava()
{
    const QString path = runtimeJava();
    // A successful download does not prove that the executable lies at the expected path, so it is
    // looked for again.
    if (QFileInfo::exists(path)) {
        useJava(path);
        return;
    }
    emit logLine(tr("No compatible Java version was found (the binary file does not exist). Using the default one."),
                 MessageLevel::Warning);
    emitSucceeded();
}

void AutoInstallJava::tryNextMajor()
{
    if (!isRunning())
        return;
    const QList<qint32> majors = compatibleMajors();
    Meta::Index *index = AppServices::metaIndexInUse();
    // With majors 17 and 21, the first call tries "java17" and the second "java21"; the third
    // finds the index at 2, the list's size, and gives up with a warning.
    if (m_nextMajor >= majors.size() || !index) {
        emit logLine(tr("No versions of Java were found for your operating system: %1-%2")
                         .arg(JavaPlatform::systemName(), QSysInfo::currentCpuArchitecture()),
                     MessageLevel::Warning);
        emit logLine(tr("No compatible version of Java was found. Using the default one."), MessageLevel::Warning);
        emitSucceeded();
        return;
    }
    // The index moves on before the attempt, so whichever way this major fails, the next call
    // takes the following one and the recursion comes to an end.
    const QString versionId = QStringLiteral("java%1").arg(majors.at(m_nextMajor++));
    const Meta::VersionList::Ptr list = index->versionList(javaPackage);
    // The list is loaded: a major it does not offer is passed over without asking the service,
    // and without adding an empty version to the list.
    if (!list->hasVersion(versionId)) {
        tryNextMajor();
        return;
    }
    const Meta::Version::Ptr version = list->version(versionId);
    if (version->isLoaded() && version->loadedAndCurrent()) {
        downloadRuntime(version);
        return;
    }
    // A version that cannot be loaded costs only this major, unlike the failed list load, which
    // ends the step.
    waitFor(index->startVersionLoad(javaPackage, versionId, Meta::NetworkMode::Online),
            [this, version](const Task &load) {
                if (load.wasSuccessful())
                    downloadRuntime(version);
                else
                    tryNextMajor();
            });
}

void AutoInstallJava::downloadRuntime(const Meta::Version::Ptr &version)
{
    // Missing data becomes an empty list and unreadable data is logged; both find no runtime below
    // and lead to the next major.
    const auto runtimes = version->data() ? Java::Metadata::fromJsonList(version->data()->runtimes)
                                          : Expected<QList<Java::Metadata::Ptr>>(QList<Java::Metadata::Ptr>());
    if (!runtimes)
        emit logLine(tr("The Java runtimes of %1 cannot be read: %2").arg(version->versionId(), runtimes.error()),
                     MessageLevel::Warning);
    const QString platform = JavaCommon::javaRuntimePlatformName();
    const QString runtimeName = compatibleName();
    Java::Metadata::Ptr runtime;
    for (const auto &candidate : runtimes ? *runtimes : QList<Java::Metadata::Ptr>()) {
        // The name has to match as well as the platform, because the runtime folder was derived
        // from that same name. The first match wins.
        if (candidate->runtimeOS == platform && candidate->name == runtimeName) {
            runtime = candidate;
            break;
        }
    }
    if (!runtime) {
        tryNextMajor();
        return;
    }

    Task::Ptr download;
    switch (runtime->downloadType) {
    case Java::DownloadType::Manifest:
        download = makeShared<Java::ManifestDownloadTask>(QUrl(runtime->url), m_runtimeFolder,
                                                          runtime->checksumType, runtime->checksumHash);
        break;
    case Java::DownloadType::Archive:
        download = makeShared<Java::ArchiveDownloadTask>(QUrl(runtime->url), m_runtimeFolder,
                                                         runtime->checksumType, runtime->checksumHash);
        break;
    // An unknown type fails the step at once; no further major is tried.
    case Java::DownloadType::Unknown:
        emitFailed(tr("Could not determine Java download type!"));
        return;
    }
    // A download that ends in any other way leaves the runtime folder as it was: it assembles
    // the runtime beside it and removes that itself.
    waitFor(download, [this](const Task &ended) {
        // An aborted download is not successful either, so it is told apart from a failure to end
        // the step as aborted.
        if (ended.wasSuccessful())
            useDownloadedJava();
        else if (ended.runState() == Task::RunState::Aborted)
            emitAborted();
        else
            emitFailed(ended.failReason());
    }, true);
}

// Makes the task the current one and runs the continuation when it ends. A continuation must
// finish reading its task before it starts the next stage, since replacing m_current may drop the
// last reference to it. The download flag lets the destructor know whether it may abort the task.
void AutoInstallJava::waitFor(const Task::Ptr &task, std::function<void(const Task &ended)> then, bool isDownload)
{
    // The previous task's end must no longer reach this step, or an old continuation could run
    // beside the new one.
    if (m_current)
        disconnect(m_current.get(), nullptr, this, nullptr);
    m_current = task;
    m_currentIsDownload = isDownload;
    mirrorTask(task.get());
    Task *waited = task.get();
    // The connection is made before the start, so an end inside start() is not missed. If the step
    // has already ended, for example by an abort, the continuation is skipped.
    connect(waited, &Task::finished, this, [this, waited, then = std::move(then)] {
        if (isRunning())
            then(*waited);
    });
    // A load from a shared list may already be running for someone else; then the step only joins
    // the wait.
    if (!task->isRunning())
        task->start();
}

void AutoInstallJava::requestProgressReporting()
{
    if (m_progressRequested)
        return;
    // The flag is never reset, so a step object asks the launch at most once.
    m_progressRequested = true;
    emit progressReportingRequest();
}

QList<qint32> AutoInstallJava::compatibleMajors() const
{
    // Without a profile there are no majors, so no installed Java matches and the default one
    // stays.
    return m_profile ? m_profile->compatibleJavaMajors() : QList<qint32>();
}

QString AutoInstallJava::compatibleName() const
{
    return m_profile ? m_profile->compatibleJavaName() : QString();
}

SettingsObject *AutoInstallJava::instanceSettings() const
{
    // Null when either the instance or its settings are absent; both callers test for it.
    BaseInstance *game = instance();
    return game ? game->settingsObject() : nullptr;
}

QString AutoInstallJava::runtimeJava() const
{
    // Valid only after executeTask() has set the runtime folder; the result is the platform's Java
    // binary in its "bin" folder.
    return FS::joinPaths(m_runtimeFolder, QStringLiteral("bin/") + JavaPlatform::binaryName());
}
