/*
 * Stores the page's id, icon name, help page and listing rule for the getters.
 */
#include "ui/pages/instance/StandInPage.h"

StandInPage::StandInPage(const QString &pageId, const QString &iconName, const QString &helpPageId,
                         std::function<bool()> shouldDisplay)
    : m_id(pageId), m_iconName(iconName), m_helpPage(helpPageId), m_shouldDisplay(std::move(shouldDisplay))
{
}
