/*
 * Builds a modal chooser that shows the instances in a sorted, wrapping grid and records the id of
 * the picked one. The constructor creates the widgets first, then puts a proxy over the instance
 * list and connects the view's signals. Selecting an item stores its id in chosenInstanceId and
 * leaves the dialog open, while a double click stores the id and accepts at once. The caller reads
 * that field after the dialog has closed.
 */
#include "ui/dialogs/instance/ImportResourceDialog.h"

#include "minecraft/instances/InstanceList.h"
#include "ui/instanceview/InstanceProxyModel.h"
#include "ui/instanceview/ListViewDelegate.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

ImportResourceDialog::ImportResourceDialog(const QString &filePath, LocalResourceType type, InstanceList &instances,
                                           IconList *icons, QWidget *parent)
    : QDialog(parent)
{
    // Has to come first: the lines below use the view, labels and button box that it creates.
    buildForm();
    setWindowModality(Qt::WindowModal);

    // List mode by default runs top to bottom without wrapping; the flow and wrapping set below
    // turn it into rows that fill the width and continue downwards, so only vertical scrolling is
    // needed.
    m_instanceView->setViewMode(QListView::ListMode);
    m_instanceView->setFlow(QListView::LeftToRight);
    m_instanceView->setIconSize(QSize(48, 48));
    m_instanceView->setMovement(QListView::Static);
    m_instanceView->setResizeMode(QListView::Adjust);
    m_instanceView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_instanceView->setSpacing(5);
    m_instanceView->setWordWrap(true);
    m_instanceView->setWrapping(true);
    m_instanceView->setUniformItemSizes(false);
    m_instanceView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_instanceView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A view does not take ownership of its delegate, so the delegate is given the view as its
    // parent.
    m_instanceView->setItemDelegate(new ListViewDelegate(m_instanceView));

    m_proxyModel = new InstanceProxyModel(icons, this);
    m_proxyModel->setSourceModel(&instances);
    m_proxyModel->sort(0, Qt::AscendingOrder);
    m_instanceView->setModel(m_proxyModel);

    connect(m_instanceView, &QListView::doubleClicked, this, &ImportResourceDialog::activated);
    // Setting a model gives the view a new selection model, so this connection must come after
    // setModel; made earlier, it would not follow the selection in the instance list.
    connect(m_instanceView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ImportResourceDialog::selectionChanged);

    // A type without an entry falls back to the name for Unidentified. The name is translated in
    // the QObject context, not in this dialog's own, which is why tr() is not used.
    const QString typeName = QCoreApplication::translate(
        "QObject", LocalResourceUtils::typeNames.value(type, LocalResourceUtils::typeNames.value(
                                                                  LocalResourceType::Unidentified)));
    m_label->setText(tr("Choose the instance you would like to import this %1 to.").arg(typeName));
    m_filePathLabel->setText(tr("File: %1").arg(filePath));
    m_buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
}

ImportResourceDialog::~ImportResourceDialog() = default;

void ImportResourceDialog::buildForm()
{
    setObjectName(QStringLiteral("ImportResourceDialog"));
    resize(676, 555);
    setWindowTitle(tr("Choose instance to import to"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    // The file name comes from outside: shown as it is, never as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_filePathLabel = new QLabel(this);
    m_filePathLabel->setObjectName(QStringLiteral("label_file_path"));
    m_filePathLabel->setTextFormat(Qt::PlainText);
    m_instanceView = new QListView(this);
    m_instanceView->setObjectName(QStringLiteral("instanceView"));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_label);
    layout->addWidget(m_filePathLabel);
    layout->addWidget(m_instanceView);
    layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ImportResourceDialog::selectionChanged(const QItemSelection &selected, const QItemSelection &)
{
    // Clearing the selection reports nothing selected and leaves the previous choice in place. An
    // item without an id likewise does not overwrite it.
    if (selected.isEmpty())
        return;
    const QString id = selected.first().topLeft().data(InstanceList::InstanceKeyRole).toString();
    if (!id.isEmpty())
        chosenInstanceId = id;
}

void ImportResourceDialog::activated(const QModelIndex &index)
{
    // Takes the id from the clicked index itself, so the result does not depend on the selection
    // signal having arrived first.
    chosenInstanceId = index.data(InstanceList::InstanceKeyRole).toString();
    accept();
}
