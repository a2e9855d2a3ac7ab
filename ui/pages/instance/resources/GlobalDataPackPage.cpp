#include "ui/pages/instance/resources/GlobalDataPackPage.h"

#include "core/settings/Setting.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/packs/datapacks/DataPackFolderModel.h"
#include "ui/pages/BasePageContainer.h"
#include "ui/pages/instance/resources/DataPackPage.h"

#include <QVBoxLayout>

GlobalDataPackPage::GlobalDataPackPage(BaseInstance *instance)
    : m_instance(qobject_cast<MinecraftInstance *>(instance))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (!m_instance)
        return;
    // Asking for the settings object first registers the instance's settings, and with them its
    // own handlers: they drop the old model before these run.
    SettingsObject *settings = m_instance->settingsObject();
    const auto rebuildAndRelist = [this] {
        updateContent();
        if (container)
            container->refreshContainer();
    };
    if (const auto enabled = settings->findSetting(QStringLiteral("GlobalDataPacksEnabled"))) {
        connect(enabled.get(), &Setting::SettingChanged, this, rebuildAndRelist);
        // A reset drops the instance's model as well: a page left over it would show nothing.
        connect(enabled.get(), &Setting::settingReset, this, rebuildAndRelist);
    }
    if (const auto path = settings->findSetting(QStringLiteral("GlobalDataPacksPath"))) {
        connect(path.get(), &Setting::SettingChanged, this, [this] { updateContent(); });
        connect(path.get(), &Setting::settingReset, this, [this] { updateContent(); });
    }
}

QString GlobalDataPackPage::displayName() const
{
    return m_inner ? m_inner->displayName() : QString();
}

QIcon GlobalDataPackPage::icon() const
{
    return m_inner ? m_inner->icon() : QIcon();
}

QString GlobalDataPackPage::helpPage() const
{
    return m_inner ? m_inner->helpPage() : QString();
}

bool GlobalDataPackPage::apply()
{
    return m_inner ? m_inner->apply() : true;
}

bool GlobalDataPackPage::shouldDisplay() const
{
    return m_instance &&
           m_instance->settingsObject()->value(QStringLiteral("GlobalDataPacksEnabled")).toBool();
}

void GlobalDataPackPage::opened()
{
    if (m_inner)
        m_inner->opened();
}

void GlobalDataPackPage::closed()
{
    if (m_inner)
        m_inner->closed();
}

void GlobalDataPackPage::setParentContainer(BasePageContainer *parentContainer)
{
    BasePage::setParentContainer(parentContainer);
    updateContent();
}

bool GlobalDataPackPage::isSelected() const
{
    return container && container->selectedPage() == this;
}

void GlobalDataPackPage::updateContent()
{
    if (m_inner) {
        // The inner page holds its model guarded: when the instance has dropped it, closing
        // stops no watching on a freed model.
        if (isSelected())
            m_inner->closed();
        m_inner->apply();
        m_layout->removeWidget(m_inner);
        delete m_inner;
    }
    if (!shouldDisplay())
        return;
    DataPackFolderModel *model = m_instance->dataPacksModel();
    if (!model)
        return;
    auto *page = new DataPackPage(m_instance, model);
    m_inner = page;
    page->setParentContainer(container);
    page->updateExtraInfo = [this](const QString &pageId, const QString &text) {
        if (updateExtraInfo)
            updateExtraInfo(pageId, text);
    };
    if (isSelected())
        page->opened();
    m_layout->addWidget(page);
}
