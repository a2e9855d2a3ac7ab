// Turning dropped files and opened links into imports: new instances from packs, resources
// added to an instance, downloads from platform and import links, and sign-in redirects.

#include "ui/mainwindow/MainWindow.h"

#include "core/BuildInfo.h"
#include "core/settings/SettingsObject.h"
#include "modplatform/ReplyEntries.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/instances/tasks/InstanceImportTask.h"
#include "minecraft/mod/ModFolderModel.h"
#include "minecraft/packs/datapacks/ResourcePackFolderModel.h"
#include "minecraft/packs/shaderpacks/ShaderPackFolderModel.h"
#include "minecraft/packs/texturepacks/TexturePackFolderModel.h"
#include "minecraft/world/WorldList.h"
#include "minecraft/modindex/ModIndex.h"
#include "modplatform/flame/FlameAPI.h"
#include "modplatform/flame/FlameJson.h"
#include "modplatform/modrinth/ModrinthAPI.h"
#include "net/cache/HttpMetaCache.h"
#include "net/NetJob.h"
#include "net/WebUrl.h"
#include "ui/mainwindow/MainWindowDialogs.h"
#include "ui/dialogs/ProgressDialog.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QUrlQuery>

namespace {

// Accepted beside the application's own scheme, but only for links that look like imports. Another
// link with this scheme ends in importDownload, which refuses it as not being a web address.
const QLatin1String importFamilyScheme("vivivovudovid");

// Links may carry codes and tokens in their path and query: the log gets scheme and host only.
QString importLogAddress(const QUrl &url)
{
    // host() also leaves out a user name, a password and the port.
    return url.scheme() + QStringLiteral("://") + url.host();
}

// Lower case because QUrl reports schemes in lower case, and the callers compare with ==.
QString importOwnScheme()
{
    return BuildInfo::current().applicationName.toLower();
}

// Runs on a worker: the record of the one CurseForge file a link names.
Expected<ModPlatform::IndexedVersion> readCurseForgeFileReply(const QByteArray &response,
                                                              const std::atomic_bool &)
{
    // The reply names download addresses; its size is enough for the log.
    qDebug() << "Returned CurseForge file record of" << response.size() << "bytes";
    // A reply that cannot be parsed travels back as an error value, since this runs off the main
    // thread and must not open a box itself.
    const auto document = ReplyEntries::parseWhole(response, QStringLiteral("Document"), ReplyEntries::recordCap);
    if (!document)
        return Unexpected(document.error());
    // A missing "data" or one that is not an object turns into an empty object here, so it is left
    // to readFileVersion to judge it.
    return FlameJson::readFileVersion(document->object().value(QStringLiteral("data")).toObject());
}

} // namespace

// What one address carries from its link to its file; made fresh for each address.
struct MainWindow::ImportItem {
    // Pack ids for the new-instance dialog, filled by the Modrinth and CurseForge routes and empty
    // for other addresses.
    QMap<QString, QString> extra;
    // Filled only by the CurseForge lookup; importLocalFile tells from its projectId whether there
    // is metadata to install with.
    ModPlatform::IndexedVersion version;
    // Set by the link routes and read by importDownload.
    QUrl downloadAddress;
    // Where each route that reaches a file ends: importLocalFile reads only this address, whether
    // the file was dropped or downloaded.
    QUrl localFileAddress;
};

void MainWindow::openUrlOrFile(const QList<QUrl> &urls)
{
    // One address is finished before the next starts, and a failed one does not stop the rest.
    for (const QUrl &url : urls)
        importAddress(url);
}

void MainWindow::showImportError(const QString &text)
{
    // Does not block, so an error on one address does not hold up those behind it in the list.
    m_services.dialogs->showMessage(this, QMessageBox::Critical, tr("Error"), text, MainWindowDialogs::Blocking::No);
}

