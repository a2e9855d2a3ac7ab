#include "core/settings/IniStore.h"

#include "core/WorkLock.h"
#include "core/files/DiskRoom.h"
#include "core/files/FileSystem.h"
#include "core/files/RegularFile.h"
#include "core/files/SavePathHold.h"
#include "core/files/TSaveFile.h"
#include "core/text/Json.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QSettings>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>

namespace {

const QString versionKey = QStringLiteral("ConfigVersion");

const QStringList textGeometryKeys = {
    QStringLiteral("MainWindowState"),     QStringLiteral("MainWindowGeometry"),
    QStringLiteral("ConsoleWindowState"),  QStringLiteral("ConsoleWindowGeometry"),
    QStringLiteral("PagedGeometry"),       QStringLiteral("NewInstanceGeometry"),
    QStringLiteral("ModDownloadGeometry"), QStringLiteral("RPDownloadGeometry"),
    QStringLiteral("TPDownloadGeometry"),  QStringLiteral("ShaderDownloadGeometry"),
};

constexpr QFileDevice::Permissions ownerBits =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Drops the group and other bits; a file the user made read-only stays read-only.
void restrictToOwner(const QString &path)
{
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    if ((permissions & ownerBits) != permissions)
        QFile::setPermissions(path, permissions & ownerBits);
}

// A new file is made owner-only from its start, before the secrets go in: they are never
// readable by others, not even for a moment.
bool createOwnerOnlyFile(const QString &path)
{
    FS::makeParentFolder(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

struct SettingsWrite {
    QSettings::Status status = QSettings::NoError;
    QStringList keys;
};

// Qt's settings class writes the file through its own save file, which keeps the permissions of
// the file it replaces.
SettingsWrite writeSettings(const QString &path, const QMap<QString, QVariant> &values)
{
    QSettings file(path, QSettings::IniFormat);
    file.setFallbacksEnabled(false);
    file.clear();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!it.key().isEmpty()) // an INI file cannot hold an empty key
            file.setValue(it.key(), it.value());
    }
    file.sync();
    return {file.status(), file.allKeys()};
}

bool renameOver(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    qCritical() << "Could not move" << from << "to" << to << ":" << qt_error_string(errno);
    return false;
}

// Whether the file on disk holds every key that was written to it. Every line of the format
// ends in a line feed, so a file cut inside a line lacks the last one, and a file cut between
// lines lacks keys. The bytes are read back through a copy of their own, as Qt's settings class
// would answer a read of the file itself from its cache.
bool writtenWhole(const QString &path, QStringList keys)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        return false;
    QTemporaryFile copy;
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush())
        return false;
    copy.close();
    QSettings back(copy.fileName(), QSettings::IniFormat);
    back.setFallbacksEnabled(false);
    QStringList found = back.allKeys();
    keys.sort();
    found.sort();
    return back.status() == QSettings::NoError && found == keys;
}

// Qt's settings class keeps parsed files in a process-wide cache. While a file's size and
// modification time stay the same, a later open is answered from that cache and no longer
// reports the error of the first read, so a malformed file would load "fine" the second time.
// The files that failed are remembered by the same marks, and fail again until they change.
class FailedReads {
public:
    QSettings::Status statusOf(const QString &path, QSettings::Status reported)
    {
        const QFileInfo info(path);
        const Stamp stamp{info.size(), info.lastModified()};
        const QMutexLocker locker(&m_mutex);
        if (reported != QSettings::NoError) {
            m_failed.insert(info.absoluteFilePath(), {stamp, reported});
            return reported;
        }
        const auto it = m_failed.constFind(info.absoluteFilePath());
        if (it == m_failed.cend())
            return reported;
        if (it->stamp == stamp)
            return it->status;
        m_failed.erase(it);
        return reported;
    }

private:
    struct Stamp {
        qint64 size = 0;
        QDateTime modified;
        bool operator==(const Stamp &other) const = default;
    };
    struct Failure {
        Stamp stamp;
        QSettings::Status status = QSettings::NoError;
    };

    QMutex m_mutex;
    QHash<QString, Failure> m_failed;
};

FailedReads &failedReads()
{
    static FailedReads reads;
    return reads;
}

bool hasQuotePair(const QString &text)
{
    const bool special =
        text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('=')) || text.contains(QLatin1Char(','));
    return special && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'));
}

