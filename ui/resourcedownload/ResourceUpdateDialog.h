#pragma once

#include "core/text/Version.h"
#include "minecraft/modindex/ModIndex.h"
#include "minecraft/modindex/ModLoaderType.h"
#include "minecraft/resources/Resource.h"
#include "modplatform/updates/CheckUpdateTask.h"
#include "modplatform/updates/PackDependency.h"
#include "modplatform/ResourceDownloadTask.h"
#include "ui/resourcedownload/ReviewMessageBox.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>

class ConcurrentTask;
class MinecraftInstance;
class ModrinthCheckUpdate;
class FlameCheckUpdate;
class GetModDependenciesTask;
class ResourceFolderModel;
class Task;

// Checks installed resources of one folder for newer versions on Modrinth and CurseForge and
// lets the user tick which updates to download. Resources without metadata are first looked up
// on a platform the user chooses (their metadata is written then); locked ones are left out.
// Every step shows its own window without blocking: progress, the choice of platform, the
// reports of what failed. The folder's files stay as they are, except that resources whose
// check failed are disabled when the user asks for it in the report.
//
// Use: construct, connect checkFinished, call runUpdateCheck. When checkFinished comes and
// neither wasAborted nor foundNoUpdates is set, open the dialog; once it is accepted, run the
// tasks of selectedUpdateTasks.
class ResourceUpdateDialog : public ReviewMessageBox {
    Q_OBJECT

public:
    // instance and folder: not owned; they outlive the dialog. loaders: the instance's, in the
    // order to try. releaseTypes: the release types an update may have; empty: the
    // "ModUpdateReleaseTypes" setting decides.
    ResourceUpdateDialog(QWidget *parent, MinecraftInstance *instance, ResourceFolderModel *folder,
                         QList<Resource::Ptr> candidates, bool includeDeps,
                         QList<ModPlatform::ModLoaderType> loaders,
                         QList<ModPlatform::IndexedVersionType> releaseTypes = {});
    ~ResourceUpdateDialog() override;

    // Runs the whole check; ends with checkFinished. Later calls do nothing.
    void runUpdateCheck();
    bool wasAborted() const { return m_aborted; }
    bool foundNoUpdates() const { return m_noUpdates; }
    // After the check: the candidates no platform was asked about or answered for (no platform
    // chosen, folders, locked, no record found, a failed check), in the order given.
    QList<Resource *> uncheckedResources() const;
    bool isChecking() const { return m_checking; }

    // The download tasks of the ticked rows, in row order; each row has its own task, also
    // when two rows show one name.
    QList<ResourceDownloadTask::Ptr> selectedUpdateTasks() const;

    // One row for the update, with its provider, versions, release type, the resources that
    // require it and the changelog (shown through the safe rich-text view).
    void addUpdateEntry(const CheckUpdateTask::UpdateCandidate &candidate, const QStringList &requiredBy = {});

    // The instance's game version, or none without a "net.minecraft" component.
    static QList<Version> instanceGameVersions(MinecraftInstance *instance);
    // The rich-text report of the resources whose check failed: names and reasons escaped,
    // a recover link only when it is a web address.
    struct FailedCheck {
        Resource *resource; // held by the dialog's candidates
        QString reason;
        QUrl recoverUrl;
    };
    static QString failedChecksReport(const QList<FailedCheck> &failures);
    static QString failedMetadataReport(const QList<QPair<Resource *, QString>> &failures);

signals:
    // The check has ended: aborted, nothing found, or rows to review.
    void checkFinished();

private slots:
    void onMetadataEnsured(Resource *resource);
    void onMetadataFailed(Resource *resource, bool tryOthers = false,
                          ModPlatform::ResourceProvider firstChoice = ModPlatform::ResourceProvider::MODRINTH);

private:
    struct ProviderChoice {
        bool tryOthers = false;
        ModPlatform::ResourceProvider provider = ModPlatform::ResourceProvider::MODRINTH;
    };

