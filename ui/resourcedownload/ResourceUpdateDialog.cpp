/*
 * Looks for newer versions of the given resources on Modrinth and CurseForge and lists them as
 * rows the user can check, with their changelogs. runUpdateCheck starts with missing metadata;
 * from checkForUpdates on, control passes through collectUpdates, reportFailedChecks and
 * checkDependencies to finishCheck. The long stages run as tasks through runStep, whose callback
 * starts the next stage, so no method waits for an answer. The stages share m_failedChecks,
 * m_dependencyRecords and the rows of the tree. finishCheck and abortCheck both end in endCheck,
 * which emits checkFinished; selectedUpdateTasks is of use only after that.
 */
#include "ui/resourcedownload/ResourceUpdateDialog.h"

#include "core/AppServices.h"
#include "core/tasks/ConcurrentTask.h"
#include "core/text/Json.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/mod/ModFolderModel.h"
#include "minecraft/profile/PackProfile.h"
#include "modplatform/updates/GetModDependenciesTask.h"
#include "modplatform/flame/FlameAPI.h"
#include "modplatform/flame/FlameCheckUpdate.h"
#include "modplatform/modrinth/ModrinthCheckUpdate.h"
#include "ui/dialogs/ProgressDialog.h"
#include "ui/dialogs/ScrollMessageBox.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include <QDebug>
#include <QLabel>
#include <QMessageBox>
#include <QSet>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

namespace {

// Used when the setting for concurrent tasks is zero or negative.
constexpr int defaultConcurrentTasks = 10;

} // namespace

// The switch has no default, so a compiler can warn when a new provider is not handled. A value
// outside the enumeration gives an empty name.
QString ResourceUpdateDialog::platformName(ModPlatform::ResourceProvider provider)
{
    switch (provider) {
    case ModPlatform::ResourceProvider::MODRINTH:
        return QStringLiteral("Modrinth");
    case ModPlatform::ResourceProvider::FLAME:
        return QStringLiteral("CurseForge");
    }
    return {};
}

// The result is HTML for the report box, so each text is escaped before the line breaks are added.
// An empty list gives an empty string, and the report then begins with the resources themselves.
QString ResourceUpdateDialog::failuresNamedOnce(const QStringList &failures)
{
    QString lines;
    for (const QString &failure : failures)
        lines += failure.toHtmlEscaped() + QStringLiteral("<br><br>");
    return lines;
}

ResourceUpdateDialog::ResourceUpdateDialog(QWidget *parent, MinecraftInstance *instance, ResourceFolderModel *folder,
                                           QList<Resource::Ptr> candidates, bool includeDeps,
                                           QList<ModPlatform::ModLoaderType> loaders,
                                           QList<ModPlatform::IndexedVersionType> releaseTypes)
    : ReviewMessageBox(parent),
      m_parent(parent),
      m_folder(folder),
      m_candidates(std::move(candidates)),
      m_instance(instance),
      m_includeDeps(includeDeps),
      m_loaders(std::move(loaders)),
      m_releaseTypes(std::move(releaseTypes))
{
    const int limit = AppServices::intSetting(QStringLiteral("NumberOfConcurrentTasks"));
    m_secondTryTask = makeShared<ConcurrentTask>(QStringLiteral("Second Metadata Search"),
                                                 limit > 0 ? limit : defaultConcurrentTasks);
    // Only the size: an unplaced dialog opens centred over its window.
    resize(800, 600);
    // Release types passed by the caller win over the setting. The member is read here, not the
    // parameter, which was moved from in the initializer list.
    if (m_releaseTypes.isEmpty())
        m_releaseTypes = ModPlatform::versionTypesFromNames(
            Json::parseStringList(AppServices::stringSetting(QStringLiteral("ModUpdateReleaseTypes"))));
    setWindowTitle(tr("Confirm updates"));
    m_explainLabel->setText(tr("You're about to update the following resources:"));
    m_onlyCheckedLabel->setText(tr("Only resources with a check will be updated!"));
}

