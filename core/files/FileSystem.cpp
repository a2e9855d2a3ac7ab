#include "core/files/FileSystem.h"

#include "core/files/PathRules.h"
#include "core/files/TSaveFile.h"
#include "platform/FileSystemQueries.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <bitset>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

namespace FS {

namespace {

std::filesystem::path toStdPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString fromStdPath(const std::filesystem::path &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

// Removes path and everything below it without following links. An entry that is gone before
// we get to it counts as removed: the worker of an aborted download may remove its temporary file
// from the folder meanwhile, and gone is what we want (remove_all gives up there).
std::error_code removeEntries(const std::filesystem::path &path)
{
    const auto gone = [](const std::error_code &error) {
        return error == std::errc::no_such_file_or_directory;
    };
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (error)
        return gone(error) ? std::error_code() : error;
    if (std::filesystem::is_directory(status)) {
        std::filesystem::directory_iterator it(path, error);
        for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
            if (const auto failure = removeEntries(it->path()))
                return failure;
        }
        if (error && !gone(error))
            return error;
    }
    std::filesystem::remove(path, error);
    return error && !gone(error) ? error : std::error_code();
}

// Removes a file or a folder tree; returns the system's message, or empty on success. A link is
// removed itself, never what it points to, and a missing path is no error.
QString removeTree(const QString &path)
{
    const std::error_code error = removeEntries(toStdPath(path));
    return error ? QString::fromStdString(error.message()) : QString();
}

// Whether the canonical path lies at or below the canonical root.
bool isWithin(const std::filesystem::path &path, const std::filesystem::path &root)
{
    const std::filesystem::path relative = path.lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

// Copies a file over dest through a temporary file beside it and a rename, so that a link or a
// hard-linked file at dest is replaced, never written through.
std::error_code replaceFile(const std::filesystem::path &source, const std::filesystem::path &dest)
{
    const std::filesystem::path temporary =
        dest.parent_path() / (".override-" + std::to_string(QRandomGenerator::global()->generate64()));
    std::error_code error;
    std::filesystem::copy_file(source, temporary, error);
    if (!error)
        std::filesystem::rename(temporary, dest, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
    return error;
}

// Applies one entry of the source tree to the target root. Returns the reason of a failure.
QString mergeEntry(const std::filesystem::directory_entry &entry, const std::filesystem::path &relative,
                   const std::filesystem::path &root)
{
    std::error_code error;
    const std::filesystem::file_status status = entry.symlink_status(error);
    if (error)
        return QString::fromStdString(error.message());
    if (!std::filesystem::is_directory(status) && !std::filesystem::is_regular_file(status)) {
        // Links in an override folder could point anywhere on the machine; they are not copied.
        qWarning() << "Skipping link or special file in override folder:" << fromStdPath(entry.path());
        return {};
    }

    // Links inside the target are followed only while they stay inside it.
    const std::filesystem::path place = root / relative;
    const std::filesystem::path folder = std::filesystem::canonical(place.parent_path(), error);
    if (error)
        return QString::fromStdString(error.message());
    if (!isWithin(folder, root))
        return translated("%1 leads out of the target folder").arg(fromStdPath(place.parent_path()));

    const std::filesystem::path dest = folder / place.filename();
    if (std::filesystem::is_directory(status))
        std::filesystem::create_directory(dest, error);
    else
        error = replaceFile(entry.path(), dest);
    return error ? QString::fromStdString(error.message()) : QString();
}

// Copies the source tree into the target, parents before their children. Returns the reason of
// the first failure, or empty.
QString mergeTree(const std::filesystem::path &target, const std::filesystem::path &source)
{
    std::error_code error;
    std::filesystem::create_directories(target, error);
    if (error)
        return QString::fromStdString(error.message());
    const std::filesystem::path root = std::filesystem::canonical(target, error);
    if (error)
        return QString::fromStdString(error.message());

    // Folder links in the source are not entered (no follow_directory_symlink).
    std::filesystem::recursive_directory_iterator it(source, error);
    for (const std::filesystem::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        const QString failure = mergeEntry(*it, it->path().lexically_relative(source), root);
        if (!failure.isEmpty())
            return failure;
    }
    return error ? QString::fromStdString(error.message()) : QString();
}

} // namespace

const QString invalidNameChars = QStringLiteral("<>:\"|?*\r\n!");

const QList<QStringList> filesystemTypeNames = {
    {QStringLiteral("FAT")},
    {QStringLiteral("NTFS")},
    {QStringLiteral("REFS")},
    {QStringLiteral("EXT")},
    {QStringLiteral("EXT_2_OLD"), QStringLiteral("EXT2_OLD")},
    {QStringLiteral("EXT2/3/4"), QStringLiteral("EXT_2_3_4"), QStringLiteral("EXT2"), QStringLiteral("EXT3"),
     QStringLiteral("EXT4")},
    {QStringLiteral("XFS")},
    {QStringLiteral("BTRFS")},
    {QStringLiteral("NFS")},
    {QStringLiteral("ZFS")},
    {QStringLiteral("APFS")},
    {QStringLiteral("HFS")},
    {QStringLiteral("HFSPLUS")},
    {QStringLiteral("HFSX")},
    {QStringLiteral("FUSEBLK")},
    {QStringLiteral("F2FS")},
    {QStringLiteral("BCACHEFS")},
    {QStringLiteral("UNKNOWN")},
};

const QList<FilesystemType> cloneCapableFileSystems = {
    FilesystemType::BTRFS, FilesystemType::APFS, FilesystemType::ZFS,
    FilesystemType::XFS,   FilesystemType::REFS, FilesystemType::BCACHEFS,
};

const QList<FilesystemType> linklessFileSystems = {FilesystemType::FAT};

Expected<void> writeBytes(const QString &path, const QByteArray &data)
{
    const QDir folder = QFileInfo(path).dir();
    if (!folder.mkpath(QStringLiteral(".")))
        return Unexpected(translated("Unable to create folder %1 (%2)").arg(folder.dirName(), folder.absolutePath()));

    // Until commit() the old content of the target stays; an early return drops the new one.
    TSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Unexpected(translated("Couldn't open %1 for writing: %2").arg(path, file.errorString()));
    if (file.write(data) != data.size())
        return Unexpected(translated("Error writing data to %1: %2").arg(path, file.errorString()));
    if (!file.commit())
        return Unexpected(translated("Error while committing data to %1: %2").arg(path, file.errorString()));
    return {};
}

Expected<QByteArray> readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Unexpected(translated("Unable to open %1 for reading: %2").arg(path, file.errorString()));

    // One read into a buffer of the file's size. A file larger than a byte array can hold is
    // refused rather than read in part.
    const qint64 size = file.size();
    if (size > qint64(std::numeric_limits<qsizetype>::max() / 2))
        return Unexpected(translated("Error reading data from %1: %2").arg(path, translated("the file is too large")));
    // The buffer keeps some room past the data: the JSON reader that reads a little past the
    // text then takes it as it is, instead of copying a document of megabytes first.
    constexpr qsizetype roomAfter = 64;
    QByteArray data;
    data.reserve(qsizetype(size) + roomAfter);
    data.resize(qsizetype(size));
    const qint64 read = size > 0 ? file.read(data.data(), size) : 0;
    if (read != size)
        return Unexpected(translated("Error reading data from %1: %2").arg(path, file.errorString()));
    return data;
}

bool makeParentFolder(const QString &filePath)
{
    return QFileInfo(filePath).dir().mkpath(QStringLiteral("."));
}

bool makeFolder(const QFileInfo &folder)
{
    return makeFolder(folder.filePath());
}

bool makeFolder(const QString &path)
{
    if (QFileInfo::exists(path))
        return true;
    return QDir().mkpath(path);
}

QString joinPaths(const QString &first, const QString &second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return QDir::cleanPath(first + QLatin1Char('/') + second);
}

bool isAtOrBelow(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    if (path == folder)
        return true;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

QString unusedPath(const QString &path)
{
    QString candidate = path;
    for (int n = 1; entryExists(candidate); ++n)
        candidate = path + QStringLiteral(".%1").arg(n);
    return candidate;
}

Expected<QString> confinedPath(const QString &base, const QString &relative)
{
    const auto refuse = [&relative](const char *why) {
        return Unexpected(translated("Refusing the path \"%1\": %2").arg(relative, translated(why)));
    };
    if (relative.contains(QChar(u'\0')))
        return refuse("it contains a NUL character");
    if (relative.startsWith(QLatin1Char('/')) || relative.startsWith(QLatin1Char('\\')))
        return refuse("it is absolute");
    if (relative.size() >= 2 && relative.at(1) == QLatin1Char(':') && relative.at(0).isLetter())
        return refuse("it names a drive");

    // Split by hand: launch files are placed here by the thousand, and a pattern split costs
    // more than the rest of the check.
    QString joined;
    joined.reserve(relative.size());
    const QStringView text(relative);
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = start;
        while (end < text.size() && text[end] != QLatin1Char('/') && text[end] != QLatin1Char('\\'))
            ++end;
        const QStringView part = text.sliced(start, end - start);
        start = end + 1;
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u"..")
            return refuse("it leaves its folder");
        if (!joined.isEmpty())
            joined += QLatin1Char('/');
        joined += part;
    }
    if (joined.isEmpty())
        return refuse("it names no file");
    return joinPaths(base, joined);
}

bool removePath(const QString &path)
{
    const QString failure = removeTree(path);
    if (!failure.isEmpty()) {
        qWarning() << "Failed to remove files:" << failure;
        return false;
    }
    return true;
}

bool clearFolder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    if (!info.isDir()) {
        qWarning() << "Attempted to delete contents of non-directory path:" << path;
        return false;
    }

