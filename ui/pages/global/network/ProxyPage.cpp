/*
 * Lets the user choose a proxy type, address, port and login, stores them in the global settings
 * and puts them in force for the running launcher. Loading turns the stored type name into a
 * checked radio button, and checkedType turns the button back into the name, so both must know the
 * same names. The address and login boxes are enabled only for the two types that use them. Apply
 * stores the values first and then passes the same ones to the settings pages' host.
 */
#include "ui/pages/global/network/ProxyPage.h"

#include "core/AppServices.h"
#include "ui/pages/global/SettingsForm.h"
#include "ui/pages/global/SettingsPagesHost.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The other keys are written out in both loadSettings and apply, where each pair has to match.
const QString proxyPageTypeKey = QStringLiteral("ProxyType");

} // namespace

ProxyPage::ProxyPage() : m_edits(AppServices::instance() ? AppServices::instance()->globalSettings() : nullptr)
{
    buildForm();
    retranslate();
    loadSettings();
    // Checking a button from code does not emit buttonClicked, so the boxes are brought in line
    // with the loaded type by hand. The slot ignores its argument, which makes null fine here.
    proxyGroupChanged(nullptr);
    connect(m_proxyGroup, &QButtonGroup::buttonClicked, this, &ProxyPage::proxyGroupChanged);
}

void ProxyPage::buildForm()
{
    setObjectName(QStringLiteral("ProxyPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout_2"));

    m_warningLabel = SettingsForm::named<QLabel>(this, "proxyPlainTextWarningLabel_2");
    m_warningLabel->setWordWrap(true);
    layout->addWidget(m_warningLabel);

    m_typeBox = SettingsForm::named<QGroupBox>(this, "proxyTypeBox");
    auto *typeLayout = new QVBoxLayout(m_typeBox);
    // The group is exclusive by default: checking one button unchecks the others. It may still
    // start with none checked, which happens after an unknown type is loaded.
    m_proxyGroup = new QButtonGroup(this);
    m_proxyGroup->setObjectName(QStringLiteral("proxyGroup"));
    m_defaultBtn = SettingsForm::named<QRadioButton>(m_typeBox, "proxyDefaultBtn");
    m_noneBtn = SettingsForm::named<QRadioButton>(m_typeBox, "proxyNoneBtn");
    m_socks5Btn = SettingsForm::named<QRadioButton>(m_typeBox, "proxySOCKS5Btn");
    m_httpBtn = SettingsForm::named<QRadioButton>(m_typeBox, "proxyHTTPBtn");
    for (QRadioButton *button : {m_defaultBtn, m_noneBtn, m_socks5Btn, m_httpBtn}) {
        m_proxyGroup->addButton(button);
        typeLayout->addWidget(button);
    }
    layout->addWidget(m_typeBox);

    m_addrBox = SettingsForm::named<QGroupBox>(this, "proxyAddrBox");
    auto *addrLayout = new QHBoxLayout(m_addrBox);
    m_addrEdit = SettingsForm::named<QLineEdit>(m_addrBox, "proxyAddrEdit");
    m_addrEdit->setMinimumWidth(300);
    addrLayout->addWidget(m_addrEdit);
    m_portEdit = SettingsForm::named<QSpinBox>(m_addrBox, "proxyPortEdit");
    m_portEdit->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    m_portEdit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The range has to come before the value: a spin box starts with 0 to 99, and 8080 would be
    // cut to 99. The same range lets apply convert the port to 16 bits without loss.
    m_portEdit->setRange(0, 65535);
    m_portEdit->setValue(8080);
    addrLayout->addWidget(m_portEdit);
    addrLayout->addStretch();
    layout->addWidget(m_addrBox);

    m_authBox = SettingsForm::named<QGroupBox>(this, "proxyAuthBox");
    auto *authLayout = new QGridLayout(m_authBox);
    m_userLabel = SettingsForm::named<QLabel>(m_authBox, "proxyUsernameLabel");
    m_userEdit = SettingsForm::named<QLineEdit>(m_authBox, "proxyUserEdit");
    m_userLabel->setBuddy(m_userEdit);
    m_passLabel = SettingsForm::named<QLabel>(m_authBox, "proxyPasswordLabel");
    m_passEdit = SettingsForm::named<QLineEdit>(m_authBox, "proxyPassEdit");
    m_passEdit->setEchoMode(QLineEdit::Password);
    m_passLabel->setBuddy(m_passEdit);
    m_plainTextWarning = SettingsForm::named<QLabel>(m_authBox, "proxyPlainTextWarningLabel");
    m_plainTextWarning->setWordWrap(true);
    authLayout->addWidget(m_userLabel, 0, 0);
    authLayout->addWidget(m_userEdit, 0, 1);
    authLayout->addWidget(m_passLabel, 1, 0);
    authLayout->addWidget(m_passEdit, 1, 1);
    // Spans both columns, so the note wraps below the labels and edits together.
    authLayout->addWidget(m_plainTextWarning, 2, 0, 1, 2);
    layout->addWidget(m_authBox);
    layout->addStretch();

    // Each call places its second widget right after its first, so the chain has to be built from
    // front to back.
    setTabOrder(m_defaultBtn, m_noneBtn);
    setTabOrder(m_noneBtn, m_socks5Btn);
    setTabOrder(m_socks5Btn, m_httpBtn);
    setTabOrder(m_httpBtn, m_addrEdit);
    setTabOrder(m_addrEdit, m_portEdit);
    setTabOrder(m_portEdit, m_userEdit);
    setTabOrder(m_userEdit, m_passEdit);
}

