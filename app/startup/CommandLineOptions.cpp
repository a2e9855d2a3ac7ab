/*
 * Describes the command line once, in a table, and reads it in two ways: parse() fills the options
 * structure and may end the process on the way, while asksForHelpOrVersion() only looks and
 * returns. Both set up their parser through the same helper, so they agree on which options exist.
 * Import arguments, named or positional, are turned into URLs at once, and the options that need a
 * launch are checked last.
 */
#include "app/startup/CommandLineOptions.h"

#include "core/BuildInfo.h"

#include <QCommandLineParser>
#include <QFileInfo>

const QString CommandLineOptions::liveCheckFileName = QStringLiteral("live.check");

namespace {

QList<QCommandLineOption> optionTable()
{
    using Names = QStringList;
    // An entry with a third text takes a value, which that text names in the help; an entry
    // without one, such as alive or show-window, is a plain switch.
    return {
        {Names{"d", "dir"}, "Use a custom path as application root (use '.' for current directory)", "directory"},
        {Names{"l", "launch"}, "Launch the specified instance (by instance ID)", "instance"},
        {Names{"s", "server"}, "Join the specified server on launch (only valid in combination with --launch)",
         "address"},
        {Names{"w", "world"}, "Join the specified world on launch (only valid in combination with --launch)", "world"},
        {Names{"a", "profile"},
         "Use the account specified by its profile name (only valid in combination with --launch)", "profile"},
        {Names{"o", "offline"}, "Launch offline, with given player name (only valid in combination with --launch)",
         "offline"},
        {Names{"alive"},
         QStringLiteral("Write a small '%1' file after the launcher starts").arg(CommandLineOptions::liveCheckFileName)},
        {Names{"show-window"}, "Show the main launcher window (useful in combination with --launch)"},
        {Names{"I", "import"}, "Import instance or resource from specified local path or URL", "url"},
        {Names{"show"}, "Opens the window for the specified instance (by instance ID)", "show"},
    };
}

void describeOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(BuildInfo::current().displayName);
    parser.addOptions(optionTable());
    parser.addPositionalArgument(QStringLiteral("URL"),
                                 QStringLiteral("Import the resource(s) at the given URL(s) (same as -I / --import)"),
                                 QStringLiteral("[URL...]"));
    parser.addHelpOption();
    parser.addVersionOption();
}

} // namespace

Expected<CommandLineOptions> CommandLineOptions::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    describeOptions(parser);
    parser.process(arguments);

    CommandLineOptions options;
    options.dataDir = parser.value(QStringLiteral("dir"));
    options.launchInstanceId = parser.value(QStringLiteral("launch"));
    options.joinServer = parser.value(QStringLiteral("server"));
    options.joinWorld = parser.value(QStringLiteral("world"));
    options.launchProfileName = parser.value(QStringLiteral("profile"));
    // Asked through isSet() because the value alone cannot tell an absent option from one given an
    // empty name; both read as empty.
    if (parser.isSet(QStringLiteral("offline"))) {
        options.offlineRequested = true;
        options.offlinePlayerName = parser.value(QStringLiteral("offline"));
    }
    options.writeLiveCheckFile = parser.isSet(QStringLiteral("alive"));
    options.showInstanceId = parser.value(QStringLiteral("show"));
    options.alsoShowWindow = parser.isSet(QStringLiteral("show-window"));
    // With "-I a.zip b.zip" the option takes a.zip and b.zip is positional, so the list holds
    // a.zip, then b.zip.
    const QStringList imports = parser.values(QStringLiteral("import")) + parser.positionalArguments();
    for (const QString &argument : imports)
        options.importUrls.append(importUrlFromArgument(argument));

    // The world counts too, although the message predates it.
    const bool launchOnly = !options.joinServer.isEmpty() || !options.joinWorld.isEmpty() ||
                            !options.launchProfileName.isEmpty() || options.offlineRequested;
    // For example, "--server host" alone fails, and so does adding an empty launch ID, which
    // counts as none.
    if (launchOnly && options.launchInstanceId.isEmpty())
        return Unexpected(QStringLiteral("--server, --profile and --offline can only be used in combination with --launch!"));
    return options;
}

bool CommandLineOptions::asksForHelpOrVersion(const QStringList &arguments)
{
    // A separate parser, read with parse() rather than process(), so that asking neither prints
    // nor exits.
    QCommandLineParser parser;
    describeOptions(parser);
    // parse() reports errors before it looks at help and version; so does this.
    return parser.parse(arguments) &&
           (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")) ||
            parser.isSet(QStringLiteral("version")));
}

QUrl CommandLineOptions::importUrlFromArgument(const QString &argument)
{
    const QFileInfo file(argument);
    // The path is made absolute against the working folder of this moment, so the URL still names
    // the same file after the program moves to another folder.
    if (file.exists())
        return QUrl::fromLocalFile(file.absoluteFilePath());
    return QUrl::fromUserInput(argument);
}
