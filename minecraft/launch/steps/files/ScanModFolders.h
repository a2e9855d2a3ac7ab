#pragma once

#include "minecraft/launch/LaunchStep.h"

#include <QObject>

#include <array>
#include <functional>
#include <memory>

// Re-reads the instance's mod, core mod and nil mod folders before the game starts, so the
// launch (and the mod lists shown meanwhile) know the mods the game will load. Succeeds once
// all three readings have finished.
class ScanModFolders : public LaunchStep {
    Q_OBJECT

public:
    // Starts a re-read of one folder and arranges for done to be called once, on this thread,
    // when a reading that began after this call has finished (not after context is gone).
    // Returns false when there is nothing to read (no folder model): that folder counts as read.
    using Rescan = std::function<bool(QObject *context, std::function<void()> done)>;

    // A rescan of a folder model with a bool update() and an updateFinished signal. While the
    // model reads already, update() asks for one more reading after it; the running one may have
    // missed the latest files, so the folder counts as read only after that next one.
    template <typename Model>
    static Rescan rescanOf(Model *model)
    {
        return [model](QObject *context, std::function<void()> done) {
            if (!model)
                return false;
            auto readingsLeft = std::make_shared<int>(0);
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = QObject::connect(model, &Model::updateFinished, context,
                                           [readingsLeft, connection, done = std::move(done)] {
                                               if (--*readingsLeft > 0)
                                                   return;
                                               QObject::disconnect(*connection);
                                               done();
                                           });
            *readingsLeft = model->update() ? 1 : 2;
            return true;
        };
    }

    ScanModFolders(LaunchTask *parent, Rescan mods, Rescan coreMods, Rescan nilMods);

protected:
    void executeTask() override;

private:
    void checkDone();

    // Mods, core mods, nil mods; each folder is marked done on its own, in any order.
    std::array<Rescan, 3> m_rescans;
    std::array<bool, 3> m_done{};
};
