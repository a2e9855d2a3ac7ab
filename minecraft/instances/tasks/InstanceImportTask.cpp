/*
 * Turns a modpack archive, local or downloaded, into an instance in the staging folder. Control
 * passes through a chain of asynchronous steps: get the archive, detect its kind on a pool thread,
 * extract it, then repair and filter what was extracted. A pack with an "instance.cfg" is finished
 * here; other kinds go to a creation task from ModpackHandOver, whose outcome becomes this task's
 * own. m_subTask holds the download, the extraction and the creation task in turn, so abort() and
 * prepareCommit() act on whichever was stored last. m_archiveFile and m_packKind carry the results
 * from one step to the next.
 */
#include "minecraft/instances/tasks/InstanceImportTask.h"

#include "core/AppServices.h"
#include "core/archive/ArchiveReader.h"
#include "core/archive/ExtractZipTask.h"
#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "core/settings/INISettingsObject.h"
#include "core/settings/Setting.h"
#include "net/cache/HttpMetaCache.h"
#include "net/NetJob.h"
#include "net/Request.h"
#include "net/WebUrl.h"
#include "minecraft/instances/InstanceOwnedNames.h"
#include "minecraft/instances/NullInstance.h"
#include "minecraft/instances/tasks/ImportedSettings.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent>

#include <algorithm>

