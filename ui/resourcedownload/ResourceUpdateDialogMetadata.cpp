// The first steps of the update check: resources without metadata are looked up on the
// platform the user chooses, and what could not be found is reported.
#include "ui/resourcedownload/ResourceUpdateDialog.h"

#include "core/tasks/ConcurrentTask.h"
#include "core/tasks/SequentialTask.h"
#include "minecraft/resources/ResourceFolderModel.h"
#include "modplatform/EnsureMetadataTask.h"
#include "ui/dialogs/ChooseProviderDialog.h"

#include <algorithm>

using ModPlatform::ResourceProvider;

// Walks the candidates from m_metadataCursor on, and sorts each one by whether it has metadata, is
// left out, or still needs a platform. It returns as soon as a question must be put to the user;
// the answer's handler calls it again, so the walk goes on across several calls. Only when the
// list is exhausted do the lookups begin.
void ResourceUpdateDialog::askForNextMissingMetadata()
{
    while (m_metadataCursor < m_candidates.size()) {
        // The cursor moves on before the resource is handled, so a walk that resumes after a
        // question starts at the next one. If candidate 1 opens the chooser, the cursor already
        // stands at 2.
        const Resource::Ptr resource = m_candidates.at(m_metadataCursor++);
        if (resource->indexState() != IndexState::Unindexed) {
            onMetadataEnsured(resource.get());
            continue;
        }
        // Skipping drops only resources without metadata. The loop keeps running, so indexed ones
        // further down still reach onMetadataEnsured.
        if (m_skipRest || resource->type() == ResourceFileKind::FOLDER)
            continue;
        if (m_confirmRest) {
            (m_choiceForRest.provider == ResourceProvider::FLAME ? m_toEnsureFlame : m_toEnsureModrinth).append(resource);
            // The general answer is stored under this resource's id too, because a failed lookup
            // later asks m_choices whether the other platform may be tried.
            m_choices.insert(resource->internalId(), m_choiceForRest);
            continue;
        }
        chooseProvider(resource);
        return;
    }
    generateMissingMetadata();
}

void ResourceUpdateDialog::chooseProvider(const Resource::Ptr &resource)
{
    auto *chooser = new ChooseProviderDialog(this);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setExplanation(
        tr("The resource '%1' does not have a metadata yet. We need to generate it in order to track relevant "
           "information on how to update this mod. To do this, please select a mod provider which we can use to "
           "check for updates for this mod.")
            .arg(resource->displayName()));
    // The handler runs on rejection as well as acceptance, so the walk continues either way; a
    // rejected resource is just not queued for a lookup. The chooser can still be read here, since
    // deletion on close waits for the event loop.
    connect(chooser, &QDialog::finished, this, [this, chooser, resource](int result) {
        const ChooseProviderDialog::Choice choice = chooser->choice();
        const ProviderChoice answer{choice.tryOthers, choice.chosenProvider};
        if (choice.confirmAll) {
            m_confirmRest = true;
            m_choiceForRest = answer;
        }
        m_choices.insert(resource->internalId(), answer);
        if (result == QDialog::Accepted)
            (answer.provider == ResourceProvider::FLAME ? m_toEnsureFlame : m_toEnsureModrinth).append(resource);
        if (choice.skipAll)
            m_skipRest = true;
        askForNextMissingMetadata();
    });
    // Returns at once without waiting for an answer, which is why everything that depends on the
    // choice sits in the handler above.
    chooser->open();
}

Task::Ptr ResourceUpdateDialog::ensureTask(const QList<Resource::Ptr> &resources, ResourceProvider provider,
                                           std::function<bool(Resource *)> tryOthers)
{
    const QDir indexDir = m_folder ? m_folder->indexDir() : QDir();
    auto task = makeShared<EnsureMetadataTask>(resources, indexDir, provider);
    connect(task.get(), &EnsureMetadataTask::metadataReady, this, &ResourceUpdateDialog::onMetadataEnsured);
    connect(task.get(), &EnsureMetadataTask::metadataFailed, this,
            [this, provider, tryOthers = std::move(tryOthers)](Resource *resource) {
                onMetadataFailed(resource, tryOthers(resource), provider);
            });
    // A platform that could not be asked leaves its resources without records, reported with the
    // failure named once; the other platform's lookups go on.
    connect(task.get(), &Task::failed, this, [this, provider, resources](const QString &reason) {
        const QString platform = platformName(provider);
        m_metadataLookupFailures.append(tr("The search on %1 failed: %2").arg(platform, reason));
        // Only reasons already recorded for resources of this lookup are replaced, by a short one.
        // The full failure text is in m_metadataLookupFailures, so five affected resources don't
        // repeat it five times.
        for (auto &[resource, why] : m_failedMetadata) {
            const bool asked = std::any_of(resources.cbegin(), resources.cend(),
                                           [resource](const Resource::Ptr &r) { return r.get() == resource; });
            if (asked)
                why = tr("The search on %1 failed").arg(platform);
        }
    });
    if (!task->hashingTask())
        return task;
    // The hashes must be known before the platform is asked.
    auto steps = makeShared<SequentialTask>();
    steps->queueSubtask(task->hashingTask());
    steps->queueSubtask(task);
    // The signal connections above are on the ensure task itself, so they work the same when it
    // runs inside this sequence.
    return steps;
}

