/*
 * Keeps the check state of a pack's optional mods by name and presents it as a three-column table.
 * A click arrives in setData and goes through toggleMod, which may first ask about a warning, to
 * setMod, which follows groups and dependencies recursively and signals the rows it changes. A
 * share code, the recommendation and clearing instead write m_selection directly for the whole
 * list and announce the check column once. The mod list itself stays fixed after construction, so
 * positions and references into it remain valid throughout.
 */
#include "ui/pages/modplatform/atlauncher/AtlOptionalModListModel.h"

#include "core/text/SafeHtml.h"
#include <QColor>
#include <QDebug>
#include <QMessageBox>
#include <QWidget>

AtlOptionalModListModel::AtlOptionalModListModel(QObject *parent, const ATLauncher::PackVersion &version,
                                                 const QList<ATLauncher::VersionMod> &mods)
    : QAbstractListModel(parent), m_version(version), m_mods(mods),
      m_lookup(new ATLauncher::ShareCodeLookup(this))
{
    connect(m_lookup, &ATLauncher::ShareCodeLookup::finished, this,
            &AtlOptionalModListModel::shareCodeFinished);
    // The name index must be complete before the next loop, because setMod looks dependencies up
    // in it and a mod may depend on one further down the list.
    for (int i = 0; i < m_mods.size(); ++i)
        m_indexByName.insert(m_mods.at(i).name, i);
    for (int i = 0; i < m_mods.size(); ++i) {
        m_selection.insert(m_mods.at(i).name, false);
        // Goes through setMod so that a preselected mod also brings in its dependencies; silent,
        // since no view can be attached during construction.
        setMod(m_mods.at(i), i, m_mods.at(i).selected, false);
    }
}

int AtlOptionalModListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_mods.size());
}

int AtlOptionalModListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant AtlOptionalModListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_mods.size())
        return {};
    const ATLauncher::VersionMod &mod = m_mods.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == NameColumn)
            return mod.name;
        if (index.column() == DescriptionColumn)
            return mod.description;
        return {};
    case Qt::ToolTipRole:
        // Qt shows a tooltip that looks like markup as rich text, so the pack's description is
        // converted instead of being passed on as written.
        return index.column() == DescriptionColumn ? QVariant(SafeHtml::fromPlainText(mod.description)) : QVariant();
    case Qt::ForegroundRole:
        // The mod names a key in the version's colour table, whose values lack the leading #: an
        // entry "ff0000" gives "#ff0000". A key that is not in the table leaves the view's default
        // colour.
        if (!mod.colour.isEmpty() && m_version.colours.contains(mod.colour))
            return QColor(QStringLiteral("#%1").arg(m_version.colours.value(mod.colour)));
        return {};
    case Qt::CheckStateRole:
        if (index.column() == EnabledColumn)
            return isChecked(mod.name) ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

// Treats the edit as a click: the value is ignored and the current state is flipped. True means
// the click was taken, not that the check has changed, since a warning may still wait for its
// answer; the change is signalled by setMod.
bool AtlOptionalModListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Q_UNUSED(value)
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_mods.size())
        return false;
    toggleMod(m_mods.at(index.row()), index.row());
    return true;
}

QVariant AtlOptionalModListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case EnabledColumn:
        return QString();
    case NameColumn:
        return QStringLiteral("Name");
    case DescriptionColumn:
        return QStringLiteral("Description");
    default:
        return {};
    }
}

