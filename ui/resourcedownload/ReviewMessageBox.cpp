/*
 * Builds a modal dialog around a two-column tree and reports which resource rows were left
 * unticked. The constructor creates the widgets and then sets their texts; addResourceEntry makes
 * one row and hangs its detail lines below it through the smaller helpers. A row that other
 * resources require is also kept in m_dependencyRows, so that one button can tick or untick those
 * rows together. Texts, check states and the data under the item roles sit in column 0.
 */
#include "ui/resourcedownload/ReviewMessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSizeGrip>
#include <QTreeWidget>

ReviewMessageBox::ReviewMessageBox(QWidget *parent) : QDialog(parent)
{
    // Comes first because retranslate and the connections below use the widgets it creates.
    buildForm();
    retranslate();
    // Ties on_toggleDepsButton_clicked to the child whose object name is "toggleDepsButton";
    // renaming the slot or that object alone would leave the button dead.
    QMetaObject::connectSlotsByName(this);
    // Stays hidden until addRequiredBy registers the first dependency row.
    m_toggleDepsButton->hide();

    QHeaderView *header = m_tree->header();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // Off, or the last column would be stretched instead of keeping the width of its contents.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_root->setExpanded(true);

    connect(m_tree, &QTreeWidget::itemCollapsed, this, &ReviewMessageBox::rootCollapsed);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *copy = new QShortcut(QKeySequence::Copy, m_tree);
    // With the window context the copy keys work wherever the focus is in the dialog, not just in
    // the tree.
    copy->setContext(Qt::WindowShortcut);
    connect(copy, &QShortcut::activated, this, &ReviewMessageBox::copyCurrent);
}

ReviewMessageBox::~ReviewMessageBox() = default;

void ReviewMessageBox::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ReviewMessageBox"));
    resize(500, 350);
    setSizeGripEnabled(true);
    setModal(true);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_explainLabel = new QLabel(this);
    m_explainLabel->setObjectName(QStringLiteral("explainLabel"));
    grid->addWidget(m_explainLabel, 1, 0);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("modTreeWidget"));
    m_tree->setColumnCount(2);
    m_tree->setHeaderHidden(true);
    m_tree->setAlternatingRowColors(true);
    // Rows cannot be selected, but the tree still has a current item, which is what copyCurrent
    // reads.
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    grid->addWidget(m_tree, 2, 0);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    m_toggleDepsButton = new QPushButton(this);
    m_toggleDepsButton->setObjectName(QStringLiteral("toggleDepsButton"));
    m_onlyCheckedLabel = new QLabel(this);
    m_onlyCheckedLabel->setObjectName(QStringLiteral("onlyCheckedLabel"));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttons->addWidget(m_toggleDepsButton);
    buttons->addWidget(m_onlyCheckedLabel);
    buttons->addWidget(m_buttonBox);
    grid->addLayout(buttons, 5, 0, 2, 1);

    m_root = new QTreeWidgetItem(m_tree);
    // With auto-tristate the root's box shows as partly ticked when its rows differ, and ticking
    // or unticking the root passes that state to its rows.
    m_root->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsAutoTristate);
    m_root->setCheckState(0, Qt::Checked);
}

void ReviewMessageBox::retranslate()
{
    // Runs again on a language change, so it only sets texts that need neither the noun nor the
    // rows.
    m_root->setText(0, tr("Resources"));
    m_toggleDepsButton->setText(tr("Toggle Dependencies"));
    m_buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
}

void ReviewMessageBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void ReviewMessageBox::setResourceKind(const QString &noun)
{
    setWindowTitle(tr("Confirm %1 selection").arg(noun));
    m_explainLabel->setText(tr("You're about to download the following %1:").arg(noun));
    m_onlyCheckedLabel->setText(tr("Only %1 with a check will be downloaded!").arg(noun));
}

QTreeWidgetItem *ReviewMessageBox::addResourceRow(const QString &name, bool enabled, const QString &key)
{
    // Constructing with the root as parent appends the row, so row order is call order, and the
    // tree owns it.
    auto *row = new QTreeWidgetItem(m_root);
    row->setText(0, name);
    // The fallback leaves no named row without a key: name "Foo" with an empty key is stored, and
    // later reported, as "Foo".
    row->setData(0, KeyRole, key.isEmpty() ? name : key);
    row->setCheckState(0, enabled ? Qt::Checked : Qt::Unchecked);
    if (!enabled)
        row->setToolTip(0, tr("Mod was disabled as it may be already installed."));
    row->setExpanded(true);
    return row;
}

