#pragma once

#include "core/tasks/Task.h"
#include "minecraft/resources/Resource.h"

#include <QDir>
#include <QMap>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

// One scan of a resource folder: a resource for every entry, paired with the metadata records
// of the index folder. Runs on a pool thread; the model reads the result after `succeeded`.
// While scanning it renames a disabled copy whose enabled copy exists out of the way and, when
// asked, deletes metadata records whose file is gone. Every scan first ends the replacements of
// resources their program left half done (ResourceReplacement::recover).
class ResourceFolderLoadTask : public Task {
    Q_OBJECT

public:
    struct Result {
        QMap<QString, Resource::Ptr> resources; // by internal id
    };
    using ResultPtr = std::shared_ptr<Result>;
    // Makes a resource of the model's kind; called on the pool thread, so it must not reach
    // into the model.
    using Factory = std::function<Resource::Ptr(const QFileInfo &)>;

    ResourceFolderLoadTask(const QDir &resourceDir, const QDir &indexDir, bool isIndexed, bool cleanOrphans,
                           Factory factory);

    bool isAbortable() const override { return true; }
    ResultPtr result() const { return m_result; }

public slots:
    // The scan runs to its end; it then emits `finished` alone.
    bool abort() override;

protected:
    void executeTask() override;

private:
    void loadIndex();
    void addEntry(const QFileInfo &entry);

    QDir m_resourceDir;
    QDir m_indexDir;
    bool m_isIndexed;
    bool m_cleanOrphans;
    Factory m_factory;
    ResultPtr m_result;
    std::atomic<bool> m_aborted = false;
    QThread *m_threadAtConstruction;
};
