/*
 * Clones one regular file by asking the file system to share its blocks. cloneFile() checks the
 * source, creates the destination and passes both descriptors to fillDestination(), which clones
 * the data, then copies permissions and times, then syncs. Each failing system call has its errno
 * captured before anything is logged, and that code travels back to the caller.
 */
#include "platform/BlockClone.h"

#include "platform/linux/Descriptor.h"

#include <QDebug>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BlockClone {

namespace {

// Read before anything else runs: logging may change errno.
std::error_code lastError()
{
    return {errno, std::system_category()};
}

// Different refusals of the clone request count alike here. The answer only decides whether the
// warning is logged; fillDestination() returns the system's code unchanged either way.
bool cannotClone(int error)
{
    return error == EOPNOTSUPP || error == ENOTTY || error == EINVAL || error == ENOSYS;
}

// Fills the freshly created destination; on failure the caller removes it.
std::error_code fillDestination(int in, int out, const struct stat &info, const QString &source,
                                const QString &destination)
{
    // FICLONE shares every block of the source at once; btrfs and XFS answer it, other file
    // systems refuse with "not supported".
    if (::ioctl(out, FICLONE, in) != 0) {
        const std::error_code error = lastError();
        if (cannotClone(error.value()))
            qWarning() << "Filesystem at" << source << "does not support reflink";
        qDebug() << "Failed copy-on-write cloning of" << source << "to" << destination << "with error"
                 << error.value() << QString::fromStdString(error.message());
        return error;
    }
    // The destination was created with 0600, so it stays private to its owner until this point.
    // The mask drops the file type bits: 0100644 becomes 0644.
    if (::fchmod(out, info.st_mode & 07777) != 0) {
        const std::error_code error = lastError();
        qDebug() << "Failed to set dest file permissions" << destination;
        return error;
    }
    // Set after the clone, since changing the data would renew the modification time.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (::futimens(out, times) != 0) {
        const std::error_code error = lastError();
        qDebug() << "Failed to set dest file times" << destination;
        return error;
    }
    if (::fsync(out) != 0) {
        const std::error_code error = lastError();
        qDebug() << "Failed to flush dest file buffer" << destination;
        return error;
    }
    return {};
}

} // namespace

std::error_code cloneFile(const QString &source, const QString &destination)
{
    const QByteArray sourceName = QFile::encodeName(source);
    const QByteArray destinationName = QFile::encodeName(destination);

    const Descriptor in(::open(sourceName.constData(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) {
        const std::error_code error = lastError();
        qDebug() << "Failed to open source file" << source;
        return error;
    }
    struct stat info {};
    if (::fstat(in.get(), &info) != 0) {
        const std::error_code error = lastError();
        qDebug() << "Failed to source file info" << source;
        return error;
    }
    // Checked on the open descriptor, so the answer holds for the very file that gets cloned, even
    // if the path is renamed meanwhile. No system call failed here, so the error is made by hand
    // instead of read from errno.
    if (!S_ISREG(info.st_mode)) {
        qDebug() << "Failed to source file info" << source;
        return std::make_error_code(std::errc::invalid_argument);
    }

    // O_EXCL: an existing destination is never overwritten.
    const Descriptor out(::open(destinationName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out.valid()) {
        const std::error_code error = lastError();
        qDebug() << "Failed to open dest file" << destination;
        return error;
    }
    // Only a destination created by this call reaches the removal below; one that existed already
    // made the open fail and stays untouched.
    const std::error_code error = fillDestination(in.get(), out.get(), info, source, destination);
    if (error)
        ::unlink(destinationName.constData());
    return error;
}

} // namespace BlockClone
