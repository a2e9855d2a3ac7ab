#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// The group of every instance and the collapsed state of each group, as the groups file
// "instgroups.json" keeps them. An instance is in at most one group; the empty name means
// ungrouped (and, among the collapsed names, the ungrouped section). Records are keyed by
// instance id and outlive the instances: only the group operations remove them.
class InstanceGroups {
public:
    enum class ReadResult {
        Loaded,
        Missing,    // neither the file nor the legacy file exists
        Unreadable, // a file exists but could not be read, parsed or understood
    };

    // Replaces everything with the content of path, or of legacyPath when path does not exist
    // (fromLegacy then tells so). Bad group entries are skipped with a warning; a file that
    // cannot be used at all leaves everything empty. Without either file nothing changes.
    ReadResult read(const QString &path, const QString &legacyPath, bool *fromLegacy = nullptr);
    // The file content: format version "1", the non-empty groups with their ids and collapsed
    // state, and the collapsed state of the ungrouped section.
    QByteArray toJson() const;
    void clear();

    bool hasRecord(const QString &id) const { return m_groupOfInstance.contains(id); }
    // Empty when the id has no record.
    QString groupOf(const QString &id) const { return m_groupOfInstance.value(id); }
    // Records the group and raises its count; the group of an earlier record is not released.
    void setRecord(const QString &id, const QString &group);
    // Removes the record and releases its group, which it returns.
    QString takeRecord(const QString &id);
    // Lowers the count of a non-empty group; at zero the group is gone, collapsed state included.
    void release(const QString &group);
    // Drops the group's count and collapsed state; its records stay.
    void forget(const QString &group);

    // The groups that hold at least one record, in ascending order.
    QStringList names() const { return m_counts.keys(); }
    bool isHidden(const QString &group) const { return m_hidden.contains(group); }
    void setHidden(const QString &group, bool hidden);

private:
    void readGroup(const QString &name, const QJsonValue &value);

    QMap<QString, QString> m_groupOfInstance;
    QMap<QString, int> m_counts;
    QSet<QString> m_hidden;
};
