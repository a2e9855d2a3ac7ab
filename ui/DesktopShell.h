#pragma once

#include <QFileInfo>
#include <QUrl>

// Opens paths and addresses with the desktop's default handler, with a log line each.
namespace DesktopShell {

// Opens the path's folder or file; with createFolder set, a missing folder is made first.
bool openLocalPath(const QFileInfo &path, bool createFolder = false);
// Opens an http or https address in the browser; anything else is refused (false).
bool openWebUrl(const QUrl &url);

} // namespace DesktopShell