void ResourceUpdateDialog::generateMissingMetadata()
{
    // Nothing to look up: no window comes and goes for nothing.
    if (m_toEnsureModrinth.isEmpty() && m_toEnsureFlame.isEmpty()) {
        // The check must still go on, as resources that already had metadata may be waiting in the
        // platform lists.
        metadataGenerated(true);
        return;
    }
    // One lookup at a time, in this order; one that fails leaves the others running.
    auto sequence = makeShared<ConcurrentTask>(tr("Looking for metadata"), 1);
    const auto chosenTryOthers = [this](Resource *resource) {
        // An id without a stored answer yields a default ProviderChoice, whose tryOthers is false.
        return m_choices.value(resource->internalId()).tryOthers;
    };
    if (!m_toEnsureModrinth.isEmpty())
        sequence->queueSubtask(ensureTask(m_toEnsureModrinth, ResourceProvider::MODRINTH, chosenTryOthers));
    if (!m_toEnsureFlame.isEmpty())
        sequence->queueSubtask(ensureTask(m_toEnsureFlame, ResourceProvider::FLAME, chosenTryOthers));
    // The second tries the lookups above queue run after them.
    sequence->queueSubtask(m_secondTryTask);
    Task *raw = sequence.get();
    // The success flag is ignored on purpose: a failed lookup still leads to the report and the
    // check of the remaining resources. Only an aborted run ends the whole check.
    runStep(sequence, tr("Generating metadata..."),
            [this, raw](bool) { metadataGenerated(raw->runState() != Task::RunState::Aborted); });
}

// Sorts a resource with metadata into the list of the platform that its metadata names, which need
// not be the one the user chose. Called directly for indexed candidates and by signal after a
// successful lookup.
void ResourceUpdateDialog::onMetadataEnsured(Resource *resource)
{
    m_metadataAnswered.insert(resource);
    const Resource::Ptr kept = held(resource);
    // Locked resources and those without metadata join neither list, yet already count as
    // answered, so metadataGenerated doesn't report them as unreadable.
    if (!kept || !resource->metadata() || resource->updateLockFlag())
        return;
    switch (resource->metadata()->provider) {
    case ResourceProvider::MODRINTH:
        m_modrinthList.append(kept);
        break;
    case ResourceProvider::FLAME:
        m_flameList.append(kept);
        break;
    }
}

// Either queues one more lookup on the other platform or records the failure as final. A resource
// first sought on FLAME is retried on MODRINTH; if that fails too, it arrives here with tryOthers
// false and is recorded.
void ResourceUpdateDialog::onMetadataFailed(Resource *resource, bool tryOthers, ResourceProvider firstChoice)
{
    const Resource::Ptr kept = held(resource);
    if (tryOthers && kept) {
        const ResourceProvider other =
            firstChoice == ResourceProvider::FLAME ? ResourceProvider::MODRINTH : ResourceProvider::FLAME;
        // The predicate that always returns false limits the search to two platforms; otherwise a
        // resource unknown to both would bounce between them. The resource isn't marked as
        // answered yet, so a retry that stays silent is still noticed in metadataGenerated.
        m_secondTryTask->queueSubtask(ensureTask({kept}, other, [](Resource *) { return false; }));
        return;
    }
    m_metadataAnswered.insert(resource);
    m_failedMetadata.append({resource, tr("Couldn't find a valid version on the selected mod provider(s)")});
}

void ResourceUpdateDialog::metadataGenerated(bool accepted)
{
    if (!accepted) {
        // The user stopped here: nothing more is shown.
        m_aborted = true;
        endCheck();
        return;
    }
    // A file the lookup cannot read (a mod archive without a mod inside) gets no answer at all;
    // the user chose a platform for it and learns why nothing came of it.
    for (const QList<Resource::Ptr> *asked : {&m_toEnsureModrinth, &m_toEnsureFlame}) {
        for (const Resource::Ptr &resource : *asked) {
            // The m_toEnsure lists still hold every resource that was looked up, so one missing
            // from m_metadataAnswered got neither signal.
            if (!m_metadataAnswered.contains(resource.get()))
                m_failedMetadata.append({resource.get(), tr("The file could not be read as a resource of its kind")});
        }
    }
    reportFailedMetadata();
}

QString ResourceUpdateDialog::failedMetadataReport(const QList<QPair<Resource *, QString>> &failures)
{
    QString body;
    for (const auto &[resource, reason] : failures) {
        // All three values go into one arg call, which fills the places in a single pass. With
        // chained calls, a file named "a%3.jar" would have the reason inserted into its name.
        body += tr("Mod name: %1<br>File name: %2<br>Reason: %3<br><br>")
                    .arg(resource->displayName().toHtmlEscaped(), resource->fileinfo().fileName().toHtmlEscaped(),
                         reason.toHtmlEscaped());
    }
    return body;
}

// Passes straight to the update check when nothing failed; otherwise the check starts only once
// the user agrees to go on without the listed resources.
void ResourceUpdateDialog::reportFailedMetadata()
{
    if (m_failedMetadata.isEmpty()) {
        checkForUpdates();
        return;
    }
    askToProceed(tr("Metadata generation failed"),
                 tr("Could not generate metadata for the following resources:<br>Do you wish to proceed without "
                    "those resources?"),
                 failuresNamedOnce(m_metadataLookupFailures) + failedMetadataReport(m_failedMetadata), QString(),
                 [this](bool) { checkForUpdates(); });
}
