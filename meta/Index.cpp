/*
 * Keeps package version lists in row order beside a hash that finds them by uid; adoptList() is
 * the one place that fills both. A parsed document becomes a separate Index, which mergeParsed()
 * hands to mergeIndex() to be folded into this one, so lists already held stay the same objects.
 * startVersionLoad() builds the task that loads one version, and loadVersion() also starts it.
 * Rows never move once given, and the change notices depend on that.
 */
#include "meta/Index.h"

#include "core/AppServices.h"
#include "core/tasks/SequentialTask.h"
#include "meta/JsonFormat.h"
#include "meta/OnDemandFormat.h"

#include <QThread>

namespace Meta {

Index::Index(QObject *parent) : QAbstractListModel(parent) {}

Index::Index(const QList<VersionList::Ptr> &lists, QObject *parent) : QAbstractListModel(parent)
{
    // No model signals are needed here: nothing can be connected to the model during its
    // construction.
    for (const auto &list : lists)
        adoptList(list);
}

Index::~Index() = default;

VersionList::Ptr Index::versionList(const QString &uid)
{
    if (const auto it = m_uids.constFind(uid); it != m_uids.constEnd())
        return *it;
    auto list = std::make_shared<VersionList>(uid);
    const int row = int(m_lists.size());
    beginInsertRows(QModelIndex(), row, row);
    adoptList(list);
    endInsertRows();
    return list;
}

void Index::mergeIndex(const std::shared_ptr<Index> &other)
{
    // An empty index takes everything in a single reset instead of one insertion per list. The
    // branches differ on a repeated uid: here both lists get a row, while below the second one is
    // merged into the first.
    if (m_lists.isEmpty()) {
        beginResetModel();
        for (const auto &list : std::as_const(other->m_lists))
            adoptList(list);
        endResetModel();
        return;
    }

    for (const auto &incoming : std::as_const(other->m_lists)) {
        const auto it = m_uids.constFind(incoming->uid());
        if (it == m_uids.constEnd()) {
            const int row = int(m_lists.size());
            beginInsertRows(QModelIndex(), row, row);
            adoptList(incoming);
            endInsertRows();
            continue;
        }
        // The live list keeps its versions, state and load task; callers hold it.
        const VersionList::Ptr &existing = *it;
        if (existing->name() != incoming->name())
            existing->setName(incoming->name());
        existing->takeExpectedSha256(*incoming);
    }
}

Task::Ptr Index::startVersionLoad(const QString &uid, const QString &versionId, NetworkMode mode)
{
    // Asking for an unknown uid adds its list as a row, even if the load later fails.
    const VersionList::Ptr list = versionList(uid);
    const Version::Ptr version = list->version(versionId);
    if (mode == NetworkMode::Offline || !AppServices::boolSetting(QStringLiteral("MetaRefreshOnLaunch")))
        return version->makeLoadTask(mode, false);

    //: This is for the task name that loads the meta index.
    auto sequence = makeShared<SequentialTask>(tr("Load meta for %1:%2").arg(uid, versionId));
    // The order matters: the index carries the checksums of the lists, and a list those of its
    // versions. The index step is left out once the index came from the network, but the list step
    // is queued on each call.
    if (state() != State::FromNetwork)
        sequence->queueSubtask(makeLoadTask(mode, false));
    sequence->queueSubtask(list->makeLoadTask(mode, false));
    sequence->queueSubtask(version->makeLoadTask(mode, false));
    return sequence;
}

Task::Ptr Index::loadVersion(const QString &uid, const QString &versionId, QObject *context,
                             std::function<void(const Version::Ptr &)> done)
{
    const Task::Ptr task = startVersionLoad(uid, versionId, NetworkMode::Online);
    // Lists and versions are never removed, so this is the object the load fills, and done
    // gets it even when the index is gone by then.
    const Version::Ptr version = versionList(uid)->version(versionId);
    startThenContinue(task, context, [version, done = std::move(done)] { done(version); });
    return task;
}

Expected<std::shared_ptr<BaseEntity>> Index::parseDocument(const QJsonObject &object, QThread *home)
{
    if (auto format = checkFormatVersion(object, true); !format)
        return Unexpected(format.error());
    auto parsed = parseIndexJson(object);
    if (!parsed)
        return Unexpected(parsed.error());
    const std::shared_ptr<Index> &index = *parsed;
    // Qt lets an object be moved only from the thread it lives in, so the parsing thread has to do
    // this before handing the index over.
    index->moveToHomeThread(home);
    return std::shared_ptr<BaseEntity>(index);
}

std::shared_ptr<BaseEntity> Index::readDocument(const QByteArray &bytes)
{
    return readIndexOnDemand(bytes);
}

void Index::moveToHomeThread(QThread *home)
{
    moveToThread(home);
    // The lists are held by shared pointers and are not children of the index, so moving the index
    // does not take them along.
    for (const auto &list : std::as_const(m_lists))
        list->moveToThread(home);
}

void Index::mergeParsed(const std::shared_ptr<BaseEntity> &parsed)
{
    // The cast is unchecked; it holds because parseDocument() and readDocument() both produce an
    // Index.
    mergeIndex(std::static_pointer_cast<Index>(parsed));
}

int Index::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lists.size());
}

QVariant Index::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= m_lists.size())
        return {};
    const VersionList::Ptr &list = m_lists.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() != 0)
            return {};
        // A list without a name shows its uid, whereas NameRole returns the empty name as it is.
        return list->name().isEmpty() ? list->uid() : list->name();
    case UidRole:
        return list->uid();
    case NameRole:
        return list->name();
    case ListPtrRole:
        return QVariant::fromValue(list);
    default:
        return {};
    }
}

QVariant Index::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return tr("Name");
    return {};
}

void Index::adoptList(const VersionList::Ptr &list)
{
    // Taken before the append, so it is the row the list is about to get: with three lists held,
    // row 3. Callers outside a constructor must bracket this call with the model's insert or reset
    // signals.
    const int row = int(m_lists.size());
    m_uids.insert(list->uid(), list);
    list->setMetaIndex(this);
    // With this index as context the connection ends when the index is destroyed, though others
    // may still hold the list.
    connect(list.get(), &VersionList::nameChanged, this, [this, row] {
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed, {Qt::DisplayRole});
    });
    m_lists.append(list);
}

} // namespace Meta
