#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include "core/text/SafeHtml.h"
#include "core/text/StringUtils.h"
#include "ui/DesktopShell.h"
#include "ui/widgets/projects/VariableSizedImageObject.h"

#include <QAbstractTextDocumentLayout>

ProjectDescriptionPage::ProjectDescriptionPage(QWidget *parent) : QTextBrowser(parent)
{
    m_imageObject = new VariableSizedImageObject;
    m_imageObject->setParent(this);
    document()->documentLayout()->registerHandler(QTextFormat::ImageObject, m_imageObject);
    // A link must neither replace the description nor reach a local file or program.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl &url) { DesktopShell::openWebUrl(url); });
}

void ProjectDescriptionPage::setCacheBase(const QString &base)
{
    if (m_imageObject)
        m_imageObject->setCacheBase(base);
}

void ProjectDescriptionPage::setDescriptionHtml(const QString &html, SafeHtml::Images images)
{
    setHtml(StringUtils::fixHtmlListSpacing(SafeHtml::fromHtml(html, images)));
    flush();
}

void ProjectDescriptionPage::flush()
{
    if (m_imageObject)
        m_imageObject->flush();
}
