/*
 * Lets the user pick a log file from a set of folders, read it into a log model, view, search,
 * copy or upload it, and delete one or all of the files. It works in two modes: with an instance
 * it browses that instance's log folders; without one it browses the launcher's logs, with the
 * launcher's live log as first entry. Choosing an entry sets m_currentFile and calls reload(),
 * which fills a model through readFile() and hands it to showModel(). An empty m_currentFile means
 * that no file is chosen, or that the live log is. m_model is the model the option boxes act on.
 */
#include "ui/pages/instance/logs/OtherLogsPage.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/files/RegularFile.h"
#include "core/logs/LogModel.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/launch/LogParser.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/pages/BasePageContainer.h"
#include "ui/pages/instance/logs/LogFileReader.h"
#include "ui/pages/instance/logs/LogFolders.h"
#include "ui/pages/instance/logs/LogFormatProxyModel.h"
#include "ui/widgets/views/LogView.h"
#include "ui/widgets/UiHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>

namespace {

Q_LOGGING_CATEGORY(otherLogsPageLog, "veltrane.ui.otherlogs")

// At most this many files are named in a box's text; more go to its details.
constexpr qsizetype otherLogsListedInText = 5;

// A launcher log line reads "<seconds since start> <Level>: <text>".
MessageLevel launcherLineLevel(const QString &line)
{
    // For "12.5 Debug: ready" the loop passes digits, point and space and stops at index 5; the
    // colon is at index 10, so the five characters between them, "Debug", are the name looked up.
    // A line with nothing after the number, or no colon from there on, has no level.
    qsizetype start = 0;
    while (start < line.size()
           && (line.at(start).isDigit() || line.at(start).isSpace() || line.at(start) == QLatin1Char('.')))
        ++start;
    const qsizetype colon = line.indexOf(QLatin1Char(':'), start);
    if (start == line.size() || colon < 0)
        return MessageLevel::Unknown;
    return MessageLevel::fromName(QStringView(line).sliced(start, colon - start));
}

// The settings a file of the launcher's logs is read with; none without an application.
SettingsObject *otherLogsGlobalSettings()
{
    AppServices *services = AppServices::instance();
    return services ? services->globalSettings() : nullptr;
}

} // namespace

// A null instance selects the launcher's mode, and the methods below test m_instance for it. The
// paths and m_logFolders are settled first, then the form is built, since model, proxy and watcher
// are tied to its widgets. Nothing is listed or read yet; opened() does that.
OtherLogsPage::OtherLogsPage(const QString &pageId, const QString &displayName, const QString &helpPageId,
                             BaseInstance *instance, QWidget *parent)
    : QWidget(parent), m_id(pageId), m_displayName(displayName), m_helpPage(helpPageId), m_instance(instance)
{
    if (m_instance) {
        m_basePath = m_instance->gameFolder();
        m_searchFolders = m_instance->logFolders();
    } else {
        // The launcher runs in its data folder.
        m_basePath = QDir::currentPath();
        m_searchFolders = {QStringLiteral("logs")};
    }
    m_logFolders = std::make_unique<LogFolders>(m_basePath, m_searchFolders);
    setupForm();
    m_watcher = new QFileSystemWatcher(this);
    m_proxy = new LogFormatProxyModel(this);
    m_proxy->setFont(LogFormatProxyModel::consoleFont());

    // An instance page keeps one model for its whole life and refills it for each file. Its files
    // are not followed live, hence no "Keep updating" box. The launcher's page has no model until
    // setCurrentLog() or a chosen file brings one.
    if (m_instance) {
        m_trackLogCheckbox->hide();
        m_instanceModel = new LogModel(this);
        SettingsObject *settings = m_instance->settingsObject();
        const int limit = BaseInstance::maxConsoleLines(settings);
        m_instanceModel->setLineLimit(limit);
        m_instanceModel->setStopOnOverflow(BaseInstance::stopOnConsoleOverflow(settings));
        m_instanceModel->setOverflowMessage(
            tr("Cannot display this log since the log length surpassed %1 lines.").arg(limit));
        m_model = m_instanceModel;
        m_proxy->setSourceModel(m_instanceModel);
    }
    m_text->setModel(m_proxy);

    // A change in a watched folder rebuilds the list. The text of the file being shown is not read
    // again by this; that takes the reload button.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &OtherLogsPage::populateSelectLogBox);
    m_text->attachSearchBar(m_searchBar, this);
}

