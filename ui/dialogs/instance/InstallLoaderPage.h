#pragma once

#include "core/text/Version.h"
#include "meta/Index.h" // VersionList.h needs it whole
#include "meta/VersionList.h"
#include "ui/pages/BasePage.h"
#include "ui/widgets/versions/VersionSelectWidget.h"

#include <QString>

class PackProfile;

// The versions of one mod loader that fit the instance's game version. Versions for another
// game version are hidden; a game version older than the loader's first one shows none. The list
// is fetched when the page is first shown.
class InstallLoaderPage : public VersionSelectWidget, public BasePage {
    Q_OBJECT

public:
    // minimumGameVersion: empty for none. profile is not owned.
    InstallLoaderPage(const QString &uid, const QString &iconName, const QString &displayName,
                      const Version &minimumGameVersion, PackProfile *profile, QWidget *parent = nullptr);
    ~InstallLoaderPage() override;

    QString id() const override { return m_uid; }
    QString displayName() const override { return m_displayName; }
    QIcon icon() const override;
    void opened() override;
    void setParentContainer(BasePageContainer *container) override;

private:
    QString m_uid;
    QString m_iconName;
    QString m_displayName;
    Meta::VersionList::Ptr m_versions;
    bool m_loaded = false;
};
