#include "bench/ArchiveBench.h"

#include <QCoreApplication>
#include <QTextStream>

#include <functional>
#include <map>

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
    // ini
    // archive
    commands[QStringLiteral("extract")] = {QStringLiteral("ARCHIVE DIR"), ArchiveBench::extract};
    commands[QStringLiteral("zip")] = {QStringLiteral("DIR OUT"), ArchiveBench::zip};
    return commands;
}

int usage(const std::map<QString, Subcommand> &commands)
{
    QTextStream err(stderr);
    err << "usage: veltrane_bench <subcommand> [arguments]\n";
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
    if (args.isEmpty())
        return usage(commands);
    const auto it = commands.find(args.takeFirst());
    if (it == commands.end())
        return usage(commands);
    return it->second.run(args);
}
