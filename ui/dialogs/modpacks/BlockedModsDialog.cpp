/*
 * Searches watched folders for the files named in the caller's list and marks the entries found.
 * Paths from folder scans and file changes pass isCandidate before they enter m_pending, while
 * dropped files enter it directly; runHashTask turns that set into hashers, and checkHash compares
 * each result with the list. One hash task is reused, so paths that arrive while it runs wait
 * until hashTaskFinished starts another run. updateState redraws both listings and accepts the
 * dialog once no entry is unmatched. After done sets m_closed, runHashTask and checkHash ignore
 * whatever still arrives.
 */
#include "ui/dialogs/modpacks/BlockedModsDialog.h"

#include "core/AppServices.h"
#include "core/files/RegularFile.h"
#include "ui/DesktopShell.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Names, hashes and paths come from the pack, its platform and the disk: shown as text.
QString escapedForListing(const QString &text)
{
    return text.toHtmlEscaped();
}

// The listing quotes its link targets with single quotes, and the text view takes attribute
// values as written, without decoding character references: the address goes in
// percent-encoded, quotes included, so it stays one attribute and still leads where it said.
QString linkTarget(const QString &address)
{
    // toEncoded turns a space into %20 but leaves an apostrophe alone, as it is legal in an
    // address; hence the separate replacement. An address ending in "a b's" comes out ending in
    // "a%20b%27s".
    QString encoded = QString::fromLatin1(QUrl(address, QUrl::TolerantMode).toEncoded());
    return encoded.replace(QLatin1Char('\''), QStringLiteral("%27"));
}

} // namespace

BlockedModsDialog::BlockedModsDialog(QWidget *parent, const QString &title, const QString &text,
                                     QList<BlockedMod> &mods, const QString &hashType)
    : QDialog(parent), m_mods(mods), m_hashType(hashType)
{
    // The lower bound keeps at least one hash running at a time: a setting of 0 or -2 gives 1,
    // while 6 stays 6.
    m_hashTask = makeShared<ConcurrentTask>(
        QStringLiteral("MakeHashesTask"),
        std::max(1, AppServices::intSetting(QStringLiteral("NumberOfConcurrentTasks"))));
    connect(m_hashTask.get(), &Task::finished, this, &BlockedModsDialog::hashTaskFinished);
    m_chooseFolder = [](QWidget *chooserParent, const QString &caption, const QString &start) {
        return QFileDialog::getExistingDirectory(chooserParent, caption, start, QFileDialog::ShowDirsOnly);
    };

    // Has to come before the connects and setText below, because the widget pointers are null
    // until the form is built.
    buildForm();
    connect(m_openMissingButton, &QPushButton::clicked, this, &BlockedModsDialog::openMissing);
    connect(m_downloadFolderButton, &QPushButton::clicked, this, &BlockedModsDialog::addDownloadFolder);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &BlockedModsDialog::directoryChanged);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &BlockedModsDialog::fileChanged);

    qDebug() << "[Blocked Mods Dialog] Mods List:" << m_mods;

    // The folders are read once the dialog runs, so a caller's exec() sees the automatic
    // acceptance of a list that is complete from the start.
    QTimer::singleShot(0, this, [this] {
        // The timer may fire after the user has already ended the dialog; the list must stay
        // untouched then.
        if (m_closed)
            return;
        // The order matters: the scan walks the folders the watcher holds, so the watches must
        // exist first. updateState comes last because a scan can match entries by name alone,
        // without any hash result to trigger a redraw.
        setupWatches();
        scanWatchedFolders();
        updateState();
    });

    setWindowTitle(title);
    m_labelDescription->setText(text);
    connect(m_watchedListing, &QTextBrowser::anchorClicked, this, [](const QUrl &url) {
        if (url.isLocalFile())
            DesktopShell::openLocalPath(QFileInfo(url.toLocalFile()));
    });
    setAcceptDrops(true);
    // Only draws, where updateState could also accept: the constructor must not end a dialog that
    // has not been run yet. No folder is watched at this point, so that listing starts empty.
    refreshDisplay();
}

