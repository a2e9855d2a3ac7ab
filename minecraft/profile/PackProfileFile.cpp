/*
 * Turns the ordered component list into JSON and back, and reads and writes the file that holds
 * it. Loading goes from the file to the top-level object, its array and then single components; an
 * error at any level travels up to loadPackProfile(), which logs it and returns a message for the
 * user. Saving goes the other way and builds all the bytes before the file is opened. The writer
 * leaves out empty texts and false flags, which the reader takes as those same values, so both
 * sides must change together.
 */
#include "minecraft/profile/PackProfileFile.h"

#include "core/files/TSaveFile.h"
#include "core/text/Json.h"
#include "meta/JsonFormat.h"
#include "minecraft/profile/ProfileLogging.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace PackProfileFile {

namespace {

// These are free functions without a tr() of their own, so the translation context is given by
// hand. Changing it would make existing translations unfindable.
QString translated(const char *text)
{
    return QCoreApplication::translate("PackProfile", text);
}

// Leaving the key out loses nothing: a missing member reads back as an empty string.
void writeText(QJsonObject &object, const char *key, const QString &text)
{
    if (!text.isEmpty())
        object.insert(QLatin1String(key), text);
}

// A missing flag reads back as false, so only true is ever written.
void writeFlag(QJsonObject &object, const char *key, bool flag)
{
    if (flag)
        object.insert(QLatin1String(key), true);
}

} // namespace

QJsonObject componentToJson(const Component &component)
{
    QJsonObject object{{QStringLiteral("uid"), component.uid()}};
    writeText(object, "version", component.version);
    writeFlag(object, "dependencyOnly", component.dependencyOnly);
    writeFlag(object, "important", component.important);
    writeFlag(object, "disabled", component.disabled);
    writeText(object, "cachedName", component.cachedName);
    writeText(object, "cachedVersion", component.cachedVersion);
    Meta::writeRequirementList(object, &component.cachedRequires, QStringLiteral("cachedRequires"));
    Meta::writeRequirementList(object, &component.cachedConflicts, QStringLiteral("cachedConflicts"));
    writeFlag(object, "cachedVolatile", component.cachedVolatile);
    return object;
}

// Fails when the uid is not accepted as a string or a requirement list cannot be read; the
// half-filled component is then dropped with its pointer.
Expected<Component::Ptr> componentFromJson(PackProfile *profile, const QJsonObject &object)
{
    const auto uid = Json::stringOrError(object.value(QStringLiteral("uid")));
    if (!uid)
        return Unexpected(uid.error());
    Component::Ptr component = makeShared<Component>(profile, *uid);
    // Wrong types of the optional members read as their empty values.
    component->version = object.value(QStringLiteral("version")).toString();
    component->dependencyOnly = object.value(QStringLiteral("dependencyOnly")).toBool();
    component->important = object.value(QStringLiteral("important")).toBool();
    component->cachedVersion = object.value(QStringLiteral("cachedVersion")).toString();
    component->cachedName = object.value(QStringLiteral("cachedName")).toString();
    // The trailing underscore is needed because "requires" is a keyword from C++20 on.
    auto requires_ = Meta::readRequirementList(object, QStringLiteral("cachedRequires"));
    if (!requires_)
        return Unexpected(requires_.error());
    component->cachedRequires = std::move(*requires_);
    auto conflicts = Meta::readRequirementList(object, QStringLiteral("cachedConflicts"));
    if (!conflicts)
        return Unexpected(conflicts.error());
    component->cachedConflicts = std::move(*conflicts);
    component->cachedVolatile = object.value(QStringLiteral("cachedVolatile")).toBool();
    // Last, so an important or dependency-only component never comes out disabled.
    component->setActive(!object.value(QStringLiteral("disabled")).toBool());
    return component;
}

Expected<QList<Component::Ptr>> parsePackProfile(const QJsonObject &object, PackProfile *profile)
{
    const auto format = Json::integerOrError(object.value(QStringLiteral("formatVersion")));
    if (!format)
        return Unexpected(format.error());
    // Only an exact match passes, so with the current version 1 a file marked 0 or 2 is refused
    // before its components are looked at.
    if (*format != currentFormatVersion)
        return Unexpected(translated("Invalid component file version, expected %1").arg(currentFormatVersion));
    const auto array = Json::arrayOrError(object.value(QStringLiteral("components")));
    if (!array)
        return Unexpected(array.error());
    QList<Component::Ptr> components;
    for (const QJsonValue &element : *array) {
        const auto componentObject = Json::objectOrError(element, QStringLiteral("Component must be an object."));
        if (!componentObject)
            return Unexpected(componentObject.error());
        auto component = componentFromJson(profile, *componentObject);
        if (!component)
            return Unexpected(component.error());
        components.append(std::move(*component));
    }
    return components;
}

Expected<QList<Component::Ptr>> loadPackProfile(PackProfile *profile, const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        const QString message = translated("Components file %1 doesn't exist. This should never happen.").arg(path);
        qCWarning(instanceProfileC).noquote() << message;
        return Unexpected(message);
    }
    // The object is parsed in full before any component is made, so broken JSON is reported apart
    // from well-formed JSON with the wrong content.
    const auto object = Json::readObjectOrError(path, info.fileName());
    if (!object) {
        const QString message = translated("Couldn't parse file: %1").arg(object.error());
        qCCritical(instanceProfileC).noquote() << message;
        qCWarning(instanceProfileC) << "Ignoring overridden order";
        return Unexpected(message);
    }
    auto components = parsePackProfile(*object, profile);
    if (!components) {
        // The user's message carries just the file name; the next log line keeps the detailed
        // reason, which would otherwise be lost here.
        const QString message = translated("Couldn't parse %1 : bad file format").arg(info.fileName());
        qCCritical(instanceProfileC).noquote() << message;
        qCWarning(instanceProfileC).noquote() << "error:" << components.error();
        return Unexpected(message);
    }
    return components;
}

Expected<void> savePackProfile(const QString &path, const QList<Component::Ptr> &components)
{
    QJsonArray array;
    // The array keeps the list order, and parsePackProfile() appends in the same order, so the
    // position in the file is the component's only record of its row.
    for (const Component::Ptr &component : components)
        array.append(componentToJson(*component));
    const QJsonObject root{{QStringLiteral("formatVersion"), currentFormatVersion},
                           {QStringLiteral("components"), array}};
    // QJsonObject sorts its keys, so "components" comes before "formatVersion" in the file
    // whatever the order above.
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);

    TSaveFile file(path);
    const auto fail = [&file, &path](const char *what, const char *after) {
        // The arg() overload with several texts fills all places in one pass, so a path containing
        // "%3" is not itself replaced. The error string is read before the writing is cancelled.
        const QString message = QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(what), path, QLatin1String(after),
                                                                  file.errorString());
        qCCritical(instanceProfileC).noquote() << message;
        file.cancelWriting();
        return Unexpected(message);
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail("Couldn't open", "for writing:");
    // A short write counts as a failure as well as -1: 4000 of 4096 bytes must not reach commit().
    if (file.write(bytes) != bytes.size())
        return fail("Couldn't write all the data into", "because:");
    if (!file.commit())
        return fail("Couldn't save", "because:");
    return {};
}

} // namespace PackProfileFile
