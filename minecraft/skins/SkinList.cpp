#include "minecraft/skins/SkinList.h"

#include "core/FileDrops.h"
#include "core/files/FileCopy.h"
#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "core/text/Json.h"

#include <QCollator>
#include <QDebug>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QSize>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace {

const QString indexFileName = QStringLiteral("index.json");
const QString keptIndexFileName = QStringLiteral("index-old.json");
const QString pngSuffix = QStringLiteral("png");

SkinModel::Model modelOfVariant(const QString &variant)
{
    return variant.toUpper() == QLatin1String("SLIM") ? SkinModel::SLIM : SkinModel::CLASSIC;
}

bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// Until a row's image is decoded: blank, of a preview's size, so the row keeps its place.
QImage blankPreview()
{
    static const QImage blank = [] {
        QImage texture(64, 64, QImage::Format_ARGB32);
        texture.fill(Qt::transparent);
        return SkinModel::frontPreview(texture, false);
    }();
    return blank;
}

} // namespace

SkinList::SkinList(QObject *parent, const QString &path, MinecraftAccount::Ptr account)
    : QAbstractListModel(parent), m_watcher(makeShared<QFileSystemWatcher>()), m_account(std::move(account))
{
    m_folder.setFilter(QDir::Readable | QDir::NoDotAndDotDot | QDir::Files | QDir::Dirs);
    m_folder.setSorting(QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, &SkinList::directoryChanged);
    connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, &SkinList::fileChanged);
    connect(&m_decoder, &SkinDecoder::decoded, this, &SkinList::takeDecoded);
    directoryChanged(path);
}

SkinList::~SkinList()
{
    if (m_folderSet)
        saveIndex();
}

void SkinList::directoryChanged(const QString &path)
{
    const QDir folder(path);
    if (!folder.exists() && !FS::makeFolder(path))
        return;
    if (m_folderSet && folder.absolutePath() == m_folder.absolutePath()) {
        update();
        return;
    }
    m_folder.setPath(path);
    m_folderSet = true;
    update();
    m_watching = m_watcher->addPath(m_folder.absolutePath());
    qDebug() << (m_watching ? "Started watching" : "Failed to start watching") << m_folder.absolutePath();
    update();
}

bool SkinList::update()
{
    // The index and the listing are small and read here, so a reading never crosses an edit;
    // only the images, which can take long, are decoded on the worker.
    m_folder.refresh();
    const QFileInfoList entries = m_folder.entryInfoList();
    FolderReading reading;
    for (const Row &row : std::as_const(m_rows))
        reading.current.insert(row.skin.path(), &row);
    for (const QFileInfo &entry : entries) {
        if (!entry.isFile() || entry.suffix() != pngSuffix)
            continue;
        // A file that proved no skin is not decoded again until it changes.
        const auto notSkin = m_notSkins.constFind(entry.absoluteFilePath());
        if (notSkin == m_notSkins.cend() || !(*notSkin == SkinFileStamp::of(entry)))
            reading.files.insert(entry.absoluteFilePath(), entry);
    }
    readIndex(reading);
    for (const QFileInfo &entry : entries) {
        // A skin of the index came with it; only the other files are added here.
        if (reading.files.contains(entry.absoluteFilePath()) && !reading.names.contains(entry.completeBaseName()))
            addRow(reading, entry, nullptr);
    }
    const bool needsSave = keepAccountSkin(reading.rows);
    // As the user reads names: "a", "B", "c", not by character code.
    const QCollator collator;
    std::sort(reading.rows.begin(), reading.rows.end(), [&collator](const Row &a, const Row &b) {
        return collator.compare(a.skin.path(), b.skin.path()) < 0;
    });

    beginResetModel();
    m_rows = std::move(reading.rows);
    endResetModel();
    if (needsSave)
        saveIndex();
    return true;
}

