#pragma once

#include <QDialog>
#include <QString>

class AccountList;
class BaseInstance;
class IconList;
class MainWindowDialogs;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class WorldList;

// What the shortcut dialog works with; none of it is owned.
struct ShortcutDialogServices {
    IconList *icons = nullptr;
    AccountList *accounts = nullptr; // null: no account to choose
    MainWindowDialogs *dialogs = nullptr;
    QString program; // the program the shortcut starts; empty: this one
};

// The form in which the user describes a shortcut to one instance: where it goes, its name and
// icon, an account in place of the default one, and a world or server to join on launch. It
// writes nothing while it is open; writeShortcut() makes the shortcut once it was accepted.
class CreateShortcutDialog : public QDialog {
    Q_OBJECT

public:
    // worlds: the instance's worlds, re-read now; null when it has none to join. Not owned.
    CreateShortcutDialog(BaseInstance *instance, WorldList *worlds, const ShortcutDialogServices &services,
                         QWidget *parent = nullptr);
    ~CreateShortcutDialog() override;

    // Makes the shortcut as the form describes it; the placement reports the outcome itself.
    void writeShortcut();

private slots:
    void on_iconButton_clicked();
    void on_overrideAccountCheckbox_stateChanged(int state);
    void on_targetCheckbox_stateChanged(int state);
    void on_worldTarget_toggled(bool on);
    void on_serverTarget_toggled(bool on);
    void on_worldSelectionBox_currentIndexChanged(int index);
    void on_serverAddressBox_textChanged(const QString &text);

private:
    void buildForm();
    void connectSlots();
    void fillWorlds(WorldList *worlds);
    void fillAccounts();
    void refreshNameAndButtons();
    QString instanceName() const;

    BaseInstance *m_instance; // not owned
    ShortcutDialogServices m_services;
    QString m_iconKey;
    bool m_joinsWorlds = false;

    QToolButton *m_iconButton = nullptr;
    QComboBox *m_saveTargetBox = nullptr;
    QLineEdit *m_nameBox = nullptr;
    QCheckBox *m_overrideAccount = nullptr;
    QGroupBox *m_accountOptions = nullptr;
    QComboBox *m_accountBox = nullptr;
    QCheckBox *m_targetCheckbox = nullptr;
    QGroupBox *m_targetOptions = nullptr;
    QRadioButton *m_worldTarget = nullptr;
    QComboBox *m_worldBox = nullptr;
    QRadioButton *m_serverTarget = nullptr;
    QLabel *m_serverLabel = nullptr;
    QLineEdit *m_serverAddressBox = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
