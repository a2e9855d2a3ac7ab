// The update actions of a resolution: what each component still has to do (change its version,
// take the version compatible with its parent, go, or lead the components linked to it after
// the user changed it), run in list order, pass after pass while new actions appear.

#include "minecraft/profile/ComponentUpdateTask.h"

#include "core/AppServices.h"
#include "core/text/Version.h"
#include "meta/Index.h"
#include "minecraft/profile/PackProfile.h"
#include "minecraft/profile/ProfileLogging.h"

#include <algorithm>
#include <variant>

namespace {

// Joins several lambdas into one visitor by pulling their call operators into a single overload
// set. std::visit needs a match for each alternative, so a new kind of UpdateAction without a
// handler in applyUpdateAction() does not compile.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Deducing an aggregate's template arguments from its initialiser is C++20, but clang before 17
// does not do it; the guide serves both compilers.
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

} // namespace

void ComponentUpdateTask::startActionPass()
{
    // The pass walks this copy, so removing a component from the profile does not shift
    // m_passIndex or skip a neighbour.
    m_passComponents = components();
    m_passIndex = 0;
    m_passRemovals.clear();
    m_passAddedActions = false;
    nextAction();
}

void ComponentUpdateTask::nextAction()
{
    if (!isRunning() || !m_profile)
        return;
    PackProfile::ResolutionEdit edit(*m_profile);
    while (m_passIndex < m_passComponents.size()) {
        // The index moves on before the action runs. When an action ends later, actionEnded()
        // calls this method again and it resumes with the next component.
        const Component::Ptr component = m_passComponents.at(m_passIndex++);
        if (!component)
            continue;
        // True means the action is still waiting for something. Leaving here hands control back to
        // the event loop, and actionEnded() then does the finishing that the line below does for
        // immediate actions.
        if (applyUpdateAction(component))
            return;
        finishAction(component);
    }
    // Actions set on components earlier in the list run in another pass.
    if (m_passAddedActions) {
        startActionPass();
        return;
    }
    // Offline the resolution only checks, so it is told not to change the list.
    resolve(m_mode == Meta::NetworkMode::Offline);
}

void ComponentUpdateTask::finishAction(const Component::Ptr &component)
{
    // Skipped for components without an action, which keeps empty entries out of the undo record.
    if (!std::holds_alternative<UpdateActionNone>(component->updateAction))
        setAction(component, UpdateActionNone{});
    // Removals wait until the action is cleared, so undoing puts the component back first and then
    // its action. The queue lasts for the whole pass, and a uid already removed is simply not
    // found the next time round.
    for (const QString &uid : std::as_const(m_passRemovals))
        removeComponent(uid);
}

void ComponentUpdateTask::actionEnded(const Component::Ptr &component)
{
    // Dropped first, even when the task is over, so abort() does not reach for a load that has
    // ended.
    m_actionLoad.reset();
    if (!isRunning() || !m_profile)
        return;
    PackProfile::ResolutionEdit edit(*m_profile);
    finishAction(component);
    nextAction();
}

void ComponentUpdateTask::logAction(const Component &component, const char *name, const QString &words) const
{
    qCDebug(instanceProfileResolveC).noquote() << logPrefix() << name << component.uid() << ":"
                                               << component.cachedVersion << words;
}

