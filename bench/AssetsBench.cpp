#include "bench/BenchServices.h"
#include "core/files/FileSystem.h"
#include "core/settings/INISettingsObject.h"
#include "minecraft/update/AssetIndex.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <utility>

// Downloads and verifies every object of an asset index that the store below DIR lacks, the
// way a launch does: presence by size, missing objects fetched at most N at once from BASE,
// each checked against its SHA-1, all durable before the job ends. A second run over a full
// store only looks at the files.
//
//   veltrane_bench assets --generate OUT COUNT BASE
// writes OUT/index.json with COUNT objects of 1 to 64 KB, the objects in the server layout
// below OUT/objects ("xx/<hash>"), and for the comparison OUT/curl.cfg (url/output pairs into
// "curl-store") and OUT/sha1sums (for `sha1sum -c` inside that folder). Serve OUT/objects at
// BASE with a loopback server on a local disk, then time
//   veltrane_bench assets OUT/index.json DIR BASE
// against
//   curl --parallel --parallel-max 6 -s --create-dirs --config OUT/curl.cfg && sha1sum -c OUT/sha1sums
// each starting from an empty store.

namespace {

constexpr int minObjectSize = 1024;
constexpr int maxObjectSize = 64 * 1024;

// The network and the "ResourceURLOverride" setting an asset download reads.
class AssetServices : public BenchServices {
public:
    AssetServices(const QString &settingsFile, const QString &base) : m_settings(settingsFile)
    {
        m_settings.registerSettingKey(QStringLiteral("ResourceURLOverride"), base);
        m_settings.registerSettingKey(QStringLiteral("NumberOfConcurrentDownloads"), 6);
    }

    SettingsObject *globalSettings() override { return &m_settings; }
    QNetworkAccessManager *network() override { return &m_network; }
    QString userAgent() const override { return BuildInfo::current().userAgent; }

private:
    INISettingsObject m_settings;
    QNetworkAccessManager m_network;
};

int generate(const QStringList &args)
{
    QTextStream err(stderr);
    bool countOk = false;
    const int count = args.value(2).toInt(&countOk);
    QString base = args.value(3);
    if (args.size() < 4 || !countOk || count < 1) {
        err << "usage: assets --generate OUT COUNT BASE\n";
        return 2;
    }
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString out = args.at(1);
    QJsonObject objects;
    QByteArray curl;
    QByteArray sums;
    QRandomGenerator random(42);
    for (int i = 0; i < count; ++i) {
        QByteArray content(random.bounded(minObjectSize, maxObjectSize + 1), Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32 *>(content.data()), content.size() / int(sizeof(quint32)));
        const QByteArray hash = QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex();
        const QByteArray relative = hash.left(2) + '/' + hash;
        if (const auto written = FS::writeBytes(out + QStringLiteral("/objects/") + QString::fromLatin1(relative), content);
            !written) {
            err << written.error() << '\n';
            return 1;
        }
        objects.insert(QStringLiteral("bench/%1.bin").arg(i),
                       QJsonObject{{QStringLiteral("hash"), QString::fromLatin1(hash)},
                                   {QStringLiteral("size"), content.size()}});
        curl += "url = \"" + base.toUtf8() + relative + "\"\noutput = \"curl-store/" + relative + "\"\n";
        sums += hash + "  curl-store/" + relative + '\n';
    }
    const QByteArray index = QJsonDocument(QJsonObject{{QStringLiteral("objects"), objects}}).toJson();
    const std::pair<const char *, QByteArray> files[] = {{"index.json", index}, {"curl.cfg", curl}, {"sha1sums", sums}};
    for (const auto &[name, bytes] : files) {
        if (const auto written = FS::writeBytes(out + QLatin1Char('/') + QLatin1String(name), bytes); !written) {
            err << written.error() << '\n';
            return 1;
        }
    }
    QTextStream(stdout) << count << " objects written to " << out << '\n';
    return 0;
}

} // namespace

int assetsBench(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.value(0) == QLatin1String("--generate"))
        return generate(args);
    if (args.size() < 3) {
        err << "usage: veltrane_bench assets INDEX DIR BASE | --generate OUT COUNT BASE\n";
        return 2;
    }
    const QString indexFile = QFileInfo(args[0]).absoluteFilePath();
    // Objects live in "assets/objects" relative to the data folder, the working directory.
    if (!FS::makeFolder(args[1]) || !QDir::setCurrent(args[1])) {
        err << "cannot enter " << args[1] << '\n';
        return 1;
    }
    // The settings page stores the address with its closing "/", as object paths are appended.
    QString base = args[2];
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QTemporaryDir scratch;
    AssetServices services(scratch.filePath(QStringLiteral("settings.cfg")), base);
    AppServices::install(&services);

    QElapsedTimer timer;
    timer.start();
    const auto index = Assets::loadAssetIndex(QStringLiteral("bench"), indexFile);
    if (!index) {
        err << index.error() << '\n';
        return 1;
    }
    const auto job = index->downloadJob();
    QString verdict = QStringLiteral("all present");
    if (job) {
        job->setAskRetry(false);
        QObject::connect(job.get(), &Task::finished, qApp, &QCoreApplication::quit);
        job->start();
        QCoreApplication::exec();
        // A failed run measured nothing worth a figure.
        if (!job->wasSuccessful()) {
            for (const QString &url : job->failedUrls())
                err << "failed: " << url << '\n';
            err << job->failReason() << '\n';
            AppServices::install(nullptr);
            return 1;
        }
        verdict = QStringLiteral("all good");
    }
    out << index->objects.size() << " objects in " << timer.elapsed() << " ms, " << verdict << '\n';
    AppServices::install(nullptr);
    return 0;
}
