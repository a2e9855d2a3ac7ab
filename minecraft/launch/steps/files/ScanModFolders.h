#pragma once

#include "minecraft/launch/LaunchStep.h"

#include <QObject>

#include <array>
#include <functional>

// Re-reads the instance's mod, core mod and nil mod folders before the game starts, so the
// launch (and the mod lists shown meanwhile) know the mods the game will load. Succeeds once
// all three readings have finished.
class ScanModFolders : public LaunchStep {
    Q_OBJECT

public:
    // Starts a re-read of one folder and arranges for done to be called once, on this thread,
    // when it has finished (not after context is gone). Returns false when no new reading was
    // started because one is running already: that folder then counts as read.
    using Rescan = std::function<bool(QObject *context, std::function<void()> done)>;

    // A rescan of a folder model with a bool update() and an updateFinished signal.
    template <typename Model>
    static Rescan rescanOf(Model *model)
    {
        return [model](QObject *context, std::function<void()> done) {
            if (!model)
                return false;
            QObject::connect(model, &Model::updateFinished, context, std::move(done), Qt::SingleShotConnection);
            return model->update();
        };
    }

    ScanModFolders(LaunchTask *parent, Rescan mods, Rescan coreMods, Rescan nilMods);

protected:
    void executeTask() override;

private:
    void checkDone();

    // Mods, core mods, nil mods; a folder is marked done on its own, never counted down: a
    // reading that was already running reports its end too, perhaps before the others.
    std::array<Rescan, 3> m_rescans;
    std::array<bool, 3> m_done{};
};
