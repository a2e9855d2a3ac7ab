/*
 * Downloads the XML pack lists and the files of private packs, turns them into Modpack records and
 * tells the outcome by signals. makeListDownload pairs a request with a reading: readPacks runs on
 * a worker and leaves an Expected list in the reading, which is picked up once the job has
 * succeeded. The two general lists share one job and one outcome, so both must arrive and parse
 * before finished is sent. Each private code has a job of its own, held in m_privateJobs until it
 * ends.
 */
#include "modplatform/legacy_ftb/PackFetchTask.h"

#include "core/AppServices.h"

#include <QXmlStreamReader>

#include <atomic>
#include <utility>

namespace LegacyFTB {

namespace {

// Callers append "static/..." directly, so the configured base has to end with a slash.
QString distributionBase()
{
    return AppServices::platformServicesInUse().legacyFtbDownloadBase;
}

// A missing attribute reads as an empty string, so an incomplete element still gives a record;
// only the version fields are checked here.
Modpack readModpack(const QXmlStreamAttributes &attributes, PackType packType)
{
    const auto text = [&attributes](const char *name) { return attributes.value(QLatin1String(name)).toString(); };
    Modpack pack;
    pack.name = text("name");
    pack.currentVersion = text("version");
    pack.mcVersion = text("mcVersion");
    pack.description = text("description");
    pack.mods = text("mods");
    pack.logo = text("logo");
    // "1.0;;1.1" splits into three entries and keeps two, so the loop below runs once, sets bugged
    // and warns once. An empty or missing attribute splits into a single empty entry, so such a
    // pack is marked bugged too.
    pack.oldVersions = text("oldVersions").split(QLatin1Char(';'));
    const qsizetype before = pack.oldVersions.size();
    pack.oldVersions.removeAll(QString());
    for (qsizetype i = pack.oldVersions.size(); i < before; ++i) {
        pack.bugged = true;
        qWarning() << "Removed some empty versions from" << pack.name;
    }
    // Without old versions, a current version "2.3" becomes the only entry, so the pack can still
    // be installed; only when that is empty as well is the pack broken.
    if (pack.oldVersions.isEmpty()) {
        if (pack.currentVersion.isEmpty()) {
            pack.broken = true;
            qWarning() << "Broken pack:" << pack.name << "=> No valid version!";
        } else {
            pack.oldVersions.append(pack.currentVersion);
            qWarning() << "Added current version to oldVersions because oldVersions was empty! (" + pack.name + ")";
        }
    }
    pack.author = text("author");
    pack.dir = text("dir");
    pack.file = text("url");
    pack.type = packType;
    return pack;
}

// A list names each pack with a few attributes: kilobytes.
constexpr qint64 listSizeCap = 8 * 1024 * 1024;

// Returns all packs or an error, never a partial list: packs gathered before a malformed spot are
// dropped with the local list.
Expected<ModpackList> readPacks(const QByteArray &data, PackType packType, const std::atomic_bool &stop)
{
    ModpackList packs;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        // Checked at every XML token, so a long list stops soon after the request. Relaxed order
        // is enough, as the flag guards no other data. The error text is empty and nothing is
        // logged, because a stop is not a broken list.
        if (stop.load(std::memory_order_relaxed))
            return Unexpected(QString());
        // Elements are matched by name at any depth, so the name of the root element does not
        // matter.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("modpack"))
            packs.append(readModpack(xml.attributes(), packType));
    }
    // A parse error also makes atEnd true, so the loop ends the same way for good and bad input
    // and only this check tells them apart.
    if (xml.hasError()) {
        const QString error = QStringLiteral("Failed to fetch modpack data: %1 %2:%3!")
                                  .arg(xml.errorString())
                                  .arg(xml.lineNumber())
                                  .arg(xml.columnNumber());
        qWarning().noquote() << error;
        return Unexpected(error);
    }
    return packs;
}

// A download whose list is read on a worker.
std::pair<Net::Request::Ptr, std::shared_ptr<Net::ReplyReading<ModpackList>>>
makeListDownload(const QUrl &url, Net::Request::Options options, PackType packType)
{
    // packType is captured by value because the reader runs after this function has returned.
    auto download = Net::makeReadingDownload<ModpackList>(
        url, options, [packType](const QByteArray &bytes, const std::atomic_bool &stop) {
            return readPacks(bytes, packType, stop);
        });
    download.first->setSizeCap(listSizeCap);
    return download;
}

} // namespace