ResourceUpdateDialog::~ResourceUpdateDialog() = default;

// Gives a list with one version, or an empty list when there is no instance, no profile or no
// Minecraft component in it.
QList<Version> ResourceUpdateDialog::instanceGameVersions(MinecraftInstance *instance)
{
    PackProfile *profile = instance ? instance->packProfile() : nullptr;
    if (!profile)
        return {};
    const auto component = profile->findComponent(QStringLiteral("net.minecraft"));
    if (!component)
        return {};
    return {Version(profile->versionOfComponent(QStringLiteral("net.minecraft")))};
}

// A candidate counts as checked only if a platform was asked about it and no failure was recorded
// for it. With candidates A, B and C, where A and B were asked about and B failed, the result is B
// and C. The pointers are borrowed from m_candidates and must not outlive it.
QList<Resource *> ResourceUpdateDialog::uncheckedResources() const
{
    QSet<const Resource *> checked;
    for (const QList<Resource::Ptr> *asked : {&m_modrinthList, &m_flameList})
        for (const Resource::Ptr &resource : *asked)
            checked.insert(resource.get());
    for (const FailedCheck &failure : m_failedChecks)
        checked.remove(failure.resource);
    QList<Resource *> unchecked;
    for (const Resource::Ptr &candidate : m_candidates) {
        if (!checked.contains(candidate.get()))
            unchecked.append(candidate.get());
    }
    return unchecked;
}

void ResourceUpdateDialog::runUpdateCheck()
{
    // The check runs once per dialog: later calls do nothing, even after the first has ended,
    // because m_started is not cleared there.
    if (m_started)
        return;
    m_started = true;
    m_checking = true;
    m_metadataCursor = 0;
    askForNextMissingMetadata();
}

// Finds the owning pointer for a raw one, so that a resource named by a signal can be kept alive.
// Null means that it is not among the candidates.
Resource::Ptr ResourceUpdateDialog::held(Resource *resource) const
{
    for (const Resource::Ptr &candidate : m_candidates) {
        if (candidate.get() == resource)
            return candidate;
    }
    return {};
}

// Runs one stage behind a progress window and calls done with its success once it has finished. It
// returns without waiting for the result, so whatever depends on that result belongs in done. A
// failed and an aborted task both give false; a caller that must tell them apart has to look at
// the task's run state.
void ResourceUpdateDialog::runStep(const Task::Ptr &task, const QString &title, std::function<void(bool)> done)
{
    auto *progress = new ProgressDialog(m_parent);
    progress->setWindowTitle(title);
    progress->showSkipButton(tr("Abort"));
    connect(task.get(), &Task::finished, progress, &QObject::deleteLater);
    // This reference keeps the task alive after the caller's local pointer is gone. Starting the
    // next step replaces it, so a callback should copy what it needs from its task before it calls
    // runStep again.
    m_runningStep = task;
    Task *raw = task.get();
    // The lambda holds a raw pointer, because a shared one stored in the task's own connection
    // would keep the task alive through itself.
    connect(raw, &Task::finished, this, [raw, done = std::move(done)] { done(raw->wasSuccessful()); });
    // Comes last, so that both finished handlers are in place however soon the task ends.
    progress->openForTask(raw);
}

void ResourceUpdateDialog::watchOutcome(const Task::Ptr &task)
{
    connect(task.get(), &Task::failed, this, &ResourceUpdateDialog::showErrorBox);
    watchWarnings(task);
}

void ResourceUpdateDialog::watchWarnings(const Task::Ptr &task)
{
    // A weak pointer for the same reason as in runStep: the connection belongs to the task and
    // must not own it.
    QPointer<Task> weak(task.get());
    connect(task.get(), &Task::succeeded, this, [this, weak] {
        if (weak)
            showWarnings(weak->warningList());
    });
}

