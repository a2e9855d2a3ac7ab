// The resolution proper: the requirements of the enabled components gathered and merged, the
// components nothing requires any more removed, the missing ones added at the versions asked
// for, and the problems left reported.

#include "minecraft/profile/ComponentUpdateTask.h"

#include "core/text/Version.h"
#include "minecraft/profile/PackProfile.h"
#include "minecraft/profile/ProfileLogging.h"

#include <algorithm>

// Folds a second requirement for the same uid into the first; the caller makes sure that the uids
// match. An exact version wins over an empty one. Two different exact versions cannot both hold,
// so the result is then false and existing stays untouched. The lower row is kept because a
// missing component is later added at that row, ahead of everything that needs it. Rows 2 and 5
// asking for "" and "3.3.1" merge into row 2 with "3.3.1".
bool ComponentUpdateTask::mergeRequirement(GatheredRequire &existing, const GatheredRequire &added)
{
    const Meta::Require &a = existing.require;
    const Meta::Require &b = added.require;
    if (!a.equals.isEmpty() && !b.equals.isEmpty() && a.equals != b.equals)
        return false;
    // The result is built in a copy because a still refers to existing.require, which has to keep
    // its old values until the last read.
    GatheredRequire merged = existing;
    merged.firstDependee = std::min(existing.firstDependee, added.firstDependee);
    merged.require.equals = a.equals.isEmpty() ? b.equals : a.equals;
    // Two suggestions are compared as versions, not as plain text, and the greater one wins. With
    // one side empty the other is taken as it is.
    if (a.suggests.isEmpty() || b.suggests.isEmpty())
        merged.require.suggests = a.suggests.isEmpty() ? b.suggests : a.suggests;
    else
        merged.require.suggests = Version(a.suggests) > Version(b.suggests) ? a.suggests : b.suggests;
    existing = merged;
    return true;
}

// Keys the merged requirements by uid, so a uid has one entry however many components ask for it.
// Entries are only added here, so the caller has to clear the map first to get the current list
// alone.
bool ComponentUpdateTask::collectRequirements(GatheredRequires &gathered) const
{
    bool succeeded = true;
    const QList<Component::Ptr> list = components();
    for (int row = 0; row < list.size(); ++row) {
        for (const Meta::Require &require : list.at(row)->cachedRequires) {
            const GatheredRequire added{require, row};
            const auto it = gathered.find(require.uid);
            if (it == gathered.end()) {
                gathered.emplace(require.uid, added);
                continue;
            }
            // A clash keeps what was gathered before and the loop goes on, so a single run logs
            // more than the first conflict.
            if (!mergeRequirement(it->second, added)) {
                qCCritical(instanceProfileResolveC).noquote() << "Conflicting requirements:" << require.uid
                                                              << "versions:" << require.equals << ";"
                                                              << it->second.require.equals;
                succeeded = false;
            }
        }
    }
    return succeeded;
}

// Removing a component takes its requirements away too, which can leave another one unneeded, so
// the gathering starts over after a removal. If nothing needs A, only A requires B, and both are
// volatile dependencies, the first pass removes A and the second B. On true, gathered describes
// the list as it stands, since the last pass removed nothing.
bool ComponentUpdateTask::removeObsoleteComponents(GatheredRequires &gathered)
{
    for (;;) {
        gathered.clear();
        if (!collectRequirements(gathered))
            return false;
        QStringList obsolete;
        for (const Component::Ptr &component : components()) {
            // All three conditions have to hold: a component that is not marked as a mere
            // dependency, or is not volatile, stays even when nothing asks for it.
            if (component->dependencyOnly && component->cachedVolatile && !gathered.count(component->uid()))
                obsolete.append(component->uid());
        }
        if (obsolete.isEmpty())
            return true;
        qCDebug(instanceProfileResolveC) << "Removing obsolete components...";
        bool removed = false;
        for (const QString &uid : std::as_const(obsolete)) {
            qCDebug(instanceProfileResolveC) << "Removing" << uid;
            // The call has to stand on the left: with removed first, the short circuit would skip
            // every removal after the first success.
            removed = removeComponent(uid) || removed;
        }
        // One that cannot be removed would be found obsolete again and again.
        if (!removed)
            return true;
    }
}

