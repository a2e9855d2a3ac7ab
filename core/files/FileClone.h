#pragma once

#include "core/files/FileTreeWalk.h"

#include <QDir>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <system_error>

namespace FS {

// One request of a block-cloning control that caps the bytes of a single request.
struct ClonePiece {
    qint64 offset = 0;
    qint64 length = 0;

    friend bool operator==(const ClonePiece &, const ClonePiece &) = default;
};

// Splits a file of fileSize bytes into the pieces a cluster-based clone control takes: the
// size rounded up to whole clusters, at most 4 GiB minus one cluster per piece. A cluster size
// outside 1 byte .. 4 GiB gives no pieces.
QList<ClonePiece> clonePieces(qint64 fileSize, qint64 clusterSize);

// Clones one file when source and destination share a volume and its file system type.
bool cloneFile(const QString &source, const QString &destination, std::error_code &error);
// Clones one file by the file system's copy-on-write control; the destination must not exist.
bool blockCloneFile(const QString &source, const QString &destination, std::error_code &error);

// Copies a folder tree (or one file) by copy-on-write cloning, with an optional black or white
// list, a dry run that only counts, and a signal per file.
class clone : public QObject {
    Q_OBJECT

public:
    clone(const QString &source, const QString &destination);

    void setMatcher(PathMatcher matcher) { m_matcher = std::move(matcher); }
    void setWhitelist(bool whitelist) { m_whitelist = whitelist; }

    // True when cloning is possible between the two volumes and no file failed.
    bool runAt(const QString &offset, bool dryRun);

    qint64 cloned() const { return m_cloned; }
    const QList<QPair<QString, QString>> &failedPairs() const { return m_failedPairs; }

signals:
    void fileCloned(const QString &src, const QString &dst);
    void cloneFailed(const QString &src, const QString &dst);

private:
    bool cloningPossible();
    void cloneEntry(const QString &source, const QString &relative, bool dryRun);

    PathMatcher m_matcher;
    bool m_whitelist = false;
    QDir m_source;
    QDir m_destination;
    qint64 m_cloned = 0;
    QList<QPair<QString, QString>> m_failedPairs;
    QString m_targetRoot; // of the running run
};

} // namespace FS
