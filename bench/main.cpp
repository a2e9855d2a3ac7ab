#include "bench/TrustedCa.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QTextStream>

#include <functional>
#include <map>

// Each subcommand lives in a file of its own.
int nbtBench(const QStringList &args);
int iniBench(const QStringList &args);
// archive declarations
int extractBench(const QStringList &args);
int zipBench(const QStringList &args);

// download declarations
int downloadBench(const QStringList &args);

// meta-load declarations
int metaLoadBench(const QStringList &args);

// instances declarations
int instancesBench(const QStringList &args);

// java-detect declarations
int javaDetectBench(const QStringList &args);

// profile declarations
int profileBench(const QStringList &args);

// gamelog declarations
int gameLogBench(const QStringList &args);

// assets declarations
int assetsBench(const QStringList &args);

// launch declarations
int launchBench(const QStringList &args);

// resources declarations
int resourcesBench(const QStringList &args);

// worlds declarations
int worldsBench(const QStringList &args);

// mods declarations
int modsBench(const QStringList &args);

// FingerprintBench.cpp
int fingerprintBench(const QStringList &args);
// ReplyReadBench.cpp
int replyReadBench(const QStringList &args);

// mrpack-install declarations
int mrpackInstallBench(const QStringList &args);
// UpdateCheckBench.cpp
int updateCheckBench(const QStringList &args);
// mrpack-export declarations
int mrpackExportBench(const QStringList &args);


