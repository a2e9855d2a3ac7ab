#include "bench/TrustedCa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTextStream>

#include <deque>
#include <memory>

// The floor of a download job on Qt's network stack: the smallest program that fetches every
// URL of a list with N requests in flight (6 unless given) and writes each reply to a file below
// DIR (the URL's path) when it has finished. Nothing else: no checks, no sync, no progress. The
// launcher's own download job is measured against it on the same list. With --stream each reply
// is written as its parts arrive instead, as a program must for a body larger than its memory:
// the floor for one large file.
//
//   download_floor [--ca FILE] [--stream] URLFILE DIR [CONCURRENCY]     (lines: URL [anything])

namespace {

class Floor {
public:
    Floor(std::deque<QUrl> urls, QString folder, int concurrency, bool stream)
        : m_urls(std::move(urls)), m_folder(std::move(folder)), m_concurrency(concurrency), m_stream(stream)
    {
    }

    void start()
    {
        for (int i = 0; i < m_concurrency; ++i)
            next();
    }

    int failures() const { return m_failures; }

private:
    void next()
    {
        if (m_urls.empty()) {
            if (m_running == 0)
                QCoreApplication::quit();
            return;
        }
        const QUrl url = m_urls.front();
        m_urls.pop_front();
        ++m_running;
        QNetworkReply *reply = m_network.get(QNetworkRequest(url));
        if (m_stream) {
            // Unbounded, the network thread can hand the body over faster than this thread takes
            // it, and the body then piles up in memory before the first part is written.
            reply->setReadBufferSize(1024 * 1024);
            auto file = std::make_shared<QFile>(pathOf(url));
            if (!file->open(QIODevice::WriteOnly))
                QTextStream(stderr) << "Cannot open " << file->fileName() << ": " << file->errorString() << '\n';
            QObject::connect(reply, &QNetworkReply::readyRead, &m_network,
                             [reply, file] { file->write(reply->readAll()); });
            QObject::connect(reply, &QNetworkReply::finished, &m_network, [this, reply, file] {
                file->write(reply->readAll());
                finished(reply, file->error() == QFileDevice::NoError);
            });
            return;
        }
        QObject::connect(reply, &QNetworkReply::finished, &m_network, [this, reply] {
            QFile file(pathOf(reply->url()));
            finished(reply, file.open(QIODevice::WriteOnly) && file.write(reply->readAll()) >= 0);
        });
    }

    void finished(QNetworkReply *reply, bool written)
    {
        reply->deleteLater();
        --m_running;
        if (reply->error() != QNetworkReply::NoError || !written) {
            QTextStream(stderr) << "failed: " << reply->url().toString() << ' ' << reply->errorString() << '\n';
            ++m_failures;
        }
        next();
    }

    // Makes the file's folder, once per folder.
    QString pathOf(const QUrl &url)
    {
        const QString path = m_folder + url.path();
        const QString parent = QFileInfo(path).path();
        if (!m_folders.contains(parent)) {
            QDir().mkpath(parent);
            m_folders.insert(parent);
        }
        return path;
    }

    QNetworkAccessManager m_network;
    std::deque<QUrl> m_urls;
    QString m_folder;
    QSet<QString> m_folders;
    int m_concurrency;
    bool m_stream;
    int m_running = 0;
    int m_failures = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    QString error;
    if (!takeTrustedCa(args, &error)) {
        err << error << '\n';
        return 2;
    }
    const bool stream = args.removeAll(QStringLiteral("--stream")) > 0;
    if (args.size() < 2) {
        err << "usage: download_floor [--ca FILE] [--stream] URLFILE DIR [CONCURRENCY]\n";
        return 2;
    }
    QFile list(args[0]);
    if (!list.open(QIODevice::ReadOnly)) {
        err << "Cannot open " << args[0] << ": " << list.errorString() << '\n';
        return 1;
    }
    std::deque<QUrl> urls;
    while (!list.atEnd()) {
        const QByteArray line = list.readLine().trimmed();
        if (!line.isEmpty())
            urls.emplace_back(QString::fromUtf8(line.split(' ').first()));
    }
    const qsizetype count = qsizetype(urls.size());
    Floor floor(std::move(urls), QDir(args[1]).absolutePath(), args.size() > 2 ? args[2].toInt() : 6, stream);
    floor.start();
    if (count > 0)
        QCoreApplication::exec();
    QTextStream(stdout) << count << " files, " << floor.failures() << " failed\n";
    return floor.failures() == 0 ? 0 : 1;
}
