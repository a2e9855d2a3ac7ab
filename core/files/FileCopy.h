#pragma once

#include "core/files/FileTreeWalk.h"

#include <QDir>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <system_error>

namespace FS {

// Copies a folder tree (or one file) file by file, with an optional black or white list, a dry
// run that only counts, and a signal per file. Symbolic links to files are recreated as links;
// folders without files and links to folders are not copied.
class copy : public QObject {
    Q_OBJECT

public:
    copy(const QString &source, const QString &destination);

    void setMatcher(PathMatcher matcher) { m_matcher = std::move(matcher); }
    void setWhitelist(bool whitelist) { m_whitelist = whitelist; }

    bool run(bool dryRun) { return runAt(QString(), dryRun); }
    // Copies the offset below the source into the same offset below the destination. True when
    // no entry failed and every link was made.
    bool runAt(const QString &offset, bool dryRun);

    qint64 copied() const { return m_copied; }
    const QStringList &failedPaths() const { return m_failedPaths; }
    // The system's reason of the first entry that failed in the last run (a full disk, say).
    const std::error_code &firstError() const { return m_firstError; }
    // The symbolic links met in the last run: (target to store, destination path).
    const QList<QPair<QString, QString>> &linksToMake() const { return m_linksToMake; }

signals:
    void fileCopied(const QString &relativeName);
    void copyFailed(const QString &relativeName);

private:
    void copyEntry(const QString &source, const QString &relative, bool dryRun);
    bool makeLinks();

    QList<QPair<QString, QString>> m_linksToMake;
    PathMatcher m_matcher;
    bool m_whitelist = false;
    QDir m_source;
    QDir m_destination;
    qint64 m_copied = 0;
    QStringList m_failedPaths;
    std::error_code m_firstError;
    QString m_copiedRoot; // of the running run
    QString m_targetRoot;
};

// Renames, falling back to copying and removing the source.
bool movePath(const QString &source, const QString &destination);
// The fallback of movePath: copies the whole tree, and removes the source only when every
// entry of it, empty folders and links included, has its counterpart at the destination.
bool copyThenRemove(const QString &source, const QString &destination);
// Gives every folder from the source root down to the entry's folder the attributes of its
// counterpart in the source.
void copyFolderAttributes(const QString &sourceRoot, const QString &destinationRoot, const QString &relativePath);

} // namespace FS