Qt::ItemFlags AtlOptionalModListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractListModel::flags(index);
    // Without this flag the view draws the check box but ignores clicks on it.
    if (index.isValid() && index.column() == EnabledColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QList<ATLauncher::VersionMod> AtlOptionalModListModel::selectedMods() const
{
    QList<ATLauncher::VersionMod> chosen;
    // Walks the mods rather than m_selection, which keeps the pack's order and leaves out names
    // that came from a share code but are not in this pack.
    for (const ATLauncher::VersionMod &mod : m_mods) {
        if (isChecked(mod.name))
            chosen.append(mod);
    }
    return chosen;
}

void AtlOptionalModListModel::useShareCode(const QString &code)
{
    m_lookup->start(code);
}

void AtlOptionalModListModel::shareCodeFinished(const ATLauncher::ShareCodeLookup::Result &result)
{
    // Failures were logged by the lookup and leave the selection as it was.
    if (!result.found)
        return;
    // Everything is unchecked first, so a mod the share code does not mention ends up unchecked
    // instead of keeping its old state.
    for (const ATLauncher::VersionMod &mod : std::as_const(m_mods))
        m_selection[mod.name] = false;
    for (const ATLauncher::ShareCodeMod &mod : result.code.mods)
        m_selection[mod.name] = mod.selected;
    announceAllChecks();
}

void AtlOptionalModListModel::selectRecommended()
{
    for (const ATLauncher::VersionMod &mod : std::as_const(m_mods))
        m_selection[mod.name] = mod.recommended;
    announceAllChecks();
}

void AtlOptionalModListModel::clearAll()
{
    for (const ATLauncher::VersionMod &mod : std::as_const(m_mods))
        m_selection[mod.name] = false;
    announceAllChecks();
}

// Reports the check column as one range, rows 0 to 4 for five mods. An empty list has no last row
// to name, so it emits nothing.
void AtlOptionalModListModel::announceAllChecks()
{
    if (!m_mods.isEmpty())
        emit dataChanged(index(0, EnabledColumn), index(int(m_mods.size()) - 1, EnabledColumn));
}

void AtlOptionalModListModel::toggleMod(const ATLauncher::VersionMod &mod, int position)
{
    const bool checked = isChecked(mod.name);
    m_selection.insert(mod.name, checked);
    // Unchecking never asks. Checking asks only if the mod's warning key has a text in the
    // version's table; an unknown key is treated like no warning.
    if (checked || mod.warning.isEmpty() || !m_version.warnings.contains(mod.warning)) {
        setMod(mod, position, !checked);
        return;
    }
    // One question at a time; the box answers through its signal, so nothing waits for it here.
    if (m_warning)
        return;
    // The box shows rich text because of the line breaks, so the pack's warning is escaped to
    // appear literally.
    auto *box =
        new QMessageBox(QMessageBox::Warning, tr("Warning"),
                        tr("%1<br><br>%2")
                            .arg(m_version.warnings.value(mod.warning).toHtmlEscaped(),
                                 tr("Are you sure that you want to enable this mod?")),
                        QMessageBox::Yes | QMessageBox::No, qobject_cast<QWidget *>(QObject::parent()));
    box->setDefaultButton(QMessageBox::NoButton);
    box->setTextFormat(Qt::RichText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Copied because the answer comes after this method has returned, when the mod reference can
    // no longer be relied on.
    const QString name = mod.name;
    connect(box, &QMessageBox::finished, this, [this, box, name, position](int) {
        // Cleared by hand because the box still exists while its signal runs; its deletion on
        // close comes later, and until then the QPointer would report a pending question.
        m_warning = nullptr;
        // The answer counts only for a mod still unchecked at the same place.
        if (box->standardButton(box->clickedButton()) != QMessageBox::Yes)
            return;
        if (position < m_mods.size() && m_mods.at(position).name == name && !isChecked(name))
            setMod(m_mods.at(position), position, true);
    });
    m_warning = box;
    box->open();
}

// Puts one mod into the wanted state, then calls itself for the mods of its group, its
// dependencies and its dependents. The position must be the mod's own row, as it exempts the mod
// from its group's unchecking and names the row to signal.
void AtlOptionalModListModel::setMod(const ATLauncher::VersionMod &mod, int position, bool enable,
                                     bool emitChange)
{
    // A mod already in the wanted state ends the recursion here, without a signal.
    if (m_selection.value(mod.name, false) == enable) {
        m_selection.insert(mod.name, enable);
        return;
    }
    // Stored before any recursion, so that cycles end: if A and B depend on each other, checking A
    // marks A, then B, and B's call back to A returns at once.
    m_selection.insert(mod.name, enable);

    // Mods without a group exclude nothing. With rows 1, 2 and 3 in one group, checking row 2
    // unchecks 1 and 3.
    if (enable && !mod.group.isEmpty()) {
        for (int i = 0; i < m_mods.size(); ++i) {
            if (i != position && m_mods.at(i).group == mod.group)
                setMod(m_mods.at(i), i, false, emitChange);
        }
    }

    for (const QString &dependency : mod.depends) {
        const auto found = m_indexByName.constFind(dependency);
        if (found == m_indexByName.constEnd()) {
            // A pack's manifest may name a mod it does not list; there is nothing to check then.
            qWarning() << "Optional mod" << mod.name << "depends on" << dependency
                       << "which the pack does not list";
            continue;
        }
        const int dependencyPosition = *found;
        const ATLauncher::VersionMod &dependencyMod = m_mods.at(dependencyPosition);
        if (enable) {
            setMod(dependencyMod, dependencyPosition, true, emitChange);
            m_dependents[dependency].append(mod.name);
        } else {
            // A hidden helper needed by A and B stays checked when A goes, as B is still listed,
            // and is dropped when B goes too. A visible dependency keeps its check even if nothing
            // needs it any more.
            QStringList &needing = m_dependents[dependency];
            needing.removeAll(mod.name);
            if (dependencyMod.effectivelyHidden && needing.isEmpty())
                setMod(dependencyMod, dependencyPosition, false, emitChange);
        }
    }

    if (!enable) {
        // A copy, because each dependent unchecked below removes its own name from this same entry
        // in m_dependents while the loop runs.
        const QStringList needing = m_dependents.value(mod.name);
        for (const QString &name : needing) {
            const auto found = m_indexByName.constFind(name);
            if (found != m_indexByName.constEnd())
                setMod(m_mods.at(*found), *found, false, emitChange);
        }
    }

    if (emitChange)
        emit dataChanged(index(position, EnabledColumn), index(position, EnabledColumn));
}
