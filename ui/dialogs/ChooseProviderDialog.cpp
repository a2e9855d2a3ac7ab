/*
 * Asks for a provider and stores the answer in m_providers, which choice() hands out after the
 * dialog has closed. The radio buttons carry the provider's enum value as their group id, and
 * takeSelection() casts the checked id back. The confirm slots record the selection and accept;
 * the skip slots reject and leave the provider and tryOthers at their defaults.
 */
#include "ui/dialogs/ChooseProviderDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

ChooseProviderDialog::ChooseProviderDialog(QWidget *parent) : QDialog(parent)
{
    // Has to come first: addProviders() fills the form layout made here, and the connections below
    // need the buttons. The button group must likewise exist before addProviders().
    buildForm();
    m_providersGroup = new QButtonGroup(this);
    addProviders();
    connect(m_skipOneButton, &QPushButton::clicked, this, &ChooseProviderDialog::skipOne);
    connect(m_skipAllButton, &QPushButton::clicked, this, &ChooseProviderDialog::skipAll);
    connect(m_confirmAllButton, &QPushButton::clicked, this, &ChooseProviderDialog::confirmAll);
    connect(m_confirmOneButton, &QPushButton::clicked, this, &ChooseProviderDialog::confirmOne);
}

void ChooseProviderDialog::buildForm()
{
    setObjectName(QStringLiteral("ChooseProviderDialog"));
    resize(453, 197);
    setWindowTitle(tr("Choose a mod provider"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_explanationLabel = new QLabel(this);
    m_explanationLabel->setObjectName(QStringLiteral("explanationLabel"));
    m_explanationLabel->setAlignment(Qt::AlignJustify | Qt::AlignTop);
    m_explanationLabel->setWordWrap(true);
    m_explanationLabel->setIndent(-1);
    // The caller names the resource by its file name, which may hold anything.
    m_explanationLabel->setTextFormat(Qt::PlainText);
    // Made without a parent, as addLayout() below gives it to the grid.
    m_providersLayout = new QFormLayout();
    m_providersLayout->setObjectName(QStringLiteral("providersLayout"));
    m_providersLayout->setLabelAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_providersLayout->setFormAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_tryOthersCheckbox =
        new QCheckBox(tr("Try to automatically use other providers if the chosen one fails"), this);
    m_tryOthersCheckbox->setObjectName(QStringLiteral("tryOthersCheckbox"));
    m_tryOthersCheckbox->setChecked(true);
    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("buttonsLayout"));
    m_skipOneButton = new QPushButton(tr("Skip this mod"), this);
    m_skipOneButton->setObjectName(QStringLiteral("skipOneButton"));
    m_skipAllButton = new QPushButton(tr("Skip all"), this);
    m_skipAllButton->setObjectName(QStringLiteral("skipAllButton"));
    m_confirmAllButton = new QPushButton(tr("Confirm for all"), this);
    m_confirmAllButton->setObjectName(QStringLiteral("confirmAllButton"));
    m_confirmOneButton = new QPushButton(tr("Confirm"), this);
    m_confirmOneButton->setObjectName(QStringLiteral("confirmOneButton"));
    // Enter confirms for this resource only, not for all.
    m_confirmOneButton->setDefault(true);
    for (QPushButton *button : {m_skipOneButton, m_skipAllButton, m_confirmAllButton, m_confirmOneButton})
        buttons->addWidget(button);
    grid->addWidget(m_explanationLabel, 0, 0, 1, 2);
    grid->addLayout(m_providersLayout, 1, 0, 1, 2);
    grid->addWidget(m_tryOthersCheckbox, 3, 0);
    grid->addLayout(buttons, 4, 0, 1, 2);
}

void ChooseProviderDialog::addProviders()
{
    const QList<std::pair<ModPlatform::ResourceProvider, QString>> providers{
        {ModPlatform::ResourceProvider::MODRINTH, QStringLiteral("Modrinth")},
        {ModPlatform::ResourceProvider::FLAME, QStringLiteral("CurseForge")}};
    for (const auto &[provider, name] : providers) {
        auto *button = new QRadioButton(name, this);
        // The id must survive the round trip through takeSelection(). A provider whose value is -1
        // would not, as QButtonGroup takes -1 as a request to assign an id itself.
        m_providersGroup->addButton(button, int(provider));
        m_providersLayout->addRow(button);
    }
    // One button is checked from the start, and an exclusive group doesn't let the user uncheck
    // it, so checkedId() has a provider to return.
    m_providersGroup->button(int(ModPlatform::ResourceProvider::MODRINTH))->click();
}

void ChooseProviderDialog::setExplanation(const QString &explanation)
{
    m_explanationLabel->setText(explanation);
}

void ChooseProviderDialog::showEvent(QShowEvent *event)
{
    // The form's first size holds the explanation in two lines at the default font; a larger
    // font or a longer name wraps it into more, and the choices below it must not be squeezed.
    const int width = std::max(this->width(), minimumSizeHint().width());
    // The width is settled first because the wrapped height depends on it. The form only grows: at
    // a height of 197, a needed height of 240 gives 240, while 150, or -1 for a layout without
    // such a height, keeps 197.
    resize(width, std::max(height(), heightForWidth(width)));
    QDialog::showEvent(event);
}

void ChooseProviderDialog::takeSelection()
{
    m_providers.chosenProvider = ModPlatform::ResourceProvider(m_providersGroup->checkedId());
    m_providers.tryOthers = m_tryOthersCheckbox->isChecked();
}

void ChooseProviderDialog::skipOne()
{
    // Leaves m_providers untouched: a rejected dialog with skipAll false means this resource
    // alone. Escape ends the same way.
    reject();
}

void ChooseProviderDialog::skipAll()
{
    // Set before reject(), so the flag is in place when anything reacts to the dialog closing.
    m_providers.skipAll = true;
    reject();
}

void ChooseProviderDialog::confirmOne()
{
    takeSelection();
    accept();
}

void ChooseProviderDialog::confirmAll()
{
    takeSelection();
    m_providers.confirmAll = true;
    accept();
}
