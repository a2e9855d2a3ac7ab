#pragma once

#include "core/Expected.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The log folders a logs page browses: the files it lists in them, and the one way it deletes
// one. Listed paths are relative to the base folder. The base folder itself may be one of the
// log folders (an instance's game folder): there, text files are anything but logs.
class LogFolders {
    Q_DECLARE_TR_FUNCTIONS(LogFolders)

public:
    // base: the folder listed paths are relative to; folders: the log folders, absolute or
    // relative to the working directory.
    LogFolders(QString base, QStringList folders);

    const QString &base() const { return m_base; }
    const QStringList &folders() const { return m_folders; }

    // The readable log files of the folders, folder by folder, each newest first.
    QStringList list() const;

    // Moves the file (relative to the base folder) to the recycle bin where the system has one,
    // else deletes it. Only a regular file directly inside a log folder, named as a log file
    // there, is touched: what the user was asked about may have gone or changed meanwhile, and
    // a name that no longer leads to a log must not take its folder or anything else with it.
    Expected<void> remove(const QString &file) const;

private:
    // The name patterns of the log files of that folder.
    QStringList patternsFor(const QString &folder) const;
    // The log folder the file lies directly in, as listed in folders; empty when none.
    QString folderHolding(const QString &path) const;

    QString m_base;
    QStringList m_folders;
};
