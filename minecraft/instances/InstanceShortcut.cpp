/*
 * Converts shortcut records between the JSON text of the settings and InstanceShortcut values, and
 * decides whether a recorded file may be removed with its instance. Reading drops records it
 * cannot use, so a list that is read and written back may come out shorter. The removal check
 * starts with the record itself, goes on to the folder on disk and ends with the command stored in
 * the file, stopping at the first refusal.
 */
#include "minecraft/instances/InstanceShortcut.h"

#include "core/files/FileSystem.h"
#include "core/text/Json.h"
#include "platform/ShellLinkWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

// The struct has no tr() of its own, so the translation context is named here.
QString instanceShortcutTr(const char *text)
{
    return QCoreApplication::translate("InstanceShortcut", text);
}

// Links are resolved because isLauncherOf compares the result with a folder resolved the same way.
QString canonicalLocation(QStandardPaths::StandardLocation location)
{
    return QFileInfo(QStandardPaths::writableLocation(location)).canonicalFilePath();
}

} // namespace

QList<InstanceShortcut> InstanceShortcut::listFromText(const QString &text)
{
    const auto document = Json::parseDocumentOrError(text.toUtf8());
    if (!document)
        return {};
    const auto array = Json::documentArrayOrError(*document);
    if (!array)
        return {};

    QList<InstanceShortcut> shortcuts;
    for (const QJsonValue &value : *array) {
        const QJsonObject object = value.toObject();
        // toObject() gives an empty object for any other kind of value, so it may run before
        // isObject() is asked.
        if (!value.isObject() || !object.contains(QLatin1String("name")) ||
            !object.contains(QLatin1String("filePath")) || !object.contains(QLatin1String("target")))
            continue;
        const QJsonValue name = object.value(QLatin1String("name"));
        const QJsonValue filePath = object.value(QLatin1String("filePath"));
        const QJsonValue target = object.value(QLatin1String("target"));
        // Text such as "1" and fractions such as 1.5 become -1; a 3 survives this line but fails
        // the range check below.
        const int targetNumber = target.isDouble() ? target.toInt(-1) : -1;
        // The bounds keep the cast below within the enumerators; a new ShortcutTarget needs a
        // higher upper bound.
        if (!name.isString() || !filePath.isString() || targetNumber < 0 || targetNumber > 2)
            continue;
        shortcuts.append({name.toString(), filePath.toString(), ShortcutTarget(targetNumber)});
    }
    return shortcuts;
}

QString InstanceShortcut::listToText(const QList<InstanceShortcut> &shortcuts)
{
    QJsonArray array;
    for (const InstanceShortcut &shortcut : shortcuts) {
        // These keys must match the ones listFromText requires, or the records would be dropped at
        // the next read.
        array.append(QJsonObject{
            {QStringLiteral("name"), shortcut.name},
            {QStringLiteral("filePath"), shortcut.filePath},
            {QStringLiteral("target"), int(shortcut.target)},
        });
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

bool InstanceShortcut::isLauncherOf(const QString &instanceUuid, QString *why) const
{
    const auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    // Has to come before the command check, where an empty uuid would match an empty third
    // argument.
    if (instanceUuid.isEmpty())
        return refuse(instanceShortcutTr("the instance has no uuid"));
    if (!QDir::isAbsolutePath(filePath))
        return refuse(instanceShortcutTr("the path is not absolute"));

    // Only the folder is resolved, not the file, so a link at filePath is judged by where it
    // stands itself.
    const QString folder = QFileInfo(QFileInfo(filePath).absolutePath()).canonicalFilePath();
    // The desktop must be the very folder, while the applications folder may also be further up.
    // Other has no rule of place and relies on the command check.
    if (target == ShortcutTarget::Desktop && folder != canonicalLocation(QStandardPaths::DesktopLocation))
        return refuse(instanceShortcutTr("it is not on the desktop"));
    if (target == ShortcutTarget::Applications &&
        !FS::isAtOrBelow(folder, canonicalLocation(QStandardPaths::ApplicationsLocation)))
        return refuse(instanceShortcutTr("it is not in the applications folder"));

    const auto command = ShellLinkWriter::readCommand(filePath);
    if (!command)
        return refuse(instanceShortcutTr("it is not a shortcut file written by this program"));
    // The program, "--launch" and the uuid come first in every shortcut this program writes.
    if (command->size() < 3 || command->at(1) != QLatin1String("--launch") || command->at(2) != instanceUuid)
        return refuse(instanceShortcutTr("it does not launch this instance"));
    return true;
}
