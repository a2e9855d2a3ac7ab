#pragma once

#include "modplatform/atlauncher/IndexedPack.h"
#include "net/NetJob.h"
#include "net/ReplyReading.h"
#include "ui/pages/modplatform/PackRowsModel.h"

namespace Atl {

// ATLauncher's pack index, downloaded once: the public, non-system packs that have a version,
// in index order, with their logos fetched for the rows shown.
class ListModel : public PackRowsModel<ATLauncher::IndexedPack> {
    Q_OBJECT

public:
    explicit ListModel(QObject *parent);
    ~ListModel() override;

    // Empties the list and downloads the index.
    void request();
    bool isLoading() const { return bool(m_jobPtr); }

    // The address of a pack's logo.
    static QString logoUrl(const QString &safeName);

signals:
    // The index could not be downloaded or read; the text is plain and says why.
    void loadFailed(const QString &message);

protected:
    QString packLogoName(const ATLauncher::IndexedPack &pack) const override { return pack.safeName; }
    QString packLogoUrl(const ATLauncher::IndexedPack &pack) const override { return logoUrl(pack.safeName); }

private:
    // Given what a worker read of the index.
    void requestFinished(const Expected<QList<ATLauncher::IndexedPack>> &packs);
    void requestFailed(const QString &reason);

    NetJob::Ptr m_jobPtr;
};

} // namespace Atl
