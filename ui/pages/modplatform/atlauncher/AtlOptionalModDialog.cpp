/*
 * Builds the window in which the user checks a pack's optional mods and hands the work to the list
 * model, which holds the checks and the rules between mods. Select Recommended and Clear All go
 * straight to the model, Use Share Code first asks for a code in a prompt, and Install just
 * accepts the dialog. The choice is then read from the model through model(), so the dialog must
 * still exist when its caller does that.
 */
#include "ui/pages/modplatform/atlauncher/AtlOptionalModDialog.h"

#include "ui/pages/modplatform/atlauncher/AtlOptionalModListModel.h"
#include "ui/widgets/views/ModListView.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

AtlOptionalModDialog::AtlOptionalModDialog(QWidget *parent, const ATLauncher::PackVersion &version,
                                           const QList<ATLauncher::VersionMod> &mods)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AtlOptionalModDialog"));
    resize(550, 310);
    setWindowTitle(tr("Select Mods To Install"));
    auto *layout = new QGridLayout(this);
    m_treeView = new ModListView(this);
    m_treeView->setObjectName(QStringLiteral("treeView"));
    m_treeView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_treeView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Spans four columns, so that the four buttons in the row below get one column each.
    layout->addWidget(m_treeView, 0, 0, 1, 4);
    m_shareCodeButton = new QPushButton(tr("Use Share Code"), this);
    m_shareCodeButton->setObjectName(QStringLiteral("shareCodeButton"));
    m_selectRecommendedButton = new QPushButton(tr("Select Recommended"), this);
    m_selectRecommendedButton->setObjectName(QStringLiteral("selectRecommendedButton"));
    m_clearAllButton = new QPushButton(tr("Clear All"), this);
    m_clearAllButton->setObjectName(QStringLiteral("clearAllButton"));
    m_installButton = new QPushButton(tr("Install"), this);
    m_installButton->setObjectName(QStringLiteral("installButton"));
    m_installButton->setDefault(true);
    layout->addWidget(m_shareCodeButton, 1, 0);
    layout->addWidget(m_selectRecommendedButton, 1, 1);
    layout->addWidget(m_clearAllButton, 1, 2);
    layout->addWidget(m_installButton, 1, 3);

    // Made before the connections below, since two of them have the model as their receiver. The
    // dialog is passed as parent for ownership and also because the model casts its parent to a
    // widget to place its warning boxes.
    m_model = new AtlOptionalModListModel(this, version, mods);
    m_treeView->setModel(m_model);
    // A header has sections only once its view has a model, so the resize modes must follow
    // setModel.
    m_treeView->header()->setSectionResizeMode(AtlOptionalModListModel::NameColumn,
                                               QHeaderView::ResizeToContents);
    m_treeView->header()->setSectionResizeMode(AtlOptionalModListModel::DescriptionColumn,
                                               QHeaderView::Stretch);

    connect(m_shareCodeButton, &QPushButton::clicked, this, &AtlOptionalModDialog::askShareCode);
    connect(m_selectRecommendedButton, &QPushButton::clicked, m_model,
            &AtlOptionalModListModel::selectRecommended);
    connect(m_clearAllButton, &QPushButton::clicked, m_model, &AtlOptionalModListModel::clearAll);
    connect(m_installButton, &QPushButton::clicked, this, &QDialog::accept);
}

void AtlOptionalModDialog::askShareCode()
{
    if (m_prompt)
        return;
    // Answered through its signal: the dialog's own loop keeps running meanwhile.
    auto *prompt = new QInputDialog(this);
    prompt->setWindowTitle(tr("Select a share code"));
    prompt->setLabelText(tr("Share code:"));
    prompt->setTextEchoMode(QLineEdit::Normal);
    prompt->setTextValue(QString());
    // Deleting the closed prompt is what turns the QPointer m_prompt null again; a prompt that was
    // merely hidden would make the check above refuse later clicks.
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    connect(prompt, &QInputDialog::textValueSelected, this, &AtlOptionalModDialog::shareCodeEntered);
    m_prompt = prompt;
    prompt->open();
}

// Runs when the prompt was accepted, not when it was cancelled. An empty code gets a warning and
// starts no lookup; for another code the checks change later, when the model hears that it was
// found.
void AtlOptionalModDialog::shareCodeEntered(const QString &code)
{
    if (code.isEmpty()) {
        auto *box = new QMessageBox(QMessageBox::Warning, windowTitle(), tr("No share code specified!"),
                                    QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setObjectName(QStringLiteral("noShareCodeBox"));
        box->open();
        return;
    }
    m_model->useShareCode(code);
}
