/*
 * Turns a library entry into local paths for the launch and into download requests for one
 * platform. Both directions start from storagePath, clean the path with HttpMetaCache::storedPath
 * and confine it with FS::confinedPath, so that the fetched file and the launched file agree. An
 * "${arch}" in the path survives until collectFiles or applicableFiles splits it into a 32 and a
 * 64 variant. Neither of these evaluates the rules; isApplicable answers that separately.
 */
#include "meta/versionfile/libraries/Library.h"

#include "core/BuildInfo.h"
#include "core/files/FileSystem.h"
#include "net/ChecksumValidator.h"
#include "net/cache/HttpMetaCache.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QUrl>

namespace {

const QString archPlaceholder = QStringLiteral("${arch}");
const QString librariesBase = QStringLiteral("libraries");

// Takes its text by value because QString::replace edits in place. "natives-${arch}" with "64"
// gives "natives-64"; text without the placeholder comes back unchanged.
QString withArch(QString text, const QString &wordSize)
{
    return text.replace(archPlaceholder, wordSize);
}

// Section -1 is the part after the last slash: "a/b/c.jar" gives "c.jar", and a text without a
// slash comes back whole.
QString lastElement(const QString &path)
{
    return path.section(QLatin1Char('/'), -1);
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

} // namespace

Library::Ptr Library::launchCopy(const Library &source)
{
    // Fields are copied one by one, so a field added to the class is lost at launch unless it is
    // added here too. The downloads pointer is shared with the source, not cloned.
    auto copy = std::make_shared<Library>();
    copy->name = source.name;
    copy->repositoryUrl = source.repositoryUrl;
    copy->absoluteUrl = source.absoluteUrl;
    copy->md5 = source.md5;
    copy->fileNameOverride = source.fileNameOverride;
    copy->hint = source.hint;
    copy->storagePrefix = source.storagePrefix;
    copy->extractExcludes = source.extractExcludes;
    copy->nativeClassifiers = source.nativeClassifiers;
    copy->rules = source.rules;
    copy->downloads = source.downloads;
    return copy;
}

bool Library::isLocal() const
{
    return hint == QLatin1String("local");
}

bool Library::hasNatives() const
{
    return !nativeClassifiers.isEmpty();
}

QString Library::nativeClassifierFor(const LaunchPlatform &platform) const
{
    // The exact platform key wins. Only the x86 family falls back to the bare system name, so an
    // ARM system with no entry of its own gets null instead of the natives listed under that name.
    auto found = nativeClassifiers.constFind(platform.platformKey());
    if (found == nativeClassifiers.constEnd() && platform.isX86Family())
        found = nativeClassifiers.constFind(platform.systemName);
    return found == nativeClassifiers.constEnd() ? QString() : *found;
}

bool Library::isApplicable(const LaunchPlatform &platform) const
{
    // Rules decide first; a native library must also have a classifier for the platform, while a
    // plain one needs nothing more.
    if (!LibraryRule::evaluate(rules, platform))
        return false;
    return !hasNatives() || !nativeClassifierFor(platform).isNull();
}

MavenCoordinate Library::storageCoordinate(const LaunchPlatform &platform) const
{
    MavenCoordinate coordinate = name;
    if (hasNatives()) {
        const QString classifier = nativeClassifierFor(platform);
        // The classifier replaces the one in the name. On a platform without one, the marker keeps
        // the path distinct from that of the plain jar.
        coordinate.setClassifier(classifier.isNull() ? QStringLiteral("INVALID") : classifier);
    }
    return coordinate;
}

QString Library::storageFileName(const LaunchPlatform &platform) const
{
    if (!fileNameOverride.isEmpty())
        return fileNameOverride;
    return storageCoordinate(platform).fileName();
}

QString Library::storagePath(const LaunchPlatform &platform) const
{
    return storageCoordinate(platform).relativePath(fileNameOverride);
}

Expected<QString> Library::localFile(const QString &storagePath, const QString &overrideFolder,
                                     const QString &dataFolder) const
{
    // Cleaning comes before confinement, so the check sees the name that is really used on disk.
    const QString relative = HttpMetaCache::storedPath(storagePath);
    // The override folder is flat: "org/x/1/x-1.jar" is looked for as "x-1.jar" directly inside
    // it. A local library without an override folder takes the prefix route below.
    if (isLocal() && !overrideFolder.isEmpty())
        return FS::confinedPath(QDir(overrideFolder).absolutePath(), lastElement(relative));
    const QString prefix = storagePrefix.isEmpty() ? librariesBase : storagePrefix;
    // An absolute prefix ignores dataFolder; a relative one goes under it, so "/data" and
    // "libraries" give "/data/libraries".
    const QString base = QDir::isAbsolutePath(prefix) ? prefix : dataFolder + QLatin1Char('/') + prefix;
    return FS::confinedPath(base, relative);
}

void Library::collectFiles(const LaunchPlatform &platform, QStringList &jars, QStringList &natives,
                           QStringList &natives32, QStringList &natives64, const QString &overrideFolder,
                           const QString &dataFolder) const
{
    const QString folder = dataFolder.isEmpty() ? QDir::currentPath() : dataFolder;
    const auto add = [this, &overrideFolder, &folder](QStringList &list, const QString &storage) {
        const auto file = localFile(storage, overrideFolder, folder);
        if (file)
            list.append(*file);
        else
            qWarning().noquote() << "Leaving library" << name.toText()
                                 << "out of the launch:" << file.error();
    };
    // Paths are listed without testing that the files exist; only a path that fails confinement is
    // dropped.
    const QString storage = storagePath(platform);
    if (!hasNatives()) {
        add(jars, storage);
    } else if (!storage.contains(archPlaceholder)) {
        add(natives, storage);
    } else {
        add(natives32, withArch(storage, QStringLiteral("32")));
        add(natives64, withArch(storage, QStringLiteral("64")));
    }
}

QList<Net::Request::Ptr> Library::applicableFiles(const LaunchPlatform &platform, HttpMetaCache &cache,
                                                  QStringList &missingLocal, QStringList &refused,
                                                  const QString &overrideFolder) const
{
    QList<Net::Request::Ptr> requests;
    const QString raw = storagePath(platform);
    const auto add = [&](const QString &storage, const QString &url, const QString &sha1, qint64 size = 0) {
        addDownload(requests, cache, missingLocal, refused, overrideFolder, storage, url, sha1, size);
    };

    // Download info, when present, is the only source: the two URL fields are not consulted, even
    // if it has nothing for this platform and the list stays empty.
    if (downloads) {
        if (hasNatives()) {
            const QString classifier = nativeClassifierFor(platform);
            if (classifier.isNull()) {
                qDebug().noquote() << "Ignoring native library" << name.toText()
                                   << "because it has no classifier for current OS";
            } else if (!classifier.contains(archPlaceholder)) {
                if (const auto info = downloads->downloadFor(classifier))
                    add(raw, info->url, info->sha1, info->size);
            } else {
                // Each word size is looked up on its own, with its own checksum and size, so a
                // library may offer just one of them.
                for (const QString &wordSize : {QStringLiteral("32"), QStringLiteral("64")}) {
                    if (const auto info = downloads->downloadFor(withArch(classifier, wordSize)))
                        add(withArch(raw, wordSize), info->url, info->sha1, info->size);
                }
            }
        } else if (downloads->artifact) {
            add(raw, downloads->artifact->url, downloads->artifact->sha1, downloads->artifact->size);
        } else {
            qDebug().noquote() << "Ignoring java library" << name.toText() << "because it has no artifact";
        }
        return requests;
    }

    // The full address wins, then the repository, then the default base. The default base is
    // joined as it stands, while a repository gets a slash if it lacks one: "maven" and "a/b.jar"
    // become "maven/a/b.jar".
    QString address;
    if (!absoluteUrl.isEmpty()) {
        address = absoluteUrl;
    } else if (repositoryUrl.isEmpty()) {
        address = BuildInfo::current().libraryBase + raw;
    } else {
        address = repositoryUrl;
        if (!address.endsWith(QLatin1Char('/')))
            address += QLatin1Char('/');
        address += raw;
    }
    if (!raw.contains(archPlaceholder)) {
        add(raw, address, {});
    } else {
        // Path and address are expanded with the same word size, so each file is stored under the
        // name that matches its source.
        for (const QString &wordSize : {QStringLiteral("32"), QStringLiteral("64")})
            add(withArch(raw, wordSize), withArch(address, wordSize), {});
    }
    return requests;
}

void Library::addDownload(QList<Net::Request::Ptr> &requests, HttpMetaCache &cache, QStringList &missingLocal,
                          QStringList &refused, const QString &overrideFolder, const QString &storage,
                          const QString &url, const QString &sha1, qint64 size) const
{
    // Local libraries end here whatever addresses they carry: the file is either present, reported
    // missing or refused. The current directory is also what collectFiles falls back to, so both
    // look in the same place.
    if (isLocal()) {
        const auto expected = localFile(storage, overrideFolder, QDir::currentPath());
        if (!expected)
            refused.append(tr("Refusing to use library %1: %2").arg(name.toText(), expected.error()));
        else if (!QFileInfo::exists(*expected))
            missingLocal.append(*expected);
        return;
    }

    // The cache keeps its entries under the cleaned path, as the launch looks for them.
    const QString relative = HttpMetaCache::storedPath(storage);
    const QString base = cache.baseFolder(librariesBase);
    // Confinement is tested before the cache lookup, so a refused path never gets a cache entry.
    if (const auto placed = FS::confinedPath(base.isEmpty() ? librariesBase : base, relative); !placed) {
        refused.append(tr("Refusing to store library %1: %2").arg(name.toText(), placed.error()));
        return;
    }
    const QUrl address(url);
    const QString scheme = address.scheme();
    // QUrl lower-cases the scheme, so the plain comparisons suffice. Only a SHA-1 or a loopback
    // host permits http; an md5 alone does not.
    QString problem;
    if (!address.isValid() || address.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        problem = tr("only http and https addresses are downloaded");
    else if (sha1.isEmpty() && scheme == QLatin1String("http") && !isLoopbackHost(address.host()))
        problem = tr("a file without a checksum is only downloaded over https");
    if (!problem.isEmpty()) {
        refused.append(tr("Refusing to download library %1 from %2: %3").arg(name.toText(), url, problem));
        return;
    }

    const bool stale = hint == QLatin1String("always-stale");
    const auto entry = cache.lookupEntry(librariesBase, relative);
    // Must come before the isStale test, otherwise a file already in the cache would end the
    // method and "always-stale" would have no effect.
    if (stale)
        entry->setStale(true);
    if (!entry->isStale())
        return;

    Net::Request::Options options = Net::Request::MakeEternal | Net::Request::ApiHeaders;
    if (stale)
        options |= Net::Request::AcceptLocalFiles;
    // Files fetched without download info arrive with size 0, the default of the add helper in
    // applicableFiles.
    auto request = Net::Request::makeCachedDownload(address, entry, options);
    request->setExpectedSize(size);
    // One checksum at most is attached: SHA-1 if known, else the library's md5. The validator has
    // to be on the sink before the request is handed to the caller.
    if (!sha1.isEmpty()) {
        request->sink()->attachValidator(
            std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Sha1, sha1));
        qDebug().noquote() << "Checksummed Download for:" << name.toText() << "storage:" << storage
                           << "url:" << url << "expected sha1:" << sha1;
    } else if (!md5.isEmpty()) {
        request->sink()->attachValidator(std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Md5, md5));
        qDebug().noquote() << "Checksummed Download for:" << name.toText() << "storage:" << storage
                           << "url:" << url << "expected md5:" << md5;
    } else {
        qDebug().noquote() << "Download for:" << name.toText() << "storage:" << storage << "url:" << url;
    }
    requests.append(request);
}