// Picks the route by scheme, then by host and path. The order of the tests matters, because links
// with the application's own scheme may be a CurseForge install, an import or a sign-in redirect.
void MainWindow::importAddress(const QUrl &original)
{
    if (original.isEmpty() || original.toString().trimmed().isEmpty())
        return;
    QUrl address = original;
    // A bare path has no scheme and is taken as a local file.
    if (address.scheme().isEmpty())
        address.setScheme(QStringLiteral("file"));
    qDebug() << "Processing" << importLogAddress(address);

    // Lives in this call and is filled by reference on the way. That works because the steps wait
    // for their progress dialogs and return only when they are done with it.
    ImportItem item;
    const QString scheme = address.scheme();
    const QString ownScheme = importOwnScheme();
    if (scheme == QLatin1String("file")) {
        // A file address naming another machine would reach out to it: only local files open.
        if (!address.host().isEmpty()) {
            showImportError(tr("Cannot open %1: only files on this computer are opened.")
                                .arg(address.toDisplayString(QUrl::RemoveUserInfo)));
            return;
        }
        item.localFileAddress = address;
        importLocalFile(item);
        return;
    }
    if (scheme == QLatin1String("modrinth")) {
        importModrinthLink(item, address);
        return;
    }
    // Covers both forms, with "import" as the host or "/import" at the start of the path. A web
    // address such as one with the path "/import/a.zip" matches too, but its scheme keeps it out
    // of the import route below.
    const bool looksImport = address.host().toLower() == QLatin1String("import")
                             || address.path().startsWith(QLatin1String("/import"), Qt::CaseInsensitive);
    const bool looksCurseForge = scheme == QLatin1String("curseforge")
                                 || (scheme == ownScheme && address.host().toLower() == QLatin1String("install"));
    // Tested before the sign-in route, which would otherwise swallow the application's own
    // "install" links.
    if (looksCurseForge) {
        importCurseForgeLink(item, address);
        return;
    }
    // What is left with the application's own scheme and does not look like an import is treated
    // as a sign-in redirect.
    if (scheme == ownScheme && !looksImport) {
        passOAuthRedirect(address);
        return;
    }
    if (looksImport && (scheme == importFamilyScheme || scheme == ownScheme)) {
        importImportLink(item, address);
        return;
    }
    // Any scheme not handled above arrives here too; importDownload turns away what is not a web
    // address.
    item.downloadAddress = address;
    importDownload(item);
}

void MainWindow::importModrinthLink(ImportItem &item, const QUrl &address)
{
    const QString packId = ModrinthAPI::modpackIdFromUrl(address);
    if (packId.isEmpty()) {
        showImportError(tr("Unsupported Modrinth link.\n\nVeltrane Client currently only supports modpack links such "
                           "as modrinth://modpack/fabulously-optimized."));
        return;
    }
    item.extra.insert(QStringLiteral("pack_id"), packId);
    // Nothing is downloaded on this route: the dialog gets the link as it came, with the pack id
    // beside it.
    openNewInstanceDialog(address.toString(), item.extra);
}

void MainWindow::importCurseForgeLink(ImportItem &item, const QUrl &address)
{
    const QUrlQuery query(address);
    // The application's own scheme can name several platforms, so it must say which one; a
    // curseforge link needs no such parameter. Upper and lower case do not matter, and a missing
    // platform is dropped with a log line only.
    if (address.scheme() == importOwnScheme()) {
        const QString platform = query.queryItemValue(QStringLiteral("platform"), QUrl::FullyDecoded);
        if (platform.toLower() != QLatin1String("curseforge")) {
            qDebug() << "Invalid mod distribution platform:" << platform;
            return;
        }
    }
    const QStringList addonIds = query.allQueryItemValues(QStringLiteral("addonId"), QUrl::FullyDecoded);
    const QStringList fileIds = query.allQueryItemValues(QStringLiteral("fileId"), QUrl::FullyDecoded);
    if (addonIds.isEmpty() || fileIds.isEmpty()) {
        qDebug() << "Invalid curseforge link:" << importLogAddress(address);
        return;
    }
    // When a parameter is repeated the first one counts: "addonId=12&addonId=34" gives 12.
    const QString addonId = addonIds.first();
    const QString fileId = fileIds.first();
    item.extra.insert(QStringLiteral("pack_id"), addonId);
    item.extra.insert(QStringLiteral("pack_version_id"), fileId);

    const FlameAPI api(m_services.flameApiBaseUrl.isEmpty() ? FlameAPI::defaultBaseUrl() : m_services.flameApiBaseUrl);
    // The job fetches the record and the reader runs on a worker; the result waits in
    // lookup.reading until the job succeeds.
    const auto lookup = ResourceAPI::readOnWorker<ModPlatform::IndexedVersion>(
        api.fileInfoTask(addonId, fileId), &readCurseForgeFileReply);
    ProgressDialog dialog(this);
    // With the dialog as context, the connections end when it is destroyed, so neither slot can
    // run once this function has returned.
    connect(lookup.job.get(), &Task::failed, &dialog, [this](const QString &reason) { showImportError(reason); });
    connect(lookup.job.get(), &Task::succeeded, &dialog, [this, &item, reading = lookup.reading] {
        // The job can succeed while the reading holds an error, so the value needs its own check.
        const Expected<ModPlatform::IndexedVersion> &version = reading->value;
        if (!version) {
            showImportError(version.error());
            return;
        }
        item.version = *version;
        item.downloadAddress = QUrl(version->downloadUrl, QUrl::TolerantMode);
        // A record may come without a download address; the user is then told which file to fetch
        // by hand.
        if (!item.downloadAddress.isValid() || version->downloadUrl.isEmpty())
            showImportError(tr("The modpack, mod, or resource %1 is blocked for third-parties! Please download it "
                               "manually.")
                                .arg(version->fileName));
    });
    dialog.showSkipButton(ProgressDialog::tr("Abort"));
    dialog.runTaskModal(lookup.job.get());
    // After a failed or aborted lookup nothing has filled the address, so the import ends here.
    if (item.downloadAddress.isEmpty())
        return;
    importDownload(item);
}