void SkinList::addRow(FolderReading &reading, const QFileInfo &file, const QJsonObject *entry)
{
    const QString path = file.absoluteFilePath();
    const SkinFileStamp stamp = SkinFileStamp::of(file);
    const Row *current = reading.current.value(path);
    Row row;
    if (current) {
        // The rows are never older than the index: every edit is made to them first.
        row = *current;
        row.indexed = row.indexed || entry;
    } else {
        row.skin = entry ? SkinModel(m_folder, *entry, SkinModel::Reading::Later)
                         : SkinModel(path, SkinModel::Reading::Later);
        row.indexed = entry;
    }
    // A reading under way of an older file is dropped when it comes back: its ticket is no row's.
    if (!(row.stamp == stamp)) {
        row.stamp = stamp;
        row.decoding = m_decoder.decode(path);
    }
    reading.names.insert(row.skin.name());
    reading.rows.append(row);
}

void SkinList::readIndex(FolderReading &reading)
{
    const QString path = indexPath();
    if (!QFileInfo::exists(path))
        return;
    const auto root = Json::readObjectOrError(path, QStringLiteral("SkinList JSON file"));
    if (!root) {
        qCritical().noquote() << "Couldn't load skins json:" << root.error();
        m_keepIndex = true;
        return;
    }
    const QJsonArray entries = root->value(QStringLiteral("skins")).toArray();
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        // The name becomes a path; one that leads out of the folder names nothing of ours.
        const QString name = entry.value(QStringLiteral("name")).toString();
        const auto confined = FS::confinedPath(m_folder.absolutePath(), name + QStringLiteral(".png"));
        if (!confined) {
            qWarning().noquote() << "Ignoring a skins index entry:" << confined.error();
            continue;
        }
        // An entry whose file is gone is dropped; one whose file is no skin goes once it is read.
        const auto found = reading.files.constFind(m_folder.absoluteFilePath(name + QStringLiteral(".png")));
        if (found != reading.files.cend() && !reading.names.contains(name))
            addRow(reading, *found, &entry);
    }
}

bool SkinList::keepAccountSkin(QList<Row> &rows)
{
    if (!m_account)
        return false;
    const AccountProfile &profile = m_account->accountData().profile;
    const AccountSkin &accountSkin = profile.skin;
    if (accountSkin.url.isEmpty() || accountSkin.data.isEmpty())
        return false;
    const SkinModel::Model model = modelOfVariant(accountSkin.variant);
    for (Row &row : rows) {
        if (row.skin.url() == accountSkin.url) {
            row.skin.setCapeId(profile.currentCape);
            row.skin.changeVariant(model);
            return false;
        }
    }

    const QString path = accountSkinPath();
    const QImage image = SkinModel::readSkinData(accountSkin.data);
    if (path.isEmpty() || image.isNull() || !image.save(path, "PNG"))
        return false;
    // Its image is at hand: the row needs no reading of its file.
    Row row;
    row.skin = SkinModel(path, SkinModel::Reading::Later);
    row.skin.setTexture(SkinModel::normalizeTexture(image));
    row.skin.changeVariant(model);
    row.skin.setCapeId(profile.currentCape);
    row.skin.setUrl(accountSkin.url);
    row.stamp = SkinFileStamp::of(path);
    row.indexed = true;
    rows.append(row);
    return true;
}

QString SkinList::accountSkinPath() const
{
    // The player's name first; when a file has it, the texture's own name from its address. Both
    // come from the services, so they are made plain file names, and no existing skin is replaced.
    const QString playerFile = FS::cleanFileName(m_account->profileName(), QLatin1Char('_')) + QStringLiteral(".png");
    const QString playerPath = uniqueSkinPath(m_folder, playerFile);
    if (!playerPath.isEmpty() && QFileInfo(playerPath).fileName() == playerFile)
        return playerPath;
    const QString textureName = QUrl(m_account->accountData().profile.skin.url).fileName(QUrl::FullyDecoded);
    if (textureName.isEmpty())
        return playerPath;
    return uniqueSkinPath(m_folder, FS::cleanFileName(textureName, QLatin1Char('_')) + QStringLiteral(".png"));
}

