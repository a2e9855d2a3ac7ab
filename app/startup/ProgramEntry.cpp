#include "app/startup/ProgramEntry.h"

#include "app/Application.h"
#include "app/startup/CommandLineOptions.h"
#include "platform/ParentConsole.h"
#include "resources/ResourceBundles.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace ProgramEntry {

namespace {

// Releases the console however the scope is left, an exception included.
class ConsoleScope {
public:
    ConsoleScope() : m_attached(ParentConsole::attach()) {}
    ~ConsoleScope() { ParentConsole::release(m_attached); }
    ConsoleScope(const ConsoleScope &) = delete;
    ConsoleScope &operator=(const ConsoleScope &) = delete;

private:
    bool m_attached;
};

QStringList argumentList(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// The parser prints the help or the version and ends the process. A plain core application
// gives the help its program name and needs no display, unlike the interface.
int answerHelpOrVersion(int &argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    const auto options = CommandLineOptions::parse(QCoreApplication::arguments());
    if (!options)
        std::fprintf(stderr, "%s\n", qPrintable(options.error()));
    return 1;
}

} // namespace

int run(int &argc, char **argv)
{
    const ConsoleScope console;
    Application::setIdentity();
    if (CommandLineOptions::asksForHelpOrVersion(argumentList(argc, argv)))
        return answerHelpOrVersion(argc, argv);
    // The start-up reads the built-in icon themes and instance icons from the bundles.
    ResourceBundles::registerAll();
    Application app(argc, argv);
    switch (app.status()) {
    case Application::Failed:
        return 1;
    case Application::Succeeded:
        return 0;
    case Application::Starting:
    case Application::Ready:
        break;
    }
    return app.exec();
}

} // namespace ProgramEntry