namespace {

// The icon is copied into the icons folder through FS::confinedPath, which also refuses drive names.
bool isIconFileName(const QString &name)
{
    return FS::isPlainFileName(name) && FS::confinedPath(QStringLiteral("/"), name).has_value();
}

// The pack's image: a file named after the key, else "icon.png", else "overrides/icon.png".
QString findPackImage(const QString &folder, const QString &key)
{
    // Sorted by name, so the choice does not depend on the file system's order: of "pack.jpg" and
    // "pack.png", key "pack" takes the first.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &file : files) {
        // completeBaseName() cuts only the last suffix, so "my.pack.png" matches both the key
        // "my.pack" and the key "my.pack.png".
        if (file.completeBaseName() == key || file.fileName() == key)
            return file.absoluteFilePath();
    }
    for (const QString &candidate : {QStringLiteral("icon.png"), QStringLiteral("overrides/icon.png")}) {
        const QFileInfo file(FS::joinPaths(folder, candidate));
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return {};
}

// Whether the icons folder holds an icon of that name, whatever its image type.
bool iconTaken(const QString &iconsFolder, const QString &key)
{
    const QFileInfoList files = QDir(iconsFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    return std::any_of(files.cbegin(), files.cend(),
                       [&key](const QFileInfo &file) { return file.completeBaseName() == key; });
}

// The kind as shown to the user in handOver()'s failure message; Flame appears there under its
// platform's name.
QString kindName(PackKind kind)
{
    switch (kind) {
    case PackKind::Technic:
        return QStringLiteral("Technic");
    case PackKind::Flame:
        return QStringLiteral("CurseForge");
    case PackKind::Modrinth:
        return QStringLiteral("Modrinth");
    default:
        return QStringLiteral("Zephlor");
    }
}

} // namespace

InstanceImportTask::InstanceImportTask(const QUrl &sourceUrl, bool trustedSource, QWidget *promptParent,
                                       ExtraData extraData)
    : m_packUrl(sourceUrl), m_trustedSource(trustedSource), m_extraData(std::move(extraData)),
      m_promptParent(promptParent), m_extractStep(std::make_shared<TaskStepProgress>()),
      m_detectionCancelled(std::make_shared<std::atomic_bool>(false))
{
    // Connected once, before a future is set, so the end of a detection cannot be missed however
    // quickly it comes.
    connect(&m_detectionWatcher, &QFutureWatcher<Expected<Detection>>::finished, this,
            &InstanceImportTask::detectionFinished);
}

InstanceImportTask::~InstanceImportTask()
{
    // Set before the wait, which then lasts only until the walk reaches its next entry instead of
    // the end of a large archive.
    m_detectionCancelled->store(true);
    if (m_detection.isRunning())
        m_detection.waitForFinished();
}

bool InstanceImportTask::abort()
{
    // Abort is off from extractFinished() until handOver() or the creation task turns it on again.
    if (!isAbortable())
        return false;
    // Asked before m_subTask, which still holds the finished download while the archive is being
    // detected. True means only that the stop was requested: the task ends in detectionFinished(),
    // once the worker has returned.
    if (m_detection.isRunning()) {
        m_detectionCancelled->store(true);
        return true;
    }
    if (m_subTask)
        return m_subTask->abort();
    return false;
}

void InstanceImportTask::executeTask()
{
    setAbortable(true);
    // A local archive skips the download; both ways meet in processZipPack(), which reads
    // m_archiveFile.
    if (m_packUrl.isLocalFile()) {
        m_archiveFile = m_packUrl.toLocalFile();
        processZipPack();
        return;
    }
    // The address may come from a platform's reply, and a pack from the platform is trusted:
    // like every download it is fetched over https only (http only to this machine, for tests).
    if (!WebUrl::isHttpsOrLoopback(m_packUrl)) {
        emitFailed(tr("Cannot download the modpack from %1: only https addresses are allowed").arg(m_packUrl.toString()));
        return;
    }
    setStatus(tr("Downloading modpack:\n%1").arg(m_packUrl.toString()));
    fetchArchive();
}

// Builds the cache key from the host and the path. For the path "/files/a%2Fb.zip" the parts are
// "", "files" and "a%2Fb.zip"; the last decodes to "a/b.zip", which is no plain file name, so it
// is encoded again, this time with its dot, as "a%2Fb%2Ezip". Fails when the stored path would
// leave cacheFolder.
Expected<QString> InstanceImportTask::cacheKeyFor(const QUrl &url, const QString &cacheFolder)
{
    // Split before decoding: an encoded separator or dot is part of a name, never a step, and
    // such a part is kept encoded (dots included) so it cannot read as one.
    const QStringList encoded = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    QStringList parts;
    for (const QString &part : encoded) {
        const QString decoded = QUrl::fromPercentEncoding(part.toUtf8());
        const bool unsafe = !decoded.isEmpty() && !FS::isPlainFileName(decoded);
        // toPercentEncoding() leaves dots alone unless told otherwise; without the "." argument a
        // part made of dots would come back unchanged and still read as a step.
        parts.append(unsafe ? QString::fromLatin1(QUrl::toPercentEncoding(decoded, {}, ".")) : decoded);
    }
    const QString key = url.host() + QLatin1Char('/') + parts.join(QLatin1Char('/'));
    // The check is made on the path the key is stored under, while the caller gets the key itself,
    // which is what the cache looks entries up by.
    const auto confined = FS::confinedPath(cacheFolder, HttpMetaCache::storedPath(key));
    if (!confined)
        return Unexpected(confined.error());
    return key;
}

void InstanceImportTask::fetchArchive()
{
    AppServices *services = AppServices::instance();
    HttpMetaCache *cache = services ? services->metacache() : nullptr;
    // Without services the cache is null too, so the first test also guards the network() call.
    if (!cache || !services->network()) {
        emitFailed(tr("Cannot download %1: no network is available").arg(m_packUrl.toString()));
        return;
    }
    const auto key = cacheKeyFor(m_packUrl, cache->baseFolder(QStringLiteral("general")));
    if (!key) {
        emitFailed(tr("Cannot download %1: %2").arg(m_packUrl.toString(), key.error()));
        return;
    }
    auto entry = cache->lookupEntry(QStringLiteral("general"), *key);
    entry->setStale(true);
    const auto path = entry->fullPath();
    if (!path) {
        emitFailed(tr("Cannot download %1: %2").arg(m_packUrl.toString(), path.error()));
        return;
    }
    // Set before the job starts: processZipPack() gets no argument from the succeeded signal and
    // reads the path from here.
    m_archiveFile = *path;

    auto job = makeShared<NetJob>(tr("Modpack download"), services->network());
    job->addRequest(Net::Request::makeCachedDownload(m_packUrl, entry, Net::Request::ApiHeaders));
    connect(job.get(), &Task::succeeded, this, &InstanceImportTask::processZipPack);
    connect(job.get(), &Task::progress, this, &Task::setProgress);
    connect(job.get(), &Task::stepProgress, this, &InstanceImportTask::propagateStepProgress);
    connect(job.get(), &Task::failed, this, &InstanceImportTask::emitFailed);
    connect(job.get(), &Task::aborted, this, &InstanceImportTask::emitAborted);
    // Keeps the job alive while it runs and lets abort() reach it.
    m_subTask = job;
    job->start();
}

void InstanceImportTask::processZipPack()
{
    setStatus(tr("Attempting to determine instance type"));
    qDebug() << "Attempting to determine instance type";
    qDebug() << "Attempting to create instance from" << m_archiveFile;
    // A flag left set by an earlier abort would end the walk at its first entry and have
    // detectionFinished() report an abort. The worker gets the archive path and the shared flag as
    // arguments, so it never reads the task.
    m_detectionCancelled->store(false);
    // Large archives take a while to walk; the interface thread only hears the outcome.
    m_detection = QtConcurrent::run(&InstanceImportTask::detectPack, m_archiveFile, m_detectionCancelled);
    m_detectionWatcher.setFuture(m_detection);
}

// Runs on a pool thread. The first entry that matches a marker decides.
Expected<InstanceImportTask::Detection> InstanceImportTask::detectPack(const QString &archivePath,
                                                                    const std::shared_ptr<std::atomic_bool> &cancelled)
{
    // When no entry matches, the kind stays as it starts out, and detectionFinished() turns the
    // archive away.
    Detection found;
    ZLRZip::ArchiveReader reader(archivePath);
    // The callback returns true to end the walk and false to go on to the next entry. Since the
    // first match ends it, the order of entries in the archive decides when it holds markers of
    // two kinds.
    const auto walked = reader.openFirst([&found, &cancelled](ZLRZip::ArchiveReader::File &file) -> Expected<bool> {
        // A cancelled walk ends like a successful one, with nothing found, so the caller has to
        // look at the flag before it looks at the kind.
        if (cancelled->load())
            return true;
        const QString name = file.entryName();
        // This marker and the next two kinds' are compared with the whole entry name, so they
        // count only at the archive's root; "instance.cfg" is matched by its last part and counts
        // at any depth.
        if (name == QLatin1String("modrinth.index.json")) {
            qDebug() << "Modrinth:" << true;
            found.kind = PackKind::Modrinth;
        } else if (name == QLatin1String("bin/modpack.jar") || name == QLatin1String("bin/version.json")) {
            qDebug() << "Technic:" << true;
            found.kind = PackKind::Technic;
        } else if (name == QLatin1String("manifest.json")) {
            qDebug() << "Flame:" << true;
            found.kind = PackKind::Flame;
        } else if (name.section(QLatin1Char('/'), -1) == QLatin1String("instance.cfg")) {
            qDebug() << "Zephlor:" << true;
            found.kind = PackKind::Zephlor;
            // Everything before the last slash: "./My Pack/instance.cfg" gives the folder "./My
            // Pack", the prefix "./My Pack/" and the root "My Pack". For "instance.cfg" the folder
            // is empty and for "./instance.cfg" it is ".", and both leave prefix and root empty.
            const QString folder = name.section(QLatin1Char('/'), 0, -2);
            if (!folder.isEmpty() && folder != QLatin1String(".")) {
                // Matched as a whole folder: "a/" must not take the entries of "ab/".
                found.prefix = folder + QLatin1Char('/');
                // Only the root loses its "./"; the prefix keeps it, because it has to match entry
                // names as the archive spells them.
                found.packRoot = folder.startsWith(QLatin1String("./")) ? folder.mid(2) : folder;
            }
        } else {
            return false;
        }
        return true;
    });
    if (!walked)
        return Unexpected(walked.error());
    return found;
}

void InstanceImportTask::detectionFinished()
{
    const auto detected = m_detection.result();
    // Tested before the result: a cancelled walk looks like an archive without a marker and would
    // be reported as an unrecognized pack. An abort that comes after the marker was found still
    // counts.
    if (m_detectionCancelled->load()) {
        emitAborted();
        return;
    }
    if (!detected) {
        qWarning() << "Cannot read" << m_archiveFile << ":" << detected.error();
        emitFailed(tr("Unable to open supplied modpack zip file."));
        return;
    }
    if (detected->kind == PackKind::Undetected) {
        emitFailed(tr("Archive does not contain a recognized modpack type."));
        return;
    }
    m_packKind = detected->kind;
    m_packRoot = detected->packRoot;
    QString target = stagingPath();
    // The Technic markers lie in "bin" at the archive's root, so its content belongs one level
    // down: "bin/modpack.jar" ends up as "minecraft/bin/modpack.jar" in the staging folder.
    if (m_packKind == PackKind::Technic) {
        target = FS::joinPaths(stagingPath(), QStringLiteral("minecraft"));
        FS::makeFolder(target);
    }
    startExtraction(target, detected->prefix);
}

void InstanceImportTask::startExtraction(const QString &target, const QString &prefix)
{
    setStatus(tr("Extracting modpack"));
    // For an instance packed in a subfolder, the prefix limits the extraction to that folder.
    // installZLRPack() relies on "instance.cfg" then lying directly in the staging folder.
    auto extraction = makeShared<ZLRZip::ExtractZipTask>(m_archiveFile, QDir(target), prefix);
    Task *task = extraction.get();
    // The extraction is shown as a step of its own: its numbers and status go into m_extractStep,
    // and each change is sent out as step progress.
    connect(task, &Task::progress, this, [this](qint64 current, qint64 total) {
        m_extractStep->update(current, total);
        emit stepProgress(*m_extractStep);
    });
    connect(task, &Task::status, this, [this](const QString &status) {
        m_extractStep->status = status;
        emit stepProgress(*m_extractStep);
    });
    connect(task, &Task::stepProgress, this, &InstanceImportTask::propagateStepProgress);
    connect(task, &Task::warningLogged, this, &Task::addWarning);
    connect(task, &Task::failed, this, [this](const QString &reason) {
        // The state is set before emitFailed(), so that the step already shows as failed when the
        // task ends, and the finished handler below leaves it so.
        m_extractStep->state = TaskStepState::Failed;
        emit stepProgress(*m_extractStep);
        emitFailed(reason);
    });
    connect(task, &Task::aborted, this, &InstanceImportTask::emitAborted);
    connect(task, &Task::succeeded, this, &InstanceImportTask::extractFinished);
    connect(task, &Task::finished, this, [this] {
        // A failed step stays shown as failed.
        if (m_extractStep->state != TaskStepState::Failed)
            m_extractStep->state = TaskStepState::Succeeded;
        emit stepProgress(*m_extractStep);
    });
    m_subTask = extraction;
    extraction->start();
}

void InstanceImportTask::extractFinished()
{
    // What follows changes the staging folder directly and has no sub task that could be stopped,
    // so abort() has to refuse.
    setAbortable(false);
    // Comes first, because the later steps must be able to list, read and delete what the archive
    // brought, whatever permissions it set.
    repairPermissions();
    // Journals, work files and pack records are acted on later as the program's own: an archive
    // that brought one would have the program undo, remove or run what it names.
    const auto dropped = InstanceOwnedNames::dropFromArchive(stagingPath());
    if (!dropped) {
        emitFailed(dropped.error());
        return;
    }
    // Dropped files do not fail the import; the pack goes on without them.
    if (!dropped->isEmpty())
        qWarning() << "The pack brought files only this program makes, which were not taken:" << *dropped;
    switch (m_packKind) {
    // detectionFinished() has already turned this kind away.
    case PackKind::Undetected:
        emitFailed(tr("Archive does not contain a recognized modpack type."));
        return;
    case PackKind::Zephlor:
        installZLRPack();
        return;
    case PackKind::Technic:
        installTechnicPack();
        return;
    case PackKind::Flame:
        installFlamePack();
        return;
    case PackKind::Modrinth:
        installModrinthPack();
        return;
    }
}

void InstanceImportTask::repairPermissions()
{
    qDebug() << "Fixing permissions for extracted pack files...";
    repairFolder(stagingPath());
}

// Folders are made readable before they are listed. Hidden entries are included: a folder
// that cannot be entered would also keep the staging folder from being removed.
void InstanceImportTask::repairFolder(const QString &folder)
{
    // NoDotAndDotDot keeps the recursion from entering the folder itself or its parent.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // Permissions of a link are those of what it points at, which is not the pack's.
        if (entry.isSymLink())
            continue;
        const QString path = entry.absoluteFilePath();
        const QFile::Permissions current = QFile::permissions(path);
        // Rights are only added, never taken: a file with mode 0444 becomes 0644, and a folder
        // with 0600 becomes 0700, since a folder needs the execute right to be entered.
        QFile::Permissions wanted = current | QFile::ReadOwner | QFile::WriteOwner;
        if (entry.isDir())
            wanted |= QFile::ExeOwner;
        if (wanted != current) {
            // A failure is only a warning: the remaining entries are still repaired and the import
            // goes on.
            if (QFile::setPermissions(path, wanted))
                qDebug() << "Fixed" << path;
            else
                addWarning(tr("Could not fix permissions for %1").arg(path));
        }
        // Links were skipped above, so the recursion neither leaves the staging folder nor runs in
        // a circle.
        if (entry.isDir())
            repairFolder(path);
    }
}

