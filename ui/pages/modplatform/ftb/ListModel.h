#pragma once

#include "modplatform/ftb/FTBPackManifest.h"
#include "net/NetJob.h"
#include "net/ReplyReading.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class PackLogoCache;

namespace Ftb {

// The whole catalogue of the FTB modpacks API: the list of pack ids, then every pack one after
// another, each appended as a row once read, with the packs' logos fetched for the rows shown.
// A failure ends the loading with the packs read so far and tells why (loadFailed).
class ListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ListModel(QObject *parent = nullptr);
    // A catalogue request still running is stopped.
    ~ListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Starts loading the catalogue from scratch.
    void request();
    // Stops the running list or pack request; aborted() tells whether it took the abort.
    void abortRequest();
    bool aborted() const { return m_aborted; }
    bool isLoading() const { return m_job != nullptr; }

    // Calls back at once with the logo's cached file when it has been downloaded; otherwise
    // starts its download and drops the callback.
    void getLogo(const QString &logo, const QString &logoUrl, const std::function<void(const QString &)> &callback);

signals:
    // Loading stopped early; the text is plain and names the reason.
    void loadFailed(const QString &message);

private:
    // The reply is read by `read` on a worker; `finished` is given what it read.
    template <typename T>
    void startJob(const QString &name, const QString &path, Net::ReplyReader<T> read,
                  void (ListModel::*finished)(const Expected<T> &),
                  void (ListModel::*failed)(const QString &));
    void requestFinished(const Expected<QList<int>> &ids);
    void requestFailed(const QString &reason);
    void requestPack();
    void packRequestFinished(const Expected<FTB::Modpack> &pack);
    void packRequestFailed(const QString &reason);
    void requestNextPack();
    void logoLoaded(const QString &logo);
    // The first "square" art of the pack: its logo.
    static QString logoUrl(const FTB::Modpack &pack);

    bool m_aborted = false;
    QList<FTB::Modpack> m_modpacks;
    NetJob::Ptr m_job;
    int m_currentPackId = 0;
    QList<int> m_pendingPackIds;
    PackLogoCache *m_logos; // our child
};

} // namespace Ftb
