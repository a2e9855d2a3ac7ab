#pragma once

#include "core/Expected.h"
#include "core/tasks/Task.h"
#include "meta/BaseEntity.h"
#include "net/NetJob.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QString>

class QThreadPool;

#include <memory>

namespace Meta {

class ParsingValidator;

// Loads one metadata entity: from its mirror file when that is good enough for the mode, else
// from the service through the download cache, which replaces the mirror file only with a
// document that passed its checksum and parsed; the entity takes that document only after the
// replacement. Reading, hashing and parsing the mirror file run on a worker thread; the entity
// is touched on this task's thread only. Made by BaseEntity::makeLoadTask only.
class BaseEntityLoadTask : public Task {
    Q_OBJECT

public:
    // The entity owns this task through its current load task; the task may outlive it and
    // then ends failing at its next step.
    BaseEntityLoadTask(BaseEntity *entity, NetworkMode mode, bool forceUpdate);
    // Cancels the mirror file's worker and waits for it.
    ~BaseEntityLoadTask() override;

    bool isAbortable() const override;

    // The threads mirror files are read and parsed on, at most two at once. Each thread the C
    // library gives a heap of its own, and the records a parse makes live on in it: every further
    // thread spreads the same lists over more fresh memory, and touching fresh memory for the
    // first time is what building thousands of versions costs most.
    static QThreadPool &readingPool();

    // Told by the dying entity. The task ends from the event loop: ending at once would let
    // receivers of its end signals reach into the entity being destroyed.
    void entityDestroyed();

public slots:
    bool abort() override;

protected:
    void executeTask() override;

private:
    // What the worker found in the mirror file.
    struct LocalCopy {
        QString error;  // reading or parsing failed
        QString sha256; // lower-case hexadecimal of the bytes; empty when they were not read
        std::shared_ptr<BaseEntity> parsed; // when a parse was asked for and succeeded
    };

    static void readLocalCopy(QPromise<LocalCopy> &promise, const QString &path, bool parse,
                              BaseEntity::DocumentParser parser, BaseEntity::DocumentReader reader,
                              QThread *home);

    // Null once the entity is gone.
    BaseEntity *entity() const;
    void localCopyRead();
    void dropLocalCopy(BaseEntity &entity, const QString &reason);
    // Compares the mirror file's checksum with the expected one, then decides.
    void checkLocalCopy(BaseEntity &entity);
    // Ends with the local copy or downloads; unconditional asks the service for the whole
    // document whatever the cache entry holds.
    void decide(BaseEntity &entity, bool matches, bool unconditional);
    void startDownload(BaseEntity &entity, bool unconditional);
    void downloadSucceeded();
    void failNamingFile(const QString &reason);
    void endWithoutEntity();

    BaseEntity *m_entity; // not owned; valid while m_entityLifetime has not expired
    std::weak_ptr<const void> m_entityLifetime;
    QString m_fileName;
    QString m_path;
    NetworkMode m_mode;
    bool m_forceUpdate;
    NetJob::Ptr m_job;
    std::shared_ptr<ParsingValidator> m_parsing;
    QFuture<LocalCopy> m_worker;
    QFutureWatcher<LocalCopy> m_workerWatcher;
};

} // namespace Meta
