/*
 * Turns the text of one address field into an import task for the dialog. updateState is the hub:
 * it runs on each change of the text, on opening, and from setUrl and setExtraInfo. Local files
 * and plain addresses go from there straight to offerImport. A curseforge link waits in
 * m_pendingLookup until m_lookupDelay runs out, then lookUpCurseForgeLink fetches its file record,
 * and curseForgeRecordArrived ends in offerImport or showError.
 */
#include "ui/pages/modplatform/ImportPage.h"

#include "core/BuildInfo.h"
#include "modplatform/ReplyEntries.h"
#include "minecraft/instances/tasks/InstanceImportTask.h"
#include "modplatform/flame/FlameAPI.h"
#include "ui/dialogs/instance/NewInstanceDialog.h"
#include "ui/dialogs/ProgressDialog.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/pages/modplatform/UrlValidator.h"

#include <QDebug>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPushButton>
#include <QUrlQuery>

namespace {

// Long enough to span the pauses between keystrokes, short enough not to be noticed.
constexpr int importPageLookupDelayMs = 400;

// Takes the last path segment, percent-decoded, and drops its last suffix alone:
// "My%20Pack-1.2.zip" gives "My Pack-1.2".
QString importPageBaseName(const QUrl &url)
{
    return QFileInfo(url.fileName(QUrl::FullyDecoded)).completeBaseName();
}

// Runs on a worker: the record of the one CurseForge file a link names.
Expected<QJsonObject> readCurseForgeFileReply(const QByteArray &response, const std::atomic_bool &)
{
    // The record names download addresses; its size is enough for the log.
    qDebug() << "Returned CurseForge file record of" << response.size() << "bytes";
    const auto document = ReplyEntries::parseWhole(response, QStringLiteral("Document"), ReplyEntries::recordCap);
    if (!document)
        return Unexpected(document.error());
    // A missing "data", or one that is not an object, becomes an empty object rather than an
    // error; curseForgeRecordArrived then rejects it for its empty file name.
    return document->object().value(QStringLiteral("data")).toObject();
}

} // namespace

ImportPage::ImportPage(NewInstanceDialog *dialog) : QWidget(dialog), m_dialog(dialog)
{
    // The form comes first, since retranslate and the connections below use the widgets it
    // creates.
    createForm();
    retranslate();
    m_modpackEdit->setValidator(new UrlValidator(m_modpackEdit));
    connect(m_modpackEdit, &QLineEdit::textChanged, this, &ImportPage::updateState);
    connect(m_modpackBtn, &QPushButton::clicked, this, &ImportPage::on_modpackBtn_clicked);
    // Single shot, so that one pause in the typing leads to one lookup; a repeating timer would
    // ask again every 400 ms.
    m_lookupDelay.setSingleShot(true);
    m_lookupDelay.setInterval(importPageLookupDelayMs);
    connect(&m_lookupDelay, &QTimer::timeout, this, &ImportPage::lookUpCurseForgeLink);
}

ImportPage::~ImportPage() = default;

void ImportPage::createForm()
{
    setObjectName(QStringLiteral("ImportPage"));
    resize(546, 405);
    auto *grid = new QGridLayout(this);
    m_modpackLabel = new QLabel(this);
    m_modpackLabel->setObjectName(QStringLiteral("modpackLabel"));
    grid->addWidget(m_modpackLabel, 0, 0, 1, 2);
    m_modpackEdit = new QLineEdit(this);
    m_modpackEdit->setObjectName(QStringLiteral("modpackEdit"));
    grid->addWidget(m_modpackEdit, 1, 0);
    m_modpackBtn = new QPushButton(this);
    m_modpackBtn->setObjectName(QStringLiteral("modpackBtn"));
    grid->addWidget(m_modpackBtn, 1, 1);
    int row = 2;
    // The order here is the order of the texts in retranslate, which pairs labels and texts by
    // index.
    for (const char *name : {"label", "label_5", "label_3", "label_2", "label_4"}) {
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, row++, 0, 1, 2);
        m_kindLabels.append(label);
    }
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), row, 0, 1, 2);
}

