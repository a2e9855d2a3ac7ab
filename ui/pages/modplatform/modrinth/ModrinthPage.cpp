/*
 * Connects the shared pack page to Modrinth and turns the user's choices into an offer for the
 * dialog. Selecting a pack loads its details and its versions independently, each only when
 * needed, and both end in suggestCurrent(), which offers the chosen version or withdraws the
 * offer. m_current is the selected pack's record, m_choice what has been chosen so far; both may
 * be incomplete while loads are under way.
 */
#include "ui/pages/modplatform/modrinth/ModrinthPage.h"

#include "net/WebUrl.h"
#include "ui/dialogs/instance/NewInstanceDialog.h"
#include "ui/pages/modplatform/PackDescriptionHtml.h"
#include "ui/pages/modplatform/modrinth/ModpackListModel.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include <QComboBox>
#include <QDebug>
#include <QLineEdit>
#include <QListView>

#include <algorithm>

namespace {

// The order must follow ModpackListModel::sortKeys(), as a text and its key share an index: "Sort
// by Newest" and "newest" are both at 3. The texts are only marked here and get translated in the
// constructor.
const char *const sortTexts[] = {
    QT_TRANSLATE_NOOP("ModrinthPage", "Sort by Relevance"),
    QT_TRANSLATE_NOOP("ModrinthPage", "Sort by Total Downloads"),
    QT_TRANSLATE_NOOP("ModrinthPage", "Sort by Follows"),
    QT_TRANSLATE_NOOP("ModrinthPage", "Sort by Newest"),
    QT_TRANSLATE_NOOP("ModrinthPage", "Sort by Last Updated"),
};

} // namespace

ModrinthPage::ModrinthPage(NewInstanceDialog *dialog) : PlatformPackPage(dialog, QStringLiteral("ModrinthPage"))
{
    Setup setup;
    setup.model = new Modrinth::ModpackListModel(this, this);
    // Handed over here and not to the base constructor, since m_api is a member and does not exist
    // until the base class has been constructed.
    setup.api = &m_api;
    setup.categoriesTask = [this] { return m_api.categoriesTask(); };
    setup.readCategories = [](const QByteArray &response, const std::atomic_bool &stop) {
        return ModrinthAPI::readCategories(response, QStringLiteral("modpack"), stop);
    };
    for (const char *text : sortTexts)
        setup.sortTexts << tr(text);
    setup.cacheBase = QStringLiteral("ModrinthModpacks");
    setup.extendedFilter = true;
    setup.progressPosition = 1;
    setUp(setup);
}

Modrinth::ModpackListModel *ModrinthPage::model() const
{
    // The cast holds because the constructor puts a ModpackListModel into the setup.
    return static_cast<Modrinth::ModpackListModel *>(m_model);
}

void ModrinthPage::searchStarted(const QString &term, const Task::Ptr &job)
{
    if (!term.startsWith(QLatin1Char('#')) || term.mid(1).trimmed().isEmpty())
        return;
    // With a job the rows arrive later, so the selection waits for its end; without one they are
    // looked at right away.
    if (job)
        connect(job.get(), &Task::finished, this, [this, term] { selectSingleResult(term); });
    else
        selectSingleResult(term);
}

void ModrinthPage::selectSingleResult(const QString &term)
{
    // The user may have typed on while the job ran: a result for an older term must not take the
    // selection.
    if (searchEdit()->text() != term || m_model->rowCount() != 1)
        return;
    const QModelIndex first = m_model->index(0);
    packView()->setCurrentIndex(first);
    packView()->scrollTo(first);
}

void ModrinthPage::selectionChanged(const QModelIndex &curr)
{
    if (!takeSelection(curr))
        return;

    if (m_current->extraDataLoaded)
        updateUi();
    else
        loadInfo(curr);

    // Versions already loaded are reused only while the filter is unchanged. The page may have no
    // filter widget, hence the null check.
    const bool filterChanged = filterWidget() && filterWidget()->changed();
    if (!m_current->versionsLoaded || filterChanged) {
        loadVersions(curr);
        return;
    }
    addVersionEntries(false);
    suggestCurrent();
}

void ModrinthPage::addVersionEntries(bool justLoaded)
{
    for (const ModPlatform::IndexedVersion &version : std::as_const(m_current->versions)) {
        QString text = version.labelText();
        // A name that holds the number stands alone: "Pack 1.2" with number "1.2" stays "Pack
        // 1.2", while "Spring" becomes "Spring - 1.2". The file id goes along as item data, from
        // which versionChosen() reads the choice.
        if (!justLoaded)
            text = version.name.contains(version.versionNumber)
                       ? version.name
                       : QStringLiteral("%1 - %2").arg(version.name, version.versionNumber);
        versionSelectionBox()->addItem(text, version.fileId);
    }
}

void ModrinthPage::loadInfo(const QModelIndex &curr)
{
    qDebug() << "Loading modrinth modpack information";
    // Rows may move before the reply comes; a persistent index follows its row, a plain one would
    // not.
    const QPersistentModelIndex index(curr);
    PlatformPackPage::loadInfo([this, index] { infoLoaded(index); }, [this](const QString &reason) { showError(reason); });
}

void ModrinthPage::infoLoaded(const QModelIndex &index)
{
    if (!m_model->setData(index, QVariant::fromValue(m_current), Qt::UserRole))
        qWarning() << "Failed to cache extra info for the current pack!";
    suggestCurrent();
    updateUi();
}

void ModrinthPage::versionChosen(int index)
{
    // Index -1 means that no entry is current, which clears the chosen version.
    m_choice.chooseVersion(index == -1 ? QVariant() : versionSelectionBox()->itemData(index));
    if (m_choice.hasVersion())
        suggestCurrent();
}

void ModrinthPage::suggestCurrent()
{
    if (!isOpened)
        return;
    if (!m_choice.isComplete() || !m_current) {
        withdrawOffer();
        return;
    }
    const QString chosen = m_choice.version().toString();
    const auto found = std::find_if(m_current->versions.cbegin(), m_current->versions.cend(),
                                    [&chosen](const ModPlatform::IndexedVersion &version) {
                                        return version.fileId == QVariant(chosen);
                                    });
    if (found == m_current->versions.cend())
        return;
    // The address comes from the service's reply: a local file or another scheme is no download.
    if (!WebUrl::isWeb(QUrl(found->downloadUrl))) {
        // Withdrawn first, so that an earlier version's offer does not remain beside the error.
        withdrawOffer();
        showError(tr("The version %1 of %2 has no web address to download it from.")
                      .arg(found->name, m_current->name));
        return;
    }
    offer(*found, found->name, QStringLiteral("modrinth_"));
}

void ModrinthPage::updateUi()
{
    if (!m_current)
        return;
    const ModPlatform::IndexedPack &pack = *m_current;
    QString lead = PackDescriptionHtml::titleAndAuthors(pack, tr(" by "));
    // Drawn without the extra details until infoLoaded() calls again.
    if (pack.extraDataLoaded)
        lead += PackDescriptionHtml::extraInfo(pack.extraData);
    packDescription()->setDescription({.leadHtml = lead + QStringLiteral("<hr>"),
                                       .text = pack.extraData.body,
                                       .format = RemoteText::Format::Markdown,
                                       .tailHtml = pack.description.toHtmlEscaped(),
                                       .pageUrl = pack.websiteUrl});
}
