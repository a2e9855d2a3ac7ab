#include "minecraft/resources/Resource.h"

#include "core/files/FileSystem.h"
#include "core/text/StringUtils.h"
#include "core/text/Version.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/profile/PackProfile.h"

#include <QDebug>
#include <QFile>

#include <cstring>

namespace {

const QString resourceDisabledSuffix = QStringLiteral(".disabled");
// Ends each text in the folded copy: a text searched for that does not hold it cannot match
// across two texts.
constexpr QChar searchTextEnd = u'\n';

// Whether text holds part. UTF-8 text holds the UTF-8 of a part exactly where the part's
// characters are, so bytes are compared as they are.
bool holds(QByteArrayView text, QByteArrayView part)
{
    return memmem(text.data(), size_t(text.size()), part.data(), size_t(part.size())) != nullptr;
}

// The pairs of neighbouring bytes of a folded copy, as its resource keeps them.
using BytePairs = std::array<quint64, 4>;

// The bit of a pair of neighbouring bytes in a set of 256: the top byte of a multiplicative hash,
// so that the pairs of one script spread over the whole set.
unsigned pairBit(char first, char second)
{
    const quint32 pair = quint32(uchar(first)) << 8 | uchar(second);
    return (pair * 0x9E3779B1u) >> 24;
}

bool hasPair(const BytePairs &pairs, unsigned bit)
{
    return pairs[bit / 64] >> (bit % 64) & 1;
}

BytePairs pairsOf(QByteArrayView text)
{
    BytePairs pairs{};
    for (qsizetype i = 1; i < text.size(); ++i) {
        const unsigned bit = pairBit(text[i - 1], text[i]);
        pairs[bit / 64] |= quint64(1) << (bit % 64);
    }
    return pairs;
}

// Whether text, whose pairs of neighbouring bytes are those of textPairs, may hold part: false
// only if a pair of part is missing, which a text holding part cannot lack.
bool mayHold(const BytePairs &textPairs, QByteArrayView part)
{
    for (qsizetype i = 1; i < part.size(); ++i) {
        if (!hasPair(textPairs, pairBit(part[i - 1], part[i])))
            return false;
    }
    return true;
}

// "The Mod" and "teh mod" sort as "Mod" and "mod". Sorting calls this for every comparison, and
// a list whose filter widens sorts the rows coming back, thousands of them: it is a plain prefix
// test rather than a pattern, on a view of the text rather than a copy.
QStringView withoutArticle(QStringView view)
{
    if (view.size() >= 4 && view.at(3) == QLatin1Char(' ')
        && (view.first(3).compare(u"the", Qt::CaseInsensitive) == 0
            || view.first(3).compare(u"teh", Qt::CaseInsensitive) == 0))
        return view.sliced(4).trimmed();
    return view.trimmed();
}

int resourceOrder(auto left, auto right)
{
    return left < right ? -1 : (right < left ? 1 : 0);
}

} // namespace

