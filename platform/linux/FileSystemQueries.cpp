#include "platform/FileSystemQueries.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace FileSystemQueries {

bool trashAvailable()
{
    // Qt moves files to the freedesktop trash of the user's home or of the file's volume.
    return true;
}

quint64 hardLinkCount(const QString &path, QString *error)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return 0;
    }
    return quint64(info.st_nlink);
}

QString shortPathName(const QString &)
{
    // Linux file systems have no short names.
    return {};
}

} // namespace FileSystemQueries