void ImportPage::retranslate()
{
    m_modpackLabel->setText(tr("Local file or link to a direct download:"));
    m_modpackEdit->setPlaceholderText(QStringLiteral("http://"));
    m_modpackBtn->setText(tr("Browse"));
    const QStringList texts{
        tr("The following file types are implemented (both for local files and URLs):"),
        tr("- CurseForge modpacks (ZIP / curseforge:// URL)"),
        tr("- Modrinth modpacks (ZIP and mrpack)"),
        tr("- %1, Dorvak or Zephlor exported instances (ZIP)").arg(BuildInfo::current().displayName),
        tr("- Technic modpacks (ZIP)"),
    };
    // Runs over the labels, so the list of texts needs at least as many entries: five for the five
    // labels of createForm.
    for (qsizetype i = 0; i < m_kindLabels.size(); ++i)
        m_kindLabels.at(i)->setText(texts.at(i));
}

void ImportPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ImportPage::setUrl(const QString &url)
{
    m_modpackEdit->setText(url);
    // The field reports a change only when the text differs; this call also covers the same
    // address being set again.
    updateState();
}

void ImportPage::setExtraInfo(const QMap<QString, QString> &extraInfo)
{
    m_extraInfo = extraInfo;
    updateState();
}

void ImportPage::updateState()
{
    // An address set while the page is not open stays in the field and is evaluated when opened()
    // calls here.
    if (!isOpened)
        return;
    // Whatever was waiting to be looked up is no longer what the field says.
    m_lookupDelay.stop();
    QString input = m_modpackEdit->text();
    int position = 0;
    // The validator takes both arguments by reference and may change them, hence the local copies.
    // Text that is merely on its way to being acceptable withdraws the offer too.
    if (m_modpackEdit->validator()->validate(input, position) != QValidator::Acceptable) {
        m_dialog->offerTask(QString(), nullptr);
        return;
    }
    const QString text = input.trimmed();
    // An absolute path becomes a file URL, and a host typed without a scheme gets http.
    QUrl url = QUrl::fromUserInput(text, QString());
    if (url.isLocalFile()) {
        offerLocalFile(text, url);
        return;
    }
    if (url.scheme() == QLatin1String("curseforge")) {
        scheduleCurseForgeLookup(url);
        return;
    }
    // A CurseForge web page's "download with the client" link; its direct download lies beside it.
    if (text.endsWith(QLatin1String("?client=y"))) {
        // The suffix "?client=y" has 9 characters: "…/download/123?client=y" becomes
        // "…/download/123/file".
        QString direct = text;
        direct.chop(9);
        url = QUrl::fromUserInput(direct + QLatin1String("/file"), QString());
    }
    offerImport(url, importPageBaseName(url), m_extraInfo);
}

void ImportPage::offerLocalFile(const QString &text, const QUrl &url)
{
    const QFileInfo file(text);
    // The suffix test admits an mrpack file whatever type the MIME database finds for it. It is
    // case-sensitive, so "pack.MRPACK" depends on being recognised as a zip type.
    const bool zipType = QMimeDatabase().mimeTypeForUrl(url).suffixes().contains(QLatin1String("zip"));
    if (!file.exists() || !(zipType || file.suffix() == QLatin1String("mrpack")))
        return;
    qDebug() << "Pack Extra Info" << m_extraInfo;
    offerImport(url, file.completeBaseName(), m_extraInfo);
}

// The task gets its own copy of the map, so a later change of m_extraInfo does not reach a task
// already offered; setExtraInfo evaluates the field again for that reason.
void ImportPage::offerImport(const QUrl &url, const QString &name, const QMap<QString, QString> &extraInfo)
{
    // The address is the user's own, not a platform's listing: the pack's download hosts are checked.
    auto task =
        makeShared<InstanceImportTask>(url, false, m_dialog->promptParent(), std::make_shared<QMap<QString, QString>>(extraInfo));
    m_dialog->offerTask(name, task);
    m_dialog->applySuggestedIcon(QStringLiteral("default"));
}

void ImportPage::scheduleCurseForgeLookup(const QUrl &url)
{
    // One link is kept, the latest. updateState has stopped the timer before, so the full delay
    // starts anew with each edit.
    m_pendingLookup = url;
    m_lookupDelay.start();
}

