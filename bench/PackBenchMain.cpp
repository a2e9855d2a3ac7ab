#include "bench/TrustedCa.h"

#include <QCoreApplication>
#include <QTextStream>

#include <functional>
#include <map>

// The pack jobs of the bench, in a program that links only the libraries they need: timed as a
// process, its memory and start-up are the job's own.
int mrpackInstallBench(const QStringList &args);
int mrpackExportBench(const QStringList &args);

namespace {

struct Subcommand {
    QString usage;
    std::function<int(const QStringList &args)> run;
};

std::map<QString, Subcommand> subcommands()
{
    return {
        {QStringLiteral("mrpack-install"),
         {QStringLiteral("PACK DIR [API]  (make the pack: bench/mrpack_reference.py --generate; reference: "
                         "bench/mrpack_reference.py PACK DIR CA)"),
          mrpackInstallBench}},
        {QStringLiteral("mrpack-export"),
         {QStringLiteral("DIR [API] | --prepare DIR  (an instance folder; make its mods: veltrane_bench mods "
                         "--generate 300 DIR/minecraft/mods, then --prepare; API: a loopback Modrinth stand-in for jars "
                         "without a record; reference, run as its own process: sha1sum and sha512sum of the same jars)"),
          mrpackExportBench}},
    };
}

int usage(const std::map<QString, Subcommand> &commands)
{
    QTextStream err(stderr);
    err << "usage: veltrane_pack_bench [--ca FILE] <subcommand> [arguments]\n"
           "  --ca FILE: https trusts only the certificate authorities in FILE (a loopback test server)\n";
    for (const auto &[name, command] : commands)
        err << "  " << name << ' ' << command.usage << '\n';
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const auto commands = subcommands();
    QStringList args = app.arguments().mid(1);
    if (QString error; !takeTrustedCa(args, &error)) {
        QTextStream(stderr) << error << '\n';
        return 2;
    }
    if (args.isEmpty())
        return usage(commands);
    const auto it = commands.find(args.takeFirst());
    if (it == commands.end())
        return usage(commands);
    return it->second.run(args);
}
