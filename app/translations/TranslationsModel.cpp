/*
 * Keeps the table of interface languages, downloads their files and installs the translators of
 * the selected one. reloadLocalFiles() merges three sources into the rows: the built-in language,
 * the downloaded index and the translation files in the folder. Without an index file it starts
 * the index download, whose arrival rebuilds the rows and fetches the file of the selected
 * language. applyLanguage() swaps the translators and records the selection, and it runs again
 * when a download of that language ends or the folder changes. At most one language download runs
 * at a time, with one more key waiting in m_nextDownload.
 */
#include "app/translations/TranslationsModel.h"

#include "app/translations/POTranslator.h"
#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "core/files/FileSystem.h"
#include "core/settings/SettingsObject.h"
#include "core/text/Json.h"
#include "net/ChecksumValidator.h"
#include "net/cache/HttpMetaCache.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLibraryInfo>
#include <QTranslator>

#include <algorithm>
#include <map>

namespace {

const QString indexFileName = QStringLiteral("index_v2.json");
const QString cacheBase = QStringLiteral("translations");

using LanguageMap = std::map<QString, Language>;

QString systemLocaleName()
{
    return QLocale::system().name();
}

// The part before the underscore: "pt_BR" gives "pt", and a name without one comes back whole.
QString systemLanguageCode()
{
    return systemLocaleName().section(QLatin1Char('_'), 0, 0);
}

// Reads one member of "languages" into a record.
Expected<Language> readLanguage(const QString &key, const QJsonValue &value)
{
    Language language(key);
    const auto object = Json::objectOrError(value);
    if (!object)
        return Unexpected(object.error());
    // Negative counts are raised to 0 before the cast, which would otherwise turn -1 into a huge
    // unsigned number. A count that is absent or not a number reads as 0, while a missing file,
    // sha1 or size below is an error.
    language.translated = quint32(std::max(0, object->value(QStringLiteral("translated")).toInt()));
    language.untranslated = quint32(std::max(0, object->value(QStringLiteral("untranslated")).toInt()));
    language.fuzzy = quint32(std::max(0, object->value(QStringLiteral("fuzzy")).toInt()));
    // The total is computed here, not read from the index: 80 translated, 15 untranslated and 5
    // fuzzy messages make 100, so the language shows as 80% complete.
    language.total = language.translated + language.untranslated + language.fuzzy;
    const auto file = Json::stringMemberOrError(*object, QStringLiteral("file"));
    if (!file)
        return Unexpected(file.error());
    const auto sha1 = Json::stringMemberOrError(*object, QStringLiteral("sha1"));
    if (!sha1)
        return Unexpected(sha1.error());
    const auto size = Json::integerMemberOrError(*object, QStringLiteral("size"));
    if (!size)
        return Unexpected(size.error());
    language.fileName = *file;
    language.fileSha1 = *sha1;
    language.fileSize = quint64(std::max(0, *size));
    return language;
}

// Adds the index's languages to the map. An error stops the walk; what was read before stays.
Expected<void> readTranslationsIndex(const QString &path, LanguageMap &languages)
{
    const auto root = Json::readObjectOrError(path);
    if (!root)
        return Unexpected(root.error());

    const auto fileType = Json::stringMemberOrError(*root, QStringLiteral("file_type"));
    if (!fileType)
        return Unexpected(fileType.error());
    if (*fileType != QLatin1String("ZLR-TRANSLATION-INDEX"))
        return Unexpected(QStringLiteral("index file is of unknown file type ") + *fileType);
    const auto version = Json::integerMemberOrError(*root, QStringLiteral("version"));
    if (!version)
        return Unexpected(version.error());
    // Version 2 and lower are accepted; a newer format is refused before any language is read from
    // it.
    if (*version > 2)
        return Unexpected(QStringLiteral("index file is of unknown format version %1").arg(*version));
    const auto members = Json::objectMemberOrError(*root, QStringLiteral("languages"));
    if (!members)
        return Unexpected(members.error());

    for (auto it = members->constBegin(); it != members->constEnd(); ++it) {
        if (it.key() == Language::builtinKey)
            continue;
        // The key becomes a file name in the translations folder.
        if (!Language::isValidKey(it.key())) {
            qWarning() << "Ignoring the translation with the invalid key" << it.key();
            continue;
        }
        // An invalid key costs only its own language, but a malformed record ends the whole read.
        auto language = readLanguage(it.key(), it.value());
        if (!language)
            return Unexpected(language.error());
        languages.insert_or_assign(it.key(), *language);
    }
    return {};
}

// Tells reloadLocalFiles() whether a row needs a dataChanged signal. The untranslated count needs
// no comparison, since it is the total less the translated and fuzzy ones.
bool sameContent(const Language &a, const Language &b)
{
    return a.key == b.key && a.fileName == b.fileName && a.fileSize == b.fileSize && a.fileSha1 == b.fileSha1 &&
           a.translated == b.translated && a.fuzzy == b.fuzzy && a.total == b.total &&
           a.localFileType == b.localFileType;
}

} // namespace

