#pragma once

#include "net/SerialWorker.h"
#include "ui/dialogs/export/PathPrefixTree.h"

#include <QFileInfo>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>

// The file tree of the instance export dialogs, over a QFileSystemModel: a check box per row,
// the paths the user excluded, the files never exported, and the predicate the export uses to
// skip files. The user's exclusions live from one export to the next in the instance's
// ".packignore". GUI thread only.
class FileIgnoreProxy : public QSortFilterProxyModel {
    Q_OBJECT

public:
    FileIgnoreProxy(QString root, QObject *parent);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool applyCheckState(const QModelIndex &index, int state);
    // Never exported and never shown.
    bool isIgnored(const QFileInfo &file) const;
    // The export filter: true for every file to leave out.
    bool isExcluded(const QFileInfo &file) const;

    // Reads the user's exclusions off the interface thread (an archive can bring any file under
    // that name); blockedPathsRead() follows. While it reads, and when the file could not be
    // read, saveBlockedPaths() leaves the file as it is.
    void loadBlockedPaths(const QString &fileName);
    bool readingBlockedPaths() const { return m_fileState == FileState::Reading; }
    void saveBlockedPaths(const QString &fileName) const;

    // Larger is no list of exclusions a user made by ticking files.
    static constexpr qint64 maxBlockedPathsBytes = 1024 * 1024;

    // "/"-separated, relative to the root.
    QString relativePath(const QString &path) const;

    PathPrefixTree &blockedPaths() { return m_blockedPaths; }
    QStringList &ignoredNames() { return m_ignoredNames; }
    QStringList &ignoredSuffixes() { return m_ignoredSuffixes; }
    PathPrefixTree &ignoredPaths() { return m_ignoredPaths; }

    // The ignore set both export dialogs start with; gameFolder relative to the root.
    void installStandardIgnores(const QString &gameFolder);

signals:
    void blockedPathsRead();

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;

private:
    // Excludes everything below folder (relative) except the way to keep, from the disk listing.
    void excludeAllBut(const QString &folder, const QString &keep);
    void signalCheckStates(const QModelIndex &index);

    enum class FileState { NotAsked, Reading, Read, Unreadable };

    QString m_root;
    FileState m_fileState = FileState::NotAsked;
    PathPrefixTree m_blockedPaths;
    QStringList m_ignoredNames;
    QStringList m_ignoredSuffixes;
    PathPrefixTree m_ignoredPaths;
    Net::SerialWorker m_reader; // last: it goes first, waiting for a running read
};