void SkinList::saveIndex()
{
    // A row whose image is still being decoded is written too: it may carry an edit (an address
    // learnt from an upload), and one that proves no skin is dropped at the next save.
    QJsonArray entries;
    for (Row &row : m_rows) {
        entries.append(row.skin.toJson());
        row.indexed = true;
    }
    const QJsonObject root{{QStringLiteral("skins"), entries}};
    if (m_keepIndex && !setAsideUnreadableIndex())
        return;
    const auto written = FS::writeBytes(indexPath(), QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!written)
        qCritical().noquote() << "Failed to write skin index file :" << written.error();
}

bool SkinList::setAsideUnreadableIndex()
{
    const QString path = indexPath();
    const auto kept = FS::setAside(path, m_folder.absoluteFilePath(keptIndexFileName));
    if (!kept) {
        qCritical().noquote() << "Not writing the skin index: it could not be read, and" << kept.error();
        return false;
    }
    if (!kept->isEmpty())
        qWarning() << "The skin index" << path << "could not be read; it was kept as" << *kept;
    m_keepIndex = false;
    return true;
}

QString SkinList::indexPath() const
{
    return m_folder.absoluteFilePath(indexFileName);
}

QString SkinList::uniqueSkinPath(const QDir &folder, const QString &name)
{
    const auto candidate = FS::confinedPath(folder.absolutePath(), name);
    if (!candidate) {
        qWarning().noquote() << candidate.error();
        return {};
    }
    if (!QFileInfo::exists(*candidate))
        return *candidate;
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString ext = info.suffix();
    for (int number = 1; number <= 256; ++number) {
        const QString numbered = ext.isEmpty() ? QStringLiteral("%1%2").arg(name).arg(number)
                                               : QStringLiteral("%1%2.%3").arg(base).arg(number).arg(ext);
        const QString path = FS::joinPaths(folder.absolutePath(), numbered);
        if (!QFileInfo::exists(path))
            return path;
    }
    return {};
}

QString SkinList::addSkinFile(const QString &file, const QString &name)
{
    if (file.isEmpty())
        return tr("Path is empty.");
    const QFileInfo info(file);
    if (!info.exists())
        return tr("File doesn't exist.");
    if (!info.isFile())
        return tr("Not a file.");
    if (!info.isReadable())
        return tr("File is not readable.");
    if (info.suffix() != pngSuffix || !SkinModel::isSkinPng(info.absoluteFilePath()))
        return tr("Skin images must be 64x64 or 64x32 pixel PNG files.");
    QString targetName = name.isEmpty() ? info.fileName() : name;
    // Only a ".png" file is seen as a skin.
    if (!targetName.endsWith(QStringLiteral(".png")))
        targetName += QStringLiteral(".png");
    const QString target = uniqueSkinPath(m_folder, targetName);
    if (target.isEmpty() || !QFile::copy(info.absoluteFilePath(), target))
        return tr("Unable to copy file");
    return {};
}

int SkinList::findSkinRow(const QString &name) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows.at(row).skin.name() == name)
            return row;
    return -1;
}

SkinModel *SkinList::skinByName(const QString &name)
{
    const int row = findSkinRow(name);
    return row < 0 ? nullptr : &m_rows[row].skin;
}

int SkinList::rowOfAccountSkin() const
{
    if (!m_account)
        return -1;
    const QString url = m_account->accountData().profile.skin.url;
    // Skins imported here have no url: without a skin of its own the account wears none of them.
    if (url.isEmpty())
        return -1;
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows.at(row).skin.url() == url)
            return row;
    return -1;
}

bool SkinList::eraseSkin(const QString &name, bool toTrash)
{
    const int row = findSkinRow(name);
    if (row < 0)
        return false;
    const QString path = m_rows.at(row).skin.path();
    if (!(toTrash ? FS::trashPath(path) : QFile::remove(path)))
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    saveIndex();
    return true;
}

void SkinList::upsertSkin(const SkinModel &skin)
{
    const auto found = std::find_if(m_rows.begin(), m_rows.end(),
                                    [&skin](const Row &row) { return row.skin.path() == skin.path(); });
    if (found != m_rows.end()) {
        found->skin.setCapeId(skin.capeId());
        found->skin.changeVariant(skin.model());
        found->skin.setUrl(skin.url());
        const QModelIndex changed = index(int(found - m_rows.begin()));
        emit dataChanged(changed, changed, {Qt::DecorationRole});
    } else {
        Row row{skin, SkinFileStamp::of(skin.path()), 0, false};
        if (!skin.hasValidImage())
            row.decoding = m_decoder.decode(skin.path());
        beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size()));
        m_rows.append(row);
        endInsertRows();
    }
    saveIndex();
}

