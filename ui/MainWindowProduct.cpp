// The dashboard's product commands: the managed client's Play, repair, selectors, modules and
// the pages shown inside the dashboard. The managed client is not part of this build yet: these
// do what they can without it and say what is missing.

#include "ui/MainWindow.h"

#include "client/ClientManager.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/instances/BaseInstance.h"
#include "ui/MainWindowDialogs.h"
#include "ui/MainWindowHost.h"
#include "ui/shell/VeltraneShellWidget.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The end of a game log that the dashboard shows; the whole file can be many megabytes.
constexpr qint64 mainWindowLogPreviewBytes = 64 * 1024;

// Fills the dashboard's embedded area with a single centred text. Callers empty the area with
// clearEmbeddedPage() first; otherwise the notices would pile up in the layout.
void showShellNotice(VeltraneShellWidget *shell, const QString &text)
{
    auto *label = new QLabel(text, shell);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setProperty("muted", true);
    label->setMinimumHeight(180);
    shell->embeddedBodyLayout->addWidget(label, 1);
}

} // namespace

// The dashboard's Play button: hands the selected instance to the host, or asks the user to pick
// one if there is none.
void MainWindow::playSelectedInstance()
{
    if (!m_selectedInstance) {
        shell->setBusy(false, tr("Select or create a Minecraft instance first."));
        return;
    }
    m_services.host->launchInstance(m_selectedInstance);
}

void MainWindow::repairVeltraneClient()
{
    shell->setBusy(false, tr("Repairing the Veltrane client is not available in this build."));
}

// Shows the title, description and a notice in the dashboard, then opens the instance's window at
// pageId. Without a selection only the notice appears. Everything waits for clearEmbeddedPage() to
// agree: after a refusal the titles, the visible page and the windows all stay as they were.
void MainWindow::showInstancePageInShell(int page, const QString &title, const QString &description,
                                         const QString &pageId)
{
    // Pages that refused their edits stay in view with them.
    if (!shell->clearEmbeddedPage())
        return;
    shell->embeddedTitleLabel->setText(title);
    shell->embeddedSubtitleLabel->setText(description);
    if (!m_selectedInstance)
        showShellNotice(shell, tr("Select or create a Minecraft instance to use this page."));
    else
        showShellNotice(shell, tr("This page opens in the instance's window in this build."));
    shell->setPage(page);
    if (m_selectedInstance)
        m_services.host->showInstanceWindow(m_selectedInstance, pageId);
}

void MainWindow::showAccountsPageInShell()
{
    // As for the instance pages, a refusal leaves the dashboard untouched and the settings window
    // closed.
    if (!shell->clearEmbeddedPage())
        return;
    shell->embeddedTitleLabel->setText(tr("Profiles"));
    shell->embeddedSubtitleLabel->setText(tr("Manage Microsoft accounts used by Veltrane Client."));
    showShellNotice(shell, tr("The accounts open in the settings window in this build."));
    shell->setPage(VeltraneShellWidget::Profiles);
    m_services.host->showGlobalSettings(this, QStringLiteral("accounts"));
}

void MainWindow::showSettingsPageInShell()
{
    if (!shell->clearEmbeddedPage())
        return;
    shell->embeddedTitleLabel->setText(tr("Settings"));
    shell->embeddedSubtitleLabel->setText(tr("Launcher, Minecraft, Java and appearance settings."));
    showShellNotice(shell, tr("The settings open in their own window in this build."));
    shell->setPage(VeltraneShellWidget::Settings);
    m_services.host->showGlobalSettings(this, QStringLiteral("launcher-settings"));
}

void MainWindow::onModulePreferenceChanged(const QString &, bool)
{
    shell->setBusy(false, tr("Client modules are not available in this build."));
}

void MainWindow::refreshDashboard()
{
    // The home page's profile, stats and recent instances come with the managed client.
}

// Shows the end of the selected instance's latest.log. The file is read afresh on each call, and a
// log that cannot be opened is reported as not there yet.
void MainWindow::refreshLogPreview()
{
    if (!m_selectedInstance) {
        shell->setLogText(tr("Select an instance to see its latest game log."));
        return;
    }
    QFile log(QDir(m_selectedInstance->gameFolder()).filePath(QStringLiteral("logs/latest.log")));
    if (!log.open(QIODevice::ReadOnly)) {
        shell->setLogText(tr("%1 has no game log yet.").arg(m_selectedInstance->instanceName()));
        return;
    }
    // A log of 200000 bytes is read from byte 134464 on, which leaves the last 65536. The cut can
    // fall inside a line or a UTF-8 character, so the preview may begin with half a line or a
    // replacement character.
    if (log.size() > mainWindowLogPreviewBytes)
        log.seek(log.size() - mainWindowLogPreviewBytes);
    shell->setLogText(QString::fromUtf8(log.readAll()));
}

// Switches the selected instance to another version and channel after the user agrees. A running
// game is refused before the question is asked, because its files would be replaced under it. Each
// way out after the selection check, whether refused, declined, failed or done, passes through
// refreshDashboard().
void MainWindow::onSelectorChanged(const QString &version, const QString &channelId)
{
    if (!m_selectedInstance)
        return;
    if (m_selectedInstance->isRunning()) {
        m_services.dialogs->showError(this, tr("Veltrane Client"),
                                      tr("%1 is running. Close the game before changing its version or channel.")
                                          .arg(m_selectedInstance->instanceName()));
        refreshDashboard();
        return;
    }
    // The three values go into one arg() call, which fills all places at once; with chained calls,
    // an instance name containing "%2" would be mistaken for a place to fill.
    const bool confirmed = m_services.dialogs->askQuestion(
        this, tr("Veltrane Client"),
        tr("Switch %1 to Minecraft %2 on the %3 channel? The managed client files of the instance will be replaced.")
            .arg(m_selectedInstance->instanceName(), version, channelId));
    if (confirmed) {
        // Filled by applyChannelToSelected() and shown only when that returns false.
        QString error;
        if (!applyChannelToSelected(version, channelId, &error))
            m_services.dialogs->showError(this, tr("Veltrane Client"), error);
    }
    refreshDashboard();
}

bool MainWindow::applyChannelToSelected(const QString &version, const QString &channelId, QString *error)
{
    // The cast gives null when nothing is selected or the instance is not a MinecraftInstance, and
    // that null is passed on to applyChannel().
    return ClientManager::applyChannel(qobject_cast<MinecraftInstance *>(m_selectedInstance.data()), version,
                                       channelId, error);
}
