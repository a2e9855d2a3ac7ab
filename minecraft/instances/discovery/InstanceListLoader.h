#pragma once

#include "core/settings/INISettingsObject.h"

#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

// Reads the instance folders of the roots on a pool thread, so that the interface thread only
// builds the objects: first the discovery (InstanceDiscovery::scan, which also ends updates cut
// short and removes the staging folders of installs cut short), then, in discovery order, the
// settings file of every found folder but the ids it is told to skip. The owner takes what was
// read in portions of its choosing (take()) whenever readyRead() says there is more. Destroying
// the loader stops the reading and waits for it: nothing arrives afterwards.
class InstanceListLoader : public QObject {
    Q_OBJECT

public:
    // One folder whose settings file was read.
    struct Entry {
        QString id;
        QString instanceRoot;
        INISettingsObject::Loaded settings;
    };

    // Starts at once. skip: ids whose files are not read (their instances are listed already).
    InstanceListLoader(const QStringList &roots, const QSet<QString> &skip, QObject *parent = nullptr);
    ~InstanceListLoader() override;

    InstanceListLoader(const InstanceListLoader &) = delete;
    InstanceListLoader &operator=(const InstanceListLoader &) = delete;

    // Up to max entries read so far, the oldest first.
    std::vector<Entry> take(int max);
    // Every entry was read and taken.
    bool isDone() const;

signals:
    // The discovery's result: the ids in discovery order and the root of each. Comes before the
    // first readyRead().
    void discovered(const QStringList &ids, const QHash<QString, QString> &rootOfId);
    void readyRead();

private:
    struct Shared {
        std::atomic_bool cancelled{false};
        mutable QMutex mutex;
        std::deque<Entry> entries;
        bool finished = false;
    };

    static void read(InstanceListLoader *loader, const std::shared_ptr<Shared> &shared, const QStringList &roots,
                     const QSet<QString> &skip);

    std::shared_ptr<Shared> m_shared;
    QFuture<void> m_reading;
};