void SkinList::fileChanged(const QString &path)
{
    qDebug() << "Checking" << path;
    const QFileInfo info(path);
    if (!info.exists())
        return;
    for (Row &row : m_rows) {
        if (row.skin.path() == info.absoluteFilePath()) {
            // The row shows its old image until the new one is in.
            row.decoding = m_decoder.decode(row.skin.path());
            return;
        }
    }
}

bool SkinList::isDecoding() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [](const Row &row) { return row.decoding != 0; });
}

int SkinList::rowOfTicket(quint64 ticket) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows.at(row).decoding == ticket)
            return row;
    return -1;
}

void SkinList::takeDecoded(const QList<SkinDecodeResult> &results)
{
    // Merged into the rows as they are now: a row deleted or read anew meanwhile has no row
    // with the result's ticket; a row renamed has it, and its file is read again under its name.
    int first = int(m_rows.size());
    int last = -1;
    bool needsSave = false;
    QList<int> noSkins;
    for (const SkinDecodeResult &result : results) {
        const int row = rowOfTicket(result.ticket);
        if (row < 0)
            continue;
        Row &target = m_rows[row];
        if (!result.stable || result.path != target.skin.path()) {
            target.decoding = m_decoder.decode(target.skin.path());
            continue;
        }
        target.decoding = 0;
        target.stamp = result.stamp;
        target.skin.setTexture(result.texture);
        if (!target.skin.hasValidImage()) {
            m_notSkins.insert(result.path, result.stamp);
            noSkins.append(row);
            continue;
        }
        needsSave = needsSave || !target.indexed;
        target.indexed = true;
        first = std::min(first, row);
        last = std::max(last, row);
    }
    if (last >= 0)
        emit dataChanged(index(first), index(last), {Qt::DecorationRole});
    // Rows stay where they are until here: the list is walked from its end.
    std::sort(noSkins.begin(), noSkins.end(), std::greater<>());
    for (const int row : std::as_const(noSkins)) {
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }
    if (needsSave)
        saveIndex();
}

int SkinList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SkinList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    const SkinModel &skin = row.skin;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
    case Qt::UserRole:
        return skin.name();
    case Qt::DecorationRole:
        if (row.decoding != 0 && skin.texture().isNull())
            return blankPreview();
        return skin.preview().isNull() ? skin.texture() : skin.preview();
    case Qt::SizeHintRole:
        return QSize(100, 66);
    default:
        return {};
    }
}

Qt::ItemFlags SkinList::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    if (index.row() < 0 || index.row() >= m_rows.size())
        return Qt::NoItemFlags;
    return QAbstractListModel::flags(index) | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDropEnabled
           | Qt::ItemIsEnabled;
}

bool SkinList::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return false;
    SkinModel &skin = m_rows[index.row()].skin;
    const QString newName = value.toString();
    if (newName == skin.name())
        return true;
    // The name is typed by the user and becomes a file name in this folder, nowhere else.
    if (!isPlainName(newName))
        return false;
    const QString target = FS::joinPaths(QFileInfo(skin.path()).absolutePath(), newName + QStringLiteral(".png"));
    if (QFileInfo::exists(target) || !FS::movePath(skin.path(), target))
        return false;
    skin.setPath(target);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole, Qt::UserRole});
    saveIndex();
    return true;
}

QStringList SkinList::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

Qt::DropActions SkinList::supportedDropActions() const
{
    return Qt::CopyAction;
}

bool SkinList::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                            const QModelIndex &parent)
{
    Q_UNUSED(row)
    Q_UNUSED(column)
    Q_UNUSED(parent)
    const auto files = FileDrops::localFiles(data, action);
    if (!files)
        return false;
    for (const QString &file : *files)
        addSkinFile(file);
    return true;
}
