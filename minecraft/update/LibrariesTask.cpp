/*
 * Gathers the downloads of a launch profile into one job and starts it only when nothing stood in
 * the way. executeTask calls addPool twice, for the libraries and for the jar mods, because each
 * has its own folder for local files. addPool adds requests to the job and notes problems in a
 * PoolOutcome. A null entry, a missing local file or a refused download fails the task before any
 * transfer begins.
 */
#include "minecraft/update/LibrariesTask.h"

#include "core/AppServices.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/PackProfile.h"
#include "net/cache/HttpMetaCache.h"

#include <QDebug>

namespace {

// What one pass of addPool could not turn into requests. The two lists grow over the whole pool,
// so the user sees every such file in one message, while a null entry ends the pass at once.
struct PoolOutcome {
    QStringList missingLocal;
    QStringList refused;
    bool nullEntry = false;
};

// Adds the requests of every library of the pool to the job; stops at an empty entry.
void addPool(NetJob &job, const QList<Library::Ptr> &pool, const LaunchPlatform &platform,
             const QString &overrideFolder, PoolOutcome &outcome)
{
    HttpMetaCache &cache = *AppServices::instance()->metacache();
    for (const Library::Ptr &library : pool) {
        if (!library) {
            // Requests of earlier libraries are in the job by now; the caller then returns without
            // starting it, so none of them runs.
            outcome.nullEntry = true;
            return;
        }
        // Both lists are passed in to be added to, so a library with a problem does not keep the
        // later ones from being looked at.
        const auto requests =
            library->applicableFiles(platform, cache, outcome.missingLocal, outcome.refused, overrideFolder);
        for (const auto &request : requests)
            job.addRequest(request);
    }
}

} // namespace

LibrariesTask::LibrariesTask(MinecraftInstance *instance) : m_instance(instance) {}

LibrariesTask::~LibrariesTask() = default;

void LibrariesTask::executeTask()
{
    setStatus(tr("Downloading required library files..."));
    if (!m_instance) {
        emitFailed(tr("The instance is gone."));
        return;
    }
    qDebug() << m_instance->instanceName() + QStringLiteral(": downloading libraries");
    const auto profile = m_instance->packProfile()->launchProfile();
    const LaunchPlatform &platform = m_instance->launchPlatform();

    auto job = makeShared<NetJob>(tr("Libraries for instance %1").arg(m_instance->instanceName()),
                                  AppServices::instance()->network());
    // A list of its own: what is appended below does not change the profile's lists.
    QList<Library::Ptr> pool = profile->libraries();
    pool += profile->nativeLibraries();
    pool += profile->mavenFiles();
    for (const AgentEntry &agent : profile->agents())
        pool.append(agent.library);
    // A profile without a main jar would put a null entry here, which addPool notes and the check
    // below turns into a failure.
    pool.append(profile->mainJar());

    PoolOutcome libraries;
    addPool(*job, pool, platform, m_instance->librariesFolder(), libraries);
    if (libraries.nullEntry) {
        emitFailed(tr("Null jar is specified in the metadata, aborting."));
        return;
    }
    PoolOutcome jarMods;
    addPool(*job, profile->jarMods(), platform, m_instance->jarModsFolder(), jarMods);
    if (jarMods.nullEntry) {
        emitFailed(tr("Null jar is specified in the metadata, aborting."));
        return;
    }

    // Tested before the refusals, so when both kinds of problem occur the user is told of the
    // missing files first.
    const QStringList missing = libraries.missingLocal + jarMods.missingLocal;
    if (!missing.isEmpty()) {
        emitFailed(tr("Some artifacts marked as 'local' are missing their files:\n%1\n\nYou need to either add the "
                      "files, or removed the packages that require them.\nYou'll have to correct this problem "
                      "manually.")
                       .arg(missing.join(QLatin1Char('\n'))));
        return;
    }
    // A download that would write outside the library folder or fetch code unchecked is never
    // started; the user learns which library asked for it.
    const QStringList refused = libraries.refused + jarMods.refused;
    if (!refused.isEmpty()) {
        emitFailed(tr("Game update failed: some libraries cannot be fetched safely:\n%1")
                       .arg(refused.join(QLatin1Char('\n'))));
        return;
    }

    // Connected only after all checks have passed; on the earlier returns the job goes out of
    // scope unstarted.
    connect(job.get(), &NetJob::succeeded, this, &LibrariesTask::emitSucceeded);
    connect(job.get(), &NetJob::failed, this, &LibrariesTask::jarlibFailed);
    runJob(job);
}

void LibrariesTask::jarlibFailed(const QString &reason)
{
    emitFailed(tr("Game update failed: it was impossible to fetch the required libraries.\nReason:\n%1").arg(reason));
}
