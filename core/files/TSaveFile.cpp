#include "core/files/TSaveFile.h"

#include "core/AppServices.h"
#include "core/files/SavePathRegistry.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

namespace {

// The six characters Qt's temporary files put after the target's name. A name of six lower-case
// letters is passed over: that is a word ("NAME.backup", "NAME.before") the user may have given
// a copy of their own, while a random name is such a word only once in two hundred.
bool isTemporarySuffix(QStringView suffix)
{
    constexpr qsizetype randomLength = 6;
    if (suffix.size() != randomLength)
        return false;
    bool word = true;
    for (const QChar c : suffix) {
        const char16_t u = c.unicode();
        const bool lower = u >= u'a' && u <= u'z';
        const bool other = (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (!lower && !other)
            return false;
        word = word && lower;
    }
    return !word;
}

} // namespace

QString TSaveFile::leftoverTarget(const QString &fileName)
{
    constexpr qsizetype randomLength = 6;
    const qsizetype dot = fileName.size() - randomLength - 1;
    if (dot < 1 || fileName.at(dot) != QLatin1Char('.') || !isTemporarySuffix(QStringView(fileName).mid(dot + 1)))
        return {};
    return fileName.left(dot);
}

void TSaveFile::removeLeftover(const QString &path)
{
    auto *services = AppServices::instance();
    if (services && services->savePaths().isSavePathBusy(path))
        return;
    if (QFile::remove(path))
        qDebug() << "Removed what a save that was cut short left:" << path;
}

void TSaveFile::removeLeftovers(const QString &path)
{
    const QFileInfo target(path);
    // Once for each target in a run: only a killed save leaves such a file, and saves of this
    // run are alive or done. Listing the folder at every save made saving each of a thousand
    // records in one folder read that folder a thousand times.
    {
        static QMutex mutex;
        static QSet<QString> cleaned;
        const QMutexLocker lock(&mutex);
        if (cleaned.contains(target.absoluteFilePath()))
            return;
        cleaned.insert(target.absoluteFilePath());
    }
    const QString name = target.fileName();
    QDir folder = target.absoluteDir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &entry : names) {
        if (entry.startsWith(name) && leftoverTarget(entry) == name)
            removeLeftover(folder.absoluteFilePath(entry));
    }
}

TSaveFile::TSaveFile(const QString &path) : QSaveFile(path), m_savePathPrefix(cleanedPrefix(path)), m_hold(m_savePathPrefix)
{
}

// Runs before the save holds its own prefix, so its clean-up passes over only other saves.
QString TSaveFile::cleanedPrefix(const QString &path)
{
    removeLeftovers(path);
    return QFileInfo(path).absoluteFilePath() + QLatin1Char('.');
}

bool TSaveFile::commit()
{
    if (isOpen() && !flush()) {
        const QString reason = errorString();
        cancelWriting();
        QSaveFile::commit(); // ends the cancelled write and drops the temporary file
        setErrorString(reason);
        return false;
    }
    return QSaveFile::commit();
}
