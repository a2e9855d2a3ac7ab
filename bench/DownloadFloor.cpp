#include "bench/TrustedCa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTextStream>

#include <openssl/evp.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// The floor of a download job on Qt's network stack: the smallest program that fetches every
// URL of a list with N requests in flight (6 unless given) and writes each reply to a file below
// DIR (the URL's path) when it has finished. Nothing else: no checks, no sync, no progress. The
// launcher's own download job is measured against it on the same list. With --stream each reply
// is written as its parts arrive instead, as a program must for a body larger than its memory:
// the floor for one large file.
//
// With --rules it keeps, in the plainest way, the rules the launcher's job keeps and the bare
// floor does not: each body goes to a worker thread that writes it to a temporary file beside
// its target, checks it against the SHA-1 the list gives (the system's crypto library), and
// renames it into place; before the program ends one sync of the file system makes them all
// durable. Against the bare floor followed by `sync` it tells what the rules cost by themselves
// from what the job's own machinery adds.
//
//   download_floor [--ca FILE] [--stream | --rules] URLFILE DIR [CONCURRENCY]
//                                                                (lines: URL [SHA-1 in hex])

namespace {

struct Item {
    QUrl url;
    QByteArray sha1; // hexadecimal; empty: not checked
};

// One thread that runs the file work in the order given.
class FileWorker {
public:
    FileWorker()
        : m_thread([this] {
              std::unique_lock lock(m_mutex);
              for (;;) {
                  m_wake.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
                  if (m_tasks.empty())
                      return;
                  std::function<void()> task = std::move(m_tasks.front());
                  m_tasks.pop_front();
                  lock.unlock();
                  task();
                  task = nullptr;
                  lock.lock();
              }
          })
    {
    }

    ~FileWorker() { finish(); }

    void post(std::function<void()> task)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_one();
    }

    // Runs what is queued, then ends the thread.
    void finish()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stop = false;
    std::thread m_thread; // last: it starts once the rest is made
};

// The temporary file, the check and the rename; false when any of them failed.
bool putInPlace(const QByteArray &path, const QByteArray &body, const QByteArray &sha1)
{
    const QByteArray temporary = path + ".part";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, body.constData(), size_t(body.size())) == body.size();
    ::close(fd);
    bool matches = true;
    if (!sha1.isEmpty()) {
        // Looked up once: a lookup per file would cost more than hashing a small one.
        static EVP_MD *const kind = EVP_MD_fetch(nullptr, "SHA1", nullptr);
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        matches = kind && EVP_Digest(body.constData(), size_t(body.size()), digest, &length, kind, nullptr) == 1
                  && QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex() == sha1.toLower();
    }
    if (written && matches && ::rename(temporary.constData(), path.constData()) == 0)
        return true;
    ::unlink(temporary.constData());
    return false;
}

enum class Mode { Whole, Stream, Rules };

class Floor {
public:
    Floor(std::deque<Item> items, QString folder, int concurrency, Mode mode)
        : m_items(std::move(items)), m_folder(std::move(folder)), m_concurrency(concurrency), m_mode(mode)
    {
    }

    void start()
    {
        for (int i = 0; i < m_concurrency; ++i)
            next();
    }

    // Waits for the file work, then makes the files durable.
    int finish()
    {
        if (m_worker) {
            m_worker->finish();
            const int fd = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0 || ::syncfs(fd) != 0)
                ++m_failures;
            if (fd >= 0)
                ::close(fd);
        }
        return m_failures + m_fileFailures;
    }

private:
    void next()
    {
        if (m_items.empty()) {
            if (m_running == 0)
                QCoreApplication::quit();
            return;
        }
        const Item item = m_items.front();
        m_items.pop_front();
        const QUrl &url = item.url;
        ++m_running;
        QNetworkReply *reply = m_network.get(QNetworkRequest(url));
        if (m_mode == Mode::Rules) {
            QObject::connect(reply, &QNetworkReply::finished, &m_network, [this, reply, sha1 = item.sha1] {
                if (reply->error() == QNetworkReply::NoError)
                    m_worker->post([this, path = QFile::encodeName(pathOf(reply->url())), body = reply->readAll(), sha1] {
                        if (!putInPlace(path, body, sha1))
                            ++m_fileFailures;
                    });
                finished(reply, true);
            });
            return;
        }
        if (m_mode == Mode::Stream) {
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
    std::deque<Item> m_items;
    QString m_folder;
    QSet<QString> m_folders;
    int m_concurrency;
    Mode m_mode;
    int m_running = 0;
    int m_failures = 0;
    std::atomic<int> m_fileFailures = 0;
    // With the rules only: the bare floor runs no thread of its own.
    std::unique_ptr<FileWorker> m_worker = m_mode == Mode::Rules ? std::make_unique<FileWorker>() : nullptr;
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
    const bool rules = args.removeAll(QStringLiteral("--rules")) > 0;
    if (args.size() < 2 || (stream && rules)) {
        err << "usage: download_floor [--ca FILE] [--stream | --rules] URLFILE DIR [CONCURRENCY]\n";
        return 2;
    }
    QFile list(args[0]);
    if (!list.open(QIODevice::ReadOnly)) {
        err << "Cannot open " << args[0] << ": " << list.errorString() << '\n';
        return 1;
    }
    std::deque<Item> items;
    while (!list.atEnd()) {
        const QList<QByteArray> fields = list.readLine().simplified().split(' ');
        if (!fields.first().isEmpty())
            items.push_back({QUrl(QString::fromUtf8(fields.first())), fields.value(1)});
    }
    const qsizetype count = qsizetype(items.size());
    Floor floor(std::move(items), QDir(args[1]).absolutePath(), args.size() > 2 ? args[2].toInt() : 6,
                rules ? Mode::Rules : stream ? Mode::Stream : Mode::Whole);
    floor.start();
    if (count > 0)
        QCoreApplication::exec();
    const int failures = floor.finish();
    QTextStream(stdout) << count << " files, " << failures << " failed\n";
    return failures == 0 ? 0 : 1;
}
