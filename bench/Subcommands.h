#pragma once

#include "bench/TrustedCa.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <map>

// What the bench programs share: each subcommand does one whole job on the input it is given
// and prints a short summary, so it can be timed as a process (hyperfine, /usr/bin/time)
// against a standard tool.
namespace BenchSubcommands {

using Command = std::function<int(const QStringList &args)>;

struct Subcommand {
    QString usage;
    Command run;
};

using Table = std::map<QString, Subcommand>;

inline int usage(const char *program, const Table &commands)
{
    QTextStream err(stderr);
    err << "usage: " << program << " [--ca FILE] <subcommand> [arguments]\n"
        << "  --ca FILE: https trusts only the certificate authorities in FILE (a loopback test server)\n";
    for (const auto &[name, command] : commands)
        err << "  " << name << ' ' << command.usage << '\n';
    return 2;
}

// Takes the "--ca" option, then runs the subcommand the arguments name first with the rest.
inline int run(const char *program, const Table &commands, QStringList args)
{
    if (QString error; !takeTrustedCa(args, &error)) {
        QTextStream(stderr) << error << '\n';
        return 2;
    }
    if (args.isEmpty())
        return usage(program, commands);
    const auto it = commands.find(args.takeFirst());
    if (it == commands.end() || !it->second.run)
        return usage(program, commands);
    return it->second.run(args);
}

} // namespace BenchSubcommands
