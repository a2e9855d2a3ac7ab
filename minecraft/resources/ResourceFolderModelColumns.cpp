// What views see of the folder model: its columns, the per-page column layout and the proxy.

#include "minecraft/resources/ResourceFolderModel.h"

#include "core/AppServices.h"
#include "core/settings/Setting.h"
#include "core/settings/SettingsObject.h"
#include "core/text/Json.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/resources/ResourceColumnView.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Feeds the folder's resources to views. data() and headerData() answer per row, column and role,
// and setData() hands a click on to the toggling methods. The column layout is stored as JSON
// text: visibility comes from the instance's settings when columnsOverridden() says so and
// otherwise from the global ones, while widths are kept with the instance alone. On top, the proxy
// filters and sorts, remembering a verdict per source row and the ranks of the sorted column. Both
// caches go by source row number, so setSourceModel() ties them to the model's change signals.
const QString columnsDefaultVisibility = QStringLiteral(
    R"({"Image":true,"Last Modified":true,"Pack Format":true,"Provider":true,"Version":true})");

// QVariantMap iterates in key order and the compact form adds no whitespace, so equal maps give
// equal text.
QString columnsText(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

// Null while no AppServices instance exists; both layout methods then go on without a global
// store.
SettingsObject *columnsGlobalSettings()
{
    AppServices *services = AppServices::instance();
    return services ? services->globalSettings() : nullptr;
}

} // namespace

// An index outside the list gives an empty QVariant, and so does a role or column without an
// answer here, which leaves views to their defaults.
QVariant ResourceFolderModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_resources.size())
        return {};
    const int row = index.row();
    const int column = index.column();
    // Bound after the range check above, since at() requires a row inside the list.
    const Resource &resource = *m_resources.at(row);

    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case NameColumn:
            return resource.displayName();
        case VersionColumn:
            return resource.version();
        case DateColumn:
            return resource.dateTimeChanged();
        case ProviderColumn:
            return resource.providerName();
        case SizeColumn:
            return resource.sizeStr();
        case FileNameColumn:
            return resource.fileinfo().fileName();
        default:
            return {};
        }
    case Qt::DecorationRole:
        // The value is a list of RowIcon, not a single QIcon, so whoever paints the name cell has
        // to unpack that type.
        if (column == NameColumn)
            return QVariant::fromValue(rowDecorations(row));
        return {};
    case Qt::ToolTipRole: {
        QString tip = resource.internalId();
        // Link and issue warnings are gathered for the name column alone; the other columns show
        // just the id.
        if (column != NameColumn)
            return tip;
        // Each issue goes on its own line and is translated at display time in the "QObject"
        // context, so the issue strings must be marked for translation under that same context.
        if (showIssues())
            for (const QString &issue : resource.issues())
                tip += QLatin1Char('\n') + QCoreApplication::translate("QObject", issue.toUtf8().constData());
        if (m_instance && resource.isSymLinkUnder(m_instance->instanceRoot()))
            tip += tr("\nWarning: This resource is symbolically linked from elsewhere. Editing it will also change "
                      "the original.\nCanonical Path: %1")
                       .arg(resource.fileinfo().canonicalFilePath());
        // A file with a single name has a link count of 1, so only 2 or more means that another
        // directory entry shares its contents.
        if (resource.hardLinkCount() > 1)
            tip += tr("\nWarning: This resource is hard linked elsewhere. Editing it will also change the original.");
        return tip;
    }
    case Qt::BackgroundRole:
        // Answered without looking at the column, so the tint runs across the whole row.
        return rowBackground(row);
    case Qt::CheckStateRole:
        if (column == ActiveColumn)
            return resource.enabled() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::SizeHintRole:
        // Reserves 38 pixels of height for the row icons. The width of 0 makes no demand on the
        // column. The hint depends on m_imagesVisible, so a change of that flag has to be followed
        // by sizeHintChanged().
        if (column == NameColumn && m_imagesVisible && hasRowIcons())
            return QSize(0, 38);
        return {};
    case Qt::UserRole:
        if (column == UpdateColumn)
            return resource.updateLockFlag();
        return {};
    default:
        return {};
    }
}

