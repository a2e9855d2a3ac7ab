/*
 * Takes a log from the user's confirmation to a link in the clipboard, and runs a file chooser
 * that remembers its folder. An upload reads the service and base address from the settings, may
 * trim the text for the log host, and runs the request under a modal dialog. A declined question
 * or a run that is not accepted gives an empty optional; an invalid base address or an empty link
 * gives an error value.
 */
#include "ui/widgets/UiHelpers.h"

#include "core/AppServices.h"
#include "core/logs/LogCensor.h"
#include "net/NetJob.h"
#include "net/services/PasteUpload.h"
#include "ui/dialogs/ProgressDialog.h"
#include "ui/dialogs/SelectableMessageBox.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(uiHelpersLog, "veltrane.ui.helpers")

constexpr int logHostLineLimit = 25000;
// Head and tail add up to 24900 lines, which leaves 100 below the limit for the banner between
// them.
constexpr int keptHeadLines = 10000;
constexpr int keptTailLines = 14900;

QString uiHelpersTr(const char *text)
{
    return QObject::tr(text);
}

QString logHostName()
{
    // The service table is indexed by the kind's number, so its entries must stay in the order of
    // that enumeration.
    return PasteUpload::serviceTable.at(int(PasteUpload::Type::Kind::LogHost)).name;
}

// The stored type, or the log host with a warning when the stored number names no service.
PasteUpload::Type pasteType()
{
    const int stored = AppServices::intSetting(QStringLiteral("PastebinType"));
    PasteUpload::Type type(stored);
    if (type.isValid())
        return type;
    qCWarning(uiHelpersLog) << "Unknown paste service type" << stored << "- using the default";
    return PasteUpload::Type(int(PasteUpload::Type::Kind::LogHost));
}

// The user's answer to the truncation question, when the log is too long for the log host.
QMessageBox::StandardButton askTruncation(qsizetype lines, QWidget *parent)
{
    // The host name is joined in before the numbers are filled in. The second placeholder occurs
    // twice, and a single argument fills both places.
    const QString text = uiHelpersTr("The log has %1 lines, exceeding ") + logHostName()
        + uiHelpersTr("' limit of %2.\nThe launcher can keep the first %3 and last %4 lines, trimming the middle.\n\n"
                      "If you choose 'No', ")
        + logHostName()
        + uiHelpersTr(" will only keep the first %2 lines, cutting off potentially useful info like crashes at the "
                      "end.\n\nProceed with truncation?");
    std::unique_ptr<QMessageBox> box(SelectableMessageBox::create(
        parent, uiHelpersTr("Confirm Truncation"),
        text.arg(lines).arg(logHostLineLimit).arg(keptHeadLines).arg(keptTailLines), QMessageBox::Warning,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No));
    return QMessageBox::StandardButton(box->exec());
}

void showUploadFailure(QWidget *parent, const QString &reason)
{
    QMessageBox *box = SelectableMessageBox::create(parent, uiHelpersTr("Failed to upload logs!"), reason,
                                                    QMessageBox::Critical, QMessageBox::Ok);
    // The box is shown without blocking, so nobody here is left to delete it; it deletes itself
    // once closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

QString truncationBanner()
{
    const QString rule(60, QLatin1Char('-'));
    const QString tenNewlines(10, QLatin1Char('\n'));
    const QStringList lines = {
        rule,
        QStringLiteral("----------------------- Log truncated ----------------------"),
        rule,
        QStringLiteral("----- Middle portion omitted to fit ") + logHostName() + QStringLiteral(" size limits ----"),
        rule,
    };
    // The banner adds 25 newlines: ten before, four between its five lines, one after them and ten
    // more.
    return tenNewlines + lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + tenNewlines;
}

// Process-wide: the folder each kind of chooser was last left in.
QHash<QString, QString> &rememberedFolders()
{
    static QHash<QString, QString> folders;
    return folders;
}

} // namespace

