/*
 * Offers to copy the data of an older launcher into the current data folder. offer checks for old
 * settings and for a marker file, asks the user, and on consent runs a DataMigrationTask limited
 * by pathFilter. The marker, an empty file in the current folder, stops later offers for that old
 * name. It is written after a refusal or a successful copy, but not after a failure or when the
 * user wants a reminder.
 */
#include "app/migration/DataMigration.h"

#include "app/migration/DataMigrationTask.h"
#include "app/logging/LogFile.h"
#include "app/startup/Prompter.h"
#include "core/BuildInfo.h"
#include "core/files/FileSystem.h"
#include "ui/dialogs/ProgressDialog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace DataMigration {

namespace {

// All texts here are looked up in the translation context "Application", so they must be listed
// under it.
QString dataMigrationTr(const char *text)
{
    return QCoreApplication::translate("Application", text);
}

// The old name is part of the file name, so each older launcher is settled separately.
QString markerPath(const QString &currentData, const QString &oldName)
{
    return FS::joinPaths(currentData, oldName + QStringLiteral("_nomigrate.txt"));
}

QString question(const QString &oldData, const QString &oldName, bool currentExists)
{
    const QString displayName = BuildInfo::current().displayName;
    // Here Yes means "remind me again", not "migrate"; offer must therefore treat the answer
    // differently when current data exists.
    if (currentExists) {
        return dataMigrationTr("Old data from %1 was found, but you already have existing data for %2. Sadly you will need to "
                  "migrate yourself. Do you want to be reminded of the pending data migration next time you start "
                  "%2?")
            .arg(oldName, displayName);
    }
    // The last change of the old log 0 serves as the date of last use. Without that log the
    // question leaves the date out.
    const QFileInfo oldLog(FS::joinPaths(oldData, oldName + QStringLiteral("-0.log")));
    if (oldLog.exists()) {
        return dataMigrationTr("It looks like you used %1 on %2 before. Do you want to migrate your data to the new location of "
                  "%3?")
            .arg(oldName, QLocale().toString(oldLog.lastModified().date(), QLocale::LongFormat), displayName);
    }
    return dataMigrationTr("It looks like you used %1 before. Do you want to migrate your data to the new location of %2?")
        .arg(oldName, displayName);
}

} // namespace

Filters::Filter pathFilter(const QString &oldSettingsFileName)
{
    QList<Filters::Filter> ourLogs;
    for (int run = 0; run < LogFile::keptRuns; ++run)
        ourLogs.append(Filters::equals(QStringLiteral("logs/") + LogFile::fileName(run)));
    const Filters::Filter isOurLog = Filters::any(ourLogs);

    // Paths must be relative to the old data folder and use forward slashes to match. The closing
    // slash keeps "mods/" from also taking in a folder such as "mods-old".
    const Filters::Filter wanted = Filters::any({
        Filters::equals(oldSettingsFileName),
        Filters::equals(BuildInfo::current().configFileName),
        Filters::startsWith(QStringLiteral("logs/")),
        Filters::equals(QStringLiteral("accounts.json")),
        Filters::startsWith(QStringLiteral("accounts/")),
        Filters::startsWith(QStringLiteral("assets/")),
        Filters::startsWith(QStringLiteral("icons/")),
        Filters::startsWith(QStringLiteral("instances/")),
        Filters::startsWith(QStringLiteral("libraries/")),
        Filters::startsWith(QStringLiteral("mods/")),
        Filters::startsWith(QStringLiteral("themes/")),
    });
    // Without the second test, "logs/" would also let through files named like this launcher's own
    // logs 0 to 4, which could collide with those in the new folder. The filters are captured by
    // value because the result outlives this function.
    return [wanted, isOurLog](const QString &path) { return wanted(path) && !isOurLog(path); };
}

void setDoNotMigrate(const QString &currentData, const QString &oldName)
{
    QFile marker(markerPath(currentData, oldName));
    // Opening the file for writing already creates it, and only its existence is checked. If that
    // fails, the question comes back at the next start.
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "setDoNotMigrate failed; Failed to open file" << marker.fileName()
                   << "for writing:" << marker.errorString();
        return;
    }
    marker.close();
}

bool offer(const QString &currentData, const QString &oldData, const QString &oldName,
           const QString &oldSettingsFileName)
{
    const QString configFileName = BuildInfo::current().configFileName;
    // Either settings name marks the old folder as used, the older launcher's own or the current
    // one.
    const bool oldPresent = QFileInfo::exists(FS::joinPaths(oldData, oldSettingsFileName)) ||
                            QFileInfo::exists(FS::joinPaths(oldData, configFileName));
    if (!oldPresent || QFileInfo::exists(markerPath(currentData, oldName))) {
        qDebug() << "<> No migration needed from" << oldName;
        return false;
    }
    const bool currentExists = QFileInfo::exists(FS::joinPaths(currentData, configFileName));

    PromptRequest request;
    request.kind = PromptRequest::Kind::Question;
    request.title = BuildInfo::current().displayName;
    request.text = question(oldData, oldName, currentExists);
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.defaultButton = QMessageBox::Yes;
    // An answer other than Yes counts as a refusal and writes the marker. The result is then true
    // only if current data exists.
    if (Prompter::ask(request) != QMessageBox::Yes) {
        qDebug() << "<> Migration declined for" << oldName;
        setDoNotMigrate(currentData, oldName);
        return currentExists;
    }
    // Existing data is never copied over. No marker is written, so the reminder appears again.
    if (currentExists) {
        qWarning() << "<> Migration was skipped, due to existing data";
        return true;
    }

    // The dialog gets a plain pointer, so the task must outlive it; its fail reason is also read
    // after the run.
    auto task = makeShared<DataMigrationTask>(oldData, currentData, pathFilter(oldSettingsFileName));
    ProgressDialog dialog;
    if (dialog.runTaskModal(task.get())) {
        qDebug() << "<> Migration succeeded";
        setDoNotMigrate(currentData, oldName);
        return true;
    }
    PromptRequest failure;
    failure.kind = PromptRequest::Kind::Critical;
    failure.title = BuildInfo::current().displayName;
    failure.text = dataMigrationTr("Migration failed! Reason: %1").arg(task->failReason());
    failure.buttons = QMessageBox::Ok;
    Prompter::ask(failure);
    // A failed copy also returns true, so the result alone does not tell success from failure. No
    // marker was written, so old data can be offered again.
    return true;
}

} // namespace DataMigration