OtherLogsPage::~OtherLogsPage()
{
    // The file model goes before the proxy reading it.
    m_proxy->setSourceModel(nullptr);
}

void OtherLogsPage::setupForm()
{
    setObjectName(QStringLiteral("OtherLogsPage"));
    resize(657, 538);
    // connectSlotsByName() finds the slots by these names: selectLogBox belongs to
    // on_selectLogBox_currentIndexChanged, and so on. A changed name silently cuts the connection.
    const auto named = [this](auto *widget, const char *name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    auto *inner = new QGridLayout();
    inner->setObjectName(QStringLiteral("gridLayout"));

    auto *fileRow = new QHBoxLayout();
    fileRow->setObjectName(QStringLiteral("horizontalLayout"));
    m_selectLogBox = named(new QComboBox(this), "selectLogBox");
    m_selectLogBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fileRow->addWidget(m_selectLogBox);
    m_btnDelete = named(new QPushButton(this), "btnDelete");
    m_btnClean = named(new QPushButton(this), "btnClean");
    fileRow->addWidget(m_btnDelete);
    fileRow->addWidget(m_btnClean);
    inner->addLayout(fileRow, 0, 0);

    auto *optionRow = new QHBoxLayout();
    optionRow->setObjectName(QStringLiteral("horizontalLayout1"));
    m_trackLogCheckbox = named(new QCheckBox(this), "trackLogCheckbox");
    m_wrapCheckbox = named(new QCheckBox(this), "wrapCheckbox");
    m_colorCheckbox = named(new QCheckBox(this), "colorCheckbox");
    for (QCheckBox *box : {m_trackLogCheckbox, m_wrapCheckbox, m_colorCheckbox}) {
        box->setChecked(true);
        optionRow->addWidget(box);
    }
    optionRow->addStretch();
    m_btnCopy = named(new QPushButton(this), "btnCopy");
    m_btnPaste = named(new QPushButton(this), "btnPaste");
    m_btnReload = named(new QPushButton(this), "btnReload");
    optionRow->addWidget(m_btnCopy);
    optionRow->addWidget(m_btnPaste);
    optionRow->addWidget(m_btnReload);
    inner->addLayout(optionRow, 1, 0);
    outer->addLayout(inner, 0, 0, 1, 5);

    m_text = named(new LogView(this), "text");
    // Disabled until there is something to show; enableControls() switches it together with the
    // reload, copy and upload buttons.
    m_text->setEnabled(false);
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                    | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_text->setCenterOnScroll(false);
    outer->addWidget(m_text, 1, 0, 1, 5);

    m_searchBar = named(new QLineEdit(this), "searchBar");
    outer->addWidget(m_searchBar, 2, 0, 1, 2);
    m_findButton = named(new QPushButton(this), "findButton");
    outer->addWidget(m_findButton, 2, 2);
    auto *line = named(new QFrame(this), "line");
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line, 2, 3);
    m_btnBottom = named(new QPushButton(this), "btnBottom");
    outer->addWidget(m_btnBottom, 2, 4);

    const QList<QWidget *> tabOrder = {m_selectLogBox, m_btnReload,     m_btnCopy, m_btnPaste,
                                       m_btnDelete,    m_btnClean,      m_wrapCheckbox, m_colorCheckbox,
                                       m_text,         m_searchBar,     m_findButton};
    // Links each widget to the one before it, so the list above reads in tab order; starting at 1
    // gives ten links for its eleven widgets.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));
    retranslate();
    // Comes last, when the children have their names and the boxes their starting state, so that
    // setting up the form triggers no slot.
    QMetaObject::connectSlotsByName(this);
}

