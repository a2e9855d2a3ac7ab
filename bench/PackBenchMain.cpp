#include "bench/Subcommands.h"

#include <QCoreApplication>

// The pack jobs of the bench, in a program that links only the libraries they need: timed as a
// process, its memory and start-up are the job's own.
int mrpackInstallBench(const QStringList &args);
int mrpackExportBench(const QStringList &args);

namespace {

BenchSubcommands::Table subcommands()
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return BenchSubcommands::run("veltrane_pack_bench", subcommands(), app.arguments().mid(1));
}
