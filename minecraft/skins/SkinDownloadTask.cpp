/*
 * Runs a chain of requests, one at a time. A player import looks up the id behind the name,
 * fetches that id's profile and then the image the profile names; an address import starts at the
 * image. Each step goes through runRequest(), whose callback starts the next one, and m_request
 * holds the one in flight. The image lands in a temporary file that imageFetched() checks and
 * renames, which is the one way to succeed. Errors end in fail(), which removes the temporary file
 * before the failure is announced.
 */
#include "minecraft/skins/SkinDownloadTask.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/text/Json.h"
#include "minecraft/auth/AuthParsers.h"
#include "minecraft/skins/SkinList.h"
#include "minecraft/skins/SkinModel.h"
#include "minecraft/skins/SkinRequests.h"
#include "net/RawHeaderProxy.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

SkinDownloadTask::SkinDownloadTask(const QString &folder, const QString &fileName)
    : m_folder(folder), m_fileName(fileName)
{
}

SkinDownloadTask::~SkinDownloadTask()
{
    if (m_request) {
        // Disconnected before the abort, or the aborted handler of runRequest() would call fail()
        // on a task being destroyed.
        disconnect(m_request.get(), nullptr, this, nullptr);
        if (m_request->isRunning())
            m_request->abort();
    }
    removeTemporary();
}

SkinDownloadTask::Ptr SkinDownloadTask::fromAddress(const QString &folder, const QUrl &address)
{
    // m_player stays empty here, and that is what marks an address import: executeTask() and the
    // error messages branch on it.
    Ptr task(new SkinDownloadTask(folder, fileNameFor(address)));
    task->m_address = address;
    return task;
}

SkinDownloadTask::Ptr SkinDownloadTask::fromPlayer(const QString &folder, const QString &name, const QString &token)
{
    // The name is not checked yet. executeTask() refuses one that breaks the pattern before a
    // request is made or a file saved.
    Ptr task(new SkinDownloadTask(folder, name + QStringLiteral(".png")));
    task->m_player = name;
    task->m_token = token;
    return task;
}

bool SkinDownloadTask::isPlayerName(const QString &name)
{
    // "Alex_1" passes; "ab" is too short and "my-name" fails on its hyphen.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]{3,16}$"));
    return pattern.match(name).hasMatch();
}

QString SkinDownloadTask::fileNameFor(const QUrl &address)
{
    // The address's last segment is the server's to choose: it is cleaned into a plain name of
    // this folder, and a hidden or empty one gives way to a name of our own.
    QString name = FS::cleanFileName(address.fileName(QUrl::FullyDecoded), QLatin1Char('_')).trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name = QStringLiteral("skin");
    // "alex.jpg" becomes "alex.jpg.png", and the fallback "skin" gets its suffix here too.
    if (QFileInfo(name).suffix().toLower() != QLatin1String("png"))
        name += QStringLiteral(".png");
    return name;
}

