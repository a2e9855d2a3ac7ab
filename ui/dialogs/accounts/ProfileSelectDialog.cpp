/*
 * Shows the accounts in a single-selection list and keeps the one chosen when the user confirms.
 * The list reads the account model through a proxy, and OK and a double click share one slot that
 * fetches the account from the selected row. The two default check boxes are only reported to the
 * caller, who acts on them.
 */
#include "ui/dialogs/accounts/ProfileSelectDialog.h"

#include "minecraft/auth/AccountList.h"
#include "ui/dialogs/HideCheckboxProxyModel.h"

#include <QCheckBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

ProfileSelectDialog::ProfileSelectDialog(const QString &message, int flags, AccountList *accounts, QWidget *parent)
    : QDialog(parent)
{
    buildForm();
    // Owned by the view, so it is destroyed with it; the account list itself is not owned here.
    auto *proxy = new HideCheckboxProxyModel(m_view);
    proxy->setSourceModel(accounts);
    m_view->setModel(proxy);

    // The caller's message replaces the text set by retranslateUi, and an empty one hides the
    // label.
    m_msgLabel->setVisible(!message.isEmpty());
    m_msgLabel->setText(message);
    // flags is a bit mask: 1 shows the first box, 2 the second, 3 both. A hidden box stays
    // unchecked, so its getter returns false.
    m_globalDefaultCheck->setVisible(flags & ShowGlobalDefault);
    m_instDefaultCheck->setVisible(flags & ShowInstanceDefault);
    qDebug() << "Account selection flags:" << flags;

    // Selects the first account so that OK works at once. It has to follow setModel, which gives
    // the view a new selection model; with no rows the index is invalid and nothing is selected.
    m_view->setCurrentIndex(m_view->model()->index(0, 0));
    connect(m_view, &QListView::doubleClicked, this, &ProfileSelectDialog::on_buttonBox_accepted);
}

void ProfileSelectDialog::buildForm()
{
    setObjectName(QStringLiteral("ProfileSelectDialog"));
    resize(465, 300);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_msgLabel = new QLabel(this);
    m_msgLabel->setObjectName(QStringLiteral("msgLabel"));
    m_msgLabel->setWordWrap(true);
    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("view"));
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *checks = new QHBoxLayout;
    checks->setObjectName(QStringLiteral("horizontalLayout"));
    m_globalDefaultCheck = new QCheckBox(this);
    m_globalDefaultCheck->setObjectName(QStringLiteral("globalDefaultCheck"));
    m_instDefaultCheck = new QCheckBox(this);
    m_instDefaultCheck->setObjectName(QStringLiteral("instDefaultCheck"));
    checks->addWidget(m_globalDefaultCheck);
    checks->addWidget(m_instDefaultCheck);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_msgLabel);
    layout->addWidget(m_view);
    layout->addLayout(checks);
    layout->addWidget(m_buttonBox);
    retranslateUi();
    // These connections are explicit although the slots have on_object_signal names. Adding
    // QMetaObject::connectSlotsByName would make each slot run twice per click.
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &ProfileSelectDialog::on_buttonBox_accepted);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &ProfileSelectDialog::on_buttonBox_rejected);
}

void ProfileSelectDialog::retranslateUi()
{
    setWindowTitle(tr("Select an Account"));
    m_msgLabel->setText(tr("Select a profile."));
    m_globalDefaultCheck->setText(tr("Use as default?"));
    m_instDefaultCheck->setText(tr("Use as default for this instance only?"));
    m_buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
}

bool ProfileSelectDialog::useAsGlobalDefault() const
{
    return m_globalDefaultCheck->isChecked();
}

bool ProfileSelectDialog::useAsInstanceDefault() const
{
    return m_instDefaultCheck->isChecked();
}

// Confirms even when nothing is selected, leaving m_selected null, so callers must test the
// account as well as the dialog result.
void ProfileSelectDialog::on_buttonBox_accepted()
{
    const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
    if (!selected.isEmpty())
        m_selected = selected.first().data(AccountList::AccountObjectRole).value<MinecraftAccount::Ptr>();
    accept();
}

void ProfileSelectDialog::on_buttonBox_rejected()
{
    reject();
}
