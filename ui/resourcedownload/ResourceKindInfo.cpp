/*
 * Builds the patterns that recognise a project link in a description and name the page able to
 * show it.
 */
#include "ui/resourcedownload/ResourceKindInfo.h"

#include <QRegularExpression>

namespace ResourceDownload {

QMap<QString, QString> platformUrlHandlers(const QString &modrinthPath, const QString &curseForgePath)
{
    // The host is escaped so that its dots match only dots, while the path is added raw because it
    // is a pattern itself.
    const auto website = [](const QString &host, const QString &path) {
        return QRegularExpression::anchoredPattern(QStringLiteral("(?:www\\.)?") +
                                                   QRegularExpression::escape(host) + path);
    };
    QMap<QString, QString> handlers;
    handlers.insert(website(QStringLiteral("modrinth.com"), modrinthPath), QStringLiteral("modrinth"));
    handlers.insert(website(QStringLiteral("curseforge.com"), curseForgePath), QStringLiteral("curseforge"));
    // Takes one path segment: "/projects/abc/" yields abc, and "/projects/abc/files" does not
    // match.
    handlers.insert(QRegularExpression::anchoredPattern(QRegularExpression::escape(QStringLiteral(
                                                            "minecraft.curseforge.com")) +
                                                        QStringLiteral("\\/projects\\/([^\\/]+)\\/?")),
                    QStringLiteral("curseforge"));
    return handlers;
}

} // namespace ResourceDownload
