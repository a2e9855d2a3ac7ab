#pragma once

#include "java/download/Metadata.h"
#include "meta/BaseVersionList.h"
#include "meta/Version.h"

#include <QList>

namespace Java {

// The runtimes of one "net.minecraft.java" version that are built for this machine's platform,
// newest first. Empty until that version is loaded; every finished load rebuilds it.
class VersionList : public BaseVersionList {
    Q_OBJECT

public:
    explicit VersionList(Meta::Version::Ptr version, QObject *parent = nullptr);

    // The version's own load, online; a load already running is shared. Not started.
    Task::Ptr createLoadTask(bool force) override;
    bool isReady() const override;
    BaseVersion::Ptr versionAt(int row) const override;
    int versionCount() const override;
    QList<int> supportedRoles() const override;
    void sortList() override;

    QVariant data(const QModelIndex &index, int role) const override;

public slots:
    // The list is filled from its version only.
    void updateListData(QList<BaseVersion::Ptr>) override {}
    // Takes the runtimes of the version for this platform, inside one model reset.
    void rebuildForPlatform();

private:
    void sortEntries();

    Meta::Version::Ptr m_version;
    QList<Metadata::Ptr> m_runtimes;
};

} // namespace Java
