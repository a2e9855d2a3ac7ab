/*
 * Hands the dialog over twice, as the page's Qt parent and as the plain pointer that derived pages
 * can use.
 */
#include "ui/pages/modplatform/ModpackStandInPage.h"

#include "ui/dialogs/NewInstanceDialog.h"

ModpackStandInPage::ModpackStandInPage(NewInstanceDialog *dialog, const QString &pageId, const QString &name,
                                       const QString &iconName, const QString &helpPageId)
    : QWidget(dialog), m_dialog(dialog), m_id(pageId), m_name(name), m_iconName(iconName),
      m_helpPage(helpPageId)
{
}
