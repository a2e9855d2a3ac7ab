/*
 * Turns the checksum fields of a runtime entry into a validator and swaps a finished runtime
 * folder into its final place. An install calls makeStagingFolder, fills that folder, then calls
 * moveIntoPlace, or discardStagingFolder when a step fails. The staging, set-aside and final
 * folders share one parent, so the swap is made of renames between siblings. Failures that stop an
 * install come back as Unexpected with a translated message, while failed clean-ups are only
 * logged.
 */
#include "java/download/RuntimeDownload.h"

#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace Java::RuntimeDownload {

namespace {

QString runtimeDownloadTr(const char *text)
{
    return QCoreApplication::translate("Java::RuntimeDownload", text);
}

// A hidden name beside finalFolder that nothing uses yet.
QString unusedSibling(const QString &finalFolder, const QString &purpose)
{
    // With finalFolder "/java/jdk-17" and purpose "old" the path asked for is "/java/.jdk-17.old".
    const QFileInfo info(finalFolder);
    return FS::unusedPath(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
                          purpose);
}

bool renamePath(const QString &from, const QString &to)
{
    return QDir().rename(from, to);
}

} // namespace

QCryptographicHash::Algorithm checksumAlgorithm(const QString &type)
{
    return type.compare(QLatin1String("sha256"), Qt::CaseInsensitive) == 0 ? QCryptographicHash::Sha256
                                                                            : QCryptographicHash::Sha1;
}

Expected<std::shared_ptr<Net::ChecksumValidator>> checksumValidator(const QString &type, const QString &hash,
                                                                    const QString &what)
{
    // One missing value is enough to refuse: an empty type would otherwise fall through to SHA-1
    // in checksumAlgorithm.
    if (type.isEmpty() || hash.isEmpty())
        return Unexpected(runtimeDownloadTr("Refusing to install %1: the Java runtime metadata gives it no checksum").arg(what));
    return std::make_shared<Net::ChecksumValidator>(checksumAlgorithm(type), hash);
}

Expected<QString> makeStagingFolder(const QString &finalFolder)
{
    const QFileInfo info(finalFolder);
    // The parent must exist first, because QTemporaryDir does not create missing parent folders.
    if (!FS::makeFolder(info.absolutePath()))
        return Unexpected(runtimeDownloadTr("Could not create the Java folder %1").arg(info.absolutePath()));
    // QTemporaryDir replaces the X characters with random ones, so two installs of the same
    // runtime get separate folders.
    QTemporaryDir staging(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part-XXXXXX"));
    if (!staging.isValid())
        return Unexpected(runtimeDownloadTr("Could not create a folder beside %1: %2").arg(finalFolder, staging.errorString()));
    // Without this the folder would be deleted when staging goes out of scope; from here on the
    // caller has to move or discard it.
    staging.setAutoRemove(false);
    // A runtime folder is an ordinary folder of the user's, not a private temporary one.
    QFile::setPermissions(staging.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    return staging.path();
}

Expected<void> moveIntoPlace(const QString &stagingFolder, const QString &finalFolder)
{
    // Stays empty when there was no old runtime, which tells the later steps that there is nothing
    // to put back or remove.
    QString setAside;
    if (FS::entryExists(finalFolder)) {
        setAside = unusedSibling(finalFolder, QStringLiteral("old"));
        if (!renamePath(finalFolder, setAside))
            return Unexpected(runtimeDownloadTr("Could not move the old Java runtime %1 out of the way").arg(finalFolder));
    }
    if (!renamePath(stagingFolder, finalFolder)) {
        // The result is a failure even when the old runtime is back in place, and the staging
        // folder is left for the caller to discard.
        if (!setAside.isEmpty() && !renamePath(setAside, finalFolder))
            qWarning() << "Could not put the old Java runtime back from" << setAside << "to" << finalFolder;
        return Unexpected(runtimeDownloadTr("Could not move the downloaded Java runtime to %1").arg(finalFolder));
    }
    // The new runtime already stands in its place, so a leftover old folder is logged and the
    // install still succeeds.
    if (!setAside.isEmpty() && !FS::removePath(setAside))
        qWarning() << "Could not remove the replaced Java runtime at" << setAside;
    return {};
}

void discardStagingFolder(const QString &stagingFolder)
{
    if (!stagingFolder.isEmpty() && !FS::removePath(stagingFolder))
        qWarning() << "Could not remove the unfinished Java runtime at" << stagingFolder;
}

} // namespace Java::RuntimeDownload