bool ComponentUpdateTask::applyUpdateAction(const Component::Ptr &component)
{
    // Visits a copy of the action, so the references the handlers receive stay valid if the
    // component's own action is replaced meanwhile. The result tells nextAction() whether to
    // finish the component itself or wait for actionEnded().
    return std::visit(
        Overloaded{
            [](const UpdateActionNone &) { return false; },
            [&](const UpdateActionChangeVersion &action) {
                logAction(*component, "UpdateActionChangeVersion", QStringLiteral("change to ") + action.targetVersion);
                // The version must be set first, because loadActionMetadata() loads whatever
                // version the component holds.
                changeVersion(component, action.targetVersion);
                loadActionMetadata(component);
                return true;
            },
            [&](const UpdateActionLatestRecommendedCompatible &action) {
                logAction(*component, "UpdateActionLatestRecommendedCompatible",
                          QStringLiteral("updating to latest recommend or compatible with %1 %2")
                              .arg(action.parentUid, action.parentVersion));
                return pickCompatibleVersion(component, action);
            },
            [&](const UpdateActionRemove &) {
                logAction(*component, "UpdateActionRemove", QStringLiteral("removing"));
                // Only queued here; finishAction() removes it right after this handler returns.
                m_passRemovals.append(component->uid());
                return false;
            },
            [&](const UpdateActionImportantChanged &action) {
                logAction(*component, "UpdateImportantChanged",
                          QStringLiteral("was changed from %1 updating linked components").arg(action.oldVersion));
                followImportantChange(component, action.oldVersion);
                return true;
            },
        },
        UpdateAction(component->updateAction));
}

bool ComponentUpdateTask::pickCompatibleVersion(const Component::Ptr &component,
                                                const UpdateActionLatestRecommendedCompatible &action)
{
    // Captures by value, since the load callback below can run after this call has returned and
    // its reference arguments are gone.
    const auto noneFound = [component, action] {
        component->addProblem(ProblemSeverity::Error, tr("No compatible version of %1 found for %2 %3")
                                                          .arg(component->name(), action.parentName, action.parentVersion));
    };
    Meta::Index *index = AppServices::metaIndexInUse();
    if (!index) {
        noneFound();
        // False lets nextAction() finish the component. Calling actionEnded() here as well would
        // advance the pass twice.
        return false;
    }
    const Meta::VersionList::Ptr list = index->versionList(component->uid());
    m_actionLoad = list->loadIfNeeded(this, [this, component, action, list, noneFound] {
        if (!isRunning() || !m_profile)
            return;
        PackProfile::ResolutionEdit edit(*m_profile);
        // A recommended version that requires the parent at the given version wins, and the newest
        // such version is the fallback. With neither, the component keeps its version and gets an
        // error.
        Meta::Version::Ptr candidate = list->recommendedRequiring(action.parentUid, action.parentVersion);
        if (!candidate)
            candidate = list->newestRequiring(action.parentUid, action.parentVersion);
        if (!candidate) {
            noneFound();
            // The method has already returned true by now, so this path has to end the action
            // itself or the pass would stall.
            actionEnded(component);
            return;
        }
        changeVersion(component, candidate->versionId());
        loadActionMetadata(component);
    });
    return true;
}

void ComponentUpdateTask::loadActionMetadata(const Component::Ptr &component)
{
    // As Component::loadMetadata(), with the component changed inside the resolution's edits.
    Meta::Index *index = AppServices::metaIndexInUse();
    if (component->hasMetadataAtHand() || !index) {
        // Without an index the component is marked loaded with whatever metadata version it has,
        // so the pass can still go on.
        if (!component->isLoaded())
            component->applyLoadedMetadata(component->metaVersion());
        // Queued so that nextAction() has returned before actionEnded() enters it again; a direct
        // call would nest one level deeper for each component.
        QMetaObject::invokeMethod(this, [this, component] { actionEnded(component); }, Qt::QueuedConnection);
        return;
    }
    // Kept in m_actionLoad so that abort() can stop it. After pickCompatibleVersion() it takes the
    // place of the version list load.
    m_actionLoad = index->loadVersion(component->uid(), component->version, this,
                                      [this, component](const Meta::Version::Ptr &loaded) {
                                          if (!isRunning() || !m_profile)
                                              return;
                                          PackProfile::ResolutionEdit edit(*m_profile);
                                          component->applyLoadedMetadata(loaded);
                                          actionEnded(component);
                                      });
}

