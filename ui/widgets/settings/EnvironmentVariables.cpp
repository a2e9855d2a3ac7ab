/*
 * Edits environment variables as name and value rows in a sorted list below an override switch.
 * setVariables fills the rows from a map and variables() builds a new map from them, so during
 * editing the list is the only store. Blank and repeated names are tolerated while the user types
 * and are resolved when the map is read back.
 */
#include "ui/widgets/settings/EnvironmentVariables.h"

#include "ui/widgets/WrappingCheckBox.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The row has no owner until the caller adds it to a tree, which then takes it over. Tree items
// are not editable by default, and the flag covers the whole item, so both columns become
// editable.
QTreeWidgetItem *environmentVariablesRow(const QString &name, const QString &value)
{
    auto *item = new QTreeWidgetItem(QStringList{name, value});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

} // namespace

EnvironmentVariables::EnvironmentVariables(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EnvironmentVariables"));
    resize(565, 410);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    m_overrideCheckBox = new WrappingCheckBox(this);
    m_overrideCheckBox->setObjectName(QStringLiteral("overrideCheckBox"));
    m_overrideCheckBox->setChecked(true);
    layout->addWidget(m_overrideCheckBox);

    m_settingsWidget = new QWidget(this);
    m_settingsWidget->setObjectName(QStringLiteral("settingsWidget"));
    layout->addWidget(m_settingsWidget);
    auto *inner = new QVBoxLayout(m_settingsWidget);
    inner->setObjectName(QStringLiteral("verticalLayout_2"));
    inner->setContentsMargins(0, 0, 0, 0);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("buttons"));
    inner->addLayout(buttons);
    const auto addButton = [this, buttons](const QString &name) {
        auto *button = new QPushButton(m_settingsWidget);
        button->setObjectName(name);
        buttons->addWidget(button);
        return button;
    };
    m_add = addButton(QStringLiteral("add"));
    m_remove = addButton(QStringLiteral("remove"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_clear = addButton(QStringLiteral("clear"));

    m_list = new QTreeWidget(m_settingsWidget);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setAnimated(true);
    m_list->setExpandsOnDoubleClick(false);
    m_list->setColumnCount(2);
    inner->addWidget(m_list);

    // Lets eventFilter see the list's key presses before the list handles them.
    m_list->installEventFilter(this);
    // Sorts by name. Once sorting is on, a row moves when it is added or renamed, so row numbers
    // must not be kept across edits.
    m_list->sortByColumn(0, Qt::AscendingOrder);
    m_list->setSortingEnabled(true);
    m_list->header()->resizeSection(0, 200);

    connect(m_add, &QPushButton::clicked, this, &EnvironmentVariables::addRow);
    connect(m_remove, &QPushButton::clicked, this, &EnvironmentVariables::removeSelectedRows);
    connect(m_clear, &QPushButton::clicked, m_list, &QTreeWidget::clear);
    // Covers the buttons as well as the list, since they all live in m_settingsWidget.
    connect(m_overrideCheckBox, &QCheckBox::toggled, m_settingsWidget, &QWidget::setEnabled);
    retranslateUi();
}

void EnvironmentVariables::retranslateUi()
{
    setWindowTitle(tr("Form"));
    m_overrideCheckBox->setText(tr("Override &Global Settings"));
    m_add->setText(tr("&Add"));
    m_remove->setText(tr("&Remove"));
    m_clear->setText(tr("&Clear"));
    m_list->setHeaderLabels({tr("Name"), tr("Value")});
}

void EnvironmentVariables::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

// Adds a placeholder pair and opens its name for editing. The new row lands at its sorted place
// rather than at the end, so it is followed by its item pointer and not by a row number.
void EnvironmentVariables::addRow()
{
    auto *item = environmentVariablesRow(QStringLiteral("ENV_VAR"), QStringLiteral("value"));
    m_list->addTopLevelItem(item);
    // Drops the earlier selection, so a following Remove acts on the new row alone.
    m_list->selectionModel()->select(m_list->indexFromItem(item),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->editItem(item, 0);
}

void EnvironmentVariables::removeSelectedRows()
{
    // Deleting a tree item also takes it out of its tree, so no separate removal is needed.
    // selectedItems() returns its own list, which the deletions do not disturb; if it is empty,
    // nothing happens.
    qDeleteAll(m_list->selectedItems());
}

// Discards the rows shown before. Values are turned into text, so a number 5 comes back from
// variables() as the string "5". At the global level the switch is hidden and ticked, which keeps
// the list enabled and makes isOverridden() true.
void EnvironmentVariables::setVariables(bool instanceLevel, bool overridden, const QMap<QString, QVariant> &variables)
{
    m_overrideCheckBox->setVisible(instanceLevel);
    m_overrideCheckBox->setChecked(instanceLevel ? overridden : true);
    m_list->clear();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        m_list->addTopLevelItem(environmentVariablesRow(it.key(), it.value().toString()));
}

bool EnvironmentVariables::isOverridden() const
{
    return m_overrideCheckBox->isChecked();
}

// Reads the rows in display order and leaves the list itself unchanged.
QMap<QString, QVariant> EnvironmentVariables::variables() const
{
    QMap<QString, QVariant> result;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = m_list->topLevelItem(row);
        const QString name = item->text(0).trimmed();
        // A variable without a name cannot be set; passing it on would break the launch.
        if (name.isEmpty())
            continue;
        // A later row replaces an earlier one with the same trimmed name: rows FOO=1 and then "
        // FOO"=2 would give FOO=2. An empty value is kept.
        result.insert(name, item->text(1).trimmed());
    }
    return result;
}

bool EnvironmentVariables::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested before the cast, which is valid for key events only.
    if (watched == m_list && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        removeSelectedRows();
        // Marks the key as handled so the list does not process it too; all other events go on as
        // usual.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
