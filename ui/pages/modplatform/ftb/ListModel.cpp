/*
 * Loads the FTB catalogue as a chain of requests: first the list of pack ids, then one pack after
 * another, each becoming a row as its reply comes in. m_job holds the one job in force, and
 * m_pendingPackIds the ids still to be fetched, including the one under way. Replies are parsed on
 * a worker and their results taken in by this model's methods. A failure emits loadFailed and ends
 * the chain, but the rows added so far stay. Logos arrive separately through PackLogoCache.
 */
#include "ui/pages/modplatform/ftb/ListModel.h"

#include "core/text/SafeHtml.h"
#include "core/AppServices.h"
#include "core/text/Json.h"
#include "ui/pages/modplatform/PackLogoCache.h"

#include <QDebug>
#include <QJsonArray>

#include <utility>

namespace Ftb {

namespace {

// The catalogue is a list of numbers and a pack's record names its versions and art: kilobytes.
constexpr qint64 replySizeCap = 8 * 1024 * 1024;

// Runs on a worker, as does readPack.
Expected<QList<int>> readPackIds(const QByteArray &bytes, const std::atomic_bool &)
{
    const auto document = Json::parseDocumentOrError(bytes, QStringLiteral("Document"));
    if (!document) {
        qWarning().noquote() << "Error while parsing JSON response from FTB: " << document.error();
        qWarning().noquote() << bytes;
        return Unexpected(document.error());
    }
    QList<int> ids;
    // A reply without a "packs" array gives an empty list and no error; requestFinished then asks
    // for nothing more.
    for (const QJsonValue &id : document->object().value(QStringLiteral("packs")).toArray())
        ids.append(id.toInt(0));
    return ids;
}

Expected<FTB::Modpack> readPack(const QByteArray &bytes, const std::atomic_bool &)
{
    FTB::Modpack pack;
    const auto object = Json::parseObjectOrError(bytes, QStringLiteral("Document"));
    // Joins both ways of failing, bad JSON and a record readModpack refuses, into one result, so
    // the branch below logs and returns either.
    const Expected<void> read =
        object ? FTB::readModpack(pack, *object) : Expected<void>(Unexpected(object.error()));
    if (!read) {
        qWarning().noquote() << "Error while parsing JSON response from FTB: " << read.error();
        qWarning().noquote() << bytes;
        return Unexpected(read.error());
    }
    // Not returned as an error, because an error would end the chain; packRequestFinished leaves
    // the pack out and goes on to the next.
    if (pack.versions.isEmpty())
        qWarning().noquote() << "FTB Pack " << pack.id << " ignored. reason: lacking any versions";
    return pack;
}

} // namespace

ListModel::ListModel(QObject *parent)
    : QAbstractListModel(parent), m_logos(new PackLogoCache(QStringLiteral("FTBPacks"), QStringLiteral("FTB"), this))
{
    connect(m_logos, &PackLogoCache::logoLoaded, this, &ListModel::logoLoaded);
}

ListModel::~ListModel()
{
    const NetJob::Ptr job = std::exchange(m_job, nullptr);
    if (job) {
        // Disconnected before abort(), so that no signal from the job calls into a model that is
        // being destroyed.
        disconnect(job.get(), nullptr, this, nullptr);
        job->abort();
    }
}

int ListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a pack, and packs have no children.
    return parent.isValid() ? 0 : int(m_modpacks.size());
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QString ListModel::logoUrl(const FTB::Modpack &pack)
{
    for (const FTB::PackArt &art : pack.art) {
        if (art.type == QLatin1String("square"))
            return art.url;
    }
    return {};
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= m_modpacks.size())
        return QStringLiteral("INVALID INDEX %1").arg(row);
    const FTB::Modpack &pack = m_modpacks.at(row);
    switch (role) {
    case Qt::DisplayRole:
        return pack.name;
    case Qt::ToolTipRole:
        // Qt shows a tooltip that looks like HTML as rich text; converting the plain synopsis
        // keeps its characters as written.
        return SafeHtml::fromPlainText(pack.synopsis);
    case Qt::DecorationRole:
        // A pack without a logo keeps the placeholder; the cache asks for nothing then.
        return m_logos->icon(pack.logoName, logoUrl(pack));
    case Qt::UserRole:
        // The page reads the whole pack from this role when a row is chosen.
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

// Puts a new job into m_job, which silences the one before it. The reader's result goes to
// finished, which must check it for an error; failed hears only of a job that itself failed.
template <typename T>
void ListModel::startJob(const QString &name, const QString &path, Net::ReplyReader<T> read,
                         void (ListModel::*finished)(const Expected<T> &),
                         void (ListModel::*failed)(const QString &))
{
    AppServices *services = AppServices::instance();
    const QUrl url(AppServices::platformServicesInUse().ftbApiBase + path);
    m_job = NetJob::Ptr(new NetJob(name, services ? services->network() : nullptr));
    auto [request, reading] = Net::makeReadingDownload<T>(url, Net::Request::NoOptions, std::move(read));
    request->setSizeCap(replySizeCap);
    m_job->addRequest(request);
    // A raw pointer, only compared in the handlers: a shared one captured by the job's own
    // connections would keep the job alive through itself.
    NetJob *running = m_job.get();
    // Only the job in force is answered: one replaced or aborted since says nothing.
    connect(running, &Task::succeeded, this, [this, running, finished, reading = reading] {
        if (running == m_job.get())
            (this->*finished)(reading->value);
    });
    connect(running, &Task::failed, this, [this, running, failed](const QString &reason) {
        if (running == m_job.get())
            (this->*failed)(reason);
    });
    m_job->start();
}

void ListModel::request()
{
    m_aborted = false;
    // The reset makes attached views drop their indexes into the old rows before new ones arrive.
    beginResetModel();
    m_modpacks.clear();
    endResetModel();
    m_pendingPackIds.clear();
    startJob<QList<int>>(QStringLiteral("Ftb::Request"), QStringLiteral("/modpack/all"), &readPackIds,
                         &ListModel::requestFinished, &ListModel::requestFailed);
}

void ListModel::abortRequest()
{
    if (!m_job)
        return;
    // m_job is emptied before abort(), so a failure signalled from within abort() no longer
    // matches the job in force and shows the user no error.
    const NetJob::Ptr job = std::exchange(m_job, nullptr);
    m_aborted = job->abort();
}

void ListModel::requestFinished(const Expected<QList<int>> &ids)
{
    m_job.reset();
    m_pendingPackIds.clear();
    if (!ids) {
        emit loadFailed(tr("Could not read the list of FTB modpacks: %1").arg(ids.error()));
        return;
    }
    m_pendingPackIds = *ids;
    if (!m_pendingPackIds.isEmpty()) {
        // With ids 7 and 9, pack 7 is requested first; its reply removes 7 and requests 9, and
        // after that reply the list is empty and the chain ends.
        m_currentPackId = m_pendingPackIds.first();
        requestPack();
    }
}

void ListModel::requestFailed(const QString &reason)
{
    m_job.reset();
    m_pendingPackIds.clear();
    emit loadFailed(tr("Could not load the list of FTB modpacks: %1").arg(reason));
}

void ListModel::requestPack()
{
    startJob<FTB::Modpack>(QStringLiteral("Ftb::Search"), QStringLiteral("/modpack/%1").arg(m_currentPackId),
                           &readPack, &ListModel::packRequestFinished, &ListModel::packRequestFailed);
}

void ListModel::packRequestFinished(const Expected<FTB::Modpack> &pack)
{
    if (!m_job || m_aborted)
        return;
    m_job.reset();
    // Removes one occurrence, so an id listed twice is requested twice.
    m_pendingPackIds.removeOne(m_currentPackId);
    if (!pack) {
        emit loadFailed(tr("Could not read the FTB modpack %1: %2").arg(m_currentPackId).arg(pack.error()));
        // Returning without requestNextPack ends the loading here; the ids left over are cleared
        // by the next request().
        return;
    }
    // A pack without versions was logged where it was read.
    if (!pack->versions.isEmpty()) {
        // New packs go to the end: with three rows present, the new one is row 3, announced to the
        // views before the list grows.
        const int row = int(m_modpacks.size());
        beginInsertRows(QModelIndex(), row, row);
        m_modpacks.append(*pack);
        endInsertRows();
    }
    requestNextPack();
}

void ListModel::requestNextPack()
{
    if (m_pendingPackIds.isEmpty())
        return;
    m_currentPackId = m_pendingPackIds.first();
    requestPack();
}

void ListModel::packRequestFailed(const QString &reason)
{
    // As with an unreadable pack, the chain stops here and the remaining ids are not requested.
    m_job.reset();
    m_pendingPackIds.removeOne(m_currentPackId);
    emit loadFailed(tr("Could not load the FTB modpack %1: %2").arg(m_currentPackId).arg(reason));
}

void ListModel::logoLoaded(const QString &logo)
{
    // Goes through all rows, since several packs may share a logo name; only the icon is reported
    // as changed.
    for (int row = 0; row < m_modpacks.size(); ++row) {
        if (m_modpacks.at(row).logoName == logo)
            emit dataChanged(index(row), index(row), {Qt::DecorationRole});
    }
}

} // namespace Ftb
