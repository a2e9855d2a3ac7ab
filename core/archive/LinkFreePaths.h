#pragma once

#include "core/Expected.h"

#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

namespace ZLRZip {

// Keeps the writes of one extraction off symbolic links: every folder between the root and an
// entry's place must be a real folder, whether it stood there before or an earlier entry made
// it. Folders found real are remembered, so each is looked at once per extraction. In a folder
// it made itself only what the extraction wrote can stand, so there it looks at no place that
// written() was not told of.
class LinkFreePaths {
    Q_DECLARE_TR_FUNCTIONS(ZLRZip::LinkFreePaths)

public:
    // root: an absolute path without symbolic links.
    explicit LinkFreePaths(QString root);

    // Readies the place of an entry below root: creates missing folders on the way, refuses a
    // link on the way and removes a link standing at the place of a folder entry, which the
    // disk writer would follow. Tells whether something stood at the place.
    Expected<bool> prepare(const QString &path, bool folderEntry);
    // Refuses a link on the way to an existing path below root (the target of a hard link).
    Expected<void> check(const QString &path);
    // Readies the place below root that the folder at from is to be renamed to, whole: creates
    // missing folders on the way and refuses a link on the way, something standing at the place,
    // or a link in the folder that would lead out of root from where it is to lie. A relative
    // link moved to another depth leads elsewhere than where it was written.
    Expected<void> prepareMove(const QString &from, const QString &path);
    // Records what an entry written at path left there. madeFolder: the entry was a folder that
    // the writer made where prepare() found nothing, so that, like the folders prepare() makes,
    // it holds only what the extraction writes.
    void written(const QString &path, bool folderEntry, bool madeFolder = false);
    // The folders prepare() made since the last call, outermost first.
    QStringList takeCreated() { return std::exchange(m_created, {}); }

private:
    Expected<void> walk(const QStringList &parts, bool create);
    Expected<void> makeFolders(const QStringList &parts, qsizetype from, QString current);
    QString placeOf(const QStringList &parts) const;
    // Whether nothing can stand at place without the disk being asked: its folder was made
    // here, and no entry was written there.
    bool knownFree(const QString &place) const;

    QString m_root;
    QSet<QString> m_folders;
    QStringList m_created;
    // Every folder walk() or a folder entry made, and every place an entry was written to.
    QSet<QString> m_madeFolders;
    QSet<QString> m_written;
    // The last path prepare() was given and its place.
    QString m_preparedPath;
    QString m_preparedPlace;
};

} // namespace ZLRZip
