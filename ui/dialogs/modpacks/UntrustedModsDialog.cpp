/*
 * Builds a warning dialog that lists the given mods and lets the user accept in two steps. The
 * constructor has buildForm create the widgets first, because it then works on the list, the
 * checkbox and the OK button. A timer unlocks the checkbox, and the checkbox in turn unlocks OK;
 * Cancel works from the start. The answer reaches the caller as the dialog's result, Accepted or
 * Rejected.
 */
#include "ui/dialogs/modpacks/UntrustedModsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

UntrustedModsDialog::UntrustedModsDialog(const QStringList &mods, QWidget *parent,
                                         std::chrono::milliseconds confirmDelay)
    : QDialog(parent)
{
    buildForm();
    // File names come from the pack: plain rows, never markup.
    m_modList->addItems(mods);

    QPushButton *ok = m_buttonBox->button(QDialogButtonBox::Ok);
    ok->setEnabled(false);
    // clicked carries the new tick state, so taking the tick away disables OK again.
    connect(m_confirmCheckbox, &QCheckBox::clicked, ok, &QPushButton::setEnabled);
    m_confirmCheckbox->setEnabled(false);
    // The dialog is the timer's context object: if it is destroyed before the delay is over, the
    // lambda is not called and cannot touch a dead checkbox.
    QTimer::singleShot(confirmDelay, this, [this] { m_confirmCheckbox->setEnabled(true); });
}

void UntrustedModsDialog::buildForm()
{
    setObjectName(QStringLiteral("UntrustedModsDialog"));
    setWindowTitle(tr("Easy There!"));
    resize(635, 269);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    auto *labelAbove = new QLabel(this);
    labelAbove->setObjectName(QStringLiteral("labelAbove"));
    labelAbove->setTextFormat(Qt::RichText);
    labelAbove->setText(
        tr("The modpack you are installing includes mods which are not hosted on Modrinth or CurseForge:"));
    m_modList = new QListWidget(this);
    m_modList->setObjectName(QStringLiteral("modList"));
    auto *labelBelow = new QLabel(this);
    labelBelow->setObjectName(QStringLiteral("labelBelow"));
    labelBelow->setTextFormat(Qt::RichText);
    labelBelow->setWordWrap(true);
    // Both texts go in with one arg call, which replaces %1 and %2 together, so a percent marker
    // inside a translation is not filled in by mistake.
    labelBelow->setText(
        QStringLiteral("<p><b>%1</b></p><p>%2</p>")
            .arg(tr("Malicious mods are often distributed through links sent on platforms such as Discord."),
                 tr("We strongly recommend only importing modpacks from trusted sources.")));
    m_confirmCheckbox = new QCheckBox(tr("I trust this modpack and wish to proceed regardless"), this);
    m_confirmCheckbox->setObjectName(QStringLiteral("confirmCheckbox"));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));

    layout->addWidget(labelAbove);
    layout->addWidget(m_modList);
    layout->addWidget(labelBelow);
    layout->addWidget(m_confirmCheckbox);
    layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