void SkinDownloadTask::executeTask()
{
    if (!QDir().mkpath(m_folder)) {
        fail(Failure::Save, tr("Cannot create the skins folder %1").arg(m_folder));
        return;
    }
    // Lying in the target folder, the file can be renamed into place without crossing file
    // systems. The random id keeps parallel downloads apart, and the ".part" suffix keeps
    // SkinList, which takes only "png" files, from listing a half-written image.
    m_temporary = QDir(m_folder).absoluteFilePath(
        QStringLiteral(".skin-download-%1.part").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    if (m_player.isEmpty()) {
        fetchImage(m_address);
        return;
    }
    if (!isPlayerName(m_player)) {
        fail(Failure::Download, tr("'%1' is not a player name").arg(m_player));
        return;
    }
    lookUpPlayer();
}

bool SkinDownloadTask::abort()
{
    if (!isRunning())
        return false;
    if (m_request) {
        // Without this the request's aborted signal would reach runRequest()'s handler and report
        // a failed download; emitAborted() below must be the task's only ending.
        disconnect(m_request.get(), nullptr, this, nullptr);
        m_request->abort();
        m_request.reset();
    }
    removeTemporary();
    emitAborted();
    return true;
}

void SkinDownloadTask::runRequest(Net::Request::Ptr request, const QString &reason, std::function<void()> done)
{
    m_request = std::move(request);
    if (m_network)
        m_request->setNetwork(m_network);
    m_request->setLogCategory(&taskMinecraftSkinsLogC);
    connect(m_request.get(), &Task::progress, this, &SkinDownloadTask::setProgress);
    connect(m_request.get(), &Task::succeeded, this, [this, done = std::move(done)] {
        // Released before done(), which may start the next request and store it in m_request; a
        // reset afterwards would drop that new one.
        m_request.reset();
        done();
    });
    connect(m_request.get(), &Task::failed, this, [this, reason](const QString &why) {
        qCCritical(taskMinecraftSkinsLogC).noquote() << reason << why;
        m_request.reset();
        fail(Failure::Download, reason);
    });
    // The task's own abort() disconnects first, so an abort arriving here came from elsewhere and
    // counts as a failed download.
    connect(m_request.get(), &Task::aborted, this, [this, reason] {
        m_request.reset();
        fail(Failure::Download, reason);
    });
    m_request->start();
}

void SkinDownloadTask::lookUpPlayer()
{
    setStatus(tr("Looking up %1").arg(m_player));
    const QUrl url(AppServices::loginServicesInUse().minecraftServicesBase
                   + QStringLiteral("/minecraft/profile/lookup/name/") + m_player);
    auto [request, body] = Net::Request::makeByteArrayDownload(url);
    request->setSizeCap(Net::Request::smallReplyCap);
    // The account's token is attached to this request alone; the profile and image requests are
    // set up without it.
    request->attachHeaderProxy(std::make_unique<Net::RawHeaderProxy>(
        QList<Net::HeaderPair>{{"Authorization", QStringLiteral("Bearer %1").arg(m_token).toUtf8()}}));
    // The reply arrives after this method has returned, so the buffer is kept in a member for the
    // callback to read.
    m_body = body;
    runRequest(request, tr("failed to get user UUID"), [this] { lookUpFinished(*m_body); });
}

void SkinDownloadTask::lookUpFinished(const QByteArray &body)
{
    const auto document = Json::parseDocumentOrError(body, QStringLiteral("Minecraft skin service"));
    if (!document) {
        qCWarning(taskMinecraftSkinsLogC).noquote()
            << "Error while parsing JSON response from Minecraft skin service:" << document.error();
        fail(Failure::Download, tr("failed to parse get user UUID response"));
        return;
    }
    // A reply that is no object, lacks the id or holds one that is not a string gives an empty
    // string here, so the one check below covers all three.
    const QString id = document->object().value(QStringLiteral("id")).toString();
    if (id.isEmpty()) {
        fail(Failure::Download, tr("user id is empty"));
        return;
    }
    // body refers to the buffer in m_body, which fetchProfile() replaces: the id has been copied
    // out, and body must not be used after this call.
    fetchProfile(id);
}

void SkinDownloadTask::fetchProfile(const QString &id)
{
    setStatus(tr("Fetching the profile of %1").arg(m_player));
    // The id comes from the reply: it stays one path segment whatever it holds.
    const QUrl url(AppServices::loginServicesInUse().sessionServerBase + QStringLiteral("/session/minecraft/profile/")
                   + QString::fromLatin1(QUrl::toPercentEncoding(id)));
    auto [request, body] = Net::Request::makeByteArrayDownload(url);
    request->setSizeCap(Net::Request::smallReplyCap);
    m_body = body;
    runRequest(request, tr("failed to get user profile"), [this] { profileFinished(*m_body); });
}

void SkinDownloadTask::profileFinished(const QByteArray &body)
{
    if (!AuthParsers::readTexturedProfile(body, m_profile)) {
        fail(Failure::Download, tr("failed to parse get user profile response"));
        return;
    }
    fetchImage(QUrl(m_profile.skin.url));
}

void SkinDownloadTask::fetchImage(const QUrl &address)
{
    setStatus(tr("Downloading the skin"));
    const QString reason = m_player.isEmpty() ? tr("Unable to download the skin: '%1'.").arg(address.toString())
                                              : tr("failed to download skin");
    runRequest(Net::Request::makeFileDownload(address, m_temporary), reason, [this] { imageFetched(); });
}

void SkinDownloadTask::imageFetched()
{
    // Checked while the file still has its temporary name, so an image that is refused has not
    // appeared in the list.
    if (!SkinModel::isSkinPng(m_temporary)) {
        fail(Failure::NotASkin, m_player.isEmpty() ? tr("Skin images must be 64x64 or 64x32 pixel PNG files.")
                                                   : tr("the skin is invalid"));
        return;
    }
    // Another file may take the free name first: the rename never replaces one, so it is tried
    // again with the next free name.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // If "Alex.png" is taken this gives "Alex1.png", then "Alex2.png" and so on up to 256. An
        // empty path means that no name can be had, so trying again is pointless.
        const QString target = SkinList::uniqueSkinPath(QDir(m_folder), m_fileName);
        if (target.isEmpty())
            break;
        if (QFile::rename(m_temporary, target)) {
            // The file now lives at the target, so the destructor has nothing left to remove. The
            // saved path is set before emitSucceeded() because a listener may ask for it during
            // the signal.
            m_temporary.clear();
            m_savedPath = target;
            emitSucceeded();
            return;
        }
    }
    fail(Failure::Save, tr("Cannot save the skin as %1 in %2").arg(m_fileName, m_folder));
}

void SkinDownloadTask::fail(Failure failure, const QString &reason)
{
    // Set before emitFailed(), so that a listener asking failure() during the signal gets the
    // right kind.
    m_failure = failure;
    removeTemporary();
    emitFailed(reason);
}

void SkinDownloadTask::removeTemporary()
{
    if (!m_temporary.isEmpty() && QFileInfo::exists(m_temporary))
        QFile::remove(m_temporary);
    // Clearing the path makes a second call do nothing, which matters because the destructor calls
    // this again after fail() or abort().
    m_temporary.clear();
}
