// The current project's description, the links in it, and version-change mode.
#include "ui/resourcedownload/ResourcePage.h"

#include "ui/DesktopShell.h"
#include "ui/pages/modplatform/PackDescriptionHtml.h"
#include "ui/resourcedownload/ResourceDownloadDialog.h"
#include "ui/resourcedownload/ResourceModel.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include <QComboBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>

namespace ResourceDownload {

// Only the current row may rewrite the description, so a call about a row the user has already
// left is dropped by the first test. A row without a pack clears the view and returns before the
// version box is touched.
void ResourcePage::updateUi(const QModelIndex &index)
{
    if (index != m_packView->currentIndex())
        return;
    const ModPlatform::IndexedPack::Ptr pack = packAtCurrentIndex();
    if (!pack) {
        m_packDescription->setDescriptionHtml(QString());
        return;
    }
    QString lead = PackDescriptionHtml::titleAndAuthors(*pack, tr(" by "));
    if (pack->extraDataLoaded)
        lead += PackDescriptionHtml::extraInfo(pack->extraData);
    // Every part comes from the platform: the view keeps only safe markup and web links.
    const bool hasBody = !pack->extraData.body.isEmpty();
    // A body is handed on as Markdown just as it came. Without one the short description stands
    // in, escaped because it is plain text going to a view told to expect HTML: an ampersand in it
    // would otherwise be read as the start of an entity.
    m_packDescription->setDescription({.leadHtml = lead + QStringLiteral("<hr>"),
                                       .text = hasBody ? pack->extraData.body : pack->description.toHtmlEscaped(),
                                       .format = hasBody ? RemoteText::Format::Markdown : RemoteText::Format::Html,
                                       .pageUrl = pack->websiteUrl});
    refreshVersionComboBox();
    restoreSelectedVersion(pack);
}

// Turns a link to a project on a platform the dialog has a page for into a search on that page.
// Other web links go to the browser, and any other scheme is only logged.
void ResourcePage::openUrl(const QUrl &link)
{
    QUrl url = link;
    // CurseForge wraps outside links in a relative "linkout?remoteUrl=" address.
    const QString query = url.query(QUrl::FullyDecoded);
    // The prefix is ten characters long, so mid(10) leaves just the wrapped address. It has to
    // replace the link before the scheme test below, which a relative address would fail.
    if (url.scheme().isEmpty() && query.startsWith(QLatin1String("remoteUrl=")))
        url = QUrl(QUrl::fromPercentEncoding(query.mid(10).toUtf8()));

    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        qWarning() << "Unsupported scheme" << scheme;
        return;
    }

    // Scheme, query and fragment are left out, so the handler patterns see host and path only, as
    // in host/mod/some-slug.
    const QString address = url.host(QUrl::FullyDecoded) + url.path(QUrl::FullyDecoded);
    QString target;
    QString slug;
    const QMap<QString, QString> handlers = urlHandlers();
    // Handlers are tried in the key order of the map and the first match wins. Its value names the
    // page to show, and its first capture group must be the slug.
    for (auto it = handlers.cbegin(); it != handlers.cend(); ++it) {
        const QRegularExpressionMatch match = QRegularExpression(it.key()).match(address);
        if (match.hasMatch()) {
            target = it.value();
            slug = match.captured(1);
            break;
        }
    }
    const ModPlatform::IndexedPack::Ptr current = packAtCurrentIndex();
    // The browser also takes a link to the project already shown, since searching for it again
    // would lead nowhere new.
    if (target.isEmpty() || m_externalLinksOnly || !current || current->slug == slug) {
        DesktopShell::openWebUrl(url);
        return;
    }
    // Without that platform's page (no CurseForge key) the browser shows the project.
    if (!m_parentDialog->showProviderPage(target)) {
        DesktopShell::openWebUrl(url);
        return;
    }
    ResourcePage *page = m_parentDialog->currentResourcePage();
    if (!page) {
        DesktopShell::openWebUrl(url);
        return;
    }
    // The job is asked for after triggerSearch, which is what may start one. While it runs the
    // rows are not complete, so the selection waits for its end; with the page as context, the
    // wait is dropped if the page is destroyed.
    page->m_searchEdit->setText(slug);
    page->triggerSearch();
    const Task::Ptr job = page->m_model ? page->m_model->runningSearchJob() : Task::Ptr();
    if (job)
        connect(job.get(), &Task::finished, page, [page, slug, url] { page->selectProjectOrOpen(slug, url); });
    else
        page->selectProjectOrOpen(slug, url);
}