void InstanceImportTask::installZLRPack()
{
    const QString staging = stagingPath();
    // Opens the extracted "instance.cfg" in place, so the changes below go into the file the new
    // instance will use.
    NullInstance instance(globalSettings(),
                          std::make_unique<INISettingsObject>(FS::joinPaths(staging, QStringLiteral("instance.cfg"))),
                          staging);
    SettingsObject *settings = instance.settingsObject();

    // Checked before anything is written: a key that names a path would place the icon elsewhere.
    const QString packIcon = instance.iconName();
    // The pack's key matters only when the user chose no icon; otherwise assignIcon() below
    // replaces it, and a bad one does no harm.
    if (iconKey() == QLatin1String("default") && !isIconFileName(packIcon)) {
        emitFailed(tr("The icon key \"%1\" in instance.cfg is not a file name").arg(packIcon));
        return;
    }

    instance.resetPlayTime();
    // The file still holds the identity of the instance it was exported from; two imports of one
    // archive would otherwise share it.
    instance.regenerateUuid();
    instance.assignName(composedName());

    // The placeholder instance knows only the settings every instance has; the rule registers
    // the game's own, so that what the file holds for them is seen and removed.
    const QStringList stripped = ImportedSettings::strip(*settings);
    if (!stripped.isEmpty())
        qInfo() << "The imported instance does not keep its" << stripped.join(QStringLiteral(", "))
                << "- commands, Java location and arguments, native library paths, environment variables, shortcuts,"
                << "linked instances, a server to join and folders outside the game folder are never taken from a pack";

    // An icon the user chose wins, and the pack's image is then not copied at all.
    if (iconKey() != QLatin1String("default")) {
        instance.assignIcon(iconKey());
        emitSucceeded();
        return;
    }
    // Set before the image is looked for: a pack that names an icon without bringing an image
    // keeps its key.
    setIconKey(packIcon);
    const auto adopted = adoptPackIcon(staging, packIcon);
    if (!adopted) {
        emitFailed(adopted.error());
        return;
    }
    // Only a renamed icon needs another write: if "pack" was taken and the image went in as
    // "pack_2", both the task and "instance.cfg" must name "pack_2". An empty result means nothing
    // was copied.
    if (!adopted->isEmpty() && *adopted != packIcon) {
        setIconKey(*adopted);
        instance.assignIcon(*adopted);
    }
    emitSucceeded();
}

