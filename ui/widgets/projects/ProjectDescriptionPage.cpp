#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include "core/PoolHandOff.h"
#include "core/text/StringUtils.h"
#include "ui/DesktopShell.h"
#include "ui/widgets/projects/VariableSizedImageObject.h"

#include <QAbstractTextDocumentLayout>
#include <QPromise>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>

#include <memory>
#include <utility>

namespace {

// Runs on a worker thread: the costly part of showing a text, parsing it and building its
// document, never stops the window. The document is handed to the page's thread.
QTextDocument *makeDocument(const ProjectDescriptionPage::Content &content, const QString &cutNotice,
                            const QFont &font, QThread *pageThread)
{
    const SafeHtml::Result body = RemoteText::toSafeHtml(content.text, content.format, content.images);
    QString html = SafeHtml::fromHtml(content.leadHtml, content.images) + body.html +
                   SafeHtml::fromHtml(content.tailHtml, content.images);
    if (body.cut)
        html += SafeHtml::fromHtml(cutNotice);
    auto *document = new QTextDocument;
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(font);
    document->setHtml(StringUtils::fixHtmlListSpacing(html));
    document->moveToThread(pageThread);
    return document;
}

} // namespace

ProjectDescriptionPage::ProjectDescriptionPage(QWidget *parent) : QTextBrowser(parent)
{
    // A document is set whole and laid out at the view's width: a scroll bar that appeared only
    // then would narrow the view and have the top of the document laid out a second time at
    // once, which for a table is most of what showing it costs the window.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_imageObject = new VariableSizedImageObject;
    m_imageObject->setParent(this);
    document()->documentLayout()->registerHandler(QTextFormat::ImageObject, m_imageObject);
    // A link must neither replace the description nor reach a local file or program.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl &url) { DesktopShell::openWebUrl(url); });
    connect(&m_making, &QFutureWatcherBase::finished, this, &ProjectDescriptionPage::showMade);
}

ProjectDescriptionPage::~ProjectDescriptionPage()
{
    // The worker touches nothing of the page, but the document it makes is the page's to delete.
    m_making.disconnect(this);
    if (!m_busy)
        return;
    m_making.waitForFinished();
    if (m_making.future().resultCount() > 0)
        delete m_making.result();
}

void ProjectDescriptionPage::setCacheBase(const QString &base)
{
    if (m_imageObject)
        m_imageObject->setCacheBase(base);
}

void ProjectDescriptionPage::setDescription(const Content &content)
{
    m_next = content;
    makeNext();
}

void ProjectDescriptionPage::setDescriptionHtml(const QString &html, SafeHtml::Images images)
{
    setDescription({.text = html, .images = images});
}

void ProjectDescriptionPage::setHtml(const QString &html)
{
    dropMaking();
    QTextBrowser::setHtml(html);
}

void ProjectDescriptionPage::setPlainText(const QString &text)
{
    dropMaking();
    QTextBrowser::setPlainText(text);
}

void ProjectDescriptionPage::setText(const QString &text)
{
    dropMaking();
    QTextBrowser::setText(text);
}

void ProjectDescriptionPage::clear()
{
    dropMaking();
    QTextBrowser::clear();
}

void ProjectDescriptionPage::dropMaking()
{
    m_next.reset();
    m_dropMade = m_busy;
}

void ProjectDescriptionPage::makeNext()
{
    if (m_busy || !m_next)
        return;
    const Content content = *std::exchange(m_next, std::nullopt);
    QString notice = QStringLiteral("<hr><p><i>%1</i>").arg(tr("Only the beginning of this text is shown here."));
    if (!content.pageUrl.isEmpty())
        notice += QStringLiteral(" <a href=\"%1\">%2</a>").arg(content.pageUrl.toHtmlEscaped(), tr("Read all of it on its page."));
    notice += QStringLiteral("</p>");
    auto promise = std::make_shared<QPromise<QTextDocument *>>();
    m_making.setFuture(promise->future());
    m_busy = true;
    promise->start();
    PoolHandOff::start(*QThreadPool::globalInstance(), [promise, content, notice, font = font(), pageThread = thread()] {
        promise->addResult(makeDocument(content, notice, font, pageThread));
        promise->finish();
    });
}

void ProjectDescriptionPage::showMade()
{
    m_busy = false;
    QTextDocument *made = m_making.result();
    if (std::exchange(m_dropMade, false) || m_next) {
        // Outdated before it was shown.
        delete made;
        makeNext();
        return;
    }
    flush();
    made->setParent(this);
    if (m_imageObject)
        made->documentLayout()->registerHandler(QTextFormat::ImageObject, m_imageObject);
    // The document before, when it is the page's child, goes with this.
    setDocument(made);
    emit descriptionShown();
}

void ProjectDescriptionPage::flush()
{
    if (m_imageObject)
        m_imageObject->flush();
}