// A key as Qt's settings class stores it: "\" and "/" both separate groups, and empty groups
// (a leading, trailing or doubled separator) are dropped. "name/" is written as "name".
QString storedKey(const QString &key)
{
    QString normal = key;
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return normal.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

} // namespace

const QString IniStore::currentVersion = QStringLiteral("1.3");

bool IniStore::load(const QString &path)
{
    // Qt's settings class opens the file itself, and would wait on a named pipe for a writer.
    if (const auto regular = FS::checkRegularFile(path); !regular) {
        qCritical().noquote() << "Cannot load the INI file:" << regular.error();
        return false;
    }
    QSettings file(path, QSettings::IniFormat);
    file.setFallbacksEnabled(false);
    const QSettings::Status status = failedReads().statusOf(path, file.status());
    if (status == QSettings::AccessError) {
        qCritical() << "An access error occurred while loading INI file" << path;
        return false;
    }
    if (status == QSettings::FormatError) {
        qCritical() << "A format error occurred while loading INI file" << path
                    << "(is the file malformed or corrupted?)";
        return false;
    }

    if (!file.contains(versionKey))
        return loadLegacy(path);

    const QString version = file.value(versionKey).toString();
    const bool convert = version == QStringLiteral("1.1") || version == QStringLiteral("1.2");
    const bool unquote = version == QStringLiteral("1.1");
    const QStringList keys = file.allKeys();
    for (const QString &key : keys) {
        // Binary junk can yield an empty key, which Qt's settings class refuses to look up.
        if (key.isEmpty())
            continue;
        QVariant value = file.value(key);
        if (convert)
            value = upgradeValue(key, value);
        if (unquote && hasQuotePair(value.toString())) {
            const QString text = value.toString();
            value = text.mid(1, text.size() - 2);
        }
        m_values.insert(key, value);
    }
    if (convert)
        m_values.insert(versionKey, currentVersion);
    return true;
}

bool IniStore::loadLegacy(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QMap<QString, QString> legacy = parseLegacy(file.readAll());
    // The line format takes any key, but the file is saved in Qt's format, where a key of
    // another spelling ("name/", "/OverrideCommands") would land on the key itself, behind the
    // back of whatever looks the key up by its name. A key in its own spelling wins.
    for (auto it = legacy.cbegin(); it != legacy.cend(); ++it) {
        const QString key = storedKey(it.key());
        if (key.isEmpty() || (key != it.key() && legacy.contains(key)))
            continue;
        m_values.insert(key, upgradeValue(key, it.value()));
    }
    m_values.insert(versionKey, currentVersion);
    return true;
}

void IniStore::removeLeftovers(const QString &path)
{
    if (path.isEmpty())
        return;
    // A save that was killed: the target holds the old or the new content, the rest is spare:
    // our own copy of the old file, and the temporary file of the settings class.
    const QString spare = path + QStringLiteral(".saving");
    QFile::remove(spare);
    TSaveFile::removeLeftovers(path);
    // Taking a lock clears one whose owner is gone; one a running program holds stays. Where
    // there is none, taking one would only make a file and remove it again: a start reading a
    // thousand instances would do that two thousand times.
    for (const QString &locked : {path, spare}) {
        const QString lockPath = locked + QStringLiteral(".lock");
        if (!QFileInfo::exists(lockPath))
            continue;
        QLockFile lock(lockPath);
        if (lock.tryLock(0)) {
            lock.unlock();
            continue;
        }
        // A save killed just after Qt's lock class made its lock file, before it wrote its
        // process id into it, leaves a lock that names nobody. That class judges such a lock
        // stale by its age alone, after half a minute, and the settings class waits that long in
        // its next save of the file: on the interface thread, which meanwhile neither paints nor
        // answers a second process that hands over its command.
        WorkLock::removeNameless(lockPath);
    }
}