PackFetchTask::PackFetchTask(QNetworkAccessManager *network) : m_network(network) {}

PackFetchTask::~PackFetchTask()
{
    // Nobody is told of their ends any more; every request ends with this task all the same.
    QList<NetJob::Ptr> jobs = std::exchange(m_privateJobs, {});
    // Empty when no list fetch is under way, hence the null check in the loop.
    jobs.append(std::exchange(m_listJob, {}));
    for (const NetJob::Ptr &job : jobs) {
        if (!job)
            continue;
        // Must come before the abort: the job's aborted signal would otherwise run this task's
        // slots, and emit its signals, in the middle of its destruction.
        disconnect(job.get(), nullptr, this, nullptr);
        if (job->isRunning())
            job->abort();
    }
}

void PackFetchTask::fetchPackLists()
{
    // The finished slot appends to these lists, so without the clearing a second fetch would show
    // each pack twice.
    m_publicPacks.clear();
    m_thirdPartyPacks.clear();
    m_listJob = makeShared<NetJob>(QStringLiteral("LegacyFTB::ModpackFetch"), m_network);
    // The page says what failed: a question about retrying, which the user may never see behind
    // the dialog, would keep the job and the page's lists waiting.
    m_listJob->setAskRetry(false);

    const QUrl publicUrl(distributionBase() + QStringLiteral("static/modpacks.xml"));
    qDebug() << "Downloading public version info from" << publicUrl.toString();
    auto [publicRequest, publicReading] =
        makeListDownload(publicUrl, Net::Request::ApiHeaders, PackType::Public);
    const QUrl thirdPartyUrl(distributionBase() + QStringLiteral("static/thirdparty.xml"));
    qDebug() << "Downloading thirdparty version info from" << thirdPartyUrl.toString();
    auto [thirdPartyRequest, thirdPartyReading] =
        makeListDownload(thirdPartyUrl, Net::Request::NoOptions, PackType::ThirdParty);
    // The job holds only the requests; the parsed lists come back through these readings, which
    // the finished slot needs.
    m_publicReading = publicReading;
    m_thirdPartyReading = thirdPartyReading;
    m_listJob->addRequest(publicRequest);
    m_listJob->addRequest(thirdPartyRequest);

    // Connected before the start, so that a job which ends at once is still answered.
    connect(m_listJob.get(), &Task::succeeded, this, &PackFetchTask::fileDownloadFinished);
    connect(m_listJob.get(), &Task::failed, this, &PackFetchTask::fileDownloadFailed);
    connect(m_listJob.get(), &Task::aborted, this, &PackFetchTask::fileDownloadAborted);
    m_listJob->start();
}

void PackFetchTask::fileDownloadFinished()
{
    // Each list was read, and a list that does not read was logged, by the worker.
    const auto take = [](const std::shared_ptr<Net::ReplyReading<ModpackList>> &reading, ModpackList &list) {
        if (!reading->value)
            return false;
        list.append(*reading->value);
        return true;
    };
    // Both lists are taken even when the first cannot be read, so that the message names every
    // unreadable one.
    QStringList unreadable;
    if (!take(m_publicReading, m_publicPacks))
        unreadable << tr("Public Packs");
    if (!take(m_thirdPartyReading, m_thirdPartyPacks))
        unreadable << tr("Third Party Packs");
    m_listJob.reset();
    m_publicReading.reset();
    m_thirdPartyReading.reset();

    // One unreadable list fails the whole fetch. The other stays in its member, but is not handed
    // out.
    if (!unreadable.isEmpty()) {
        emit failed(tr("Failed to download some pack lists: %1").arg(unreadable.join(QStringLiteral("\n- "))));
        return;
    }
    emit finished(m_publicPacks, m_thirdPartyPacks);
}

void PackFetchTask::fileDownloadFailed(const QString &reason)
{
    qWarning() << "Fetching FTBPacks failed:" << reason;
    // Built before the reset below, because the text comes from the failed requests the job still
    // holds.
    const QString text = listFailureText(reason);
    m_listJob.reset();
    m_publicReading.reset();
    m_thirdPartyReading.reset();
    emit failed(text);
}

