/*
 * Builds the two tabs of the page, supplies its real dialogs and carries out what its buttons ask
 * for. The constructor creates and names the widgets, sets their texts, connects the slots by
 * those names and then gives the managed list its source. On apply the settings widget stores its
 * values, while the buttons act at once. Downloading and removing ask the user through m_prompts,
 * so replacing those functions changes the dialogs but not the rules around them.
 */
#include "ui/pages/global/game/JavaPage.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "java/JavaCommon.h"
#include "java/JavaInstall.h"
#include "java/JavaInstallList.h"
#include "java/JavaPrompts.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/widgets/PageScrollArea.h"
#include "ui/widgets/settings/JavaSettingsWidget.h"
#include "ui/widgets/versions/VersionSelectWidget.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

JavaPage::JavaPage() : m_prompts(dialogPrompts())
{
    buildForm();
    retranslate();
    // The slots are found by name, as on_removeJavaButton_clicked is for the child called
    // removeJavaButton. This has to follow buildForm, which creates the children, and a renamed
    // button loses its slot without a compile error.
    QMetaObject::connectSlotsByName(this);

    // A list of its own: only the runtimes the launcher installed, probed anew for every page.
    m_managedJavaList->attachVersionList(new JavaInstallList(this, true));
    m_managedJavaList->setResizeColumn(2);
    m_managedJavaList->selectPreferredVersion();
    m_managedJavaList->setEmptyText(tr("No managed Java versions are installed"));
    m_managedJavaList->setLoadErrorText(tr("Couldn't load the managed Java list!"));
}

JavaPage::~JavaPage() = default;

// Each function gets its parent widget at the call and captures nothing, so the set can be made
// before the page has any widgets.
JavaPage::Prompts JavaPage::dialogPrompts()
{
    Prompts prompts;
    prompts.confirmRemoval = [](QWidget *parent, const QString &folderPath) {
        std::unique_ptr<QMessageBox> box(SelectableMessageBox::create(
            parent, tr("Confirm Deletion"),
            tr("You are about to remove  the Java installation named \"%1\".\nAre you sure?").arg(folderPath),
            QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No));
        // No is the default button, and any answer other than Yes keeps the runtime.
        return box->exec() == QMessageBox::Yes;
    };
    prompts.refuseRemoval = [](QWidget *parent, const QString &reason) {
        std::unique_ptr<QMessageBox> box(SelectableMessageBox::create(parent, tr("Cannot remove"), reason,
                                                                      QMessageBox::Warning, QMessageBox::Ok,
                                                                      QMessageBox::Ok));
        box->exec();
    };
    prompts.installJava = [](QWidget *parent) {
        JavaSettingsWidget::Environment().openJavaDownloader(parent, nullptr);
    };
    prompts.javaPrompts = [](QWidget *parent) { return JavaSettingsWidget::Environment().javaPrompts(parent); };
    return prompts;
}

