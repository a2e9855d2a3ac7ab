#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;

// Asks for the player name of an offline launch. OK takes a name the game accepts (3 to 16
// letters, digits or underscores); with "Allow invalid usernames" checked, any name that is not
// empty.
class ChooseOfflineNameDialog : public QDialog {
    Q_OBJECT

public:
    explicit ChooseOfflineNameDialog(const QString &message, QWidget *parent = nullptr);

    void setUsername(const QString &name);
    QString getUsername() const;
    bool canAccept() const;

private:
    void updateAcceptAllowed();

    QLineEdit *m_usernameTextBox = nullptr;
    QCheckBox *m_allowInvalidUsernames = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