BlockedModsDialog::~BlockedModsDialog()
{
    // Connections are cut before the abort. A dialog destroyed without passing through done still
    // has m_closed false, and the end of the task would otherwise reach hashTaskFinished, which
    // could start another run in the middle of destruction.
    m_watcher.disconnect(this);
    m_hashTask->disconnect(this);
    for (const auto &hasher : std::as_const(m_hashers))
        hasher->disconnect(this);
    if (m_hashTask->isRunning())
        m_hashTask->abort();
    // A hash cannot stop halfway through a file; the dialog waits for the few that were reading.
    for (const auto &hasher : std::as_const(m_hashers))
        hasher->waitForFinished();
}

// QDialog's accept and reject both end here, so this one override covers OK, Cancel and the
// automatic acceptance from updateState.
void BlockedModsDialog::done(int r)
{
    // Stopped before the end is announced: a caller that copies the matches from its handler of
    // accepted or finished must find the list as it was when the user chose.
    m_closed = true;
    disconnect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &BlockedModsDialog::directoryChanged);
    disconnect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &BlockedModsDialog::fileChanged);
    stopHashing();
    QDialog::done(r);
}

// The installer works on the list once the dialog has ended: no later hash may change it then.
void BlockedModsDialog::stopHashing()
{
    // Emptying the set and dropping the flag leaves nothing for a further run. The queued call
    // below holds its own shared pointer to the task, so the task outlives the dialog if the
    // dialog is deleted before the call is delivered.
    m_pending.clear();
    m_rehashPending = false;
    // The end may come from inside a hasher's result; the abort waits until that has returned.
    QMetaObject::invokeMethod(
        m_hashTask.get(),
        [task = m_hashTask] {
            if (task->isRunning())
                task->abort();
        },
        Qt::QueuedConnection);
}

void BlockedModsDialog::openMissing()
{
    // Opens one page for each entry still unmatched, so pressing the button again after some files
    // were found skips those.
    for (const BlockedMod &mod : std::as_const(m_mods)) {
        if (!mod.matched)
            DesktopShell::openWebUrl(QUrl(mod.websiteUrl, QUrl::TolerantMode));
    }
}

void BlockedModsDialog::addDownloadFolder()
{
    const QString folder = m_chooseFolder(this, tr("Select directory where you downloaded the mods"),
                                          QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    // The chooser returns an empty string when the user cancels it.
    if (folder.isEmpty())
        return;
    qDebug() << "[Blocked Mods Dialog] Adding watch path:" << folder;
    // The watcher reports only later changes, so files already in the folder have to be picked up
    // by the explicit scan. Subfolders are not added here, unlike in watchPath with recursive set.
    m_watcher.addPath(folder);
    scanFolder(folder, true);
    updateState();
}

void BlockedModsDialog::directoryChanged(const QString &path)
{
    qDebug() << "[Blocked Mods Dialog] Directory changed:" << path;
    // Runs before the scan, so an entry released because its file is gone can be matched again by
    // the same scan, for instance when the file was merely renamed.
    BlockedMods::forgetVanished(m_mods);
    scanFolder(path, true);
    // A file found by its name alone is matched during the scan and must show (and may complete
    // the list) at once, not only after the next hash.
    updateState();
}

// A file that did not match when it was hashed may still be being written where it appeared
// (a download saved in place, a copy): it is hashed again whenever it changes.
void BlockedModsDialog::fileChanged(const QString &path)
{
    if (m_closed)
        return;
    // A deleted file has nothing to hash, so its own watch is dropped. If it appears again in a
    // watched folder, directoryChanged finds it.
    if (!QFileInfo::exists(path)) {
        m_watcher.removePath(path);
        return;
    }
    qDebug() << "[Blocked Mods Dialog] File changed:" << path;
    // isCandidate may match the entry by name and return false; that is why updateState below runs
    // even when nothing was queued.
    if (isCandidate(path)) {
        m_pending.insert(path);
        runHashTask();
    }
    updateState();
}

void BlockedModsDialog::setupWatches()
{
    // The downloads folder is followed into its subfolders only if the setting asks for it; the
    // central mods folder always is.
    const QString downloads = AppServices::stringSetting(QStringLiteral("DownloadsDir"));
    const QString centralMods = AppServices::stringSetting(QStringLiteral("CentralModsDir"));
    watchPath(downloads, AppServices::boolSetting(QStringLiteral("DownloadsDirWatchRecursive")));
    watchPath(centralMods, true);
}

void BlockedModsDialog::watchPath(const QString &path, bool recursive)
{
    const QFileInfo info(path);
    if (!info.isReadable()) {
        qWarning() << "[Blocked Mods Dialog] Failed to add Watch Path (unable to read):" << path;
        return;
    }
    // Resolving links gives each folder one spelling to compare. If a folder "mods" holds a link
    // back to itself, the link resolves to "mods", which the watcher already has, and the
    // recursion stops there.
    const QString canonical = info.canonicalFilePath();
    // The canonical path also ends a loop of linked folders.
    if (m_watcher.directories().contains(canonical) || m_watcher.files().contains(canonical))
        return;
    qDebug() << "[Blocked Mods Dialog] Adding Watch Path:" << path;
    // Must precede the descent into subfolders, since the check above recognises a visited folder
    // only by its presence in the watcher.
    m_watcher.addPath(canonical);
    if (!info.isDir() || !recursive)
        return;
    const QFileInfoList folders = QDir(canonical).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &folder : folders)
        watchPath(folder.canonicalFilePath(), recursive);
}

