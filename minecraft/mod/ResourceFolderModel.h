#pragma once

#include "minecraft/mod/Resource.h"

#include <QAbstractListModel>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class BaseInstance;

// The resources of one folder of an instance, one row each, in file-name order. The folder is
// read again on the global thread pool when update() asks for it or, while watched, when it
// changes; the rows change only on the GUI thread, all at once. GUI thread only.
class ResourceFolderModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        EnabledRole = Qt::UserRole + 1,
    };

    // instance: the owner (not owned). keepsMetadata: the model keeps per-resource metadata files
    // in its index folder. createFolder: a missing folder is made now.
    ResourceFolderModel(const QString &folder, BaseInstance *instance, bool keepsMetadata, bool createFolder,
                        QObject *parent = nullptr);
    // Waits for a reading that is still running: it must not outlive the model.
    ~ResourceFolderModel() override;

    // Absolute.
    QString folder() const { return m_folder; }
    BaseInstance *instance() const { return m_instance; }
    bool keepsMetadata() const { return m_keepsMetadata; }

    // Where the per-resource metadata files lie: ".index" in the folder.
    virtual QString indexDir() const;
    // While watched, a change of the folder or its index folder reads the folder again.
    void startWatching();
    void stopWatching();

    // The resources in row order; they belong to the model and go with the next reading.
    QList<Resource *> listResources() const;

    // Starts reading the folder again and answers true. While a reading runs, asks for one more
    // after it and answers false.
    bool update();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    // A reading has ended and the rows show it.
    void updateFinished();

protected:
    using ResourceMaker = std::function<Resource::Ptr(const QFileInfo &)>;
    // How one file or folder becomes a resource of this model; runs on a pool thread.
    virtual ResourceMaker resourceMaker() const;

private:
    // The folder and, when elsewhere, the index folder.
    QStringList watchedPaths() const;
    void readFinished();

    QString m_folder;
    BaseInstance *m_instance = nullptr; // not owned: the owner
    bool m_keepsMetadata = false;
    QList<Resource::Ptr> m_resources;
    QFileSystemWatcher m_watcher;
    QFutureWatcher<QList<Resource::Ptr>> m_reading;
    bool m_isReading = false;
    bool m_readAgain = false;
};