// The job's own reason is a heap of addresses or "Multiple subtasks failed"; the user learns
// which list could not be had, from which host and why.
QString PackFetchTask::listFailureText(const QString &jobReason) const
{
    QStringList lines;
    // Without a job or a failed request no line is built, and the job's own reason is returned in
    // the end.
    const QList<Net::Request::Ptr> requests = m_listJob ? m_listJob->failedRequests() : QList<Net::Request::Ptr>();
    for (const Net::Request::Ptr &request : requests) {
        const QUrl url = request->url();
        // The list is known only by the end of its address: a path ending in "thirdparty.xml" is
        // the third-party list, any other counts as the public one.
        const QString list = url.path().endsWith(QLatin1String("thirdparty.xml")) ? tr("Third Party Packs")
                                                                                   : tr("Public Packs");
        // A request without a reason of its own is described by the error text of its reply.
        const QString why = request->failReason().isEmpty() ? request->replyErrorText() : request->failReason();
        lines << tr("The list of %1 could not be downloaded from %2: %3").arg(list, url.host(), why);
    }
    return lines.isEmpty() ? jobReason : lines.join(QLatin1Char('\n'));
}

void PackFetchTask::fileDownloadAborted()
{
    m_listJob.reset();
    m_publicReading.reset();
    m_thirdPartyReading.reset();
    emit aborted();
}

void PackFetchTask::fetchPrivatePack(const QStringList &codes)
{
    // One job per code, so a wrong code fails without stopping the others. The code "a b/c" asks
    // for "static/a%20b%2Fc.xml", a single file name.
    for (const QString &code : codes) {
        auto job = makeShared<NetJob>(QStringLiteral("Fetching private pack"), m_network);
        // The code is the user's text: it names one file, never a path or a query.
        const QUrl url(distributionBase() + QStringLiteral("static/%1.xml")
                                                .arg(QString::fromLatin1(QUrl::toPercentEncoding(code))));
        auto [request, reading] = makeListDownload(url, Net::Request::ApiHeaders, PackType::Private);
        job->addRequest(request);
        job->setAskRetry(false);
        m_privateJobs.append(job);

        // The job is kept by the list alone: its own connections must not keep it alive.
        NetJob *running = job.get();
        // Capturing the shared pointer keeps the parsed list alive until the job has ended; no
        // member refers to it.
        connect(running, &Task::succeeded, this, [this, running, reading = reading, code] {
            privateFileDownloaded(running, reading->value, code);
        });
        connect(running, &Task::failed, this, [this, running, code](const QString &reason) {
            dropPrivateJob(running);
            emit privateFileDownloadFailed(reason, code);
        });
        // The same aborted signal serves the general lists and the private packs, and it carries
        // no code.
        connect(running, &Task::aborted, this, [this, running] {
            dropPrivateJob(running);
            emit aborted();
        });
        // Last, once the job is in m_privateJobs and connected: the handlers remove it from there
        // by its address.
        job->start();
    }
}

void PackFetchTask::privateFileDownloaded(NetJob *job, const Expected<ModpackList> &packs,
                                          const QString &code)
{
    dropPrivateJob(job);
    if (!packs) {
        emit privateFileDownloadFailed(tr("The file of the private pack %1 cannot be read: %2").arg(code, packs.error()),
                                       code);
        return;
    }
    // Each pack is copied because the reading's list is const here. The code is added now, since
    // readPacks knows only the pack type.
    for (Modpack pack : *packs) {
        pack.packCode = code;
        emit privateFileDownloadFinished(pack);
    }
}

void PackFetchTask::dropPrivateJob(NetJob *job)
{
    // This may release the last reference to the job, so callers do not use the pointer
    // afterwards.
    m_privateJobs.removeIf([job](const NetJob::Ptr &kept) { return kept.get() == job; });
}

bool PackFetchTask::parseAndAddPacks(const QByteArray &data, PackType packType, ModpackList &list)
{
    // Here the parsing happens on the calling thread. The flag is passed as the stop flag and
    // stays false, so readPacks runs to its end.
    const std::atomic_bool running(false);
    const auto packs = readPacks(data, packType, running);
    if (!packs)
        return false;
    list.append(*packs);
    return true;
}

} // namespace LegacyFTB
