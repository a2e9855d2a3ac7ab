/*
 * Times the building of a launch profile from many version files and can make such files itself.
 * With --generate, generate() deals the libraries out over the files, versionFile() builds each
 * document and library() each of its entries, all from running numbers, so equal arguments give
 * equal files. Otherwise profileBench reads a folder, applies each file to one shared
 * LaunchProfile and then asks that profile for the class path and natives. The file names tie the
 * two halves together: their sort order is the order of application.
 */
#include "core/files/FileSystem.h"
#include "meta/versionfile/LaunchProfile.h"
#include "meta/versionfile/VersionFile.h"
#include "meta/versionfile/VersionFileJson.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTextStream>

// Reads every version file of a folder in name order and applies them to one launch profile,
// as building an instance's profile does, then collects the launch files from it.

namespace {

constexpr int defaultFiles = 300;
constexpr int defaultLibraries = 5000;

// Fills the checksum fields with well-formed values: the digest is of the text given, such as a
// library's name, not of a downloaded file.
QString sha1Of(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Every fifth library of a file names one that an earlier file has too, in a newer version,
// so merging has upgrades to do; every tenth is a native library, every seventh has rules.
QJsonObject library(int file, int index)
{
    // File 0 has no earlier file to upgrade, so its libraries all keep their own group. In the
    // others, index 9 of file 3 becomes org.bench.group9:lib0:3.9, where file 2 has 2.9; index 5
    // of file 3 is the plain org.bench.group3:lib5:1.5. Indexes 40 apart, such as 9 and 49, give
    // the same name within one file.
    const bool upgrade = index % 5 == 4 && file > 0;
    const QString group = QStringLiteral("org.bench.group%1").arg(upgrade ? index % 40 : file);
    const QString artifact = QStringLiteral("lib%1").arg(upgrade ? 0 : index);
    const QString version = QStringLiteral("%1.%2").arg(upgrade ? file : 1).arg(index % 10);
    const QString name = group + QLatin1Char(':') + artifact + QLatin1Char(':') + version;
    QJsonObject object{{QStringLiteral("name"), name}};
    // These indexes (3, 13, 23 and so on) are odd, so a native library always takes the plain
    // repository form at the end and has no download entry.
    if (index % 10 == 3) {
        object.insert(QStringLiteral("natives"),
                      QJsonObject{{QStringLiteral("linux"), QStringLiteral("natives-linux")},
                                  {QStringLiteral("windows"), QStringLiteral("natives-windows")}});
        object.insert(QStringLiteral("extract"),
                      QJsonObject{{QStringLiteral("exclude"), QJsonArray{"META-INF/"}}});
    }
    // The order of the two rules matters: in this format the last rule that matches decides, so
    // the library is allowed everywhere but on macOS.
    if (index % 7 == 2)
        object.insert(
            QStringLiteral("rules"),
            QJsonArray{QJsonObject{{QStringLiteral("action"), QStringLiteral("allow")}},
                       QJsonObject{{QStringLiteral("action"), QStringLiteral("disallow")},
                                   {QStringLiteral("os"), QJsonObject{{QStringLiteral("name"), "osx"}}}}});
    // Even indexes state path, checksum, size and address outright; odd ones give only a
    // repository, which leaves the path to be worked out from the name. Both ways of locating a
    // library are thus in the data.
    if (index % 2 == 0) {
        // Maven layout: org.bench.group3:lib6:1.6 becomes org/bench/group3/lib6/1.6/lib6-1.6.jar.
        // The group is copied first because replace() changes the string it is called on.
        const QString path = QString(group).replace(QLatin1Char('.'), QLatin1Char('/')) + QLatin1Char('/') +
                             artifact + QLatin1Char('/') + version + QLatin1Char('/') + artifact +
                             QLatin1Char('-') + version + QStringLiteral(".jar");
        object.insert(QStringLiteral("downloads"),
                      QJsonObject{{QStringLiteral("artifact"),
                                   QJsonObject{{QStringLiteral("path"), path},
                                               {QStringLiteral("sha1"), sha1Of(name)},
                                               {QStringLiteral("size"), 1000 + index},
                                               {QStringLiteral("url"),
                                                QStringLiteral("https://libraries.example/") + path}}}});
    } else {
        object.insert(QStringLiteral("url"), QStringLiteral("https://maven.example.org/"));
    }
    return object;
}

QJsonObject versionFile(int file, int libraries)
{
    // The main class differs in each file, while tweakers and traits come round again after 20 and
    // 8 files: file 23 names Tweaker3 and trait7, as file 3 and file 7 did. Merging so meets both
    // new and repeated values.
    QJsonObject object{
        {QStringLiteral("formatVersion"), 1},
        {QStringLiteral("uid"),
         file == 0 ? QStringLiteral("net.minecraft") : QStringLiteral("org.bench.c%1").arg(file)},
        {QStringLiteral("version"), QStringLiteral("1.%1").arg(file)},
        {QStringLiteral("name"), QStringLiteral("Component %1").arg(file)},
        {QStringLiteral("mainClass"), QStringLiteral("org.bench.Main%1").arg(file)},
        {QStringLiteral("+tweakers"), QJsonArray{QStringLiteral("org.bench.Tweaker%1").arg(file % 20)}},
        {QStringLiteral("+traits"), QJsonArray{QStringLiteral("trait%1").arg(file % 8)}},
        {QStringLiteral("requires"),
         QJsonArray{QJsonObject{{QStringLiteral("uid"), QStringLiteral("net.minecraft")}}}},
    };
    // Only the first file stands for the game itself and carries the client jar and the asset
    // index; the others are components on top of it.
    if (file == 0) {
        object.insert(QStringLiteral("id"), QStringLiteral("1.20.1"));
        object.insert(QStringLiteral("downloads"),
                      QJsonObject{{QStringLiteral("client"),
                                   QJsonObject{{QStringLiteral("sha1"), sha1Of(QStringLiteral("client"))},
                                               {QStringLiteral("size"), 1},
                                               {QStringLiteral("url"),
                                                QStringLiteral("https://launcher.example/client.jar")}}}});
        object.insert(
            QStringLiteral("assetIndex"),
            QJsonObject{{QStringLiteral("id"), QStringLiteral("5")},
                        {QStringLiteral("sha1"), sha1Of(QStringLiteral("5"))},
                        {QStringLiteral("size"), 1},
                        {QStringLiteral("totalSize"), 2},
                        {QStringLiteral("url"), QStringLiteral("https://launcher.example/5.json")}});
    }
    QJsonArray array;
    for (int index = 0; index < libraries; ++index)
        array.append(library(file, index));
    object.insert(QStringLiteral("libraries"), array);
    return object;
}

int generate(const QStringList &args)
{
    QTextStream err(stderr);
    const QString folder = args.value(1);
    bool filesOk = true;
    bool librariesOk = true;
    const int files = args.size() > 2 ? args.at(2).toInt(&filesOk) : defaultFiles;
    const int libraries = args.size() > 3 ? args.at(3).toInt(&librariesOk) : defaultLibraries;
    // At least one file is required also because the library count is divided by the number of
    // files below. No libraries at all is accepted.
    if (folder.isEmpty() || !filesOk || !librariesOk || files < 1 || libraries < 0) {
        err << "usage: profile --generate DIR [FILES LIBRARIES]\n";
        return 2;
    }
    // With the defaults, 5000 libraries over 300 files make 16 each and 200 left over, so files 0
    // to 199 get 17.
    for (int file = 0; file < files; ++file) {
        // The libraries are dealt out evenly; the first files take the remainder.
        const int count = libraries / files + (file < libraries % files ? 1 : 0);
        const QByteArray bytes = QJsonDocument(versionFile(file, count)).toJson(QJsonDocument::Indented);
        // Padded to five digits so that name order is number order: without it 10.json would sort
        // before 2.json, and the upgrades would no longer arrive from older to newer.
        const QString path = QStringLiteral("%1/%2.json").arg(folder).arg(file, 5, 10, QLatin1Char('0'));
        if (auto written = FS::writeBytes(path, bytes); !written) {
            err << written.error() << '\n';
            return 1;
        }
    }
    QTextStream(stdout) << "generated " << files << " version files with " << libraries << " libraries in "
                        << folder << '\n';
    return 0;
}

} // namespace

int profileBench(const QStringList &args)
{
    if (args.value(0) == QLatin1String("--generate"))
        return generate(args);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "usage: profile DIR | --generate DIR [FILES LIBRARIES]\n";
        return 2;
    }
    const QDir folder(args.first());
    // Sorted by name because files are applied in list order, and the game's own file, 00000.json
    // in a generated folder, has to come first.
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        err << folder.absolutePath() << " holds no version files\n";
        return 1;
    }
    // Libraries of other systems are logged one by one at debug level.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    QElapsedTimer timer;
    timer.start();
    LaunchProfile profile;
    // Word size and architecture are fixed and only the system name is taken from the machine, so
    // results differ between systems but not between processors.
    const LaunchPlatform platform{QStringLiteral("64"), QStringLiteral("amd64"),
                                  LaunchPlatform::current().systemName};
    qsizetype libraries = 0;
    int problems = 0;
    for (const QFileInfo &info : files) {
        const VersionFile::Ptr file = VersionFileJson::readFile(info);
        // Counted per file before merging, so a library named by several files counts each time;
        // the class path can be shorter than this total.
        libraries += file->libraries.size();
        problems += file->problems().size();
        file->applyToProfile(profile, platform);
    }
    // Ends the time for reading and applying, which are measured together, and starts the one for
    // collecting.
    const qint64 applyMs = timer.restart();
    QStringList jars;
    QStringList natives;
    profile.collectLaunchFiles(platform, jars, natives, folder.absoluteFilePath(QStringLiteral("libraries")),
                               folder.absoluteFilePath(QStringLiteral("temp")), true);
    const qint64 collectMs = timer.elapsed();
    // Joined after the second time was taken, so building the long string is not part of it. The
    // colon is used on every system, which keeps the lengths comparable.
    const qsizetype length = jars.join(QLatin1Char(':')).size();
    out << files.size() << " version files with " << libraries << " libraries (" << problems
        << " problems): class path of " << jars.size() << " files, " << length << " characters, "
        << natives.size() << " natives; read and applied in " << applyMs << " ms, launch files collected in "
        << collectMs << " ms\n";
    return 0;
}