TranslationsModel::TranslationsModel(const QString &folderPath, QObject *parent)
    : TranslationsModel(folderPath, BuildInfo::current().translationsBaseUrl, parent)
{
}

TranslationsModel::TranslationsModel(const QString &folderPath, const QString &baseUrl, QObject *parent)
    : QAbstractTableModel(parent), m_folder(folderPath), m_baseUrl(baseUrl),
      m_selected(AppServices::stringSetting(QStringLiteral("Language")))
{
    // The folder has to exist before the watcher is set up below, because canonicalPath() is empty
    // for a missing folder.
    FS::makeFolder(folderPath);
    if (m_baseUrl.isEmpty())
        qDebug() << "This build names no address for translations: none are downloaded.";
    // The first scan fills the rows before the watcher exists; it can also start the index
    // download.
    reloadLocalFiles();
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &TranslationsModel::translationDirChanged);
    m_watcher->addPath(m_folder.canonicalPath());
}

TranslationsModel::~TranslationsModel()
{
    removeTranslators();
}

int TranslationsModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent, which is a cell, has none to report.
    return parent.isValid() ? 0 : int(m_languages.size());
}

int TranslationsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TranslationsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_languages.size())
        return {};
    const Language &language = m_languages.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == LanguageColumn)
            return language.languageName();
        // One decimal place: 2 of 3 messages give "66.7%".
        return QStringLiteral("%1%").arg(double(language.completeness()), 3, 'f', 1);
    case Qt::ToolTipRole:
        return tr("%1:\n%2 translated\n%3 fuzzy\n%4 total")
            .arg(language.key)
            .arg(language.translated)
            .arg(language.fuzzy)
            .arg(language.total);
    case Qt::UserRole:
        return language.key;
    default:
        return {};
    }
}

QVariant TranslationsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == LanguageColumn && role == Qt::DisplayRole)
        return tr("Language");
    if (section == LanguageColumn && role == Qt::ToolTipRole)
        return tr("The native language name.");
    if (section == CompletenessColumn && role == Qt::DisplayRole)
        return tr("Completeness");
    if (section == CompletenessColumn && role == Qt::ToolTipRole)
        return tr("Completeness is the percentage of fully translated strings, not counting automatically guessed ones.");
    return QAbstractTableModel::headerData(section, orientation, role);
}

// The pointer leads into m_languages, so it must not be kept across reloadLocalFiles(), which can
// remove, add and reorder the elements. Null means that the key is not listed.
const Language *TranslationsModel::findLanguage(const QString &key) const
{
    const auto it = std::find_if(m_languages.cbegin(), m_languages.cend(),
                                 [&key](const Language &language) { return language.key == key; });
    return it == m_languages.cend() ? nullptr : &*it;
}

QModelIndex TranslationsModel::currentLanguageIndex() const
{
    for (int row = 0; row < m_languages.size(); ++row) {
        if (m_languages.at(row).key == m_selected)
            return index(row, LanguageColumn);
    }
    // The selected key may have no row yet, for example while the index that names it is still
    // being downloaded.
    return {};
}

