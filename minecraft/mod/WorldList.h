#pragma once

#include <QAbstractListModel>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QList>
#include <QString>

class BaseInstance;

// The worlds of an instance's saves folder, one row per readable file or folder, sorted by name
// ignoring case, as the locale orders names. A listing is quick, so it is read on the GUI thread:
// at construction and, while watched, whenever the folder changes.
class WorldList : public QAbstractListModel {
    Q_OBJECT

public:
    // Makes the folder when missing. instance: the owner (not owned).
    WorldList(const QString &savesFolder, BaseInstance *instance, QObject *parent = nullptr);

    QString folder() const { return m_folder; }
    BaseInstance *instance() const { return m_instance; }

    void startWatching();
    void stopWatching();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void reload();

    QString m_folder;
    BaseInstance *m_instance = nullptr; // not owned: the owner
    QList<QFileInfo> m_worlds;
    QFileSystemWatcher m_watcher;
};
