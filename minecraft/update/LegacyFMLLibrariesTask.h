#pragma once

#include "meta/versionfile/libraries/LegacyFmlLibraries.h"
#include "minecraft/update/DownloadJobTask.h"

#include <QList>
#include <QMap>
#include <QPointer>

class MinecraftInstance;

// Gives game versions 1.3.2 to 1.5.2 with Forge the FML library files old Forge expects in the
// game folder's "lib" folder: the missing ones are downloaded into the shared "fmllibs" cache,
// each checked against its SHA-1, and copied into the instance.
class LegacyFMLLibrariesTask : public DownloadJobTask {
    Q_OBJECT

public:
    using Table = QMap<QString, QList<FmlLibrary>>;

    // The table says which files each game version needs; the built-in one unless a test
    // brings files of its own.
    explicit LegacyFMLLibrariesTask(MinecraftInstance *instance, const Table &table = LegacyFmlLibraries::table());
    ~LegacyFMLLibrariesTask() override;

private slots:
    void fmllibsFinished();
    void fmllibsFailed(const QString &reason);

protected:
    void executeTask() override;

private:
    QString libFolder() const;

    QPointer<MinecraftInstance> m_instance; // not owned
    Table m_table;
    QList<FmlLibrary> m_libsToProcess;
};