// Sorts the merged requirements into missing, met, changeable and blocked without touching the
// list. A present component can only fail an exact version; a differing suggestion counts as met
// here and is left to reportProblems. The caller must not act on the two lists when the result is
// false.
bool ComponentUpdateTask::classifyRequirements(const GatheredRequires &gathered, QList<GatheredRequire> &toAdd,
                                               QList<GatheredRequire> &toChange) const
{
    bool succeeded = true;
    for (const auto &[uid, gatheredRequire] : gathered) {
        const Meta::Require &require = gatheredRequire.require;
        const QString text = require.equals.isEmpty() ? QStringLiteral("Req: %1").arg(uid)
                                                      : QStringLiteral("Req: %1 == %2").arg(uid, require.equals);
        const Component::Ptr present = m_profile->findComponent(uid);
        if (!present) {
            qCDebug(instanceProfileResolveC).noquote() << text << "Is missing and should be added at"
                                                       << gatheredRequire.firstDependee;
            toAdd.append(gatheredRequire);
        } else if (require.equals.isEmpty() || present->cachedVersion == require.equals) {
            qCDebug(instanceProfileResolveC).noquote() << text << "Is met.";
        } else if (!present->isCustom() && present->dependencyOnly) {
            qCDebug(instanceProfileResolveC).noquote() << text << "already has different version that can be changed.";
            // A dependency at 3.2.2 with 3.3.1 required lands here. Were it custom, or not marked
            // as a mere dependency, its version would be kept and the resolution would fail.
            toChange.append(gatheredRequire);
        } else {
            qCDebug(instanceProfileResolveC).noquote() << text
                                                       << "already has different version that cannot be changed.";
            succeeded = false;
        }
    }
    return succeeded;
}

// Used by resolve only when no exact version is required. The result is empty when no rule fits or
// when the game component is absent.
QString ComponentUpdateTask::defaultVersionFor(const Meta::Require &require) const
{
    if (!require.suggests.isEmpty())
        return require.suggests;
    if (require.uid == QLatin1String("org.lwjgl"))
        return QStringLiteral("2.9.1");
    if (require.uid == QLatin1String("org.lwjgl3"))
        return QStringLiteral("3.1.2");
    // These map the game's names and exist once per game version.
    if (require.uid == QLatin1String("net.fabricmc.intermediary") || require.uid == QLatin1String("org.quiltmc.hashed"))
        return m_profile->versionOfComponent(PackProfile::gameUid);
    return {};
}