void MainWindow::importImportLink(ImportItem &item, const QUrl &address)
{
    const QUrlQuery query(address);
    // The "url" parameter takes precedence; the path is searched only when it is missing or empty.
    QString target = query.queryItemValue(QStringLiteral("url"), QUrl::PrettyDecoded);
    if (target.isEmpty()) {
        const QString path = address.path();
        QString fromPath = path;
        // "/import/" is 8 characters long, so "/import/abc" leaves "abc". With "import" as the
        // host only the leading slash goes, and "/abc" leaves "abc" as well.
        if (path.startsWith(QLatin1String("/import/"), Qt::CaseInsensitive))
            fromPath = path.mid(8);
        else if (address.host().toLower() == QLatin1String("import") && path.startsWith(QLatin1Char('/')))
            fromPath = path.mid(1);
        // A bare "/import" names no target, so it stays empty and gets the error below.
        if (!fromPath.isEmpty() && fromPath != QLatin1String("/import"))
            target = fromPath;
    }
    if (target.isEmpty()) {
        showImportError(tr("Invalid import link: missing 'url' parameter."));
        return;
    }
    // Decodes first, so "https%3A%2F%2F" becomes a readable scheme, then trims blanks that were
    // encoded. fromUserInput also accepts a target without a scheme and completes it.
    const QUrl download =
        QUrl::fromUserInput(QUrl::fromPercentEncoding(target.toUtf8()).trimmed(), QString(), QUrl::UserInputResolutionOptions());
    if (!download.isValid() || !WebUrl::isWeb(download)) {
        showImportError(tr("Invalid import link: URL must be http(s)."));
        return;
    }
    // The host gets a line of its own so that it stands out from a long address; a user name and
    // password are left out of the text.
    const QString question = tr("Do you want to download and import a modpack from:\n%1\n\nURL:\n%2")
                                 .arg(download.host(), download.toDisplayString(QUrl::RemoveUserInfo));
    if (!m_services.dialogs->askYesNo(this, QMessageBox::Question, tr("Install modpack"), question,
                                      QMessageBox::Yes))
        return;
    // Set only after the user agreed, because importDownload starts without asking.
    item.downloadAddress = download;
    importDownload(item);
}

void MainWindow::passOAuthRedirect(const QUrl &address)
{
    QVariantMap reply;
    const QList<QPair<QString, QString>> items = QUrlQuery(address).queryItems(QUrl::PrettyDecoded);
    // A later value replaces an earlier one with the same key, so the last "state" is the one
    // compared. A reply without it gives an empty text, which is why an empty expected state must
    // be ruled out separately.
    for (const auto &[key, value] : items)
        reply.insert(key, value);
    // A redirect nobody waits for, or one for another sign-in, could hand an attacker's code to
    // the account flow.
    if (m_expectedOAuthState.isEmpty() || reply.value(QStringLiteral("state")).toString() != m_expectedOAuthState) {
        qWarning() << "Ignoring a sign-in redirect that no sign-in waits for:" << importLogAddress(address);
        showImportError(tr("Cannot open %1: no sign-in is waiting for it.").arg(importLogAddress(address)));
        return;
    }
    // Each state serves once, so the same redirect arriving again is refused. It is cleared before
    // the signal, so that a slot which starts another sign-in does not have its new state wiped.
    m_expectedOAuthState.clear();
    emit oauthReplyReceived(reply);
}

