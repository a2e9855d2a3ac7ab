#pragma once

#include "core/Expected.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// Log upload, censored clipboard text and file choosing, shared by the pages of several windows.
namespace UiHelpers {

// An error when the upload was not made or gave no link; an empty value when nothing was
// uploaded (declined, cancelled, or the upload failed and its box was shown); else the link,
// already on the clipboard.
using UploadResult = Expected<std::optional<QString>>;

// Asks before uploading the log to the paste service of the settings, offers to cut the middle
// out of logs too long for the log host, and puts the link on the clipboard.
UploadResult uploadLog(const QString &name, QString text, QWidget *parent);

// The log itself, or its first 10000 and last 14900 lines around a banner when it has more
// lines than the log host keeps.
QString truncateLogMiddle(const QString &text);

// Censors the text, then puts it on the clipboard.
void setClipboardText(QString text);

// Runs a file chooser that opens where the last one with the same key was left (or in the
// default folder); empty when cancelled.
QStringList pickFiles(const QString &context, const QString &caption, const QString &filter,
                      const QString &defaultFolder, QWidget *parent, bool single);

} // namespace UiHelpers