// Each subcommand does one whole job on the input it is given and prints a short summary, so
// it can be timed as a process (hyperfine, /usr/bin/time) against a standard tool.
namespace {

using Command = std::function<int(const QStringList &args)>;

struct Subcommand {
    QString usage;
    Command run;
};

std::map<QString, Subcommand> subcommands()
{
    std::map<QString, Subcommand> commands;
    // nbt
    commands[QStringLiteral("nbt")] = {QStringLiteral("FILE | --generate OUT [TAGS]"), nbtBench};
    // ini
    commands[QStringLiteral("ini")] = {QStringLiteral("[settings file]  (500 keys generated when none is given)"), iniBench};
    // archive
    commands[QStringLiteral("extract")] = {QStringLiteral("ARCHIVE DIR"), extractBench};
    commands[QStringLiteral("zip")] = {QStringLiteral("DIR OUT"), zipBench};
    // download
    commands[QStringLiteral("download")] = {QStringLiteral("URLFILE DIR [CONCURRENCY]  (lines: URL [SHA-1])"), downloadBench};
    // meta-load
    commands[QStringLiteral("meta-load")] = {QStringLiteral("DIR | --generate DIR [COMPONENTS VERSIONS]  (defaults 20 and 10000)"),
                                             metaLoadBench};
    // instances
    commands[QStringLiteral("instances")] = {QStringLiteral("DIR | --generate N DIR"), instancesBench};
    // java-detect
    commands[QStringLiteral("java-detect")] = {QStringLiteral("[JavaCheck.jar]  (default: the one beside the program's build)"),
                                               javaDetectBench};
    // profile
    commands[QStringLiteral("profile")] = {QStringLiteral("DIR | --generate DIR [FILES LIBRARIES]  (defaults 300 and 5000)"),
                                           profileBench};

    // gamelog
    commands[QStringLiteral("gamelog")] = {QStringLiteral("FILE | --generate OUT [LINES]  (default 1000000 lines)"),
                                           gameLogBench};
    // startup (opens windows: run from the window module)
    commands[QStringLiteral("startup")] = {QStringLiteral("DIR  (500 instances generated when DIR has none)"), nullptr};

    // assets
    commands[QStringLiteral("assets")] = {QStringLiteral("INDEX DIR BASE | --generate OUT COUNT BASE"), assetsBench};

    // launch
    commands[QStringLiteral("launch")] = {
        QStringLiteral("INSTANCE [RUNS] | --prepare INSTANCE  (prepare first: an instance running the test game; "
                       "needs \"java\" on the PATH)"),
        launchBench};

    // resources
    commands[QStringLiteral("fingerprint")] = {QStringLiteral("DIR | --generate N DIR  (files of 1-5 MiB)"), fingerprintBench};
    commands[QStringLiteral("reply-read")] = {
        QStringLiteral("FILE | --generate records|bom|other|text MB OUT  (a CurseForge reply of file records)"),
        replyReadBench};
    commands[QStringLiteral("resources")] = {QStringLiteral("DIR | --generate N DIR"), resourcesBench};
#ifdef VELTRANE_BENCH_UPDATE_CHECK
    commands[QStringLiteral("update-check")] = {
        QStringLiteral("DIR  (500 mods with records written there, checked against a loopback Modrinth)"),
        updateCheckBench};
#endif

    // mrpack-install
    commands[QStringLiteral("mrpack-install")] = {
        QStringLiteral("PACK DIR [API]  (make the pack: bench/mrpack_reference.py --generate; reference: "
                       "bench/mrpack_reference.py PACK DIR CA)"),
        mrpackInstallBench};

    // mrpack-export
    commands[QStringLiteral("mrpack-export")] = {
        QStringLiteral("DIR [API] | --prepare DIR  (an instance folder; make its mods: mods --generate 300 "
                       "DIR/minecraft/mods, then --prepare; API: a loopback Modrinth stand-in for jars without a "
                       "record; reference, run as its own process: sha1sum and sha512sum of the same jars)"),
        mrpackExportBench};

    // instance-view (opens windows: run from the window module)
    commands[QStringLiteral("instance-view")] = {QStringLiteral("[N]  (default 2000 instances)"), nullptr};

    // worlds
    commands[QStringLiteral("worlds")] = {QStringLiteral("DIR | --generate N DIR"), worldsBench};

    // theme-switch (opens windows: run from the window module)
    commands[QStringLiteral("theme-switch")] = {QStringLiteral("DIR [SWITCHES]  (500 instances generated when DIR has none; default 20 switches)"),
                                                nullptr};

    // mods
    commands[QStringLiteral("mods")] = {QStringLiteral("DIR | --generate N DIR  (reference: bench/mods_reference.py DIR)"),
                                        modsBench};

    // version-filter (opens windows: run from the window module)
    commands[QStringLiteral("version-filter")] = {QStringLiteral("[N [TEXT]]  (default 10000 versions, \"1.20.1\")"),
                                                  nullptr};
    // logview (opens windows: run from the window module)
    commands[QStringLiteral("logview")] = {QStringLiteral("[N [LENGTH]]  (default 1000000 game lines; LENGTH: every line that many characters)"), nullptr};
    // screenshots (opens windows: run from the window module)
    commands[QStringLiteral("screenshots")] = {QStringLiteral("[N]  (default 200 full-HD PNG files)"), nullptr};
    // mods-page (opens windows: run from the window module)
    commands[QStringLiteral("mods-page")] = {
        QStringLiteral("[N] [--quiet]  (default 2000 mod jars, typed into while they load; --quiet: once loaded)"), nullptr};
    // remote-text (opens windows: run from the window module)
    commands[QStringLiteral("remote-text")] = {
        QStringLiteral("[SIZE...]  (hostile descriptions of about SIZE characters; default 6144 262144 8388608)"), nullptr};
#ifdef VELTRANE_BENCH_MODPACK_SEARCH
    // modpack-search (opens windows: run from the window module)
    commands[QStringLiteral("modpack-search")] = {QStringLiteral("[N]  (default 100 results)"), nullptr};
#endif
    return commands;
}

int usage(const std::map<QString, Subcommand> &commands)
{
    QTextStream err(stderr);
    err << "usage: veltrane_bench [--ca FILE] <subcommand> [arguments]\n"
           "  --ca FILE: https trusts only the certificate authorities in FILE (a loopback test server)\n";
    for (const auto &[name, command] : commands)
        err << "  " << name << ' ' << command.usage << '\n';
    return 2;
}

// Loads the module of the window benches, which lies beside the program, and runs the one named.
int runWindowBench(int argc, char **argv)
{
    QLibrary module(QStringLiteral(VELTRANE_BENCH_WINDOWS_MODULE));
    using Entry = int (*)(int, char **);
    const auto run = reinterpret_cast<Entry>(module.resolve("veltraneRunWindowBench"));
    if (!run) {
        QTextStream(stderr) << "veltrane_bench: " << module.errorString() << '\n';
        return 2;
    }
    return run(argc, argv);
}

} // namespace

int main(int argc, char *argv[])
{
    const auto commands = subcommands();
    if (argc > 1) {
        // A subcommand without a run of its own opens windows: it is in the window module.
        if (const auto it = commands.find(QString::fromLocal8Bit(argv[1])); it != commands.end() && !it->second.run)
            return runWindowBench(argc, argv);
    }
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (QString error; !takeTrustedCa(args, &error)) {
        QTextStream(stderr) << error << '\n';
        return 2;
    }
    if (args.isEmpty())
        return usage(commands);
    // A window bench is named first or not at all: it makes its own application object.
    const auto it = commands.find(args.takeFirst());
    if (it == commands.end() || !it->second.run)
        return usage(commands);
    return it->second.run(args);
}
