#pragma once

#include "core/Expected.h"
#include "meta/Version.h"
#include "meta/versionfile/VersionFile.h"
#include "modplatform/atlauncher/PackVersion.h"

#include <functional>

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class PackProfile;

namespace ATLauncher {

// The pieces the ATLauncher install turns into component files: LiteLoader jars known by their
// MD5, tweak classes in a pack's extra arguments, and the writing of one custom component.
class PackComponents {
    Q_DECLARE_TR_FUNCTIONS(ATLauncher::PackComponents)

public:
    // The LiteLoader version a jar with that MD5 (lower-case hex) stands for; empty for others.
    static QString liteLoaderVersion(const QString &md5);
    // The tweak classes the arguments name, as "--tweakClass=x" or "--tweakClass" followed by x,
    // in order.
    static QStringList tweakClasses(const QString &arguments);
    // The file of the pack's libraries that the game and the other components do not bring
    // already at the same or a higher version; null when there are none. A LiteLoader jar that
    // takeLiteLoader accepts (given its version) is left to the LiteLoader component. An
    // unsupported download type, or a direct address that is not https, is an error.
    static Expected<VersionFile::Ptr> librariesFile(const PackVersion &manifest, const QString &name,
                                                    const QList<MavenCoordinate> &present,
                                                    const std::function<bool(const QString &)> &takeLiteLoader);
    // The file of the pack's main class and tweak classes that the components do not bring
    // already; null when nothing is left. A main class or arguments that depend on a mod the
    // pack does not hold are dropped.
    static VersionFile::Ptr packFile(const PackVersion &manifest, const QString &name,
                                     const QList<Meta::Version::Ptr> &components);
    // Writes the file as "patches/<uid>.json" in the instance root under a fresh component id
    // ("org.zephlor.atlauncher." and a UUID) and appends it to the component list. False, with
    // a critical line in the log, when the folder or the file could not be written.
    static bool addComponent(PackProfile &profile, const QString &instanceRoot, const VersionFile::Ptr &file);
};

} // namespace ATLauncher