// Collects candidates from all folders before starting the task. Starting it with the first folder
// would leave the files of the others waiting for a second run.
void BlockedModsDialog::scanWatchedFolders()
{
    const QStringList folders = m_watcher.directories();
    for (const QString &folder : folders)
        scanFolder(folder, false);
    runHashTask();
}

// Looks at the files directly in the folder, hidden ones included; subfolders are covered only if
// they are watched themselves. Pass start as false when more paths will follow and the caller
// starts the task itself.
void BlockedModsDialog::scanFolder(const QString &path, bool start)
{
    const QFileInfoList files = QDir(path).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &file : files) {
        const QString filePath = file.absoluteFilePath();
        if (!isCandidate(filePath))
            continue;
        qDebug() << "[Blocked Mods Dialog] adding a Hash task for" << filePath << "to the pending set.";
        m_pending.insert(filePath);
    }
    if (start)
        runHashTask();
}

// Returns true only if the file must be hashed. This is more than a test: a file accepted by name
// alone is entered in the list here and yields false, so callers have to follow up with
// updateState to show it and perhaps finish the dialog.
bool BlockedModsDialog::isCandidate(const QString &path)
{
    const BlockedMods::NameVerdict verdict = BlockedMods::judgeName(m_mods, QFileInfo(path).fileName());
    switch (verdict.kind) {
    case BlockedMods::NameVerdict::Ignore:
        return false;
    case BlockedMods::NameVerdict::FoundByName: {
        BlockedMod &mod = m_mods[verdict.index];
        mod.matched = true;
        mod.localPath = path;
        mod.move = shouldMove(path);
        return false;
    }
    case BlockedMods::NameVerdict::Hash:
        break;
    }
    // The index is used only for the FoundByName and Hash verdicts; Ignore has returned before
    // this point. The name comparison below affects just the log text, not the result.
    const BlockedMod &mod = m_mods.at(verdict.index);
    if (QFileInfo(path).fileName().compare(mod.name, Qt::CaseInsensitive) == 0)
        qDebug() << "[Blocked Mods Dialog] Name match found:" << mod.name << "| From path:" << path;
    else
        qDebug() << "[Blocked Mods Dialog] Lax name match found:" << mod.name << "| From path:" << path;
    return true;
}

