/*
 * Lays out the update offer in code and turns the button clicked into the dialog's result. The
 * constructor does all the work: an icon column beside the texts and release notes, and below them
 * a row of three buttons, each of which ends the dialog with its own code. Nothing is downloaded
 * or remembered here; the caller acts on the code it gets from exec() or finished().
 */
#include "ui/dialogs/UpdateAvailableDialog.h"

#include "core/BuildInfo.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// A pointSize of 0 keeps the size of the label's own font, as for the notes heading; the header
// passes 11. The parent owns the label.
QLabel *boldLabel(const QString &text, QWidget *parent, int pointSize = 0)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    label->setFont(font);
    return label;
}

} // namespace

UpdateAvailableDialog::UpdateAvailableDialog(const QString &currentVersion, const QString &availableVersion,
                                             const QString &releaseNotes, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("UpdateAvailableDialog"));
    setWindowTitle(tr("Update Available"));
    resize(636, 352);

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout_3"));
    auto *columns = new QHBoxLayout;
    columns->setObjectName(QStringLiteral("horizontalLayout"));

    auto *leftside = new QVBoxLayout;
    leftside->setObjectName(QStringLiteral("leftsideLayout"));
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setMinimumSize(64, 64);
    icon->setPixmap(QIcon::fromTheme(QStringLiteral("checkupdate")).pixmap(64));
    leftside->addWidget(icon);
    // Takes up the spare height below the icon, which keeps the icon at the top of its column.
    leftside->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    columns->addLayout(leftside);

    auto *main = new QVBoxLayout;
    main->setObjectName(QStringLiteral("mainLayout"));
    main->setContentsMargins(9, 9, 9, 9);
    // The versions come from the update feed: plain text.
    QLabel *header = boldLabel(tr("A new version of %1 is available!").arg(BuildInfo::current().displayName), this, 11);
    header->setObjectName(QStringLiteral("headerLabel"));
    header->setTextFormat(Qt::PlainText);
    main->addWidget(header);
    // Both versions go into one arg() call, which fills the two places in a single pass: with
    // "2.0" available and "1.9" running it reads "Version 2.0 is now available - you have 1.9 .".
    // Chained calls would also replace a "%2" found inside the first version's text.
    auto *versions = new QLabel(
        tr("Version %1 is now available - you have %2 . Would you like to download it now?")
            .arg(availableVersion, currentVersion),
        this);
    versions->setObjectName(QStringLiteral("versionAvailableLabel"));
    versions->setTextFormat(Qt::PlainText);
    versions->setWordWrap(true);
    main->addWidget(versions);
    QLabel *notesLabel = boldLabel(tr("Release Notes:"), this);
    notesLabel->setObjectName(QStringLiteral("releaseNotesLabel"));
    main->addWidget(notesLabel);

    // The notes come from the update's publisher: only plain formatting is shown, made into a
    // document on a worker at a bounded cost, and only web links open, in the browser.
    auto *notes = new ProjectDescriptionPage(this);
    notes->setObjectName(QStringLiteral("releaseNotes"));
    notes->setDescription({.text = releaseNotes, .format = RemoteText::Format::Markdown, .images = SafeHtml::Images::Drop});
    main->addWidget(notes);
    // The stretch of 1 gives the extra width to the texts and notes when the window grows; the
    // icon column has none.
    columns->addLayout(main, 1);
    layout->addLayout(columns);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto *skip = new QPushButton(tr("Skip This Version"), this);
    skip->setObjectName(QStringLiteral("skipButton"));
    buttons->addWidget(skip);
    // The expanding spacer holds the skip button at the left edge and pushes the other two to the
    // right.
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *later = new QPushButton(tr("Remind Me Later"), this);
    later->setObjectName(QStringLiteral("delayButton"));
    later->setCheckable(false);
    buttons->addWidget(later);
    auto *install = new QPushButton(tr("Install Update"), this);
    install->setObjectName(QStringLiteral("installButton"));
    // Enter chooses the install button unless another button has the focus.
    install->setDefault(true);
    buttons->addWidget(install);
    layout->addLayout(buttons);

    // The codes 10 to 12 stay clear of QDialog's own Rejected (0) and Accepted (1). So done()
    // emits finished() with the code but neither accepted() nor rejected(), and a caller has to
    // compare the result with Install, not with Accepted.
    connect(install, &QPushButton::clicked, this, [this] { done(Install); });
    connect(later, &QPushButton::clicked, this, [this] { done(DontInstall); });
    connect(skip, &QPushButton::clicked, this, [this] { done(Skip); });
}
