#pragma once

#include "meta/BaseVersion.h"
#include "ui/pages/BasePage.h"

#include <QWidget>

class NewInstanceDialog;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class VersionSelectWidget;

// The new-instance page of a plain game instance: a game version from the metadata index, narrowed
// by release type, and optionally one mod loader with a version from that loader's own list.
// While it is the shown page, every change of the choice offers the dialog a creation task.
class CustomPage : public QWidget, public BasePage {
    Q_OBJECT

public:
    explicit CustomPage(NewInstanceDialog *dialog);
    ~CustomPage() override;

    QString id() const override { return QStringLiteral("vanilla"); }
    QString displayName() const override { return tr("Custom"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("minecraft")); }
    QString helpPage() const override { return QStringLiteral("Vanilla-platform"); }
    void opened() override;
    void retranslate() override;

    // Offers the current choice to the dialog.
    void suggestCurrent();

    VersionSelectWidget *versionList() const { return m_versionList; }
    VersionSelectWidget *loaderVersionList() const { return m_loaderVersionList; }
    QString selectedLoader() const { return m_selectedLoader; }

public slots:
    void setSelectedVersion(BaseVersion::Ptr version);
    void setSelectedLoaderVersion(BaseVersion::Ptr version);
    void filterChanged();
    void loaderFilterChanged();

protected:
    void changeEvent(QEvent *event) override;

private:
    void createForm();
    QWidget *createGameColumn();
    QWidget *createLoaderColumn();
    void connectForm();
    // The loader list shows nothing, with this text.
    void showNoLoaderVersions(const QString &text);
    QString checkedLoaderName() const;

    NewInstanceDialog *m_dialog; // not owned
    VersionSelectWidget *m_versionList = nullptr;
    VersionSelectWidget *m_loaderVersionList = nullptr;
    QLabel *m_filterLabel = nullptr;
    QLabel *m_loaderLabel = nullptr;
    QCheckBox *m_releaseFilter = nullptr;
    QCheckBox *m_snapshotFilter = nullptr;
    QCheckBox *m_betaFilter = nullptr;
    QCheckBox *m_alphaFilter = nullptr;
    QCheckBox *m_experimentsFilter = nullptr;
    QPushButton *m_refreshBtn = nullptr;
    QPushButton *m_loaderRefreshBtn = nullptr;
    QButtonGroup *m_loaderBtnGroup = nullptr;
    QRadioButton *m_noneFilter = nullptr;
    QRadioButton *m_neoForgeFilter = nullptr;
    QRadioButton *m_forgeFilter = nullptr;
    QRadioButton *m_fabricFilter = nullptr;
    QRadioButton *m_quiltFilter = nullptr;
    QRadioButton *m_liteLoaderFilter = nullptr;

    bool m_versionListAttached = false;
    BaseVersion::Ptr m_selectedVersion;
    BaseVersion::Ptr m_selectedLoaderVersion;
    QString m_selectedLoader;
};
