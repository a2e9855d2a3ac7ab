#pragma once

#include "core/tasks/Task.h"

#include <QString>

#include <memory>

class QWidget;

// Runs an export task under a modal progress dialog with an "Abort" button; a failure's reason
// shows in a message box that does not block. True when the export succeeded.
namespace ExportProgress {

bool run(QWidget *parent, std::unique_ptr<Task> task);

// Says where an export put its file, in a box that does not block. The box belongs to the window
// beneath the export dialog, as the dialog closes at once.
void showWritten(QWidget *dialog, const QString &output);

} // namespace ExportProgress