void TranslationsModel::reloadLocalFiles()
{
    // The wanted state is collected in a map first and compared with the rows afterwards. The
    // built-in language goes in unconditionally, so applyLanguage() can fall back on it.
    LanguageMap languages;
    languages.insert_or_assign(Language::builtinKey, Language(Language::builtinKey));

    const QString indexPath = m_folder.filePath(indexFileName);
    if (QFileInfo::exists(indexPath)) {
        if (const auto read = readTranslationsIndex(indexPath, languages); !read)
            qCritical() << "Translations Download Failed:" << read.error();
    } else {
        downloadIndex();
    }

    const QFileInfoList files = m_folder.entryInfoList({QStringLiteral("zlr_*.qm"), QStringLiteral("*.po")},
                                                       QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    // "zlr_de.qm" gives the key "de", as mid(4) drops the prefix, and "de.po" gives the same key.
    // completeSuffix() is all that follows the first dot, so "zlr_de.old.qm" has "old.qm" and is
    // skipped.
    for (const QFileInfo &file : files) {
        QString key;
        Language::FileType type = Language::FileType::None;
        if (file.completeSuffix() == QLatin1String("qm")) {
            key = file.baseName().mid(4);
            type = Language::FileType::QM;
        } else if (file.completeSuffix() == QLatin1String("po")) {
            key = file.baseName();
            type = Language::FileType::PO;
        } else {
            continue;
        }
        const auto it = languages.find(key);
        if (it != languages.end()) {
            // The files come in no particular order, so the larger type is kept whichever is seen
            // first: PO wins over QM.
            it->second.localFileType = std::max(it->second.localFileType, type);
        } else if (type == Language::FileType::PO) {
            // A PO file can add a language the index does not name. A QM file without an index
            // record is ignored.
            Language language(key);
            language.localFileType = type;
            languages.insert_or_assign(key, language);
        }
    }

    // Brings the existing rows up to date one by one. After a removal the next row moves into the
    // same position, so `row` advances only when a row stays.
    for (int row = 0; row < m_languages.size();) {
        Language &existing = m_languages[row];
        const auto it = languages.find(existing.key);
        if (it == languages.end()) {
            beginRemoveRows({}, row, row);
            m_languages.removeAt(row);
            endRemoveRows();
            continue;
        }
        // Updating in place keeps the order valid: sorting depends on the key and the name derived
        // from it, and the key is the same here.
        if (!sameContent(existing, it->second)) {
            existing = it->second;
            emit dataChanged(index(row, LanguageColumn), index(row, CompletenessColumn));
        }
        // Whatever is left in the map after the loop has no row yet and is a new language.
        languages.erase(it);
        ++row;
    }

    // Without new languages there is no reset, so views keep their selection and scroll position.
    if (languages.empty())
        return;
    // The new rows are sorted in among the old ones, which moves old rows too: a reset tells
    // the views the truth.
    beginResetModel();
    for (auto &[key, language] : languages)
        m_languages.append(language);
    sortLanguages();
    endResetModel();
}

// Puts the system's language first and the others after it by their lower-cased names. On a system
// set to "de_AT" both "de_AT" and "de" count as the system's. Languages that compare equal stay in
// the order they had.
void TranslationsModel::sortLanguages()
{
    const QString localeName = systemLocaleName();
    const QString languageCode = systemLanguageCode();
    auto isSystem = [&](const Language &language) {
        return language.key == localeName || language.key == languageCode;
    };
    std::stable_sort(m_languages.begin(), m_languages.end(), [&](const Language &a, const Language &b) {
        const bool aSystem = isSystem(a);
        const bool bSystem = isSystem(b);
        if (aSystem != bSystem)
            return aSystem;
        return a.languageName().toLower() < b.languageName().toLower();
    });
}

// The application does not own the translators installed in it, so each is taken out of its list
// before the model lets go of it.
void TranslationsModel::removeTranslators()
{
    if (m_appTranslator) {
        QCoreApplication::removeTranslator(m_appTranslator.get());
        m_appTranslator.reset();
    }
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator.get());
        m_qtTranslator.reset();
    }
}

// Loads Qt's own texts, such as those of the standard buttons. A language without such a file is
// no error worth logging: applyLanguage() goes on to the program's texts.
bool TranslationsModel::installQtTranslator(const QString &key)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qt_") + key, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    qDebug() << "Loading Qt Language File for" << key << "...";
    if (!QCoreApplication::installTranslator(translator.get())) {
        qCritical() << "Loading Qt Language File failed.";
        return false;
    }
    // The member takes over only an installed translator; on the failures above the local pointer
    // frees it.
    m_qtTranslator = std::move(translator);
    return true;
}

