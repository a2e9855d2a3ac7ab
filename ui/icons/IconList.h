#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QStringList>

// The icons instances can wear, one row each. Reading the built-in icon folders and the icons
// folder, and importing, come with the icons themselves; until then the list holds none and
// only keeps where its icons are.
class IconList : public QAbstractListModel {
    Q_OBJECT

public:
    // builtinFolders: resource folders of the built-in icons; folder: the user's icons folder.
    IconList(const QStringList &builtinFolders, const QString &folder, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QStringList builtinFolders() const { return m_builtinFolders; }
    QString folder() const { return m_folder; }
    // The icon of the key: an image file named by the key in the icons folder, else in the
    // built-in folders; an unknown key gets the icon of "grass". Null when neither exists.
    QIcon iconFor(const QString &key) const;

public slots:
    // The icons folder setting changed: the icons come from the new folder from now on.
    void directoryChanged(const QString &folder);

private:
    // The first image file named by the key; empty when there is none.
    QString iconFile(const QString &key) const;

    QStringList m_builtinFolders;
    QString m_folder;
};
