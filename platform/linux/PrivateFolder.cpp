#include "platform/PrivateFolder.h"

#include "platform/linux/Descriptor.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFolder {

namespace {

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

QString systemReason(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

} // namespace

bool ensure(const QString &path, QString *error)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return fail(error, systemReason(errno));

    // The checks and the mode change go through one descriptor of the folder itself, opened
    // without following a link: whatever is renamed or swapped meanwhile, they concern the
    // folder that is used.
    const Descriptor folder(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) {
        const int number = errno;
        if (number == ELOOP)
            return fail(error, QStringLiteral("it is a link"));
        if (number == ENOTDIR)
            return fail(error, QStringLiteral("it is not a folder"));
        return fail(error, systemReason(number));
    }
    struct stat info {};
    if (::fstat(folder.get(), &info) != 0)
        return fail(error, systemReason(errno));
    if (info.st_uid != ::geteuid())
        return fail(error, QStringLiteral("it belongs to user %1").arg(info.st_uid));
    if ((info.st_mode & 07777) != S_IRWXU && ::fchmod(folder.get(), S_IRWXU) != 0)
        return fail(error, systemReason(errno));
    return true;
}

} // namespace PrivateFolder
