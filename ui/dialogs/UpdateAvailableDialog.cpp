#include "ui/dialogs/UpdateAvailableDialog.h"

#include "core/text/Markdown.h"
#include "ui/DesktopShell.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

UpdateAvailableDialog::UpdateAvailableDialog(const QString &currentVersion, const QString &availableVersion,
                                             const QString &releaseNotes, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Update Available"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("A new version is available: %1 (you have %2).").arg(availableVersion, currentVersion),
                                 this));

    // The notes come from the update's publisher: links open in the browser, and only web links.
    auto *notes = new QTextBrowser(this);
    notes->setOpenLinks(false);
    notes->setHtml(renderMarkdownHtml(releaseNotes));
    connect(notes, &QTextBrowser::anchorClicked, this, [](const QUrl &url) { DesktopShell::openWebUrl(url); });
    layout->addWidget(notes);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *install = buttons->addButton(tr("Install Update"), QDialogButtonBox::AcceptRole);
    QPushButton *later = buttons->addButton(tr("Remind Me Later"), QDialogButtonBox::RejectRole);
    QPushButton *skip = buttons->addButton(tr("Skip This Version"), QDialogButtonBox::DestructiveRole);
    install->setDefault(true);
    connect(install, &QPushButton::clicked, this, [this] { done(Install); });
    connect(later, &QPushButton::clicked, this, [this] { done(DontInstall); });
    connect(skip, &QPushButton::clicked, this, [this] { done(Skip); });
    layout->addWidget(buttons);
}
