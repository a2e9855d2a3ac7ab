#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>

class InstanceTask;

// The files an older version of a pack placed, as an update finds them, and what each held when
// it was placed. An update takes a file away only while it is still what the pack put there, as
// careful package managers treat changed configuration files: a file the user made or changed
// since is kept, and the log names it. A file of which nothing was recorded is taken for the
// user's, as is anything that is not a plain file.
class OldPackFiles {
public:
    struct Digest {
        QCryptographicHash::Algorithm algorithm = QCryptographicHash::Sha256;
        QByteArray value; // raw bytes; empty: nothing is known of the content
    };
    // A file as it was when judged unchanged.
    struct Stamp {
        qint64 size = -1;
        qint64 modified = 0; // milliseconds since the epoch
        bool operator==(const Stamp &other) const = default;
    };
    struct Judged {
        QStringList removals;
        // Of each removal judged by its content; the rest the user agreed to remove as they are.
        QHash<QString, Stamp> stamps;
    };

    // Plans the removal of a file the older version placed below folder through the task
    // (InstanceTask::planOldFileRemoval), and keeps what the pack placed there. Saves the user
    // agreed to remove go without a look at their content: their files change as the world is
    // played, and keeping the changed ones would leave half a world.
    void plan(InstanceTask &task, const QString &folder, const QString &relativePath, bool alsoCounterpart,
              const Digest &digest);

    // Runs on a worker: which of removals may go. Stops early, with nothing to remove, once stop
    // is set.
    Judged judge(const QStringList &removals, const std::atomic_bool &stop) const;
    // Right before the commit: the judged removals whose files did not change meanwhile.
    static QStringList unchangedSince(const Judged &judged);

private:
    // Of the absolute paths planned for removal.
    QHash<QString, Digest> m_expected;
    QString m_agreedFolder;
};
