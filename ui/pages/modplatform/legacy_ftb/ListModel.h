#pragma once

#include "modplatform/legacy_ftb/Modpack.h"
#include "ui/pages/modplatform/PackRowsModel.h"

#include <QString>

#include <functional>

namespace LegacyFTB {

// One list of legacy FTB packs as the page hands it over, with the packs' logos fetched from
// the distribution for the rows shown. A broken pack is shown red, a bugged one yellow.
class ListModel : public PackRowsModel<Modpack> {
    Q_OBJECT

public:
    explicit ListModel(QObject *parent);

    void fill(const ModpackList &modpacks);
    void addPack(const Modpack &modpack);
    // row must lie in the list.
    Modpack at(int row) const { return m_modpacks.at(row); }
    void remove(int row);

    // Calls back at once with the logo's file when it is downloaded; otherwise starts the
    // download and drops the callback.
    void getLogo(const QString &logo, const std::function<void(const QString &)> &callback);

protected:
    QString packLogoName(const Modpack &pack) const override { return pack.logo; }
    QString packLogoUrl(const Modpack &pack) const override { return logoUrl(pack.logo); }
    QVariant moreData(const Modpack &pack, int role) const override;

private:
    static QString logoUrl(const QString &logo);
};

} // namespace LegacyFTB
