// A child process for the commit tests: commits a staged instance, or ends a commit that was cut
// short, and is killed by the system just before the chosen step, as a user's program may be at
// any moment.
//   commit_kill_helper apply STEP ORDER FAIL INSTANCE STAGED [REMOVAL...]
//   commit_kill_helper recover STEP ORDER INSTANCE
// STEP counts the changes of the disk from 0; -1 never kills. ORDER is how a removal takes a
// folder: "ascending" or "descending" by name, each entry one step, as file systems list entries
// in an order of their own; "whole" in one step. FAIL is a step that fails for want of room
// instead, -1 for none. Ends with 0 when the commit was done and 1 when it failed; killed
// (SIGKILL) when it reached STEP. Prints each step before it is taken: its number, what it does
// and its path ("3 rename FROM TO").

#include "minecraft/instances/commit/CommitDisk.h"
#include "minecraft/instances/commit/InstanceCommit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {

class KillingDisk : public CommitDisk {
public:
    KillingDisk(int step, const QString &order, int fail) : m_step(step), m_fail(fail), m_order(order) {}

    std::error_code rename(const QString &from, const QString &to) override
    {
        if (const auto error = count(QStringLiteral("rename %1 %2").arg(from, to)))
            return error;
        return CommitDisk::rename(from, to);
    }
    std::error_code makeFolder(const QString &path) override
    {
        if (const auto error = count(QStringLiteral("folder ") + path))
            return error;
        return CommitDisk::makeFolder(path);
    }
    std::error_code write(const QString &path, const QByteArray &bytes) override
    {
        if (const auto error = count(QStringLiteral("write ") + path))
            return error;
        return CommitDisk::write(path, bytes);
    }
    // A kill loses nothing the system was handed: only the place of the sync counts.
    std::error_code sync(const QString &path) override { return count(QStringLiteral("sync ") + path); }
    // One entry at a time, in the chosen order, folders after what they hold.
    std::error_code remove(const QString &path) override
    {
        const QFileInfo entry(path);
        if (!entry.exists() && !entry.isSymLink())
            return {};
        if (entry.isDir() && !entry.isSymLink() && m_order != QLatin1String("whole")) {
            QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            std::sort(names.begin(), names.end());
            if (m_order == QLatin1String("descending"))
                std::reverse(names.begin(), names.end());
            for (const QString &name : std::as_const(names)) {
                if (const auto error = remove(path + QLatin1Char('/') + name))
                    return error;
            }
        }
        if (const auto error = count(QStringLiteral("remove ") + path))
            return error;
        return CommitDisk::remove(path);
    }

private:
    std::error_code count(const QString &what)
    {
        const int done = m_done++;
        std::fputs(qPrintable(QStringLiteral("%1 %2\n").arg(done).arg(what)), stdout);
        std::fflush(stdout);
        if (done == m_step)
            std::raise(SIGKILL);
        if (done == m_fail)
            return std::make_error_code(std::errc::no_space_on_device);
        return {};
    }

    int m_step;
    int m_fail;
    QString m_order;
    int m_done = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool apply = args.value(1) == QLatin1String("apply");
    if (args.size() < (apply ? 7 : 5))
        return 2;
    KillingDisk disk(args.at(2).toInt(), args.at(3), apply ? args.at(4).toInt() : -1);
    CommitDisk::install(&disk);
    bool done = true;
    if (apply)
        done = bool(InstanceCommit::apply(args.at(5), args.at(6), args.mid(7)));
    else
        InstanceCommit::recover(args.at(4));
    CommitDisk::install(nullptr);
    return done ? 0 : 1;
}
