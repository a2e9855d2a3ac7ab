#include "core/files/FileSystem.h"
#include "net/NetJob.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTextStream>

// Downloads every URL of a list into a folder with one download job, the way the launcher
// fetches the many small files of the game's assets (one batch): at most N at once (6 unless
// given), each body checked against its SHA-1 when the list gives one, and the files durable
// (synced) before the job reports success. One line per file: the URL, then optionally white
// space and the hexadecimal SHA-1. The file keeps the URL's path below the folder.
//
// Compared against curl on the same list, files served from a local disk (not tmpfs) by the
// loopback nginx of bench/serve.sh over http or https (the bench's --ca option trusts its
// throwaway authority), and timed as whole processes, this program against
//   curl --parallel --parallel-max 6 -s --config LIST.curl && sync     (url = ... / output = ... pairs)
// for many small files, against `curl -s -o FILE URL && sync` for one large file, and against
// download_floor (Qt's network stack alone) on the same list; for one large file against
// `download_floor --stream`, which writes the body as it arrives.

namespace {

struct Download {
    QUrl url;
    QString sha1;
};

Expected<QList<Download>> readList(const QString &path)
{
    const auto content = FS::readBytes(path);
    if (!content)
        return Unexpected(content.error());
    QList<Download> downloads;
    const QList<QByteArray> lines = content->split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.first().isEmpty())
            continue;
        const QUrl url(QString::fromUtf8(fields.first()), QUrl::StrictMode);
        if (!url.isValid() || url.path().isEmpty())
            return Unexpected(QStringLiteral("Not a file URL: %1").arg(QString::fromUtf8(fields.first())));
        downloads.append({url, QString::fromLatin1(fields.value(1))});
    }
    return downloads;
}

} // namespace

int downloadBench(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() < 2) {
        err << "usage: veltrane_bench download URLFILE DIR [CONCURRENCY]\n";
        return 2;
    }
    const auto downloads = readList(args[0]);
    if (!downloads) {
        err << downloads.error() << '\n';
        return 1;
    }
    const QString folder = args[1];
    const int concurrency = args.size() > 2 ? args[2].toInt() : 6;

    QNetworkAccessManager network;
    auto job = makeShared<NetJob>(QStringLiteral("Benchmark download"), &network, concurrency);
    job->setAskRetry(false);
    std::vector<Net::DownloadBatch::File> files;
    for (const Download &download : *downloads) {
        // The path comes from the list: it must stay inside the folder.
        const auto target = FS::confinedPath(folder, download.url.path().mid(1));
        if (!target) {
            err << target.error() << '\n';
            return 1;
        }
        files.push_back({download.url, *target, -1, QCryptographicHash::Sha1, download.sha1});
    }
    job->addFileBatch(std::move(files));

    QElapsedTimer timer;
    timer.start();
    QObject::connect(job.get(), &Task::finished, qApp, &QCoreApplication::quit);
    job->start();
    QCoreApplication::exec();

    // A failed run measured nothing worth a figure.
    if (!job->wasSuccessful()) {
        for (const QString &url : job->failedUrls())
            err << "failed: " << url << '\n';
        err << job->failReason() << '\n';
        return 1;
    }
    out << downloads->size() << " files in " << timer.elapsed() << " ms, all good\n";
    return 0;
}
