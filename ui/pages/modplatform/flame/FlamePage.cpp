/*
 * Supplies the shared pack page with its CurseForge parts: the model, the category download, the
 * sort labels and a note on blocked downloads. Choosing a pack runs selectionChanged, which loads
 * what is not there yet and draws what is known at once; updateUi runs again when the extra data
 * arrives. The version box lists m_current->versions in order, so a row number there is also an
 * index into that list, and suggestCurrent uses it to make or withdraw the dialog's offer.
 */
#include "ui/pages/modplatform/flame/FlamePage.h"

#include "core/BuildInfo.h"
#include "net/WebUrl.h"
#include "ui/dialogs/instance/NewInstanceDialog.h"
#include "ui/pages/modplatform/PackDescriptionHtml.h"
#include "ui/pages/modplatform/flame/FlameModel.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace flamepage {

// The order matters: Flame::ListModel sends the sort index plus one, so "Sort by Name" at index 3
// asks for field 4. The context string has to match the class whose tr() looks the texts up.
const char *const sortTexts[] = {
    QT_TRANSLATE_NOOP("FlamePage", "Sort by Featured"),
    QT_TRANSLATE_NOOP("FlamePage", "Sort by Popularity"),
    QT_TRANSLATE_NOOP("FlamePage", "Sort by Last Updated"),
    QT_TRANSLATE_NOOP("FlamePage", "Sort by Name"),
    QT_TRANSLATE_NOOP("FlamePage", "Sort by Author"),
    QT_TRANSLATE_NOOP("FlamePage", "Sort by Total Downloads"),
};

// Runs on a worker.
QList<ModPlatform::Category> readFlameCategories(const QByteArray &response, const std::atomic_bool &stop)
{
    const auto categories = FlameAPI::readCategories(response, stop);
    // Checked before the error, so that a reading stopped halfway is dropped without being logged
    // as a failure.
    if (stop)
        return {};
    if (!categories) {
        qCritical() << "Failed to parse response from categories:" << categories.error();
        qDebug() << response;
        return {};
    }
    return *categories;
}

} // namespace flamepage

FlamePage::FlamePage(NewInstanceDialog *dialog) : PlatformPackPage(dialog, QStringLiteral("FlamePage"))
{
    m_noteLabel = new QLabel(this);
    m_noteLabel->setObjectName(QStringLiteral("label_2"));
    QFont italic = m_noteLabel->font();
    italic.setItalic(true);
    m_noteLabel->setFont(italic);
    m_noteLabel->setAlignment(Qt::AlignCenter);
    m_noteLabel->setWordWrap(true);
    outerLayout()->addWidget(m_noteLabel);

    Setup setup;
    setup.model = new Flame::ListModel(this);
    setup.api = &m_api;
    setup.categoriesTask = [this] { return m_api.categoriesTask(ModPlatform::ResourceType::Modpack); };
    setup.readCategories = &flamepage::readFlameCategories;
    for (const char *text : flamepage::sortTexts)
        setup.sortTexts << tr(text);
    setup.cacheBase = QStringLiteral("FlamePacks");
    setup.extendedFilter = false;
    setup.progressPosition = 2;
    setUp(setup);
    // Writes to m_noteLabel, so it can run only once the label exists.
    retranslate();
}

void FlamePage::retranslate()
{
    PlatformPackPage::retranslate();
    m_noteLabel->setText(tr("Note: CurseForge allows creators to block access to third-party tools like %1. As such, "
                            "you may need to manually download some mods to be able to install a modpack.")
                             .arg(BuildInfo::current().displayName));
}

Flame::ListModel *FlamePage::model() const
{
    // The cast holds because the constructor gives setUp a Flame::ListModel; a different model
    // there would make it undefined behaviour.
    return static_cast<Flame::ListModel *>(m_model);
}

void FlamePage::selectionChanged(const QModelIndex &curr)
{
    if (!takeSelection(curr))
        return;

    const bool filterChanged = filterWidget() && filterWidget()->changed();
    // A changed filter loads the versions again even if the pack has some; otherwise the ones at
    // hand fill the box straight away.
    if (!m_current->versionsLoaded || filterChanged) {
        loadVersions(curr);
    } else {
        addVersionEntries(false);
        suggestCurrent();
    }
    if (!m_current->extraDataLoaded)
        loadInfo();
    // Draws the title and short description now; if the extra data is still loading, the callback
    // in loadInfo draws again with links and body.
    updateUi();
}

