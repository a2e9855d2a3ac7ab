#pragma once

#include "core/tasks/Task.h"
#include "meta/BaseEntity.h"
#include "meta/Version.h"
#include "meta/VersionList.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace Meta {

// The metadata service's index: one version list per package uid, as a one-column list model
// and as an entity (mirror file "index.json"). Lists are only ever added, so pointers to them
// stay valid for the index's life.
class Index : public QAbstractListModel, public BaseEntity {
    Q_OBJECT

public:
    enum Role {
        UidRole = Qt::UserRole,
        NameRole,
        ListPtrRole,
    };

    explicit Index(QObject *parent = nullptr);
    // Of several lists with one uid, the last is found by uid; all keep their rows.
    explicit Index(const QList<VersionList::Ptr> &lists, QObject *parent = nullptr);
    ~Index() override;

    const QList<VersionList::Ptr> &lists() const { return m_lists; }
    // The list of that uid, added as a new row when the index does not hold it yet.
    VersionList::Ptr versionList(const QString &uid);
    bool knowsUid(const QString &uid) const { return m_uids.contains(uid); }

    // Merges a freshly parsed index: known lists take its names and checksums, new ones are
    // appended. Nothing is removed.
    void mergeIndex(const std::shared_ptr<Index> &other);

    // The task that loads one version, not started: queue it as a step of a larger task, and
    // after its end take versionList(uid)->version(versionId). Online with
    // "MetaRefreshOnLaunch", the index and the list are refreshed before the version; otherwise
    // the version is loaded alone.
    Task::Ptr startVersionLoad(const QString &uid, const QString &versionId, NetworkMode mode);
    // Loads one version online, as startVersionLoad() does, and calls done with it once the
    // load has ended, however it ended: callers check the version (loadedAndCurrent(), data()).
    // done runs on this thread from the event loop, never inside this call, and not at all when
    // context is destroyed first. The returned task is running: keep it to show its progress or
    // to abort it, or drop it; the load goes on either way.
    //     index->loadVersion(uid, id, this, [this](const Version::Ptr &version) { ... });
    Task::Ptr loadVersion(const QString &uid, const QString &versionId, QObject *context,
                          std::function<void(const Version::Ptr &)> done);

    QStringList mirrorPathParts() const override { return {QStringLiteral("index.json")}; }
    DocumentParser documentParser() const override { return &Index::parseDocument; }
    DocumentReader documentReader() const override { return &Index::readDocument; }
    void moveToHomeThread(QThread *home) override;
    void mergeParsed(const std::shared_ptr<BaseEntity> &parsed) override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    static Expected<std::shared_ptr<BaseEntity>> parseDocument(const QJsonObject &object, QThread *home);
    static std::shared_ptr<BaseEntity> readDocument(const QByteArray &bytes);
    // Enters the list at the next row: lookup, owner and the row's change notices.
    void adoptList(const VersionList::Ptr &list);

    QList<VersionList::Ptr> m_lists;
    QHash<QString, VersionList::Ptr> m_uids;
};

} // namespace Meta
