#pragma once

#include "modplatform/atlauncher/IndexedPack.h"
#include "net/NetJob.h"

#include <QAbstractListModel>
#include <QList>

#include <functional>
#include <memory>

class PackLogoCache;

namespace Atl {

// ATLauncher's pack index, downloaded once: the public, non-system packs that have a version,
// in index order, with their logos fetched for the rows shown.
class ListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ListModel(QObject *parent);
    ~ListModel() override;

    // Empties the list and downloads the index.
    void request();
    bool isLoading() const { return bool(m_jobPtr); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void getLogo(const QString &logo, const QString &logoUrl,
                 const std::function<void(const QString &)> &callback);
    // The address of a pack's logo.
    static QString logoUrl(const QString &safeName);

signals:
    // The index could not be downloaded or read; the text is plain and says why.
    void loadFailed(const QString &message);

public slots:
    void requestFinished(const QByteArray &response);
    void requestFailed(const QString &reason);

private:
    void logoLoaded(const QString &logo);

    QList<ATLauncher::IndexedPack> m_modpacks;
    PackLogoCache *m_logos; // our child
    NetJob::Ptr m_jobPtr;
};

} // namespace Atl
