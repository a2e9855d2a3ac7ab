#pragma once

#include "core/tasks/Task.h"
#include "minecraft/resources/Resource.h"

#include <atomic>

// Reads one pack of a folder model on the model's parse thread. The task holds its pack, so a
// row the model drops meanwhile is still alive while the read runs.
class LocalPackParseTask : public Task {
    Q_OBJECT

public:
    int ticket() const { return m_ticket; }
    bool isAbortable() const override { return m_abortable; }

public slots:
    // A read in progress runs to its end; the task then ends aborted.
    bool abort() override;

protected:
    // abortable: texture and shader packs; a data pack's read is not abortable.
    LocalPackParseTask(int ticket, Resource::Ptr pack, bool abortable);

    // Ends the task by the read's answer; failure carries the reason given.
    void finish(bool read, const QString &failure);

    Resource::Ptr m_pack;

private:
    int m_ticket;
    bool m_abortable;
    std::atomic<bool> m_aborted = false;
};