void OtherLogsPage::retranslate()
{
    m_btnDelete->setText(tr("&Delete Selected"));
    m_btnDelete->setToolTip(tr("Delete the selected log"));
    m_btnClean->setText(tr("Delete &All"));
    m_btnClean->setToolTip(tr("Delete all the logs"));
    m_trackLogCheckbox->setText(tr("Keep updating"));
    m_wrapCheckbox->setText(tr("Wrap lines"));
    m_colorCheckbox->setText(tr("Color lines"));
    m_btnCopy->setText(tr("&Copy"));
    m_btnCopy->setToolTip(tr("Copy the whole log into the clipboard"));
    m_btnPaste->setText(tr("&Upload"));
    m_btnPaste->setToolTip(tr("Upload the log to the paste service configured in preferences"));
    m_searchBar->setPlaceholderText(tr("Search"));
    m_findButton->setText(tr("&Find"));
    m_btnBottom->setText(tr("&Bottom"));
    m_btnBottom->setToolTip(tr("Scroll all the way to bottom"));
    // This button's text depends on what is shown, so a language change has to go through the same
    // choice as a change of file.
    updateReloadButton();
}

void OtherLogsPage::updateReloadButton()
{
    // Without a file, the launcher's live log is shown: it can only be cleared.
    if (!m_instance && m_currentFile.isEmpty()) {
        m_btnReload->setText(tr("Clear"));
        m_btnReload->setToolTip(tr("Clear the log"));
    } else {
        m_btnReload->setText(tr("&Reload"));
        m_btnReload->setToolTip(tr("Reload the contents of the log from the disk"));
    }
}

// The folders are watched only between opened() and closed(). The list is filled after the watches
// are set, so a file that appears in between is not missed, and changes made while the page was
// closed are picked up. A folder that cannot be watched, for instance because it does not exist,
// is just noted in the debug log.
void OtherLogsPage::opened()
{
    for (const QString &folder : std::as_const(m_searchFolders)) {
        if (m_watcher->addPath(folder))
            qCDebug(otherLogsPageLog) << "Started watching" << folder;
        else
            qCDebug(otherLogsPageLog) << "Failed to start watching" << folder;
    }
    populateSelectLogBox();
}

void OtherLogsPage::closed()
{
    for (const QString &folder : std::as_const(m_searchFolders)) {
        if (m_watcher->removePath(folder))
            qCDebug(otherLogsPageLog) << "Stopped watching" << folder;
        else
            qCDebug(otherLogsPageLog) << "Failed to stop watching" << folder;
    }
}

// Gives the launcher's page its live log, or takes it away with null; an instance page ignores the
// call.
void OtherLogsPage::setCurrentLog(LogModel *log)
{
    if (m_instance)
        return;
    m_launcherLog = log;
    // Must come before reload(): that ends by writing the boxes into the model, which would
    // overwrite the log's own options with those of the page.
    if (log)
        takeOptionsFromModel();
    // Shown at once only if "Current logs" is the selected entry. While a file is open it stays,
    // and before the first opened() the box is empty with index -1, so showing waits until the
    // list is filled.
    if (m_currentFile.isEmpty() && m_selectLogBox->currentIndex() == 0)
        reload();
}

QStringList OtherLogsPage::listLogFiles() const
{
    return m_logFolders->list();
}

