/*
 * Builds component files from a pack manifest and stores them in the new instance. librariesFile
 * collects the pack's libraries and packFile its main class and tweak classes; each returns null
 * when there is nothing to write, and PackInstallTask hands a non-null result to addComponent.
 * Nothing is kept between calls: what the instance already gets is passed in as arguments, so the
 * caller's component list has to be complete before packFile is called.
 */
#include "modplatform/atlauncher/PackComponents.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/text/Version.h"
#include "meta/versionfile/VersionFileJson.h"
#include "minecraft/profile/Component.h"
#include "minecraft/profile/PackProfile.h"
#include "modplatform/atlauncher/ModPlacement.h"
#include "modplatform/technic/TechnicInstallTask.h"

#include <QDebug>
#include <QHash>
#include <QUuid>

namespace ATLauncher {

QString PackComponents::liteLoaderVersion(const QString &md5)
{
    static const QHash<QString, QString> versions{
        {QStringLiteral("61179803bcd5fb7790789b790908663d"), QStringLiteral("1.12-SNAPSHOT")},
        {QStringLiteral("1420785ecbfed5aff4a586c5c9dd97eb"), QStringLiteral("1.12.2-SNAPSHOT")},
        {QStringLiteral("073f68e2fcb518b91fd0d99462441714"), QStringLiteral("1.6.2_03")},
        {QStringLiteral("10a15b52fc59b1bfb9c05b56de1097d6"), QStringLiteral("1.6.2_02")},
        {QStringLiteral("b52f90f08303edd3d4c374e268a5acf1"), QStringLiteral("1.6.2_04")},
        {QStringLiteral("ea747e24e03e24b7cad5bc8a246e0319"), QStringLiteral("1.6.2_01")},
        {QStringLiteral("55785ccc82c07ff0ba038fe24be63ea2"), QStringLiteral("1.7.10_01")},
        {QStringLiteral("63ada46e033d0cb6782bada09ad5ca4e"), QStringLiteral("1.7.10_04")},
        {QStringLiteral("7983e4b28217c9ae8569074388409c86"), QStringLiteral("1.7.10_03")},
        {QStringLiteral("c09882458d74fe0697c7681b8993097e"), QStringLiteral("1.7.10_02")},
        {QStringLiteral("db7235aefd407ac1fde09a7baba50839"), QStringLiteral("1.7.10_00")},
        {QStringLiteral("6e9028816027f53957bd8fcdfabae064"), QStringLiteral("1.8")},
        {QStringLiteral("5e732dc446f9fe2abe5f9decaec40cde"), QStringLiteral("1.10-SNAPSHOT")},
        {QStringLiteral("3a98b5ed95810bf164e71c1a53be568d"), QStringLiteral("1.11.2-SNAPSHOT")},
        {QStringLiteral("ba8e6285966d7d988a96496f48cbddaa"), QStringLiteral("1.8.9-SNAPSHOT")},
        {QStringLiteral("8524af3ac3325a82444cc75ae6e9112f"), QStringLiteral("1.11-SNAPSHOT")},
        {QStringLiteral("53639d52340479ccf206a04f5e16606f"), QStringLiteral("1.5.2_01")},
        {QStringLiteral("1fcdcf66ce0a0806b7ad8686afdce3f7"), QStringLiteral("1.6.4_00")},
        {QStringLiteral("531c116f71ae2b11033f9a11a0f8e668"), QStringLiteral("1.6.4_01")},
        {QStringLiteral("4009eeb99c9068f608d3483a6439af88"), QStringLiteral("1.7.2_03")},
        {QStringLiteral("66f343354b8417abce1a10d557d2c6e9"), QStringLiteral("1.7.2_04")},
        {QStringLiteral("ab554c21f28fbc4ae9b098bcb5f4cceb"), QStringLiteral("1.7.2_05")},
        {QStringLiteral("e1d76a05a3723920e2f80a5e66c45f16"), QStringLiteral("1.7.2_02")},
        {QStringLiteral("00318cb0c787934d523f63cdfe8ddde4"), QStringLiteral("1.9-SNAPSHOT")},
        {QStringLiteral("986fd1ee9525cb0dcab7609401cef754"), QStringLiteral("1.9.4-SNAPSHOT")},
        {QStringLiteral("571ad5e6edd5ff40259570c9be588bb5"), QStringLiteral("1.9.4")},
        {QStringLiteral("1cdd72f7232e45551f16cc8ffd27ccf3"), QStringLiteral("1.10.2-SNAPSHOT")},
        {QStringLiteral("8a7c21f32d77ee08b393dd3921ced8eb"), QStringLiteral("1.10.2")},
        {QStringLiteral("b9bef8abc8dc309069aeba6fbbe58980"), QStringLiteral("1.12.1-SNAPSHOT")},
    };
    // An unknown MD5 gives an empty string, which callers test with isEmpty(). The keys are lower
    // case and the lookup is case-sensitive.
    return versions.value(md5);
}

QStringList PackComponents::tweakClasses(const QString &arguments)
{
    static const QString joined = QStringLiteral("--tweakClass=");
    QStringList classes;
    QString previous;
    for (QString part : arguments.split(QLatin1Char(' '))) {
        // previous lets the value follow as a word of its own. For "--tweakClass=a --tweakClass b"
        // the first word gives a, the second is no tweak but becomes previous, and the third gives
        // b.
        const bool isTweak = part.startsWith(joined) || previous == QLatin1String("--tweakClass");
        part.remove(joined);
        if (isTweak)
            classes.append(part);
        previous = part;
    }
    return classes;
}

Expected<VersionFile::Ptr> PackComponents::librariesFile(const PackVersion &manifest, const QString &name,
                                                         const QList<MavenCoordinate> &present,
                                                         const std::function<bool(const QString &)> &takeLiteLoader)
{
    auto file = std::make_shared<VersionFile>();
    file->name = name;
    for (const VersionLibrary &packLibrary : manifest.libraries) {
        // The callback is asked only for a known LiteLoader MD5. It may have effects of its own:
        // PackInstallTask adds the LiteLoader component in it, so it must not run for other
        // libraries.
        if (const QString version = liteLoaderVersion(packLibrary.md5); !version.isEmpty() && takeLiteLoader(version))
            continue;
        const MavenCoordinate coordinate = MavenCoordinate::parse(libraryCoordinate(packLibrary));
        bool isPresent = false;
        for (const MavenCoordinate &other : present) {
            if (other.sameLibrary(coordinate))
                isPresent = Version(coordinate.version()) >= Version(other.version());
        }
        // A library skipped here or above is not checked for its download type or address, so
        // those cannot fail the install.
        if (isPresent)
            continue;

        auto library = std::make_shared<Library>();
        library->name = coordinate;
        // Carried along so that the launch's download checks the jar.
        if (ModPlacement::isMd5(packLibrary.md5))
            library->md5 = packLibrary.md5;
        // A server address is relative to the download base. Of the rest just a direct download
        // passes, so a browser download is refused like an unknown one. One refused library ends
        // the whole call and the file built so far is dropped.
        if (packLibrary.downloadType == DownloadType::Server) {
            library->absoluteUrl = AppServices::platformServicesInUse().atlDownloadBase + packLibrary.url;
        } else if (packLibrary.downloadType != DownloadType::Direct) {
            return Unexpected(tr("Unknown or unsupported download type: %1").arg(packLibrary.downloadRaw));
        } else if (Technic::TechnicInstallTask::isAllowedArchiveAddress(QUrl(packLibrary.url))) {
            library->absoluteUrl = packLibrary.url;
        } else {
            return Unexpected(tr("Refusing to download the library %1 from %2: only https addresses are allowed")
                                  .arg(packLibrary.file, packLibrary.url));
        }
        file->libraries.append(library);
    }
    return file->libraries.isEmpty() ? VersionFile::Ptr() : file;
}

VersionFile::Ptr PackComponents::packFile(const PackVersion &manifest, const QString &name,
                                          const QList<Meta::Version::Ptr> &components)
{
    // Copies, because the manifest is const and an unmet dependency is marked by clearing the
    // text.
    VersionMainClass mainClass = manifest.mainClass;
    VersionExtraArguments arguments = manifest.extraArguments;
    // Every mod of the pack counts, chosen or not.
    QStringList names;
    for (const VersionMod &mod : manifest.mods)
        names.append(mod.name);
    // Names must match exactly. If the main class depends on "Foo" and no mod has that name, the
    // main class is cleared and from here on counts as not given.
    if (!mainClass.depends.isEmpty() && !names.contains(mainClass.depends))
        mainClass.mainClass.clear();
    if (!arguments.depends.isEmpty() && !names.contains(arguments.depends))
        arguments.arguments.clear();
    if (mainClass.mainClass.isEmpty() && arguments.arguments.isEmpty())
        return nullptr;

    QStringList mainClasses;
    QStringList tweakers;
    for (const Meta::Version::Ptr &component : components) {
        // A component without data cannot tell what it brings, so nothing is held back on its
        // account.
        if (!component || !component->data())
            continue;
        if (!component->data()->mainClass.isEmpty())
            mainClasses.append(component->data()->mainClass);
        tweakers.append(component->data()->tweakers);
    }
    auto file = std::make_shared<VersionFile>();
    file->name = name;
    if (!mainClass.mainClass.isEmpty() && !mainClasses.contains(mainClass.mainClass))
        file->mainClass = mainClass.mainClass;
    // With tweak classes a and b in the arguments and a brought by a component, just b is written,
    // so that a is not listed a second time.
    for (const QString &tweaker : tweakClasses(arguments.arguments)) {
        if (!tweakers.contains(tweaker))
            file->tweakers.append(tweaker);
    }
    // Second way to null: the pack did ask for something, but the components bring it already.
    if (file->mainClass.isEmpty() && file->tweakers.isEmpty())
        return nullptr;
    return file;
}

bool PackComponents::addComponent(PackProfile &profile, const QString &instanceRoot, const VersionFile::Ptr &file)
{
    // A new UUID per call keeps the two components of one install, libraries and pack, in separate
    // files.
    const QString uid = QStringLiteral("org.zephlor.atlauncher.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString folder = FS::joinPaths(instanceRoot, QStringLiteral("patches"));
    if (!FS::makeFolder(folder))
        return false;
    const QString path = FS::joinPaths(folder, uid + QStringLiteral(".json"));
    // Written before the component is pushed, so a failed write leaves the component list as it
    // was.
    if (!VersionFileJson::saveFile(VersionFileJson::write(*file), path)) {
        qCritical() << "Error opening" << path << "for writing:" << "the file could not be saved";
        return false;
    }
    // The result is pushComponent's own, so false does not have to mean a failed write.
    return profile.pushComponent(makeShared<Component>(&profile, uid, file));
}

} // namespace ATLauncher
