/*
 * Shows the icon list as a searchable grid and returns the key of the icon the user settles on,
 * with buttons to add and remove icons and open their folder. pick() runs the dialog and hands
 * back selectedIconKey, which selectionChanged() and activated() keep current. A proxy between
 * list and view filters by text and category, so rows of the list must be mapped before the view
 * can use them. Adding and removing act on the icon list at once; Cancel does not undo them.
 */
#include "ui/dialogs/instance/IconPickerDialog.h"

#include "core/files/FileSystem.h"
#include "ui/DesktopShell.h"
#include "ui/icons/IconList.h"
#include "ui/icons/IconUtils.h"

#include <QComboBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {

enum class IconCategory : quint8 { All = 0, Modern = 1, Legacy = 2, Modpacks = 3, Custom = 4 };

// The icon list narrowed by the picker's text filter and category.
class IconProxyModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Answers two roles itself: the tooltip is the shown name, and the fixed size hint gives each
    // cell the same 100 by 78 pixels. Other roles, such as the key under Qt::UserRole, come from
    // the list.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::ToolTipRole)
            return QSortFilterProxyModel::data(index, Qt::DisplayRole);
        if (role == Qt::SizeHintRole)
            return QSize(100, 78);
        return QSortFilterProxyModel::data(index, role);
    }

    void filterIconsByCategory(IconCategory category)
    {
        if (category == m_category)
            return;
        m_category = category;
        // The base class knows nothing of m_category; without this call the view would keep the
        // old rows.
        invalidateFilter();
    }

protected:
    // A row must pass the base class's text filter first, then the category. Built-in icons split
    // into Modern and Legacy, the others into Modpacks and Custom, so the four do not overlap. A
    // row without an entry shows under All only.
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override
    {
        if (!QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent))
            return false;
        if (m_category == IconCategory::All)
            return true;
        const auto *icons = static_cast<const IconList *>(sourceModel());
        const QString key = icons->index(sourceRow).data(Qt::UserRole).toString();
        const IconEntry *entry = icons->entry(key);
        if (!entry)
            return false;
        // A file of the user's under a built-in key makes the icon the user's.
        const bool builtIn = entry->type() == IconSource::BuiltIn;
        // An entry without a name is judged by its key. A built-in "grass_LEGACY" is Legacy, while
        // a user's "old_legacy" is Custom, since the suffix counts for built-in icons only.
        const QString name = entry->name().isEmpty() ? entry->key() : entry->name();
        switch (m_category) {
        case IconCategory::Modern:
            return builtIn && !name.endsWith(QLatin1String("_legacy"), Qt::CaseInsensitive);
        case IconCategory::Legacy:
            return builtIn && name.endsWith(QLatin1String("_legacy"), Qt::CaseInsensitive);
        case IconCategory::Modpacks:
            return !builtIn && isModpackIcon(name);
        case IconCategory::Custom:
            return !builtIn && !isModpackIcon(name);
        case IconCategory::All:
            break;
        }
        return true;
    }

private:
    static bool isModpackIcon(const QString &name)
    {
        for (const char *prefix : {"curseforge_", "modrinth_", "ftb_", "technic_", "atl_"}) {
            if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

    IconCategory m_category = IconCategory::All;
};

// Draws every icon at one size, whatever size the view asks for.
class DecorSizeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The option is const, so the size is set on a copy. An icon 48 pixels high leaves at most 30
    // of the cell's 78 for the name.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem sized = option;
        sized.decorationSize = QSize(48, 48);
        QStyledItemDelegate::paint(painter, sized, index);
    }
};

} // namespace