void ResourceUpdateDialog::showErrorBox(const QString &reason)
{
    // On the caller's window: a failed check ends with this dialog unshown, and its caller may
    // delete it at once; the reason must stay in sight.
    QMessageBox *box =
        SelectableMessageBox::create(m_parent, tr("Error"), reason, QMessageBox::Critical, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void ResourceUpdateDialog::showWarnings(const QStringList &warnings)
{
    if (warnings.isEmpty())
        return;
    // All warnings of a task share one box, one per line. Like the error box it belongs to the
    // caller's window, so it can outlast this dialog.
    QMessageBox *box = SelectableMessageBox::create(m_parent, tr("Warnings"), warnings.join(QLatin1Char('\n')),
                                                    QMessageBox::Warning, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void ResourceUpdateDialog::checkForUpdates()
{
    const QList<Version> versions = instanceGameVersions(m_instance);
    // One platform at a time; one that fails leaves the other's answers standing.
    auto checks = makeShared<ConcurrentTask>(tr("Checking for updates"), 1);
    // Single failures are collected while a check runs, each with its own reason. They are
    // therefore already in m_failedChecks when reportFailedCheck looks for resources that still
    // lack an entry.
    const auto listen = [this](CheckUpdateTask *check) {
        connect(check, &CheckUpdateTask::checkFailed, this,
                [this](Resource *resource, const QString &reason, const QUrl &recoverUrl) {
                    m_failedChecks.append({resource, reason, recoverUrl});
                });
    };
    // A platform without resources gets no check, and its member stays null; collectUpdates relies
    // on that to skip it. The members also keep the checks alive for reading once the group has
    // ended.
    if (!m_modrinthList.isEmpty()) {
        m_modrinthCheck = makeShared<ModrinthCheckUpdate>(m_modrinthList, versions, m_loaders, m_folder.data(),
                                                          m_releaseTypes);
        listen(m_modrinthCheck.get());
        checks->queueSubtask(m_modrinthCheck);
    }
    if (!m_flameList.isEmpty()) {
        m_flameCheck = makeShared<FlameCheckUpdate>(m_flameList, versions, m_loaders, m_folder.data(), m_releaseTypes);
        listen(m_flameCheck.get());
        checks->queueSubtask(m_flameCheck);
    }
    // With no platform to ask there is no task to run, and the check ends at once.
    if (!m_modrinthCheck && !m_flameCheck) {
        finishCheck();
        return;
    }
    // A check that failed is reported with the resources it left unchecked, not in a box of its own.
    watchWarnings(checks);
    Task *raw = checks.get();
    // The success flag is ignored: one failed platform can fail the whole group, yet the updates
    // found on the other still count. Only an abort ends the check here.
    runStep(checks, tr("Checking for updates..."), [this, raw](bool) {
        if (raw->runState() == Task::RunState::Aborted) {
            abortCheck();
            return;
        }
        collectUpdates();
        reportFailedChecks();
    });
}

void ResourceUpdateDialog::collectUpdates()
{
    // Each check is paired with its provider, since a failed one needs the platform's name and its
    // list of resources for the report.
    const std::pair<CheckUpdateTask *, ModPlatform::ResourceProvider> checks[] = {
        {m_modrinthCheck.get(), ModPlatform::ResourceProvider::MODRINTH},
        {m_flameCheck.get(), ModPlatform::ResourceProvider::FLAME}};
    for (const auto &[check, provider] : checks) {
        if (!check)
            continue;
        if (!check->wasSuccessful()) {
            reportFailedCheck(*check, provider == ModPlatform::ResourceProvider::FLAME ? m_flameList : m_modrinthList,
                              provider);
            continue;
        }
        for (const CheckUpdateTask::UpdateCandidate &candidate : check->getUpdates()) {
            qDebug().noquote() << QStringLiteral("Mod %1 has an update available!").arg(candidate.name);
            addUpdateEntry(candidate);
        }
        // Kept for checkDependencies, which passes the records of both platforms on together. A
        // failed check adds none, because the loop has moved on before this line.
        m_dependencyRecords.append(check->getDependencies());
    }
}

// Records the platform's own failure once, then gives an entry to each of its resources that has
// none. If A, B and C were asked about and B already failed with a reason, only A and C are added,
// so B keeps its more exact reason and is not listed twice.
void ResourceUpdateDialog::reportFailedCheck(const CheckUpdateTask &check, const QList<Resource::Ptr> &resources,
                                             ModPlatform::ResourceProvider provider)
{
    const QString platform = platformName(provider);
    m_checkFailures.append(tr("The check on %1 failed: %2").arg(platform, check.failReason()));
    QSet<const Resource *> reported;
    for (const FailedCheck &failure : std::as_const(m_failedChecks))
        reported.insert(failure.resource);
    for (const Resource::Ptr &resource : resources) {
        if (!reported.contains(resource.get()))
            m_failedChecks.append({resource.get(), tr("The check on %1 failed").arg(platform), {}});
    }
}

// Builds the HTML body of the report, one block per failure. The reason and the address are left
// out when empty, so a block can be just the name.
QString ResourceUpdateDialog::failedChecksReport(const QList<FailedCheck> &failures)
{
    QString body;
    for (const FailedCheck &failure : failures) {
        const QString name = failure.resource->displayName();
        qDebug().noquote() << name << "failed to check for updates!";
        // Names, reasons and addresses come from files and servers: shown as text, never markup.
        body += tr("Mod name: %1").arg(name.toHtmlEscaped()) + QStringLiteral("<br>");
        if (!failure.reason.isEmpty())
            body += tr("Reason: %1").arg(failure.reason.toHtmlEscaped()) + QStringLiteral("<br>");
        const QString scheme = failure.recoverUrl.scheme();
        if (!failure.recoverUrl.isEmpty()) {
            const QString address = failure.recoverUrl.toString().toHtmlEscaped();
            // Only http and https addresses become links; one with another scheme is shown as
            // text.
            const bool web = scheme == QLatin1String("https") || scheme == QLatin1String("http");
            body += tr("Possible solution: Getting the latest version manually:<br>%1<br>")
                        .arg(web ? QStringLiteral("<a href='%1'>%1</a>").arg(address) : address);
        }
        body += QStringLiteral("<br>");
    }
    return body;
}

// Accepting the question goes on to the dependencies without the failed resources, while closing
// it in any other way aborts the whole check through askToProceed. With no failures the question
// is skipped.
void ResourceUpdateDialog::reportFailedChecks()
{
    if (m_failedChecks.isEmpty()) {
        checkDependencies();
        return;
    }
    askToProceed(tr("Failed to check for updates"),
                 tr("Could not check or get the following resources for updates:<br>Do you wish to proceed without "
                    "those resources?"),
                 failuresNamedOnce(m_checkFailures) + failedChecksReport(m_failedChecks), tr("Disable unavailable mods"),
                 [this](bool disable) {
                     // The user asked for it: only now do files of the folder change.
                     if (disable) {
                         for (const FailedCheck &failure : std::as_const(m_failedChecks))
                             failure.resource->applyToggle(ToggleMode::DISABLE);
                     }
                     checkDependencies();
                 });
}

// Shows the question without blocking and goes on from its finished signal. The proceed callback
// gets the state of the option box and runs only on acceptance.
void ResourceUpdateDialog::askToProceed(const QString &title, const QString &text, const QString &body,
                                        const QString &option, std::function<void(bool)> proceed)
{
    auto *box = new ScrollMessageBox(m_parent, title, text, body, option);
    // The box deletes itself once closed, so its option has to be read inside the finished
    // handler.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(true);
    connect(box, &QDialog::finished, this, [this, box, proceed = std::move(proceed)](int result) {
        if (result == QDialog::Accepted)
            proceed(box->optionChecked());
        else
            abortCheck();
    });
    box->open();
}

void ResourceUpdateDialog::checkDependencies()
{
    // Only a mod folder has dependencies to look for. The cast also gives null when the folder is
    // gone, so that case ends the check here too, before the task would be given the folder.
    const bool mods = qobject_cast<ModFolderModel *>(m_folder.data()) != nullptr;
    if (!m_includeDeps || AppServices::boolSetting(QStringLiteral("ModDependenciesDisabled")) || !mods) {
        finishCheck();
        return;
    }
    auto task = makeShared<GetModDependenciesTask>(m_instance.data(), m_folder.data(), m_dependencyRecords);
    watchOutcome(task);
    GetModDependenciesTask *raw = task.get();
    runStep(task, tr("Checking for dependencies..."), [this, raw](bool succeeded) {
        // Unlike a failed platform check, a failed or aborted dependency search ends everything:
        // the updates alone are not offered without what they need.
        if (!succeeded) {
            abortCheck();
            return;
        }
        addDependencies(*raw);
    });
}

// CurseForge gives no changelog with a file: it is fetched for every CurseForge dependency
// first, all at once; one that cannot be fetched leaves its row without one.
void ResourceUpdateDialog::addDependencies(GetModDependenciesTask &task)
{
    // Copied out of the task, because the runStep below replaces the reference that keeps it
    // alive. The copies captured by addRows also keep the records alive, whose addresses are the
    // keys of the changelog map.
    const QList<PackDependency::Ptr> found = task.getDependencies();
    const auto requiredBy = task.requiredByMap();
    auto changelogs = std::make_shared<QHash<const PackDependency *, std::shared_ptr<QString>>>();
    auto fetches = makeShared<ConcurrentTask>(QStringLiteral("Get changelogs"));
    const FlameAPI api;
    for (const PackDependency::Ptr &record : found) {
        if (record->pack->provider != ModPlatform::ResourceProvider::FLAME)
            continue;
        auto fetch = api.fileChangelog(record->version.projectId.toInt(), record->version.fileId.toInt());
        // The string is still to be filled: the job writes it later, and addRows reads it once the
        // jobs have ended. Sharing it keeps it valid for both.
        changelogs->insert(record.get(), fetch.changelog);
        fetches->queueSubtask(fetch.job);
    }
    const auto addRows = [this, found, requiredBy, changelogs] {
        for (const PackDependency::Ptr &record : found) {
            const QString projectId = record->version.projectId.toString();
            // A project without an entry gets a default one, with no requiring names and an empty
            // version id for the download below.
            const GetModDependenciesTask::RequirementInfo entry = requiredBy.value(projectId);
            CheckUpdateTask::UpdateCandidate candidate;
            candidate.name = record->pack->name;
            candidate.oldHash = record->version.hash;
            candidate.oldVersion = tr("Not installed");
            candidate.newVersion = record->version.name;
            candidate.newVersionType = record->version.releaseType;
            const auto fetched = changelogs->value(record.get());
            // Only CurseForge records have an entry in the map; the others use the changelog that
            // came with their version.
            candidate.changelog = fetched ? *fetched : record->version.changelog;
            candidate.provider = record->pack->provider;
            candidate.download = makeShared<ResourceDownloadTask>(
                record->pack, record->version, m_folder.data(), true, QStringLiteral("dependency"),
                entry.requiredByVersionIds.value(0));
            // A dependency that may already be there under another guise starts unchecked, so the
            // user has to ask for it.
            candidate.enabled = !entry.maybeInstalled;
            addUpdateEntry(candidate, entry.requiredBy);
        }
        finishCheck();
    };
    // No CurseForge record means nothing to fetch, so the rows are added at once and no progress
    // window opens.
    if (changelogs->isEmpty()) {
        addRows();
        return;
    }
    // The success flag is ignored, because a missing changelog is no reason to leave out a needed
    // dependency.
    runStep(fetches, tr("Checking for dependencies..."), [addRows](bool) { addRows(); });
}

// A step failed or the user stopped: the rows found so far are not offered.
void ResourceUpdateDialog::abortCheck()
{
    // Set before endCheck, so that a receiver of checkFinished can already see why the check
    // ended.
    m_aborted = true;
    // The reject is queued and so runs only from the event loop, after checkFinished has been
    // delivered and the state is settled. If the dialog is deleted first, the pending call goes
    // with it.
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    endCheck();
}

// Sorts the rows by name for display, or, when there are none, marks the dialog as having no
// updates and closes it. That flag, too, is set before checkFinished goes out.
void ResourceUpdateDialog::finishCheck()
{
    QTreeWidgetItem *resources = root();
    if (resources->childCount() > 0) {
        // "Required by" comes first under a row, the changelog last.
        resources->sortChildren(0, Qt::AscendingOrder);
        // With the English labels, descending order gives Required, Provider, Old, New, Changelog.
        for (int i = 0; i < resources->childCount(); ++i)
            resources->child(i)->sortChildren(0, Qt::DescendingOrder);
    } else {
        m_noUpdates = true;
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
    endCheck();
}

// The common end of every outcome. m_checking is cleared before the signal, so receivers see a
// finished check.
void ResourceUpdateDialog::endCheck()
{
    m_runningStep.reset();
    m_checking = false;
    // Must stay the last statement, as a receiver may delete the dialog; callers should not touch
    // members after this either.
    emit checkFinished();
}

void ResourceUpdateDialog::addUpdateEntry(const CheckUpdateTask::UpdateCandidate &candidate,
                                          const QStringList &requiredBy)
{
    QTreeWidgetItem *row = addResourceRow(candidate.name, candidate.enabled, {});
    // The row itself is the key under which selectedUpdateTasks finds the download again, which
    // keeps working after the rows are sorted.
    m_downloadTasks.insert(row, candidate.download);
    addDetailLine(row, tr("Provider: %1"), platformName(candidate.provider));
    addDetailLine(row, tr("Old version: %1"), candidate.oldVersion);
    addDetailLine(row, tr("New version: %1"), candidate.newVersion);
    // The release type is optional, and its line is left out when the platform gave none.
    if (candidate.newVersionType)
        addDetailLine(row, tr("New Version Type: %1"), ModPlatform::releaseTypeName(int(*candidate.newVersionType)));
    addRequiredBy(row, requiredBy);

    auto *changelogLine = new QTreeWidgetItem(row, QStringList{tr("Changelog of the latest version")});
    // The text sits one level below its heading. Only the row is expanded at the end, so the
    // changelog stays folded until the user opens it.
    auto *changelogItem = new QTreeWidgetItem(changelogLine);
    changelogItem->setData(0, Qt::UserRole, candidate.changelog);
    // A changelog is a stranger's text: the safe view drops scripts, images and non-web links.
    auto *view = new ProjectDescriptionPage(m_tree);
    view->setLineWrapMode(QTextEdit::WidgetWidth);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Modrinth changelogs are Markdown, CurseForge ones HTML; the view has to be told which, or
    // the markup would show as text.
    const bool markdown = candidate.provider == ModPlatform::ResourceProvider::MODRINTH;
    view->setDescription({.text = candidate.changelog,
                          .format = markdown ? RemoteText::Format::Markdown : RemoteText::Format::Html,
                          .images = SafeHtml::Images::Drop});
    // The tree takes ownership of the view here. The item must already be in the tree, which its
    // parent chain ensures.
    m_tree->setItemWidget(changelogItem, 0, view);
    row->setExpanded(true);
}

// Reads the check marks at the time of the call, so it belongs after the user has decided. The
// tasks come in the order of the rows, and a row without a stored download is passed over.
QList<ResourceDownloadTask::Ptr> ResourceUpdateDialog::selectedUpdateTasks() const
{
    QList<ResourceDownloadTask::Ptr> tasks;
    const QTreeWidgetItem *resources = root();
    for (int i = 0; i < resources->childCount(); ++i) {
        const QTreeWidgetItem *row = resources->child(i);
        if (row->checkState(0) == Qt::Checked) {
            if (const auto task = m_downloadTasks.value(row))
                tasks.append(task);
        }
    }
    return tasks;
}
