/*
 * Answers the questions of a pack installation when nobody is there to ask: each yes-or-no
 * question gets a no, and a choice of files gets the empty choice. current() hands out the
 * installed prompter, or else this fallback.
 */
#include "modplatform/ModpackPrompter.h"

#include <QDebug>

namespace {

class UnattendedModpackPrompter : public ModpackPrompter {
public:
    bool confirmWithoutOldIndex(const QString &title, const QString &text) override
    {
        qWarning().noquote() << title + QLatin1String(":") << text;
        return false;
    }
    bool askRenameInstance(const QString &, const QString &) override { return false; }
    // An engaged, empty list: a choice of no files, which differs from std::nullopt.
    std::optional<QStringList> chooseOptionalFiles(const QStringList &) override { return QStringList(); }
    bool confirmUntrustedFiles(const QStringList &paths) override
    {
        qWarning() << "Refusing a pack with files from outside the mod platform:" << paths;
        return false;
    }
};

} // namespace

bool ModpackPrompter::findBlockedFiles(const QString &title, const QString &, QList<BlockedMod> &files,
                                       const QString &)
{
    qWarning() << title + QLatin1String(":") << files;
    return false;
}

ModpackPrompter &ModpackPrompter::current()
{
    // Static, so that the returned reference outlives the call.
    static UnattendedModpackPrompter unattended;
    ModpackPrompter *prompter = installed();
    return prompter ? *prompter : unattended;
}
