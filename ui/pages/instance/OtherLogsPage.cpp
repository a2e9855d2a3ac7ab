#include "ui/pages/instance/OtherLogsPage.h"

OtherLogsPage::OtherLogsPage(const QString &pageId, const QString &displayName, const QString &helpPageId,
                             BaseInstance * /*instance*/, QWidget *parent)
    : QWidget(parent), m_id(pageId), m_displayName(displayName), m_helpPage(helpPageId)
{
}