// The order matters: createForm() makes the view, and setModel() gives it the selection model that
// is connected below. Setting another model later would bring a new selection model without that
// connection.
IconPickerDialog::IconPickerDialog(IconList *icons, QWidget *parent) : QDialog(parent), m_icons(icons)
{
    createForm();
    setWindowModality(Qt::WindowModal);

    auto *proxy = new IconProxyModel(this);
    proxy->setSourceModel(m_icons);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_proxy = proxy;
    m_iconView->setModel(m_proxy);
    m_iconView->viewport()->setAcceptDrops(true);
    m_iconView->installEventFilter(this);
    m_iconView->setItemDelegate(new DecorSizeDelegate(m_iconView));

    // Buttons with ResetRole make the box emit neither accepted nor rejected, so they act without
    // closing the dialog.
    auto *add = m_buttonBox->addButton(tr("Add Icon"), QDialogButtonBox::ResetRole);
    m_removeButton = m_buttonBox->addButton(tr("Remove Icon"), QDialogButtonBox::ResetRole);
    auto *open = m_buttonBox->addButton(tr("Open Folder"), QDialogButtonBox::ResetRole);
    connect(add, &QPushButton::clicked, this, &IconPickerDialog::addNewIcon);
    connect(m_removeButton, &QPushButton::clicked, this, &IconPickerDialog::removeSelectedIcon);
    connect(open, &QPushButton::clicked, this, &IconPickerDialog::openFolder);
    connect(m_iconView, &QListView::doubleClicked, this, &IconPickerDialog::activated);
    connect(m_iconView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &IconPickerDialog::selectionChanged);
    connect(m_searchLine, &QLineEdit::textChanged, this, &IconPickerDialog::filterIcons);
    // The item's data names the category, not its index: the separator takes index 1, so "Modern"
    // sits at index 2 but carries 1.
    connect(m_contextCombo, &QComboBox::currentIndexChanged, this,
            [this](int index) { filterIconsByCategory(m_contextCombo->itemData(index).toInt()); });
    // An updated icon may now fall under another category or text match, so the proxy filters
    // again. The proxy as context ends the connection with it.
    connect(m_icons, &IconList::iconUpdated, m_proxy, [proxy] { proxy->invalidate(); });
}

IconPickerDialog::~IconPickerDialog() = default;

// The category box is filled before the constructor connects it, so making "All" current does not
// reach the proxy, which does not exist yet.
void IconPickerDialog::createForm()
{
    setObjectName(QStringLiteral("IconPickerDialog"));
    setWindowTitle(tr("Pick icon"));
    resize(676, 555);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto *top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("horizontalLayout"));
    m_contextCombo = new QComboBox(this);
    m_contextCombo->setObjectName(QStringLiteral("contextCombo"));
    m_contextCombo->setAccessibleName(tr("Icon category"));
    m_contextCombo->addItem(tr("All"), int(IconCategory::All));
    m_contextCombo->insertSeparator(1);
    m_contextCombo->addItem(tr("Modern"), int(IconCategory::Modern));
    m_contextCombo->addItem(tr("Legacy"), int(IconCategory::Legacy));
    m_contextCombo->addItem(tr("Modpacks"), int(IconCategory::Modpacks));
    m_contextCombo->addItem(tr("Custom"), int(IconCategory::Custom));
    top->addWidget(m_contextCombo);
    top->addStretch();
    m_searchLine = new QLineEdit(this);
    m_searchLine->setObjectName(QStringLiteral("searchLine"));
    m_searchLine->setPlaceholderText(tr("Search Icons..."));
    m_searchLine->setClearButtonEnabled(true);
    top->addWidget(m_searchLine);
    verticalLayout->addLayout(top);

    m_iconView = new QListView(this);
    m_iconView->setObjectName(QStringLiteral("iconView"));
    m_iconView->setViewMode(QListView::IconMode);
    m_iconView->setWordWrap(true);
    m_iconView->setSpacing(5);
    m_iconView->setResizeMode(QListView::Adjust);
    m_iconView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_iconView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_iconView->setDragDropMode(QAbstractItemView::DragDrop);
    m_iconView->setDropIndicatorShown(false);
    verticalLayout->addWidget(m_iconView);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    m_buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    verticalLayout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// No value means there is no icon list or the user cancelled; otherwise the result is the last key
// chosen.
std::optional<QString> IconPickerDialog::pick(IconList *icons, QWidget *parent, const QString &key)
{
    if (!icons)
        return std::nullopt;
    IconPickerDialog picker(icons, parent);
    if (picker.execSelecting(key) != QDialog::Accepted)
        return std::nullopt;
    return picker.selectedIconKey;
}