// Rebuilds the selection box from the disk and keeps the chosen file selected if it is still
// listed. Runs when the page opens and whenever a watched folder changes, so it must cope with the
// chosen file having gone.
void OtherLogsPage::populateSelectLogBox()
{
    const QString remembered = m_currentFile;
    {
        // Clearing and refilling move the current index; unblocked, each move would run the
        // selection slot and load a file nobody chose.
        const QSignalBlocker blocker(m_selectLogBox);
        m_selectLogBox->clear();
        if (!m_instance)
            m_selectLogBox->addItem(tr("Current logs"));
        m_selectLogBox->addItems(listLogFiles());
    }

    if (!remembered.isEmpty()) {
        // The whole relative path has to match, including case, as names differing only in case
        // can be two files.
        const int index = m_selectLogBox->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0) {
            // The same file stays shown, so it is selected silently and not read again: the text
            // and the reader's place in it are left alone.
            const QSignalBlocker blocker(m_selectLogBox);
            m_selectLogBox->setCurrentIndex(index);
            enableControls(true);
            return;
        }
        enableControls(false);
    } else if (!m_instance) {
        const QSignalBlocker blocker(m_selectLogBox);
        m_selectLogBox->setCurrentIndex(0);
        enableControls(true);
    }
    // Called by hand because the signals were blocked above. It loads whatever entry the refilled
    // box stands on: "Current logs" on the launcher's page, otherwise the first listed file. An
    // empty box gives -1, which clears the page.
    on_selectLogBox_currentIndexChanged(m_selectLogBox->currentIndex());
}

void OtherLogsPage::on_selectLogBox_currentIndexChanged(int index)
{
    // Index 0 is "Current logs" on the launcher's page only; on an instance page it is an ordinary
    // file.
    if (!m_instance && index == 0) {
        m_currentFile.clear();
        reload();
        enableControls(true);
        return;
    }
    const QString file = index < 0 ? QString() : m_selectLogBox->itemText(index);
    // The list may be older than the disk, so a name can be chosen whose file has gone since. It
    // is treated like no choice at all.
    if (file.isEmpty() || !QFileInfo::exists(FS::joinPaths(m_basePath, file))) {
        m_currentFile.clear();
        m_text->clear();
        enableControls(false);
        return;
    }
    // Set before reload(), which takes the file to read from this member.
    m_currentFile = file;
    reload();
    enableControls(true);
}

// Shows what m_currentFile stands for. Without a file that is the launcher's live log, or nothing
// on an instance page. With a file, an instance page refills its one model, while the launcher's
// page fills a new model and swaps it in. If reading fails, readFile() has already told the user
// and no model is put in place.
void OtherLogsPage::reload()
{
    if (m_currentFile.isEmpty()) {
        if (m_instance) {
            enableControls(false);
            return;
        }
        // The proxy turns to the live log before the file model is destroyed. m_launcherLog may be
        // null here, which leaves the view without lines.
        showModel(m_launcherLog);
        // Only one file's lines are held at a time.
        m_fileModel.reset();
        applyOptionsToModel();
        enableControls(true);
        return;
    }

    const QString path = FS::joinPaths(m_basePath, m_currentFile);
    if (m_instance) {
        if (readFile(path, *m_instanceModel))
            showModel(m_instanceModel);
        return;
    }
    // Filled while the previous model is still owned by m_fileModel, so a failed read does not
    // leave m_model pointing at a destroyed file model.
    std::unique_ptr<LogModel> model = makeFileModel();
    if (!readFile(path, *model))
        return;
    showModel(model.get());
    // The previous file's model goes only now that the proxy reads the new one.
    m_fileModel = std::move(model);
    applyOptionsToModel();
    enableControls(true);
}