// The value passed in is ignored: each accepted call flips the present state. The result is that
// of the toggling method.
bool ResourceFolderModel::setData(const QModelIndex &index, const QVariant &, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_resources.size())
        return false;
    // The update column is looked up by name rather than by the UpdateColumn constant, so the test
    // follows the names this model really has.
    if (role == Qt::UserRole && index.column() == columnOfName(QStringLiteral("Update"))) {
        return toggleUpdateLock(index.row(), !m_resources.at(index.row())->updateLockFlag());
    }
    if (role == Qt::CheckStateRole)
        return setResourceEnabled({index}, ToggleMode::TOGGLE);
    return false;
}

// The orientation is ignored, so a vertical header would get the same answers. Sections are
// checked against NUM_COLUMNS, and the texts come from the translated names, whereas the settings
// use the untranslated m_columnNames as keys.
QVariant ResourceFolderModel::headerData(int section, Qt::Orientation, int role) const
{
    if (section < 0 || section >= NUM_COLUMNS)
        return {};
    if (role == Qt::DisplayRole)
        return m_columnNamesTranslated.value(section);
    if (role != Qt::ToolTipRole)
        return {};
    switch (section) {
    case ActiveColumn:
        return tr("Is the resource enabled?");
    case NameColumn:
        return tr("The name of the resource.");
    case VersionColumn:
        return tr("The version of the resource.");
    case DateColumn:
        return tr("The date and time this resource was last changed (or added).");
    case ProviderColumn:
        return tr("The source provider of the resource.");
    case SizeColumn:
        return tr("The size of the resource.");
    case FileNameColumn:
        return tr("The file name of the resource.");
    case UpdateColumn:
        return tr("Should this mod be updated?");
    default:
        return {};
    }
}

// Alpha 40 of 255 leaves a light red tint through which the row's text stays readable. The row
// must be in range; data() has checked it by then.
QBrush ResourceFolderModel::rowBackground(int row) const
{
    if (showIssues() && m_resources.at(row)->hasIssues())
        return QBrush(QColor(255, 0, 0, 40));
    return {};
}

// Builds up to two icons, the issue icon before the link icon. A resource that is both symlinked
// and hard linked still gets one yellow icon, because the two conditions share a test. As with
// rowBackground(), the caller checks the row.
QList<ResourceFolderModel::RowIcon> ResourceFolderModel::rowDecorations(int row) const
{
    QList<RowIcon> icons;
    const Resource &resource = *m_resources.at(row);
    if (showIssues() && resource.hasIssues())
        icons.append({QIcon::fromTheme(QStringLiteral("status-bad")), QSize(16, 16)});
    if ((m_instance && resource.isSymLinkUnder(m_instance->instanceRoot())) || resource.hardLinkCount() > 1)
        icons.append({QIcon::fromTheme(QStringLiteral("status-yellow")), QSize(16, 16)});
    return icons;
}

// True only if an instance with settings exists and its flag is set. Callers rely on this: after a
// true result the instance's settings object can be used as the store without another null check.
// The flag is registered with false, so an instance follows the global layout until told
// otherwise.
bool ResourceFolderModel::columnsOverridden() const
{
    if (!m_instance || !m_instance->settingsObject())
        return false;
    return m_instance->settingsObject()
        ->findOrRegister(QStringLiteral("UI/%1_Page/ColumnsOverride").arg(id()), false)
        ->currentValue()
        .toBool();
}