QString resourceFileKindName(ResourceFileKind kind)
{
    switch (kind) {
    case ResourceFileKind::ZIPFILE:
        return QStringLiteral("ZIPFILE");
    case ResourceFileKind::SINGLEFILE:
        return QStringLiteral("SINGLEFILE");
    case ResourceFileKind::FOLDER:
        return QStringLiteral("FOLDER");
    case ResourceFileKind::LITEMOD:
        return QStringLiteral("LITEMOD");
    case ResourceFileKind::UNKNOWN:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

Resource::Resource(const QFileInfo &fileInfo) : m_fileInfo(fileInfo)
{
    parseFile();
}

void Resource::setFile(const QFileInfo &fileInfo)
{
    m_fileInfo = fileInfo;
    parseFile();
}

void Resource::parseFile()
{
    QString fileName = m_fileInfo.fileName();
    m_kind = ResourceFileKind::UNKNOWN;
    m_internalId = fileName;

    if (m_fileInfo.isDir()) {
        m_sizeInfo = QDir(m_fileInfo.filePath())
                         .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                         .size();
        m_sizeText = QStringLiteral("%1 %2").arg(m_sizeInfo).arg(
            m_sizeInfo == 1 ? QCoreApplication::translate("QObject", "item")
                            : QCoreApplication::translate("QObject", "items"));
    } else {
        m_sizeInfo = m_fileInfo.size();
        m_sizeText = StringUtils::formatFileSize(double(m_sizeInfo), true);
    }
    m_hardLinkCount = m_fileInfo.exists() ? FS::countHardLinks(m_fileInfo.absoluteFilePath()) : 0;

    if (m_fileInfo.isDir()) {
        m_kind = ResourceFileKind::FOLDER;
        m_name = fileName;
    } else if (m_fileInfo.isFile()) {
        if (fileName.endsWith(resourceDisabledSuffix)) {
            fileName.chop(resourceDisabledSuffix.size());
            m_enabled = false;
        }
        if (fileName.endsWith(QLatin1String(".zip")) || fileName.endsWith(QLatin1String(".jar"))) {
            m_kind = ResourceFileKind::ZIPFILE;
            fileName.chop(4);
        } else if (fileName.endsWith(QLatin1String(".nilmod"))) {
            m_kind = ResourceFileKind::ZIPFILE;
            fileName.chop(7);
        } else if (fileName.endsWith(QLatin1String(".litemod"))) {
            m_kind = ResourceFileKind::LITEMOD;
            fileName.chop(8);
        } else {
            m_kind = ResourceFileKind::SINGLEFILE;
        }
        m_name = fileName;
    }
    m_changedDateTime = m_fileInfo.lastModified();
    refreshSearchText();
}

QString Resource::displayName() const
{
    return m_metadata ? m_metadata->name : m_name;
}

QString Resource::version() const
{
    return m_metadata ? m_metadata->versionNumber : tr("Unknown");
}

QString Resource::homepage() const
{
    return m_metadata ? ModPlatform::projectPageUrl(m_metadata->provider, m_metadata->projectId) : QString();
}

QString Resource::providerName() const
{
    if (!m_metadata)
        return tr("Unknown");
    switch (m_metadata->provider) {
    case ModPlatform::ResourceProvider::MODRINTH:
        return QStringLiteral("Modrinth");
    case ModPlatform::ResourceProvider::FLAME:
        return QStringLiteral("CurseForge");
    }
    return {};
}

void Resource::setMetadata(const Packwiz::V1::Mod &metadata)
{
    m_metadata = std::make_shared<Packwiz::V1::Mod>(metadata);
    if (m_indexState == IndexState::Unindexed)
        m_indexState = IndexState::Indexed;
    refreshSearchText();
}

void Resource::updateIssues(const BaseInstance *instance)
{
    m_issues.clear();
    if (!m_metadata || m_metadata->mcVersions.isEmpty())
        return;
    const auto *game = dynamic_cast<const MinecraftInstance *>(instance);
    const QString gameVersion =
        game && game->packProfile() ? game->packProfile()->versionOfComponent(QStringLiteral("net.minecraft")) : QString();
    if (!m_metadata->mcVersions.contains(gameVersion))
        m_issues << QStringLiteral("Not marked as compatible with the instance's game version.");
}

int Resource::compare(const Resource &other, SortType type) const
{
    switch (type) {
    case SortType::NAME: {
        const QString name = displayName();
        const QString otherName = other.displayName();
        return withoutArticle(name).compare(withoutArticle(otherName), Qt::CaseInsensitive);
    }
    case SortType::DATE:
        return resourceOrder(m_changedDateTime, other.m_changedDateTime);
    case SortType::VERSION: {
        const auto order = Version(version()) <=> Version(other.version());
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    case SortType::PROVIDER:
        return QString::compare(providerName(), other.providerName(), Qt::CaseInsensitive);
    case SortType::SIZE: {
        const bool folder = m_kind == ResourceFileKind::FOLDER;
        const bool otherFolder = other.m_kind == ResourceFileKind::FOLDER;
        if (folder != otherFolder)
            return folder ? -1 : 1;
        return resourceOrder(m_sizeInfo, other.m_sizeInfo);
    }
    case SortType::FILE_NAME:
        return QString::localeAwareCompare(m_fileInfo.fileName(), other.m_fileInfo.fileName());
    case SortType::UPDATE:
        if (updateLockFlag() == other.updateLockFlag())
            return 0;
        return updateLockFlag() ? -1 : 1;
    default:
        return resourceOrder(m_enabled, other.m_enabled);
    }
}

bool Resource::applyFilter(const QRegularExpression &filter) const
{
    return anySearchText([&filter](QStringView text) { return filter.match(text.toString()).hasMatch(); });
}

bool Resource::containsText(QStringView text, Qt::CaseSensitivity sensitivity) const
{
    if (sensitivity == Qt::CaseInsensitive)
        return containsFoldedText(foldedText(text).toUtf8());
    return anySearchText([text](QStringView searched) { return searched.contains(text, Qt::CaseSensitive); });
}

QString Resource::foldedText(QStringView text)
{
    return text.toString().toCaseFolded();
}

bool Resource::containsFoldedText(QByteArrayView folded) const
{
    if (!folded.contains(char(searchTextEnd.unicode())))
        return mayHold(m_searchText.pairs, folded) && holds(m_searchText.folded, folded);
    return anySearchText([folded](QStringView searched) { return holds(foldedText(searched).toUtf8(), folded); });
}

void Resource::refreshSearchText()
{
    // The name and the file name, which most searches are typed for and which come last, go
    // first: a row that is shown is found without reading through its description.
    QStringList texts;
    anySearchText([&texts](QStringView text) {
        texts.prepend(text.toString());
        return false;
    });
    QString folded;
    for (const QString &text : std::as_const(texts)) {
        folded += text;
        folded += searchTextEnd;
    }
    m_searchText.folded = folded.toCaseFolded().toUtf8();
    m_searchText.pairs = pairsOf(m_searchText.folded);
}

bool Resource::anySearchText(const std::function<bool(QStringView)> &test) const
{
    return test(displayName()) || test(m_fileInfo.fileName());
}

bool Resource::applyToggle(ToggleMode mode)
{
    if (m_kind == ResourceFileKind::UNKNOWN || m_kind == ResourceFileKind::FOLDER)
        return false;
    const bool wanted = mode == ToggleMode::ENABLE || (mode == ToggleMode::TOGGLE && !m_enabled);
    if (wanted == m_enabled)
        return false;

    QString path = m_fileInfo.absoluteFilePath();
    if (wanted) {
        if (!path.endsWith(resourceDisabledSuffix))
            return false;
        path.chop(resourceDisabledSuffix.size());
        // Enabling must not replace an enabled copy that appeared meanwhile.
        if (QFileInfo::exists(path))
            return false;
    } else {
        path += resourceDisabledSuffix;
        if (QFileInfo::exists(path))
            path = FS::resolveDisabledDuplicate(path);
    }
    if (!QFile::rename(m_fileInfo.absoluteFilePath(), path))
        return false;
    setFile(QFileInfo(path));
    m_enabled = wanted;
    return true;
}

bool Resource::destroy(const QDir &indexDir, bool keepMetadata, bool attemptTrash)
{
    m_kind = ResourceFileKind::UNKNOWN;
    if (!keepMetadata) {
        qDebug().noquote() << QStringLiteral("Destroying metadata for '%1' on purpose").arg(displayName());
        destroyMetadata(indexDir);
    }
    // A link is removed itself, never what it leads to (FS::removePath does not follow links).
    const QString path = m_fileInfo.absoluteFilePath();
    if (attemptTrash && FS::trashPath(path))
        return true;
    return FS::removePath(path);
}

void Resource::destroyMetadata(const QDir &indexDir)
{
    if (!m_metadata)
        return;
    Packwiz::V1::removeMetadata(indexDir, m_metadata->slug);
    m_metadata.reset();
    refreshSearchText();
}

bool Resource::isSymLinkUnder(const QString &folder) const
{
    if (m_fileInfo.isSymLink())
        return true;
    const QDir base(folder);
    return base.relativeFilePath(m_fileInfo.absoluteFilePath()) != base.relativeFilePath(m_fileInfo.canonicalFilePath());
}
