#pragma once

#include "modplatform/legacy_ftb/Modpack.h"

#include <QAbstractListModel>
#include <QString>

#include <functional>

class PackLogoCache;

namespace LegacyFTB {

// One list of legacy FTB packs as the page hands it over, with the packs' logos fetched from
// the distribution for the rows shown.
class ListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ListModel(QObject *parent);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void fill(const ModpackList &modpacks);
    void addPack(const Modpack &modpack);
    // row must lie in the list.
    Modpack at(int row) const { return m_modpacks.at(row); }
    void remove(int row);

    // Calls back at once with the logo's file when it is downloaded; otherwise starts the
    // download and drops the callback.
    void getLogo(const QString &logo, const std::function<void(const QString &)> &callback);

private:
    static QString logoUrl(const QString &logo);
    void logoLoaded(const QString &logo);

    ModpackList m_modpacks;
    PackLogoCache *m_logos; // our child
};

} // namespace LegacyFTB