// The component already carries its new version, so the old one's metadata is loaded separately to
// learn what it required. Both paths end in linkAfterImportantChange(), which ends the action.
void ComponentUpdateTask::followImportantChange(const Component::Ptr &component, const QString &oldVersion)
{
    Meta::Index *index = AppServices::metaIndexInUse();
    if (!index) {
        QMetaObject::invokeMethod(this, [this, component] {
            // With no old version the removal step is skipped, but linked components are still
            // updated.
            linkAfterImportantChange(component, nullptr);
        }, Qt::QueuedConnection);
        return;
    }
    m_actionLoad = index->loadVersion(component->uid(), oldVersion, this, [this, component](const Meta::Version::Ptr &old) {
        linkAfterImportantChange(component, old);
    });
}

void ComponentUpdateTask::linkAfterImportantChange(const Component::Ptr &component, const Meta::Version::Ptr &oldVersion)
{
    if (!isRunning() || !m_profile)
        return;
    PackProfile::ResolutionEdit edit(*m_profile);
    // What the old version needed and the new one does not goes.
    if (oldVersion) {
        for (const Meta::Require &require : oldVersion->requiredSet()) {
            // Relies on the set matching by uid alone: a requirement that stays but asks for
            // another version is not a reason to remove the component.
            if (component->cachedRequires.count(require))
                continue;
            if (const Component::Ptr unneeded = m_profile->findComponent(require.uid)) {
                setAction(unneeded, UpdateActionRemove{});
                // Needed for components earlier in the list, which this pass has already gone by.
                // Those further down still run in this pass, and the extra pass then finds nothing
                // left to do for them.
                m_passAddedActions = true;
            }
        }
    }
    for (const Component::Ptr &linked : linkedComponents(component->uid())) {
        // A custom component takes its file from its patch, so it gets no version change here.
        if (linked->isCustom())
            continue;
        const auto require = component->cachedRequires.find(Meta::Require{linked->uid(), {}, {}});
        // An exact version beats a suggested one: equals 1.2 with suggests 1.3 gives 1.2, and
        // suggests 1.3 alone gives 1.3. A linked component that this one does not require, or
        // requires without naming a version, is matched to this one's version instead.
        const QString wanted = require == component->cachedRequires.end()
                                   ? QString()
                                   : (require->equals.isEmpty() ? require->suggests : require->equals);
        if (!wanted.isEmpty())
            setAction(linked, UpdateActionChangeVersion{wanted});
        else
            setAction(linked, UpdateActionLatestRecommendedCompatible{component->uid(), component->name(),
                                                                      component->cachedVersion});
        m_passAddedActions = true;
    }
    actionEnded(component);
}

// Gathers links in both directions: first the components that require uid, then those uid itself
// requires. One linked both ways appears twice, and the caller then sets the same action on it
// again.
QList<Component::Ptr> ComponentUpdateTask::linkedComponents(const QString &uid) const
{
    QList<Component::Ptr> linked;
    const Meta::Require key{uid, {}, {}};
    for (const Component::Ptr &component : components()) {
        qCDebug(instanceProfileResolveC).noquote() << logPrefix() << "scanning" << component->uid() << ":"
                                                   << component->cachedVersion << "for tree link";
        if (component->cachedRequires.count(key)) {
            qCDebug(instanceProfileResolveC).noquote() << logPrefix() << component->uid() << ":"
                                                       << component->cachedVersion << "depends on" << uid;
            linked.append(component);
        }
    }
    const Component::Ptr self = m_profile->findComponent(uid);
    if (!self)
        return linked;
    // Refreshed before its requirements are read, so the links follow the version file now in use
    // rather than older cached data.
    self->refreshCachedData();
    qCDebug(instanceProfileResolveC).noquote() << logPrefix() << self->uid() << ":" << self->cachedVersion << "has"
                                               << self->cachedRequires.size() << "dependencies";
    for (const Meta::Require &require : self->cachedRequires) {
        qCDebug(instanceProfileC).noquote() << logPrefix() << uid << "depends on" << require.uid;
        if (const Component::Ptr required = m_profile->findComponent(require.uid)) {
            qCDebug(instanceProfileResolveC).noquote() << logPrefix() << require.uid << "is present";
            linked.append(required);
        }
    }
    return linked;
}
