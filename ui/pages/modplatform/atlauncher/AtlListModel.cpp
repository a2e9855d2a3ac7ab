#include "ui/pages/modplatform/atlauncher/AtlListModel.h"

#include "core/AppServices.h"
#include "core/text/Json.h"
#include "net/Request.h"
#include "ui/pages/modplatform/PackLogoCache.h"
#include "ui/pages/modplatform/PackRow.h"

#include <QDebug>
#include <QJsonArray>

namespace Atl {

ListModel::ListModel(QObject *parent)
    : QAbstractListModel(parent),
      m_logos(new PackLogoCache(QStringLiteral("ATLauncherPacks"), QStringLiteral("ATLauncher"), this))
{
    m_logos->setPlaceholder(QStringLiteral("atlauncher-placeholder"));
    connect(m_logos, &PackLogoCache::logoLoaded, this, &ListModel::logoLoaded);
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
    beginResetModel();
    m_modpacks.clear();
    endResetModel();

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
    if (packs.isEmpty())
        return;
    const int first = int(m_modpacks.size());
    beginInsertRows(QModelIndex(), first, first + int(packs.size()) - 1);
    m_modpacks.append(packs);
    endInsertRows();
}

void ListModel::requestFailed(const QString &reason)
{
    qDebug() << "ATLauncher pack index failed:" << reason;
    m_jobPtr.reset();
    // An empty list must mean that there are no packs, not that none could be had.
    emit loadFailed(tr("Could not load the list of ATLauncher packs: %1").arg(reason));
}

int ListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_modpacks.size());
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (const auto answer = PackRow::outside(index, m_modpacks.size()))
        return *answer;
    const ATLauncher::IndexedPack &pack = m_modpacks.at(index.row());
    if (const auto answer = PackRow::common(role, pack.name, pack.description))
        return *answer;
    switch (role) {
    case Qt::DisplayRole:
        return pack.name;
    case Qt::DecorationRole:
        return m_logos->icon(pack.safeName, logoUrl(pack.safeName));
    case Qt::UserRole:
        return QVariant::fromValue(pack);
    default:
        return {};
    }
}

void ListModel::getLogo(const QString &logo, const QString &logoUrl,
                        const std::function<void(const QString &)> &callback)
{
    m_logos->getLogo(logo, logoUrl, callback);
}

void ListModel::logoLoaded(const QString &logo)
{
    for (int row = 0; row < m_modpacks.size(); ++row) {
        if (m_modpacks.at(row).safeName == logo)
            emit dataChanged(index(row), index(row), {Qt::DecorationRole});
    }
}

} // namespace Atl
