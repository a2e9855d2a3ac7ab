#pragma once

#include "core/Expected.h"
#include "core/QObjectPtr.h"
#include "core/tasks/Task.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>
#include <string_view>

class QObject;
class QThread;

namespace Meta {

class BaseEntityLoadTask;

// How a load may use the metadata mirror: offline, a parsed mirror file is good enough
// whatever the index says of it; online, a mirror file must match its expected checksum.
enum class NetworkMode : int { Offline = 0, Online = 1 };

// What the metadata index, a version list and a version share: one JSON document of the
// metadata service, mirrored in the folder "meta", with the SHA-256 its parent document
// announces and the SHA-256 of the mirror file.
//
// A document is read in two steps: a parser makes a new, detached entity of it (on a worker
// thread for a mirror file), and the live entity merges that on its own thread. A load task
// merges a downloaded document only once the download has replaced the mirror file.
class BaseEntity {
    Q_DECLARE_TR_FUNCTIONS(Meta::BaseEntity)

public:
    enum class State : quint8 {
        Unloaded = 0,
        FromDisk = 1,    // parsed from the mirror file
        FromNetwork = 2, // fetched from the service during this run
    };

    // Checks the format version and parses a document of the entity's kind into a new entity
    // that belongs to nothing yet. It reads no live entity and no global state, so any thread
    // may run it; the objects it makes are moved to `home` before it returns, ready for
    // mergeParsed() there.
    using DocumentParser = Expected<std::shared_ptr<BaseEntity>> (*)(const QJsonObject &object, QThread *home);

    // Reads a document of the entity's kind straight from its bytes into a new entity of the
    // calling thread, for the kinds whose documents are large. Null when it does not take the
    // document as it stands: the document parser then reads it and says what is wrong.
    using DocumentReader = std::shared_ptr<BaseEntity> (*)(const QByteArray &bytes);

    BaseEntity();
    virtual ~BaseEntity();
    BaseEntity(const BaseEntity &) = delete;
    BaseEntity &operator=(const BaseEntity &) = delete;

    // The names the document's path is made of, relative to the mirror folder and to the
    // service's base: one folder or file name each.
    virtual QStringList mirrorPathParts() const = 0;
    // The parts joined by "/".
    QString mirrorFileName() const;
    // The service's base resolved against the path parts, each one percent-encoded path
    // segment: the names come from downloaded documents and must not become a scheme, a host,
    // a query or further segments. Invalid when a name cannot be a segment (empty, "." or "..").
    QUrl sourceUrl() const;

    virtual DocumentParser documentParser() const = 0;
    // None by default: every document goes through the document parser.
    virtual DocumentReader documentReader() const { return nullptr; }
    // Hands a freshly read entity, and the objects it holds, to the thread that will merge it.
    virtual void moveToHomeThread(QThread *) {}
    // Takes over what a document parsed by documentParser() says. Nothing is ever removed.
    virtual void mergeParsed(const std::shared_ptr<BaseEntity> &parsed) = 0;
    // Parses and merges at once, on the calling thread; a document that fails changes nothing.
    Expected<void> loadFromJson(const QJsonObject &object);

    // The mirror file inside the mirror folder, at the path the download cache stores the
    // document under (HttpMetaCache::storedPath). The names it is made of come from downloaded
    // documents, so a name that would lead out of the folder is refused.
    Expected<QString> mirrorFilePath() const;

    // The running load task, or the one made but not started yet, when there is one (its mode and
    // force flag stay); else a new one, not started.
    Task::Ptr makeLoadTask(NetworkMode mode, bool forceUpdate = false);
    Task::Ptr currentLoadTask() const;

    bool loadedAndCurrent() const;

    State state() const { return m_state; }
    void setState(State state) { m_state = state; }
    // The SHA-256 the parent document announces, as it wrote it; empty when it names none.
    QString expectedSha256() const;
    bool hasExpectedSha256() const { return m_sha256Form != ChecksumForm::None; }
    void setExpectedSha256(QStringView sha256);
    void setExpectedSha256(std::string_view utf8);
    // Takes the other entity's announced checksum, when it has one.
    void takeExpectedSha256(const BaseEntity &other);
    QString localFileSha256() const;
    void setLocalFileSha256(const QString &sha256);

    // Expires when this entity is destroyed. What may outlive the entity (its load task, held
    // by sequences and callers too) keeps this beside its pointer and checks it before use.
    // Asked on the entity's thread.
    std::weak_ptr<const void> lifetime() const;

    // The folder the mirror files live in: the download cache's base "meta", which is where
    // downloads of these documents land, or "meta" in the working directory without a cache.
    static QString mirrorFolder();

protected:
    // Refuses a uid or version that cannot be a single file or folder name.
    static Expected<void> checkNamePart(const QString &part);
    // Checks the names the mirror file name is made of.
    virtual Expected<void> checkMirrorNames() const { return {}; }

    // Starts the task and calls done from the event loop once it has ended, unless context is
    // destroyed first; the task is kept alive until then, whoever else drops it.
    static void startThenContinue(const Task::Ptr &task, QObject *context, std::function<void()> done);

private:
    // How the announced checksum is held: nearly always as the 64 lower-case hexadecimal digits
    // the service writes, kept as their 32 bytes; any other text as it was written.
    enum class ChecksumForm : quint8 { None, Digest, Text };

    // What few entities have: a load of their own, a mirror file, a checksum in another form.
    // Behind a pointer, as a list keeps thousands of versions that have none of it, and every byte
    // of a version is memory a parse must touch.
    struct Rare {
        QString fileSha256;
        QString sha256Text;
        shared_qobject_ptr<BaseEntityLoadTask> loadTask;
        std::shared_ptr<const void> lifetime;
    };
    Rare &rare() const;

    mutable std::unique_ptr<Rare> m_rare;
    std::array<quint8, 32> m_sha256{};
    ChecksumForm m_sha256Form = ChecksumForm::None;
    // Last, so a derived class may put small members in the padding behind it.
    State m_state = State::Unloaded;
};

} // namespace Meta