void ImportPage::lookUpCurseForgeLink()
{
    const QUrlQuery query(m_pendingLookup);
    const QStringList addonIds = query.allQueryItemValues(QStringLiteral("addonId"), QUrl::FullyDecoded);
    const QStringList fileIds = query.allQueryItemValues(QStringLiteral("fileId"), QUrl::FullyDecoded);
    // A link typed only in part can get here after a pause as well; it is logged, and no message
    // box interrupts the typing. Of repeated parameters the first counts:
    // "addonId=1&fileId=2&fileId=3" asks for file 2.
    if (addonIds.isEmpty() || fileIds.isEmpty()) {
        qDebug() << "Invalid curseforge link:" << m_pendingLookup;
        return;
    }
    const QString addonId = addonIds.first();
    const QString fileId = fileIds.first();
    const QString base = m_dialog->services().flameApiBaseUrl;
    const FlameAPI api(base.isEmpty() ? FlameAPI::defaultBaseUrl() : base);
    const auto lookup =
        ResourceAPI::readOnWorker<QJsonObject>(api.fileInfoTask(addonId, fileId), &readCurseForgeFileReply);
    // Both handlers are connected before the task runs, so neither outcome is missed. A failed job
    // goes straight to showError, while a reply that could not be read arrives as the error inside
    // reading->value.
    connect(lookup.job.get(), &Task::failed, this, &ImportPage::showError);
    connect(lookup.job.get(), &Task::succeeded, this, [this, reading = lookup.reading, addonId, fileId] {
        curseForgeRecordArrived(reading->value, addonId, fileId);
    });
    ProgressDialog progress(this);
    progress.showSkipButton(tr("Abort"));
    progress.runTaskModal(lookup.job.get());
}

void ImportPage::curseForgeRecordArrived(const Expected<QJsonObject> &record, const QString &addonId,
                                         const QString &fileId)
{
    if (!record) {
        showError(record.error());
        return;
    }
    const QJsonObject &data = *record;
    const QString fileName = data.value(QStringLiteral("fileName")).toString();
    // The name is checked before the address, so that the message about a blocked pack can tell
    // which file to download.
    if (!fileName.endsWith(QLatin1String(".zip"))) {
        showError(tr("This url isn't a valid modpack !"));
        return;
    }
    const QUrl download(data.value(QStringLiteral("downloadUrl")).toString());
    // A null or absent "downloadUrl" reads as an empty string and is caught here.
    if (!download.isValid() || download.isEmpty()) {
        showError(
            tr("The modpack %1 is blocked for third-parties! Please download it manually.").arg(fileName));
        return;
    }
    QString name = data.value(QStringLiteral("displayName")).toString();
    if (name.isEmpty())
        name = importPageBaseName(download);
    // The ids come from the link that was looked up and take the place of m_extraInfo for this
    // task.
    offerImport(download, name,
                {{QStringLiteral("pack_id"), addonId}, {QStringLiteral("pack_version_id"), fileId}});
}

void ImportPage::showError(const QString &text)
{
    QMessageBox *box =
        SelectableMessageBox::create(this, tr("Error"), text, QMessageBox::Critical, QMessageBox::Ok);
    // Replies and file names are outside text.
    box->setTextFormat(Qt::PlainText);
    // show() returns at once, so the box outlives this call and deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void ImportPage::on_modpackBtn_clicked()
{
    const QMimeType zip = QMimeDatabase().mimeTypeForName(QStringLiteral("application/zip"));
    const QString filter = tr("Supported files") +
                           QStringLiteral(" (%1 *.mrpack)").arg(zip.globPatterns().join(' ')) +
                           QStringLiteral(";;") + zip.filterString() + QStringLiteral(";;") +
                           tr("Modrinth pack") + QStringLiteral(" (*.mrpack)");
    // The file dialog starts at the typed address only if that has both a scheme and a host.
    // Anything else is taken as a local path, also "C:/packs", whose drive letter would parse as a
    // scheme.
    const QUrl typed(m_modpackEdit->text());
    const QUrl start = typed.isValid() && !typed.isRelative() && !typed.host().isEmpty()
                           ? typed
                           : QUrl::fromLocalFile(m_modpackEdit->text());
    const QUrl chosen = QFileDialog::getOpenFileUrl(this, tr("Choose modpack"), start, filter);
    // A cancelled dialog answers an empty URL, and the field keeps its text.
    if (!chosen.isValid())
        return;
    // A local choice is entered as a path, because offerLocalFile hands the text to QFileInfo,
    // which does not read file URLs. The change of text then triggers updateState.
    m_modpackEdit->setText(chosen.isLocalFile() ? chosen.toLocalFile() : chosen.toString());
}
