#pragma once

#include "core/Expected.h"
#include "modplatform/legacy_ftb/Modpack.h"
#include "net/NetJob.h"
#include "net/ReplyReading.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QNetworkAccessManager;

namespace LegacyFTB {

// Fetches the legacy FTB pack lists ("static/modpacks.xml", "static/thirdparty.xml") and the
// files of private packs ("static/<code>.xml") from the legacy FTB distribution, and reads their
// "modpack" elements into records on a worker. Reports through its signals; used from the GUI
// thread only.
class PackFetchTask : public QObject {
    Q_OBJECT

public:
    explicit PackFetchTask(QNetworkAccessManager *network);
    // Aborts the fetches still running.
    ~PackFetchTask() override;

    // Answers with finished, failed or aborted.
    void fetchPackLists();
    // One download per code, each answered with privateFileDownloadFinished once per pack in
    // its file, or privateFileDownloadFailed, or aborted.
    void fetchPrivatePack(const QStringList &codes);

    // Appends the packs of an XML list to list; false (with a warning, the list unchanged) when
    // the bytes are not well-formed XML.
    static bool parseAndAddPacks(const QByteArray &data, PackType packType, ModpackList &list);

signals:
    void finished(const LegacyFTB::ModpackList &publicPacks, const LegacyFTB::ModpackList &thirdPartyPacks);
    void failed(const QString &reason);
    void aborted();
    void privateFileDownloadFinished(const LegacyFTB::Modpack &modpack);
    void privateFileDownloadFailed(const QString &reason, const QString &packCode);

protected slots:
    void fileDownloadFinished();
    void fileDownloadFailed(const QString &reason);
    void fileDownloadAborted();

private:
    QString listFailureText(const QString &jobReason) const;
    void privateFileDownloaded(NetJob *job, const Expected<ModpackList> &packs, const QString &code);
    void dropPrivateJob(NetJob *job);

    QPointer<QNetworkAccessManager> m_network; // not owned
    NetJob::Ptr m_listJob;
    std::shared_ptr<Net::ReplyReading<ModpackList>> m_publicReading;
    std::shared_ptr<Net::ReplyReading<ModpackList>> m_thirdPartyReading;
    QList<NetJob::Ptr> m_privateJobs;
    ModpackList m_publicPacks;
    ModpackList m_thirdPartyPacks;
};

} // namespace LegacyFTB
