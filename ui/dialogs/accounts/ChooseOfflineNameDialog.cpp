/*
 * Asks for an offline player name and enables OK only while the text is acceptable. Edits by the
 * user, a name set by the program and the check box all lead to updateAcceptAllowed(), the one
 * place that decides about the button. The validator acts twice: installed in the field it blocks
 * unfit keystrokes, and called directly it judges the finished text. Ticking the box takes it out
 * of the field and loosens the rule to "not empty".
 */
#include "ui/dialogs/accounts/ChooseOfflineNameDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

ChooseOfflineNameDialog::ChooseOfflineNameDialog(const QString &message, QWidget *parent) : QDialog(parent)
{
    buildForm();
    m_label->setText(message);
    // The field starts empty, which neither rule accepts.
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    m_buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));

    // The validator matches the whole text, so "$" cannot let a trailing line break through.
    m_validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[A-Za-z0-9_]{3,16}$")), this);
    m_usernameTextBox->setValidator(m_validator);

    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ChooseOfflineNameDialog::buildForm()
{
    setObjectName(QStringLiteral("ChooseOfflineNameDialog"));
    resize(400, 158);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_usernameTextBox = new QLineEdit(this);
    m_usernameTextBox->setObjectName(QStringLiteral("usernameTextBox"));
    m_allowInvalidUsernames = new QCheckBox(this);
    m_allowInvalidUsernames->setObjectName(QStringLiteral("allowInvalidUsernames"));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_label);
    layout->addWidget(m_usernameTextBox);
    layout->addWidget(m_allowInvalidUsernames);
    layout->addWidget(m_buttonBox);
    retranslateUi();
    // These connections are made before the constructor creates m_validator. That works because
    // nothing in between edits the text or ticks the box; an initial tick or name has to be set
    // after the validator exists.
    connect(m_usernameTextBox, &QLineEdit::textEdited, this, &ChooseOfflineNameDialog::on_usernameTextBox_textEdited);
    connect(m_allowInvalidUsernames, &QCheckBox::stateChanged, this,
            [this](int state) { on_allowInvalidUsernames_checkStateChanged(Qt::CheckState(state)); });
}

void ChooseOfflineNameDialog::retranslateUi()
{
    setWindowTitle(tr("Choose Offline Name"));
    m_usernameTextBox->setPlaceholderText(tr("Username"));
    m_allowInvalidUsernames->setText(tr("Allow invalid usernames"));
    m_allowInvalidUsernames->setToolTip(
        tr("A username is valid only if it is from 3 to 16 characters in length, uses English letters, numbers, and "
           "underscores. An invalid username may prevent joining servers and singleplayer worlds."));
}

void ChooseOfflineNameDialog::setUsername(const QString &name)
{
    m_usernameTextBox->setText(name);
    // setText() does not emit textEdited, so the button has to be updated by hand.
    updateAcceptAllowed(name);
}

QString ChooseOfflineNameDialog::username() const
{
    return m_usernameTextBox->text();
}

void ChooseOfflineNameDialog::on_usernameTextBox_textEdited(const QString &newText)
{
    updateAcceptAllowed(newText);
}

void ChooseOfflineNameDialog::on_allowInvalidUsernames_checkStateChanged(Qt::CheckState checkState)
{
    // Passing null only detaches the validator; the dialog still owns it and can put it back when
    // the box is cleared.
    m_usernameTextBox->setValidator(checkState == Qt::Checked ? nullptr : m_validator);
    // The text stays as it is when the rule changes, so it is judged again: "a b" is accepted
    // while the box is ticked, and clearing the box disables OK.
    updateAcceptAllowed(m_usernameTextBox->text());
}

void ChooseOfflineNameDialog::updateAcceptAllowed(const QString &text)
{
    bool acceptable = false;
    if (m_allowInvalidUsernames->isChecked()) {
        acceptable = !text.isEmpty();
    } else {
        // validate() takes its arguments by non-const reference and may change them, so it gets a
        // copy.
        QString copy = text;
        int position = 0;
        // "ab" is only Intermediate, since more typing could complete it, so it may stand in the
        // field but OK stays off; "abc" is Acceptable.
        acceptable = m_validator->validate(copy, position) == QValidator::Acceptable;
    }
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(acceptable);
}
