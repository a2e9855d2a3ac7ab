#pragma once

#include "core/tasks/Task.h"
#include "minecraft/mod/ModDetails.h"

#include <QFileInfo>

#include <atomic>
#include <memory>

// Reads one mod file's descriptor off the GUI thread for a mod folder model. The result
// outlives the task: the model keeps its own reference to it.
class LocalModParseTask : public Task {
    Q_OBJECT

public:
    struct Result {
        ModDetails details;
        // Why the file could not be read; empty when it was.
        QString readError;
    };
    using ResultPtr = std::shared_ptr<Result>;

    LocalModParseTask(int ticket, const QFileInfo &file);

    ResultPtr result() const { return m_result; }
    int ticket() const { return m_ticket; }

    bool isAbortable() const override { return true; }

public slots:
    // A parse in progress runs to its end; the task then ends aborted.
    bool abort() override;

protected slots:
    void executeTask() override;

private:
    int m_ticket;
    QFileInfo m_file;
    ResultPtr m_result = std::make_shared<Result>();
    std::atomic<bool> m_aborted = false;
};
