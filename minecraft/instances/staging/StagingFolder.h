#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// A folder below ".tmp" of an instance root that an install builds its instance in, with the
// proof that the install still runs: the lock file beside it ("<name>.lock"), held by the
// installing program for as long as the folder lives. The lock is taken before the folder is
// made and given up after it is gone, so a folder of ours never stands without it. A start
// finds the folders of installs that were cut short (the program killed, the machine gone down)
// by their stale locks and removes them; the folders of installs still running, in this
// program or another one, stay, and so does a folder that has no lock at all: it is not ours.
// A folder its install could not remove whole is marked ("<name>.abandoned") before the lock
// goes, and a start removes it like the folder of an install cut short.
class StagingFolder {
public:
    // A fresh empty folder with a random six-character name below parent (made when missing);
    // null when none could be made.
    static std::unique_ptr<StagingFolder> create(const QString &parent);
    // Removes the folders below parent whose installs ended without removing them, and parent
    // itself when nothing else is left in it.
    static void removeAbandoned(const QString &parent);
    // Removes what the folder still holds (marks what stays), then gives up the lock.
    ~StagingFolder();

    StagingFolder(const StagingFolder &) = delete;
    StagingFolder &operator=(const StagingFolder &) = delete;

    QString path() const { return m_path; }

private:
    StagingFolder(QString path, std::unique_ptr<QLockFile> lock);

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
