/*
 * Keeps the OK button in step with what was entered. Each edit of the name and each toggle of the
 * check box runs updateAcceptAllowed(), which asks canAccept() and enables or disables OK. The
 * widgets hold the only state, so getUsername() returns the text exactly as typed.
 */
#include "ui/dialogs/ChooseOfflineNameDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

ChooseOfflineNameDialog::ChooseOfflineNameDialog(const QString &message, QWidget *parent) : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(message, this);
    label->setWordWrap(true);
    m_usernameTextBox = new QLineEdit(this);
    m_usernameTextBox->setObjectName(QStringLiteral("usernameTextBox"));
    m_allowInvalidUsernames = new QCheckBox(tr("Allow invalid usernames"), this);
    m_allowInvalidUsernames->setObjectName(QStringLiteral("allowInvalidUsernames"));
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(label);
    layout->addWidget(m_usernameTextBox);
    layout->addWidget(m_allowInvalidUsernames);
    layout->addWidget(m_buttons);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_usernameTextBox, &QLineEdit::textChanged, this, &ChooseOfflineNameDialog::updateAcceptAllowed);
    connect(m_allowInvalidUsernames, &QCheckBox::toggled, this, &ChooseOfflineNameDialog::updateAcceptAllowed);
    // Neither signal has fired yet, so this call is what disables OK for the empty box.
    updateAcceptAllowed();
}

void ChooseOfflineNameDialog::setUsername(const QString &name)
{
    m_usernameTextBox->setText(name);
    updateAcceptAllowed();
}

QString ChooseOfflineNameDialog::getUsername() const
{
    return m_usernameTextBox->text();
}

bool ChooseOfflineNameDialog::canAccept() const
{
    const QString name = m_usernameTextBox->text();
    // Only emptiness is tested here, so a single space passes.
    if (m_allowInvalidUsernames->isChecked())
        return !name.isEmpty();
    // Anchored as a whole: "$" alone would let a name end in a line break.
    static const QRegularExpression valid(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_]{3,16}")));
    // "Player_1" matches; "ab" is too short and "a-b" has a character outside the set.
    return valid.match(name).hasMatch();
}

void ChooseOfflineNameDialog::updateAcceptAllowed()
{
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(canAccept());
}