QTreeWidgetItem *ReviewMessageBox::addDetailLine(QTreeWidgetItem *row, const QString &label, const QString &value)
{
    auto *line = new QTreeWidgetItem(row);
    // The label needs a %1 for the value: "Filename: %1" with "a.jar" shows "Filename: a.jar"
    // while the line below keeps "a.jar".
    line->setText(0, label.arg(value));
    line->setData(0, Qt::UserRole, value);
    return line;
}

void ReviewMessageBox::addRequiredBy(QTreeWidgetItem *row, const QStringList &names)
{
    if (names.isEmpty())
        return;
    if (names.size() == 1) {
        addDetailLine(row, tr("Required by: %1"), names.first());
    } else {
        // These lines get no data under Qt::UserRole, so copying one takes its visible text.
        auto *line = new QTreeWidgetItem(row);
        line->setText(0, tr("Required by:"));
        for (const QString &name : names)
            new QTreeWidgetItem(line, QStringList{name});
    }
    m_toggleDepsButton->show();
    // The bare pointer stays good because rows live as long as the tree.
    m_dependencyRows.append(row);
}

void ReviewMessageBox::addResourceEntry(const ReviewEntry &entry)
{
    QTreeWidgetItem *row = addResourceRow(entry.name, entry.enabled, entry.key);
    addDetailLine(row, tr("Filename: %1"), entry.filename);
    addDetailLine(row, tr("Provider: %1"), entry.provider);
    addRequiredBy(row, entry.requiredBy);
    addDetailLine(row, tr("Version Type: %1"), entry.versionType);
    // The lines are there now: expanding an item without children shows nothing.
    row->setExpanded(true);
}

QStringList ReviewMessageBox::unchecked(int role) const
{
    QStringList result;
    // Looks at the direct children of the root only; detail lines have no check box.
    for (int i = 0; i < m_root->childCount(); ++i) {
        const QTreeWidgetItem *row = m_root->child(i);
        if (row->checkState(0) == Qt::Unchecked)
            result.append(row->data(0, role).toString());
    }
    return result;
}

QStringList ReviewMessageBox::uncheckedResourceNames() const
{
    return unchecked(Qt::DisplayRole);
}

QStringList ReviewMessageBox::uncheckedResourceKeys() const
{
    return unchecked(KeyRole);
}

void ReviewMessageBox::on_toggleDepsButton_clicked()
{
    // The flag decides, not the rows' present state, so a click overrides whatever the user ticked
    // by hand on a dependency row.
    m_dependenciesTicked = !m_dependenciesTicked;
    for (QTreeWidgetItem *row : std::as_const(m_dependencyRows))
        row->setCheckState(0, m_dependenciesTicked ? Qt::Checked : Qt::Unchecked);
}

// Collapsing the root switches between all resource rows collapsed and all expanded; the root
// itself stays open, or the rows could not be seen at all.
void ReviewMessageBox::rootCollapsed(QTreeWidgetItem *item)
{
    // Rows closed by the last loop emit the same signal; this check ends those nested calls.
    if (item != m_root)
        return;
    m_root->setExpanded(true);
    // With three rows and one open, all three close; at the next collapse none is open, so all
    // three open.
    bool anyExpanded = false;
    for (int i = 0; i < m_root->childCount(); ++i)
        anyExpanded = anyExpanded || m_root->child(i)->isExpanded();
    for (int i = 0; i < m_root->childCount(); ++i)
        m_root->child(i)->setExpanded(!anyExpanded);
}

void ReviewMessageBox::copyCurrent() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    if (!item)
        return;
    const int column = qMax(0, m_tree->currentColumn());
    // A resource row has no data under this role, since its key is under KeyRole, so its text is
    // copied instead.
    const QVariant value = item->data(column, Qt::UserRole);
    QApplication::clipboard()->setText(value.isValid() ? value.toString() : item->text(column));
}
