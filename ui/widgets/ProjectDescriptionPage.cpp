/*
 * Hands the drawing of inline images to an object registered with the document's layout, and
 * passes the cache base and flushes on to it. A replaced document would need the registration
 * again.
 */
#include "ui/widgets/ProjectDescriptionPage.h"

#include "ui/widgets/VariableSizedImageObject.h"

#include <QAbstractTextDocumentLayout>

ProjectDescriptionPage::ProjectDescriptionPage(QWidget *parent) : QTextBrowser(parent)
{
    m_imageObject = new VariableSizedImageObject;
    m_imageObject->setParent(this);
    document()->documentLayout()->registerHandler(QTextFormat::ImageObject, m_imageObject);
}

void ProjectDescriptionPage::setCacheBase(const QString &base)
{
    if (m_imageObject)
        m_imageObject->setCacheBase(base);
}

void ProjectDescriptionPage::flush()
{
    if (m_imageObject)
        m_imageObject->flush();
}