// Applies the stored visibility first and the widths after it, because the width loop skips hidden
// columns. Settings keys contain id(), so each kind of page has its own layout.
void ResourceFolderModel::setupColumnLayout(ResourceColumnView &view)
{
    const QString visibilityKey = QStringLiteral("UI/%1_Page/ColumnsVisibility").arg(id());
    const QString sizesKey = QStringLiteral("UI/%1_Page/ColumnSizes").arg(id());
    SettingsObject *instanceSettings = m_instance ? m_instance->settingsObject() : nullptr;
    SettingsObject *global = columnsGlobalSettings();
    const bool overridden = columnsOverridden();

    // May be null only when the layout is not overridden and there are no global settings; the
    // built-in default text is applied in that case.
    SettingsObject *store = overridden ? instanceSettings : global;
    if (store)
        applyColumnVisibility(view, store->findOrRegister(visibilityKey, columnsDefaultVisibility)->currentValue());
    else
        applyColumnVisibility(view, columnsDefaultVisibility);

    if (global) {
        const std::shared_ptr<Setting> setting = global->findOrRegister(visibilityKey, columnsDefaultVisibility);
        ResourceColumnView *target = &view;
        // Keeps open views in step with the global layout. The connection lives as long as
        // view.context(), and the lambda holds a bare pointer to the view, so that context must
        // not outlive the view.
        connect(setting.get(), &Setting::SettingChanged, view.context(), [this, target](const Setting &,
                                                                                          const QVariant &value) {
            // Asked at each change rather than once at connection time, because the override can
            // be switched on or off while the view is open.
            if (columnsOverridden())
                return;
            // applyColumnVisibility() overwrites m_imagesVisible, so the old value is saved first.
            // Row heights depend on it, and the signal goes out only if it really changed.
            const bool imagesBefore = m_imagesVisible;
            applyColumnVisibility(*target, value);
            if (imagesBefore != m_imagesVisible)
                emit sizeHintChanged();
        });
    }

    if (!instanceSettings)
        return;
    const QVariantMap sizes =
        Json::parseVariantMap(instanceSettings->findOrRegister(sizesKey, QStringLiteral("{}"))->currentValue().toString());
    // With the header's signals blocked, restoring widths is not reported to listeners as if the
    // user had dragged the columns.
    view.setHeaderSignalsBlocked(true);
    for (int column = 0; column < columnCount(); ++column) {
        if (view.resizeMode(column) != ResizeMode::Interactive || view.isColumnHidden(column))
            continue;
        // A column without a stored width yields 0 and keeps the width the view gave it. Without
        // the test below, the first visit to a page would shrink such columns to nothing.
        const int width = sizes.value(m_columnNames.value(column)).toInt();
        if (width > 0)
            view.setColumnWidth(column, width);
    }
    view.setHeaderSignalsBlocked(false);
}

// Sets the hideable columns and m_imagesVisible from one JSON text; the remaining columns are left
// alone. Emitting sizeHintChanged() is left to the caller.
void ResourceFolderModel::applyColumnVisibility(ResourceColumnView &view, const QVariant &value)
{
    const QVariantMap visibility = Json::parseVariantMap(value.toString());
    view.setHeaderSignalsBlocked(true);
    // A name absent from the map reads as false, so its column is hidden. With {"Version":true}, a
    // hideable "Version" column is shown and a hideable "Provider" column is not. A new hideable
    // column therefore stays hidden unless the stored text names it.
    for (int column = 0; column < columnCount(); ++column)
        if (m_columnsHideable.value(column))
            view.setColumnHidden(column, !visibility.value(m_columnNames.value(column)).toBool());
    view.setHeaderSignalsBlocked(false);
    // "Image" is an entry of the same map but stands for the row icons, not for a column, hence
    // the separate read.
    m_imagesVisible = visibility.value(QStringLiteral("Image")).toBool();
}

// Writes the view's present state to the same store setupColumnLayout() reads from. Visibility
// goes to the global or the instance's settings, widths to the instance's if there are any.
void ResourceFolderModel::saveColumnLayout(const ResourceColumnView &view)
{
    const QString visibilityKey = QStringLiteral("UI/%1_Page/ColumnsVisibility").arg(id());
    SettingsObject *instanceSettings = m_instance ? m_instance->settingsObject() : nullptr;
    SettingsObject *store = columnsOverridden() ? instanceSettings : columnsGlobalSettings();
    if (store) {
        const std::shared_ptr<Setting> setting = store->findOrRegister(visibilityKey, columnsDefaultVisibility);
        // Starts from the stored map, so entries that this model has no hideable column for
        // survive the rewrite.
        QVariantMap visibility = Json::parseVariantMap(setting->currentValue().toString());
        for (int column = 0; column < columnCount(); ++column)
            if (m_columnsHideable.value(column))
                visibility.insert(m_columnNames.value(column), !view.isColumnHidden(column));
        if (hasRowIcons())
            visibility.insert(QStringLiteral("Image"), m_imagesVisible);
        setting->set(columnsText(visibility));
    }

    if (!instanceSettings)
        return;
    // Starts empty, so the text holds widths of visible, interactive columns only. A hidden
    // column's width would say nothing useful, and the other resize modes work out widths on their
    // own.
    QVariantMap sizes;
    for (int column = 0; column < columnCount(); ++column)
        if (view.resizeMode(column) == ResizeMode::Interactive && !view.isColumnHidden(column))
            sizes.insert(m_columnNames.value(column), view.columnWidth(column));
    instanceSettings->findOrRegister(QStringLiteral("UI/%1_Page/ColumnSizes").arg(id()), QStringLiteral("{}"))
        ->set(columnsText(sizes));
}

