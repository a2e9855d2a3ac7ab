/*
 * Lists the versions of one loader, narrowed to the instance's game version, with the installed
 * version preferred. The constructor sets up the filters and the preference from the profile,
 * without touching the metadata. The version list is attached when the page is opened, and a
 * double click in it accepts the surrounding dialog.
 */
#include "ui/dialogs/instance/InstallLoaderPage.h"

#include "core/AppServices.h"
#include "meta/Index.h"
#include "minecraft/profile/PackProfile.h"
#include "ui/pages/BasePageContainer.h"
#include "ui/widgets/versions/VersionListView.h"

#include <QDialog>
#include <QPointer>

InstallLoaderPage::InstallLoaderPage(const QString &uid, const QString &iconName, const QString &displayName,
                                     const Version &minimumGameVersion, PackProfile *profile, QWidget *parent)
    : VersionSelectWidget(parent), m_uid(uid), m_iconName(iconName), m_displayName(displayName)
{
    const QString gameVersion = profile->versionOfComponent(QStringLiteral("net.minecraft"));
    setEmptyText(tr("No versions are currently available for Minecraft %1").arg(gameVersion));
    filterByValueOrEmpty(gameVersion);
    // Versions are compared as such, not as text: with a minimum of 1.14, a game version of 1.9
    // counts as older although it sorts later as a string.
    if (!minimumGameVersion.toString().isEmpty() && Version(gameVersion) < minimumGameVersion) {
        // Older games have no version of this loader, whatever the metadata lists.
        applyFilter(BaseVersionList::ParentGameVersionRole, [](const QString &) { return false; });
    }
    const QString installed = profile->versionOfComponent(uid);
    // Null means the profile reports no version for this loader, so there is nothing to prefer.
    if (!installed.isNull())
        setPreferredVersion(installed);
}

InstallLoaderPage::~InstallLoaderPage() = default;

QIcon InstallLoaderPage::icon() const
{
    return QIcon::fromTheme(m_iconName);
}

void InstallLoaderPage::opened()
{
    // The flag is set only after a list has been attached, so an opening that finds no index or no
    // list is tried again the next time, while later openings keep the attached list.
    if (m_loaded)
        return;
    Meta::Index *index = AppServices::metaIndexInUse();
    if (!index)
        return;
    m_versions = index->versionList(m_uid);
    if (!m_versions)
        return;
    attachVersionList(m_versions.get());
    m_loaded = true;
}

void InstallLoaderPage::setParentContainer(BasePageContainer *container)
{
    BasePage::setParentContainer(container);
    // The container interface is not itself a widget type, hence the cast across; the guarded
    // pointer turns null if the widget is destroyed before a click arrives.
    QPointer<QWidget> containerWidget = dynamic_cast<QWidget *>(container);
    connect(listView(), &QAbstractItemView::doubleClicked, this, [containerWidget] {
        if (!containerWidget)
            return;
        // The window is looked up at the time of the click, and a container outside a dialog
        // ignores the double click.
        if (auto *dialog = qobject_cast<QDialog *>(containerWidget->window()))
            dialog->accept();
    });
}
