/*
 * Runs the link helper, or returns 1 if its constructor failed; app is destroyed before the
 * console release.
 */
#include "filelink/FileLinkApp.h"
#include "platform/ParentConsole.h"

int main(int argc, char *argv[])
{
    const bool attached = ParentConsole::attach();
    int exitCode = 1;
    {
        FileLinkApp app(argc, argv);
        if (app.status() != FileLinkApp::Status::Failed)
            exitCode = app.exec();
    }
    ParentConsole::release(attached);
    return exitCode;
}
