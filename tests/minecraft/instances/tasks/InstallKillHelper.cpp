// A child process for the staging tests: starts an install into the instance root given and
// stays in its downloads until it is killed, as a user's program may be at any moment.
//   install_kill_helper ROOT
// Prints the path of the install's staging folder once the install has written into it.

#include "minecraft/instances/InstanceList.h"
#include "minecraft/instances/tasks/InstanceStaging.h"
#include "minecraft/instances/tasks/InstanceTask.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/instances/InstanceFixture.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Writes the first files of the instance, then waits for downloads that never end.
class DownloadingTask : public InstanceTask {
protected:
    void executeTask() override
    {
        TestFiles::write(stagingPath() + QStringLiteral("/instance.cfg"), "[General]\nname=Pack\n");
        TestFiles::write(stagingPath() + QStringLiteral("/minecraft/mods/a.jar"), "half a jar");
        std::printf("%s\n", qPrintable(stagingPath()));
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    InstanceFixture fixture;
    InstanceList list(&fixture.global(), {args.at(1)});
    list.reloadInstances();
    InstanceStaging install(&list, makeShared<DownloadingTask>(), &fixture.global());
    install.start();
    return app.exec();
}