// Starts one run over everything in m_pending, or notes that another is needed. Say A and B are
// being hashed when C arrives: C stays in m_pending and m_rehashPending becomes true, then
// hashTaskFinished calls this again and the second run takes C alone.
void BlockedModsDialog::runHashTask()
{
    if (m_closed)
        return;
    if (m_hashTask->isRunning()) {
        qDebug() << "[Blocked Mods Dialog] queueing another run of the hashing task";
        qDebug() << "[Blocked Mods Dialog] pending hash tasks:" << m_pending;
        m_rehashPending = true;
        return;
    }
    // Cleared before the empty check, so a request with nothing left to hash does not linger and
    // cause a further run later.
    m_rehashPending = false;
    if (m_pending.isEmpty())
        return;
    qDebug() << "[Blocked Mods Dialog] there are pending hash tasks, building and running tasks";
    m_hashTask->clear();
    // Only finished hashers are dropped. One that is still reading must stay in m_hashers, because
    // the destructor waits for the hashers it finds there.
    m_hashers.erase(std::remove_if(m_hashers.begin(), m_hashers.end(),
                                   [](const Hashing::Hasher::Ptr &hasher) { return hasher->isFinished(); }),
                    m_hashers.end());
    // Takes the paths and leaves m_pending empty in one step, so paths arriving during this run
    // gather in a fresh set. Being a set, it also hashes a path reported several times only once
    // per run.
    const QSet<QString> pending = std::exchange(m_pending, {});
    for (const QString &path : pending)
        addHasher(path);
    m_hashTask->start();
}

void BlockedModsDialog::addHasher(const QString &path)
{
    // A named pipe would keep a pool thread reading forever, and this dialog waiting for it when
    // it closes; a folder or device is no download either.
    if (const auto regular = FS::checkRegularFile(path); !regular) {
        qDebug() << "Failed to hash path:" << path << regular.error();
        return;
    }
    const Hashing::Hasher::Ptr hasher = Hashing::hasherForTypeName(path, m_hashType);
    qDebug() << "[Blocked Mods Dialog] Creating Hash task for path:" << path;
    // The result signal carries only the hash, so the path is captured by value to tell checkHash
    // which file it belongs to.
    connect(hasher.get(), &Hashing::Hasher::resultsReady, this,
            [this, path](const QString &hash) { checkHash(hash, path); });
    connect(hasher.get(), &Task::failed, this, [path] { qDebug() << "Failed to hash path:" << path; });
    // This second reference is what the destructor uses to reach the hasher, apart from the task's
    // own queue.
    m_hashers.append(hasher);
    m_hashTask->queueSubtask(hasher);
}

void BlockedModsDialog::hashTaskFinished()
{
    qDebug() << "[Blocked Mods Dialog] All hash tasks finished";
    // Without a pending request the task stays idle until a scan, a file change or a drop calls
    // runHashTask.
    if (!m_rehashPending || m_closed)
        return;
    qDebug() << "[Blocked Mods Dialog] task finished with a rehash pending, rerunning";
    runHashTask();
}

void BlockedModsDialog::checkHash(const QString &hash, const QString &path)
{
    if (m_closed)
        return;
    qDebug() << "[Blocked Mods Dialog] Checking for match on hash:" << hash << "| From path:" << path;
    const int index = BlockedMods::matchHash(m_mods, hash, path);
    // A negative index means no entry has this hash. The file may still be growing, so it gets a
    // watch of its own, and fileChanged queues it again when its content changes.
    if (index < 0) {
        if (!m_watcher.files().contains(path))
            m_watcher.addPath(path);
        return;
    }
    // A matched file needs no more hashing, so a watch left from an earlier failed attempt is
    // removed.
    if (m_watcher.files().contains(path))
        m_watcher.removePath(path);
    BlockedMod &mod = m_mods[index];
    // Computed here because it depends on settings and the file's location, not on the hash.
    mod.move = shouldMove(path);
    qDebug() << "[Blocked Mods Dialog] Hash match found:" << mod.name << hash << "| From path:" << path;
    updateState();
}

