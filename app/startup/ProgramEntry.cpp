#include "app/startup/ProgramEntry.h"

#include "app/Application.h"
#include "platform/ParentConsole.h"
#include "resources/ResourceBundles.h"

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

} // namespace

int run(int &argc, char **argv)
{
    const ConsoleScope console;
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
    // Nothing in the start-up may depend on resources; everything shown from here on finds them.
    ResourceBundles::registerAll();
    return app.exec();
}

} // namespace ProgramEntry
