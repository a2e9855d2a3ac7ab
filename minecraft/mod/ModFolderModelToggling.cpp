// The mod folder model's operations that follow dependencies: toggling, deleting and the mods
// that depend on a selection.

#include "minecraft/mod/ModFolderModel.h"

#include <QFileInfo>

namespace {

// The one prompt all models share. As a local static it is made at the first call, so setting it
// does not depend on the order in which the program's other statics are built.
ModFolderModel::DependencyPrompt &modDependencyPrompt()
{
    static ModFolderModel::DependencyPrompt prompt;
    return prompt;
}

} // namespace

void ModFolderModel::setDependencyPrompt(DependencyPrompt prompt)
{
    // Replaces the prompt for every model at once. An empty one takes the question away again, as
    // askAboutDependencies tests for it.
    modDependencyPrompt() = std::move(prompt);
}

ModFolderModel::ModSet ModFolderModel::modsAt(const QModelIndexList &indexes) const
{
    ModSet mods;
    for (const QModelIndex &index : indexes) {
        // A selected row may come as one index per column. Column 0 stands for the row, and
        // indexes outside the list are passed over.
        if (index.column() != 0 || index.row() < 0 || index.row() >= m_resources.size())
            continue;
        if (Mod::Ptr mod = modAtRow(index.row()))
            mods.insert(mod.get(), mod);
    }
    return mods;
}

QModelIndexList ModFolderModel::columnZeroIndexes(const ModSet &mods) const
{
    QModelIndexList indexes;
    for (const Mod::Ptr &mod : mods) {
        // A relation can keep a mod alive after its row is gone, so the row is looked up by id and
        // such a mod is left out.
        const auto row = m_resourcesIndex.constFind(mod->internalId());
        if (row != m_resourcesIndex.cend())
            indexes.append(index(*row, 0));
    }
    return indexes;
}

// Follows the relation from the start mods through mods of either state; gives the mods met
// whose state differs from the wanted one. Visited keys end cycles and are shared between walks.
ModFolderModel::ModSet ModFolderModel::walk(const ModSet &start, const Relation &relation, QSet<QString> &visited,
                                            bool wantEnabled) const
{
    // The keys of this round are gathered before any is followed, so start mods that require each
    // other are not reported as extra changes.
    QSet<QString> startKeys;
    for (const Mod::Ptr &mod : start)
        startKeys.insert(dependencyKey(*mod));

    ModSet result;
    ModSet next;
    for (const Mod::Ptr &mod : start) {
        const QString key = dependencyKey(*mod);
        if (visited.contains(key))
            continue;
        visited.insert(key);
        // A key the relation does not hold gives an empty set, so a mod without relations adds
        // nothing.
        for (const Mod::Ptr &other : relation.value(key)) {
            const QString otherKey = dependencyKey(*other);
            if (startKeys.contains(otherKey) || visited.contains(otherKey))
                continue;
            // A mod already in the wanted state is still followed. Say A is to be enabled and
            // requires B, which is enabled and requires C, which is disabled: this round puts B in
            // next but not in result, and the next round, starting from B, finds C.
            next.insert(other.get(), other);
            if (other->enabled() != wantEnabled)
                result.insert(other.get(), other);
        }
    }
    // The mods met become the start of the next round. Each round marks its start keys visited and
    // takes on no visited key, so the recursion ends even when mods require each other in a
    // circle.
    if (!next.isEmpty())
        result.insert(walk(next, relation, visited, wantEnabled));
    return result;
}

ModFolderModel::DependencyAnswer ModFolderModel::askAboutDependencies(const ModSet &extraEnable,
                                                                      const ModSet &extraDisable) const
{
    // With nobody to ask, the selection is toggled alone and the extra changes are dropped.
    if (!modDependencyPrompt())
        return DependencyAnswer::OnlySelected;
    DependencyQuestion question;
    question.title = tr("Confirm toggle");
    question.toggleRequiredText = tr("Toggle Required Mods");
    question.onlySelectedText = tr("Only Toggle Selected");
    question.text = tr("Toggling these mod(s) will cause changes to other mods.\n");
    if (!extraEnable.isEmpty())
        question.text += tr("%n mod(s) will be enabled\n", "", int(extraEnable.size()));
    if (!extraDisable.isEmpty())
        question.text += tr("%n mod(s) will be disabled\n", "", int(extraDisable.size()));
    question.text += tr("Do you want to automatically apply these related changes?\nIgnoring them may break the game.");

    const auto list = [](const ModSet &mods) {
        QString lines;
        for (const Mod::Ptr &mod : mods)
            lines += QStringLiteral("\n- %1 (%2)").arg(mod->internalId(), mod->displayName());
        return lines;
    };
    if (!extraEnable.isEmpty())
        question.detailedText = tr("The following mods will be enabled:") + list(extraEnable);
    if (!extraDisable.isEmpty()) {
        if (!question.detailedText.isEmpty())
            question.detailedText += QStringLiteral("\n\n");
        question.detailedText += tr("The following mods will be disabled:") + list(extraDisable);
    }
    return modDependencyPrompt()(question);
}

