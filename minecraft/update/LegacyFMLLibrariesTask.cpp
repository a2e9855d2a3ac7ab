/*
 * Finds out which FML files the instance's "lib" folder lacks, fetches them into the shared cache
 * and copies them from there. executeTask fills m_libsToProcess and starts the job;
 * fmllibsFinished walks the same list once the job has succeeded. The task succeeds at once when
 * the profile lacks the "legacyFML" trait, the table does not list the game version, the Forge
 * component is absent or no file is missing.
 */
#include "minecraft/update/LegacyFMLLibrariesTask.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "core/files/FileSystem.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/PackProfile.h"
#include "net/ChecksumValidator.h"
#include "net/cache/HttpMetaCache.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace {

// The download and the copy look up entries in the same cache section, which is how the copy finds
// what was fetched.
const QString fmlBase = QStringLiteral("fmllibs");

} // namespace

LegacyFMLLibrariesTask::LegacyFMLLibrariesTask(MinecraftInstance *instance, const Table &table)
    : m_instance(instance), m_table(table)
{
}

LegacyFMLLibrariesTask::~LegacyFMLLibrariesTask() = default;

// The instance must be alive; both callers test it first.
QString LegacyFMLLibrariesTask::libFolder() const
{
    return FS::joinPaths(m_instance->gameFolder(), QStringLiteral("lib"));
}

void LegacyFMLLibrariesTask::executeTask()
{
    if (!m_instance) {
        emitFailed(tr("The instance is gone."));
        return;
    }
    PackProfile *packProfile = m_instance->packProfile();
    if (!packProfile->launchProfile()->hasTrait(QStringLiteral("legacyFML"))) {
        emitSucceeded();
        return;
    }
    const auto entry = m_table.constFind(packProfile->versionOfComponent(QStringLiteral("net.minecraft")));
    if (entry == m_table.constEnd()) {
        emitSucceeded();
        return;
    }
    setStatus(tr("Checking for FML libraries..."));
    if (!packProfile->findComponent(QStringLiteral("net.minecraftforge"))) {
        emitSucceeded();
        return;
    }
    const QString folder = libFolder();
    for (const FmlLibrary &library : *entry) {
        // A file counts as there by its name alone and its content is not read, so what already
        // lies in "lib" is left untouched.
        if (!QFileInfo::exists(FS::joinPaths(folder, library.fileName)))
            m_libsToProcess.append(library);
    }
    if (m_libsToProcess.isEmpty()) {
        emitSucceeded();
        return;
    }

    setStatus(tr("Downloading FML libraries..."));
    auto job = makeShared<NetJob>(tr("FML libraries"), AppServices::instance()->network());
    const QString override = AppServices::stringSetting(QStringLiteral("LegacyFMLLibsURLOverride"));
    // The file name is appended directly, so the address has to end with a slash, an override
    // included.
    const QString base = override.isEmpty() ? BuildInfo::current().legacyFmlLibsUrl : override;
    HttpMetaCache &cache = *AppServices::instance()->metacache();
    for (const FmlLibrary &library : std::as_const(m_libsToProcess)) {
        auto request = Net::Request::makeCachedDownload(QUrl(base + library.fileName),
                                                        cache.lookupEntry(fmlBase, library.fileName),
                                                        Net::Request::MakeEternal | Net::Request::ApiHeaders);
        // The table knows each file's checksum: old Forge runs these jars with the game's rights.
        request->sink()->attachValidator(
            std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Sha1, library.sha1));
        job->addRequest(request);
    }
    connect(job.get(), &NetJob::succeeded, this, &LegacyFMLLibrariesTask::fmllibsFinished);
    connect(job.get(), &NetJob::failed, this, &LegacyFMLLibrariesTask::fmllibsFailed);
    runJob(job);
}

void LegacyFMLLibrariesTask::fmllibsFinished()
{
    // From here on there is no current job, so an abort during the copying only logs a warning and
    // answers true.
    dropJob();
    if (!m_instance) {
        emitFailed(tr("The instance is gone."));
        return;
    }
    if (!m_libsToProcess.isEmpty()) {
        setStatus(tr("Copying FML libraries into the instance..."));
        HttpMetaCache &cache = *AppServices::instance()->metacache();
        const QString folder = libFolder();
        const qint64 count = m_libsToProcess.size();
        for (qint64 i = 0; i < count; ++i) {
            const FmlLibrary &library = m_libsToProcess.at(i);
            // With three files this reports 0, 1 and 2 of 3 ahead of the copies; the line after
            // the loop reports 3 of 3.
            emit progress(i, count);
            const auto source = cache.lookupEntry(fmlBase, library.fileName)->fullPath();
            const QString target = FS::joinPaths(folder, library.fileName);
            // QFile::copy makes no parent folders, so "lib" has to exist before the first copy.
            if (!FS::makeFolder(folder)) {
                emitFailed(tr("Failed creating FML library folder inside the instance."));
                return;
            }
            // QFile::copy does not overwrite, which suits a list of files that were missing. After
            // a failure the files copied so far stay, and a later run finds them and takes only
            // the rest.
            if (!source || !QFile::copy(*source, target)) {
                emitFailed(tr("Failed copying Forge/FML library: %1.").arg(library.fileName));
                return;
            }
        }
        emit progress(count, count);
    }
    emitSucceeded();
}

void LegacyFMLLibrariesTask::fmllibsFailed(const QString &reason)
{
    // Only success drops the job, so after a failure it is still held and can tell which addresses
    // failed.
    const QStringList urls = currentJob() ? currentJob()->failedUrls() : QStringList();
    emitFailed(tr("Failed to download the following files:\n%1\n\nReason:%2\nPlease try again.")
                   .arg(urls.join(QLatin1Char('\n')), reason));
}