// Changes texts only, so the entered values and the checked type survive another call.
void ProxyPage::retranslate()
{
    m_warningLabel->setText(tr("This only applies to the launcher. Minecraft does not accept proxy settings."));
    m_typeBox->setTitle(tr("Type"));
    m_defaultBtn->setText(tr("Use s&ystem settings"));
    m_defaultBtn->setToolTip(tr("Uses your system's default proxy settings."));
    m_noneBtn->setText(tr("&None"));
    m_socks5Btn->setText(tr("&SOCKS5"));
    m_httpBtn->setText(tr("&HTTP"));
    m_addrBox->setTitle(tr("&Address and Port"));
    m_authBox->setTitle(tr("Authentication"));
    m_userLabel->setText(tr("&Username:"));
    m_passLabel->setText(tr("&Password:"));
    // The settings file is readable by its owner alone, but the values are not encrypted.
    m_plainTextWarning->setText(
        tr("Note: Proxy username and password are stored in plain text inside the launcher's configuration file!"));
}

// Fills the controls and records what was loaded, so that apply can hand over new values against
// it. It does not enable or disable the boxes; the constructor does that afterwards.
void ProxyPage::loadSettings()
{
    const QString type = m_edits.value(proxyPageTypeKey).toString();
    const QList<QPair<QString, QRadioButton *>> types{
        {QStringLiteral("Default"), m_defaultBtn},
        {QStringLiteral("None"), m_noneBtn},
        {QStringLiteral("SOCKS5"), m_socks5Btn},
        {QStringLiteral("HTTP"), m_httpBtn},
    };
    for (const auto &[name, button] : types) {
        // The comparison is exact and case-sensitive: "HTTP" checks a button, "http" does not.
        if (type == name) {
            button->setChecked(true);
            break;
        }
    }
    // An unknown stored type checks nothing; apply then stores the "None" it puts in force.
    m_edits.loaded(proxyPageTypeKey, type);

    m_addrEdit->setText(m_edits.value(QStringLiteral("ProxyAddr")).toString());
    bool isPort = false;
    const uint port = m_edits.value(QStringLiteral("ProxyPort")).toUInt(&isPort);
    // Text that is not a number and numbers above 65535 are shown as port 0: 70000 gives 0, 3128
    // stays 3128. The test comes before the conversion to int, where a very large value could turn
    // negative.
    m_portEdit->setValue(isPort && port <= 65535 ? int(port) : 0);
    m_userEdit->setText(m_edits.value(QStringLiteral("ProxyUser")).toString());
    m_passEdit->setText(m_edits.value(QStringLiteral("ProxyPass")).toString());
    // These baselines come from the controls, in the form apply reads them again. For a port
    // replaced by 0 the baseline is 0 as well.
    m_edits.loaded(QStringLiteral("ProxyAddr"), m_addrEdit->text());
    m_edits.loaded(QStringLiteral("ProxyPort"), m_portEdit->value());
    m_edits.loaded(QStringLiteral("ProxyUser"), m_userEdit->text());
    m_edits.loaded(QStringLiteral("ProxyPass"), m_passEdit->text());
}

QString ProxyPage::checkedType() const
{
    if (m_defaultBtn->isChecked())
        return QStringLiteral("Default");
    if (m_socks5Btn->isChecked())
        return QStringLiteral("SOCKS5");
    if (m_httpBtn->isChecked())
        return QStringLiteral("HTTP");
    // Reached when "None" is checked and also when no button is.
    return QStringLiteral("None");
}

// Reads the buttons' state instead of the argument, so it works for a click and for the
// constructor's call alike. Disabled edits keep their text, so switching to "None" and back loses
// nothing.
void ProxyPage::proxyGroupChanged(QAbstractButton *)
{
    const bool needsAddress = m_httpBtn->isChecked() || m_socks5Btn->isChecked();
    m_addrBox->setEnabled(needsAddress);
    m_authBox->setEnabled(needsAddress);
}

bool ProxyPage::apply()
{
    // With no button checked after an unknown type was loaded, the type becomes "None", which
    // differs from the recorded name.
    const QString type = m_proxyGroup->checkedButton() ? checkedType() : QStringLiteral("None");
    m_edits.apply(proxyPageTypeKey, type);
    // The address and login are stored whatever the type is, so they are still there when a proxy
    // is chosen again later.
    m_edits.apply(QStringLiteral("ProxyAddr"), m_addrEdit->text());
    m_edits.apply(QStringLiteral("ProxyPort"), m_portEdit->value());
    m_edits.apply(QStringLiteral("ProxyUser"), m_userEdit->text());
    m_edits.apply(QStringLiteral("ProxyPass"), m_passEdit->text());
    // Called on every apply, even if nothing was edited, and with the values from the controls
    // instead of a fresh read of the settings. The type goes along, as the address and login are
    // passed for "Default" and "None" too.
    SettingsPagesHost::current().applyProxySettings(type, m_addrEdit->text(), quint16(m_portEdit->value()),
                                                    m_userEdit->text(), m_passEdit->text());
    return true;
}
