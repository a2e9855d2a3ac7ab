#pragma once

#include "java/JavaListLoadTask.h"
#include "meta/BaseVersionList.h"

#include <QList>

// The Java installations found on this machine, one row each, sorted by architecture, version
// and path. The application keeps one list of everything detected; the Java settings page keeps
// a second one of the runtimes the launcher downloaded itself (onlyManaged).
class JavaInstallList : public BaseVersionList {
    Q_OBJECT

public:
    enum class Status { NotLoaded, Loading, Loaded };

    explicit JavaInstallList(QObject *parent = nullptr, bool onlyManaged = false);

    // Starts a detection unless one runs, and returns the running one. Every detection probes
    // anew, so the argument changes nothing.
    Task::Ptr createLoadTask(bool force) override;
    bool isReady() const override;
    BaseVersion::Ptr versionAt(int row) const override;
    int versionCount() const override;
    QList<int> supportedRoles() const override;
    void sortList() override;

    QVariant data(const QModelIndex &index, int role) const override;

    Status status() const { return m_status; }

public slots:
    // Replaces every entry by the detected ones and ends the detection.
    void updateListData(QList<BaseVersion::Ptr> versions) override;

private:
    void sortEntries();

    Status m_status = Status::NotLoaded;
    JavaListLoadTask::Ptr m_loadTask;
    QList<BaseVersion::Ptr> m_versions; // each a JavaInstall
    bool m_onlyManaged;
};