// Removes, classifies and only then adds or changes, so that a conflict is found before anything
// new enters the list. Each ending calls reportProblems before fail or succeed, so whoever reacts
// to the end finds the problems already recorded.
void ComponentUpdateTask::resolve(bool checkOnly)
{
    qCDebug(instanceProfileResolveC) << "Resolving dependencies";
    GatheredRequires gathered;
    if (!removeObsoleteComponents(gathered)) {
        reportProblems();
        fail(tr("Conflicting requirements detected during dependency checking!"));
        return;
    }
    QList<GatheredRequire> toAdd;
    QList<GatheredRequire> toChange;
    if (!classifyRequirements(gathered, toAdd, toChange)) {
        reportProblems();
        fail(tr("Instance has conflicting dependencies."));
        return;
    }
    // For a check, a missing or changeable requirement is a failure, where a full resolution would
    // act on it. Only adding and changing are held back: removeObsoleteComponents has already run.
    if (checkOnly) {
        reportProblems();
        if (!toAdd.isEmpty() || !toChange.isEmpty())
            fail(tr("Instance has unresolved dependencies while loading/checking for launch."));
        else
            succeed();
        return;
    }

    QStringList touched;
    for (const GatheredRequire &gatheredRequire : std::as_const(toAdd)) {
        const Meta::Require &require = gatheredRequire.require;
        const auto component = makeShared<Component>(m_profile.data(), require.uid);
        if (!require.equals.isEmpty()) {
            qCDebug(instanceProfileResolveC) << "Adding" << require.uid << "version" << require.equals << "at position"
                                             << gatheredRequire.firstDependee;
            component->version = require.equals;
        } else {
            qCDebug(instanceProfileResolveC) << "Adding" << require.uid << "at position" << gatheredRequire.firstDependee;
            component->version = defaultVersionFor(require);
        }
        component->dependencyOnly = true;
        // The rows were taken before any insertion, which can only push a dependee down. If the
        // dependee was at row 3 and something went in at row 1, it is now at row 4, and inserting
        // at 3 still places the requirement ahead of it.
        addComponent(gatheredRequire.firstDependee, component);
        touched.append(require.uid);
    }
    for (const GatheredRequire &gatheredRequire : std::as_const(toChange)) {
        const Meta::Require &require = gatheredRequire.require;
        qCDebug(instanceProfileResolveC) << "Setting version of" << require.uid << "to" << require.equals;
        // The lookup finds a component, because classifyRequirements lists only present ones in
        // toChange and nothing was removed since.
        changeVersion(m_profile->findComponent(require.uid), require.equals);
        touched.append(require.uid);
    }
    if (touched.isEmpty()) {
        reportProblems();
        succeed();
        return;
    }
    // Metadata whose requirements keep changing one another would never settle.
    if (++m_round >= maxResolutionRounds) {
        // Only rounds that added or changed something are counted. With a limit of 3, two such
        // rounds go on to loadAll and the third ends here.
        reportProblems();
        fail(tr("The components did not settle after %1 rounds of resolving: the requirements of %2 keep changing "
                "one another.")
                 .arg(maxResolutionRounds)
                 .arg(touched.join(QStringLiteral(", "))));
        return;
    }
    // The versions just set can bring requirements of their own, so loading starts again and the
    // reporting is left to a round that ends.
    loadAll();
}

// Problems travel in list order: one added here is passed on to later components that require its
// owner, not to earlier ones. If row 0 lacks a requirement and row 2 requires row 0, both end up
// with a problem.
void ComponentUpdateTask::reportProblems()
{
    for (const Component::Ptr &component : components()) {
        for (const Meta::Require &require : component->cachedRequires) {
            const Component::Ptr required = m_profile->findComponent(require.uid);
            if (!required) {
                component->addProblem(ProblemSeverity::Error,
                                      tr("%1 is missing requirement %2 %3")
                                          .arg(component->name(), require.uid,
                                               require.equals.isEmpty() ? require.suggests : require.equals));
                continue;
            }
            if (!required->problems().isEmpty())
                component->addProblem(required->problemSeverity(),
                                      tr("%1, a dependency of this component, has reported issues").arg(required->name()));
            // One requirement gives at most one message about its version, and a wrong exact
            // version takes precedence over a missed suggestion.
            if (!require.equals.isEmpty() && require.equals != required->cachedVersion)
                component->addProblem(ProblemSeverity::Error,
                                      tr("%1, a dependency of this component, is not the required version %2")
                                          .arg(required->name(), require.equals));
            else if (!require.suggests.isEmpty() && require.suggests != required->cachedVersion)
                component->addProblem(ProblemSeverity::Warning,
                                      tr("%1, a dependency of this component, is not the suggested version %2")
                                          .arg(required->name(), require.suggests));
        }
        for (const QString &conflict : component->knownConflicts()) {
            const Component::Ptr other = m_profile->findComponent(conflict);
            if (other && !other->isCustom())
                component->addProblem(ProblemSeverity::Warning,
                                      tr("%1 and %2 are known to not work together. It is recommended to remove one "
                                         "of them.")
                                          .arg(component->name(), other->name()));
        }
    }
}
