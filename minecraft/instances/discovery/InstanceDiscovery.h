#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Finding instance folders: every folder directly below an instance root that holds an
// "instance.cfg". The folder name is the instance id.
namespace InstanceDiscovery {

// Makes the root when missing and gives its canonical path; empty when there is none. The empty
// path stands for the current folder.
QString prepareRoot(const QString &path);

// The canonical form of each usable root, in order, each once.
QStringList prepareRoots(const QStringList &paths);

// The ids found in the roots, in discovery order, with the root of each in rootOfId (cleared
// first). A name already claimed by an earlier root is skipped, as is a link that leads into
// any of the roots (its folder is listed where it really is). An update cut short in a folder
// is ended first (InstanceCommit::recover), and the staging folders of installs cut short are
// removed (StagingFolder::removeAbandoned).
QStringList scan(const QStringList &roots, QHash<QString, QString> &rootOfId);

} // namespace InstanceDiscovery