// Both conditions must hold. With the setting on, a match inside the downloads folder is marked
// for moving, while one from a folder elsewhere is not; with the setting off, none is.
bool BlockedModsDialog::shouldMove(const QString &path) const
{
    return AppServices::boolSetting(QStringLiteral("MoveModsFromDownloadsDir")) &&
           BlockedMods::isInside(path, AppServices::stringSetting(QStringLiteral("DownloadsDir")));
}

void BlockedModsDialog::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt delivers the drop only if the drag was accepted on entry, so drags without addresses are
    // turned away here.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void BlockedModsDialog::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    for (QUrl url : urls) {
        // A bare path such as "/tmp/a.jar" has no scheme and would fail the isLocalFile test
        // below; the added scheme lets it pass. Web addresses are skipped.
        if (url.scheme().isEmpty())
            url.setScheme(QStringLiteral("file"));
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        qDebug() << "[Blocked Mods Dialog] Dropped file:" << path;
        qDebug() << "[Blocked Mods Dialog] adding a Hash task for" << path << "to the pending set.";
        // Goes in without asking isCandidate: a file the user drops is hashed even if its name
        // resembles no entry, which allows for renamed downloads. A dropped folder also lands
        // here, but addHasher turns it away.
        m_pending.insert(path);
        const QString folder = QFileInfo(path).absolutePath();
        qDebug() << "[Blocked Mods Dialog] Adding watch path:" << folder;
        m_watcher.addPath(folder);
    }
    // Scans the newly added folders along with the old ones, and its runHashTask call also takes
    // the dropped paths inserted above.
    scanWatchedFolders();
    updateState();
    event->acceptProposedAction();
}

void BlockedModsDialog::updateState()
{
    refreshDisplay();
    // all_of is true for an empty list, so a dialog without entries accepts itself on its first
    // update. With three entries and two matched it stays open.
    const bool allMatched =
        std::all_of(m_mods.cbegin(), m_mods.cend(), [](const BlockedMod &mod) { return mod.matched; });
    if (allMatched)
        accept();
}

void BlockedModsDialog::refreshDisplay()
{
    m_modsListing->setHtml(listingHtml());
    m_watchedListing->setHtml(watchedHtml());
    // While an entry is missing, OK reads "Skip", since pressing it accepts the list incomplete.
    // There is no branch back to "OK": once nothing is missing, updateState ends the dialog.
    const bool missing =
        std::any_of(m_mods.cbegin(), m_mods.cend(), [](const BlockedMod &mod) { return !mod.matched; });
    if (missing) {
        m_labelModsFound->setText(tr("Please download the missing mods."));
        m_buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Skip"));
    }
}

QString BlockedModsDialog::listingHtml() const
{
    QString html;
    for (const BlockedMod &mod : std::as_const(m_mods)) {
        const QString status = mod.matched ? tr("<span style=\"color:green\"> &#x2714; Found at %1 </span>")
                                                 .arg(escapedForListing(mod.localPath))
                                           : tr("<span style=\"color:red\"> &#x2718; Not Found </span>");
        // The values go in through a single arg call, which fills the markers in one pass. With
        // chained calls, a "%2F" inside an address would be read as marker 2 and overwritten. The
        // status is inserted unescaped because it is markup already, with its path escaped above.
        html += tr("%1: <a href='%2'>%3</a> <p>Hash: %4 %5</p> <br/>")
                    .arg(escapedForListing(mod.name), linkTarget(mod.websiteUrl),
                         escapedForListing(mod.websiteUrl), escapedForListing(mod.hash), status);
    }
    return html;
}

QString BlockedModsDialog::watchedHtml() const
{
    // Lists what the watcher really holds, so a folder it failed to add does not show. File
    // watches set by checkHash are left out.
    QString html;
    const QStringList folders = m_watcher.directories();
    for (const QString &folder : folders) {
        html += QStringLiteral("<a href=\"%1\">%2</a><br/>")
                    .arg(escapedForListing(QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded)),
                         escapedForListing(folder));
    }
    return html;
}

