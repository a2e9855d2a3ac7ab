#pragma once

#include "core/Expected.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

// The index of a Modrinth pack, "modrinth.index.json": which files the pack downloads (with their
// SHA-512 and addresses) and which game and loader versions it runs on. The installer reads it,
// the pack export writes it.
namespace Modrinth {

// One file the pack downloads into the game folder.
struct PackIndexFile {
    // Relative to the game folder, "/"-separated as the index gives it; not yet checked.
    QString path;
    // Raw bytes, decoded from the index's hexadecimal text.
    QByteArray sha512;
    // Usable addresses in index order; the first is tried first.
    QList<QUrl> downloads;
    // As declared; 0 when unknown. A download that runs past it is stopped.
    qint64 size = 0;
};

// One of the five keys of "dependencies", the component it names and its label in errors.
struct DependencyKey {
    QString key;
    QString uid;
    QString label;
};
const QList<DependencyKey> &dependencyKeys();

enum class IndexContent : quint8 {
    FilesOnly = 0,
    // Also the pack's name, version id and "dependencies" (which must then be present).
    WithPackData = 1,
};

struct PackIndex {
    QString versionId; // empty when missing
    QString name;      // empty when missing
    // Component uid to version, for the dependencies the index names.
    QMap<QString, QString> components;
    QList<PackIndexFile> requiredFiles;
    // Marked "optional" for the client; the installer lets the user choose among them.
    QList<PackIndexFile> optionalFiles;
};

// The reader stops at the first error; its text names the member or the file entry. An index
// file larger than maxIndexBytes is refused unread: the largest packs list a few megabytes.
constexpr qint64 maxIndexBytes = 32 * 1024 * 1024;
Expected<PackIndex> readIndex(const QString &path, IndexContent content);
Expected<PackIndex> parseIndex(const QByteArray &bytes, IndexContent content);

// One file of an instance being exported that the platform knows, so the pack downloads it.
struct ExportedFile {
    // Relative to the game folder, "/"-separated, as on disk (a disabled mod keeps ".disabled").
    QString path;
    QString sha1;   // lowercase hexadecimal
    QString sha512; // lowercase hexadecimal
    QString url;
    qint64 size = 0;
    bool clientOnly = false;
};

struct ExportedPack {
    QString name;
    QString versionId;
    QString summary; // left out when empty
    // Component uid to version; only the uids of dependencyKeys() are written.
    QMap<QString, QString> components;
    QList<ExportedFile> files;
    // Disabled files go in as optional ones, under their enabled name.
    bool optionalFiles = false;
};

// The index bytes: compact JSON, members in key order, files in path order.
QByteArray buildIndex(const ExportedPack &pack);

} // namespace Modrinth
