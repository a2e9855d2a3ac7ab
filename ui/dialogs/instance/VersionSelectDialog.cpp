/*
 * Wraps a version list widget in a window-modal dialog with refresh, OK and Cancel buttons. The
 * setters pass their values on to the widget, except the resize column, which is held until
 * openWithList applies it. Opening shows the window first and then attaches the list and starts
 * its load, so the dialog is already on screen while the load runs. The choice stays in the
 * widget, and selectedVersion reads it from there.
 */
#include "ui/dialogs/instance/VersionSelectDialog.h"

#include "ui/widgets/versions/VersionListView.h"
#include "ui/widgets/versions/VersionSelectWidget.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

VersionSelectDialog::VersionSelectDialog(BaseVersionList *list, const QString &title, QWidget *parent,
                                         bool cancelable)
    : QDialog(parent), m_versionsWidget(new VersionSelectWidget(this)), m_refreshButton(new QPushButton(this)),
      m_buttonBox(new QDialogButtonBox(this)), m_list(list)
{
    setObjectName(QStringLiteral("VersionSelectDialog"));
    resize(400, 347);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title);

    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->addWidget(m_versionsWidget);
    // Created without a parent: addLayout below makes it a child of the vertical layout, which
    // then owns it.
    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    m_refreshButton->setText(tr("&Refresh"));
    m_refreshButton->setToolTip(tr("Reloads the version list."));
    horizontalLayout->addWidget(m_refreshButton);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_buttonBox->setOrientation(Qt::Horizontal);
    m_buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    m_buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    m_buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(cancelable);
    horizontalLayout->addWidget(m_buttonBox);
    verticalLayout->addLayout(horizontalLayout);

    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click on an entry ends the dialog just as OK does.
    connect(m_versionsWidget->listView(), &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    connect(m_refreshButton, &QPushButton::clicked, this, &VersionSelectDialog::on_refreshButton_clicked);
}

// openWithList returns at once with the window shown; QDialog::exec then blocks in its own event
// loop until accept or reject supplies the result code.
int VersionSelectDialog::exec()
{
    openWithList();
    return QDialog::exec();
}

void VersionSelectDialog::openWithList()
{
    open();
    // Attaching without a forced load still loads a list that is not ready, so the reload
    // below finds the running load and only waits for it.
    m_versionsWidget->attachVersionList(m_list);
    m_versionsWidget->reloadList(false);
    m_versionsWidget->searchBox()->setFocus();
    // -1 means no column was chosen. The column is read only here, so setResizeOn has to be called
    // before the dialog opens to affect that opening.
    if (m_resizeOnColumn != -1)
        m_versionsWidget->setResizeColumn(m_resizeOnColumn);
}

// Asks the widget at the time of the call and ignores how the dialog ended, so a caller has to
// check the result code to tell a choice from a cancelled dialog.
BaseVersion::Ptr VersionSelectDialog::selectedVersion() const
{
    return m_versionsWidget->currentVersion();
}

void VersionSelectDialog::setCurrentVersion(const QString &version)
{
    m_currentVersion = version;
    m_versionsWidget->setPreferredVersion(version);
}

void VersionSelectDialog::setEmptyString(const QString &text)
{
    m_versionsWidget->setEmptyText(text);
}

void VersionSelectDialog::setEmptyErrorString(const QString &text)
{
    m_versionsWidget->setLoadErrorText(text);
}

void VersionSelectDialog::setExactFilter(const QString &text)
{
    m_versionsWidget->filterByEquality(text);
}

void VersionSelectDialog::setExactIfPresentFilter(const QString &text)
{
    m_versionsWidget->filterByValueOrEmpty(text);
}

void VersionSelectDialog::setResizeOn(int column)
{
    m_resizeOnColumn = column;
}

void VersionSelectDialog::on_refreshButton_clicked()
{
    // Passing true forces a new load, where the opening passes false.
    m_versionsWidget->reloadList(true);
}