void FlamePage::addVersionEntries(bool justLoaded)
{
    // Nothing may be skipped or reordered here: versionChosen stores the row and suggestCurrent
    // looks it up with versions.at().
    for (const ModPlatform::IndexedVersion &version : std::as_const(m_current->versions))
        versionSelectionBox()->addItem(justLoaded ? version.labelText() : version.name, version.downloadUrl);
    // The -1 is an int where versions store a string, and versionChosen tells the placeholder
    // apart by that type, not by its text.
    if (versionSelectionBox()->count() == 0)
        versionSelectionBox()->addItem(tr("No version is available!"), -1);
}

void FlamePage::loadInfo()
{
    qDebug() << "Loading flame modpack extra info";
    PlatformPackPage::loadInfo([this] { updateUi(); }, [](const QString &reason) {
        qWarning() << "Failed to load extra info for the current pack:" << reason;
    });
}

void FlamePage::versionChosen(int index)
{
    // The "No version is available!" entry carries a number; the versions carry their address.
    const QVariant data = index == -1 ? QVariant() : versionSelectionBox()->itemData(index);
    // Row 2 with a version gives 2; the placeholder, or index -1, gives an empty QVariant. A
    // version with an empty address still holds a string, so it counts as chosen and
    // suggestCurrent can explain why it is blocked.
    m_choice.chooseVersion(index == -1 || data.typeId() == QMetaType::Int ? QVariant() : QVariant(index));
    if (m_choice.hasVersion())
        suggestCurrent();
}

void FlamePage::suggestCurrent()
{
    if (!isOpened)
        return;
    const int chosen = m_choice.hasVersion() ? m_choice.version().toInt() : -1;
    // The size check keeps an index chosen from a longer list from reaching at(), which must not
    // be called out of range.
    if (chosen == -1 || !m_current || chosen >= m_current->versions.size()) {
        withdrawOffer();
        return;
    }
    const ModPlatform::IndexedVersion &version = m_current->versions.at(chosen);
    // Authors may keep their files from other programs: then there is nothing to download.
    if (version.downloadUrl.isEmpty() || !WebUrl::isWeb(QUrl(version.downloadUrl))) {
        // Withdrawn before the message is shown, so that an earlier version's offer does not stay
        // in the dialog beside the error.
        withdrawOffer();
        const QString fileName = version.fileName.isEmpty() ? version.name : version.fileName;
        showError(
            tr("The modpack %1 is blocked for third-parties! Please download it manually.").arg(fileName));
        return;
    }
    // Removes the message a blocked version chosen earlier may have left.
    clearError();
    offer(version, QString(), QStringLiteral("curseforge_"));
}

void FlamePage::updateUi()
{
    if (!m_current)
        return;
    const ModPlatform::IndexedPack &pack = *m_current;
    QString text = PackDescriptionHtml::titleAndAuthors(pack, tr(" by "));
    if (pack.extraDataLoaded) {
        const ModPlatform::ProjectExtraInfo &extra = pack.extraData;
        if (!extra.issuesUrl.isEmpty() || !extra.sourceUrl.isEmpty() || !extra.wikiUrl.isEmpty())
            text += QStringLiteral("<br><br>") + tr("External links:") + QStringLiteral("<br>");
        const std::pair<QString, QString> links[] = {
            {extra.issuesUrl, tr("Issues: <a href=\"%1\">%1</a>")},
            {extra.wikiUrl, tr("Wiki: <a href=\"%1\">%1</a>")},
            {extra.sourceUrl, tr("Source code: <a href=\"%1\">%1</a>")},
        };
        for (const auto &[url, format] : links) {
            // The escaped address fills both %1 places, the link target and its text; a "&" in it
            // becomes "&amp;" and cannot break the markup.
            if (!url.isEmpty())
                text += QStringLiteral("- ") + format.arg(url.toHtmlEscaped()) + QStringLiteral("<br>");
        }
        if (!extra.body.isEmpty())
            text += QStringLiteral("<hr>");
    }
    // CurseForge's description is HTML already; the view keeps only what is safe of it.
    packDescription()->setDescription({.leadHtml = text,
                                       .text = pack.extraDataLoaded ? pack.extraData.body : QString(),
                                       .tailHtml = pack.description.toHtmlEscaped(),
                                       .pageUrl = pack.websiteUrl});
}