// The file type found by the last folder scan decides what is loaded. With the type None, as for a
// language the index names but whose file is not there yet, nothing is installed and the result is
// false.
bool TranslationsModel::installAppTranslator(const Language &language)
{
    switch (language.localFileType) {
    case Language::FileType::PO: {
        qDebug() << "Loading Application Language File for" << language.key << "...";
        auto translator =
            std::make_unique<POTranslator>(FS::joinPaths(m_folder.path(), language.key + QStringLiteral(".po")));
        // The file was read in the constructor, which cannot return an error, so a failed read
        // shows up here.
        if (translator->isEmpty()) {
            qCritical() << "Loading Application Language File failed.";
            return false;
        }
        if (!QCoreApplication::installTranslator(translator.get())) {
            qCritical() << "Installing Application Language File failed.";
            return false;
        }
        m_appTranslator = std::move(translator);
        return true;
    }
    case Language::FileType::QM: {
        auto translator = std::make_unique<QTranslator>();
        // load() appends ".qm" itself, and when that file is missing it tries shorter names, such
        // as "zlr_de" for "zlr_de_AT".
        if (!translator->load(QStringLiteral("zlr_") + language.key, m_folder.path()))
            return false;
        qDebug() << "Loading Application Language File for" << language.key << "...";
        if (!QCoreApplication::installTranslator(translator.get())) {
            qCritical() << "Installing Application Language File failed.";
            return false;
        }
        m_appTranslator = std::move(translator);
        return true;
    }
    case Language::FileType::None:
        break;
    }
    return false;
}

// Switches to the given language, or to the built-in one if the key is not listed. The result is
// true when the built-in language was chosen or at least one of the two translators was installed.
// The key is a copy because the fallback changes it and callers pass m_selected, which is assigned
// here.
bool TranslationsModel::applyLanguage(QString key)
{
    // Remembers that no language has been chosen, so that indexReceived() can pick the system's.
    if (key.isEmpty())
        m_noLanguageSet = true;
    const Language *language = findLanguage(key);
    if (!language) {
        qWarning() << "Selected invalid language" << key << ", defaulting to" << Language::builtinKey;
        key = Language::builtinKey;
        language = findLanguage(key);
    }

    // This comes before the built-in case returns, as the old translators would otherwise go on
    // translating the built-in texts.
    removeTranslators();
    // Sets the locale that a default-constructed QLocale uses from now on, which can differ from
    // the language of the texts.
    QLocale::setDefault(AppServices::boolSetting(QStringLiteral("UseSystemLocale")) ? QLocale::system()
                                                                                     : QLocale(key));
    if (key == Language::builtinKey) {
        m_selected = key;
        return true;
    }

    // Qt searches the translator installed last first, so the program's own texts take precedence
    // over Qt's.
    bool installed = installQtTranslator(key);
    if (language && installAppTranslator(*language))
        installed = true;
    // The selection is recorded even if nothing could be installed, so that dlGood() and
    // translationDirChanged() apply it once its file is there.
    m_selected = key;
    return installed;
}

void TranslationsModel::refreshLanguage(const QString &key)
{
    if (key == Language::builtinKey) {
        qWarning() << "Cannot update builtin language" << key;
        return;
    }
    const Language *language = findLanguage(key);
    if (!language) {
        qWarning() << "Cannot update invalid language" << key;
        return;
    }
    if (!language->updated)
        downloadTranslation(key);
}

void TranslationsModel::downloadIndex()
{
    // A build without the address has no translations to fetch: not a failure to report.
    if (m_baseUrl.isEmpty() || m_indexJob || m_languageJob)
        return;
    AppServices *services = AppServices::instance();
    if (!services || !services->metacache())
        return;
    qDebug() << "Downloading Translations Index...";
    m_indexJob.reset(new NetJob(QStringLiteral("Translations Index"), services->network()));
    auto entry = services->metacache()->lookupEntry(cacheBase, indexFileName);
    entry->setStale(true);
    // The address and the file name are simply joined, so the address has to end in a slash.
    m_indexJob->addRequest(Net::Request::makeCachedDownload(QUrl(m_baseUrl + indexFileName), entry));
    m_indexJob->setAskRetry(false);
    // The signals are connected before start(), so that no result can be missed.
    connect(m_indexJob.get(), &NetJob::failed, this, &TranslationsModel::indexFailed);
    connect(m_indexJob.get(), &NetJob::succeeded, this, &TranslationsModel::indexReceived);
    m_indexJob->start();
}

