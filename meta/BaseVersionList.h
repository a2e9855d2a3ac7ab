#pragma once

#include "core/tasks/Task.h"
#include "meta/BaseVersion.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

// The list model of everything offered as a choice of versions. Entries are BaseVersions; which
// of the roles below a list answers is its own choice, reported by supportedRoles().
class BaseVersionList : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        BaseVersionRole = Qt::UserRole, // the entry as a BaseVersion::Ptr
        VersionRole,                    // display text
        VersionIdRole,
        ParentGameVersionRole,
        RecommendedRole,
        LatestRole,
        TypeRole,
        BranchRole,
        PathRole,
        JavaNameRole,
        JavaMajorRole,
        ArchitectureRole,
        SortRole,
        UidRole = Qt::UserRole + 100,
        TimeRole,
        RequiresRole,
        MetaVersionRole,
    };
    Q_ENUM(Role)

    explicit BaseVersionList(QObject *parent = nullptr);

    virtual Task::Ptr createLoadTask(bool force) = 0;
    virtual bool isReady() const = 0;
    // Defined for rows 0 .. versionCount() - 1 only.
    virtual BaseVersion::Ptr versionAt(int row) const = 0;
    virtual int versionCount() const = 0;
    virtual QList<int> supportedRoles() const;
    // The first entry in row order with exactly that id; null when none has it.
    virtual BaseVersion::Ptr findById(const QString &id) const;
    // The first row's entry; null for an empty list.
    virtual BaseVersion::Ptr recommendedVersion() const;
    virtual void sortList() = 0;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

public slots:
    // Takes over a freshly loaded list.
    virtual void updateListData(QList<BaseVersion::Ptr> versions) = 0;

protected:
    // The Java major version as shown: "java17" reads "Java 17".
    static QString javaMajorText(const QString &text);
};