void BlockedModsDialog::buildForm()
{
    setObjectName(QStringLiteral("BlockedModsDialog"));
    resize(800, 500);
    setMinimumSize(700, 350);
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    policy.setHorizontalStretch(2);
    policy.setVerticalStretch(1);
    setSizePolicy(policy);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    m_labelDescription = new QLabel(QStringLiteral("Placeholder description"), this);
    m_labelDescription->setObjectName(QStringLiteral("labelDescription"));
    m_labelDescription->setTextFormat(Qt::RichText);
    m_labelDescription->setWordWrap(true);
    layout->addWidget(m_labelDescription);

    auto *labelExplain = new QLabel(this);
    labelExplain->setObjectName(QStringLiteral("labelExplain"));
    labelExplain->setWordWrap(true);
    labelExplain->setTextFormat(Qt::RichText);
    labelExplain->setText(
        QStringLiteral("<p>%1</p><p>%2</p><p><span style=\"font-weight:600;\">%3 </span></p>")
            .arg(tr("Your configured global mods folder and default downloads folder are automatically "
                    "checked for "
                    "the downloaded mods and they will be copied to the instance if found."),
                 tr("Optionally, you may drag and drop the downloaded mods onto this dialog or add a folder "
                    "to watch "
                    "if you did not download the mods to a default location."),
                 tr("Click 'Open Missing' to open all the download links in the browser.")));
    layout->addWidget(labelExplain);

    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    auto *modsTab = new QWidget(m_tabWidget);
    auto *modsLayout = new QVBoxLayout(modsTab);
    m_modsListing = new QTextBrowser(modsTab);
    m_modsListing->setObjectName(QStringLiteral("textBrowserModsListing"));
    // Links come from the pack: they open only through the web opener, never by the browser widget.
    m_modsListing->setOpenLinks(false);
    connect(m_modsListing, &QTextBrowser::anchorClicked, this,
            [](const QUrl &url) { DesktopShell::openWebUrl(url); });
    m_openMissingButton = new QPushButton(tr("Open Missing"), modsTab);
    m_openMissingButton->setObjectName(QStringLiteral("openMissingButton"));
    auto *modsButtons = new QHBoxLayout();
    modsButtons->addWidget(m_openMissingButton);
    modsButtons->addStretch();
    modsLayout->addWidget(m_modsListing);
    modsLayout->addLayout(modsButtons);
    m_tabWidget->addTab(modsTab, tr("Blocked Mods"));

    auto *watchedTab = new QWidget(m_tabWidget);
    auto *watchedLayout = new QVBoxLayout(watchedTab);
    m_watchedListing = new QTextBrowser(watchedTab);
    m_watchedListing->setObjectName(QStringLiteral("textBrowserWatched"));
    // Stops the browser widget from loading a folder address as a document; anchorClicked is still
    // emitted, and the constructor's handler opens the folder.
    m_watchedListing->setOpenLinks(false);
    m_downloadFolderButton = new QPushButton(tr("Add Download Folder"), watchedTab);
    m_downloadFolderButton->setObjectName(QStringLiteral("downloadFolderButton"));
    auto *watchedButtons = new QHBoxLayout();
    watchedButtons->addWidget(m_downloadFolderButton);
    watchedButtons->addStretch();
    watchedLayout->addWidget(m_watchedListing);
    watchedLayout->addLayout(watchedButtons);
    m_tabWidget->addTab(watchedTab, tr("Watched Folders"));
    m_tabWidget->setCurrentIndex(0);
    layout->addWidget(m_tabWidget);

    auto *bottom = new QHBoxLayout();
    m_labelModsFound = new QLabel(this);
    m_labelModsFound->setObjectName(QStringLiteral("labelModsFound"));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    bottom->addWidget(m_labelModsFound);
    bottom->addWidget(m_buttonBox);
    layout->addLayout(bottom);
    // Both connections end in done, which stops the watching and hashing.
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
