#pragma once

#include "modplatform/updates/CheckUpdateTask.h"
#include "net/Request.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariant>

#include <atomic>
#include <memory>

// The CurseForge update check: the file list of every resource's project for the game version
// is fetched (one request each, in one job), the newest acceptable file chosen, and the
// changelogs of the updates fetched afterwards as jobs of their own. Files the author lets no
// other program download are reported through checkFailed with the page where the user can
// fetch them by hand. A resource whose files could not be fetched or read is reported too. The
// replies are read on a worker, entry by entry, before they are applied.
class FlameCheckUpdate : public CheckUpdateTask {
    Q_OBJECT

public:
    using CheckUpdateTask::CheckUpdateTask;

protected slots:
    void executeTask() override;

private slots:
    void collectBlockedMods();

private:
    // A project's files, newest first.
    using FileList = QList<ModPlatform::IndexedVersion>;
    // Runs on a worker: a file that does not read makes the whole list unreadable.
    static Expected<FileList> readFileList(const QByteArray &response, const QVariant &projectId,
                                           const std::atomic_bool &stop);
    void getLatestVersionCallback(Resource *resource, const Expected<FileList> &files);
    struct Changelog {
        std::size_t update; // index into the update records
        std::shared_ptr<QString> text;
    };

    void versionsEnded();
    void getChangelogs();
    void reportBlocked(const ModPlatform::IndexedPack &project, Resource *resource);
    // The projects of blocked files a worker read, in reply order, each with its id.
    using BlockedProjects = QList<QPair<QString, ModPlatform::IndexedPack>>;
    // Runs on a worker: it knows the projects asked for by their ids only.
    static Expected<BlockedProjects> readBlockedProjects(const QByteArray &response, const QSet<QString> &asked,
                                                        const std::atomic_bool &stop);
    static QString blockedReason();
    void forwardProgress(const Task::Ptr &job);

    QHash<Resource *, QString> m_blocked; // resource → id of its newest, not downloadable file
    // The requests for file lists that have not been answered, and whose they are.
    QHash<Resource *, Net::Request::Ptr> m_unanswered;
    QList<Changelog> m_changelogs;
};
