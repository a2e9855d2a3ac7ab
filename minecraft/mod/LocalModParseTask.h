#pragma once

#include "core/tasks/Task.h"
#include "minecraft/mod/ModDetails.h"
#include "minecraft/resources/Resource.h"

#include <QFileInfo>

#include <atomic>
#include <memory>

class Mod;

// Reads one mod file's descriptor off the GUI thread for a mod folder model, and makes there what
// a search looks at of the mod it describes. The result outlives the task: the model keeps its
// own reference to it.
class LocalModParseTask : public Task {
    Q_OBJECT

public:
    struct Result {
        ModDetails details;
        // Why the file could not be read; empty when it was.
        QString readError;
        // For the file and the record the task was given.
        Resource::SearchText searchText;
    };
    using ResultPtr = std::shared_ptr<Result>;

    // metadata: the record of the mod being parsed, as it holds it now (may be null).
    LocalModParseTask(int ticket, const QFileInfo &file, std::shared_ptr<const Packwiz::V1::Mod> metadata = {});

    ResultPtr result() const { return m_result; }
    int ticket() const { return m_ticket; }
    // Gives the mod the result of the task that succeeded. Its search text is taken as made on
    // the worker while the mod still has the file name and the record it had then; a mod renamed
    // or given another record meanwhile (enabled, disabled, locked) makes its own.
    void applyTo(Mod &mod) const;

    bool isAbortable() const override { return true; }

public slots:
    // A parse in progress runs to its end; the task then ends aborted.
    bool abort() override;

protected slots:
    void executeTask() override;

private:
    int m_ticket;
    QFileInfo m_file;
    std::shared_ptr<const Packwiz::V1::Mod> m_metadata;
    ResultPtr m_result = std::make_shared<Result>();
    std::atomic<bool> m_aborted = false;
};
