/*
 * Does the whole installation in one worker function: hash the archive, list its entries, find a
 * shared top folder, extract into a staging folder and swap that in. The listing pass supplies the
 * check for files, the prefix the extraction cuts off and the entry count passed along with it.
 * Each step returns an Expected, and the first failure ends the chain. The worker holds copies of
 * the member values, so it does not read them from the task while it runs.
 */
#include "java/download/RuntimeExtractTask.h"

#include "core/archive/ArchiveReader.h"
#include "core/archive/ExtractZipTask.h"
#include "java/download/RuntimeDownload.h"
#include "net/ChecksumValidator.h"

#include <QDir>
#include <QFile>

#include <archive_entry.h>

#include <algorithm>

namespace Java {

namespace {

// In bytes, 1 MiB: a large archive is never held in memory whole, and cancelling is noticed
// between chunks.
constexpr qint64 hashChunkSize = 1024 * 1024;

// One entry as the listing pass saw it. Both flags stay false for other kinds, such as symbolic
// links.
struct EntryName {
    QString name;
    bool isFolder = false;
    bool isFile = false;
};

QString runtimeExtractTaskTr(const char *text)
{
    return QCoreApplication::translate("Java::RuntimeExtractTask", text);
}

// Hashes the file piece by piece; the verdict comes from validate once the last chunk is written.
Expected<void> checkArchive(const ZLRZip::ArchiveTask::Worker &worker, const QString &path,
                            QCryptographicHash::Algorithm algorithm, const QByteArray &expected)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Unexpected(runtimeExtractTaskTr("Cannot open %1: %2").arg(path, file.errorString()));
    Net::ChecksumValidator validator(algorithm, expected);
    validator.init();
    while (!file.atEnd()) {
        if (worker.cancelled())
            return Unexpected(QStringLiteral("Cancelled"));
        const QByteArray chunk = file.read(hashChunkSize);
        // An empty read is a failure only when the file reports an error; without this test a read
        // error short of the end could keep the loop going for ever.
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            return Unexpected(runtimeExtractTaskTr("Cannot read %1: %2").arg(path, file.errorString()));
        validator.write(chunk);
    }
    return validator.validate();
}

// The leading part of the name, up to and with the "/" after its first real folder name
// ("./jdk/bin/java" gives "./jdk/"); empty when the name has no folder in it.
QString leadingFolder(const QString &name)
{
    qsizetype start = 0;
    while (start < name.size()) {
        qsizetype end = name.indexOf(QLatin1Char('/'), start);
        // What remains is a plain file name, so "java" and "./java" both give an empty result.
        if (end < 0)
            return {};
        const QStringView part = QStringView(name).sliced(start, end - start);
        // Empty and "." parts are stepped over but stay in the returned text, because it is
        // matched against the raw entry names. A ".." part gives up, so "../jdk/java" has no
        // leading folder.
        if (!part.isEmpty() && part != u".")
            return part == u".." ? QString() : name.left(end + 1);
        start = end + 1;
    }
    return {};
}

// The folder every entry lies in, as the prefix the extraction cuts off; empty when there is
// none. Besides what lies below it, only folder entries of that folder itself or of the
// archive's root may stand outside it: leaving them out loses nothing.
QString sharedTopFolder(const QList<EntryName> &entries)
{
    // The first regular file settles the only candidate: a folder shared by all entries must also
    // be the one this file lies in.
    QString prefix;
    for (const EntryName &entry : entries) {
        if (entry.isFile) {
            prefix = leadingFolder(entry.name);
            break;
        }
    }
    if (prefix.isEmpty())
        return {};
    // Cleaned for the comparison below: "./jdk/" becomes "jdk", which equals a cleaned folder
    // entry "./jdk" that has no closing slash and so fails the prefix test.
    const QString top = QDir::cleanPath(prefix);
    for (const EntryName &entry : entries) {
        if (entry.name.startsWith(prefix))
            continue;
        const QString cleaned = QDir::cleanPath(entry.name);
        // With the prefix "jdk/", a folder entry "jdk" or "." is accepted, but a file "README" or
        // a folder "docs" beside it means nothing is cut off.
        if (!entry.isFolder || (cleaned != top && cleaned != QLatin1String(".") && cleaned != QLatin1String("/")))
            return {};
    }
    return prefix;
}

Expected<QList<EntryName>> listEntries(const ZLRZip::ArchiveTask::Worker &worker, ZLRZip::ArchiveReader &reader)
{
    QList<EntryName> entries;
    const auto walked = reader.parse([&worker, &entries](ZLRZip::ArchiveReader::File &file) -> Expected<void> {
        if (worker.cancelled())
            return Unexpected(QStringLiteral("Cancelled"));
        const auto type = archive_entry_filetype(file.entry());
        entries.append({file.entryName(), type == AE_IFDIR, type == AE_IFREG});
        // Passes over the content, since this pass needs only names and kinds.
        return file.skip();
    });
    if (!walked)
        return Unexpected(runtimeExtractTaskTr("Unable to open supplied zip file: %1").arg(walked.error()));
    return entries;
}

} // namespace

RuntimeExtractTask::RuntimeExtractTask(QString archivePath, QString finalFolder,
                                       QCryptographicHash::Algorithm algorithm, QByteArray expected)
    : ZLRZip::ArchiveTask(true), m_archivePath(std::move(archivePath)), m_finalFolder(std::move(finalFolder)),
      m_algorithm(algorithm), m_expected(std::move(expected))
{
}

void RuntimeExtractTask::executeTask()
{
    startWork([archive = m_archivePath, target = m_finalFolder, algorithm = m_algorithm,
               expected = m_expected](const Worker &worker) -> Expected<void> {
        // A copy from the cache was not checked when it was fetched.
        worker.setStatus(runtimeExtractTaskTr("Checking the downloaded Java runtime"));
        // A cancelled check proves nothing about the archive, so the file is kept then; after any
        // other failure it is removed.
        if (auto checked = checkArchive(worker, archive, algorithm, expected); !checked) {
            // A damaged copy must not be found in the cache again.
            if (!worker.cancelled())
                QFile::remove(archive);
            return checked;
        }
        ZLRZip::ArchiveReader reader(archive);
        const auto entries = listEntries(worker, reader);
        if (!entries)
            return Unexpected(entries.error());
        // Links and folders do not count. Past this check sharedTopFolder is sure to find a file
        // to take its candidate from.
        const auto files = std::count_if(entries->cbegin(), entries->cend(), [](const EntryName &e) { return e.isFile; });
        if (files == 0)
            return Unexpected(runtimeExtractTaskTr("No files were found in the supplied zip file."));
        const QString prefix = sharedTopFolder(*entries);

        // Made only after the archive has been checked and listed, so the earlier returns have no
        // folder to clean up.
        const auto staging = RuntimeDownload::makeStagingFolder(target);
        if (!staging)
            return Unexpected(staging.error());
        auto installed = ZLRZip::ExtractZipTask::extractWithProgress(worker, reader, prefix, *staging, entries->size());
        // Reached only with a complete extraction, so a partly filled folder never replaces the
        // old runtime.
        if (installed)
            installed = RuntimeDownload::moveIntoPlace(*staging, target);
        // Covers a failed extraction and a failed move alike; after a successful move the staging
        // path no longer exists.
        if (!installed)
            RuntimeDownload::discardStagingFolder(*staging);
        return installed;
    });
}

} // namespace Java