// The key is stored before the selection is tried, so one the list does not hold is returned
// unchanged if the user accepts without selecting another icon.
int IconPickerDialog::execSelecting(const QString &key)
{
    selectedIconKey = key;
    const int row = m_icons->indexOfKey(key);
    selectRow(row);
    // The persistent index follows its row if the model changes before the timer fires, and turns
    // invalid if the row goes, in which case delayed_scroll() does nothing.
    const QModelIndex shown = row < 0 ? QModelIndex() : m_proxy->mapFromSource(m_icons->index(row));
    // The view scrolls once it is shown and laid out.
    QTimer::singleShot(0, this, [this, shown = QPersistentModelIndex(shown)] { delayed_scroll(shown); });
    return exec();
}

void IconPickerDialog::selectRow(int sourceRow)
{
    if (sourceRow < 0)
        return;
    const QModelIndex index = m_proxy->mapFromSource(m_icons->index(sourceRow));
    m_iconView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void IconPickerDialog::delayed_scroll(const QModelIndex &index)
{
    if (index.isValid())
        m_iconView->scrollTo(index);
}

void IconPickerDialog::selectionChanged(const QItemSelection &selected, const QItemSelection &)
{
    // A change that only deselects keeps the last key, so OK still has an icon to return.
    if (selected.isEmpty())
        return;
    const QString key = selected.indexes().first().data(Qt::UserRole).toString();
    if (!key.isEmpty())
        selectedIconKey = key;
    m_removeButton->setEnabled(m_icons->isIconAvailable(selectedIconKey));
}

void IconPickerDialog::activated(const QModelIndex &index)
{
    selectedIconKey = index.data(Qt::UserRole).toString();
    accept();
}

void IconPickerDialog::addNewIcon()
{
    // For the suffixes "png" and "ico" this gives "Icons (*.png *.ico)": join() supplies the " *."
    // between them, the opening text the first "*.".
    const QString filter =
        tr("Icons %1")
            .arg(QStringLiteral("(*.") + Icons::imageSuffixes.join(QStringLiteral(" *.")) + QLatin1Char(')'));
    const QStringList files = QFileDialog::getOpenFileNames(this, tr("Select Icons"), QString(), filter);
    for (const QString &file : files) {
        // The list reports what it could not take; it picks up the new file from its folder.
        if (const auto imported = m_icons->importIconFile(file); !imported)
            qWarning().noquote() << imported.error();
    }
}

// Tries the trash first, so that a removed file can be brought back. deleteIconFile() is reached
// when the icon is not available, has no entry or could not be trashed.
void IconPickerDialog::removeSelectedIcon()
{
    if (m_icons->isIconAvailable(selectedIconKey)) {
        const IconEntry *entry = m_icons->entry(selectedIconKey);
        if (entry && FS::trashPath(entry->filePath()))
            return;
    }
    m_icons->deleteIconFile(selectedIconKey);
}

void IconPickerDialog::openFolder()
{
    const IconEntry *entry = m_icons->entry(selectedIconKey);
    // An available icon opens the folder that holds its own file; in other cases the icon list's
    // folder is opened.
    const QString folder = entry && m_icons->isIconAvailable(selectedIconKey)
                               ? QFileInfo(entry->filePath()).absolutePath()
                               : m_icons->folderPath();
    DesktopShell::openLocalPath(QFileInfo(folder), true);
}

void IconPickerDialog::filterIcons(const QString &text)
{
    // The text is matched literally anywhere in the name, so "*" has no special meaning. The
    // constructor's case setting still holds, and an empty text lets each row pass.
    m_proxy->setFilterFixedString(text);
}

void IconPickerDialog::filterIconsByCategory(int category)
{
    static_cast<IconProxyModel *>(m_proxy)->filterIconsByCategory(IconCategory(category));
}

// Handles two keys while the icon view has the focus: plus adds icons, Delete removes the selected
// one. Returning true keeps the view from also using the key, for instance to search by typed
// letters.
bool IconPickerDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_iconView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Plus) {
            addNewIcon();
            return true;
        }
        if (key == Qt::Key_Delete) {
            removeSelectedIcon();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