QString InstanceImportTask::iconsFolder() const
{
    const QString folder = globalSettings() ? globalSettings()->value(QStringLiteral("IconsDir")).toString()
                                            : AppServices::stringSetting(QStringLiteral("IconsDir"));
    // Empty is passed on as empty, which tells adoptPackIcon() that there is no folder to copy
    // into.
    return folder.isEmpty() ? QString() : QFileInfo(folder).absoluteFilePath();
}

// Copies the pack's image into the icons folder and returns the key it got there. Empty means that
// nothing was copied and the caller keeps the key it has; an error means that the key or the
// target name is not acceptable.
Expected<QString> InstanceImportTask::adoptPackIcon(const QString &folder, const QString &key)
{
    // Also needed for keys from handOver(), which are built from the instance's name: a name with
    // a slash in it would make the key a path.
    if (!isIconFileName(key))
        return Unexpected(tr("The icon key \"%1\" is not a file name").arg(key));
    // The built-in default icon stands for every instance without one of its own.
    if (key == QLatin1String("default"))
        return QString();
    const QString image = findPackImage(folder, key);
    const QString icons = iconsFolder();
    if (image.isEmpty() || icons.isEmpty())
        return QString();

    // The user's icons stay as they are: a pack whose key is taken gets a name of its own.
    QString adoptedKey = key;
    // With "pack" and "pack_2" taken, the tries are "pack", "pack_2" and "pack_3", and the last is
    // used.
    for (int number = 2; iconTaken(icons, adoptedKey); ++number)
        adoptedKey = QStringLiteral("%1_%2").arg(key).arg(number);
    const QString suffix = QFileInfo(image).suffix();
    // The suffix comes from the pack's file, so the complete name is checked again: key "pack"
    // with the image "icon.png" gives "pack.png".
    const auto target =
        FS::confinedPath(icons, suffix.isEmpty() ? adoptedKey : adoptedKey + QLatin1Char('.') + suffix);
    if (!target)
        return Unexpected(target.error());
    FS::makeFolder(icons);
    // QFile::copy() never overwrites, so a file that took the name after the check above stays. A
    // missing icon is no reason to fail the import.
    if (!QFile::copy(image, *target)) {
        addWarning(tr("Could not add the pack's icon %1 to %2").arg(image, icons));
        return QString();
    }
    return adoptedKey;
}

