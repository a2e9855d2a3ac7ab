// The setters through which the main window shows its state on the dashboard.

#include "ui/shell/VeltraneShellWidget.h"

#include "core/text/SafeHtml.h"
#include "ui/shell/ShellBuilders.h"
#include "ui/shell/VeltraneAvatarStage.h"
#include "ui/shell/VeltraneToggle.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using ShellBuilders::makeMutedLabel;
using ShellBuilders::makeTitleLabel;

void VeltraneShellWidget::setAccount(const QString &name, const QPixmap &avatar)
{
    accountButton->setText(name.isEmpty() ? tr("Add account  \u25be") : tr("%1  \u25be").arg(name));
    accountButton->setToolTip(name.isEmpty() ? tr("Add Microsoft Account")
                                             : tr("Switch Minecraft account (current: %1)").arg(name));
    if (m_avatarStage)
        m_avatarStage->setAvatar(avatar);
    accountButton->setIcon(avatar.isNull() ? QIcon::fromTheme(QStringLiteral("noaccount")) : QIcon(avatar));
}

void VeltraneShellWidget::setSelectedInstance(const QString &name, const QString &, const QString &loaderVersion,
                                              const QString &detail, bool canLaunch, bool running)
{
    m_heroProfileName->setText(name.isEmpty() ? tr("No profile selected") : name);
    QStringList parts;
    if (!loaderVersion.isEmpty())
        parts << tr("Fabric Loader %1").arg(loaderVersion);
    if (!detail.isEmpty())
        parts << detail;
    m_selectorDetail->setText(parts.isEmpty() ? tr("Select or create a Veltrane profile")
                                              : parts.join(QStringLiteral("  \u2022  ")));

    // Without a profile, Play creates the first one.
    m_playButton->setEnabled(name.isEmpty() || canLaunch || running);
    m_settingsButton->setEnabled(!name.isEmpty());
    m_moreButton->setEnabled(!name.isEmpty());

    const bool wasRunning = m_playButton->property("running").toBool();
    m_playButton->setProperty("running", running);
    m_playButton->setText(running ? tr("\u25a0   Stop") : tr("\u25b6   Play"));
    // The theme's rule for a running Play button is only looked at again on a re-polish.
    if (running != wasRunning) {
        m_playButton->style()->unpolish(m_playButton);
        m_playButton->style()->polish(m_playButton);
    }
}

void VeltraneShellWidget::setStats(const QString &mods, const QString &resourcePacks, const QString &lastPlayed)
{
    m_statMods->setText(mods);
    m_statResourcePacks->setText(resourcePacks);
    m_statLastPlayed->setText(lastPlayed);
}

