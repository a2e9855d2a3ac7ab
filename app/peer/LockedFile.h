#pragma once

#include <QFile>
#include <QString>

// A file that doubles as a system-wide lock: the process that holds its write lock is the one
// that serves the data folder. The lock is the system's own file lock, so it goes away with the
// process, also when that crashes.
class LockedFile : public QFile {
    Q_OBJECT

public:
    enum class LockMode { None, Write };

    explicit LockedFile(const QString &path);
    ~LockedFile() override;

    // Opens as QFile does, but refuses truncation: emptying a lock file another process holds
    // open would hand it a different file.
    bool open(OpenMode mode) override;

    // Takes the write lock without waiting; true when this object holds it now.
    bool lock();
    bool unlock();
    LockMode lockMode() const { return m_lockMode; }

private:
    LockMode m_lockMode = LockMode::None;
};
