/*
 * Starts the three re-reads together and tracks them with one flag per folder. Each callback sets
 * its own flag and calls checkDone(), which ends the step when no flag is left unset.
 */
#include "minecraft/launch/steps/files/ScanModFolders.h"

#include <algorithm>
#include <utility>

ScanModFolders::ScanModFolders(LaunchTask *parent, Rescan mods, Rescan coreMods, Rescan nilMods)
    : LaunchStep(parent), m_rescans{std::move(mods), std::move(coreMods), std::move(nilMods)}
{
}

void ScanModFolders::executeTask()
{
    m_done.fill(false);
    for (std::size_t folder = 0; folder < m_rescans.size(); ++folder) {
        const Rescan &rescan = m_rescans[folder];
        const auto done = [this, folder] {
            m_done[folder] = true;
            checkDone();
        };
        if (!rescan || !rescan(this, done))
            m_done[folder] = true;
    }
    // Needed when no folder has anything to read, since no callback comes then. If a callback
    // already ended the step inside the loop, isRunning() prevents a second success.
    checkDone();
}

void ScanModFolders::checkDone()
{
    // A reading may end after the step has ended (aborted).
    if (isRunning() && std::all_of(m_done.cbegin(), m_done.cend(), [](bool done) { return done; }))
        emitSucceeded();
}
