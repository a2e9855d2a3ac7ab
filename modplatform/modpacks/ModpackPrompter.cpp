/*
 * Supplies the answers for when no prompter is installed: yes-or-no questions get false at once,
 * without waiting for a user. current() chooses between the installed prompter and this fallback
 * on each call.
 */
#include "modplatform/modpacks/ModpackPrompter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

namespace {

class UnattendedModpackPrompter : public ModpackPrompter {
public:
    bool confirmWithoutOldIndex(const QString &title, const QString &text) override
    {
        qWarning().noquote() << title + QLatin1String(":") << text;
        return false;
    }
    bool askRenameInstance(const QString &, const QString &) override { return false; }
    // An empty list and not nullopt, which would refuse the whole installation.
    std::optional<QStringList> chooseOptionalFiles(const QStringList &) override { return QStringList(); }
    bool confirmUntrustedFiles(const QStringList &paths) override
    {
        qWarning() << "Refusing a pack with files from outside the mod platform:" << paths;
        return false;
    }
};

} // namespace

void ModpackPrompter::askBlockedFiles(const BlockedFilesQuestion &question, BlockedFilesAnswer answer)
{
    // The queued call below owns the callback and a copy of the files, because the question may be
    // gone when it runs.
    qWarning() << question.title + QLatin1String(":") << question.files;
    // Queued even so: the asker may not be ready for its answer before this call returns.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [answer = std::move(answer), files = question.files] { answer(false, files); });
}

ModpackPrompter &ModpackPrompter::current()
{
    // Created on first use and kept until the program ends, so the returned reference stays valid.
    static UnattendedModpackPrompter unattended;
    ModpackPrompter *prompter = installed();
    return prompter ? *prompter : unattended;
}