// The flag has to be stored before the layout is saved, because saveColumnLayout() asks
// columnsOverridden() which store to write to. In the other order the layout would land in the
// store just left.
void ResourceFolderModel::setColumnsOverridden(bool overridden, const ResourceColumnView &view)
{
    if (!m_instance || !m_instance->settingsObject())
        return;
    m_instance->settingsObject()
        ->findOrRegister(QStringLiteral("UI/%1_Page/ColumnsOverride").arg(id()), false)
        ->set(overridden);
    saveColumnLayout(view);
}

void ResourceFolderModel::setImagesVisible(bool visible, const ResourceColumnView &view)
{
    // Set before saving, since saveColumnLayout() writes the "Image" entry from this member and
    // not from the view.
    m_imagesVisible = visible;
    emit sizeHintChanged();
    saveColumnLayout(view);
}

// Takes plain text, not a pattern. It works out which remembered verdicts still hold for the new
// text, then installs the escaped text as the proxy's regular expression, which makes the base
// class filter again.
void ResourceFolderModel::ProxyModel::setFilterText(const QString &text)
{
    const Qt::CaseSensitivity sensitivity = filterCaseSensitivity();
    if (filterRegularExpression() != m_textFilter) {
        // Another pattern or case rule was set since: nothing judged by the text stands.
        forgetAllVerdicts();
    } else if (text != m_filterText) {
        Verdicts previous = std::move(m_verdicts);
        m_verdicts.clear();
        // Going back to a text searched before, as when a typed letter is deleted, brings its
        // verdicts back whole. The entry is taken out of the list because it becomes the current
        // one, so no text is listed twice.
        const auto earlier = std::find_if(m_earlierVerdicts.begin(), m_earlierVerdicts.end(),
                                          [&text](const auto &entry) { return entry.first == text; });
        if (earlier != m_earlierVerdicts.end()) {
            m_verdicts = std::move(earlier->second);
            m_earlierVerdicts.erase(earlier);
        } else {
            // A row that misses the last text misses any text holding it, and a row that holds
            // the last text holds any part of it: a keystroke that extends the text looks again
            // only at the rows still shown, one that shortens it only at the rows hidden.
            const bool narrowing = text.contains(m_filterText, sensitivity);
            const bool widening = m_filterText.contains(text, sensitivity);
            // Typing "sod" and then "sodi" is narrowing: Hidden rows stay, Shown ones become
            // Unjudged. Cutting a pasted "sodium" to "sod" is widening and keeps the Shown rows.
            // If the texts differ only in case and case is ignored, both tests hold, and keeping
            // the Hidden rows is still right.
            const Verdict kept = narrowing ? Verdict::Hidden : Verdict::Shown;
            if (narrowing || widening) {
                // A copy and not a move, since the untouched verdicts are filed below under the
                // text they were made for.
                m_verdicts = previous;
                std::replace_if(m_verdicts.begin(), m_verdicts.end(), [kept](Verdict v) { return v != kept; },
                                Verdict::Unjudged);
            }
        }
        // Bounds the memory, as each entry holds one verdict per source row. New entries go in
        // front, so the one dropped is the one filed longest ago.
        static constexpr size_t rememberedTexts = 16;
        m_earlierVerdicts.emplace_front(m_filterText, std::move(previous));
        if (m_earlierVerdicts.size() > rememberedTexts)
            m_earlierVerdicts.pop_back();
    }
    // These three members must be up to date before setFilterRegularExpression(), which can call
    // filterAcceptsRow() at once; that method compares the proxy's pattern with m_textFilter and
    // searches with the other two.
    m_filterText = text;
    m_foldedFilter = Resource::foldedText(text).toUtf8();
    m_textFilter = QRegularExpression(QRegularExpression::escape(text),
                                      sensitivity == Qt::CaseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                                                         : QRegularExpression::NoPatternOption);
    setFilterRegularExpression(m_textFilter);
}

// For changes after which a row number may mean another resource, or a verdict another search.
// Rows are judged again when the filter next asks about them.
void ResourceFolderModel::ProxyModel::forgetAllVerdicts()
{
    m_verdicts.clear();
    m_earlierVerdicts.clear();
}

