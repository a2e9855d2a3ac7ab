#pragma once

#include "core/Expected.h"
#include "ui/icons/IconEntry.h"

#include <QAbstractListModel>
#include <QDir>
#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>

class QFileSystemWatcher;

// The one model of all instance icons: the built-in ones, named by the files of the built-in
// folders and drawn from the current icon theme, and the user's image files in the icons folder
// and its subfolders, which override a built-in icon of the same key while they exist. A watcher
// keeps it in step with the icons folder.
class IconList : public QAbstractListModel {
    Q_OBJECT

public:
    // builtinFolders: the folders whose files name the built-in icons; folder: the icons folder.
    IconList(const QStringList &builtinFolders, const QString &folder);
    ~IconList() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    // Imports every local file of a copy drop; other addresses are skipped.
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // The icon of the key; an unknown key gets the icon of "grass", null when that is missing too.
    QIcon iconFor(const QString &key) const;
    // The row of the key, -1 when it is unknown; "default" stands for "grass".
    int indexOfKey(const QString &key) const;
    // The entry of the key, null when it is unknown; valid until the list next changes.
    const IconEntry *entry(const QString &key) const;
    QString folderPath() const { return m_folder.absolutePath(); }
    // Whether the key has an image file of the user's (a built-in icon alone does not count).
    bool isIconAvailable(const QString &key) const;
    // Deletes the key's image file; false when it has none or the file could not be removed.
    // The list changes when the watcher reports the removal.
    bool deleteIconFile(const QString &key);
    // Copies the image file source into the icons folder under name, or under its own name when
    // name is empty. name must be a plain file name, and an icon key the user already has an
    // image for is never replaced: delete that one first. The list picks the file up when the
    // watcher reports it.
    Expected<void> importIconFile(const QString &source, const QString &name = {});

public slots:
    // path becomes the icons folder (watched from then on) when it is another one; either way
    // the folder is scanned again.
    void directoryChanged(const QString &path);
    // Reloads the image of one changed icon file.
    void fileChanged(const QString &path);

signals:
    // The icon of the key may have changed; an empty key once the list is first built.
    void iconUpdated(const QString &key);

private:
    void addBuiltIn(const QString &key);
    bool addFile(const QString &key, const QString &name, const QString &path);
    void removeFile(const QString &path);
    QStringList filesOnDisk() const;
    QString entryName(const QString &path) const;
    void startWatching();
    void stopWatching();
    void sortByKey();
    void rebuildKeyIndex();

    QList<IconEntry> m_entries;
    QHash<QString, int> m_keyIndex;
    QDir m_folder;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    // Whether the watcher took the folder or one of its subfolders.
    bool m_watching = false;
    // Whether a folder was set yet: the first one is watched even where it is the working
    // directory, which the empty folder before it also stands for.
    bool m_folderSet = false;
};