// Reads the file into the model line by line and returns whether the model is ready to show. On
// true the view is detached from the proxy, and the caller has to call showModel() to attach it
// again. On false the user has been told, by a box if the file could not be opened, otherwise by a
// message in place of the log.
bool OtherLogsPage::readFile(const QString &path, LogModel &model)
{
    QFile file(path);
    // A named pipe in the logs folder would hold the page until something writes into it.
    const auto regular = FS::checkRegularFile(path);
    if (!regular || !file.open(QIODevice::ReadOnly)) {
        // Copied because m_currentFile is cleared before the message naming the file is put
        // together.
        const QString shown = m_currentFile;
        enableControls(false);
        m_btnReload->setEnabled(true);
        m_currentFile.clear();
        showError(tr("Unable to open %1 for reading: %2")
                      .arg(shown, regular ? file.errorString() : tr("it is no regular file")),
                  {});
        return false;
    }
    // This measures the file on disk. The content of a compressed file can be far larger and is
    // limited separately by the reader, which reports TooLarge.
    if (file.size() > maxFileSize) {
        showMessage(tr("The file (%1) is too big. You may want to open it in a viewer optimized for large files.")
                        .arg(path));
        return false;
    }

    // One update of the view when the model is whole, not one per line.
    m_text->setModel(nullptr);
    model.clear();
    const SettingsObject *settings = m_instance ? m_instance->settingsObject() : otherLogsGlobalSettings();
    // Without settings the reading is not stopped at the line limit.
    const bool stopOnOverflow = settings && BaseInstance::stopOnConsoleOverflow(settings);
    MessageLevel previous = MessageLevel::Unknown;
    const auto handleLine = [&](const QString &read) {
        QString line = read;
        // The reader strips the line feed only, so a file with CR LF endings leaves a carriage
        // return on each line. It goes before the blank test, so that a line holding nothing else
        // counts as blank.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Blank lines are not shown.
        if (line.isEmpty())
            return true;
        // For a game log the level of the line before is passed along, as a starting point for
        // lines such as those of a stack trace; the first line starts from Unknown. Launcher lines
        // are judged each on their own.
        previous = m_instance ? LogParser::guessLevel(line, previous) : launcherLineLevel(line);
        model.addLine(previous, line);
        // Tested after adding: with a limit of 1000, the line that brings the model to 1000 rows
        // is the last one read. Without the stop setting the handler never ends the reading.
        return !(stopOnOverflow && model.rowCount() >= model.lineLimit());
    };
    // Whether to decompress is decided by the end of the file's name, not by its content.
    const LogFileReader::Result result =
        LogFileReader::read(file, m_currentFile.endsWith(QLatin1String(".gz")), handleLine);
    switch (result.status) {
    case LogFileReader::Status::Read:
        // Also the result when the handler stopped at the line limit; the model then holds the
        // beginning of the file.
        return true;
    case LogFileReader::Status::TooLarge:
        showMessage(tr("The file (%1) is too big. You may want to open it in a viewer optimized for large files.")
                        .arg(path));
        return false;
    case LogFileReader::Status::Failed:
        showMessage(tr("The file (%1) encountered an error when reading: %2.").arg(path, result.error));
        return false;
    }
    // Reached only by a value outside the enum.
    return false;
}

// Makes an empty model for one file of the launcher's logs, with the line limit and overflow
// behaviour of the global settings. Without settings the model keeps its defaults. It has no
// parent, so the returned pointer is its only owner.
std::unique_ptr<LogModel> OtherLogsPage::makeFileModel() const
{
    auto model = std::make_unique<LogModel>();
    if (SettingsObject *global = otherLogsGlobalSettings()) {
        const int limit = BaseInstance::maxConsoleLines(global);
        model->setLineLimit(limit);
        model->setStopOnOverflow(BaseInstance::stopOnConsoleOverflow(global));
        model->setOverflowMessage(tr("Cannot display this log since the log length surpassed %1 lines.").arg(limit));
    }
    return model;
}

// Makes the model current for the option boxes, then puts it behind the proxy and the proxy behind
// the view. The view comes last, so it is attached once the proxy already has its new source.
// Scrolling down shows the latest lines first.
void OtherLogsPage::showModel(LogModel *model)
{
    m_model = model;
    m_proxy->setSourceModel(model);
    m_text->setModel(m_proxy);
    m_text->scrollToBottom();
}

