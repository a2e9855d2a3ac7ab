// A child process for the commit tests: commits a staged instance and is killed by the system
// just before the chosen step of the commit, as a user's program may be at any moment.
//   commit_kill_helper STEP INSTANCE STAGED [REMOVAL...]
// STEP counts the commit's changes of the disk from 0. Ends with 0 when the commit was done and
// 1 when it failed; killed (SIGKILL) when it reached STEP.

#include "minecraft/instances/commit/CommitDisk.h"
#include "minecraft/instances/commit/InstanceCommit.h"

#include <QCoreApplication>
#include <QStringList>

#include <csignal>

namespace {

class KillingDisk : public CommitDisk {
public:
    explicit KillingDisk(int step) : m_step(step) {}

    std::error_code rename(const QString &from, const QString &to) override
    {
        count();
        return CommitDisk::rename(from, to);
    }
    std::error_code makeFolder(const QString &path) override
    {
        count();
        return CommitDisk::makeFolder(path);
    }
    std::error_code write(const QString &path, const QByteArray &bytes) override
    {
        count();
        return CommitDisk::write(path, bytes);
    }

private:
    void count()
    {
        if (m_done++ == m_step)
            std::raise(SIGKILL);
    }

    int m_step;
    int m_done = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    KillingDisk disk(args.at(1).toInt());
    CommitDisk::install(&disk);
    const InstanceCommit::Result result = InstanceCommit::apply(args.at(2), args.at(3), args.mid(4));
    CommitDisk::install(nullptr);
    return result ? 0 : 1;
}
