#pragma once

#include "core/Expected.h"
#include "modplatform/import_ftb/Modpack.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>

class SettingsObject;

namespace FTBImportAPP {

// Where the FTB desktop app keeps its instances, from its settings file (".ftba/storage" or
// ".ftba/bin" in the home folder). Empty when the app has no settings file; an error naming
// the file when it cannot be read.
Expected<QString> findAppInstanceLocation();

// The FTB app's instances on this machine: those of the folder the user chose
// ("FTBAppInstancesPath") and those of the app's own instance location, each folder once.
// Only read, on update(); what could not be read is kept for the page to show.
class ListModel : public QAbstractListModel {
    Q_OBJECT

public:
    // settings: where "FTBAppInstancesPath" is kept; not owned, may be null.
    explicit ListModel(SettingsObject *settings, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Reads both folders again, as one reset.
    void update();
    // The user's chosen folder, or the app's own when none is chosen.
    QString userInstancesPath() const;
    QString appInstancesPath() const { return m_instancesPath; }
    // Why the app's location or a folder could not be read at the last update; plain texts.
    const QStringList &problems() const { return m_problems; }

private:
    void scan(const QString &path, bool chosenByUser);
    QString chosenPath() const;

    SettingsObject *m_settings; // not owned
    QList<Modpack> m_modpacks;
    QString m_instancesPath;
    QString m_locationError;
    QStringList m_problems;
};

} // namespace FTBImportAPP
