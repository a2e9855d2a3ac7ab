#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// The keys of one INI file in memory. Loading converts the older file versions ("1.1", "1.2"
// and the line format without "ConfigVersion") to the current one; saving rewrites the whole
// file, readable by its owner only, since settings files hold secrets such as tokens.
// Also reads plain key=value files such as Java properties files.
class IniStore {
    Q_DECLARE_TR_FUNCTIONS(IniStore)

public:
    static const QString currentVersion;

    // Keys the file does not have keep their values. A missing file gives false silently; an
    // unreadable or malformed one gives false with a log line, and the map stays as it was.
    bool load(const QString &path);
    // Leaves the old file or the new one, whole, also when the program is killed or the disk
    // fills: never a cut or empty one.
    bool save(const QString &path);
    // Why the last save failed, for the user: the file and the reason, with its disk's room
    // when the file could not be written whole. Empty after a save that worked.
    const QString &saveError() const { return m_saveError; }
    // Removes what a save that was killed left beside the file: its spare copy and its lock,
    // unless a running program holds that lock.
    static void removeLeftovers(const QString &path);
    bool loadFromBytes(const QByteArray &data);

    QVariant valueOr(const QString &key, const QVariant &fallback) const;
    QVariant value(const QString &key) const { return m_values.value(key); }
    void insert(const QString &key, const QVariant &value) { m_values.insert(key, value); }
    void remove(const QString &key) { m_values.remove(key); }
    bool contains(const QString &key) const { return m_values.contains(key); }
    QStringList keys() const { return m_values.keys(); }

    // The per-key conversion from the older versions to the current one.
    static QVariant upgradeValue(const QString &key, const QVariant &value);
    // The line format of the oldest files: key=value, '#' comments, backslash escapes.
    static QMap<QString, QString> parseLegacy(const QByteArray &content);
    static QString unescapeLegacy(const QString &text);
    static QString unquoteLegacy(const QString &text);

private:
    bool loadLegacy(const QString &path);

    QMap<QString, QVariant> m_values;
    QString m_saveError;
};
