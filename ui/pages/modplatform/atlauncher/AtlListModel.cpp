/*
 * Loads the ATLauncher pack index into the list. request() empties the rows and starts a download;
 * readIndex turns the reply into packs on a worker, without touching the model, and
 * requestFinished appends them. A failed or aborted download and an unreadable reply end in
 * loadFailed instead. m_jobPtr holds the job until one of these ends is reached, which lets the
 * destructor stop a download still under way.
 */
#include "ui/pages/modplatform/atlauncher/AtlListModel.h"

#include "core/AppServices.h"
#include "core/text/Json.h"
#include "modplatform/ReplyEntries.h"

#include <QDebug>
#include <QJsonArray>

namespace Atl {

namespace {

// The packs the user could install here, in index order; the first pack that does not read
// makes the whole index unreadable. Runs on a worker.
Expected<QList<ATLauncher::IndexedPack>> readIndex(const QByteArray &bytes, const std::atomic_bool &stop)
{
    struct Index {
        QList<ATLauncher::IndexedPack> packs;
        // Empty while every entry so far has read; otherwise the error of the first that did not.
        QString unreadablePack;
    };
    // Tells a reply that is JSON but no list from other failures, for the logging below.
    bool notAList = false;
    const auto index = ReplyEntries::readList<Index>(
        bytes, {{}, true}, QStringLiteral("Document"),
        [&notAList](const QJsonDocument &document) -> Expected<QJsonArray> {
            notAList = !document.isArray();
            if (notAList)
                return Unexpected(ListModel::tr("it is not a list"));
            return document.array();
        },
        [&bytes](const QJsonObject &entry, Index &index) {
            // Later entries are skipped after a failure, so the error reported stays the first
            // one.
            if (!index.unreadablePack.isEmpty())
                return;
            ATLauncher::IndexedPack pack;
            if (auto read = ATLauncher::readIndexedPack(pack, entry); !read) {
                qDebug().noquote() << QString::fromUtf8(bytes);
                qWarning() << "Error while reading pack manifest from ATLauncher:" << read.error();
                index.unreadablePack = read.error();
                return;
            }
            // Packs the user could not install here are not listed.
            if (pack.versions.isEmpty() || pack.type == ATLauncher::PackType::Private || pack.system)
                return;
            index.packs.append(pack);
        },
        stop);
    if (!index) {
        // A requested stop is no error in the reply, and a reply that is no list is explained by
        // its message, so neither is logged with its bytes.
        if (!stop && !notAList) {
            qWarning() << "Error while parsing JSON response from ATL:" << index.error();
            qWarning() << bytes;
        }
        return Unexpected(index.error());
    }
    if (!index->unreadablePack.isEmpty())
        return Unexpected(index->unreadablePack);
    return index->packs;
}

} // namespace

ListModel::ListModel(QObject *parent)
    : PackRowsModel(QStringLiteral("ATLauncherPacks"), QStringLiteral("ATLauncher"), parent)
{
    logos()->setPlaceholder(QStringLiteral("atlauncher-placeholder"));
}

ListModel::~ListModel()
{
    // Its handlers point here; a running download must not outlive the list.
    if (const NetJob::Ptr job = std::exchange(m_jobPtr, {}); job && job->isRunning()) {
        // Comes before abort(), whose aborted signal would otherwise have requestFailed emit
        // loadFailed from a list being destroyed.
        disconnect(job.get(), nullptr, this, nullptr);
        job->abort();
    }
}

QString ListModel::logoUrl(const QString &safeName)
{
    return AppServices::platformServicesInUse().atlDownloadBase + QStringLiteral("launcher/images/") +
           safeName;
}

void ListModel::request()
{
    // appendPacks adds to the rows there are, so without this a second request would list the
    // packs twice.
    clearPacks();

    AppServices *services = AppServices::instance();
    auto job = makeShared<NetJob>(QStringLiteral("Atl::Request"), services ? services->network() : nullptr);
    const QUrl url(AppServices::platformServicesInUse().atlDownloadBase +
                   QStringLiteral("launcher/json/packsnew.json"));
    auto [download, reading] =
        Net::makeReadingDownload<QList<ATLauncher::IndexedPack>>(url, Net::Request::ApiHeaders, &readIndex);
    job->addRequest(download);
    m_jobPtr = job;
    // A finished download may still hold an unreadable index, so requestFinished checks the result
    // again.
    connect(job.get(), &Task::succeeded, this,
            [this, reading = reading] { requestFinished(reading->value); });
    connect(job.get(), &Task::failed, this, &ListModel::requestFailed);
    connect(job.get(), &Task::aborted, this, [this] { requestFailed(QStringLiteral("Aborted")); });
    job->start();
}

void ListModel::requestFinished(const Expected<QList<ATLauncher::IndexedPack>> &packs)
{
    m_jobPtr.reset();
    if (!packs) {
        emit loadFailed(tr("Could not read the list of ATLauncher packs: %1").arg(packs.error()));
        return;
    }
    appendPacks(*packs);
}

void ListModel::requestFailed(const QString &reason)
{
    qDebug() << "ATLauncher pack index failed:" << reason;
    m_jobPtr.reset();
    // An empty list must mean that there are no packs, not that none could be had.
    emit loadFailed(tr("Could not load the list of ATLauncher packs: %1").arg(reason));
}

} // namespace Atl
