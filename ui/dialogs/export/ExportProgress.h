#pragma once

#include "core/tasks/Task.h"

#include <memory>

class QWidget;

// Runs an export task under a modal progress dialog with an "Abort" button; a failure's reason
// shows in a message box that does not block. True when the export succeeded.
namespace ExportProgress {

bool run(QWidget *parent, std::unique_ptr<Task> task);

} // namespace ExportProgress