PackHandOverRequest InstanceImportTask::requestFromPage(PackKind kind) const
{
    PackHandOverRequest request;
    request.kind = kind;
    // Filled only when the page the pack was chosen on passed its ids along;
    // "original_instance_id" names the instance an update is to replace.
    if (m_extraData && !m_extraData->isEmpty()) {
        request.packId = m_extraData->value(QStringLiteral("pack_id"));
        request.packVersionId = m_extraData->value(QStringLiteral("pack_version_id"));
        request.overrideId = m_extraData->value(QStringLiteral("original_instance_id"));
    }
    return request;
}

Expected<void> InstanceImportTask::prepareCommit(const QString &instanceRoot)
{
    // The pack's own installer staged the update and knows what to bring up to date.
    auto *pack = qobject_cast<InstanceTask *>(m_subTask.get());
    // After installZLRPack() the last sub task is the extraction, which is no InstanceTask, so
    // there is nothing to prepare.
    if (!pack)
        return {};
    if (const auto prepared = pack->prepareCommit(instanceRoot); !prepared)
        return prepared;
    // The removals were taken over once when the creation task succeeded; this picks up what its
    // preparation may have changed.
    adoptRemovals(*pack);
    return {};
}

void InstanceImportTask::installFlamePack()
{
    handOver(requestFromPage(PackKind::Flame), QStringLiteral("Flame_%1_Icon"));
}

