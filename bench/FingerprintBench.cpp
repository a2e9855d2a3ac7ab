#include "minecraft/modindex/Hashing.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

// The whitespace-blind CurseForge fingerprint of every file in a folder, as a mods folder's
// check for updates computes it for files without a record; timed against sha1sum over the
// same files.

namespace {

int generateJars(const QStringList &args)
{
    QTextStream err(stderr);
    bool isNumber = false;
    const int count = args.value(0).toInt(&isNumber);
    if (!isNumber || count <= 0 || args.size() < 2) {
        err << "usage: fingerprint --generate N DIR\n";
        return 2;
    }
    const QString root = args.at(1);
    if (!QDir().mkpath(root)) {
        err << "Cannot create " << root << '\n';
        return 1;
    }
    // Compressed jars look like noise; the few whitespace bytes among it are what the hash skips.
    QRandomGenerator random(20261216);
    for (int i = 0; i < count; ++i) {
        const qsizetype size = 1024 * 1024 + qsizetype(random.bounded(4 * 1024 * 1024));
        QByteArray content(size, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32 *>(content.data()), size / 4);
        QFile file(QStringLiteral("%1/mod-%2.jar").arg(root).arg(i, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            err << "Cannot write " << file.fileName() << ": " << file.errorString() << '\n';
            return 1;
        }
    }
    QTextStream(stdout) << count << " files of 1-5 MiB written to " << root << '\n';
    return 0;
}

} // namespace

int fingerprintBench(const QStringList &args)
{
    if (args.value(0) == QLatin1String("--generate"))
        return generateJars(args.mid(1));
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "usage: fingerprint DIR | --generate N DIR\n";
        return 2;
    }
    const QDir dir(args.at(0));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    quint64 combined = 0;
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        const QString hash = Hashing::hash(&file, Hashing::Algorithm::Murmur2);
        if (hash.isEmpty()) {
            err << "Cannot fingerprint " << file.fileName() << '\n';
            return 1;
        }
        combined += hash.toULongLong();
    }
    QTextStream(stdout) << names.size() << " files fingerprinted, sum " << combined << '\n';
    return 0;
}