    // The entries are listed first so that removing them does not disturb the listing.
    std::error_code error;
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator it(toStdPath(path), error), end; !error && it != end;
         it.increment(error))
        entries.push_back(it->path());
    if (error) {
        qWarning() << "Could not list directory" << path << ":" << QString::fromStdString(error.message());
        return false;
    }

    bool cleared = true;
    for (const std::filesystem::path &entry : entries) {
        const QString failure = removeTree(fromStdPath(entry));
        if (!failure.isEmpty()) {
            qWarning().nospace() << "Could not delete directory entry " << fromStdPath(entry) << ": "
                                 << failure;
            cleared = false;
        }
    }
    return cleared;
}

namespace {

// The user's trash ("Trash" in the data home), made when missing as the desktop would; empty
// when there is none to use.
QString homeTrash()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
        return {};
    const QString trash = dataHome + QStringLiteral("/Trash");
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (!QFileInfo(trash).isDir() && !(QDir().mkpath(dataHome) && QDir().mkdir(trash, ownerOnly)))
        return {};
    for (const QString &part : {QStringLiteral("/files"), QStringLiteral("/info")}) {
        const QString folder = trash + part;
        if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder, ownerOnly))
            return {};
        if (!QFileInfo(folder).isWritable())
            return {};
    }
    return trash;
}

} // namespace