    // The steps, in order; each goes on from the end of the window or task before it.
    void askForNextMissingMetadata();
    void chooseProvider(const Resource::Ptr &resource);
    void generateMissingMetadata();
    void metadataGenerated(bool accepted);
    void checkForUpdates();
    void collectUpdates();
    void reportFailedChecks();
    void reportFailedMetadata();
    void checkDependencies();
    void addDependencies(GetModDependenciesTask &task);
    void finishCheck();
    void abortCheck();
    void endCheck();

    // Runs the task under a progress dialog (skip button "Abort"), then calls done with whether
    // it succeeded. watchOutcome shows its failure in an "Error" box and its warnings in a
    // "Warnings" box.
    void runStep(const Task::Ptr &task, const QString &title, std::function<void(bool)> done);
    void watchOutcome(const Task::Ptr &task);
    void watchWarnings(const Task::Ptr &task);
    // Asks through a scroll box whether to go on without the resources of the body; Cancel aborts
    // the check, OK calls proceed with whether the option (when there is one) was ticked.
    void askToProceed(const QString &title, const QString &text, const QString &body, const QString &option,
                      std::function<void(bool)> proceed);
    void showErrorBox(const QString &reason);
    void showWarnings(const QStringList &warnings);
    // Checks that failed tell no resource's fate: each resource of theirs not reported yet is
    // reported with the check's failure, and nothing they found is offered.
    void reportFailedCheck(const CheckUpdateTask &check, const QList<Resource::Ptr> &resources,
                           ModPlatform::ResourceProvider provider);
    // The ensure task for resources on one platform, wired to this dialog; its hashing task
    // first when there is one.
    Task::Ptr ensureTask(const QList<Resource::Ptr> &resources, ModPlatform::ResourceProvider provider,
                         std::function<bool(Resource *)> tryOthers);
    Resource::Ptr held(Resource *resource) const;
    // The platform's name as the rows show it (not translated).
    static QString platformName(ModPlatform::ResourceProvider provider);
    // The failures of whole lookups or checks, escaped, each on its own line above a report.
    static QString failuresNamedOnce(const QStringList &failures);

    QPointer<QWidget> m_parent;
    shared_qobject_ptr<ModrinthCheckUpdate> m_modrinthCheck;
    shared_qobject_ptr<FlameCheckUpdate> m_flameCheck;
    QPointer<ResourceFolderModel> m_folder; // not owned
    QList<Resource::Ptr> m_candidates;
    QList<Resource::Ptr> m_modrinthList;
    QList<Resource::Ptr> m_flameList;
    shared_qobject_ptr<ConcurrentTask> m_secondTryTask;
    QList<QPair<Resource *, QString>> m_failedMetadata;
    QList<FailedCheck> m_failedChecks;
    // A platform's lookup or check that failed as a whole, said once above the resources it left
    // without an answer.
    QStringList m_metadataLookupFailures;
    QStringList m_checkFailures;
    QHash<const QTreeWidgetItem *, ResourceDownloadTask::Ptr> m_downloadTasks; // resource row → task
    QPointer<MinecraftInstance> m_instance; // not owned
    bool m_noUpdates = false;
    bool m_aborted = false;
    bool m_includeDeps = false;
    bool m_checking = false;
    bool m_started = false; // the check runs once
    QList<ModPlatform::ModLoaderType> m_loaders;
    QList<ModPlatform::IndexedVersionType> m_releaseTypes;

    // The search for missing metadata: where the questions are, what the user chose.
    int m_metadataCursor = 0;
    QHash<QString, ProviderChoice> m_choices; // internal id → the user's answer
    QList<Resource::Ptr> m_toEnsureModrinth;
    QList<Resource::Ptr> m_toEnsureFlame;
    QSet<const Resource *> m_metadataAnswered; // found or finally not found
    bool m_confirmRest = false;
    bool m_skipRest = false;
    ProviderChoice m_choiceForRest;

    QList<PackDependency::Ptr> m_dependencyRecords;
    Task::Ptr m_runningStep;
};
