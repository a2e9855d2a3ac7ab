/*
 * Picks a library's download: the main file, or one by classifier.
 */
#include "meta/versionfile/libraries/MojangLibraryDownloadInfo.h"

MojangDownloadInfo::Ptr MojangLibraryDownloadInfo::downloadFor(const QString &classifier) const
{
    // An empty but non-null classifier is looked up in the map.
    if (classifier.isNull())
        return artifact;
    return classifiers.value(classifier);
}
