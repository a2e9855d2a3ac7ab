#pragma once

#include "core/tasks/Task.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class MinecraftInstance;
class Resource;

// What the Modrinth and CurseForge pack exports share: the scan of the game folder through the
// user's file filter, one rescan of the mods folder model, the archive step with its mirrored
// step progress, and abort. Every kept file that the platform step does not turn into a download
// entry is written under "overrides/". A failed, aborted or killed export leaves what was under
// the output name before.
class PackExportTask : public Task {
    Q_OBJECT

public:
    // Answers true for a file to leave out.
    using Filter = std::function<bool(const QFileInfo &)>;

    ~PackExportTask() override;

    bool abort() override;

protected:
    PackExportTask(MinecraftInstance *instance, QString outputPath, Filter filter);

    // Collects the kept files, then rescans the mods folder model and calls hashFiles() once
    // that rescan ended.
    void scanFiles();
    virtual void hashFiles() = 0;

    // Writes the generated files at the archive's root, then the collected files under
    // "overrides/", except those whose path relative to the game folder is in skipped.
    void writeArchive(const QHash<QString, QByteArray> &generated, const QStringList &skipped);

    // Runs a job as the current subtask: succeeded calls onSucceeded, aborted ends the export as
    // aborted, failed calls onFailed (which by default fails the export with the job's reason).
    void runSubtask(const Task::Ptr &task, std::function<void()> onSucceeded,
                    std::function<void(const QString &)> onFailed = {});
    void releaseSubtask();
    void reportAsStep(Task *task);

    // "/"-separated, relative to the game folder.
    QString relativePath(const QFileInfo &file) const;
    // The resource of the mods folder model whose file this is; null when none.
    Resource *resourceOf(const QFileInfo &file, const QList<Resource *> &resources) const;
    // Whether the export can still take results: it is running and not ending.
    bool stillRunning() const { return isRunning(); }

    MinecraftInstance *m_instance;
    QDir m_gameDir;
    QString m_outputPath;
    Filter m_filter;
    QFileInfoList m_files;
    Task::Ptr m_subtask;
};