void OtherLogsPage::showMessage(const QString &text)
{
    // The message is written straight into the document and is no row of a model, so the view is
    // detached first. The proxy's font is set by hand, because this text does not pass through the
    // proxy.
    m_text->setModel(nullptr);
    QTextCharFormat format;
    format.setFont(m_proxy->font());
    QTextCursor(m_text->document()).insertText(text, format);
}

void OtherLogsPage::enableControls(bool enabled)
{
    // The delete buttons follow the state on an instance page only. On the launcher's page they
    // are left as they are, and the reload button's text and the "Keep updating" box are brought
    // up to date instead.
    if (m_instance) {
        m_btnDelete->setEnabled(enabled);
        m_btnClean->setEnabled(enabled);
    } else {
        updateReloadButton();
        // A file read from disk takes no more lines.
        m_trackLogCheckbox->setEnabled(m_currentFile.isEmpty() && enabled);
    }
    // The casts give the braced list one element type; from mixed widget pointers the loop could
    // not deduce it.
    for (QWidget *widget : {static_cast<QWidget *>(m_btnReload), static_cast<QWidget *>(m_btnCopy),
                            static_cast<QWidget *>(m_btnPaste), static_cast<QWidget *>(m_text)})
        widget->setEnabled(enabled);
}

// The boxes win over the model here; takeOptionsFromModel() goes the other way. There is no model
// while the launcher's live log has not been set.
void OtherLogsPage::applyOptionsToModel()
{
    if (!m_model)
        return;
    m_model->setLineWrap(m_wrapCheckbox->isChecked());
    m_model->setColorLines(m_colorCheckbox->isChecked());
    m_model->suspend(!m_trackLogCheckbox->isChecked());
}

// Needs m_launcherLog to be set; the caller tests it. setChecked() does not emit clicked(), so the
// slots stay quiet and the view's wrapping and colouring are set directly.
void OtherLogsPage::takeOptionsFromModel()
{
    m_wrapCheckbox->setChecked(m_launcherLog->wrapLines());
    m_text->setWordWrap(m_launcherLog->wrapLines());
    m_colorCheckbox->setChecked(m_launcherLog->colorLines());
    m_text->setColorLines(m_launcherLog->colorLines());
    m_trackLogCheckbox->setChecked(!m_launcherLog->isSuspended());
}

void OtherLogsPage::on_btnReload_clicked()
{
    // With the live log shown, the same button clears it, as its text then says; otherwise the
    // file is read again from disk.
    if (m_instance || !m_currentFile.isEmpty()) {
        reload();
        return;
    }
    if (m_model)
        m_model->clear();
    if (container)
        container->refreshContainer();
}

void OtherLogsPage::on_btnPaste_clicked()
{
    const QString name = m_currentFile.isEmpty() ? m_displayName : m_currentFile;
    // The text is taken from the view, not from the model, so what goes out is what the page
    // shows. A failure is only logged; nothing is added to the shown log.
    const UiHelpers::UploadResult result = UiHelpers::uploadLog(name, m_text->toPlainText(), this);
    if (!result)
        qCWarning(otherLogsPageLog) << "Log upload failed:" << result.error();
}

void OtherLogsPage::on_btnCopy_clicked()
{
    UiHelpers::setClipboardText(m_text->toPlainText());
}

void OtherLogsPage::on_btnDelete_clicked()
{
    if (m_currentFile.isEmpty()) {
        // "Current logs" is no file; its controls stay as they are.
        if (m_instance)
            enableControls(false);
        return;
    }
    // The watcher may change the list while the question is open: the file asked about goes,
    // whatever is shown afterwards.
    const QString file = m_currentFile;
    // "No" is the default button, so pressing Enter by reflex deletes nothing.
    if (!askYesNo(tr("Confirm Deletion"),
                  tr("You are about to delete \"%1\".\nThis may be permanent and it will be gone from the logs "
                     "folder.\n\nAre you sure?")
                      .arg(file)))
        return;
    if (const auto removed = m_logFolders->remove(file); !removed)
        showError(removed.error(), {});
    // The watcher refreshes the list.
}