void TranslationsModel::downloadTranslation(const QString &key)
{
    if (m_baseUrl.isEmpty())
        return;
    // Only the latest request waits: if "fr" and then "it" are asked for while "de" is
    // downloading, "fr" is dropped.
    if (m_languageJob) {
        m_nextDownload = key;
        return;
    }
    const Language *language = findLanguage(key);
    if (!language) {
        qWarning() << "Will not download an unknown translation" << key;
        return;
    }
    AppServices *services = AppServices::instance();
    if (!services || !services->metacache())
        return;

    m_downloadingKey = key;
    // The stored name follows the pattern reloadLocalFiles() scans for and installAppTranslator()
    // loads, so all three must agree.
    auto entry = services->metacache()->lookupEntry(cacheBase, QStringLiteral("zlr_") + key + QStringLiteral(".qm"));
    entry->setStale(true);
    auto request = Net::Request::makeCachedDownload(QUrl(m_baseUrl + language->fileName), entry);
    // Checks the received file against the SHA-1 sum from the index.
    request->sink()->attachValidator(
        std::make_shared<Net::ChecksumValidator>(QCryptographicHash::Sha1, language->fileSha1));
    request->setProgress(request->progressCurrent(), qint64(language->fileSize));

    m_languageJob.reset(new NetJob(QStringLiteral("Translation for ") + key, services->network()));
    m_languageJob->addRequest(request);
    m_languageJob->setAskRetry(false);
    connect(m_languageJob.get(), &NetJob::succeeded, this, &TranslationsModel::dlGood);
    connect(m_languageJob.get(), &NetJob::failed, this, &TranslationsModel::dlFailed);
    m_languageJob->start();
}

void TranslationsModel::downloadNext()
{
    if (m_nextDownload.isEmpty())
        return;
    // Emptied before the call, so the waiting key is tried once and is not downloaded again after
    // it finishes.
    const QString next = std::exchange(m_nextDownload, QString());
    downloadTranslation(next);
}

void TranslationsModel::indexReceived()
{
    qDebug() << "Got translations index!";
    m_indexJob.reset();
    // The rows must be rebuilt first: the lookups below only find languages that have a row.
    reloadLocalFiles();
    if (m_noLanguageSet) {
        const QString localeName = systemLocaleName();
        // The full locale name is preferred to the bare language: "pt_BR" if it is listed,
        // otherwise "pt". If that is missing too, applyLanguage() ends at the built-in language,
        // and the outcome is saved as the setting.
        applyLanguage(findLanguage(localeName) ? localeName : systemLanguageCode());
        if (SettingsObject *settings = AppServices::instance()->globalSettings())
            settings->setValue(QStringLiteral("Language"), m_selected);
        m_noLanguageSet = false;
    }
    if (m_selected != Language::builtinKey)
        refreshLanguage(m_selected);
}

void TranslationsModel::indexFailed(const QString &reason)
{
    qCritical() << "Translations Index Download Failed:" << reason;
    // Clearing the job lets a later downloadIndex() try again; the rows stay as they are.
    m_indexJob.reset();
}

void TranslationsModel::dlGood()
{
    qDebug() << "Got translation:" << m_downloadingKey;
    // The user may have changed the language during the download, so the file is applied only if
    // it is still the selected one. applyLanguage() goes by the last folder scan, so the first
    // file of a language counts only after translationDirChanged() has scanned again.
    if (m_downloadingKey == m_selected)
        applyLanguage(m_selected);
    // The job has to be cleared first, as downloadTranslation() would otherwise put the waiting
    // key back in the queue.
    m_languageJob.reset();
    downloadNext();
}

void TranslationsModel::dlFailed(const QString &reason)
{
    qCritical() << "Translations Download Failed:" << reason;
    // A failure does not hold up the waiting key, which gets its turn just as after a success.
    m_languageJob.reset();
    downloadNext();
}

void TranslationsModel::translationDirChanged(const QString &path)
{
    qDebug() << "Dir changed:" << path;
    // While no language has been chosen the rows are left alone; indexReceived() rebuilds them.
    if (!m_noLanguageSet)
        reloadLocalFiles();
    // A change seen while the index is still on its way (the download cache writes into this
    // folder) must not swap the user's choice for the built-in language: the index that names
    // it applies it when it arrives.
    if (!findLanguage(m_selected)) {
        qDebug() << "Keeping the selected language" << m_selected << "until the index names it";
        return;
    }
    // Loads the selected language again, since its file may be the one that was added, replaced or
    // removed.
    applyLanguage(m_selected);
}
