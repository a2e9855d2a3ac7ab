/*
 * Shows a list of names with check boxes and returns the checked ones. The constructor builds the
 * form and then fills m_list; from there on the check states in the list items are the only record
 * of the choice, changed by the user, by activating a row or by the two buttons, and read by
 * selectedOptionalMods.
 */
#include "ui/dialogs/modpacks/OptionalModDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

OptionalModDialog::OptionalModDialog(QWidget *parent, const QStringList &mods) : QDialog(parent)
{
    // Must run first: it creates m_list, which the rows below are added to.
    buildForm();
    for (const QString &name : mods) {
        // Passing the list as parent appends the item and gives the list ownership, so rows keep
        // the order of mods.
        auto *item = new QListWidgetItem(name, m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Sets the state explicitly because Qt draws no check box for an item that has no check
        // state, even if it is checkable.
        item->setCheckState(Qt::Unchecked);
        // The shown text may be changed by translation or elision; the caller gets its own name back.
        item->setData(Qt::UserRole, name);
    }
    // Activating a row, by a double click or Enter on many platforms, toggles its box, so the user
    // need not hit the box itself.
    connect(m_list, &QListWidget::itemActivated, this, [](QListWidgetItem *item) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
}

// Reads the rows as they stand, whether the dialog was accepted or cancelled; the caller has to
// check the result. If a name was given twice and both rows are checked, it appears twice.
QStringList OptionalModDialog::selectedOptionalMods() const
{
    QStringList selected;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem *item = m_list->item(row);
        if (item->checkState() == Qt::Checked)
            selected.append(item->data(Qt::UserRole).toString());
    }
    return selected;
}

void OptionalModDialog::setAllChecked(bool checked)
{
    // Overwrites each row's state, so individual choices made before are lost.
    for (int row = 0; row < m_list->count(); ++row)
        m_list->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void OptionalModDialog::buildForm()
{
    setObjectName(QStringLiteral("OptionalModDialog"));
    setWindowTitle(tr("Select Optional Mods"));
    resize(550, 310);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto *column = new QVBoxLayout();
    column->setObjectName(QStringLiteral("verticalLayout"));
    // The grid has this single cell, which holds the list, the button row and the button box from
    // top to bottom.
    grid->addLayout(column, 0, 0);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setAlternatingRowColors(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setDefaultDropAction(Qt::IgnoreAction);
    column->addWidget(m_list);

    auto *row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    auto *selectAll = new QPushButton(tr("Select All"), this);
    selectAll->setObjectName(QStringLiteral("selectAllButton"));
    auto *clearAll = new QPushButton(tr("Deselect All"), this);
    clearAll->setObjectName(QStringLiteral("clearAllButton"));
    auto *label = new QLabel(tr("Unchecked mods will be disabled."), this);
    label->setObjectName(QStringLiteral("label"));
    row->addWidget(selectAll);
    row->addWidget(clearAll);
    // The stretch takes up the spare width, keeping the two buttons at one end and the label at
    // the other.
    row->addStretch();
    row->addWidget(label);
    column->addLayout(row);

    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    column->addWidget(buttonBox);

    connect(selectAll, &QPushButton::clicked, this, [this] { setAllChecked(true); });
    connect(clearAll, &QPushButton::clicked, this, [this] { setAllChecked(false); });
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
