#pragma once

#include "modplatform/ftb/PackInstallTask.h"

class QWidget;

// How an FTB pack install asks the user for the files CurseForge lets only its website hand
// out: the blocked-mods dialog, opened without waiting; the install goes on when it is closed.
namespace FtbBlockedFiles {

// parent: the window the dialog opens over; it may be gone by the time the install asks, the
// dialog then opens on its own.
FTB::PackInstallTask::BlockedFilesPrompt prompt(QWidget *parent);

} // namespace FtbBlockedFiles