// Only into the user's own trash. For an item on another volume Qt makes a trash at that
// volume's top, and for a volume it cannot name, in the working folder: with the data folder on
// a volume of its own, or as the working folder, the "deleted" item stays among the program's
// files. The caller deletes instead, as where there is no trash at all.
bool trashPath(const QString &path, QString *pathInTrash)
{
    if (!FileSystemQueries::trashAvailable())
        return false;
    const QString trash = homeTrash();
    const QStorageInfo volume(QFileInfo(path).absolutePath());
    if (trash.isEmpty() || !volume.isValid() || volume != QStorageInfo(trash)) {
        qWarning().noquote() << "No usable trash folder for" << path;
        return false;
    }
    return QFile::moveToTrash(path, pathInTrash);
}

QString relativeToCurrent(const QString &path)
{
    const QString current = QDir::current().absolutePath();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (absolute.startsWith(current, Qt::CaseSensitive))
        return QDir(current).relativeFilePath(absolute);
    return absolute;
}

QString locateExecutable(const QString &program)
{
    if (program.isEmpty())
        return {};
    QString found = program;
    if (!program.contains(QLatin1Char('/')))
        found = QStandardPaths::findExecutable(program);
    // A folder carries the execute bit too, but is no program.
    const QFileInfo info(found);
    if (found.isEmpty() || !info.isFile() || !info.isExecutable())
        return {};
    return info.absoluteFilePath();
}

QString replaceInvalidChars(const QString &text, QChar replacement, const QString &extraInvalid)
{
    // Library paths are cleaned by the thousand for every launch: ASCII is decided by a table
    // made once per call, and a clean text is handed back shared, without a copy.
    std::bitset<0x80> asciiInvalid;
    for (char16_t c = 0; c < 0x20; ++c)
        asciiInvalid.set(c);
    asciiInvalid.set(0x7f);
    QString otherInvalid;
    for (const QString *list : {&invalidNameChars, &extraInvalid}) {
        for (const QChar c : *list) {
            if (c.unicode() < 0x80)
                asciiInvalid.set(c.unicode());
            else
                otherInvalid.append(c);
        }
    }
    const auto isInvalid = [&asciiInvalid, &otherInvalid](QChar c) {
        if (c.unicode() < 0x80)
            return asciiInvalid.test(c.unicode());
        return !c.isPrint() || otherInvalid.contains(c);
    };
    const auto first = std::find_if(text.cbegin(), text.cend(), isInvalid);
    if (first == text.cend())
        return text;
    QString cleaned = text;
    for (auto it = cleaned.begin() + (first - text.cbegin()); it != cleaned.end(); ++it) {
        if (isInvalid(*it))
            *it = replacement;
    }
    return cleaned;
}

