#pragma once

#include "core/tasks/Task.h"
#include "meta/BaseVersionList.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QVariant>

// One entry of a fake version list: its roles' values by role number.
class FakeVersion : public BaseVersion {
public:
    explicit FakeVersion(QHash<int, QVariant> values) : m_values(std::move(values)) {}

    QString versionId() const override { return m_values.value(BaseVersionList::VersionIdRole).toString(); }
    QString displayName() const override { return m_values.value(BaseVersionList::VersionRole).toString(); }
    QString typeText() const override { return m_values.value(BaseVersionList::TypeRole).toString(); }
    QVariant value(int role) const { return m_values.value(role); }
    void setValue(int role, const QVariant &value) { m_values.insert(role, value); }

private:
    QHash<int, QVariant> m_values;
};

// A load that ends only when the test says so.
class FakeLoadTask : public Task {
    Q_OBJECT

public:
    int starts = 0;
    void succeed() { emitSucceeded(); }
    void fail(const QString &reason) { emitFailed(reason); }

protected:
    void executeTask() override { ++starts; }
};

// A version list whose supported roles, entries and load task each test chooses.
class FakeVersionList : public BaseVersionList {
    Q_OBJECT

public:
    explicit FakeVersionList(QList<int> roles, QObject *parent = nullptr)
        : BaseVersionList(parent), m_roles(std::move(roles)), m_task(new FakeLoadTask)
    {}
    // A load handed to an asker that went away is held until it ends: end it with the list, so
    // nothing outlives the test.
    ~FakeVersionList() override
    {
        if (lastFreshTask && lastFreshTask->isRunning())
            lastFreshTask->fail(QStringLiteral("The list is gone"));
    }

    // Entries named by their version text; the sort key falls with the row, so the list's own
    // order is the shown order.
    void setVersions(const QList<QHash<int, QVariant>> &entries)
    {
        beginResetModel();
        m_versions.clear();
        for (qsizetype row = 0; row < entries.size(); ++row) {
            QHash<int, QVariant> values = entries.at(row);
            if (!values.contains(VersionIdRole))
                values.insert(VersionIdRole, values.value(VersionRole));
            if (!values.contains(SortRole))
                values.insert(SortRole, -row);
            m_versions.append(std::make_shared<FakeVersion>(values));
        }
        endResetModel();
    }
    void setNames(const QStringList &names)
    {
        QList<QHash<int, QVariant>> entries;
        for (const QString &name : names)
            entries.append({{VersionRole, name}});
        setVersions(entries);
    }
    void setSortKey(int row, qint64 key)
    {
        m_versions.at(row)->setValue(SortRole, key);
        emit dataChanged(index(row), index(row));
    }

    bool ready = true;
    // Like the metadata's lists: a new load for every asker, held by the asker alone.
    bool freshTasks = false;
    QPointer<FakeLoadTask> lastFreshTask;
    int loadRequests = 0;
    FakeLoadTask *task() const { return static_cast<FakeLoadTask *>(m_task.get()); }

    Task::Ptr createLoadTask(bool) override
    {
        ++loadRequests;
        if (freshTasks) {
            Task::Ptr task = makeShared<FakeLoadTask>();
            lastFreshTask = static_cast<FakeLoadTask *>(task.get());
            return task;
        }
        return m_task;
    }
    bool isReady() const override { return ready; }
    BaseVersion::Ptr versionAt(int row) const override { return m_versions.at(row); }
    int versionCount() const override { return int(m_versions.size()); }
    QList<int> supportedRoles() const override { return m_roles; }
    void sortList() override {}

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= versionCount())
            return {};
        if (role == BaseVersionRole)
            return QVariant::fromValue(BaseVersion::Ptr(m_versions.at(index.row())));
        return m_versions.at(index.row())->value(role);
    }

public slots:
    void updateListData(QList<BaseVersion::Ptr>) override {}

private:
    QList<int> m_roles;
    QList<std::shared_ptr<FakeVersion>> m_versions;
    Task::Ptr m_task;
};