bool ModFolderModel::setResourceEnabled(const QModelIndexList &indexes, ToggleMode mode)
{
    if (indexes.isEmpty())
        return false;
    // Both walks below read the stored relations, so these must be up to date first.
    ensureRelations();

    ModSet toEnable;
    ModSet toDisable;
    const ModSet selected = modsAt(indexes);
    for (const Mod::Ptr &mod : selected) {
        // TOGGLE decides for each mod by its present state: with an enabled X and a disabled Y
        // selected, X goes to toDisable and Y to toEnable.
        const bool enable = mode == ToggleMode::ENABLE || (mode == ToggleMode::TOGGLE && !mod->enabled());
        (enable ? toEnable : toDisable).insert(mod.get(), mod);
    }

    QSet<QString> visited;
    // Enabling follows what the mods require, disabling follows what requires them. The shared
    // visited set makes the order matter: a mod reached by the first walk is neither followed nor
    // listed by the second.
    const ModSet extraEnable = walk(toEnable, m_requiresById, visited, true);
    const ModSet extraDisable = walk(toDisable, m_requiredById, visited, false);
    for (const Mod *mod : toEnable.keys())
        toDisable.remove(mod);

    if (!extraEnable.isEmpty() || !extraDisable.isEmpty()) {
        switch (askAboutDependencies(extraEnable, extraDisable)) {
        case DependencyAnswer::Cancel:
            // Nothing has been renamed up to here, so cancelling leaves the folder as it was.
            return false;
        case DependencyAnswer::ToggleRequired:
            toEnable.insert(extraEnable);
            toDisable.insert(extraDisable);
            break;
        case DependencyAnswer::OnlySelected:
            break;
        }
    }

    // Both lists first: toggling renames files, and the rows are found by name.
    const QModelIndexList disableIndexes = columnZeroIndexes(toDisable);
    const QModelIndexList enableIndexes = columnZeroIndexes(toEnable);
    const bool disabled = ResourceFolderModel::setResourceEnabled(disableIndexes, ToggleMode::DISABLE);
    const bool enabled = ResourceFolderModel::setResourceEnabled(enableIndexes, ToggleMode::ENABLE);
    // Both calls have run by now, whatever the first gave; success means that both succeeded.
    return disabled && enabled;
}

QModelIndexList ModFolderModel::linkedModIndexes(const QModelIndexList &selected) const
{
    if (selected.isEmpty())
        return {};
    QSet<QString> visited;
    // The relations as of the last parse, also while the worker has not brought them yet.
    if (m_relationsDue)
        return columnZeroIndexes(walk(modsAt(selected), buildRelations(relationSources()).requiredById, visited, false));
    // Asking for false yields the mods that are enabled, since walk reports those whose state
    // differs. This method is const and cannot store relations, so when they are due it walks a
    // temporary set instead.
    return columnZeroIndexes(walk(modsAt(selected), m_requiredById, visited, false));
}

bool ModFolderModel::deleteResources(const QModelIndexList &indexes)
{
    // The relations must be current before files go, because the pruning below corrects them in
    // place.
    ensureRelations();
    if (!indexes.isEmpty())
        ResourceFolderModel::deleteResources(indexes);

    // The rescan takes a while; the counts of the mods left drop now.
    const auto prune = [](ModSet &mods) {
        for (auto it = mods.begin(); it != mods.end();) {
            // The disk decides, not the selection: a mod whose file could not be deleted stays in
            // the relations and is still counted.
            if (QFileInfo::exists(it.value()->fileinfo().filePath()))
                ++it;
            else
                it = mods.erase(it);
        }
    };
    for (const Resource::Ptr &resource : std::as_const(m_resources)) {
        const Mod::Ptr mod = std::dynamic_pointer_cast<Mod>(resource);
        if (!mod)
            continue;
        const QString key = dependencyKey(*mod);
        if (auto it = m_requiredById.find(key); it != m_requiredById.end())
            prune(*it);
        if (auto it = m_requiresById.find(key); it != m_requiresById.end())
            prune(*it);
    }
    // The counts come from the relations, so they are updated only after both have been pruned.
    updateCounts();
    return true;
}
