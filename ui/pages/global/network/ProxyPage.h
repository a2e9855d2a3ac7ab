/*
 * Declares a settings form that picks one proxy type and takes an address, a port, a user name and
 * a password. The widget pointers start out null, so code that reads them, apply included, relies
 * on the form having been built first.
 */
#pragma once

#include "ui/pages/BasePage.h"
#include "ui/pages/global/SettingsEdits.h"

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// The "Proxy" page of the settings dialog: the proxy of the program's own connections (the game
// takes none). Apply stores the choice and switches the proxy at once.
class ProxyPage : public QWidget, public BasePage {
    Q_OBJECT

public:
    ProxyPage();

    // A fixed key that stays the same in every language; displayName below is looked up again on
    // each call.
    QString id() const override { return QStringLiteral("proxy-settings"); }
    QString displayName() const override { return tr("Proxy"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("proxy")); }
    QString helpPage() const override { return QStringLiteral("Proxy-settings"); }
    bool apply() override;
    // Labels and buttons keep the text they were given, so after a language change theirs must be
    // set again here.
    void retranslate() override;

private slots:
    void proxyGroupChanged(QAbstractButton *button);

private:
    void buildForm();
    void loadSettings();
    QString checkedType() const;

    SettingsEdits m_edits;
    QLabel *m_warningLabel = nullptr;
    QGroupBox *m_typeBox = nullptr;
    QButtonGroup *m_proxyGroup = nullptr;
    QRadioButton *m_defaultBtn = nullptr;
    QRadioButton *m_noneBtn = nullptr;
    QRadioButton *m_socks5Btn = nullptr;
    QRadioButton *m_httpBtn = nullptr;
    QGroupBox *m_addrBox = nullptr;
    QLineEdit *m_addrEdit = nullptr;
    QSpinBox *m_portEdit = nullptr;
    QGroupBox *m_authBox = nullptr;
    QLabel *m_userLabel = nullptr;
    QLineEdit *m_userEdit = nullptr;
    QLabel *m_passLabel = nullptr;
    QLineEdit *m_passEdit = nullptr;
    QLabel *m_plainTextWarning = nullptr;
};
