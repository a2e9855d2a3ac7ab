#pragma once

#include "core/QObjectPtr.h"
#include "core/tasks/Task.h"
#include "ui/pages/BasePage.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class BaseInstance;
class InstanceList;
class InstanceTask;
class InstanceWindow;
class ProjectDescriptionPage;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The page of the modpack an instance was installed from: its name, version and origin, the
// pack's versions on its platform with their changelogs, and the update to one of them, to a
// pack file or to a stored URL. Every instance window has one under the id "managed_pack",
// listed only for managed instances.
class ManagedPackPage : public QWidget, public BasePage {
    Q_OBJECT

public:
    // Asked before an update; true goes on. The default asks in a message box.
    using Confirmation = std::function<bool(const QString &title, const QString &text)>;

    // The page for the instance's pack type: Modrinth, CurseForge while a mod-platform API key
    // is set, or else the generic page that is never listed.
    static ManagedPackPage *create(BaseInstance *instance);
    ~ManagedPackPage() override;

    QString id() const override { return QStringLiteral("managed_pack"); }
    QString displayName() const override;
    QIcon icon() const override;
    QString helpPage() const override { return m_helpPage; }
    bool shouldDisplay() const override;
    void opened() override;
    void retranslate() override;

    // The window holding the page, which the page closes after it updated the instance.
    void setInstanceWindow(InstanceWindow *window) { m_instanceWindow = window; }
    InstanceWindow *instanceWindow() const { return m_instanceWindow; }
    // Where an update is staged and committed; without one an update fails at once.
    void setInstanceList(InstanceList *list) { m_instanceList = list; }
    void setConfirmation(Confirmation confirmation) { m_confirmation = std::move(confirmation); }
    bool isLoaded() const { return m_loaded; }

    // The instance name after an update to newVersion: a trailing occurrence of the recorded
    // version name is replaced; a name without it stays as it is.
    static QString renamedForVersion(const QString &instanceName, const QString &recordedVersion,
                                     const QString &newVersion);

public slots:
    virtual void suggestVersion();
    virtual void update() {}
    virtual void updateFromFile() {}
    void setFailState();

protected:
    ManagedPackPage(BaseInstance *instance, const QString &helpPageId, bool listedWhenManaged);

    virtual void parseManagedPack() {}
    virtual QString packWebsiteUrl() const { return {}; }
    void confirmAndUpdate(const QUrl &packUrl, bool fromPlatformList, const QString &versionId,
                          const QString &versionName);
    // Runs the task staged, without waiting; reportUpdateResult follows its end.
    void executeUpdate(const shared_qobject_ptr<InstanceTask> &task, const QString &versionName);
    void reportUpdateResult(bool succeeded, const QString &versionName);
    void followChangelogLink(const QUrl &link);
    void showBox(QWidget *parent, int icon, const QString &title, const QString &text);

    QPointer<BaseInstance> m_instance;
    bool m_loaded = false;

    QLabel *m_packName = nullptr;
    QLabel *m_packVersionLabel = nullptr;
    QLabel *m_packVersion = nullptr;
    QLabel *m_packOriginLabel = nullptr;
    QLabel *m_packOrigin = nullptr;
    QLabel *m_updateToVersionLabel = nullptr;
    QComboBox *m_versionsComboBox = nullptr;
    QLineEdit *m_urlLine = nullptr;
    QPushButton *m_updateButton = nullptr;
    QPushButton *m_updateFromFileButton = nullptr;
    ProjectDescriptionPage *m_changelog = nullptr;
    QPushButton *m_reloadButton = nullptr;

private:
    void buildForm();

    QString m_packType;
    QString m_helpPage;
    bool m_listedWhenManaged = false;
    QLabel *m_packNameLabel = nullptr;
    QGroupBox *m_packInformationBox = nullptr;
    QGroupBox *m_changelogBox = nullptr;
    InstanceWindow *m_instanceWindow = nullptr; // not owned; holds the page
    InstanceList *m_instanceList = nullptr;     // not owned
    Confirmation m_confirmation;
    Task::Ptr m_updateTask;
};