namespace UiHelpers {

// The text is taken by value because trimming may replace it; the caller's log stays as it was.
UploadResult uploadLog(const QString &name, QString text, QWidget *parent)
{
    ProgressDialog dialog(parent);
    const PasteUpload::Type type = pasteType();
    QString base = AppServices::stringSetting(QStringLiteral("PastebinCustomAPIBase"));
    // A custom address overrides the default of whichever service is chosen, not just of one.
    if (base.isEmpty())
        base = PasteUpload::serviceTable.at(int(type.kind())).defaultBase;
    const QUrl baseUrl(base, QUrl::TolerantMode);
    if (!baseUrl.isValid())
        return Unexpected(QStringLiteral("baseURL is not valid"));

    {
        std::unique_ptr<QMessageBox> confirm(SelectableMessageBox::create(
            parent, uiHelpersTr("Confirm Upload"),
            uiHelpersTr("You are about to upload \"%1\" to %2.\nYou should double-check for personal information.\n\n"
                        "Are you sure?")
                .arg(name, baseUrl.host(QUrl::FullyDecoded)),
            QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No));
        // Anything but an explicit Yes, closing the box included, ends the upload before a request
        // is made.
        if (confirm->exec() != QMessageBox::Yes)
            return std::optional<QString>();
    }

    if (type.kind() == PasteUpload::Type::Kind::LogHost) {
        // Newlines are counted here, while the trimming counts the pieces between them, which is
        // one more. A log with 25001 newlines has 25002 pieces, so a log that leads to the
        // question is also long enough to be trimmed.
        const qsizetype lines = text.count(QLatin1Char('\n'));
        if (lines > logHostLineLimit) {
            const QMessageBox::StandardButton answer = askTruncation(lines, parent);
            if (answer == QMessageBox::Cancel)
                return std::optional<QString>();
            // After No, the full text is sent as it is.
            if (answer == QMessageBox::Yes)
                text = truncateLogMiddle(text);
        }
    }

    // The upload censors the text itself, so a log read from disk leaks no more than the clipboard.
    NetJob::Ptr job(new NetJob(QStringLiteral("Log Upload"), AppServices::instance()->network()));
    auto [request, link] = type.make(text, base);
    job->addRequest(request);
    // The connection needs a context object: with a parent, it ends when the parent is destroyed;
    // without one, the job itself serves.
    QObject::connect(job.get(), &Task::failed, parent ? static_cast<QObject *>(parent) : job.get(),
                     [parent](const QString &reason) { showUploadFailure(parent, reason); });
    // A failure has already been reported by the handler above, so the caller gets the same empty
    // result as for a cancelled upload.
    if (dialog.runTaskModal(job.get()) != QDialog::Accepted)
        return std::optional<QString>();

    // The link can only be read after the run, since the service's reply provides it. A run can
    // succeed and still leave it empty.
    if (link->isEmpty()) {
        showUploadFailure(parent, uiHelpersTr("The upload link is empty"));
        return Unexpected(QStringLiteral("The upload link is empty"));
    }
    // The link comes from the service's reply: it is shown as text, to be copied.
    setClipboardText(*link);
    std::unique_ptr<QMessageBox> done(SelectableMessageBox::create(
        parent, uiHelpersTr("Upload finished"),
        uiHelpersTr("The link to the uploaded log has been placed in your clipboard:\n%1").arg(*link),
        QMessageBox::Information, QMessageBox::Ok));
    done->exec();
    return std::optional<QString>(*link);
}

// Keeps the start and the end of a log, with a banner in place of the middle. A text of at most
// 25000 pieces comes back unchanged.
QString truncateLogMiddle(const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char('\n'));
    if (pieces.size() <= logHostLineLimit)
        return text;
    // A log that ends in a newline splits into a last, empty piece; the extra one in the tail
    // makes up for it, so 14900 real lines remain. The result has 9999 + 25 + 14900 = 24924
    // newlines, which is within the limit.
    return pieces.first(keptHeadLines).join(QLatin1Char('\n')) + truncationBanner()
        + pieces.last(keptTailLines + 1).join(QLatin1Char('\n'));
}

// The text is a copy because the censoring changes it in place.
void setClipboardText(QString text)
{
    LogCensor::censorLogText(text);
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

QStringList pickFiles(const QString &context, const QString &caption, const QString &filter,
                      const QString &defaultFolder, QWidget *parent, bool single)
{
    QFileDialog dialog(parent, caption, QString(), QString());
    // A set, because two standard locations can be the same folder, which would then appear twice
    // in the side bar. Its order is not fixed, so neither is that of these entries.
    QSet<QString> places;
    for (const auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
                                QStandardPaths::DownloadLocation, QStandardPaths::HomeLocation}) {
        const QString path = QStandardPaths::writableLocation(location);
        if (!path.isEmpty() && QFileInfo(path).isDir())
            places.insert(path);
    }
    QList<QUrl> sideBar;
    for (const QString &path : std::as_const(places))
        sideBar.append(QUrl::fromLocalFile(path));
    sideBar.append(QUrl::fromLocalFile(defaultFolder));
    dialog.setSidebarUrls(sideBar);
    dialog.setFileMode(single ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(filter);

    // Each context has its own remembered folder; the default applies until that context has been
    // used once. If the folder no longer exists, the dialog keeps its own starting place.
    const QString start = rememberedFolders().value(context, defaultFolder);
    if (!start.isEmpty() && QFileInfo(start).isDir())
        dialog.setDirectory(QFileInfo(start).absoluteFilePath());

    const int result = dialog.exec();
    // Stored after a cancelled dialog too, so the next one with this context opens where the user
    // last browsed.
    rememberedFolders().insert(context, dialog.directory().absolutePath());
    return result == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

} // namespace UiHelpers
