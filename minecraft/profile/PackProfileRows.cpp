// The component list as the views show it: a name and a version column, check boxes for the
// components the user may toggle, and the rows' updates as the components change.

#include "minecraft/profile/PackProfile.h"

#include "core/settings/SettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/ProfileLogging.h"

// The list is flat: only the invisible root has rows, and a valid parent, being a component's
// cell, has none.
int PackProfile::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_components.size());
}

int PackProfile::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant PackProfile::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.row() >= m_components.size()
        || index.column() >= 2)
        return {};
    const Component &component = *m_components.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == NameColumn)
            return component.name();
        // data() is const and watchAutoUpdate() is not, hence the cast. The call is made on each
        // display request for the game's version, even when the component is custom.
        if (component.uid() == gameUid)
            const_cast<PackProfile *>(this)->watchAutoUpdate();
        // Custom wins over auto-update: a customized game component at 1.20.1 shows "1.20.1
        // (Custom)" even with the setting on.
        if (component.isCustom())
            return QStringLiteral("%1 (Custom)").arg(component.cachedVersion);
        if (component.uid() == gameUid
            && m_instance->settingsObject()->value(QStringLiteral("UseLatestMinecraftVersion")).toBool())
            return QStringLiteral("%1 (auto-update)").arg(component.cachedVersion);
        return component.cachedVersion;
    case Qt::DecorationRole:
        if (index.column() != NameColumn)
            return {};
        // The decoration is a severity name as text, not an icon, so whatever displays it must map
        // the name to a picture.
        switch (component.problemSeverity()) {
        case ProblemSeverity::Warning:
            return QStringLiteral("warning");
        case ProblemSeverity::Error:
            return QStringLiteral("error");
        case ProblemSeverity::None:
            return {};
        }
        return {};
    case Qt::CheckStateRole:
        if (index.column() != NameColumn)
            return {};
        // Each row reports a check state, including those the user cannot toggle; flags() decides
        // whether the box reacts.
        return component.isEnabled() ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

QVariant PackProfile::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == NameColumn)
        return tr("Name");
    if (section == VersionColumn)
        return tr("Version");
    return {};
}

Qt::ItemFlags PackProfile::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_components.size())
        return Qt::NoItemFlags;
    const Qt::ItemFlags plain = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    const Component &component = *m_components.at(index.row());
    // Rows that cannot be toggled stay enabled and selectable, so other actions on them remain
    // possible.
    if (component.important || component.dependencyOnly || m_interactionDisabled)
        return plain;
    return plain | Qt::ItemIsUserCheckable;
}

bool PackProfile::setData(const QModelIndex &index, const QVariant &, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount(index.parent()) || role != Qt::CheckStateRole)
        return false;
    // A toggle whatever the value says; important and dependency-only components stay enabled.
    Component &component = *m_components.at(index.row());
    // The stored flag is the opposite of the present state, so it serves as the new one: disabled
    // true asks for active, disabled false for inactive.
    return component.setActive(component.disabled);
}

void PackProfile::connectComponent(const Component::Ptr &component)
{
    Component *raw = component.get();
    // The lambda holds a raw pointer because a shared one, stored in the component's own
    // connection, would keep the component alive. Naming this as context lets takeComponentAt()
    // cut the connection.
    connect(raw, &Component::dataChanged, this, [this, raw] { componentChanged(raw); });
}

// Compares addresses, not uids, so a different component object with the same uid does not match.
int PackProfile::rowOf(const Component *component) const
{
    for (int row = 0; row < m_components.size(); ++row) {
        if (m_components.at(row).get() == component)
            return row;
    }
    return -1;
}

void PackProfile::componentChanged(Component *component)
{
    // Sent before the row is looked up, so listeners hear of it ahead of the view update and the
    // save.
    if (component->uid() == gameUid)
        emit minecraftChanged();
    const int row = rowOf(component);
    if (row < 0) {
        qCWarning(instanceProfileC).noquote()
            << logPrefix() << "PackProfile got dataChanged signal from a Component which does not belong to it!";
        return;
    }
    emit dataChanged(index(row, NameColumn), index(row, VersionColumn));
    scheduleSave();
}

void PackProfile::disableInteraction(bool disabled)
{
    if (disabled == m_interactionDisabled)
        return;
    m_interactionDisabled = disabled;
    // The views must ask for flags() again, and only the name column has check boxes. An empty
    // list has no last row to name.
    if (!m_components.isEmpty())
        emit dataChanged(index(0, NameColumn), index(int(m_components.size()) - 1, NameColumn));
}
