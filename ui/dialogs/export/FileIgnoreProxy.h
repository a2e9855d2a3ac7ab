#pragma once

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

    void loadBlockedPaths(const QString &fileName);
    void saveBlockedPaths(const QString &fileName) const;

    // "/"-separated, relative to the root.
    QString relativePath(const QString &path) const;

    PathPrefixTree &blockedPaths() { return m_blockedPaths; }
    QStringList &ignoredNames() { return m_ignoredNames; }
    QStringList &ignoredSuffixes() { return m_ignoredSuffixes; }
    PathPrefixTree &ignoredPaths() { return m_ignoredPaths; }

    // The ignore set both export dialogs start with; gameFolder relative to the root.
    void installStandardIgnores(const QString &gameFolder);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;

private:
    // Excludes everything below folder (relative) except the way to keep, from the disk listing.
    void excludeAllBut(const QString &folder, const QString &keep);
    void signalCheckStates(const QModelIndex &index);

    QString m_root;
    PathPrefixTree m_blockedPaths;
    QStringList m_ignoredNames;
    QStringList m_ignoredSuffixes;
    PathPrefixTree m_ignoredPaths;
};