void VeltraneShellWidget::setRecentInstances(const QList<RecentInstanceEntry> &entries)
{
    QStringList parts;
    for (const RecentInstanceEntry &entry : entries)
        parts << QStringLiteral("%1|%2|%3|%4").arg(entry.id, entry.name, entry.subtitle, entry.lastPlayed);
    // The dashboard refreshes often; the rows are rebuilt only when what they show changed.
    const QString signature = parts.join(QStringLiteral(";;"));
    if (signature == m_recentSignature)
        return;
    m_recentSignature = signature;

    setUpdatesEnabled(false);
    while (QLayoutItem *item = m_recentLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (entries.isEmpty()) {
        m_recentEmptyLabel = makeMutedLabel(tr("No instances yet. Create your first Veltrane profile to get started."),
                                            this);
        m_recentEmptyLabel->setAlignment(Qt::AlignCenter);
        m_recentEmptyLabel->setMinimumHeight(130);
        m_recentLayout->addWidget(m_recentEmptyLabel);
    } else {
        m_recentEmptyLabel = nullptr;
        // Rows made now would come last in the Tab order; they go right after "View All".
        QWidget *previous = m_recentViewAll;
        for (const RecentInstanceEntry &entry : entries) {
            QFrame *row = makeRecentRow(entry);
            m_recentLayout->addWidget(row);
            for (QPushButton *play : row->findChildren<QPushButton *>()) {
                QWidget::setTabOrder(previous, play);
                previous = play;
            }
        }
        m_recentLayout->addStretch(1);
    }
    setUpdatesEnabled(true);
    update();
}

QFrame *VeltraneShellWidget::makeRecentRow(const RecentInstanceEntry &entry)
{
    auto *row = new QFrame(this);
    row->setObjectName(QStringLiteral("veltraneRecentRow"));
    row->setMinimumHeight(62);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 7, 9, 7);
    layout->setSpacing(10);

    auto *icon = new QLabel(row);
    icon->setPixmap(entry.icon.isNull()
                        ? ShellBuilders::logoPixmap(44)
                        : entry.icon.scaled(46, 46, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setFixedSize(48, 48);
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    // A pack's long name or a big font wraps instead of widening the page past its view.
    for (QLabel *text : {makeTitleLabel(entry.name, 13, row), makeMutedLabel(entry.subtitle, row)}) {
        text->setWordWrap(true);
        texts->addWidget(text);
    }
    layout->addLayout(texts, 1);

    QLabel *lastPlayed = makeMutedLabel(entry.lastPlayed, row);
    lastPlayed->setMinimumWidth(90);
    lastPlayed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(lastPlayed);

    auto *more = new QLabel(QStringLiteral("\u22ee"), row);
    more->setObjectName(QStringLiteral("veltraneRecentMore"));
    more->setFixedWidth(18);
    more->setAlignment(Qt::AlignCenter);
    layout->addWidget(more);

    auto *play = new QPushButton(QStringLiteral("\u25b6"), row);
    play->setObjectName(QStringLiteral("veltraneRecentPlay"));
    // The name may be a pack's: shown as text in the tool tip too.
    play->setToolTip(SafeHtml::fromPlainText(tr("Play %1").arg(entry.name)));
    play->setFixedSize(34, 34);
    connect(play, &QPushButton::clicked, this, [this, id = entry.id] { emit recentInstancePlayRequested(id); });
    layout->addWidget(play);
    return row;
}

void VeltraneShellWidget::setNews(const QString &, const QString &) {}

void VeltraneShellWidget::setClientStatus(const QString &installed, const QString &channel, const QString &detail)
{
    m_installedClient->setText(installed.isEmpty() ? tr("Not checked") : installed);
    m_channelLabel->setText(channel.isEmpty() ? tr("Stable") : channel);
    m_clientDetail->setText(detail);
}

void VeltraneShellWidget::setSelectors(const QStringList &versions, const QList<QPair<QString, QString>> &channels,
                                       const QString &currentVersion, const QString &currentChannelId)
{
    // Filling the selectors is no choice of the user's: nothing is emitted.
    {
        const QSignalBlocker blocker(profileCombo);
        profileCombo->clear();
        for (const QString &version : versions)
            profileCombo->addItem(tr("Fabric %1").arg(version), version);
        const int current = profileCombo->findData(currentVersion, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (current >= 0)
            profileCombo->setCurrentIndex(current);
    }
    const QSignalBlocker blocker(channelCombo);
    channelCombo->clear();
    for (const auto &[id, label] : channels)
        channelCombo->addItem(label, id);
    const int current = channelCombo->findData(currentChannelId, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (current >= 0)
        channelCombo->setCurrentIndex(current);
}

void VeltraneShellWidget::setModuleStates(bool optimizers, bool fullbright, bool keystrokes, bool discordRpc)
{
    const std::pair<VeltraneToggle *, bool> states[] = {
        {m_optimizersToggle, optimizers}, {m_fullbrightToggle, fullbright}, {m_keystrokesToggle, keystrokes},
        {m_discordToggle, discordRpc}};
    for (const auto &[toggle, checked] : states) {
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(checked);
    }
}

void VeltraneShellWidget::setLogText(const QString &text)
{
    QScrollBar *bar = m_logView->verticalScrollBar();
    // A reader at the end follows the log; one who scrolled up keeps the place.
    const int position = bar->value();
    const bool following = position >= bar->maximum() - 4;
    // Replacing the text scrolls to the top; the refresh runs every second.
    m_logView->setPlainText(text);
    bar->setValue(following ? bar->maximum() : position);
}

void VeltraneShellWidget::setBusy(bool busy, const QString &text)
{
    m_playButton->setEnabled(!busy);
    profileCombo->setEnabled(!busy);
    channelCombo->setEnabled(!busy);
    m_settingsButton->setEnabled(!busy && m_moreButton->isEnabled());
    m_busyLabel->setText(text);
    m_busyLabel->setVisible(busy || !text.isEmpty());
}