void ResourceFolderModel::ProxyModel::setSourceModel(QAbstractItemModel *model)
{
    // Two disconnects are needed because m_sourceWatch receives signals from the old model and,
    // for the sort settings, from the proxy itself. Without them, a second call would leave old
    // handlers running beside the new ones.
    if (sourceModel())
        sourceModel()->disconnect(&m_sourceWatch);
    disconnect(this, nullptr, &m_sourceWatch, nullptr);
    forgetAllVerdicts();
    m_sortRanks.clear();
    // Connected before the proxy's own handlers, which ask again about the rows that changed:
    // what was hidden of them is forgotten first.
    if (model) {
        const auto forget = [this] { forgetAllVerdicts(); };
        // The rows are no longer where they were: nothing known of them stands.
        const auto forgetAll = [this] {
            forgetAllVerdicts();
            m_sortRanks.clear();
        };
        connect(model, &QAbstractItemModel::dataChanged, &m_sourceWatch, [this](const QModelIndex &topLeft,
                                                                                const QModelIndex &bottomRight,
                                                                                const QList<int> &roles) {
            forgetChangedRows(topLeft.row(), bottomRight.row(), roles);
        });
        // Inserting or removing rows shifts the numbers of those below, so verdicts are dropped
        // here, while the sort ranks are adjusted in watchSortRanks() instead of being built anew.
        connect(model, &QAbstractItemModel::rowsInserted, &m_sourceWatch, forget);
        connect(model, &QAbstractItemModel::rowsRemoved, &m_sourceWatch, forget);
        connect(model, &QAbstractItemModel::rowsMoved, &m_sourceWatch, forgetAll);
        connect(model, &QAbstractItemModel::layoutChanged, &m_sourceWatch, forgetAll);
        connect(model, &QAbstractItemModel::modelReset, &m_sourceWatch, forgetAll);
        watchSortRanks(model);
    }
    QSortFilterProxyModel::setSourceModel(model);
}

// Adjusts the ranks for changed, inserted and removed rows, so that a small change does not cost a
// full sort. Moves, layout changes and resets clear them in setSourceModel().
void ResourceFolderModel::ProxyModel::watchSortRanks(QAbstractItemModel *model)
{
    // Kept up to date before the proxy's own handlers place the rows by them.
    connect(model, &QAbstractItemModel::dataChanged, &m_sourceWatch, [this](const QModelIndex &topLeft,
                                                                            const QModelIndex &bottomRight,
                                                                            const QList<int> &roles) {
        // Only a logo or a look changed, or only other columns (the links counted between mods
        // once the parses end, over all rows): the order in the sorted column stands.
        static const QList<int> looks{Qt::DecorationRole, Qt::ToolTipRole, Qt::BackgroundRole, Qt::SizeHintRole};
        // An empty role list means that anything may have changed, so it must not count as a
        // change of looks; all_of over an empty list would be true.
        if (!roles.isEmpty() && std::all_of(roles.begin(), roles.end(), [](int role) { return looks.contains(role); }))
            return;
        const int column = m_sortRanks.column();
        if (column < topLeft.column() || column > bottomRight.column())
            return;
        // The comparator is made afresh for each change and reads the resources as they are now.
        m_sortRanks.rowsChanged(topLeft.row(), bottomRight.row(), sourceLess(m_sortRanks.column()));
    });
    connect(model, &QAbstractItemModel::rowsInserted, &m_sourceWatch, [this](const QModelIndex &, int first, int last) {
        m_sortRanks.rowsInserted(first, last, sourceLess(m_sortRanks.column()));
    });
    connect(model, &QAbstractItemModel::rowsRemoved, &m_sourceWatch,
            [this](const QModelIndex &, int first, int last) { m_sortRanks.rowsRemoved(first, last); });
    const auto drop = [this] { m_sortRanks.clear(); };
    // What breaks the resources' ties changed.
    connect(this, &QSortFilterProxyModel::sortRoleChanged, &m_sourceWatch, drop);
    connect(this, &QSortFilterProxyModel::sortCaseSensitivityChanged, &m_sourceWatch, drop);
    connect(this, &QSortFilterProxyModel::sortLocaleAwareChanged, &m_sourceWatch, drop);
}