void JavaPage::buildForm()
{
    setObjectName(QStringLiteral("JavaPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    layout->addWidget(m_tabWidget);

    // Created without a parent; addTab hands the page to the tab widget, which then owns it.
    auto *generalTab = new QWidget;
    generalTab->setObjectName(QStringLiteral("general"));
    auto *generalLayout = new QVBoxLayout(generalTab);
    auto *generalScrollArea = new PageScrollArea(generalTab);
    generalScrollArea->setObjectName(QStringLiteral("generalScrollArea"));
    generalScrollArea->setWidgetResizable(true);
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto *contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    m_javaSettings = new JavaSettingsWidget(nullptr, contents);
    m_javaSettings->setObjectName(QStringLiteral("javaSettings"));
    contentsLayout->addWidget(m_javaSettings);
    // The contents have their layout by now: a scroll area does not show a widget whose layout is
    // added after this call.
    generalScrollArea->setWidget(contents);
    generalLayout->addWidget(generalScrollArea);
    // Named once: the tab's title is not among the texts a language change sets again.
    m_tabWidget->addTab(generalTab, tr("General"));

    m_managementTab = new QWidget;
    m_managementTab->setObjectName(QStringLiteral("management"));
    auto *managementLayout = new QVBoxLayout(m_managementTab);
    auto *buttons = new QHBoxLayout;
    m_downloadJavaButton = new QPushButton(m_managementTab);
    m_downloadJavaButton->setObjectName(QStringLiteral("downloadJavaButton"));
    buttons->addWidget(m_downloadJavaButton);
    m_removeJavaButton = new QPushButton(m_managementTab);
    m_removeJavaButton->setObjectName(QStringLiteral("removeJavaButton"));
    buttons->addWidget(m_removeJavaButton);
    buttons->addStretch();
    m_refreshJavaButton = new QPushButton(m_managementTab);
    m_refreshJavaButton->setObjectName(QStringLiteral("refreshJavaButton"));
    buttons->addWidget(m_refreshJavaButton);
    managementLayout->addLayout(buttons);
    m_managedJavaList = new VersionSelectWidget(m_managementTab);
    m_managedJavaList->setObjectName(QStringLiteral("managedJavaList"));
    managementLayout->addWidget(m_managedJavaList, 1);
    // Added without a title; retranslate finds the tab by its page and names it.
    m_tabWidget->addTab(m_managementTab, QString());
    m_tabWidget->setCurrentIndex(0);
}

void JavaPage::retranslate()
{
    m_tabWidget->setTabText(m_tabWidget->indexOf(m_managementTab), tr("Installations"));
    m_downloadJavaButton->setText(tr("Download"));
    m_removeJavaButton->setText(tr("Remove"));
    m_refreshJavaButton->setText(tr("Refresh"));
}

bool JavaPage::apply()
{
    // Stored first because the check below reads JvmArgs back from the settings; the other way
    // round it would judge the arguments of the last apply.
    m_javaSettings->storeToSettings();
    // The check only warns: the arguments are the user's to keep.
    JavaCommon::validateJvmArguments(AppServices::stringSetting(QStringLiteral("JvmArgs")),
                                     m_prompts.javaPrompts(this).get());
    return true;
}

void JavaPage::on_downloadJavaButton_clicked()
{
    m_prompts.installJava(this);
    // Whatever the dialog did, the folder may have changed.
    m_managedJavaList->reloadList();
}

// Looks for the direct child of the Java folder that contains the selected runtime and removes
// that child after a confirmation. Nothing happens when no child matches, as with a runtime that
// lies elsewhere.
void JavaPage::on_removeJavaButton_clicked()
{
    const auto install = std::dynamic_pointer_cast<JavaInstall>(m_managedJavaList->currentVersion());
    // Null both for an empty selection and for an entry that is not a Java installation.
    if (!install)
        return;
    AppServices *services = AppServices::instance();
    if (!services)
        return;
    // The runtime is the whole folder below the Java folder, not only the installation's own
    // folder. Compared with a separator after the folder's name: "jdk-17" must not take
    // "jdk-17.0.2" with it.
    const QString installFolder = QFileInfo(QFileInfo(install->path).absolutePath()).canonicalFilePath() + '/';
    const QDir javaFolder(services->javaInstallDir());
    // A Java folder set to the home folder, or to the data folder itself, would take the
    // launcher's data with a runtime's folder.
    const QString javaPath = javaFolder.canonicalPath();
    // The working directory is taken as the launcher's data folder.
    const QString dataPath = QDir::current().canonicalPath();
    // With the data in /home/u/launcher, a Java folder of /home/u or /home/u/launcher is refused,
    // while /home/u/launcher/java passes. A Java folder that does not exist has an empty canonical
    // path; it skips this test and yields no entries below.
    if (!javaPath.isEmpty() && (dataPath == javaPath || dataPath.startsWith(javaPath + '/'))) {
        m_prompts.refuseRemoval(this, tr("The Java folder %1 holds the launcher's data folder %2. Runtimes are not "
                                         "removed from it; choose a folder of their own for downloaded Java.")
                                          .arg(QDir::toNativeSeparators(javaPath), QDir::toNativeSeparators(dataPath)));
        return;
    }
    const QFileInfoList folders = javaFolder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &folder : folders) {
        const QString canonical = folder.canonicalFilePath();
        // An empty canonical path, as for an entry that has vanished, must be skipped first: with
        // the separator added it would be "/", which starts every absolute Unix path. For a
        // runtime at /data/java/jdk-17/bin/java, installFolder is /data/java/jdk-17/bin/ and the
        // entry /data/java/jdk-17 matches.
        if (canonical.isEmpty() || !installFolder.startsWith(canonical + '/'))
            continue;
        if (!m_prompts.confirmRemoval(this, QDir::toNativeSeparators(canonical)))
            return;
        FS::removePath(canonical);
        m_managedJavaList->reloadList();
        return;
    }
}

void JavaPage::on_refreshJavaButton_clicked()
{
    m_managedJavaList->reloadList();
}