void InstanceImportTask::installModrinthPack()
{
    PackHandOverRequest request = requestFromPage(PackKind::Modrinth);
    // Without ids from the page, the project is read from the download address:
    // "data/abc123/versions/" yields "abc123". An address of another form yields an empty id.
    if ((!m_extraData || m_extraData->isEmpty()) && !m_packUrl.isEmpty()) {
        static const QRegularExpression projectInUrl(QStringLiteral("data\\/([^\\/]*)\\/versions"));
        request.packId = projectInUrl.match(m_packUrl.toString()).captured(1);
    }
    handOver(request, QStringLiteral("Modrinth_%1_Icon"));
}

void InstanceImportTask::installTechnicPack()
{
    PackHandOverRequest request;
    request.kind = PackKind::Technic;
    // The empty pattern tells handOver() not to adopt an image from the pack.
    handOver(request, QString());
}

// Passes the extracted pack to the creation task for its kind and ends with that task's outcome.
// The icon pattern's "%1" is replaced by the composed name.
void InstanceImportTask::handOver(PackHandOverRequest request, const QString &iconPattern)
{
    request.stagingPath = stagingPath();
    request.trustedSource = m_trustedSource;
    request.globalSettings = globalSettings();
    request.promptParent = m_promptParent;
    ModpackHandOver *handOver = ModpackHandOver::installed();
    const shared_qobject_ptr<InstanceTask> task = handOver ? handOver->creationTask(request) : nullptr;
    // Reached both when no hand-over is installed and when it has no task for this kind.
    if (!task) {
        emitFailed(tr("Importing %1 modpacks is not supported yet.").arg(kindName(request.kind)));
        return;
    }

    task->setStagingPath(stagingPath());
    task->setGlobalSettings(globalSettings());
    // Technic gets the finished name as one text. The other kinds get base name and version
    // separately, with the base name standing in when the user entered no name.
    if (request.kind == PackKind::Technic) {
        task->setModifiedName(composedName());
    } else {
        task->setModifiedName(modifiedName().isEmpty() ? baseName() : modifiedName());
        task->setBaseName(baseName());
        task->setBaseVersion(baseVersion());
    }
    // Runs before the icon key is passed on below, so the task receives the adopted key. A failure
    // is only logged, and the import continues with the default icon.
    if (!iconPattern.isEmpty() && iconKey() == QLatin1String("default")) {
        const auto adopted = adoptPackIcon(stagingPath(), iconPattern.arg(composedName()));
        if (!adopted)
            qWarning() << "Not adopting the pack's icon:" << adopted.error();
        else if (!adopted->isEmpty())
            setIconKey(*adopted);
    }
    task->setIconKey(iconKey());
    task->setGroupName(groupName());
    task->setAskSimilarPack(askSimilarPack());

    // The handlers capture a plain pointer: a shared one, stored in the task's own connection,
    // would keep the task alive for good. m_subTask owns it.
    InstanceTask *step = task.get();
    connect(step, &Task::succeeded, this, [this, step] {
        // The results are copied before emitSucceeded(), because whoever hears that signal reads
        // them from this task.
        setOverrideExisting(step->overrideExisting());
        adoptRemovals(*step);
        // An empty id must not wipe one that was already set on this task.
        if (!step->overrideId().isEmpty())
            setOverrideId(step->overrideId());
        emitSucceeded();
    });
    connect(step, &Task::failed, this, &InstanceImportTask::emitFailed);
    connect(step, &Task::aborted, this, &InstanceImportTask::emitAborted);
    connect(step, &Task::abortStatusChanged, this, &Task::setAbortable);
    connect(step, &Task::abortButtonTextChanged, this, &Task::setAbortButtonText);
    connect(step, &Task::warningLogged, this, &Task::addWarning);
    mirrorTask(step);
    // Stored before the start, so abort() reaches the task from its first step; prepareCommit()
    // uses it after success.
    m_subTask = task;
    // Undoes the block set in extractFinished(). It precedes start(), so a change the task itself
    // reports while running has the last word; for Technic, abort stays off until such a report.
    if (request.kind != PackKind::Technic)
        setAbortable(true);
    task->start();
}