bool IniStore::save(const QString &path)
{
    if (!m_values.contains(versionKey))
        m_values.insert(versionKey, currentVersion);

    // Beside the target, on the same disk, so that the renames below are atomic.
    const QString spare = path + QStringLiteral(".saving");
    removeLeftovers(path);
    // The settings class writes a temporary file beside the target: a clean-up of what killed
    // saves left, on another thread, spares it while this save runs.
    const SavePathHold hold(QFileInfo(path).absoluteFilePath() + QLatin1Char('.'));
    const QFileInfo target(path);
    const bool first = !target.exists() && !target.isSymLink();
    SettingsWrite written;
    if (first) {
        // The first save is written whole beside the target and then renamed to it, so the target
        // is missing or whole whenever the program stops.
        if (createOwnerOnlyFile(spare))
            written = writeSettings(spare, m_values);
        else
            written.status = QSettings::AccessError;
        if (written.status == QSettings::NoError && !writtenWhole(spare, written.keys)) {
            qCritical() << "The INI file" << spare << "was cut short while it was written (is the disk full?)";
            written.status = QSettings::AccessError;
        }
        if (written.status == QSettings::NoError && !renameOver(spare, path))
            written.status = QSettings::AccessError;
    } else {
        // Qt's settings class does not notice when the last write of its save file fails (a full
        // disk), and would put a cut-short file in place of the good one. The old file is kept by
        // a second name while the new one is written, the new one is read back from the disk, and
        // the old one comes back when the new one did not arrive whole. The settings class itself
        // writes the target, so its process-wide cache of parsed files stays true to the disk.
        restrictToOwner(path);
        // A copy, not a link: the settings class may write the file in place.
        const bool keeping = QFile::copy(path, spare);
        written = writeSettings(path, m_values);
        if (written.status == QSettings::NoError && !writtenWhole(path, written.keys)) {
            qCritical() << "The INI file" << path << "was cut short while it was written (is the disk full?)";
            written.status = QSettings::AccessError;
            if (keeping)
                renameOver(spare, path);
        }
    }
    QFile::remove(spare);
    m_saveError.clear();
    if (written.status == QSettings::NoError) {
        // In case the old file's permissions could not be narrowed beforehand.
        restrictToOwner(path);
        return true;
    }

    if (written.status == QSettings::AccessError) {
        qCritical() << "An access error occurred while saving INI file" << path << "(is the file read-only?)";
        // A full disk shows only as a file that did not arrive whole; the disk's room tells.
        const DiskRoom room = DiskRoom::of(path, QFileInfo(path).size());
        m_saveError = tr("Cannot save %1: it could not be written whole. %2").arg(path, room.note);
    } else {
        qCritical() << "A format error occurred while saving INI file" << path
                    << "(this shouldn't be possible!)";
        m_saveError = tr("Cannot save %1: the settings could not be put in its format").arg(path);
    }
    return false;
}

bool IniStore::loadFromBytes(const QByteArray &data)
{
    QTemporaryFile file;
    if (!file.open())
        return false;
    const bool written = file.write(data) == data.size() && file.flush();
    file.close();
    if (!written)
        return false;
    return load(file.fileName());
}

QVariant IniStore::valueOr(const QString &key, const QVariant &fallback) const
{
    const auto it = m_values.constFind(key);
    return it != m_values.cend() ? it.value() : fallback;
}

QVariant IniStore::upgradeValue(const QString &key, const QVariant &value)
{
    if (key.startsWith(QStringLiteral("UI/")) && key.endsWith(QStringLiteral("_Page/Columns")))
        return QString::fromLatin1(value.toByteArray().toBase64());
    if (textGeometryKeys.contains(key))
        return QString::fromUtf8(value.toByteArray());
    if (key == QStringLiteral("linkedInstances"))
        return Json::stringListToText(value.toStringList());
    if (key == QStringLiteral("Env"))
        return Json::variantMapToText(value.toMap());
    return value;
}

QMap<QString, QString> IniStore::parseLegacy(const QByteArray &content)
{
    QMap<QString, QString> values;
    const QStringList lines = QString::fromUtf8(content).split(QLatin1Char('\n'));
    for (QString line : lines) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line.at(i) == QLatin1Char('#') && (i == 0 || line.at(i - 1) != QLatin1Char('\\'))) {
                line.truncate(i);
                break;
            }
        }
        line = line.trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString raw = line.mid(equals + 1).trimmed();
        values.insert(key, unquoteLegacy(unescapeLegacy(raw)));
    }
    return values;
}

QString IniStore::unescapeLegacy(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\')) {
            result.append(c);
            continue;
        }
        if (++i == text.size())
            break;
        const QChar next = text.at(i);
        if (next == QLatin1Char('n'))
            result.append(QLatin1Char('\n'));
        else if (next == QLatin1Char('t'))
            result.append(QLatin1Char('\t'));
        else
            result.append(next);
    }
    return result;
}

QString IniStore::unquoteLegacy(const QString &text)
{
    return hasQuotePair(text) ? text.mid(1, text.size() - 2) : text;
}
