#pragma once

#include "app/translations/Language.h"
#include "net/NetJob.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QList>
#include <QString>

#include <memory>

class QFileSystemWatcher;
class QTranslator;

// The languages the interface can be shown in, and the switch between them. The rows come from
// the built-in language, the downloaded translations index ("index_v2.json") and the language
// files in the translations folder ("zlr_<key>.qm" compiled, "<key>.po" text). The index and the
// chosen language's file are fetched through the download cache; a file is checked against the
// SHA-1 of the index. Applying a language installs Qt's own translation and ours. GUI thread.
class TranslationsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { LanguageColumn = 0, CompletenessColumn = 1 };

    // folderPath is relative to the working folder (the data folder) or absolute; it is made
    // when missing. Reads the "Language" setting but installs no translator.
    explicit TranslationsModel(const QString &folderPath, QObject *parent = nullptr);
    // As above, with the address the index and language files are fetched from; with an
    // empty one nothing is fetched.
    TranslationsModel(const QString &folderPath, const QString &baseUrl, QObject *parent = nullptr);
    ~TranslationsModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Selects the language and installs its translators; an unknown key selects the built-in
    // language. True for the built-in language or when a translator was installed.
    bool applyLanguage(QString key);
    // Fetches the language's file again unless it is the built-in one.
    void refreshLanguage(const QString &key);
    // Starts fetching the index unless a download runs or there is no address.
    void downloadIndex();

    QString selectedLanguage() const { return m_selected; }
    QModelIndex currentLanguageIndex() const;
    // Null when no row has the key.
    const Language *findLanguage(const QString &key) const;

private slots:
    void indexReceived();
    void indexFailed(const QString &reason);
    void dlGood();
    void dlFailed(const QString &reason);
    void translationDirChanged(const QString &path);

private:
    void reloadLocalFiles();
    void downloadTranslation(const QString &key);
    void downloadNext();
    void removeTranslators();
    bool installQtTranslator(const QString &key);
    bool installAppTranslator(const Language &language);
    void sortLanguages();

    QDir m_folder;
    QString m_baseUrl;
    QList<Language> m_languages;
    QString m_selected;
    std::unique_ptr<QTranslator> m_qtTranslator;
    std::unique_ptr<QTranslator> m_appTranslator;
    NetJob::Ptr m_indexJob;
    NetJob::Ptr m_languageJob;
    QString m_downloadingKey;
    QString m_nextDownload;
    QFileSystemWatcher *m_watcher = nullptr; // child
    bool m_noLanguageSet = false;
};
