/*
 * Builds a shortcut by checking its parts in turn and handing them to ShellLinkWriter only when
 * the checks pass. A refused step logs a warning and returns an empty text, so callers tell
 * success by a non-empty path. The arguments are passed on both as a list and as the joined text,
 * and the joined text is the one measured.
 */
#include "core/files/links/ShellLink.h"

#include "core/files/FileSystem.h"
#include "platform/ShellLinkWriter.h"

#include <QDebug>
#include <QFileInfo>
#include <QStandardPaths>

namespace FS {

namespace {

// Every text handed to the shortcut must fit the system's path buffers (MAX_PATH with its
// terminating zero); the same limits hold on every system so shortcuts behave alike.
constexpr qsizetype textLimit = 260;

} // namespace

QString joinQuotedArguments(const QStringList &arguments, const QString &quote, const QString &escapedQuote)
{
    QStringList quoted;
    quoted.reserve(arguments.size());
    for (QString argument : arguments) {
        argument.replace(quote, escapedQuote);
        // Tested after escaping, which works because the escaped quote used below still contains
        // the quote: say "hi" becomes "say \"hi\"".
        if (argument.contains(QLatin1Char(' ')) || argument.contains(QLatin1Char('\t')) || argument.contains(quote))
            argument = quote + argument + quote;
        quoted.append(argument);
    }
    return quoted.join(QLatin1Char(' '));
}

QString makeShellLink(QString destination, const QString &target, const QStringList &arguments, const QString &name,
                      const QString &icon)
{
    if (destination.isEmpty()) {
        destination = joinPaths(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                cleanFileName(name, QLatin1Char('-')));
    }
    // Runs before the other checks, so a folder made here can remain when a later one fails.
    if (!makeParentFolder(destination)) {
        qWarning() << "Destination path can't be created!";
        return {};
    }
    const QFileInfo targetInfo(target);
    if (!targetInfo.exists()) {
        qWarning() << "Target file does not exist!";
        return {};
    }
    // With 260 including the terminating zero, 259 characters is the longest path that passes.
    if (targetInfo.absoluteFilePath().size() >= textLimit) {
        qWarning() << "Target file path is too long!";
        return {};
    }
    if (!icon.isEmpty() && icon.size() >= textLimit) {
        qWarning() << "Icon path is too long!";
        return {};
    }
    // Added before measuring, so the limit covers the suffix too, and the returned path includes
    // it.
    destination += ShellLinkWriter::fileSuffix();
    if (destination.size() >= textLimit) {
        qWarning() << "Destination path is too long!";
        return {};
    }
    const QString argumentText = joinQuotedArguments(arguments, QStringLiteral("\""), QStringLiteral("\\\""));
    if (argumentText.size() >= textLimit) {
        qWarning() << "Arguments string is too long!";
        return {};
    }

    const QString error = ShellLinkWriter::write({destination, name, targetInfo.absoluteFilePath(), arguments,
                                                  argumentText, targetInfo.absolutePath(), icon});
    if (!error.isEmpty()) {
        qWarning() << "Failed to write the shortcut:" << error;
        return {};
    }
    return destination;
}

} // namespace FS