void MainWindow::importDownload(ImportItem &item)
{
    const QUrl url = item.downloadAddress;
    if (!url.isValid())
        return;
    const QString shown = url.toDisplayString(QUrl::RemoveUserInfo);
    // Needed here although import links were checked already: plain addresses and those from a
    // CurseForge reply come in unchecked.
    if (!WebUrl::isWeb(url)) {
        showImportError(tr("Cannot download %1: only http and https addresses are downloaded.").arg(shown));
        return;
    }
    HttpMetaCache *cache = m_services.metacache;
    if (!cache || !m_services.network) {
        showImportError(tr("Cannot download %1: no network is available.").arg(shown));
        return;
    }
    // The cache path comes from the address through the one confined key, never from its
    // decoded path alone: "%2e%2e%2f" stays a name inside the cache.
    const QString base = QStringLiteral("general");
    const auto key = InstanceImportTask::cacheKeyFor(url, cache->baseFolder(base));
    if (!key) {
        showImportError(tr("Cannot download %1: %2").arg(shown, key.error()));
        return;
    }
    auto entry = cache->lookupEntry(base, *key);
    // Marks an earlier download under the same key as out of date, so it is not simply taken as
    // current.
    entry->setStale(true);
    // The path is settled before the job starts, so an entry without a usable path costs no
    // download.
    const auto path = entry->fullPath();
    if (!path) {
        showImportError(tr("Cannot download %1: %2").arg(shown, path.error()));
        return;
    }
    auto job = makeShared<NetJob>(tr("Modpack download"), m_services.network);
    job->addRequest(Net::Request::makeCachedDownload(url, entry, Net::Request::ApiHeaders));
    // Stays false after a failure or an abort, so only a finished download goes on. It and the job
    // are declared before the dialog, which is therefore destroyed first and takes the connections
    // with it.
    bool done = false;
    ProgressDialog dialog(this);
    connect(job.get(), &Task::failed, &dialog, [this](const QString &reason) { showImportError(reason); });
    connect(job.get(), &Task::succeeded, &dialog, [&done] { done = true; });
    dialog.showSkipButton(ProgressDialog::tr("Abort"));
    dialog.runTaskModal(job.get());
    if (!done)
        return;
    // From here a download is handled like a dropped file, with the ids and version gathered on
    // the way still in the item.
    item.localFileAddress = QUrl::fromLocalFile(*path);
    importLocalFile(item);
}

void MainWindow::importLocalFile(ImportItem &item)
{
    const QString path = QDir::toNativeSeparators(item.localFileAddress.toLocalFile());
    const QFileInfo file(path);
    // A path that does not exist is only logged; the user sees no box.
    if (path.isEmpty() || !file.exists()) {
        qDebug() << "Ignoring invalid path" << path;
        return;
    }
    // Without a classifier the file counts as unidentified.
    const LocalResourceType kind =
        m_services.classifyFile ? m_services.classifyFile(file) : LocalResourceType::Unidentified;
    // A file that is no importable resource is offered as a source for a new instance, along with
    // any pack ids from its link.
    if (!importableResourceTypes.contains(kind)) {
        openNewInstanceDialog(path, item.extra);
        return;
    }
    InstanceList &instances = *m_services.instances;
    // Checked before the target dialog, which would have nothing to offer.
    if (instances.rowCount() == 0) {
        m_services.dialogs->showMessage(this, QMessageBox::Critical, tr("No instance!"),
                                        tr("No instance available to add the resource to.\nPlease create a new "
                                           "instance before attempting to install this resource again."),
                                        MainWindowDialogs::Blocking::No);
        return;
    }
    const QString id = m_services.dialogs->chooseImportTarget(this, path, kind, instances);
    if (id.isEmpty())
        return;
    qDebug() << "Adding resource" << path << "to" << id;
    // Looked up by id only after the dialog has closed. The cast also gives null for an id not
    // found, and for an instance that is not a Minecraft one.
    auto *instance = qobject_cast<MinecraftInstance *>(instances.findInstance(id));
    if (!instance)
        return;
    // Only a file that came through a CurseForge lookup has a valid projectId and is installed
    // with its metadata; dropped files and other downloads go in plain.
    const auto install = [&item, &path](ResourceFolderModel *model) {
        if (item.version.projectId.isValid())
            model->installResourceWithFlameMetadata(path, item.version);
        else
            model->installResource(path);
    };
    switch (kind) {
    case LocalResourceType::Mod:
        install(instance->modsModel());
        break;
    case LocalResourceType::ResourcePack:
        install(instance->resourcePacksModel());
        break;
    case LocalResourceType::ShaderPack:
        install(instance->shaderPacksModel());
        break;
    case LocalResourceType::TexturePack:
        install(instance->texturePacksModel());
        break;
    case LocalResourceType::WorldSave:
        // Worlds have a model of their own that takes the file info, so they bypass the helper and
        // carry no metadata.
        instance->worldsModel()->installWorldFile(file);
        break;
    case LocalResourceType::DataPack:
        qWarning() << "Importing of Data Packs not supported at this time. Ignoring" << path;
        break;
    // Reached when a kind is listed in importableResourceTypes but has no case here; a new kind
    // needs both.
    default:
        qDebug() << "Can't Identify" << path << "Ignoring it.";
        break;
    }
}
