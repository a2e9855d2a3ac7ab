#pragma once

#include "ui/pages/BasePage.h"
#include "ui/pages/global/SettingsEdits.h"
#include "ui/pages/global/SettingsPrompts.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The "Services" page of the settings dialog: the paste service for log uploads, the metadata,
// asset and legacy library servers, the user agent and the keys and ids of the outside services.
// Apply stores only input that can be used; anything half-typed keeps the dialog open.
class APIPage : public QWidget, public BasePage {
    Q_OBJECT

public:
    APIPage();

    void setPrompts(SettingsPrompts prompts) { m_prompts = std::move(prompts); }

    QString id() const override { return QStringLiteral("apis"); }
    QString displayName() const override { return tr("Services"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("worlds")); }
    QString helpPage() const override { return QStringLiteral("APIs"); }
    bool apply() override;
    void retranslate() override;

    // The form of a server address that is stored: a final slash on the path, and https for
    // every host but this machine's. An empty text stays empty.
    static QString normalizedServerAddress(const QString &text);

private slots:
    void updateBaseURLPlaceholder(int index);

private:
    void buildForm();
    void buildPasteBox(QVBoxLayout *layout);
    void buildServerBoxes(QVBoxLayout *layout);
    void buildKeysBox(QVBoxLayout *layout);
    void installValidators();
    void loadSettings();
    // The name of the first field holding text that cannot be stored; empty when all can.
    QString incompleteField() const;

    SettingsEdits m_edits;
    SettingsPrompts m_prompts;
    int m_referencePasteTypeIndex = 0;

    QGroupBox *m_pasteBox = nullptr;
    QLabel *m_pasteTypeLabel = nullptr;
    QComboBox *m_pasteTypeComboBox = nullptr;
    QLabel *m_baseURLLabel = nullptr;
    QLineEdit *m_baseURLEntry = nullptr;
    QLabel *m_baseURLNote = nullptr;
    QGroupBox *m_metaBox = nullptr;
    QLabel *m_metaLabel = nullptr;
    QLineEdit *m_metaURL = nullptr;
    QCheckBox *m_metaRefreshOnLaunch = nullptr;
    QGroupBox *m_assetsBox = nullptr;
    QLabel *m_assetsLabel = nullptr;
    QLineEdit *m_resourceURL = nullptr;
    QGroupBox *m_fmlLibsBox = nullptr;
    QLabel *m_fmlLibsLabel = nullptr;
    QLineEdit *m_legacyFMLLibsURL = nullptr;
    QGroupBox *m_userAgentBox = nullptr;
    QLineEdit *m_userAgent = nullptr;
    QLabel *m_userAgentLabel = nullptr;
    QGroupBox *m_keysBox = nullptr;
    QLabel *m_msaClientIDLabel = nullptr;
    QLineEdit *m_msaClientID = nullptr;
    QLabel *m_msaNote = nullptr;
    QLabel *m_modrinthTokenLabel = nullptr;
    QLineEdit *m_modrinthToken = nullptr;
    QLabel *m_modrinthNote = nullptr;
    QLabel *m_flameKeyLabel = nullptr;
    QLineEdit *m_flameKey = nullptr;
    QLabel *m_flameNote = nullptr;
    QCheckBox *m_fallbackMRBlockedMods = nullptr;
    QLabel *m_technicLabel = nullptr;
    QLineEdit *m_technicClientID = nullptr;
    QLabel *m_technicNote = nullptr;
};
