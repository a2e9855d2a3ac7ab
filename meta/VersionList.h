#pragma once

#include "meta/BaseEntity.h"
#include "meta/BaseVersionList.h"
#include "meta/Version.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Meta {

class Index;

// The versions of one metadata package, as a list model and as an entity (mirror file
// uid + "/index.json"). Versions once in the list stay in it, so pointers kept by callers stay
// the live objects and see later merges.
class VersionList : public BaseVersionList, public BaseEntity {
    Q_OBJECT
    Q_PROPERTY(QString uid READ uid CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)

public:
    using Ptr = std::shared_ptr<VersionList>;

    explicit VersionList(const QString &uid);
    ~VersionList() override;

    const QString &uid() const { return m_uid; }
    const QString &name() const { return m_name; }
    void setName(const QString &name);

    // The index whose lists this one belongs to; its load goes before this list's own.
    Index *metaIndex() const { return m_index; }
    void setMetaIndex(Index *index) { m_index = index; }

    Task::Ptr createLoadTask(bool force) override;
    bool isReady() const override;
    BaseVersion::Ptr versionAt(int row) const override;
    int versionCount() const override { return int(m_versions.size()); }
    QList<int> supportedRoles() const override { return m_supportedRoles; }
    // The roles a view shows as columns; a picker may choose fewer than the list answers.
    void setSupportedRoles(QList<int> roles) { m_supportedRoles = std::move(roles); }
    BaseVersion::Ptr recommendedVersion() const override { return m_recommended; }
    void sortList() override;

    const QList<Version::Ptr> &versions() const { return m_versions; }
    bool hasVersion(const QString &id) const;
    // The version of that id, added as a new row when the list does not hold it yet.
    Version::Ptr version(const QString &id);

    // Loads the list (after the index, as createLoadTask() does) unless it is ready, then calls
    // done; callers check isReady() there. done runs on this thread from the event loop, never
    // inside this call, and not at all when context is destroyed first. Returns the running
    // task, or null when the list was ready and nothing was started.
    //     list->loadIfNeeded(this, [this, list] { if (list->isReady()) ...; });
    Task::Ptr loadIfNeeded(QObject *context, std::function<void()> done);

    Version::Ptr recommendedRequiring(const QString &uid, const QString &version) const;
    Version::Ptr newestRequiring(const QString &uid, const QString &version) const;
    Version::Ptr newestVersion(bool onlyRelease) const;

    void clearExtraRecommended() { m_extraRecommended.clear(); }
    void addExtraRecommended(const QStringList &ids) { m_extraRecommended.append(ids); }

    // Takes the versions of a freshly parsed document, newest first. Such a list is read by the
    // live list it is merged into and shown by no view, so its rows do not follow later changes
    // of the versions even once something listens; mergeList() watches every version the live
    // list takes over.
    void replaceVersions(const QList<Version::Ptr> &versions);
    void mergeList(const Ptr &other);

    QStringList mirrorPathParts() const override;
    DocumentParser documentParser() const override { return &VersionList::parseDocument; }
    DocumentReader documentReader() const override { return &VersionList::readDocument; }
    void moveToHomeThread(QThread *home) override { moveToThread(home); }
    void mergeParsed(const std::shared_ptr<BaseEntity> &parsed) override;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Of two versions of the same type the later release, else the release; ties go to the
    // candidate.
    static Version::Ptr betterOf(const Version::Ptr &current, const Version::Ptr &candidate);

public slots:
    // A metadata list is filled by its own documents only.
    void updateListData(QList<BaseVersion::Ptr>) override {}

signals:
    void nameChanged(const QString &name);

protected:
    Expected<void> checkMirrorNames() const override;
    // The first listener to dataChanged starts the watching of every version.
    void connectNotify(const QMetaMethod &signal) override;

private:
    static Expected<std::shared_ptr<BaseEntity>> parseDocument(const QJsonObject &object, QThread *home);
    static std::shared_ptr<BaseEntity> readDocument(const QByteArray &bytes);
    friend class Version;

    // Makes the version's changes show as changes of that row. Nothing is watched until
    // dataChanged has a listener: most lists are only read.
    void watchVersion(int row, const Version::Ptr &version);
    void watchEveryVersion();
    void versionChanged(int row, Version::Change change);
    void appendVersion(const Version::Ptr &version);
    // The lookup by id, built when first needed: a freshly parsed list is merged by its rows
    // and most often asked nothing else.
    const QHash<QString, Version::Ptr> &lookup() const;

    QList<Version::Ptr> m_versions;
    QStringList m_extraRecommended;
    mutable QHash<QString, Version::Ptr> m_lookup;
    mutable bool m_lookupBuilt = true;
    QString m_uid;
    QString m_name;
    Version::Ptr m_recommended;
    QList<int> m_supportedRoles;
    QPointer<Index> m_index;
    bool m_watching = false;
};

} // namespace Meta

Q_DECLARE_METATYPE(Meta::VersionList::Ptr)
