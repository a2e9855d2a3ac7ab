/*
 * Turns the groups file into three tables and back: the group of each id, the number of records
 * per group, and the names of collapsed groups. The counts run beside the records so that a group
 * can vanish, collapsed state included, when its last record is released; code that changes
 * records has to keep both in step. Reading skips single bad entries but gives up on a file whose
 * outer structure it does not understand. The empty name stands for ungrouped and is not counted.
 */
#include "minecraft/instances/InstanceGroups.h"

#include "core/files/RegularFile.h"
#include "core/text/Json.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

InstanceGroups::ReadResult InstanceGroups::read(const QString &path, const QString &legacyPath, bool *fromLegacy)
{
    QString source = path;
    if (fromLegacy)
        *fromLegacy = false;
    if (!QFileInfo::exists(path)) {
        // Without a file there is nothing to replace the groups with: those given since the start
        // (to an instance committed before the first save) stay.
        if (legacyPath.isEmpty() || !QFileInfo::exists(legacyPath))
            return ReadResult::Missing;
        qInfo() << "Migrating instance groups from legacy location" << legacyPath;
        source = legacyPath;
        if (fromLegacy)
            *fromLegacy = true;
    }

    clear();
    const auto bytes = FS::readRegularFile(source);
    if (!bytes) {
        qCritical() << "Failed to read instance group file :" << bytes.error();
        return ReadResult::Unreadable;
    }
    const auto parseFailed = [](const QString &error) {
        qCritical().noquote() << QStringLiteral("Failed to parse instance group file: %1").arg(error);
        return ReadResult::Unreadable;
    };
    const auto root = Json::parseObjectOrError(*bytes);
    if (!root)
        return parseFailed(root.error());
    // A file of another format version belongs to another version of the program: it is left
    // alone, and never replaced by what this one would write.
    if (root->value(QLatin1String("formatVersion")).toVariant().toInt() != 1)
        return ReadResult::Unreadable;
    const QJsonValue groups = root->value(QLatin1String("groups"));
    if (!groups.isObject()) {
        qWarning() << "Invalid group list JSON: 'groups' should be an object.";
        return ReadResult::Unreadable;
    }

    const QJsonObject groupObject = groups.toObject();
    for (auto it = groupObject.constBegin(); it != groupObject.constEnd(); ++it)
        readGroup(it.key(), it.value());
    // The state of the ungrouped section has its own entry in the file and is kept under the empty
    // name, which readGroup() refuses as a group name.
    const QJsonValue ungrouped = root->value(QLatin1String("ungrouped"));
    if (ungrouped.isObject() && ungrouped.toObject().value(QLatin1String("hidden")).toVariant().toBool())
        m_hidden.insert(QString());
    qDebug() << "Group list loaded.";
    return ReadResult::Loaded;
}

void InstanceGroups::readGroup(const QString &name, const QJsonValue &value)
{
    if (name.isEmpty()) {
        qWarning() << "Redundant empty group found";
        return;
    }
    if (!value.isObject()) {
        qWarning().noquote() << QStringLiteral("Group '%1' in the group list should be an object").arg(name);
        return;
    }
    const QJsonObject group = value.toObject();
    const QJsonValue instances = group.value(QLatin1String("instances"));
    if (!instances.isArray()) {
        qWarning().noquote()
            << QStringLiteral("Group '%1' in the group list is invalid. It should contain an array called 'instances'.")
                   .arg(name);
        return;
    }
    // Reached only after the checks above, so an invalid group leaves no collapsed name behind.
    if (group.value(QLatin1String("hidden")).toVariant().toBool())
        m_hidden.insert(name);
    const QJsonArray ids = instances.toArray();
    for (const QJsonValue &id : ids) {
        if (!id.isString() || id.toString().isEmpty()) {
            qWarning().noquote()
                << QStringLiteral("Group '%1' in the group list holds an entry that is no instance id; it is ignored.")
                       .arg(name);
            continue;
        }
        // An id listed in two groups ends up in the later one; both counts went up.
        m_groupOfInstance.insert(id.toString(), name);
        m_counts[name] += 1;
    }
}

QByteArray InstanceGroups::toJson() const
{
    // The groups are rebuilt from the records, not from the counts, so a collapsed name without
    // records is not written. Records with an empty group are left out too: after a save and a
    // read such an id has no record, which groupOf() answers the same way. The sorted maps keep
    // the output in a stable order.
    QMap<QString, QStringList> idsOfGroup;
    for (auto it = m_groupOfInstance.cbegin(); it != m_groupOfInstance.cend(); ++it) {
        if (!it.value().isEmpty())
            idsOfGroup[it.value()].append(it.key());
    }
    QJsonObject groups;
    for (auto it = idsOfGroup.cbegin(); it != idsOfGroup.cend(); ++it) {
        groups.insert(it.key(), QJsonObject{
                                    {QStringLiteral("hidden"), m_hidden.contains(it.key())},
                                    {QStringLiteral("instances"), QJsonArray::fromStringList(it.value())},
                                });
    }
    // The version is written as text; read() converts through QVariant and so takes "1" as well as
    // the number 1.
    QJsonObject root{
        {QStringLiteral("formatVersion"), QStringLiteral("1")},
        {QStringLiteral("groups"), groups},
    };
    if (m_hidden.contains(QString()))
        root.insert(QStringLiteral("ungrouped"), QJsonObject{{QStringLiteral("hidden"), true}});
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void InstanceGroups::clear()
{
    m_groupOfInstance.clear();
    m_counts.clear();
    m_hidden.clear();
}

// An empty group still makes a record, so hasRecord() is true for it although no count rises.
// Setting the same id and group twice leaves one record but a count of 2, so whoever replaces a
// record releases or forgets the old group first.
void InstanceGroups::setRecord(const QString &id, const QString &group)
{
    m_groupOfInstance.insert(id, group);
    if (!group.isEmpty())
        m_counts[group] += 1;
}

QString InstanceGroups::takeRecord(const QString &id)
{
    // take() gives an empty string for an unknown id, and release() ignores that, so the counts
    // stay as they are.
    const QString group = m_groupOfInstance.take(id);
    release(group);
    return group;
}

void InstanceGroups::release(const QString &group)
{
    if (group.isEmpty())
        return;
    // A group without a count gets an entry of 0 here, which drops to -1 and is removed by the
    // same test. A count of 2 falls to 1 and the group stays; a count of 1 falls to 0 and the
    // group goes.
    int &count = m_counts[group];
    if (--count <= 0) {
        m_counts.remove(group);
        m_hidden.remove(group);
    }
}

// Records that still name the group are for the caller to move or take. A takeRecord() afterwards
// finds no count, and release() clears the entry it creates in passing.
void InstanceGroups::forget(const QString &group)
{
    m_counts.remove(group);
    m_hidden.remove(group);
}

void InstanceGroups::setHidden(const QString &group, bool hidden)
{
    if (hidden)
        m_hidden.insert(group);
    else
        m_hidden.remove(group);
}
