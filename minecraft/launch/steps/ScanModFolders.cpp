/*
 * Starts up to three folder readings and succeeds once all are done. Each has its own flag, set by
 * its callback or at once when nothing was started, and checkDone looks at the three together.
 */
#include "minecraft/launch/steps/ScanModFolders.h"

#include <utility>

ScanModFolders::ScanModFolders(LaunchTask *parent, Rescan mods, Rescan coreMods, Rescan nilMods)
    : LaunchStep(parent),
      m_modsRescan(std::move(mods)),
      m_coreModsRescan(std::move(coreMods)),
      m_nilModsRescan(std::move(nilMods))
{
}

void ScanModFolders::executeTask()
{
    // All flags are cleared before the first scan, so a callback that comes early cannot end the
    // step on flags left from an earlier run.
    m_modsDone = m_coreModsDone = m_nilModsDone = false;
    scan(m_modsRescan, m_modsDone, &ScanModFolders::modsDone);
    scan(m_coreModsRescan, m_coreModsDone, &ScanModFolders::coreModsDone);
    scan(m_nilModsRescan, m_nilModsDone, &ScanModFolders::nilModsDone);
    // Needed when no reading started, as then no callback would end the step.
    checkDone();
}

void ScanModFolders::scan(const Rescan &rescan, bool &done, void (ScanModFolders::*onDone)())
{
    if (!rescan || !rescan(this, [this, onDone] { (this->*onDone)(); }))
        done = true;
}

void ScanModFolders::modsDone()
{
    m_modsDone = true;
    checkDone();
}

void ScanModFolders::coreModsDone()
{
    m_coreModsDone = true;
    checkDone();
}

void ScanModFolders::nilModsDone()
{
    m_nilModsDone = true;
    checkDone();
}

void ScanModFolders::checkDone()
{
    // A reading that was already running reports its end later too; by then the step may have
    // ended.
    if (isRunning() && m_modsDone && m_coreModsDone && m_nilModsDone)
        emitSucceeded();
}
