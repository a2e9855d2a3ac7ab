#include "ui/pages/modplatform/atlauncher/AtlListModel.h"

#include "core/AppServices.h"
#include "core/text/Json.h"
#include "net/Request.h"

#include <QDebug>
#include <QJsonArray>

namespace Atl {

ListModel::ListModel(QObject *parent)
    : PackRowsModel(QStringLiteral("ATLauncherPacks"), QStringLiteral("ATLauncher"), parent)
{
    logos()->setPlaceholder(QStringLiteral("atlauncher-placeholder"));
}

ListModel::~ListModel()
{
    // Its handlers point here; a running download must not outlive the list.
    if (const NetJob::Ptr job = std::exchange(m_jobPtr, {}); job && job->isRunning()) {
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
    clearPacks();

    AppServices *services = AppServices::instance();
    auto job = makeShared<NetJob>(QStringLiteral("Atl::Request"), services ? services->network() : nullptr);
    const QUrl url(AppServices::platformServicesInUse().atlDownloadBase +
                   QStringLiteral("launcher/json/packsnew.json"));
    auto [download, response] = Net::Request::makeByteArrayDownload(url, Net::Request::ApiHeaders);
    job->addRequest(download);
    m_jobPtr = job;
    connect(job.get(), &Task::succeeded, this, [this, response = response] { requestFinished(*response); });
    connect(job.get(), &Task::failed, this, &ListModel::requestFailed);
    connect(job.get(), &Task::aborted, this, [this] { requestFailed(QStringLiteral("Aborted")); });
    job->start();
}

void ListModel::requestFinished(const QByteArray &response)
{
    m_jobPtr.reset();
    const auto document = Json::parseDocumentOrError(response, QStringLiteral("Document"));
    if (!document) {
        qWarning() << "Error while parsing JSON response from ATL:" << document.error();
        qWarning() << response;
        emit loadFailed(tr("Could not read the list of ATLauncher packs: %1").arg(document.error()));
        return;
    }
    if (!document->isArray()) {
        emit loadFailed(tr("Could not read the list of ATLauncher packs: it is not a list"));
        return;
    }
    QList<ATLauncher::IndexedPack> packs;
    for (const QJsonValue &element : document->array()) {
        ATLauncher::IndexedPack pack;
        if (auto read = ATLauncher::readIndexedPack(pack, element.toObject()); !read) {
            qDebug().noquote() << QString::fromUtf8(response);
            qWarning() << "Error while reading pack manifest from ATLauncher:" << read.error();
            emit loadFailed(tr("Could not read the list of ATLauncher packs: %1").arg(read.error()));
            return;
        }
        // Packs the user could not install here are not listed.
        if (pack.versions.isEmpty() || pack.type == ATLauncher::PackType::Private || pack.system)
            continue;
        packs.append(pack);
    }
    appendPacks(packs);
}

void ListModel::requestFailed(const QString &reason)
{
    qDebug() << "ATLauncher pack index failed:" << reason;
    m_jobPtr.reset();
    // An empty list must mean that there are no packs, not that none could be had.
    emit loadFailed(tr("Could not load the list of ATLauncher packs: %1").arg(reason));
}

} // namespace Atl