void ResourceFolderModel::ProxyModel::forgetChangedRows(int first, int last, const QList<int> &roles)
{
    // A new logo changes no text a search looks at, and the logos of the rows brought into view
    // arrive while the user types: the rows hidden so far stay hidden. A change naming no roles
    // may be any, a parse's for one.
    if (!roles.isEmpty() && !roles.contains(filterRole()) && !roles.contains(Qt::DisplayRole))
        return;
    // Applied to the remembered texts as well as to the current one, or going back to an earlier
    // text would bring back a verdict on the row's old contents.
    const auto forget = [first, last](Verdicts &verdicts) {
        // The vector may be empty or end before the changed range, since it is sized only once a
        // row is judged; rows beyond its end have nothing to forget.
        for (int row = std::max(first, 0); row <= last && size_t(row) < verdicts.size(); ++row)
            verdicts[size_t(row)] = Verdict::Unjudged;
    };
    forget(m_verdicts);
    for (auto &earlier : m_earlierVerdicts)
        forget(earlier.second);
}

// Answers from the cache where it can and fills it otherwise, though the method is const. With a
// source that is not a ResourceFolderModel, or a row out of range, the row is let through.
bool ResourceFolderModel::ProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const auto *model = qobject_cast<const ResourceFolderModel *>(sourceModel());
    if (!model || sourceRow < 0 || sourceRow >= model->rowCount())
        return true;
    const Resource &resource = model->resourceAtRow(sourceRow);
    // Someone set a pattern directly on the proxy, so it is a real expression and not plain text.
    // The verdicts belong to m_textFilter and are neither read nor written here.
    if (filterRegularExpression() != m_textFilter)
        return resource.applyFilter(filterRegularExpression());
    const auto row = size_t(sourceRow);
    if (row < m_verdicts.size() && m_verdicts[row] != Verdict::Unjudged)
        return m_verdicts[row] == Verdict::Shown;
    // Plain text is found without running a pattern over each text of each row, and without
    // folding each row's texts again.
    const bool found = filterCaseSensitivity() == Qt::CaseInsensitive
                           ? resource.containsFoldedText(m_foldedFilter)
                           : resource.containsText(m_filterText, Qt::CaseSensitive);
    // After a clear the vector is empty, so the first row judged sizes it to the whole model. With
    // 300 rows, judging row 7 leaves one verdict and 299 Unjudged.
    if (m_verdicts.size() != size_t(model->rowCount()))
        m_verdicts.assign(size_t(model->rowCount()), Verdict::Unjudged);
    m_verdicts[row] = found ? Verdict::Shown : Verdict::Hidden;
    return found;
}

// Compares two ranks instead of two resources. The ranks are built at the first comparison in a
// column and reused for the rest of the sort. Indexes the ranks cannot describe, such as ones from
// different columns, are compared directly.
bool ResourceFolderModel::ProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QAbstractItemModel *model = sourceModel();
    if (!model || !left.isValid() || !right.isValid() || left.column() != right.column() || left.parent().isValid())
        return sourceLessThan(left, right);
    const int rows = model->rowCount();
    if (!m_sortRanks.holds(left.column(), rows))
        m_sortRanks.build(left.column(), rows, sourceLess(left.column()));
    return m_sortRanks.less(left.row(), right.row());
}

// The resource's own comparison decides, by the column's sort key or by name if the column has
// none. Ties go to the base class, which compares by sort role, case sensitivity and locale; that
// is why changing one of these clears the ranks.
bool ResourceFolderModel::ProxyModel::sourceLessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto *model = qobject_cast<const ResourceFolderModel *>(sourceModel());
    if (model && left.isValid() && right.isValid() && left.column() == right.column()) {
        const SortType key = model->columnSortKeys().value(left.column(), SortType::NAME);
        const int order = model->resourceAtRow(left.row()).compare(model->resourceAtRow(right.row()), key);
        if (order != 0)
            return order < 0;
    }
    return QSortFilterProxyModel::lessThan(left, right);
}

// Wraps sourceLessThan() for SortRanks, which works with row numbers. It must not call lessThan(),
// which builds the ranks through this very comparator. The model pointer is captured, so the
// result is for use while this source model is set.
SortRanks::Less ResourceFolderModel::ProxyModel::sourceLess(int column) const
{
    const QAbstractItemModel *model = sourceModel();
    return [this, model, column](int left, int right) {
        return sourceLessThan(model->index(left, column), model->index(right, column));
    };
}
