/*
 * Chooses the page class for an instance's modpack and supplies the name and the listing rule
 * these pages share. The pack type is read once, at construction, so a page keeps its name even if
 * the instance's type changes later.
 */
#include "ui/pages/instance/ManagedPackPage.h"

#include "core/AppServices.h"
#include "minecraft/instances/BaseInstance.h"
#include "ui/pages/instance/FlameManagedPackPage.h"
#include "ui/pages/instance/GenericManagedPackPage.h"
#include "ui/pages/instance/ModrinthManagedPackPage.h"

#include <QPointer>

ManagedPackPage *ManagedPackPage::create(BaseInstance *instance)
{
    const QString type = instance->managedPackType();
    if (type == QLatin1String("modrinth"))
        return new ModrinthManagedPackPage(instance);
    const AppServices *services = AppServices::instance();
    // Without this capability a "flame" instance falls through to the generic page.
    if (type == QLatin1String("flame") && services && (services->capabilities() & AppServices::SupportsFlame))
        return new FlameManagedPackPage(instance);
    return new GenericManagedPackPage(instance);
}

// The listing condition is evaluated later, when the instance may be gone, hence the guarded
// pointer in the lambda.
ManagedPackPage::ManagedPackPage(BaseInstance *instance, const QString &helpPageId, bool listedWhenManaged)
    : StandInPage(QStringLiteral("managed_pack"), instance->managedPackType(), helpPageId,
                  [instance = QPointer<BaseInstance>(instance), listedWhenManaged] {
                      return listedWhenManaged && instance && instance->isManagedPack();
                  }),
      m_packType(instance->managedPackType())
{
}

QString ManagedPackPage::displayName() const
{
    if (m_packType == QLatin1String("flame"))
        return QStringLiteral("CurseForge");
    if (m_packType.isEmpty())
        return {};
    // Capitalises the first letter: "modrinth" becomes "Modrinth".
    return m_packType.at(0).toUpper() + m_packType.mid(1);
}