QString cleanFileName(const QString &text, QChar replacement)
{
    return replaceInvalidChars(text, replacement, QStringLiteral("\\/"));
}

QString cleanPathText(const QString &text, QChar replacement)
{
    return replaceInvalidChars(text, replacement);
}

QString fitNameBytes(const QString &name, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size();) {
        const bool pair = name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(name.at(i), name.at(i + 1)) : name.at(i).unicode();
        bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (bytes > maxBytes)
            return name.left(i);
        i += pair ? 2 : 1;
    }
    return name;
}

QString folderNameFromText(const QString &text, const QStringList &folders)
{
    const QString base = cleanFileName(text, QLatin1Char('-'));
    const auto isFree = [&folders](const QString &name) {
        return std::none_of(folders.cbegin(), folders.cend(), [&name](const QString &folder) {
            return entryExists(QDir(folder).filePath(name));
        });
    };
    constexpr int lastTry = 9000;
    for (int number = 0; number <= lastTry; ++number) {
        const QString suffix = number == 0 ? QString() : QStringLiteral("(%1)").arg(number);
        const QString name = fitNameBytes(base, maxNameBytes - suffix.size()) + suffix;
        if (isFree(name))
            return name;
    }
    return {};
}

bool pathHasBang(const QDir &folder)
{
    return folder.absolutePath().contains(QLatin1Char('!'));
}

bool mergeFolderInto(const QString &target, const QString &source)
{
    const QString failure = mergeTree(toStdPath(target), toStdPath(source));
    if (failure.isEmpty())
        return true;
    qCritical().noquote() << QStringLiteral("Failed to apply override from %1 to %2").arg(source, target);
    qCritical() << "Reason:" << failure;
    return false;
}

QString fileSystemTypeName(FilesystemType type)
{
    const auto code = qsizetype(type);
    if (code >= filesystemTypeNames.size())
        return filesystemTypeNames.at(qsizetype(FilesystemType::UNKNOWN)).first();
    return filesystemTypeNames.at(code).first();
}

FilesystemType detectFilesystemType(const QString &typeName)
{
    const QString reported = typeName.toUpper();
    for (qsizetype code = 0; code < filesystemTypeNames.size(); ++code) {
        for (const QString &name : filesystemTypeNames.at(code)) {
            if (reported.contains(name.toUpper()))
                return FilesystemType(code);
        }
    }
    return FilesystemType::UNKNOWN;
}

QString nearestExistingFolder(const QString &path)
{
    if (QFileInfo::exists(path))
        return path;
    QString current = QFileInfo(path).absoluteFilePath();
    if (current.isEmpty())
        return {};
    while (!QFileInfo::exists(current) && !QDir(current).isRoot())
        current = QDir::cleanPath(current + QStringLiteral("/.."));
    return QFileInfo::exists(current) ? current : QString();
}

FilesystemInfo describeStorage(const QString &path)
{
    FilesystemInfo info;
    const QStorageInfo storage(nearestExistingFolder(path));
    info.fsTypeName = QString::fromUtf8(storage.fileSystemType());
    info.fsType = detectFilesystemType(info.fsTypeName);
    info.blockSize = storage.blockSize();
    info.bytesAvailable = storage.bytesAvailable();
    info.bytesFree = storage.bytesFree();
    info.bytesTotal = storage.bytesTotal();
    info.name = storage.name();
    info.rootPath = storage.rootPath();
    return info;
}

quint64 countHardLinks(const QString &path)
{
    QString error;
    const quint64 count = FileSystemQueries::hardLinkCount(path, &error);
    if (count == 0)
        qWarning() << "Failed to count hard links for" << path << ":" << error;
    return count;
}

QString shortPathName(const QString &path)
{
    return FileSystemQueries::shortPathName(path);
}

QString localEncodingSafePath(const QString &path)
{
    if (QString::fromLocal8Bit(path.toLocal8Bit()) == path)
        return path;
    const QString shortForm = shortPathName(path);
    return shortForm.isEmpty() ? path : shortForm;
}

QString resolveDisabledDuplicate(const QString &path)
{
    const QString suffix = QStringLiteral(".disabled");
    if (!path.endsWith(suffix, Qt::CaseSensitive))
        return path;
    if (!entryExists(path.chopped(suffix.size())))
        return path;

    const QFileInfo info(path);
    const QString base = info.completeBaseName() + QStringLiteral(".duplicate");
    const QString folder = info.absolutePath();
    for (int number = 1;; ++number) {
        const QString name = number == 1 ? base : base + QString::number(number);
        const QString candidate = joinPaths(folder, name);
        if (!entryExists(candidate))
            return candidate;
    }
}

} // namespace FS