void OtherLogsPage::on_btnClean_clicked()
{
    // Read from the disk now and kept: the files named in the question are those deleted, and one
    // that appears while the box is open stays.
    const QStringList files = listLogFiles();
    if (files.isEmpty())
        return;
    const QString list = files.join(QLatin1Char('\n'));
    const bool fewFiles = files.size() <= otherLogsListedInText;
    // Up to five files are named in the question itself; from six on the list moves to the box's
    // details, so the box stays small.
    const bool confirmed =
        fewFiles ? askOkCancel(tr("Confirm Cleanup"), tr("Are you sure you want to delete all these files?\n%1").arg(list), {})
                 : askOkCancel(tr("Confirm Cleanup"), tr("Are you sure you want to delete all log files?"), list);
    if (!confirmed)
        return;

    QStringList failed;
    for (const QString &file : files) {
        const QString path = FS::joinPaths(m_basePath, file);
        qCInfo(otherLogsPageLog) << "Deleting log" << path;
        // One refusal does not end the run; the names are gathered and reported together. A file
        // that went away since the listing is refused as well, and so counts among the failed.
        if (const auto removed = m_logFolders->remove(file); !removed) {
            qCWarning(otherLogsPageLog).noquote() << removed.error();
            failed.append(file);
        }
    }
    if (failed.isEmpty())
        return;
    const QString failedList = failed.join(QLatin1Char('\n'));
    if (failed.size() <= otherLogsListedInText)
        showError(tr("Couldn't delete some files:\n%1").arg(failedList), {});
    else
        showError(tr("Couldn't delete some files!"), failedList);
}

void OtherLogsPage::on_btnBottom_clicked()
{
    m_text->scrollToBottom();
}

void OtherLogsPage::on_trackLogCheckbox_clicked(bool checked)
{
    if (m_model)
        m_model->suspend(!checked);
}

void OtherLogsPage::on_wrapCheckbox_clicked(bool checked)
{
    // The view changes even when there is no model to keep the choice.
    m_text->setWordWrap(checked);
    if (!m_model)
        return;
    m_model->setLineWrap(checked);
    // Wrapping changes the height of the text, so the view is taken back to the latest lines.
    m_text->scrollToBottom();
}

void OtherLogsPage::on_colorCheckbox_clicked(bool checked)
{
    m_text->setColorLines(checked);
    if (!m_model)
        return;
    m_model->setColorLines(checked);
    m_text->scrollToBottom();
}

void OtherLogsPage::on_findButton_clicked()
{
    // Shift held during the click turns the search backwards.
    const bool reverse = QApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    m_text->findNext(m_searchBar->text(), reverse);
}


bool OtherLogsPage::askYesNo(const QString &title, const QString &text)
{
    const std::unique_ptr<QMessageBox> box(SelectableMessageBox::create(
        this, title, text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No));
    // exec() waits for the answer while events go on being handled, so the page's state may differ
    // afterwards. Closing the box another way counts as a no.
    return box->exec() == QMessageBox::Yes;
}

bool OtherLogsPage::askOkCancel(const QString &title, const QString &text, const QString &details)
{
    const std::unique_ptr<QMessageBox> box(SelectableMessageBox::create(
        this, title, text, QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok));
    // With an empty text the box shows no details button, so callers without details pass {}.
    box->setDetailedText(details);
    return box->exec() == QMessageBox::Ok;
}

void OtherLogsPage::showError(const QString &text, const QString &details)
{
    // Shown without waiting; the page's child, so it goes with the page.
    QMessageBox *box = SelectableMessageBox::create(this, tr("Error"), text, QMessageBox::Critical, QMessageBox::Ok,
                                                    QMessageBox::Ok);
    box->setDetailedText(details);
    // Nobody keeps a pointer to the box, so it deletes itself when closed; otherwise closed boxes
    // would gather until the page goes.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}
