#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Keeps a file from being renamed or removed while it lives: its folder made read-only, or for
// root, whom file rights do not stop, the file made immutable.
class PinnedFile {
public:
    explicit PinnedFile(const QString &path) : m_folder(QFileInfo(path).absolutePath())
    {
        if (geteuid() != 0) {
            m_pinned = QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            return;
        }
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        int flags = 0;
        if (m_fd < 0 || ioctl(m_fd, FS_IOC_GETFLAGS, &flags) != 0)
            return;
        flags |= FS_IMMUTABLE_FL;
        m_pinned = ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ~PinnedFile()
    {
        if (geteuid() != 0) {
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            return;
        }
        if (m_fd < 0)
            return;
        int flags = 0;
        if (ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(m_fd);
    }
    PinnedFile(const PinnedFile &) = delete;
    PinnedFile &operator=(const PinnedFile &) = delete;

    // False when this file system or this user cannot pin the file.
    bool pinned() const { return m_pinned; }

private:
    QString m_folder;
    int m_fd = -1;
    bool m_pinned = false;
};