// Runs on the page that was searched. A search can return similar projects, so only a row with
// exactly this slug is selected; if there is none, the browser gets the original link.
void ResourcePage::selectProjectOrOpen(const QString &slug, const QUrl &url)
{
    for (int row = 0; m_model && row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        const ModPlatform::IndexedPack::Ptr pack = packAt(index);
        if (pack && pack->slug == slug) {
            m_packView->setCurrentIndex(index);
            return;
        }
    }
    DesktopShell::openWebUrl(url);
}

void ResourcePage::openProject(const QVariant &projectId)
{
    m_versionChangeMode = true;
    // With the list and the search field hidden there is no way back to this project, so links in
    // its description must not lead to another page of the dialog.
    m_externalLinksOnly = true;
    m_sortByBox->hide();
    m_searchEdit->hide();
    m_packView->hide();
    m_resourceSelectionButton->hide();
    if (!m_kind.supportsFiltering)
        m_resourceFilterButton->hide();

    m_versionChangeButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton *ok = m_versionChangeButtons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    ok->setText(tr("Reinstall"));
    ok->setShortcut(QKeySequence(tr("Ctrl+Return")));
    // Stays disabled until updateVersionChangeButton finds a version that can be installed.
    ok->setEnabled(false);
    QPushButton *cancel = m_versionChangeButtons->button(QDialogButtonBox::Cancel);
    cancel->setDefault(false);
    cancel->setAutoDefault(false);
    cancel->setText(tr("Cancel"));
    m_gridLayout->addWidget(m_versionChangeButtons, 1, 2);

    // The version has to be handed over before accept() closes the dialog.
    connect(ok, &QPushButton::clicked, this, [this] {
        onResourceSelected();
        m_parentDialog->accept();
    });
    connect(cancel, &QPushButton::clicked, m_parentDialog, &ResourceDownloadDialog::reject);
    // Connected before the search starts, so that the first filling of the box already updates the
    // button.
    connect(m_versionSelectionBox, &QComboBox::currentIndexChanged, this, &ResourcePage::updateVersionChangeButton);

    m_searchEdit->setText(QStringLiteral("#") + projectId.toString());
    triggerSearch();
    if (const Task::Ptr job = m_model->runningSearchJob())
        connect(job.get(), &Task::finished, this, &ResourcePage::showOpenedProject);
    else
        showOpenedProject();
}

void ResourcePage::updateVersionChangeButton()
{
    if (!m_versionChangeButtons)
        return;
    // An empty box has no current data, which gives an invalid QVariant, and a negative number
    // stands for no version. So -1 disables the button while 0, the first version, enables it.
    const QVariant data = m_versionSelectionBox->currentData();
    m_versionChangeButtons->button(QDialogButtonBox::Ok)->setEnabled(data.isValid() && data.toInt() >= 0);
}

// Reached when the search ends, whatever its outcome, so a failed search without rows also reads
// as not found. Otherwise the first row is taken, as the search was for a single id.
void ResourcePage::showOpenedProject()
{
    if (m_model->rowCount() == 0) {
        m_packDescription->setText(tr("The resource was not found"));
        return;
    }
    m_packView->setCurrentIndex(m_model->index(0, 0));
}

} // namespace ResourceDownload
